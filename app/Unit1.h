#pragma once

#include "app/run/SearchRun.h"

#include "search/PositionSource.h"

#include <QWidget>

#include <array>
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

/// The main window: character choice, the nine position rows, the candidate list and the results
/// pane. A search runs through its SearchRun, which reads the rows and writes to the pane.
class TMainForm : public QWidget {
    Q_OBJECT

public:
    /// Builds the window over the data files in programDir (a native path, with or without its
    /// trailing separator) and runs the start-up sequence.
    explicit TMainForm(const std::string& programDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    /// The search of the window: its position source and sink.
    SearchRun& searchRun() const { return *m_run; }

    /// The ranking of the last run, a window of its own; the window owns it.
    RankingWindow* rankingWindow() const { return m_ranking; }

    /// Lines the results pane holds at most, header and closing lines included.
    void setResultCapacity(int lines);
    /// Lines the store of the next runs holds at most.
    void setStoreLimit(std::size_t lines) { m_storeLimit = lines; }

    /// The position tables, in position order: mode lists and fixed-move lists.
    std::array<QComboBox*, zelkomo::kPositionCount> SelBoxes{};
    std::array<QComboBox*, zelkomo::kPositionCount> MoveBoxes{};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupWindow();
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
    void RunSearch(RunSetup run);

    void fillCharacterList();
    void fitListsToLines(int columns);
    void setRunning(bool running);
    void showProgress(int position, int candidate, const SearchRun::Progress& progress);
    void runFinished(const zelkomo::ComboStore& store, SearchRun::StopReason reason);
    void writeClosingLines(const zelkomo::ComboStore& store, SearchRun::StopReason reason);

    std::string m_programDir;
    /// The calculation method of the session; the properties dialog sets it.
    zelkomo::CalcMethod m_method = zelkomo::CalcMethod::Truncate;
    std::size_t m_storeLimit = zelkomo::ComboStore::kDefaultLimit;

    QAction* actExit = nullptr;
    QAction* actExec = nullptr;
    QAction* actCancel = nullptr;
    QAction* actRanking = nullptr;
    QAction* actProperty = nullptr;
    QFrame* Panel1 = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnProperty = nullptr;
    QToolButton* btnRanking = nullptr;
    QLabel* lblInfo1 = nullptr;
    QLabel* lblInfo2 = nullptr;
    QLabel* lblInfo3 = nullptr;
    SearchProgressBar* prbSearch = nullptr;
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
};
