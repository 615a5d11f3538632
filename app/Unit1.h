#pragma once

#include "ResultPane.h"

#include "search/PositionSource.h"
#include "search/SearchSink.h"

#include <QElapsedTimer>
#include <QWidget>

#include <array>
#include <string>
#include <string_view>

class MoveCheckModel;
class MoveLineModel;
class ProForm;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QListView;
class QTabWidget;
class QToolButton;

/// The main window: character choice, the nine position rows, the candidate list and the results
/// pane, and the search that runs with the window as its position source and sink.
class TMainForm : public QWidget, public zelkomo::PositionSource, public zelkomo::SearchSink {
    Q_OBJECT

public:
    /// Builds the window over the data files in programDir (a native path, with or without its
    /// trailing separator) and runs the start-up sequence.
    explicit TMainForm(const std::string& programDir, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The positions, read by the search at every step.
    int Mode(int position) override;
    std::string FixedMoveLine(int position) override;

    // Where the search writes.
    void AppendLine(std::string_view line) override;
    void ReportProgress(int position, int candidate) override;
    bool IsCancelled() override;

    /// Lines the results pane holds at most, header and closing lines included.
    void setResultCapacity(int lines);
    /// Lines go to the pane one at a time and the window repaints at every report, for comparison.
    void setLineByLineFeed(bool lineByLine);

    /// The position tables, in position order: mode lists and fixed-move lists.
    std::array<QComboBox*, zelkomo::kPositionCount> SelBoxes{};
    std::array<QComboBox*, zelkomo::kPositionCount> MoveBoxes{};

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class RunState;

    void setupWindow();
    void createToolBar();
    void createCharacterBox();
    void createPages();
    void createPositionRows(QWidget* parent);
    void createCandidateList(QWidget* parent);
    void createResultPane(QWidget* parent);
    void connectHandlers();
    QLabel* createLabel(QWidget* parent, const char* name, const QString& caption, QPoint place);
    QComboBox* createDropDown(QWidget* parent, const QString& name, const QRect& geometry);
    QToolButton* createToolButton(const char* name, const QRect& geometry, const QString& glyph);

    void FormCreate();
    void FormClose();
    void cmbChrChange();
    void cmbSel1Change(QComboBox* sender);
    void btnExecClick();
    void btnExitClick();
    void btnCancelClick();
    void btnPropertyClick();
    void RunSearch();

    void fillCharacterList();
    void fitListsToLines(int columns);
    void showProgress();
    void writeClosingLines();

    std::string m_programDir;

    QFrame* Panel1 = nullptr;
    QToolButton* btnExit = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnCancel = nullptr;
    QToolButton* btnProperty = nullptr;
    QLabel* lblInfo1 = nullptr;
    QLabel* lblInfo2 = nullptr;
    QLabel* lblInfo3 = nullptr;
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

    MoveLineModel* m_moveListModel = nullptr;   // shared by cmbP1 .. cmbP9
    MoveCheckModel* m_candidateModel = nullptr; // clbWaza
    ProForm* m_proForm = nullptr;               // hidden until btnProperty shows it

    bool m_running = false;
    bool m_closeRequested = false;
    bool m_capacityReached = false;
    int m_reportedPosition = 0;
    int m_reportedCandidate = 0;
    QElapsedTimer m_repaintClock;
};
