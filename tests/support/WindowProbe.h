#pragma once

#include "app/Unit1.h"
#include "app/run/SearchRun.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <utility>

/// What the tests and benchmarks reach in the main window beyond what its user can: its search run,
/// and bounds on the results pane and on the store small enough to reach in a test.
class WindowProbe {
public:
    explicit WindowProbe(TMainForm& window) : m_window(window) {}

    /// The search of the window: its position source and sink.
    SearchRun& searchRun() const { return *m_window.m_run; }
    /// Lines the results pane holds at most, header and closing lines included.
    void setResultCapacity(int lines) const { m_window.setResultCapacity(lines); }
    /// Lines the store of the next runs holds at most.
    void setStoreLimit(std::size_t lines) const { m_window.setStoreLimit(lines); }
    /// Whether the table of a character chosen is being read, not yet in the lists.
    bool tableLoading() const { return m_window.m_tableLoad.pending(); }
    /// Runs before each best search's work, on its thread, with the work's stop token.
    void beforeBestWork(std::function<void(const std::stop_token&)> hold) const {
        m_window.m_run->m_beforeBestWork = std::move(hold);
    }

private:
    TMainForm& m_window;
};
