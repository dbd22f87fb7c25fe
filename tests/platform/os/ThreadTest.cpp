/*
 * Checks TEvent and TThread. Events with one name share one state across objects, even after the
 * object that set it is gone. WaitFor reports signalled, timeout, or abandoned when a cancel flag
 * is raised and the waiter woken. LambdaThread runs a lambda as Execute, so each test can give a
 * thread its own body. The thread cases check these points: a thread starts suspended, stops on
 * Terminate and keeps an exception from Execute, and OnTerminate runs once on the main thread and
 * not at all once the thread object is freed.
 */
#include "platform/os/SyncObjs.h"
#include "platform/os/Thread.h"

#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class LambdaThread : public TThread {
public:
    // The body gets the thread itself so it can poll Terminated.
    explicit LambdaThread(std::function<void(LambdaThread &)> body) : m_body(std::move(body)) {}
    // Joining in the destructor keeps the object alive until its body returns, since the body uses
    // self and the test's captured locals.
    ~LambdaThread() override { Join(); }
    using TThread::Terminated;

protected:
    void Execute() override { m_body(*this); }

private:
    std::function<void(LambdaThread &)> m_body;
};

} // namespace

TEST(Event, NamedEventKeepsASignalGivenBeforeTheWaiterOpensIt)
{
    {
        // The setter is gone before the waiter exists, so the signal must live in the named event
        // itself.
        TEvent setter(QStringLiteral("catalox-test-gate-1"));
        setter.SetEvent();
    }
    TEvent waiter(QStringLiteral("catalox-test-gate-1"));
    EXPECT_EQ(waiter.WaitFor(0), TEvent::wrSignaled);
    // auto-reset: the second wait finds it unsignalled
    EXPECT_EQ(waiter.WaitFor(0), TEvent::wrTimeout);
}

TEST(Event, SameNameIsOneEventAndOtherNamesAreNot)
{
    // Each test uses its own names, so signals from other tests cannot reach these events.
    TEvent a(QStringLiteral("catalox-test-gate-2"));
    TEvent b(QStringLiteral("catalox-test-gate-2"));
    TEvent c(QStringLiteral("catalox-test-gate-3"));
    a.SetEvent();
    EXPECT_EQ(c.WaitFor(0), TEvent::wrTimeout);
    EXPECT_EQ(b.WaitFor(0), TEvent::wrSignaled);
    // Unnamed, and with these two flags it starts signalled and stays signalled through waits
    // until ResetEvent.
    TEvent manual(QString(), true, true);
    EXPECT_EQ(manual.WaitFor(0), TEvent::wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), TEvent::wrSignaled);
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(10), TEvent::wrTimeout);
}

TEST(Event, WaitEndsAtOnceOnCancelAndWhenSetFromAnotherThread)
{
    TEvent ev;
    std::atomic<bool> cancel{false};
    QElapsedTimer timer;
    timer.start();
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        cancel = true;
        // The flag is set before Wake so the woken waiter sees it; the timer bound shows the
        // endless wait did end.
        ev.Wake();
    });
    EXPECT_EQ(ev.WaitFor(-1, &cancel), TEvent::wrAbandoned);
    t.join();
    EXPECT_LT(timer.elapsed(), 5000);

    std::thread s([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ev.SetEvent();
    });
    // The same event, now set from another thread, ends an endless wait as signalled.
    EXPECT_EQ(ev.WaitFor(-1), TEvent::wrSignaled);
    s.join();
}

TEST(Thread, RunsWhenStartedAndStopsOnTerminate)
{
    std::atomic<int> loops{0};
    std::atomic<bool> ran{false};
    LambdaThread t([&](LambdaThread &self) {
        ran = true;
        while (!self.Terminated()) {
            ++loops;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(ran);   // created suspended
    t.Start();
    // Waiting for three loops makes sure the body is running before Terminate.
    while (loops < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    t.Terminate();
    // WaitFor returns once Execute has ended, so Finished is true, and a plain return keeps no
    // exception.
    t.WaitFor();
    EXPECT_TRUE(t.Finished());
    EXPECT_FALSE(t.FatalException());
}

TEST(Thread, KeepsTheExceptionAndReportsTheEndOnTheMainThreadOnce)
{
    int ends = 0;
    bool onMainThread = false;
    LambdaThread t([](LambdaThread &) { throw EConvertError(QStringLiteral("kaputt")); });
    t.OnTerminate = [&](TThread *) {
        ++ends;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
    t.Start();
    t.WaitFor();
    // By the time WaitFor returns, OnTerminate has run once and on the main thread.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(t.FatalException());
    EXPECT_EQ(t.FatalExceptionMessage(), QStringLiteral("kaputt"));
    QCoreApplication::processEvents();   // the queued notice finds it delivered
    EXPECT_EQ(ends, 1);
}

TEST(Thread, NoticeQueuedForAThreadObjectAlreadyFreedIsDropped)
{
    int ends = 0;
    {
        LambdaThread t([](LambdaThread &) {});
        t.OnTerminate = [&](TThread *) { ++ends; };
        t.Start();
        // Polling Finished rather than calling WaitFor leaves the end notice queued, since WaitFor
        // delivered it in the test above.
        while (!t.Finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The object was destroyed before events were processed, so its queued notice must not reach
    // OnTerminate.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, 0);
}
