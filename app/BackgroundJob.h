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

/// What a job gives back: the value its work returned, or what the work threw.
template <typename T> struct JobResult {
    std::optional<T> value; ///< empty when the work threw
    std::exception_ptr failure;
};

/// Work on a thread of its own, off the user-interface thread. The work gets a stop token; what it
/// returns (or throws) reaches done on the receiver's thread through its event queue, so done runs
/// between two events like any slot and nothing the work throws crosses into Qt.
///
/// The receiver must outlive the job: make the job a member of it. Destroying or cancelling the job
/// asks the work to stop, waits for it, and drops a result not yet delivered.
class BackgroundJob {
public:
    BackgroundJob() = default;
    BackgroundJob(BackgroundJob&&) noexcept = default;
    BackgroundJob& operator=(BackgroundJob&& other) noexcept {
        cancel();
        m_thread = std::move(other.m_thread);
        m_pending = std::move(other.m_pending);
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
        auto pending = std::make_shared<std::atomic<bool>>(true);
        job.m_pending = pending;
        job.m_thread = std::jthread([receiver, pending, work = std::move(work),
                                     done = std::move(done)](const std::stop_token& stop) mutable {
            auto result = std::make_shared<JobResult<Value>>();
            try {
                result->value.emplace(work(stop));
            } catch (...) {
                result->failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                receiver,
                [pending, done = std::move(done), result]() mutable {
                    if (pending->exchange(false))
                        done(std::move(*result));
                },
                Qt::QueuedConnection);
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
    bool pending() const { return m_pending && m_pending->load(); }
    /// Asks the work to stop at its next check; its result is still delivered.
    void requestStop() { m_thread.request_stop(); }
    /// Asks the work to stop, waits for it and drops its result.
    void cancel() {
        if (m_pending)
            m_pending->store(false);
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }

private:
    std::jthread m_thread;
    std::shared_ptr<std::atomic<bool>> m_pending;
};
