/*
 * Keeps the state of one progress window: three bars (main, sub, sub2), each with a caption, a
 * position and a 64-bit maximum in FBars, plus an operation text. Setters store the value and
 * update the form if one exists. Caption setters may come from another thread: they store the text
 * under FTextLock and post a refresh to this object's thread. Show builds and lays out a form from
 * the Show* flags. With a parent it runs modeless and returns, disabling the parent until Close.
 * Without one it runs modal, blocks until the form closes, then deletes it.
 */
#include "ProgressDlg.h"

#include "foundation/TavUtilPaths.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/TavUtilText.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>

TProgressDlg::TProgressDlg(QObject *parent) : QObject(parent) {}

TProgressDlg::~TProgressDlg()
{
    // Deletes a form still open; deleting a null pointer does nothing.
    delete prForm.data();
}

// ---------------------------------------------------------------- bars and captions

QString TProgressDlg::CaptionWithPosition(const QString &Text, bool PosInCaption, int64_t Position, int64_t Max)
{
    if (!PosInCaption || Max <= 0)
        return Text;
    // The position is shown one-based: Text "Datei", Position 4, Max 10 gives "Datei 5/10". A Max
    // of 0 or less leaves the text unchanged.
    const QString pos = QStringLiteral("%1/%2").arg(Position + 1).arg(Max);
    return Text.isEmpty() ? pos : Text + u' ' + pos;
}

int TProgressDlg::BarValue(int64_t Position, int64_t Max)
{
    // Maxima that fit an int are used as they are. Larger ones are scaled into 0..INT_MAX, so a
    // position of 2e9 of 4e9 maps to about INT_MAX / 2. The long double keeps Position × INT_MAX
    // from overflowing.
    if (Max <= INT_MAX)
        return int(std::clamp<int64_t>(Position, INT_MIN, INT_MAX));
    const long double scaled = (long double)std::clamp<int64_t>(Position, 0, Max) * INT_MAX / Max;
    return int(scaled);
}

QLabel *TProgressDlg::CaptionLabel(TBarIndex Index) const
{
    if (!prForm)
        return nullptr;
    // Any index other than bMain or bSub selects sub2.
    return Index == bMain ? prForm->lMain : Index == bSub ? prForm->lSub : prForm->lSub2;
}

QProgressBar *TProgressDlg::BarOf(TBarIndex Index) const
{
    if (!prForm)
        return nullptr;
    return Index == bMain ? prForm->pBarMain : Index == bSub ? prForm->pBarSub : prForm->pBarSub2;
}

bool TProgressDlg::PosInCaption(TBarIndex Index) const
{
    return Index == bMain ? PosInCaptionMain : Index == bSub ? PosInCaptionSub : PosInCaptionSub2;
}

void TProgressDlg::DisplayCaption(TBarIndex Index)
{
    QLabel *label = CaptionLabel(Index);
    if (!label)
        return;
    QString text;
    {
        // The lock covers only the copy, since other threads may write the caption meanwhile.
        std::lock_guard lock(FTextLock);
        text = FBars[Index].Caption;
    }
    text = CaptionWithPosition(text, PosInCaption(Index), FBars[Index].Position, FBars[Index].Max);
    // The text is fitted to the label's pixel width through MinimizeName.
    label->setText(MinimizeName(text, label->fontMetrics(), label->width()));
}

void TProgressDlg::DisplayOpCaption()
{
    if (!prForm)
        return;
    QString text;
    {
        std::lock_guard lock(FTextLock);
        text = FOpCaption;
    }
    prForm->lOperation->setText(MinimizeName(text, prForm->lOperation->fontMetrics(), prForm->lOperation->width()));
}

void TProgressDlg::DisplayMax(TBarIndex Index)
{
    QProgressBar *b = BarOf(Index);
    // Without a form, or on a marquee bar, nothing changes; the values stay in FBars for the next
    // Show.
    if (!b || prForm->IsMarquee(b))
        return;
    const int max = int(std::clamp<int64_t>(FBars[Index].Max, 0, INT_MAX));
    b->setValue(0);
    // A range of 0..0 would make the bar busy; an empty bar keeps a range of 1.
    b->setRange(0, std::max(max, 1));
    b->setValue(0);
    if (Index == bMain)
        prForm->MainBarMax = max;
}

void TProgressDlg::DisplayPosition(TBarIndex Index)
{
    QProgressBar *b = BarOf(Index);
    if (!b || prForm->IsMarquee(b))
        return;
    const int max = int(std::clamp<int64_t>(FBars[Index].Max, 0, INT_MAX));
    // The value is clamped to the range: Max 50 with Position 70 shows 50, and a negative position
    // shows 0.
    b->setValue(std::clamp(BarValue(FBars[Index].Position, FBars[Index].Max), 0, max));
}

void TProgressDlg::LetMessagesRun()
{
    // Only a modeless form needs this, so repaints happen while the caller keeps working; a modal
    // exec runs its own loop.
    if (prForm && !prForm->FIsShowModal && QThread::currentThread() == thread())
        QCoreApplication::processEvents();
}

void TProgressDlg::SetCaption(TBarIndex Index, const QString &Text)
{
    {
        std::lock_guard lock(FTextLock);
        FBars[Index].Caption = Text;
    }
    // From another thread only the text is stored; the widgets are updated later on this object's
    // thread.
    if (QThread::currentThread() != thread()) {
        PostRefresh();
        return;
    }
    DisplayCaption(Index);
    LetMessagesRun();
}

void TProgressDlg::MainCaption(const QString &Text) { SetCaption(bMain, Text); }
void TProgressDlg::SubCaption(const QString &Text) { SetCaption(bSub, Text); }
void TProgressDlg::Sub2Caption(const QString &Text) { SetCaption(bSub2, Text); }

void TProgressDlg::OpCaption(const QString &Text)
{
    {
        std::lock_guard lock(FTextLock);
        FOpCaption = Text;
    }
    if (QThread::currentThread() != thread()) {
        PostRefresh();
        return;
    }
    DisplayOpCaption();
    LetMessagesRun();
}

void TProgressDlg::PostRefresh()
{
    // One queued refresh at a time, however often the texts change meanwhile.
    if (FRefreshPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(this, [this] { RefreshTexts(); }, Qt::QueuedConnection);
}

void TProgressDlg::RefreshTexts()
{
    // The flag is cleared before reading, so a text set during the refresh posts another one.
    FRefreshPosted = false;
    DisplayCaption(bMain);
    DisplayCaption(bSub);
    DisplayCaption(bSub2);
    DisplayOpCaption();
}

void TProgressDlg::SetMax(TBarIndex Index, int64_t Value)
{
    Bar &b = FBars[Index];
    // A new maximum restarts the bar at position 0.
    b.Position = 0;
    b.IsInt64 = Value > INT_MAX;
    b.Max = Value;
    DisplayMax(Index);
    if (PosInCaption(Index))
        DisplayCaption(Index);
    LetMessagesRun();
}

void TProgressDlg::SetPosition(TBarIndex Index, int64_t Value)
{
    FBars[Index].Position = Value;
    DisplayPosition(Index);
    if (PosInCaption(Index))
        DisplayCaption(Index);
    LetMessagesRun();
}

void TProgressDlg::Next(TBarIndex Index)
{
    // Unlike SetPosition, Next does not pump events.
    ++FBars[Index].Position;
    DisplayPosition(Index);
    if (PosInCaption(Index))
        DisplayCaption(Index);
}

void TProgressDlg::MainMax(int64_t Value) { SetMax(bMain, Value); }
void TProgressDlg::SubMax(int64_t Value) { SetMax(bSub, Value); }
void TProgressDlg::Sub2Max(int64_t Value) { SetMax(bSub2, Value); }
void TProgressDlg::MainPosition(int64_t Value) { SetPosition(bMain, Value); }
void TProgressDlg::SubPosition(int64_t Value) { SetPosition(bSub, Value); }
void TProgressDlg::Sub2Position(int64_t Value) { SetPosition(bSub2, Value); }
void TProgressDlg::MainNext() { Next(bMain); }
void TProgressDlg::SubNext() { Next(bSub); }
void TProgressDlg::Sub2Next() { Next(bSub2); }

void TProgressDlg::InitBars(int64_t MainMaxValue, int64_t SubMaxValue, int64_t Sub2MaxValue)
{
    MainMax(MainMaxValue);
    SubMax(SubMaxValue);
    Sub2Max(Sub2MaxValue);
}

void TProgressDlg::ResetBars()
{
    // Only positions are reset; maxima and captions remain, and Show redraws afterwards.
    for (Bar &b : FBars)
        b.Position = 0;
}

void TProgressDlg::HideTempBegin()
{
    // Show checks HideTemp and does not show a new form while it is set.
    HideTemp = true;
    if (prForm)
        prForm->hide();
}

void TProgressDlg::HideTempEnd()
{
    HideTemp = false;
    if (prForm)
        prForm->show();
}

// ---------------------------------------------------------------- showing and closing

void TProgressDlg::Show(QWidget *ParentForm, bool ResetPos)
{
    // Only one form exists at a time; a second Show while one is open does nothing.
    if (prForm)
        return;
    FParentForm = ParentForm;
    FVisible = true;
    // The parent stays disabled until Close re-enables it.
    if (ParentForm)
        ParentForm->setEnabled(false);
    ShowAni = AviCommon != aviNone || !AviRessource.isEmpty();

    auto *form = new TProgressForm;
    prForm = form;
    if (ParentForm)
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->FSetEventName = FSetEventName;
    form->Clock = Clock;
    form->iHead->setVisible(ShowHeadIcon);

    int x = form->lTitle->x();
    // Without the head icon, the title and every row move left to x 10.
    if (!ShowHeadIcon) {
        form->lTitle->move(10, form->lTitle->y());
        x = 10;
    }
    for (QWidget *w : {static_cast<QWidget *>(form->lMain), static_cast<QWidget *>(form->lMainTime),
                       static_cast<QWidget *>(form->pBarMain), static_cast<QWidget *>(form->lSub),
                       static_cast<QWidget *>(form->pBarSub), static_cast<QWidget *>(form->lSub2),
                       static_cast<QWidget *>(form->pBarSub2), static_cast<QWidget *>(form->lOperation)})
        w->move(x, w->y());

    if (ResetPos)
        ResetBars();
    DisplayOpCaption();
    DisplayMax(bMain);
    DisplayPosition(bMain);
    DisplayCaption(bMain);
    if (!Caption.isEmpty())
        form->setWindowTitle(Caption);

    int y;
    QLabel *title = form->lTitle;
    const QLabel *icon = form->iHead;
    if (ShowTitle) {
        if (!FTitle.isEmpty())
            title->setText(FTitle);
        // The title height is fitted to the wrapped text. A shorter title is centred on the icon:
        // icon y 10, height 32, title height 20 gives y 16.
        title->resize(title->width(), title->heightForWidth(title->width()));
        const int iconBottom = ShowHeadIcon ? icon->geometry().bottom() + 1 : 0;
        if (ShowHeadIcon && title->height() < icon->height())
            title->move(title->x(), icon->y() + (icon->height() - title->height()) / 2);
        form->pTitle->resize(form->pTitle->width(), std::max(iconBottom, title->geometry().bottom() + 1));
        y = form->pTitle->height() + 16;
    } else {
        form->pTitle->hide();
        y = 16;
    }

    // Only a GIF resource of the program can be played; system animations do not exist here.
    if (ShowAni)
        ShowAni = !AviRessource.isEmpty() && form->SetAnimation(AviRessource);
    QLabel *ani = form->Animate;
    // The width is the main bar's right edge plus an 11 pixel margin: x 52 plus 343 gives 406.
    int w = form->pBarMain->x() + form->pBarMain->width() + 11;
    if (ShowAni) {
        w = std::max(w, ani->x() + ani->width() + 11);
        if (AviInHead) {
            // With the animation in the header, the title narrows to leave room for it and a 19
            // pixel gap.
            title->resize(w - title->x() - ani->width() - 19, title->height());
        } else {
            ani->move(ani->x(), y);
            y += ani->height() + 16;
        }
        ani->show();
    } else {
        ani->hide();
    }
    if (!(ShowAni && AviInHead))
        title->resize(w - title->x() - 11, title->height());
    form->pTitle->resize(w, form->pTitle->height());

    // Stacks a caption, an optional time line and a bar, advancing y by their heights plus 3 or 8
    // pixels. It returns the marquee flag, so the form's flag is set only for bars that are shown.
    auto section = [&](QLabel *caption, QProgressBar *bar, bool marquee, QLabel *time) {
        caption->move(caption->x(), y);
        caption->show();
        y += caption->height() + 3;
        if (time) {
            time->move(time->x(), y);
            time->show();
            y += time->height() + 3;
        }
        bar->move(bar->x(), y);
        y += bar->height() + 8;
        bar->show();
        return marquee;
    };
    if (ShowProgress) {
        form->FShowProgressMarquee =
            section(form->lMain, form->pBarMain, ShowProgressMarquee, ShowTime ? form->lMainTime : nullptr);
        if (ShowTime) {
            // The first call fills the line and fixes StartTime before the timer's first tick.
            form->DisplayMainTime();
            form->TimerMainTime->start();
        } else {
            form->lMainTime->hide();
        }
    } else {
        form->lMain->hide();
        form->lMainTime->hide();
        form->pBarMain->hide();
    }
    if (ShowSubProgress) {
        DisplayMax(bSub);
        DisplayPosition(bSub);
        DisplayCaption(bSub);
        form->FShowSubProgressMarquee = section(form->lSub, form->pBarSub, ShowSubProgressMarquee, nullptr);
    } else {
        form->lSub->hide();
        form->pBarSub->hide();
    }
    if (ShowSub2Progress) {
        DisplayMax(bSub2);
        DisplayPosition(bSub2);
        DisplayCaption(bSub2);
        form->FShowSub2ProgressMarquee = section(form->lSub2, form->pBarSub2, ShowSub2ProgressMarquee, nullptr);
    } else {
        form->lSub2->hide();
        form->pBarSub2->hide();
    }
    if (ShowOperation) {
        form->lOperation->move(form->lOperation->x(), y);
        form->lOperation->show();
        y += form->lOperation->height() + 8;
    } else {
        form->lOperation->hide();
    }
    if (ShowBtnCancel) {
        form->pBtns->show();
        y += form->pBtns->height();
    } else {
        form->pBtns->hide();
        y += 8;
    }
    // The height closes with an 8 pixel margin. The abort button is right-aligned 11 pixels in and
    // centred vertically at (43 - 25) / 2 = 9.
    const int clientHeight = y + 8;
    form->setFixedSize(w, clientHeight);
    form->pBtns->setGeometry(0, clientHeight - form->pBtns->height(), w, form->pBtns->height());
    form->Bevel1->resize(w, form->Bevel1->height());
    form->btnAbort->move(w - form->btnAbort->width() - 11, (form->pBtns->height() - form->btnAbort->height()) / 2);

    if (ShowAni) {
        if (AviInHead) {
            ani->move(w - ani->width() - 11, title->y() + 5);
            // Reparenting into the header keeps the same coordinates, because pTitle sits at 0,0.
            ani->setParent(form->pTitle);
            ani->show();
        } else if (ani->width() < form->pBarMain->width()) {
            ani->move(form->pBarMain->x() + (form->pBarMain->width() - ani->width()) / 2, ani->y());
        }
    }

    form->FOnCancel = [this] {
        if (OnCancel)
            OnCancel(this);
    };
    // A program close deferred by an open question comes back here once it is answered.
    form->OnDeferredClose = [this] { Close(); };
    form->HideTemp = HideTemp;
    form->StartAnimation();
    // In modeless mode Show returns at once, and Close later deletes the form.
    if (ParentForm) {
        form->FIsShowModal = false;
        form->setWindowModality(Qt::NonModal);
        if (!HideTemp)
            form->show();
        LetMessagesRun();
        return;
    }
    form->FIsShowModal = true;
    // Blocks until the form closes by either path; the form is then deleted here.
    form->exec();
    delete form;
    prForm = nullptr;
    FVisible = false;
}

void TProgressDlg::Close()
{
    TProgressForm *form = prForm;
    if (!form)
        return;
    // While the question is open, CloseByProgram only defers. OnDeferredClose calls Close again
    // after the answer, and that call completes the close.
    if (form->Asking()) {
        form->CloseByProgram();
        return;
    }
    form->CloseByProgram();
    // The modal exec in Show returns and releases the window.
    if (form->FIsShowModal)
        return;  // the modal Show releases the window
    FVisible = false;
    if (FParentForm) {
        FParentForm->setEnabled(true);
        FParentForm->activateWindow();
    }
    prForm = nullptr;
    // Close can be reached from the form's own TryClose through OnDeferredClose, so the form is
    // deleted later rather than while its method is still running.
    form->deleteLater();
}
