// A worker thread in the runtime's manner: created suspended (Start runs it once
// the object is fully built), stopped cooperatively through Terminated, its end
// reported on the main thread.
#pragma once

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

class TThread {
public:
    using TNotifyEvent = std::function<void(TThread *sender)>;

    TThread();
    // A thread still running is terminated and waited for.
    virtual ~TThread();
    TThread(const TThread &) = delete;
    TThread &operator=(const TThread &) = delete;

    void Start();
    // Asks Execute to stop; it checks Terminated.
    void Terminate();
    bool Terminated() const { return m_terminated.load(); }
    // Blocks until Execute has returned. On the main thread, a pending
    // OnTerminate is delivered before WaitFor returns.
    void WaitFor();
    bool Finished() const { return m_finished.load(); }
    bool Started() const { return m_started; }

    // The exception that left Execute, if any; null while Execute still runs.
    std::exception_ptr FatalException() const { return m_finished.load() ? m_fatal : nullptr; }
    QString FatalExceptionMessage() const;

    // Fired once after Execute has ended: queued to the main thread when a Qt
    // application object exists, else called on the worker thread.
    TNotifyEvent OnTerminate;

protected:
    virtual void Execute() = 0;
    // Called by Terminate after Terminated has been set (on the caller's thread).
    virtual void TerminatedSet() {}
    const std::atomic<bool> &TerminatedFlag() const { return m_terminated; }
    // Terminates and waits without delivering OnTerminate; for destructors of
    // derived classes, which must stop Execute before their members go.
    void Join();

private:
    void run();
    struct Notice;

    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    bool m_started = false;
    std::exception_ptr m_fatal;
    QThread *m_thread = nullptr;
    std::shared_ptr<Notice> m_notice;
};
