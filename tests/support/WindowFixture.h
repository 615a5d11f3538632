#pragma once

#include "GuiTestSupport.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>
#include <string>

class QComboBox;
class QToolButton;
class TMainForm;

namespace guitest {

/// A line of chr.txt and the move table it names.
struct Character {
    const char* key = "";    // the table is <key>.txt; chr.txt pads the key to 8 bytes
    const char* name = "";   // UTF-8, written in Shift-JIS after the key
    QList<QByteArray> table; // the table's lines
    bool hasTable = true;    // false: no table file beside the program
};

/// kaede's four moves as several window tests set her up: 足払い 20, 掌底 10, 回し蹴り 12 and 燕返し
/// of the damage given.
QList<QByteArray> kaedeFourMoves(const char* tsubameGaeshiDamage);
/// Two characters: kaede with the table given, and gonta with one move, 張り手 10.
QList<Character> kaedeAndGonta(const QList<QByteArray>& kaedeTable);

/// The real window over a program folder of its own: the files a test writes there, the window built
/// over them and the steps a user takes in it.
class WindowFixture {
public:
    /// An empty program folder: the test writes what it needs.
    WindowFixture();
    /// chr.txt listing characters, their move tables, and zelkomo.ini unless settings is null.
    explicit WindowFixture(const QList<Character>& characters, const QByteArray& settings = QByteArray());
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    const ProgramFolder& folder() const { return m_folder; }

    /// Builds the window over the folder, in place of any built before, shows it and waits until it is
    /// on the screen.
    TMainForm& open();
    /// The same over programDir: the folder's path as the test spells it.
    TMainForm& open(const std::string& programDir);
    /// Opens the window and chooses character index in its list.
    TMainForm& openWithCharacter(int index);
    /// Makes the window the active one, where the keys go, and waits until it is.
    void activate() const;
    /// Hands the window to the caller.
    std::unique_ptr<TMainForm> takeWindow();
    /// Destroys the window.
    void closeWindow();

    TMainForm& window() const;
    template <typename T> T* get(const char* name) const { return child<T>(window(), name); }
    QToolButton* button(const char* name) const;

    /// The mode list and the fixed-move list of position p.
    QComboBox* modeBox(int position) const;
    QComboBox* moveBox(int position) const;
    /// Whether row of the candidate list is ticked.
    bool isChecked(int row) const;

    void chooseCharacter(int index) const;
    /// Chooses the modes of positions 0, 1, ... and their fixed moves as rows of the move table; a row
    /// of -1 chooses none. The positions after those given keep their modes.
    void setPositions(const QList<int>& modes, const QList<int>& fixedRows = {}) const;
    /// Ticks rows of the candidate list, in the order given.
    void checkRows(const QList<int>& rows) const;
    /// Presses the search button and waits until the run has ended.
    void search() const;
    QStringList paneLines() const;

    /// What a search reads of position p: its mode and its fixed move line.
    int searchedMode(int position) const;
    std::string searchedFixedLine(int position) const;

private:
    ProgramFolder m_folder;
    std::unique_ptr<TMainForm> m_window;
};

} // namespace guitest
