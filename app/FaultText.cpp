#include "app/FaultText.h"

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

/// The letters of the damage field that stand for digits, each named, since most fonts draw O as 0.
QString lettersForDigits(const LineProblem& problem) {
    QStringList names;
    for (const char letter : {'O', 'o', 'l', 'I'}) {
        if (problem.field.find(letter) == std::string::npos)
            continue;
        switch (letter) {
        case 'O':
            names << QStringLiteral("O は英字のオー（数字の 0 ではありません）");
            break;
        case 'o':
            names << QStringLiteral("o は英字の小文字のオー（数字の 0 ではありません）");
            break;
        case 'l':
            names << QStringLiteral("l は英字の小文字のエル（数字の 1 ではありません）");
            break;
        default:
            names << QStringLiteral("I は英字のアイ（数字の 1 ではありません）");
        }
    }
    return names.isEmpty() ? QStringLiteral("数字に似た英字があります") : names.join(QStringLiteral("、"));
}

} // namespace

QString FaultSummary(const LineProblem& problem, LineFault fault) {
    switch (fault) {
    case LineFault::Utf16:
        return QStringLiteral("UTF-16 のファイルです");
    case LineFault::NulByte:
        return QStringLiteral("%1 バイト目の NUL から後は読まれません").arg(problem.byte);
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
    case LineFault::FullWidthBlank:
        return QStringLiteral("技名の前後に全角の空白があります");
    case LineFault::NameTooLong:
        return QStringLiteral("技名が 32 バイトを超えて威力の桁に入っています");
    case LineFault::DamageOutsideColumn:
        return QStringLiteral("威力が 33〜40 バイト目に収まっていません");
    case LineFault::FullWidthDigits:
        return QStringLiteral("威力が全角の数字で書かれています");
    case LineFault::LetterForDigit:
        return QStringLiteral("威力 %1 の %2").arg(quoted(problem.field), lettersForDigits(problem));
    case LineFault::DamageNotInteger:
        return QStringLiteral("威力 %1 は整数ではありません").arg(quoted(problem.field));
    case LineFault::KeyTooLong:
        return QStringLiteral("キーが 8 バイトを超えています");
    case LineFault::MissingTable:
        return QStringLiteral("技表 %1 が見つかりません").arg(FromShiftJis(problem.lookedFor));
    case LineFault::NotRuleLine:
        return QStringLiteral("見出しでも項目でもない行です");
    case LineFault::UnknownName:
        return QStringLiteral("%1 はグループでも技でもありません").arg(quoted(problem.field));
    case LineFault::LimitWithoutCount:
        return QStringLiteral("上限に名前と回数がありません");
    case LineFault::ItemWithoutHeader:
        return QStringLiteral("見出しのない項目です");
    case LineFault::GroupInItself:
        return QStringLiteral("グループ %1 が自分自身を含みます").arg(quoted(problem.field));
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
    case LineFault::NulByte:
        return QStringLiteral(
                   "この行の %1 バイト目に NUL バイト（00）があります。読み込みはそこで終わるため、"
                   "そこから後の部分と後の行は一覧にも検索にも出てきません。NUL を消してください。")
            .arg(problem.byte);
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
                   "%1 Shift-JIS ではなく UTF-8 で書かれているようです。一覧や結果では文字化けし、"
                   "桁もずれます。Shift-JIS で保存し直してください（例: iconv -f UTF-8 -t SHIFT_JIS）。"
                   "%2は Shift-JIS に直したあとの行についてです。")
            .arg(problem.number == 0 ? QStringLiteral("ファイル全体が") : QString(),
                 problem.number == 0 ? QStringLiteral("ほかの行の点検") : QStringLiteral("以下の点"))
            .trimmed();
    case LineFault::NotShiftJis:
        return QStringLiteral("Shift-JIS として読めないバイトがあります。一覧や結果では � と表示されます。");
    case LineFault::Tab:
        return isCharacterLine(problem)
                   ? QStringLiteral(
                         "キーの後にタブがあります。キーは 1〜8 バイト目に書き、空白で区切ってください。")
                   : QStringLiteral("桁の区切りにタブが使われています。技名は 1〜32 バイト目、威力は 33〜40 "
                                    "バイト目に、空白で揃えて書いてください。");
    case LineFault::FullWidthBlank:
        return QStringLiteral("技名の前後に全角の空白（　）があります。検索は技名をこの空白ごと読み、結果にも"
                              "そのまま出ます。技名の後ろは半角の空白で埋めてください。");
    case LineFault::NameTooLong:
        return QStringLiteral("技名が 32 バイトを超え、威力の桁（33〜40 バイト目）にまで入っています。"
                              "技名は 32 バイト（全角 16 文字）以内にしてください。");
    case LineFault::DamageOutsideColumn:
        return QStringLiteral("威力が 33〜40 バイト目に収まっていません。検索はこの 8 バイトだけを威力として"
                              "読みます。");
    case LineFault::FullWidthDigits:
        return QStringLiteral("威力が全角の数字で書かれています。検索が読めるのは半角の数字だけで、この行を"
                              "候補技や固定技に選ぶと、検索はここで止まります。半角で書いてください。");
    case LineFault::LetterForDigit:
        return QStringLiteral("威力の桁の %1 のうち、%2。この行を候補技や固定技に選ぶと、検索はここで止まり"
                              "ます。数字で書いてください。")
            .arg(quoted(problem.field), lettersForDigits(problem));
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
    case LineFault::NotRuleLine:
        return QStringLiteral("見出し（グループ 名前、つながり 名前、始動、上限 名前 回数）でも、字下げした"
                              "項目でも、コメント（; か # で始まる行）でもありません。この行と、その下の"
                              "字下げした項目は使われません。");
    case LineFault::UnknownName:
        return QStringLiteral("%1 という名前のグループも技もありません。この行は使われません。技名は技表の "
                              "1〜32 バイト目と同じに書いてください。")
            .arg(quoted(problem.field));
    case LineFault::LimitWithoutCount:
        return QStringLiteral("上限の行は「上限 名前 回数」と書き、回数は 0 以上の整数にしてください。"
                              "この行は使われません。");
    case LineFault::ItemWithoutHeader:
        return QStringLiteral("字下げした行は、その前の見出しの項目です。この行より前に見出しがないため、"
                              "この行は使われません。");
    case LineFault::GroupInItself:
        return QStringLiteral("%1 をこのグループに入れると、グループが自分自身を含むことになります。"
                              "この行は使われません。")
            .arg(quoted(problem.field));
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
    const QString file = QString::fromStdString(check.file);
    const QString whole =
        QString(ProblemToolTip(check.fileProblem)).replace(QLatin1Char('\n'), QStringLiteral("、"));
    if (check.problems.empty())
        return QStringLiteral("%1: %2").arg(file, whole);
    const QString lines =
        QStringLiteral("%1 の %2 行は検索に使えません")
            .arg(file, QLocale(QLocale::English).toString(static_cast<qulonglong>(check.problems.size())));
    return whole.isEmpty() ? lines : QStringLiteral("%1（ファイル全体: %2）").arg(lines, whole);
}
