#include "Thread.h"

#include "platform/rtl/SysUtils.h"

#include <QCoreApplication>
#include <QThread>
#include <mutex>

// Shared between the thread object and the queued end notice, which may run
// after the thread object has gone.
struct TThread::Notice {
    std::mutex mutex;
    TThread *owner = nullptr;
    bool delivered = false;

    // Runs OnTerminate once, if the owner still exists.
    void deliver()
    {
        TThread *t;
        {
            std::lock_guard lock(mutex);
            if (delivered || !owner)
                return;
            delivered = true;
            t = owner;
        }
        if (t->OnTerminate)
            t->OnTerminate(t);
    }
};

TThread::TThread() : m_notice(std::make_shared<Notice>())
{
    // Never started here: Execute belongs to a derived object not yet built.
    m_notice->owner = this;
    m_thread = QThread::create([this] { run(); });
}

TThread::~TThread()
{
    {
        std::lock_guard lock(m_notice->mutex);
        m_notice->owner = nullptr;
    }
    Join();
    delete m_thread;
}

void TThread::Start()
{
    if (m_started)
        return;
    m_started = true;
    m_thread->start();
}

void TThread::Terminate()
{
    m_terminated = true;
    TerminatedSet();
}

void TThread::Join()
{
    if (!m_started)
        return;
    if (!m_finished)
        Terminate();
    m_thread->wait();
}

void TThread::WaitFor()
{
    if (!m_started)
        return;
    m_thread->wait();
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        m_notice->deliver();
}

QString TThread::FatalExceptionMessage() const
{
    if (!m_fatal)
        return QString();
    try {
        std::rethrow_exception(m_fatal);
    } catch (const Exception &e) {
        return e.Message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unbekannter Fehler");
    }
}

void TThread::run()
{
    try {
        Execute();
    } catch (...) {
        m_fatal = std::current_exception();
    }
    // Nothing of this object is touched once Finished reads true.
    std::shared_ptr<Notice> notice = m_notice;
    QCoreApplication *app = QCoreApplication::instance();
    m_finished = true;
    if (app)
        QMetaObject::invokeMethod(app, [notice] { notice->deliver(); }, Qt::QueuedConnection);
    else
        notice->deliver();
}
