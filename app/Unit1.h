#pragma once

#include "app/BackgroundJob.h"
#include "app/ErrorGuard.h"
#include "app/WindowPlace.h"
#include "app/run/SearchRun.h"

#include "data/CorrectionSettings.h"
#include "data/TableCheck.h"
#include "search/PositionSource.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class MoveCheckModel;
class QAction;
class DataLineModel;
class ProForm;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class SearchProgressBar;
class QTabWidget;
class QToolButton;
class RankingWindow;
class ResultPane;
class RulesControl;
class TableCheckWindow;
struct WindowSetup;

/// The main window: character choice, the nine position rows, the candidate list and the results
/// pane. A search runs through its SearchRun, which reads the rows and writes to the pane.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    /// Builds the window over the data files in programDir (a native path, with or without its
    /// trailing separator) and runs the start-up sequence.
    explicit TMainForm(const std::string& programDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    /// The ranking of the last run, a window of its own; the window owns it.
    RankingWindow* rankingWindow() const { return m_ranking; }
    /// The table check, a window of its own; the window owns it.
    TableCheckWindow* tableCheckWindow() const { return m_checkWindow; }
    /// The combo rules of the character loaded: the toggle and the rules window.
    RulesControl* rules() const { return m_rules; }

    /// What the window is set up for now, as a set-up file keeps it.
    WindowSetup currentSetup() const;
    /// Sets the window up as the set-up file at path says, and says what of it is not there; a file
    /// that is no set-up is refused in the error box and changes nothing. The character's table is
    /// read first: the rest follows once it is in the lists, after this returns.
    void openSetupFile(const QString& path);
    /// The same for a path of this machine's bytes, such as one named on the command line.
    void openSetupFile(const std::string& nativePath);

    /// The position tables, in position order: mode lists and fixed-move lists. Public because they
    /// are the one way the search (and a test) reaches the rows; FormClose empties them, so that
    /// nothing reads a row through them once the window has closed.
    std::array<QComboBox*, zelkomo::kPositionCount> SelBoxes{};
    std::array<QComboBox*, zelkomo::kPositionCount> MoveBoxes{};

signals:
    /// A character's table chosen last has been read into the lists, or failed to be and the user told;
    /// what the choice was part of (a set-up) has been done.
    void tableLoadEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// Reaches the search run and sets the bounds below, for the tests and benchmarks.
    friend class WindowProbe;

    void setResultCapacity(int lines);
    void setStoreLimit(std::size_t lines);

    void buildWindow();
    void createCommands();
    void createToolBar();
    void createCharacterBox();
    void createPages();
    void createPositionRows(QWidget* parent);
    void createCandidateList(QWidget* parent);
    void createResultPane(QWidget* parent);
    void connectHandlers();
    QLabel* createLabel(QWidget* parent, const char* name, const QString& caption, QPoint place);
    QComboBox* createDropDown(QWidget* parent, const QString& name, const QRect& geometry);
    QToolButton* createToolButton(const char* name, const QRect& geometry, QAction* command);

    void FormCreate();
    void FormClose();
    void cmbChrChange();
    void cmbSel1Change(QComboBox* sender);
    void btnExecClick();
    void btnExitClick();
    void btnCancelClick();
    void btnPropertyClick();
    void btnRankingClick();
    void btnCheckClick();
    /// Opens the table check at a line a failure names: at its problem when the line is one of the
    /// chosen table's.
    OpenAtLine openCheckAt();
    void btnOpenSetupClick();
    void btnSaveSetupClick();
    void btnAboutClick();
    void clbWazaContextMenu(const QPoint& at);
    void toggleSelectedCandidates();
    void checkUsableCandidates();
    void turnPage(int step);

    void applySetup(const WindowSetup& setup);
    /// The correction rates in force: after start-up, the one place that changes them.
    void setRates(const zelkomo::CorrectionSettingsRec& rates);
    /// The rest of a set-up once its character's table is in the lists (loaded), or without one.
    void applySetupRows(const WindowSetup& setup, QStringList missing, bool loaded);
    /// Chooses the character of line row of the list, as the user would, in place of a choice whose
    /// table is still being read; false when its table is not there, which the user has been told.
    /// Otherwise then runs once the lists hold the table.
    bool chooseCharacterRow(int row, std::function<void()> then = {});
    /// Reads the table of key off the user-interface thread; once it is read, it goes into the lists
    /// and then runs. A table that cannot be read leaves the lists as they were, and the user is told.
    void loadMoveTable(const std::string& key, std::function<void()> then);
    void showTableCheck();
    void placeOnScreen();

    void fillCharacterList();
    void fitListsToLines(int columns);
    void setRunning(bool running);
    /// The commands and controls that must wait for a search or a table being read, enabled or not.
    void showCommandStates();
    void showProgress(int position, int candidate, const SearchRun::Progress& progress);
    void runStarted(int candidates);
    void runFinished(const SearchRun::Outcome& outcome);
    /// The lines the set-up makes as it stands, beside the progress bar.
    void showLineCount();
    void rememberRunSetUp();
    void noteSetUpChange();

    std::string m_programDir;
    /// The calculation method of the session; the properties dialog sets it.
    zelkomo::CalcMethod m_method = zelkomo::CalcMethod::Truncate;
    std::size_t m_storeLimit = zelkomo::ComboStore::kDefaultLimit;
    /// The rates the settings file gave at start-up, which a set-up and the properties dialog go back to.
    zelkomo::CorrectionSettingsRec m_fileSettings;
    /// The lines of the character list and of the chosen table that a search would refuse or misread.
    std::shared_ptr<const zelkomo::TableCheck> m_characterCheck;
    std::shared_ptr<const zelkomo::TableCheck> m_moveCheck;
    /// The line of the chosen table the table check opens at, while the candidate list's menu is open.
    std::size_t m_checkLine = 0;
    /// The key of the character whose table the lists hold; empty before one is loaded.
    std::string m_loadedKey;
    /// The character of the last run's set-up, and whether the set-up changed since it started.
    std::optional<QString> m_runCharacter;
    bool m_searching = false;
    /// Where the focus was when the controls that wait for a table were disabled, and where it went.
    QPointer<QWidget> m_focusHeld;
    QPointer<QWidget> m_focusMovedTo;
    bool m_runSetUpChanged = false;
    /// The folder of the last set-up opened or saved, where the next dialog starts.
    QString m_setupFolder;

    QAction* actExit = nullptr;
    QAction* actExec = nullptr;
    QAction* actCancel = nullptr;
    QAction* actRanking = nullptr;
    QAction* actProperty = nullptr;
    QAction* actCheck = nullptr;
    QAction* actOpenSetup = nullptr;
    QAction* actSaveSetup = nullptr;
    QAction* actAbout = nullptr;
    QAction* actNextPage = nullptr;
    QAction* actPreviousPage = nullptr;
    QAction* actCheckAll = nullptr;
    QAction* actUncheckAll = nullptr;
    QAction* actToggleCandidates = nullptr;
    QAction* actCheckUsable = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnProperty = nullptr;
    QToolButton* btnRanking = nullptr;
    QToolButton* btnCheck = nullptr;
    QLabel* lblInfo1 = nullptr;
    QLabel* lblInfo2 = nullptr;
    QLabel* lblInfo3 = nullptr;
    SearchProgressBar* prbSearch = nullptr;
    QLabel* lblLineCount = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* cmbChr = nullptr;
    QTabWidget* ptbMain = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    std::array<QComboBox*, zelkomo::kPositionCount> cmbSel{}; // cmbSel1 .. cmbSel9
    std::array<QComboBox*, zelkomo::kPositionCount> cmbP{};   // cmbP1 .. cmbP9
    QComboBox* cmbHit1 = nullptr;
    QListView* clbWaza = nullptr;
    ResultPane* memResult = nullptr;

    DataLineModel* m_moveListModel = nullptr;   // shared by cmbP1 .. cmbP9
    MoveCheckModel* m_candidateModel = nullptr; // clbWaza
    SearchRun* m_run = nullptr;
    ProForm* m_proForm = nullptr; // hidden until btnProperty shows it
    RankingWindow* m_ranking = nullptr;
    TableCheckWindow* m_checkWindow = nullptr;
    RulesControl* m_rules = nullptr;
    /// The chosen character's table being read; last, so that it is stopped before the rest goes.
    BackgroundJob m_tableLoad;
};
