#pragma once

#include "app/run/SearchRun.h"

#include <QProgressBar>

/// The share of a run's lines done and the time left, from the rate so far; empty outside a run.
class SearchProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit SearchProgressBar(QWidget* parent = nullptr);

    void showProgress(const SearchRun::Progress& progress);
    /// Empties the bar, as outside a run.
    void clear();

private:
    static constexpr int kSteps = 1000;
};
