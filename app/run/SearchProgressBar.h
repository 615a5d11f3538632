#pragma once

#include "app/run/SearchRun.h"

#include <QColor>
#include <QProgressBar>
#include <QStringList>

/// The contrast ratio of two colours as WCAG measures it: 1 for the same, 21 for black on white.
double ContrastRatio(QRgb a, QRgb b);

/// The share of a run's lines done and the time left, from the rate so far; empty outside a run.
/// The bar draws its own text, each pixel of it in the colour that stands out from what lies under
/// it, so that it reads the same over the filled and the empty part, in a light or a dark palette.
class SearchProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit SearchProgressBar(QWidget* parent = nullptr);

    void showProgress(const SearchRun::Progress& progress);
    /// Empties the bar, as outside a run.
    void clear();
    /// The text the bar shows now: the longest of its texts that fits.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int kSteps = 1000;
    /// What the bar may say, longest first.
    QStringList m_texts;
};
