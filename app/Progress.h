// The progress window: heading, up to three bars with captions, an elapsed and
// remaining time line, an operation line, an optional animation and "Abbrechen".
// TProgressDlg creates one for each showing.
#pragma once

#include "platform/os/SyncObjs.h"
#include "platform/rtl/DateUtils.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QTimer;
class TTavBevel;

class TProgressForm : public QDialog {
    Q_OBJECT
public:
    using TClock = std::function<TDateTime()>;

    explicit TProgressForm(QWidget *parent = nullptr);
    ~TProgressForm() override;

    QWidget *pTitle;
    QLabel *iHead;
    QLabel *lTitle;
    QLabel *lMain;
    QLabel *lMainTime;
    QLabel *lSub;
    QLabel *lSub2;
    QLabel *lOperation;
    QProgressBar *pBarMain;
    QProgressBar *pBarSub;
    QProgressBar *pBarSub2;
    QLabel *Animate;
    QWidget *pBtns;
    TTavBevel *Bevel1;
    QPushButton *btnAbort;
    QTimer *TimerMainTime;

    // Handed over by the component before showing.
    std::function<void()> FOnCancel;
    bool FIsShowModal = false;
    bool FAskAtClose = true;
    QString FSetEventName;
    bool FShowProgressMarquee = false;
    bool FShowSubProgressMarquee = false;
    bool FShowSub2ProgressMarquee = false;
    bool HideTemp = false;
    TClock Clock;
    // Called when the component's Close came while the cancel question was open,
    // once the question has been answered and the window has closed.
    std::function<void()> OnDeferredClose;

    // The main bar's maximum as set (the bar itself keeps at least 1).
    int MainBarMax = 0;
    // The bar runs as marquee since the window showed.
    bool IsMarquee(const QProgressBar *Bar) const;

    TDateTime StartTime = 0;
    bool ShowHours = false;
    bool UserCancel = false;
    bool ThreadDone = false;

    // The cancel question is open.
    bool Asking() const { return FAsking; }
    // Closes without a question (the component's Close).
    void CloseByProgram();
    void DisplayMainTime();
    // The animation shown, if any.
    QMovie *Movie() const { return FMovie.get(); }
    bool SetAnimation(const QString &ResourceName);
    void StartAnimation();
    void StopAnimation();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    void closeEvent(QCloseEvent *Event) override;

private:
    bool CloseQuery();
    void TryClose();
    void FinishClose();

    bool FirstShow = true;
    bool FAsking = false;
    bool FClosing = false;
    bool FDeferredClose = false;
    std::unique_ptr<TEvent> FStartEvent;
    std::unique_ptr<QMovie> FMovie;
};
