// Work off the user-interface thread: its result comes through the event queue on the receiver's
// thread; a replaced job is stopped and dropped without a wait; a cancelled one is waited for.
#include "app/BackgroundJob.h"

#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>

namespace {

/// Runs until asked to stop and no longer held, then says so and gives back value.
struct UntilStopped {
    std::shared_ptr<std::atomic<bool>> started = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(false);
    int value = 0;

    int operator()(const std::stop_token& stop) const {
        started->store(true);
        while (!stop.stop_requested() || held->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Slow to end, so that a wait for it would be seen.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended->store(true);
        return value;
    }
};

} // namespace

class TestBackgroundJob : public QObject {
    Q_OBJECT

private slots:
    void deliversTheResultThroughTheReceiversQueue();
    void deliversWhatTheWorkThrew();
    void replacingDropsTheOldResultWithoutWaiting();
    void cancellingWaitsAndDropsTheResult();
};

void TestBackgroundJob::deliversTheResultThroughTheReceiversQueue() {
    QObject receiver;
    std::atomic<bool> worked = false;
    int delivered = 0;
    QThread* deliveredOn = nullptr;
    BackgroundJob job = BackgroundJob::start(
        &receiver,
        [&worked](const std::stop_token&) {
            worked = true;
            return 42;
        },
        [&](const JobResult<int>& result) {
            ++delivered;
            deliveredOn = QThread::currentThread();
            QVERIFY(!result.failure);
            QCOMPARE(result.value, std::optional<int>(42));
        });
    QVERIFY(job.pending());
    // Nothing arrives outside the event loop, even once the work is done.
    while (!worked.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCOMPARE(delivered, 0);
    QTRY_COMPARE(delivered, 1);
    QCOMPARE(deliveredOn, receiver.thread());
    QVERIFY(!job.pending());
}

void TestBackgroundJob::deliversWhatTheWorkThrew() {
    QObject receiver;
    bool delivered = false;
    BackgroundJob job = BackgroundJob::start(
        &receiver, [](const std::stop_token&) -> int { throw std::runtime_error("no room"); },
        [&delivered](const JobResult<int>& result) {
            delivered = true;
            QVERIFY(!result.value);
            QVERIFY(result.failure);
            try {
                std::rethrow_exception(result.failure);
            } catch (const std::runtime_error& e) {
                QCOMPARE(QByteArray(e.what()), QByteArray("no room"));
            }
        });
    QTRY_VERIFY(delivered);
}

void TestBackgroundJob::replacingDropsTheOldResultWithoutWaiting() {
    QObject receiver;
    UntilStopped first{.value = 1};
    first.held->store(true); // it cannot end before the test lets it: a wait for it would never return
    QList<int> delivered;
    BackgroundJob job = BackgroundJob::start(
        &receiver, first, [&delivered](const JobResult<int>& result) { delivered << *result.value; });
    QTRY_VERIFY(first.started->load());
    job.replaceWith(BackgroundJob::start(
        &receiver, [](const std::stop_token&) { return 2; },
        [&delivered](const JobResult<int>& result) { delivered << *result.value; }));
    QVERIFY(!first.ended->load()); // asked to stop, not waited for
    QTRY_COMPARE(delivered, QList<int>{2});
    first.held->store(false);
    QTRY_VERIFY(first.ended->load());
    QTest::qWait(50);
    QCOMPARE(delivered, QList<int>{2});

    // A job replaced many times over: only the last result comes, and destroying the job waits for
    // every thread it had abandoned.
    std::vector<UntilStopped> works(5);
    for (std::size_t i = 0; i < works.size(); ++i) {
        works[i].value = 10 + static_cast<int>(i);
        job.replaceWith(BackgroundJob::start(
            &receiver, works[i], [&delivered](const JobResult<int>& result) { delivered << *result.value; }));
        QTRY_VERIFY(works[i].started->load());
    }
    job.requestStop();
    QTRY_COMPARE(delivered, (QList<int>{2, 14}));
    job = BackgroundJob();
    for (const UntilStopped& work : works)
        QVERIFY(work.ended->load());
}

void TestBackgroundJob::cancellingWaitsAndDropsTheResult() {
    QObject receiver;
    UntilStopped work{.value = 3};
    bool delivered = false;
    BackgroundJob job =
        BackgroundJob::start(&receiver, work, [&delivered](const JobResult<int>&) { delivered = true; });
    QTRY_VERIFY(work.started->load());
    job.cancel();
    QVERIFY(work.ended->load());
    QVERIFY(!job.pending());
    QTest::qWait(50);
    QVERIFY(!delivered);
}

QTEST_MAIN(TestBackgroundJob)
#include "tst_backgroundjob.moc"
