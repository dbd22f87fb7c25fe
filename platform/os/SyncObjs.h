// Events for handing over between threads.
#pragma once

#include <QString>
#include <atomic>
#include <memory>

// An event object. Events of the same non-empty name are one event within the
// process: the second to create it opens the first's. An auto-reset event lets
// one waiter pass per SetEvent and is then unsignalled again. A named event
// that was set keeps its state after its last holder has gone, until a waiter
// takes it, so a signal given before the waiter opens the event is not lost.
class TEvent {
public:
    enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned };

    explicit TEvent(const QString &name = QString(), bool manualReset = false, bool initialState = false);
    ~TEvent();
    TEvent(const TEvent &) = delete;
    TEvent &operator=(const TEvent &) = delete;

    void SetEvent();
    void ResetEvent();
    // Waits for the event; timeoutMs < 0 waits without limit. When Cancel is
    // given, the wait also ends (wrAbandoned) as soon as *Cancel is true and
    // Wake has been called after setting it.
    TWaitResult WaitFor(int timeoutMs = -1, const std::atomic<bool> *cancel = nullptr);
    // Makes every waiter look at its cancel flag again.
    void Wake();

    QString Name() const { return m_name; }

    struct State;

private:
    QString m_name;
    std::shared_ptr<State> m_state;
};
