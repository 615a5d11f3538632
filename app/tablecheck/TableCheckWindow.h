#pragma once

#include "data/TableCheck.h"

#include <QWidget>

#include <memory>

class QAction;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TableCheckModel;

/// "技表の点検": every line of the character list and of the chosen move table that the search would
/// refuse or misread, with its file, its line number, the line as read and what is wrong, and for the
/// line chosen in the list the two columns by byte: the line as read and, where it can be made, the
/// line as it would read. A window of its own beside the main window; it writes nothing.
class TableCheckWindow : public QWidget {
    Q_OBJECT

public:
    explicit TableCheckWindow(QWidget* mainWindow);

    /// Shows the problems of the character list, of the move table and of its rules file (any may be
    /// null).
    void setChecks(std::shared_ptr<const zelkomo::TableCheck> characters,
                   std::shared_ptr<const zelkomo::TableCheck> moves,
                   std::shared_ptr<const zelkomo::TableCheck> rules = nullptr);
    /// A button beside the close button that runs command, enabled with it.
    void addCommandButton(const char* name, const QString& text, QAction* command);
    /// Shows the window, or brings it to the front, with the line number of check chosen when it has a
    /// problem.
    void showProblem(const zelkomo::TableCheck* check = nullptr, std::size_t number = 0);

    TableCheckModel* model() const { return m_model; }

private:
    void createControls();
    void showDetail();

    TableCheckModel* m_model = nullptr;
    QLabel* lblCheckSummary = nullptr;
    QTableView* grdCheck = nullptr;
    QPlainTextEdit* memCheckDetail = nullptr;
    QPushButton* btnCheckClose = nullptr;
    QAction* actCheckClose = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    std::shared_ptr<const zelkomo::TableCheck> m_characters;
    std::shared_ptr<const zelkomo::TableCheck> m_moves;
    std::shared_ptr<const zelkomo::TableCheck> m_rules;
    bool m_placed = false;
};

/// The text of the detail pane for a problem of check: where it is, every fault in full sentences,
/// and the line as read and as it would read, each under a guide to its columns by byte.
QString ProblemDetailText(const zelkomo::TableCheck& check, const zelkomo::LineProblem& problem);
