// Answers modal windows in tests: runs an action on the next visible modal
// window of a class once it is up (polled by a short timer inside its loop).
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

template <typename T>
class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(T &)> Action) : m_action(std::move(Action))
    {
        m_timer = std::make_unique<QTimer>();
        m_timer->setInterval(5);
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            auto *w = dynamic_cast<T *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || w == m_last)
                return;
            m_last = w;
            ++Seen;
            if (!Repeat)
                m_timer->stop();
            m_action(*w);
        });
        m_timer->start();
    }
    // Answer every window of the class that comes up, not only the first.
    bool Repeat = false;
    int Seen = 0;

private:
    std::unique_ptr<QTimer> m_timer;
    std::function<void(T &)> m_action;
    QPointer<T> m_last;
};
