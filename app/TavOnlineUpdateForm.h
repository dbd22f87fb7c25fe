// The update dialog "Update-Assistent": the answer of the update check as
// formatted text with its links, the button that checks again and the choice
// of the automatic interval.
#pragma once

#include "TavOnlineUpdate.h"
#include "UpdateReply.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QWidget;
class TTavBevel;
class TTavLabel;

// Only web and mail links leave the program.
bool IsOpenableUpdateLink(const QString &Link);

class TOnlineUpdateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TOnlineUpdateDlg(QWidget *parent = nullptr);
    ~TOnlineUpdateDlg() override;

    void SetOnlineUpdate(TTavOnlineUpdate *Value) { FOnlineUpdate = Value; }
    TTavOnlineUpdate *OnlineUpdate() const { return FOnlineUpdate.data(); }
    void SetUpdMessage(const QString &Value) { FUpdMessage = Value; }
    TAutoUpdateInterval AutoUpdateInterval() const { return FAutoUpdateInterval; }
    void SetAutoUpdateInterval(TAutoUpdateInterval Value) { FAutoUpdateInterval = Value; }
    int NewLastMsgID() const { return FNewLastMsgID; }
    void SetNewLastMsgID(int Value) { FNewLastMsgID = Value; }

    QLabel *Image1;
    QLabel *lDesc;
    QScrollArea *scMain;
    QLabel *lInfo;
    QProgressBar *ProgressBar1;
    TTavLabel *lSettings;
    QLabel *lIntervall;
    QComboBox *cbAutoUpdate;
    QWidget *pBottom;
    TTavBevel *bvBottom;
    QPushButton *btnUpdate;
    QPushButton *btnClose;

    // Shows the text in lInfo.
    void SetInfo(const QString &Html);
    void btnUpdateClick();
    void lSettingsClick();
    void lInfoLinkClick(const QString &Link);

protected:
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void formShow();
    void setClientHeight(int Height);
    void layoutInfo();

    QPointer<TTavOnlineUpdate> FOnlineUpdate;
    QString FUpdMessage;
    TAutoUpdateInterval FAutoUpdateInterval = aai4Weeks;
    int32_t FNewLastMsgID = 0;
    bool FShown = false;
};
