#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <future>
#include <utility>

/// Runs work on a thread of its own while the window goes on painting and running its timers, and
/// returns what it returns (or throws what it throws). The user's input waits until the work is done,
/// so nothing acts on the window's lists meanwhile.
template <typename Work> auto RunAside(Work work) {
    auto running = std::async(std::launch::async, std::move(work));
    while (running.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return running.get();
}
