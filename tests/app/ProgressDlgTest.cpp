/*
 * Tests for TProgressDlg: the named start event that is released once the window shows, the cancel
 * question and its answers, Escape, the time line, captions with a position counter, scaling of
 * large maxima onto the bar, window layout, and texts set from another thread. The modal tests
 * queue work with later(), which runs inside the event loop started by Show(..., true), and they
 * nest it when a question box opens its own loop. answer() clicks a button of the active modal box
 * by its caption. ShowWatcher watches the whole application for Show events of TProgressForm, so a
 * worker thread can tell whether the form had appeared.
 */
#include "app/ProgressDlg.h"
#include "foundation/ui/DialogsUi.h"
#include "platform/os/Thread.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

// Clicks the button of the open modal box whose caption is Text.
void answer(const QString &Text)
{
    // An ASSERT or FAIL here returns only from this helper; the failure is still recorded for the
    // test.
    QWidget *box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
        if (b->text() == Text) {
            b->click();
            return;
        }
    }
    FAIL() << "no button " << Text.toStdString();
}

// Runs Fn once the event loop of the next modal window runs.
void later(std::function<void()> Fn)
{
    // A zero-delay single shot fires once an event loop processes events, which here is the modal
    // loop of the window opened next.
    QTimer::singleShot(0, qApp, std::move(Fn));
}

// Notes when a progress window is shown, seen from any thread.
class ShowWatcher : public QObject {
public:
    std::atomic<bool> shown{false};
    ShowWatcher() { qApp->installEventFilter(this); }
    ~ShowWatcher() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<TProgressForm *>(o))
            shown = true;
        // Returning false lets every event go on unchanged.
        return false;
    }
};

// Waits on the named event, then records whether the progress form had already been shown when the
// wait ended.
class GateThread : public TThread {
public:
    explicit GateThread(QString name, ShowWatcher &watcher) : m_name(std::move(name)), m_watcher(watcher) {}
    // The thread is declared after dlg and watcher, so it is destroyed first; joining here means
    // it has finished before those objects go away.
    ~GateThread() override { Join(); }
    std::atomic<bool> passedAfterShow{false};

protected:
    void Execute() override
    {
        TEvent gate(m_name);
        gate.WaitFor(-1, &TerminatedFlag());
        passedAfterShow = m_watcher.shown.load();
    }
    // Wakes the same named event, so a terminate request also ends the wait in Execute.
    void TerminatedSet() override { TEvent(m_name).Wake(); }

private:
    QString m_name;
    ShowWatcher &m_watcher;
};

} // namespace

TEST(ProgressDlg, StartGateOpensWhenTheWindowShows)
{
    // The gate is checked 200 times to catch timing-dependent order, and the loop stops at the
    // first failing run.
    for (int run = 0; run < 200; ++run) {
        ShowWatcher watcher;
        TProgressDlg dlg;
        dlg.ShowTitle = true;
        dlg.ShowOperation = true;
        dlg.ShowProgressMarquee = true;
        dlg.SetTitle(QStringLiteral("Dateien werden gesucht..."));
        // Each run gets its own event name.
        dlg.SetEventName(QStringLiteral("ProgressGateTest%1").arg(run));
        dlg.Close();  // before Show: nothing
        // SetEventName() with no argument returns the name just set, which the thread then waits
        // on.
        GateThread thread(dlg.SetEventName(), watcher);
        // When the thread ends, it closes the dialog, and that ends the blocking Show below.
        thread.OnTerminate = [&](TThread *) { dlg.Close(); };
        thread.Start();
        dlg.MainCaption(QString());
        // With true, Show blocks until Close, so by the time it returns the thread must have
        // finished and the form must be gone.
        dlg.Show(nullptr, true);
        EXPECT_TRUE(thread.Finished());
        EXPECT_TRUE(thread.passedAfterShow) << run;
        EXPECT_EQ(dlg.Form(), nullptr);
        EXPECT_FALSE(dlg.Visible());
        dlg.Close();  // after Show: nothing
        if (HasFailure())
            break;
    }
}

TEST(ProgressDlg, CancelQuestion)
{
    InstallWidgetDialogs();  // the program's boxes, as at its start
    struct Case {
        const char *name;
        bool closeDuringQuestion;
        const char *reply;
        int expectedCancels;
    } cases[] = {
        {"No keeps the window, a later Close ends it", false, "&Nein", 0},
        {"Yes cancels", false, "&Ja", 1},
        {"work ends during the question, No", true, "&Nein", 0},
        {"work ends during the question, Yes", true, "&Ja", 1},
    };
    for (const Case &c : cases) {
        TProgressDlg dlg;
        int cancels = 0;
        bool stillOpenAfterNo = false;
        dlg.OnCancel = [&](TScanProgress *sender) {
            EXPECT_EQ(sender, &dlg);
            ++cancels;
            dlg.Close();  // the listing's cancel waits for the thread, whose end closes the window
        };
        const QString reply = QString::fromUtf8(c.reply);
        // The outer callback runs in the progress window's loop and clicks Abort, which opens the
        // question. The inner callback runs in the question box's own loop.
        later([&] {
            later([&] {
                ASSERT_EQ(qobject_cast<QMessageBox *>(QApplication::activeModalWidget())->text(),
                          QStringLiteral("Wirklich abbrechen?"));
                if (c.closeDuringQuestion)
                    dlg.Close();
                answer(reply);
                // After No the window must still be visible, and one more queued Close ends the
                // blocking Show.
                if (!c.closeDuringQuestion && reply == QStringLiteral("&Nein")) {
                    stillOpenAfterNo = dlg.Form() && dlg.Form()->isVisible();
                    later([&] { dlg.Close(); });
                }
            });
            dlg.Form()->btnAbort->click();
        });
        dlg.Show(nullptr, true);
        // Yes leads to exactly one OnCancel, and No leads to none, even when the work closed the
        // window during the question.
        EXPECT_EQ(cancels, c.expectedCancels) << c.name;
        EXPECT_EQ(dlg.Form(), nullptr) << c.name;
        if (!c.closeDuringQuestion && reply == QStringLiteral("&Nein")) {
            EXPECT_TRUE(stillOpenAfterNo) << c.name;
        }
    }
}

TEST(ProgressDlg, EscapeAsksLikeTheButton)
{
    InstallWidgetDialogs();  // the program's boxes, as at its start
    TProgressDlg dlg;
    int cancels = 0;
    dlg.OnCancel = [&](TScanProgress *) { ++cancels; };
    later([&] {
        later([&] { answer(QStringLiteral("&Ja")); });
        // QDialog maps Escape to reject(), so this takes the same path as the key and must ask the
        // same question.
        dlg.Form()->reject();
    });
    dlg.Show(nullptr, true);
    EXPECT_EQ(cancels, 1);
}

TEST(ProgressDlg, TimeLine)
{
    QWidget parent;
    parent.show();
    // Clock returns now, so the elapsed time changes only where the test moves now.
    TDateTime now = EncodeDateTime(2026, 12, 12, 10, 0, 0, 0);
    TProgressDlg dlg;
    dlg.ShowTime = true;
    dlg.Clock = [&] { return now; };
    dlg.MainMax(100);
    dlg.MainPosition(50);
    dlg.Show(&parent, false);
    // A non-modal Show disables the parent until Close enables it again.
    EXPECT_FALSE(parent.isEnabled());
    TProgressForm *form = dlg.Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->lMainTime->text(), QStringLiteral("Verstrichen: 00:00      50%      Restzeit: ?"));
    // TDateTime counts days, so 5.0/86400 is 5 s. At 50% after 5 s, the time left is 5 × 50/50 = 5
    // s.
    now += 5.0 / 86400;
    form->DisplayMainTime();
    EXPECT_EQ(form->lMainTime->text(), QStringLiteral("Verstrichen: 00:05      50%      Restzeit: 00:05"));
    dlg.MainPosition(0);
    form->DisplayMainTime();
    // At 0% there is no rate to project from, so the time left reads "?".
    EXPECT_EQ(form->lMainTime->text(), QStringLiteral("Verstrichen: 00:05      0%      Restzeit: ?"));
    // Once a time reaches an hour, hours are shown for good.
    now += 3595.0 / 86400;
    dlg.MainPosition(50);
    form->DisplayMainTime();
    EXPECT_EQ(form->lMainTime->text(), QStringLiteral("Verstrichen: 01:00:00      50%      Restzeit: 01:00:00"));
    dlg.MainPosition(99);
    form->DisplayMainTime();
    // With 3600 s elapsed at 99%, the time left is 3600 × 1/99 ≈ 36.4 s, shown as 00:00:36.
    EXPECT_EQ(form->lMainTime->text(), QStringLiteral("Verstrichen: 01:00:00      99%      Restzeit: 00:00:36"));
    dlg.Close();
    EXPECT_TRUE(parent.isEnabled());
    EXPECT_EQ(dlg.Form(), nullptr);
}

TEST(ProgressDlg, CaptionsWithPosition)
{
    struct Case {
        const char *text;
        bool flag;
        int64_t pos, max;
        const char *expected;
    } cases[] = {
        {"Datei", true, 4, 10, "Datei 5/10"},
        {"", true, 4, 10, "5/10"},
        {"Datei", true, 4, 0, "Datei"},
        {"Datei", false, 4, 10, "Datei"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TProgressDlg::CaptionWithPosition(QString::fromUtf8(c.text), c.flag, c.pos, c.max),
                  QString::fromUtf8(c.expected));

    QWidget parent;
    TProgressDlg dlg;
    dlg.PosInCaptionMain = true;
    dlg.MainCaption(QStringLiteral("Datei"));
    dlg.Show(&parent, false);
    dlg.MainMax(10);
    dlg.MainPosition(4);
    EXPECT_EQ(dlg.Form()->lMain->text(), QStringLiteral("Datei 5/10"));
    // The bar keeps the raw position 4, while the caption shows 5.
    EXPECT_EQ(dlg.Form()->pBarMain->value(), 4);
    dlg.Close();
}

TEST(ProgressDlg, LargeMaximaAreScaledOntoTheBar)
{
    // Four times INT_MAX does not fit in an int. Half of max maps to INT_MAX/2 and max maps to
    // INT_MAX, negative positions give 0, and small maxima pass through unscaled.
    const int64_t max = int64_t(INT_MAX) * 4;
    EXPECT_EQ(TProgressDlg::BarValue(max / 2, max), INT_MAX / 2);
    EXPECT_EQ(TProgressDlg::BarValue(max, max), INT_MAX);
    EXPECT_EQ(TProgressDlg::BarValue(-5, max), 0);
    EXPECT_EQ(TProgressDlg::BarValue(7, 100), 7);
}

TEST(ProgressDlg, ClientHeightOfTheBareWindow)
{
    QWidget parent;
    TProgressDlg dlg;
    dlg.ShowBtnCancel = false;
    dlg.Show(&parent, false);
    TProgressForm *form = dlg.Form();
    ASSERT_NE(form, nullptr);
    // Without a title or cancel button the button panel stays hidden, and the height depends only
    // on the main label's height plus fixed spacing.
    EXPECT_EQ(form->height(), 16 + form->lMain->height() + 3 + 16 + 8 + 8 + 8);
    EXPECT_EQ(form->width(), 52 + 343 + 11);  // content starts right of the icon
    EXPECT_FALSE(form->pBtns->isVisible());
    dlg.Close();

    // With title and button panel the bar moves below the heading, the panel sits at the bottom.
    dlg.ShowTitle = true;
    dlg.ShowBtnCancel = true;
    dlg.ShowHeadIcon = false;
    dlg.Show(&parent, false);
    form = dlg.Form();
    EXPECT_EQ(form->lTitle->x(), 10);
    EXPECT_EQ(form->pBarMain->x(), 10);
    EXPECT_EQ(form->lMain->y(), form->pTitle->height() + 16);
    // QRect::bottom() is top + height − 1, so this means the panel ends exactly at the window's
    // lower edge.
    EXPECT_EQ(form->pBtns->geometry().bottom() + 1, form->height());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Fortschritt"));
    EXPECT_EQ(form->lTitle->text(), QStringLiteral("Bitte warten..."));
    dlg.Close();
}

TEST(ProgressDlg, TextsFromAnotherThreadReachTheLabels)
{
    QWidget parent;
    TProgressDlg dlg;
    dlg.ShowOperation = true;
    dlg.Show(&parent, false);
    std::thread worker([&] {
        for (int i = 1; i <= 1000; ++i)
            dlg.MainCaption(QStringLiteral("%1 Dateien gefunden").arg(i));
        dlg.OpCaption(QStringLiteral("/tmp/x.txt"));
    });
    worker.join();
    // The labels are checked only after the GUI thread has processed events, and they must then
    // hold the worker's last texts.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.Form()->lMain->text(), QStringLiteral("1000 Dateien gefunden"));
    EXPECT_EQ(dlg.Form()->lOperation->text(), QStringLiteral("/tmp/x.txt"));
    dlg.Close();
}
