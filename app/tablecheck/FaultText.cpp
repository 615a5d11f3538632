#include "app/tablecheck/FaultText.h"

#include "app/ShiftJisText.h"

#include <QLocale>
#include <QStringList>

using zelkomo::LineFault;
using zelkomo::LineProblem;

namespace {

bool isCharacterLine(const LineProblem& problem) {
    return problem.faults.has(LineFault::MissingTable);
}

QString quoted(const std::string& bytes) {
    return QStringLiteral("'") + FromShiftJis(bytes) + QStringLiteral("'");
}

} // namespace

QString FaultSummary(const LineProblem& problem, LineFault fault) {
    switch (fault) {
    case LineFault::Utf16:
        return QStringLiteral("UTF-16 のファイルです");
    case LineFault::ByteOrderMark:
        return QStringLiteral("先頭に UTF-8 の BOM があります");
    case LineFault::EmptyLine:
        return QStringLiteral("空の行です");
    case LineFault::Utf8:
        return QStringLiteral("Shift-JIS ではなく UTF-8 で書かれています");
    case LineFault::NotShiftJis:
        return QStringLiteral("Shift-JIS ではないバイトがあります");
    case LineFault::Tab:
        return QStringLiteral("桁の区切りにタブがあります");
    case LineFault::NameTooLong:
        return QStringLiteral("技名が 32 バイトを超えて威力の桁に入っています");
    case LineFault::DamageOutsideColumn:
        return QStringLiteral("威力が 33〜40 バイト目に収まっていません");
    case LineFault::DamageNotInteger:
        return QStringLiteral("威力 %1 は整数ではありません").arg(quoted(problem.field));
    case LineFault::KeyTooLong:
        return QStringLiteral("キーが 8 バイトを超えています");
    case LineFault::MissingTable:
        return QStringLiteral("技表 %1 が見つかりません").arg(FromShiftJis(problem.lookedFor));
    }
    return {};
}

QString FaultExplanation(const LineProblem& problem, LineFault fault) {
    switch (fault) {
    case LineFault::Utf16:
        return QStringLiteral(
            "このファイルは UTF-16 で保存されています。読み込みは最初の NUL バイトで終わるため、"
            "ファイル全体が 1 行として読まれます。Shift-JIS で保存し直してください"
            "（例: iconv -f UTF-16 -t SHIFT_JIS）。");
    case LineFault::ByteOrderMark:
        return QStringLiteral("ファイルの先頭に UTF-8 の BOM（EF BB BF）があり、最初の行はその 3 バイトから"
                              "始まるものとして読まれます。BOM なしで保存し直してください。");
    case LineFault::EmptyLine:
        return isCharacterLine(problem)
                   ? QStringLiteral("空の行です。選んでも読む技表がありません。行を消してください。")
                   : QStringLiteral("空の行です。候補技や固定技に選ぶと、検索は「'' は整数ではありません」で"
                                    "止まります。行を消してください。");
    case LineFault::Utf8:
        return QStringLiteral(
            "Shift-JIS ではなく UTF-8 で書かれているようです。一覧や結果では文字化けし、"
            "桁もずれます。Shift-JIS で保存し直してください（例: iconv -f UTF-8 -t SHIFT_JIS）。"
            "以下の点は Shift-JIS に直したあとの行についてです。");
    case LineFault::NotShiftJis:
        return QStringLiteral("Shift-JIS として読めないバイトがあります。一覧や結果では � と表示されます。");
    case LineFault::Tab:
        return isCharacterLine(problem)
                   ? QStringLiteral(
                         "キーの後にタブがあります。キーは 1〜8 バイト目に書き、空白で区切ってください。")
                   : QStringLiteral("桁の区切りにタブが使われています。技名は 1〜32 バイト目、威力は 33〜40 "
                                    "バイト目に、空白で揃えて書いてください。");
    case LineFault::NameTooLong:
        return QStringLiteral("技名が 32 バイトを超え、威力の桁（33〜40 バイト目）にまで入っています。"
                              "技名は 32 バイト（全角 16 文字）以内にしてください。");
    case LineFault::DamageOutsideColumn:
        return QStringLiteral("威力が 33〜40 バイト目に収まっていません。検索はこの 8 バイトだけを威力として"
                              "読みます。");
    case LineFault::DamageNotInteger:
        return QStringLiteral(
                   "威力の桁（33〜40 バイト目）の %1 は整数ではありません。この行を候補技や固定技に"
                   "選ぶと、検索はここで止まります。")
            .arg(quoted(problem.field));
    case LineFault::KeyTooLong:
        return QStringLiteral("キーが 8 バイトを超えています。キーは最初の 8 バイト %1 として読まれます。")
            .arg(quoted(problem.field));
    case LineFault::MissingTable:
        return QStringLiteral("技表ファイル %1 が見つかりません。キーは行の最初の 8 バイト %2 です。")
            .arg(FromShiftJis(problem.lookedFor), quoted(problem.field));
    }
    return {};
}

QString ProblemToolTip(const LineProblem& problem) {
    QStringList lines;
    for (LineFault fault : problem.faults.list())
        lines.push_back(FaultSummary(problem, fault));
    return lines.join(QLatin1Char('\n'));
}

QString UnusableLinesText(const zelkomo::TableCheck& check) {
    return QStringLiteral("%1 の %2 行は検索に使えません")
        .arg(QString::fromStdString(check.file),
             QLocale(QLocale::English).toString(static_cast<qulonglong>(check.problems.size())));
}
