#include "app/run/ClosingLines.h"

#include <QLocale>

using namespace zelkomo;

namespace {

QString bestClosingLine(const SearchRun::Outcome& outcome, int shownLines) {
    const QLocale numbers(QLocale::English);
    const QString all = QString::fromStdString(outcome.lineCount.groupedText());
    const QString shown = numbers.toString(shownLines);
    if (outcome.reason == SearchRun::StopReason::None && outcome.best.status == BestStatus::Found) {
        return QStringLiteral(
                   "終了（全 %1 行。結果欄には最初の %2 行、ランキングには累計の上位 %3 行があります）")
            .arg(all, shown, numbers.toString(static_cast<qulonglong>(outcome.best.ranked.size())));
    }
    const QString head = outcome.reason == SearchRun::StopReason::None
                             ? QStringLiteral("終了")
                             : QStringLiteral("キャンセルされました");
    return QStringLiteral("%1（全 %2 行。結果欄には最初の %3 行があります）").arg(head, all, shown);
}

QString storeClosingLine(const ComboStore& store, SearchRun::StopReason reason, int shownLines,
                         bool paneOverflowed) {
    const QLocale numbers(QLocale::English); // 12,356,631
    QString closing;
    if (reason == SearchRun::StopReason::StoreFull) {
        closing = QStringLiteral("ランキングの上限 %1 行に達したため、検索を打ち切りました")
                      .arg(numbers.toString(static_cast<qulonglong>(store.limit())));
    } else {
        closing = reason == SearchRun::StopReason::None ? QStringLiteral("終了")
                                                        : QStringLiteral("キャンセルされました");
    }
    if (paneOverflowed) {
        closing +=
            QStringLiteral("（%1 行が見つかりました。結果欄には最初の %2 行を表示しています。"
                           "すべての行はランキングにあります）")
                .arg(numbers.toString(static_cast<qulonglong>(store.size())), numbers.toString(shownLines));
    }
    return closing;
}

} // namespace

QStringList ClosingLines(const SearchRun::Outcome& outcome, int shownLines, bool paneOverflowed) {
    const QString closing = outcome.store
                                ? storeClosingLine(*outcome.store, outcome.reason, shownLines, paneOverflowed)
                                : bestClosingLine(outcome, shownLines);
    return {QString(), closing};
}
