// The table check in the window: the marks in the lists, the warning button, the window that lists
// every line the search would refuse or misread, and the columns it shows by byte.
#include "WindowFixture.h"

#include "app/ShiftJisText.h"
#include "app/tablecheck/TableCheckModel.h"
#include "app/tablecheck/TableCheckWindow.h"

#include "data/ShiftJis.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

using namespace guitest;
using zelkomo::CheckCharacterList;
using zelkomo::CheckMoveTable;
using zelkomo::TableCheck;

namespace {

std::string bytesOf(const QByteArray& bytes) {
    return bytes.toStdString();
}

std::shared_ptr<const TableCheck> moveCheck(const QList<QByteArray>& lines) {
    return std::make_shared<TableCheck>(CheckMoveTable("kaede.txt", bytesOf(lines.join("\r\n") + "\r\n")));
}

/// Where text starts in line, counted in Shift-JIS bytes as the window's font shows them.
qsizetype byteColumn(const QString& line, const QString& text) {
    const qsizetype at = line.indexOf(text);
    return at < 0 ? -1 : static_cast<qsizetype>(zelkomo::Utf8ToShiftJis(line.left(at).toStdString()).size());
}

} // namespace

class TestTableCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setUpApplication(); }
    void detailShowsTheColumnsByByte();
    void modelListsTheCharacterListFirst();
};

void TestTableCheck::detailShowsTheColumnsByByte() {
    const auto check = moveCheck({moveLine("弱パンチ", "30"), sjis("中パンチ") + "\t45"});
    QCOMPARE(check->problems.size(), std::size_t{1});
    const QStringList lines = ProblemDetailText(*check, check->problems.front()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("kaede.txt 2 行目"));
    QVERIFY(lines.contains(
        QStringLiteral("・桁の区切りにタブが使われています。技名は 1〜32 バイト目、威力は 33〜40 "
                       "バイト目に、空白で揃えて書いてください。")));
    // Under each guide, the line as read (its tab one column) and the line as it would read.
    const qsizetype read = lines.indexOf(QStringLiteral("読み込んだ行:"));
    const qsizetype fixed = lines.indexOf(QStringLiteral("こう書くと読めます:"));
    QVERIFY(read > 0 && fixed > read);
    QCOMPARE(lines[read + 2], QStringLiteral("1234567890123456789012345678901234567890"));
    for (const qsizetype guide : {read + 3, fixed + 1}) {
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("[技名")), 0);
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("[威力")), 32);
        QCOMPARE(byteColumn(lines[guide], QStringLiteral("自由記述")), 40);
    }
    QCOMPARE(lines[read + 4], QStringLiteral("中パンチ»45"));
    const QByteArray laidOut = moveLine("中パンチ", "45");
    QCOMPARE(lines[fixed + 2], FromShiftJis(std::string_view(laidOut.constData(), laidOut.size())));
}

void TestTableCheck::modelListsTheCharacterListFirst() {
    const auto characters = std::make_shared<TableCheck>(CheckCharacterList(
        "chr.txt", "kaede   x\r\ntsubakihime\r\n", [](std::string_view key) { return key == "kaede"; }));
    const auto moves = moveCheck({moveLine("A", "3O"), moveLine("B", "1"), QByteArray()});
    TableCheckWindow window(nullptr);
    TableCheckModel* model = window.model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window.setChecks(characters, moves);
    QCOMPARE(model->rowCount(), 3);
    const QStringList row0 = {
        QStringLiteral("chr.txt"), QStringLiteral("2"),
        QStringLiteral("キーが 8 バイトを超えています、技表 tsubakih.txt が見つかりません"),
        QStringLiteral("tsubakihime")};
    for (int column = 0; column < TableCheckModel::ColumnCount; ++column)
        QCOMPARE(model->index(0, column).data().toString(), row0[column]);
    QCOMPARE(model->index(1, TableCheckModel::FaultColumn).data().toString(),
             QStringLiteral("威力 '3O' は整数ではありません"));
    QCOMPARE(model->index(2, TableCheckModel::LineColumn).data().toString(), QStringLiteral("3"));
    QCOMPARE(model->rowOf(moves.get(), 3), 2);
    QCOMPARE(model->rowOf(moves.get(), 2), -1); // line 2 reads fine
    QCOMPARE(model->rowOf(characters.get(), 2), 0);

    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("chr.txt の 1 行は検索に使えません\nkaede.txt の 2 行は検索に使えません"));
    window.showProblem(moves.get(), 3);
    auto* detail = window.findChild<QPlainTextEdit*>(QStringLiteral("memCheckDetail"));
    QVERIFY(detail->toPlainText().startsWith(QStringLiteral("kaede.txt 3 行目\n\n・空の行です。")));
    QCOMPARE(window.findChild<QTableView*>(QStringLiteral("grdCheck"))->currentIndex().row(), 2);

    window.setChecks(
        std::make_shared<TableCheck>(CheckCharacterList("chr.txt", "kaede\r\n", [](auto) { return true; })),
        nullptr);
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(detail->toPlainText(), QString());
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblCheckSummary"))->text(),
             QStringLiteral("chr.txt に問題はありません"));
}

QTEST_MAIN(TestTableCheck)
#include "tst_tablecheck.moc"
