#pragma once

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

/// What a job gives back: the value its work returned, or what the work threw.
template <typename T> struct JobResult {
    std::optional<T> value; ///< empty when the work threw
    std::exception_ptr failure;
};

/// Work on a thread of its own, off the user-interface thread. The work gets a stop token; what it
/// returns (or throws) reaches done on the receiver's thread through its event queue, so done runs
/// between two events like any slot and nothing the work throws crosses into Qt.
///
/// The receiver must outlive the job: make the job a member of it. Destroying or cancelling the job,
/// or assigning another to it, asks the work to stop, waits for it, and drops a result not yet
/// delivered; replaceWith() and abandon() ask the work under way to stop and drop its result without
/// waiting, so that the window never waits for work it no longer wants.
class BackgroundJob {
public:
    BackgroundJob() = default;
    BackgroundJob(BackgroundJob&&) noexcept = default;
    BackgroundJob& operator=(BackgroundJob&& other) noexcept {
        cancel();
        m_thread = std::move(other.m_thread);
        m_state = std::move(other.m_state);
        m_abandoned = std::move(other.m_abandoned);
        return *this;
    }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;
    ~BackgroundJob() { cancel(); }

    /// Starts work(stop_token) now; done(JobResult) follows on receiver's thread once it has ended.
    template <typename Work, typename Done>
    static BackgroundJob start(QObject* receiver, Work work, Done done) {
        using Value = std::invoke_result_t<Work&, std::stop_token>;
        BackgroundJob job;
        auto state = std::make_shared<State>();
        job.m_state = state;
        job.m_thread = std::jthread([receiver, state, work = std::move(work),
                                     done = std::move(done)](const std::stop_token& stop) mutable {
            auto result = std::make_shared<JobResult<Value>>();
            try {
                result->value.emplace(work(stop));
            } catch (...) {
                result->failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                receiver,
                [state, done = std::move(done), result]() mutable {
                    if (state->pending.exchange(false))
                        done(std::move(*result));
                },
                Qt::QueuedConnection);
            state->ended.store(true);
        });
        return job;
    }

    /// Runs work on a thread that nobody waits for and that delivers nothing: for letting go of large
    /// data, which takes long enough to hold up the window and needs no answer.
    template <typename Work> static void release(Work work) {
        std::thread([work = std::move(work)]() mutable {
            try {
                work();
            } catch (...) { // nothing to report it to; the memory is lost at worst
            }
        }).detach();
    }

    /// Whether the job has started and its result is not yet delivered or dropped.
    bool pending() const { return m_state && m_state->pending.load(); }
    /// Asks the work to stop at its next check; its result is still delivered.
    void requestStop() { m_thread.request_stop(); }
    /// Asks the work to stop and drops its result, without waiting for it.
    void abandon() {
        if (m_state)
            m_state->pending.store(false);
        if (!m_thread.joinable())
            return;
        m_thread.request_stop();
        // Work abandoned before and ended since is let go now; the rest when the job goes.
        std::erase_if(m_abandoned, [](const Abandoned& old) { return old.state->ended.load(); });
        m_abandoned.push_back({std::move(m_thread), std::move(m_state)});
    }
    /// Abandons the work under way and takes next's place.
    void replaceWith(BackgroundJob&& next) {
        abandon();
        m_thread = std::move(next.m_thread);
        m_state = std::move(next.m_state);
        for (Abandoned& old : next.m_abandoned)
            m_abandoned.push_back(std::move(old));
        next.m_abandoned.clear();
    }
    /// Asks the work to stop, waits for it (and for work abandoned before) and drops its result.
    void cancel() {
        abandon();
        m_abandoned.clear(); // each thread is asked to stop and joined as it goes
    }

private:
    struct State {
        std::atomic<bool> pending{true};
        std::atomic<bool> ended{false}; ///< the thread has nothing left to do but end
    };
    struct Abandoned {
        std::jthread thread;
        std::shared_ptr<State> state;
    };

    std::jthread m_thread;
    std::shared_ptr<State> m_state;
    std::vector<Abandoned> m_abandoned;
};
