#include "app/run/SearchProgressBar.h"

#include <algorithm>
#include <cmath>

namespace {

/// "1:05" for minutes and seconds, "1:02:05" past an hour.
QString durationText(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2")
            .arg(hours > 0 ? (seconds / 60) % 60 : seconds / 60, hours > 0 ? 2 : 1, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minutesAndSeconds : minutesAndSeconds;
}

} // namespace

SearchProgressBar::SearchProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, kSteps);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QStringLiteral("検索の進み具合"));
    clear();
}

void SearchProgressBar::showProgress(const SearchRun::Progress& progress) {
    if (progress.stage == SearchRun::Stage::BestThreshold) {
        // How long the look through the totals takes is not known beforehand: the bar only moves.
        setRange(0, 0);
        setFormat(QString());
        const QString tip = QStringLiteral("累計の上位の行を探しています");
        setToolTip(tip);
        setAccessibleDescription(tip);
        return;
    }
    setRange(0, kSteps);
    // The rows may have changed since the run started, so the expected count can fall below the
    // lines already made; the bar then waits just short of its end.
    const double expected = static_cast<double>(std::max(progress.expectedLines, progress.lines + 1));
    const double share = static_cast<double>(progress.lines) / expected;
    setValue(static_cast<int>(share * kSteps));
    QString text = QStringLiteral("%p%");
    QString tip = QStringLiteral("%1 / %2 行")
                      .arg(static_cast<qulonglong>(progress.lines))
                      .arg(static_cast<qulonglong>(expected));
    if (progress.stage == SearchRun::Stage::BestLines)
        tip = QStringLiteral("累計の上位 ") + tip;
    if (progress.lines > 0 && progress.elapsedMs >= 1000) {
        const double left = static_cast<double>(progress.elapsedMs) / 1000.0 * (1.0 - share) / share;
        if (left < 1e7) {
            const QString leftText = durationText(std::llround(left));
            text += QLatin1Char(' ') + leftText;
            tip += QStringLiteral("、残り約 ") + leftText;
        }
    }
    setFormat(text);
    setToolTip(tip);
    setAccessibleDescription(tip);
}

void SearchProgressBar::clear() {
    setRange(0, kSteps);
    reset();
    setFormat(QStringLiteral("%p%"));
    setToolTip(QString());
    setAccessibleDescription(QString());
}
