/*
 * Implements TEvent on a mutex, a condition variable and a signalled flag kept in a shared State.
 * Unnamed events own a private State. Named events share one State found in a process-wide
 * registry, which the registry mutex guards. The constructor and destructor take the registry lock
 * before the state lock, in the same order in both.
 */
#include "SyncObjs.h"

#include <QHash>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct TEvent::State {
    std::mutex mutex;
    std::condition_variable cond;
    bool signaled = false;
    bool manualReset = false;
    int holders = 0;   // TEvent objects on this state (named events only)
};

namespace {

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

QHash<QString, std::shared_ptr<TEvent::State>> &registry()
{
    static QHash<QString, std::shared_ptr<TEvent::State>> r;
    return r;
}

} // namespace

TEvent::TEvent(const QString &name, bool manualReset, bool initialState) : m_name(name)
{
    if (name.isEmpty()) {
        m_state = std::make_shared<State>();
        m_state->manualReset = manualReset;
        m_state->signaled = initialState;
        return;
    }
    std::lock_guard lock(registryMutex());
    auto &slot = registry()[name];
    // Only the first opener's manualReset and initialState take effect; later openers join the
    // state as it already stands.
    if (!slot) {
        slot = std::make_shared<State>();
        slot->manualReset = manualReset;
        slot->signaled = initialState;
    }
    m_state = slot;
    std::lock_guard stateLock(m_state->mutex);
    ++m_state->holders;
}

TEvent::~TEvent()
{
    if (m_name.isEmpty())
        return;
    std::lock_guard lock(registryMutex());
    std::lock_guard stateLock(m_state->mutex);
    // Removal leaves the State alive for any holder still pointing at it, because each TEvent
    // keeps its own shared_ptr.
    if (--m_state->holders == 0 && !m_state->signaled)
        registry().remove(m_name);
}

void TEvent::SetEvent()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->signaled = true;
    }
    // Notifying after the lock is released. Manual reset wakes every waiter because all of them
    // may pass; auto reset wakes one because only one can take the signal.
    if (m_state->manualReset)
        m_state->cond.notify_all();
    else
        m_state->cond.notify_one();
}

void TEvent::ResetEvent()
{
    std::lock_guard lock(m_state->mutex);
    m_state->signaled = false;
}

void TEvent::Wake()
{
    // The notify happens under the mutex. A waiter holds that mutex from its cancel check until it
    // sleeps, so the notify cannot fall between those two steps and be lost.
    std::lock_guard lock(m_state->mutex);
    m_state->cond.notify_all();
}

TEvent::TWaitResult TEvent::WaitFor(int timeoutMs, const std::atomic<bool> *cancel)
{
    std::unique_lock lock(m_state->mutex);
    // With a negative timeout the deadline is computed but never used, because the unlimited
    // branch below is taken.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        if (m_state->signaled) {
            // An auto-reset event is consumed by this waiter, so the next waiter blocks until
            // another SetEvent.
            if (!m_state->manualReset)
                m_state->signaled = false;
            return wrSignaled;
        }
        if (cancel && cancel->load())
            return wrAbandoned;
        if (timeoutMs < 0) {
            m_state->cond.wait(lock);
        } else if (m_state->cond.wait_until(lock, deadline) == std::cv_status::timeout) {
            // A signal that is set just as the deadline passes still counts: the loop goes back
            // and returns wrSignaled.
            if (m_state->signaled)
                continue;
            return wrTimeout;
        }
    }
}
