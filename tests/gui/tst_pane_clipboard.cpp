// The results pane and the clipboard: a paste that would take the pane past its capacity is cut to
// fit, with a notice; a copy gives the text Qt's own copy gives, line breaks and all.
#include "GuiTestSupport.h"

#include "app/run/ResultPane.h"

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>
#include <QTextDocumentFragment>

using namespace guitest;

namespace {

constexpr int kCapacity = 10;

const QString kNotice =
    QStringLiteral("結果欄は 10 行までのため、貼り付けた文字列はその行数に収まるところまでにしました");

/// count lines "l1" .. "lN".
QStringList numbered(int count) {
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("l%1").arg(i);
    return lines;
}

/// A pane of capacity kCapacity holding lines, the way a run fills it.
void fill(ResultPane& pane, const QStringList& lines) {
    pane.setCapacity(kCapacity);
    pane.clearLines();
    for (const QString& line : lines)
        pane.appendLine(line);
    pane.flush();
}

/// Selects from the start of line first to the start of line last (0-based), or places the cursor
/// at the end when first is negative.
void select(ResultPane& pane, int first, int last) {
    QTextCursor cursor(pane.document());
    if (first < 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        cursor.setPosition(pane.document()->findBlockByNumber(first).position());
        cursor.setPosition(pane.document()->findBlockByNumber(last).position(), QTextCursor::KeepAnchor);
    }
    pane.setTextCursor(cursor);
}

} // namespace

class TestPaneClipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void pasteIsCutToFit_data();
    void pasteIsCutToFit();
    void copyGivesThePlainText_data();
    void copyGivesThePlainText();
};

void TestPaneClipboard::pasteIsCutToFit_data() {
    QTest::addColumn<int>("lines"); // in the pane before the paste
    QTest::addColumn<int>("first"); // the selection the paste replaces; -1: the cursor at the end
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result"); // the pane's text after it
    QTest::addColumn<bool>("notice");

    const QString seven = numbered(7).join(u'\n');
    QTest::newRow("fits") << 7 << -1 << 0 << QStringLiteral("a\nb") << seven + QStringLiteral("a\nb")
                          << false;
    // The pane counts as its document does: CR LF once, a lone CR, a paragraph separator.
    QTest::newRow("to the capacity exactly")
        << 7 << -1 << 0 << QStringLiteral("a\r\nb\rc\u2029") << seven + QStringLiteral("a\nb\nc\n") << false;
    QTest::newRow("one line over") << 7 << -1 << 0 << QStringLiteral("a\r\nb\rc\u2029d\ne")
                                   << seven + QStringLiteral("a\nb\nc\nd") << true;
    QTest::newRow("full pane") << kCapacity << -1 << 0 << QStringLiteral("x\ny\nz")
                               << numbered(kCapacity).join(u'\n') + QStringLiteral("x") << true;
    // Lines 3 to 6 go (three breaks), so three of the pasted breaks fit.
    const QStringList ten = numbered(kCapacity);
    QTest::newRow("the selection's lines make room")
        << kCapacity << 2 << 5 << QStringLiteral("a\nb\nc\nd\ne")
        << (ten.mid(0, 2) +
            QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                        QStringLiteral("dl6")} +
            ten.mid(6))
               .join(u'\n')
        << true;
    QTest::newRow("no line break at all") << kCapacity << -1 << 0 << QString(100'000, u'w')
                                          << ten.join(u'\n') + QString(100'000, u'w') << false;
}

void TestPaneClipboard::pasteIsCutToFit() {
    QFETCH(int, lines);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    QFETCH(bool, notice);

    ResultPane pane;
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    fill(pane, numbered(lines));
    select(pane, first, last);
    QApplication::clipboard()->setText(pasted);
    ModalBoxCatcher catcher;
    pane.paste();

    QCOMPARE(pane.toPlainText(), result);
    QVERIFY(pane.document()->blockCount() <= kCapacity);
    if (!notice) {
        QCOMPARE(catcher.boxes().size(), 0);
        return;
    }
    expectOneBox(catcher, kNotice, QMessageBox::NoIcon);
}

void TestPaneClipboard::copyGivesThePlainText_data() {
    QTest::addColumn<int>("first"); // lines first .. last (0-based, last not included)
    QTest::addColumn<int>("last");  // -1: to the end

    QTest::newRow("part of a line") << 3 << 3;
    QTest::newRow("a few lines") << 2 << 6;
    QTest::newRow("most of the pane") << 1 << 19'999;
    QTest::newRow("everything") << 0 << -1;
}

// Lines with a no-break space and a tab, many enough that a large selection takes the pane's own
// route: the copy must be what Qt's formatted copy gives as plain text.
void TestPaneClipboard::copyGivesThePlainText() {
    QFETCH(int, first);
    QFETCH(int, last);

    ResultPane pane;
    pane.setCapacity(30'000);
    QStringList lines;
    for (int i = 0; i < 20'000; ++i)
        lines << QStringLiteral(" 始動技\u00A0%1\t空中追撃  = %2").arg(i).arg(i % 97);
    for (const QString& line : lines)
        pane.appendLine(line);
    pane.flush();

    QTextCursor cursor(pane.document());
    cursor.setPosition(pane.document()->findBlockByNumber(first).position() + (first == last ? 3 : 0));
    if (last < 0)
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    else if (first == last)
        cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 5);
    else
        cursor.setPosition(pane.document()->findBlockByNumber(last).position(), QTextCursor::KeepAnchor);
    pane.setTextCursor(cursor);
    pane.copy();

    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, QTextDocumentFragment(cursor).toPlainText());
    if (first == last)
        QCOMPARE(copied, QStringLiteral("技 3\t空"));
    if (last < 0)
        QCOMPARE(copied, lines.join(u'\n').replace(QChar(0x00A0), u' '));
}

QTEST_MAIN(TestPaneClipboard)
#include "tst_pane_clipboard.moc"
