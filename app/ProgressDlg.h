// The component behind the progress window: holds its settings and texts and
// creates a fresh window for each showing.
#pragma once

#include "Progress.h"
#include "listing/ScanProgress.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <mutex>

enum TCommonAVI {
    aviNone, aviFindFolder, aviFindFile, aviFindComputer, aviCopyFiles, aviCopyFile, aviRecycleFile,
    aviEmptyRecycle, aviDeleteFile
};

class TProgressDlg : public QObject, public TScanProgress {
    Q_OBJECT
public:
    explicit TProgressDlg(QObject *parent = nullptr);
    ~TProgressDlg() override;

    // Settings, read at the next Show.
    QString Title() const override { return FTitle; }
    void SetTitle(const QString &Value) override { FTitle = Value; }
    QString SetEventName() const override { return FSetEventName; }
    void SetEventName(const QString &Value) override { FSetEventName = Value; }
    QString Caption;
    bool ShowTime = false;
    bool ShowProgress = true;
    bool ShowSubProgress = false;
    bool ShowSub2Progress = false;
    bool ShowProgressMarquee = false;
    bool ShowSubProgressMarquee = false;
    bool ShowSub2ProgressMarquee = false;
    bool ShowOperation = false;
    bool ShowTitle = false;
    bool ShowBtnCancel = true;
    TCommonAVI AviCommon = aviNone;
    // A GIF resource of the program played as the animation.
    QString AviRessource;
    bool PosInCaptionMain = false;
    bool PosInCaptionSub = false;
    bool PosInCaptionSub2 = false;
    bool ShowHeadIcon = true;
    bool AviInHead = false;
    // The time source of the elapsed and remaining time (default: the system clock).
    TProgressForm::TClock Clock;

    // Without a parent the window is modal and the call returns once it has
    // closed; with one it is modeless and the parent is disabled meanwhile.
    void Show(QWidget *ParentForm, bool ResetPos) override;
    void Close() override;
    bool Visible() const { return FVisible; }
    // The live window, if any.
    TProgressForm *Form() const { return prForm; }

    // Texts may be set from any thread; the labels follow on the main thread.
    void MainCaption(const QString &Text) override;
    void SubCaption(const QString &Text);
    void Sub2Caption(const QString &Text);
    void OpCaption(const QString &Text) override;

    void MainMax(int64_t Value);
    void SubMax(int64_t Value);
    void Sub2Max(int64_t Value);
    void MainPosition(int64_t Value);
    void SubPosition(int64_t Value);
    void Sub2Position(int64_t Value);
    void MainNext();
    void SubNext();
    void Sub2Next();
    void InitBars(int64_t MainMaxValue, int64_t SubMaxValue, int64_t Sub2MaxValue);

    void HideTempBegin();
    void HideTempEnd();

    // The caption as shown for a bar: the text and "n/m" with the position-in-caption flag.
    static QString CaptionWithPosition(const QString &Text, bool PosInCaption, int64_t Position, int64_t Max);
    // A position of a bar whose maximum exceeds the bar's range, brought into 0..2147483647.
    static int BarValue(int64_t Position, int64_t Max);

private:
    struct Bar {
        QString Caption;
        int64_t Position = 0;
        int64_t Max = 0;
        bool IsInt64 = false;
    };
    enum TBarIndex { bMain, bSub, bSub2 };

    void SetCaption(TBarIndex Index, const QString &Text);
    void SetMax(TBarIndex Index, int64_t Value);
    void SetPosition(TBarIndex Index, int64_t Value);
    void Next(TBarIndex Index);
    void DisplayCaption(TBarIndex Index);
    void DisplayMax(TBarIndex Index);
    void DisplayPosition(TBarIndex Index);
    void DisplayOpCaption();
    void ResetBars();
    void RefreshTexts();
    void PostRefresh();
    void LetMessagesRun();
    QLabel *CaptionLabel(TBarIndex Index) const;
    QProgressBar *BarOf(TBarIndex Index) const;
    bool PosInCaption(TBarIndex Index) const;

    QString FTitle;
    QString FSetEventName;
    bool ShowAni = false;
    bool HideTemp = false;
    QPointer<TProgressForm> prForm;
    QPointer<QWidget> FParentForm;
    bool FVisible = false;
    Bar FBars[3];
    QString FOpCaption;
    std::mutex FTextLock;  // guards the caption texts and FOpCaption
    std::atomic<bool> FRefreshPosted{false};
};
