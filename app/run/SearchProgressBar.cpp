#include "app/run/SearchProgressBar.h"

#include "app/CountText.h"

#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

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

/// The relative luminance of a colour, 0 for black to 1 for white.
double luminance(QRgb rgb) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

/// Of the palette's two text colours the one that stands out more from under, or black or white
/// where neither stands out as text should (4.5:1): a dark palette's texts are both light.
QRgb penOver(QRgb under, QRgb dark, QRgb light) {
    const QRgb pen = ContrastRatio(dark, under) >= ContrastRatio(light, under) ? dark : light;
    if (ContrastRatio(pen, under) >= 4.5)
        return pen;
    return ContrastRatio(qRgb(0, 0, 0), under) >= ContrastRatio(qRgb(255, 255, 255), under)
               ? qRgb(0, 0, 0)
               : qRgb(255, 255, 255);
}

} // namespace

double ContrastRatio(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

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
        m_texts = {QStringLiteral("上位を探索中"), QStringLiteral("上位…")};
        const QString tip = QStringLiteral("累計の上位の行を探しています");
        setToolTip(tip);
        setAccessibleDescription(tip);
        update();
        return;
    }
    setRange(0, kSteps);
    // The rows may have changed since the run started, so the expected count can fall below the
    // lines already made; the bar then waits just short of its end.
    const double expected = static_cast<double>(std::max(progress.expectedLines, progress.lines + 1));
    const double share = static_cast<double>(progress.lines) / expected;
    setValue(static_cast<int>(share * kSteps));
    const QString percent = QString::number(value() * 100 / kSteps) + QLatin1Char('%');
    QString tip = QStringLiteral("%1 / %2 行")
                      .arg(GroupedCount(progress.lines), GroupedCount(static_cast<qulonglong>(expected)));
    const bool best = progress.stage == SearchRun::Stage::BestLines;
    if (best)
        tip = QStringLiteral("累計の上位 ") + tip;
    else if (progress.pastStore)
        tip = QStringLiteral("結果欄の最初の ") + tip;
    m_texts = {percent};
    if (progress.lines > 0 && progress.elapsedMs >= 1000) {
        const double left = static_cast<double>(progress.elapsedMs) / 1000.0 * (1.0 - share) / share;
        if (left < 1e7) {
            const QString leftText = durationText(std::llround(left));
            m_texts.prepend(percent + QLatin1Char(' ') + leftText);
            tip += QStringLiteral("、残り約 ") + leftText;
        }
    }
    if (best)
        m_texts.prepend(QStringLiteral("上位 ") + m_texts.first());
    if (progress.bestAlongside)
        tip += QStringLiteral("（累計の上位の行も探しています）");
    setToolTip(tip);
    setAccessibleDescription(tip);
    update();
}

void SearchProgressBar::clear() {
    setRange(0, kSteps);
    reset();
    m_texts = {QStringLiteral("0%")};
    setToolTip(QString());
    setAccessibleDescription(QString());
    update();
}

QString SearchProgressBar::shownText() const {
    if (value() < minimum() && maximum() > 0)
        return {}; // reset: outside a run
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    const int room = style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this).width() - 2;
    for (const QString& text : m_texts) {
        if (fontMetrics().horizontalAdvance(text) <= room)
            return text;
    }
    return m_texts.isEmpty() ? QString() : m_texts.last();
}

void SearchProgressBar::paintEvent(QPaintEvent*) {
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.textVisible = false;
    const QString text = shownText();
    const qreal ratio = devicePixelRatio();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();

    // The bar without its text; where the style leaves it clear, the window behind it shows.
    QImage bar(pixels, QImage::Format_ARGB32_Premultiplied);
    bar.setDevicePixelRatio(ratio);
    bar.fill(Qt::transparent);
    {
        QPainter painter(&bar);
        style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
    }
    if (!text.isEmpty()) {
        // The text's coverage alone, then each of its pixels in whichever colour stands out more
        // from the bar's pixel under it.
        QImage coverage(pixels, QImage::Format_ARGB32_Premultiplied);
        coverage.setDevicePixelRatio(ratio);
        coverage.fill(Qt::transparent);
        {
            QPainter painter(&coverage);
            painter.setFont(font());
            painter.setPen(Qt::white);
            painter.drawText(style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, this),
                             Qt::AlignCenter | Qt::TextSingleLine, text);
        }
        const QRgb dark = palette().color(QPalette::WindowText).rgb();
        const QRgb light = palette().color(QPalette::HighlightedText).rgb();
        const QRgb window = palette().color(QPalette::Window).rgb();
        for (int y = 0; y < bar.height(); ++y) {
            auto* out = reinterpret_cast<QRgb*>(bar.scanLine(y));
            const auto* mask = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
            for (int x = 0; x < bar.width(); ++x) {
                const int alpha = qAlpha(mask[x]);
                if (alpha == 0)
                    continue;
                // Premultiplied: the bar's pixel over the window is the pixel plus the window's share.
                const QRgb under = out[x];
                const int clear = 255 - qAlpha(under);
                const auto over = [clear](int pixel, int back) { return pixel + back * clear / 255; };
                const QRgb seen = qRgb(over(qRed(under), qRed(window)), over(qGreen(under), qGreen(window)),
                                       over(qBlue(under), qBlue(window)));
                const QRgb pen = penOver(seen, dark, light);
                const auto mix = [alpha](int from, int to) { return from + (to - from) * alpha / 255; };
                out[x] = qRgba(mix(qRed(under), qRed(pen)), mix(qGreen(under), qGreen(pen)),
                               mix(qBlue(under), qBlue(pen)), mix(qAlpha(under), 255));
            }
        }
    }
    QPainter(this).drawImage(QPoint(0, 0), bar);
}
