// How the windows read: the progress bar's text over its filled and its empty part, in a light and a
// dark palette; whole combos in the ranking; headings clear of the drop-downs; whole move names in
// the results pane; whole places in the file dialog's side panel. CTest runs this on a screen of 1280 × 1024.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"
#include "app/Unit1.h"
#include "app/WindowFont.h"
#include "app/ranking/RankingModel.h"
#include "app/ranking/RankingTable.h"
#include "app/ranking/RankingWindow.h"
#include "app/run/SearchProgressBar.h"

#include "StoreFill.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace guitest;

namespace {

QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

/// The share of image's pixels that are exactly color.
double shareOf(const QImage& image, const QColor& color) {
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color.rgb() ? 1 : 0;
    }
    return static_cast<double>(count) / static_cast<double>(image.width() * image.height());
}

QList<QByteArray> twoMoves() {
    return {moveLine("gyoza", "10"), moveLine("jump", "20")};
}

QImage render(QWidget& widget, const QColor& behind) {
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(behind);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void progressTextReadsOverBothParts_data();
    void progressTextReadsOverBothParts();
    void progressNamesItsStageAndGroupsItsCounts();
    void rankingShowsWholeCombos();
    void focusedEmptyDropDownIsNoHighlightBar();
    void listRowsLeaveRoomForDescenders();
    void excludeLooksLikeTheDropDownsBesideIt();
    void headingsClearTheDropDownsUnderThem();
    void resultLinesKeepMoveNamesWhole();
    void fileDialogSidePanelShowsItsPlacesWhole();
};

void TestLook::progressTextReadsOverBothParts_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("percent");
    for (const bool dark : {false, true}) {
        for (const int percent : {0, 20, 45, 50, 61, 80, 99}) {
            QTest::addRow("%s %d%%", dark ? "dark" : "light", percent) << dark << percent;
        }
    }
}

/// Each part of the bar, filled and empty, has text pixels that stand out from the bar under them.
void TestLook::progressTextReadsOverBothParts() {
    QFETCH(bool, dark);
    QFETCH(int, percent);
    SearchProgressBar bar;
    bar.setFont(WindowFont());
    bar.setPalette(dark ? darkPalette() : QPalette());
    bar.resize(60, 17); // its size in the main window
    SearchRun::Progress progress;
    progress.expectedLines = 1000;
    progress.lines = static_cast<uint64_t>(percent) * 10;
    progress.elapsedMs = percent > 0 ? 3000 : 0;
    bar.showProgress(progress);
    QVERIFY(!bar.shownText().isEmpty());

    // The same bar without a text, as the style draws it.
    const QColor behind = bar.palette().color(QPalette::Window);
    const QImage shown = render(bar, behind);
    QImage plain(bar.size(), QImage::Format_ARGB32);
    plain.fill(behind);
    {
        QStyleOptionProgressBar option;
        option.initFrom(&bar);
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.progress = bar.value();
        option.textVisible = false;
        option.state |= QStyle::State_Horizontal;
        QPainter painter(&plain);
        bar.style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, &bar);
    }
    const QRgb highlight = bar.palette().color(QPalette::Highlight).rgb();
    // The filled part ends at the last column whose middle pixel is the highlight.
    int filledEnd = 0;
    for (int x = 0; x < plain.width(); ++x) {
        if (plain.pixel(x, plain.height() / 2) == highlight)
            filledEnd = x + 1;
    }
    std::vector<double> filled, empty;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) == plain.pixel(x, y))
                continue;
            (x < filledEnd ? filled : empty).push_back(ContrastRatio(shown.pixel(x, y), plain.pixel(x, y)));
        }
    }
    QVERIFY2(!filled.empty() || !empty.empty(), "no text drawn");
    // Glyph edges blend into the bar: the quarter of the text's pixels that stand out most must
    // stand out as the text of a control does (3:1).
    for (auto* part : {&filled, &empty}) {
        if (part->size() < 8)
            continue; // a sliver of a glyph over the edge
        std::sort(part->begin(), part->end());
        const double strong = (*part)[part->size() * 3 / 4];
        QVERIFY2(strong >= 3.0, qPrintable(QStringLiteral("%1 over the %2 part: contrast %3")
                                               .arg(bar.shownText(), part == &filled ? "filled" : "empty")
                                               .arg(strong)));
    }
}

void TestLook::progressNamesItsStageAndGroupsItsCounts() {
    SearchProgressBar bar;
    bar.setFont(WindowFont());
    bar.resize(60, 17);
    SearchRun::Progress progress{4116, 999'997, 2000, SearchRun::Stage::Walk};
    bar.showProgress(progress);
    QVERIFY2(bar.toolTip().startsWith(QStringLiteral("4,116 / 999,997 行、残り約 ")),
             qPrintable(bar.toolTip()));
    QCOMPARE(bar.accessibleDescription(), bar.toolTip());
    QVERIFY2(bar.shownText().startsWith(QStringLiteral("0% ")), qPrintable(bar.shownText()));

    // The best lines: what the bar does, where there is room for it, and the time left.
    progress = {610'000, 1'000'000, 5000, SearchRun::Stage::BestLines};
    bar.showProgress(progress);
    QVERIFY2(bar.toolTip().startsWith(QStringLiteral("累計の上位 610,000 / 1,000,000 行、残り約 0:03")),
             qPrintable(bar.toolTip()));
    QCOMPARE(bar.shownText(), QStringLiteral("61% 0:03"));
    bar.resize(160, 17);
    QCOMPARE(bar.shownText(), QStringLiteral("上位 61% 0:03"));

    // The look through the totals cannot know its end: the bar moves and says what it does.
    progress = {0, 0, 100, SearchRun::Stage::BestThreshold};
    bar.showProgress(progress);
    QCOMPARE(bar.maximum(), 0);
    QCOMPARE(bar.shownText(), QStringLiteral("上位を探索中"));
    bar.resize(60, 17);
    QVERIFY2(bar.shownText().startsWith(QStringLiteral("上位")), qPrintable(bar.shownText()));
    QVERIFY(bar.toolTip().contains(QStringLiteral("上位")));

    bar.clear();
    QCOMPARE(bar.shownText(), QString());
    QCOMPARE(bar.toolTip(), QString());
}

// Nine moves of five characters each: the top rows differ only in their last moves.
void TestLook::rankingShowsWholeCombos() {
    const char* const names[] = {"立ち弱斬り", "しゃがみ強", "ジャンプ中", "空中弱斬り", "空中強斬り",
                                 "立ち中斬り", "しゃがみ弱", "ジャンプ強", "空中中斬り"};
    std::vector<storefill::HandLine> lines;
    lines.reserve(9);
    for (int k = 0; k < 9; ++k)
        lines.push_back({k - 1, sjis(names[k]).toStdString(), int64_t{1000} * (k + 1)});
    WindowFixture fixture(QList<Character>{});
    RankingWindow* ranking = fixture.open().rankingWindow();
    ranking->showAndRaise();
    ranking->setStore(storefill::handStore(lines));
    QTRY_VERIFY(!ranking->isUpdating());
    QCoreApplication::processEvents();
    auto* table = child<RankingTable>(*ranking, "grdRanking");
    const QModelIndex longest = ranking->model()->index(0, RankingModel::ComboColumn);
    const QString combo = longest.data().toString();
    QCOMPARE(combo.count(QLatin1Char(' ')), 8);
    // The text and the cell's margins fit in the column as the window opens.
    const int needed = table->fontMetrics().horizontalAdvance(combo) + 8;
    QVERIFY2(table->horizontalHeader()->sectionSize(RankingModel::ComboColumn) >= needed,
             qPrintable(QStringLiteral("the column is %1 wide, the combo %2")
                            .arg(table->horizontalHeader()->sectionSize(RankingModel::ComboColumn))
                            .arg(needed)));
    QVERIFY(ranking->screen()->availableGeometry().contains(ranking->frameGeometry()));
    // Narrower, it keeps its start and its end; the tooltip has it whole.
    ranking->resize(ranking->minimumWidth(), ranking->height());
    QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(longest.data(Qt::ToolTipRole).toString(), combo);
}

// The character list has the focus at start with nothing chosen: it shows its focus, not a bar of the
// highlight that reads as a chosen blank item. Once it shows a name, the name is highlighted.
void TestLook::focusedEmptyDropDownIsNoHighlightBar() {
    WindowFixture fixture({{"suzu", "鈴", twoMoves()}});
    fixture.open();
    fixture.activate();
    auto* box = fixture.get<QComboBox>("cmbChr");
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->currentText(), QString());
    const QColor highlight = box->palette().color(QPalette::Highlight);
    const double empty = shareOf(box->grab().toImage(), highlight);
    QVERIFY2(empty < 0.05, qPrintable(QString::number(empty)));

    fixture.chooseCharacter(0);
    QVERIFY(!box->currentText().isEmpty());
    const double chosen = shareOf(box->grab().toImage(), highlight);
    QVERIFY2(chosen > 0.3, qPrintable(QString::number(chosen)));
}

// Each list's rows are taller than a line of its font, so a descender clears the row below.
void TestLook::listRowsLeaveRoomForDescenders() {
    WindowFixture fixture({{"suzu", "鈴", twoMoves()}});
    fixture.openWithCharacter(0);
    QList<QAbstractItemView*> lists{fixture.get<QListView>("clbWaza"),
                                    fixture.get<QComboBox>("cmbChr")->view(), fixture.moveBox(0)->view()};
    for (QAbstractItemView* list : lists) {
        QVERIFY(list->model()->rowCount() >= 1);
        const int row = list->sizeHintForRow(0);
        const QFontMetrics metrics(list->font());
        QVERIFY2(row >= 12 && row > metrics.height(),
                 qPrintable(QStringLiteral("%1: rows of %2 px, lines of %3 px")
                                .arg(list->parentWidget()->objectName())
                                .arg(row)
                                .arg(metrics.height())));
    }
}

// The list of moves left out shows its summary as the drop-downs beside it show their item, not in
// the grey of a placeholder.
void TestLook::excludeLooksLikeTheDropDownsBesideIt() {
    WindowFixture fixture(QList<Character>{});
    RankingWindow* ranking = fixture.open().rankingWindow();
    ranking->showAndRaise();
    ranking->setStore(storefill::handStore({{-1, "jump", 100}}));
    QTRY_VERIFY(!ranking->isUpdating());
    auto* excluded = child<QComboBox>(*ranking, "cmbRankExclude");
    QCOMPARE(excluded->currentIndex(), -1);
    QCOMPARE(excluded->placeholderText(), QStringLiteral("なし"));
    QComboBox box(excluded->parentWidget()); // the same window, palette and font
    box.hide();
    box.addItem(excluded->placeholderText());
    box.resize(excluded->size());
    const QImage drawn = excluded->grab().toImage();
    const QImage list = box.grab().toImage();
    QCOMPARE(drawn.size(), list.size());
    QVERIFY(drawn == list);
}

// A row without ink between each column heading and the drop-downs under it, the heading's text
// drawn whole.
void TestLook::headingsClearTheDropDownsUnderThem() {
    // At most the faint edge of a glyph's smoothing in row y from x on, nothing that reads as ink.
    const auto inkless = [](const QImage& image, int y, int x, int width, QRgb background) {
        for (int at = x; at < x + width; ++at) {
            if (std::abs(qGray(image.pixel(at, y)) - qGray(background)) >= 0x30)
                return false;
        }
        return true;
    };
    WindowFixture fixture(QList<Character>{});
    fixture.open();
    auto* frame = fixture.get<QWidget>("GroupBox2");
    const QImage drawn = frame->grab().toImage();
    const int top = fixture.modeBox(0)->geometry().top();
    for (const char* name : {"Label10", "Label11", "Label12"}) {
        auto* heading = fixture.get<QLabel>(name);
        QVERIFY2(heading->geometry().bottom() < top, name);
        // The same text in a plain label, a line high: the heading is that but a row, its first or its
        // last, and none of the rows it leaves out has ink.
        QLabel plain(heading->text(), frame);
        plain.hide();
        plain.adjustSize();
        const QImage text = plain.grab().toImage();
        const QImage shown = heading->grab().toImage();
        QCOMPARE(text.height(), shown.height() + 1);
        const int rise = heading->alignment() & Qt::AlignBottom ? text.height() - shown.height() : 0;
        for (int row = 0; row < text.height(); ++row) {
            if (row < rise || row >= rise + shown.height())
                QVERIFY2(inkless(text, row, 0, text.width(), text.pixel(0, text.height() - 1)), name);
        }
        QVERIFY2(text.copy(0, rise, shown.width(), shown.height()) == shown, name);
        // Ink on fewer rows than the heading has leaves the row above the drop-downs empty; a font whose
        // glyphs fill all of them (Windows' for 始動技・固定技) has no row to spare for it.
        int inkRows = 0;
        for (int row = 0; row < text.height(); ++row)
            inkRows += inkless(text, row, 0, text.width(), text.pixel(0, text.height() - 1)) ? 0 : 1;
        if (inkRows < shown.height()) {
            QVERIFY2(inkless(drawn, top - 1, heading->x(), heading->width(),
                             drawn.pixel(heading->x() - 1, top - 1)),
                     name);
        }
    }
}

// A combo line wider than the pane stays one row, with a scroll bar to reach its end: no wrap falls
// inside a move name.
void TestLook::resultLinesKeepMoveNamesWhole() {
    WindowFixture fixture(
        {{"kaede",
          "楓",
          {moveLine("空中弱斬りから着地弱斬り", "7"), moveLine("追い打ち突きから二段斬り", "12")}}});
    fixture.openWithCharacter(0);
    fixture.setPositions({zelkomo::ModeCandidates, zelkomo::ModeCandidates, zelkomo::ModeCandidates});
    fixture.checkRows({0, 1});
    fixture.search();
    auto* pane = fixture.get<QPlainTextEdit>("memResult");
    QCOMPARE(pane->document()->blockCount(), 1 + 14 + 2);
    QString longest;
    for (const QString& line : fixture.paneLines())
        longest = line.size() > longest.size() ? line : longest;
    QCOMPARE(longest.count(QStringLiteral("から")), 3);
    QVERIFY(pane->fontMetrics().horizontalAdvance(longest) > pane->viewport()->width());
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next())
        QCOMPARE(block.layout()->lineCount(), 1);
    QTRY_VERIFY(pane->horizontalScrollBar()->isVisible());
    QVERIFY(pane->horizontalScrollBar()->maximum() > 0);
}

// The places of the file dialog's side panel end short of its edge: none is cut off there, also a
// home folder whose name is longer than "コンピュータ", the first place.
void TestLook::fileDialogSidePanelShowsItsPlacesWhole() {
    QTemporaryDir base;
    const QString home = base.filePath(QStringLiteral("ゼルコモで遊ぶプレイヤーのホーム"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Documents")));
    const QByteArray homeBefore = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home));
    const auto restore = qScopeGuard([&homeBefore] { qputenv("HOME", homeBefore); });
    WindowFixture fixture(QList<Character>{});
    TMainForm& window = fixture.open();
    ModalBoxCatcher catcher;
    bool checked = false;
    catcher.onNextDialog([&](QDialog& dialog) {
        checked = true;
        const auto close = qScopeGuard([&dialog] { dialog.reject(); }); // also when a check fails
        auto* places = child<QListView>(dialog, "sidebar");
        QTRY_VERIFY(places->isVisible());
        const QImage drawn = places->viewport()->grab().toImage();
        int named = 0;
        for (int row = 0; row < places->model()->rowCount(); ++row) {
            const QModelIndex place = places->model()->index(row, 0);
            if (places->selectionModel()->isSelected(place))
                continue; // light text on the highlight: the others are dark on the base
            const QRect band = places->visualRect(place) & drawn.rect();
            int inkEnd = -1;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x) {
                    if (qGray(drawn.pixel(x, y)) < 0x80)
                        inkEnd = std::max(inkEnd, x);
                }
            }
            QVERIFY2(inkEnd >= 0 && inkEnd < drawn.width() - 2,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3")
                                    .arg(place.data().toString())
                                    .arg(inkEnd)
                                    .arg(drawn.width())));
            ++named;
        }
        QCOMPARE(named, 2);
    });
    child<QAction>(window, "actOpenSetup")->trigger();
    QTRY_VERIFY(checked);
}

QTEST_MAIN(TestLook)
#include "tst_look.moc"
