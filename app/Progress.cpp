/*
 * Builds the progress dialog at a default geometry and implements its closing rules.
 * TProgressDlg::Show later places, shows and hides most controls. The form itself signals the
 * start event on its first show, updates the time line each second and plays an optional GIF
 * animation. User closes (Abbrechen, Escape, close requests) go through reject, TryClose and
 * CloseQuery, which may ask for confirmation. Program closes go through CloseByProgram, which
 * skips the question or, if one is open, defers until it is answered. FClosing and FAsking stop
 * re-entry while either path runs.
 */
#include "Progress.h"

#include "foundation/Dialogs.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/ui/TavBevel.h"
#include "foundation/ui/TavUtilControls.h"
#include "foundation/ui/TavUtilImageUi.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cmath>

namespace {

// The width is given by the caller; the height is one line of the label's font.
QLabel *label(QWidget *parent, const char *name, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->resize(width, l->fontMetrics().height());
    return l;
}

QProgressBar *bar(QWidget *parent, const char *name)
{
    auto *b = new QProgressBar(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setTextVisible(false);
    // The 0..100 range is only a placeholder until DisplayMax sets the real one.
    b->setRange(0, 100);
    b->setValue(0);
    b->resize(343, 16);
    return b;
}

} // namespace

TProgressForm::TProgressForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgressForm"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    // Without WindowCloseButtonHint the frame shows no close button; other close requests still
    // arrive in closeEvent.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorToQColor(clWindow));
    setPalette(pal);
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    resize(392, 339);

    pTitle = new QWidget(this);
    pTitle->setObjectName(QStringLiteral("pTitle"));
    pTitle->setGeometry(0, 0, 392, 51);
    iHead = new QLabel(pTitle);
    iHead->setObjectName(QStringLiteral("iHead"));
    iHead->setGeometry(10, 10, 32, 32);
    iHead->setPixmap(GetSysIcon(mtInformation, true).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lTitle = new QLabel(QStringLiteral("Bitte warten..."), pTitle);
    lTitle->setObjectName(QStringLiteral("lTitle"));
    lTitle->setWordWrap(true);
    lTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lTitle->setGeometry(52, 11, 285, 40);
    QFont titleFont(QStringLiteral("Segoe UI"));
    // If the family is missing, the form's own font is used in bold; both cases end at 15 pixels.
    if (!QFontDatabase::families().contains(QStringLiteral("Segoe UI"))) {
        titleFont = font();
        titleFont.setBold(true);
    }
    titleFont.setPixelSize(15);
    lTitle->setFont(titleFont);
    QPalette titlePal = lTitle->palette();
    titlePal.setColor(QPalette::WindowText, QColor(0, 41, 148));
    lTitle->setPalette(titlePal);

    lMain = label(this, "lMain", 343);
    lMainTime = label(this, "lMainTime", 343);
    lSub = label(this, "lSub", 343);
    lSub2 = label(this, "lSub2", 343);
    lOperation = label(this, "lOperation", 343);
    pBarMain = bar(this, "pBarMain");
    pBarSub = bar(this, "pBarSub");
    pBarSub2 = bar(this, "pBarSub2");
    Animate = new QLabel(this);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->resize(272, 60);
    Animate->setAlignment(Qt::AlignCenter);
    Animate->hide();

    pBtns = new QWidget(this);
    pBtns->setObjectName(QStringLiteral("pBtns"));
    // Anchored to the bottom of the default height; Show re-anchors it after computing the real
    // height.
    pBtns->setGeometry(0, 339 - 43, 392, 43);
    Bevel1 = new TTavBevel(pBtns, bsTopLine);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(0, 0, 392, 1);
    btnAbort = new QPushButton(QStringLiteral("Abbrechen"), pBtns);
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->resize(75, 25);
    // Not auto-default, so Enter does not cancel the work.
    btnAbort->setAutoDefault(false);
    connect(btnAbort, &QPushButton::clicked, this, &TProgressForm::reject);

    TimerMainTime = new QTimer(this);
    TimerMainTime->setObjectName(QStringLiteral("TimerMainTime"));
    // The one-second timer drives DisplayMainTime; Show starts it only when the time line is
    // shown.
    TimerMainTime->setInterval(1000);
    connect(TimerMainTime, &QTimer::timeout, this, &TProgressForm::DisplayMainTime);
}

TProgressForm::~TProgressForm() = default;

bool TProgressForm::SetAnimation(const QString &ResourceName)
{
    // Tries the resource name with ".gif" first, then as given. The first valid movie is kept in
    // FMovie, which owns it, and the label only plays it.
    for (const QString &path : {QStringLiteral(":/%1.gif").arg(ResourceName), QStringLiteral(":/%1").arg(ResourceName)}) {
        auto movie = std::make_unique<QMovie>(path);
        if (movie->isValid()) {
            FMovie = std::move(movie);
            Animate->setMovie(FMovie.get());
            return true;
        }
    }
    return false;
}

void TProgressForm::StartAnimation()
{
    if (FMovie)
        FMovie->start();
}

void TProgressForm::StopAnimation()
{
    if (FMovie)
        FMovie->stop();
}

void TProgressForm::showEvent(QShowEvent *Event)
{
    // Later shows, such as after HideTempEnd, do not signal the event again.
    if (FirstShow) {
        FirstShow = false;
        // The scan thread waits for this event before it walks the first folder.
        FStartEvent = std::make_unique<TEvent>(FSetEventName, false, false);
        FStartEvent->SetEvent();
        // The marquee flags are set by Show before the first show and applied here.
        if (FShowProgressMarquee)
            SetProgressMarquee(pBarMain);
        if (FShowSubProgressMarquee)
            SetProgressMarquee(pBarSub);
        if (FShowSub2ProgressMarquee)
            SetProgressMarquee(pBarSub2);
    }
    QDialog::showEvent(Event);
}

void TProgressForm::DisplayMainTime()
{
    const double P = pBarMain->value() < 0 ? 0 : pBarMain->value();
    const double M = IsMarquee(pBarMain) ? 0 : MainBarMax;
    // For example, a value of 30 with MainBarMax 120 gives 25 percent; a marquee or empty main bar
    // gives 0.
    const int percent = M > 0 ? int(std::nearbyint(P / M * 100)) : 0;
    // Clock can be injected; otherwise Now() is used.
    const TDateTime now = Clock ? Clock() : Now();
    // The first call, which Show makes before starting the timer, fixes the start time.
    if (StartTime == 0)
        StartTime = now;
    const TDateTime elapsed = now - StartTime;
    TDateTime remaining = 0;
    if (P > 0)
        remaining = SecondsToTime(int64_t(std::nearbyint((M - P) * (elapsed / P) * 86400.0)));
    auto hours = [](TDateTime t) {
        int h, m, s, ms;
        DecodeTime(t, h, m, s, ms);
        // Whole days count as 24 hours each, so 1.5 days gives 36.
        return h + int(std::floor(t)) * 24;
    };
    if (hours(elapsed) > 0 || hours(remaining) > 0)
        ShowHours = true;
    const QString format = ShowHours ? QStringLiteral("hh:nn:ss") : QStringLiteral("nn:ss");
    const QString blanks(6, u' ');
    lMainTime->setText(QStringLiteral("Verstrichen: ") + FormatDateTime(format, elapsed) + blanks +
                       QString::number(percent) + u'%' + blanks + QStringLiteral("Restzeit: ") +
                       (remaining == 0 ? QStringLiteral("?") : FormatDateTime(format, remaining)));
}

bool TProgressForm::IsMarquee(const QProgressBar *Bar) const
{
    // Before the first show, no bar counts as marquee, so DisplayMax and DisplayPosition can still
    // set ranges and values.
    if (FirstShow)
        return false;
    return (Bar == pBarMain && FShowProgressMarquee) || (Bar == pBarSub && FShowSubProgressMarquee) ||
           (Bar == pBarSub2 && FShowSub2ProgressMarquee);
}

bool TProgressForm::CloseQuery()
{
    if (!FAskAtClose)
        return true;
    // A modeless form is hidden during the question and shown again if closing is refused; a modal
    // one stays visible.
    if (!FIsShowModal) {
        StopAnimation();
        hide();
    }
    // While MessageDlg runs its own event loop, FAsking makes reject and TryClose return early and
    // makes CloseByProgram defer.
    FAsking = true;
    const int answer = MessageDlg(QStringLiteral("Wirklich abbrechen?"), mtConfirmation, mbYesNo);
    FAsking = false;
    // The close is allowed on Yes, or when CloseByProgram marked the work done while the question
    // was open.
    const bool allowed = answer == mrYes || ThreadDone;
    // Declining clears UserCancel, so FOnCancel is not called even if ThreadDone still lets the
    // window close.
    if (answer != mrYes)
        UserCancel = false;
    if (!allowed && !FIsShowModal) {
        show();
        StartAnimation();
    }
    return allowed;
}

void TProgressForm::FinishClose()
{
    // FClosing is set first, so the close event caused by done or hide reaches QDialog and later
    // reject calls are ignored.
    FClosing = true;
    TimerMainTime->stop();
    if (UserCancel && FOnCancel)
        FOnCancel();
    if (FIsShowModal)
        done(QDialog::Rejected);
    else
        hide();
}

void TProgressForm::TryClose()
{
    if (FClosing || FAsking)
        return;
    if (CloseQuery())
        FinishClose();
    // A program close that arrived during the question is carried out only now, after the answer
    // and any close.
    if (FDeferredClose) {
        FDeferredClose = false;
        if (OnDeferredClose)
            OnDeferredClose();
    }
}

void TProgressForm::reject()
{
    if (FClosing || FAsking)
        return;
    // Marks the close as the user's, so FinishClose reports it through FOnCancel.
    UserCancel = true;
    TryClose();
}

void TProgressForm::closeEvent(QCloseEvent *Event)
{
    if (FClosing) {
        QDialog::closeEvent(Event);
        return;
    }
    // Close requests are ignored here and decided by reject; only once FClosing is set does
    // QDialog receive the event.
    Event->ignore();
    reject();
}

void TProgressForm::CloseByProgram()
{
    // Set before the FAsking check, so a question still open treats the close as allowed.
    ThreadDone = true;
    if (FAsking) {
        // The open question decides; the window closes after any answer.
        FDeferredClose = true;
        return;
    }
    FAskAtClose = false;
    FClosing = true;
    TimerMainTime->stop();
    // A program close ends a modal run as Accepted, while the user's cancel ends it as Rejected.
    if (FIsShowModal)
        done(QDialog::Accepted);
    else
        hide();
}
