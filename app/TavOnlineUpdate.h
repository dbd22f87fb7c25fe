// The update check: asks the maker's server for a newer version and for news,
// keeps its schedule in the common registry key "UpdateCheck" of the program
// and shows the answer in the update dialog.
#pragma once

#include "foundation/RegMaster.h"
#include "foundation/TavNet.h"
#include "platform/rtl/DateUtils.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TCustomIniFile;

enum TAutoUpdateInterval { aaiDisabled, aai4Weeks, aai8Weeks, aai1Year };

QString AutoUpdateIntervalToStr(TAutoUpdateInterval Value);
// The value whose name equals Text; Default for an unknown or empty text.
TAutoUpdateInterval StrToAutoUpdateInterval(const QString &Text, TAutoUpdateInterval Default);
int AutoUpdateIntervalDays(TAutoUpdateInterval Value);

class TTavOnlineUpdate : public QObject {
    Q_OBJECT
public:
    explicit TTavOnlineUpdate(QObject *parent = nullptr);
    ~TTavOnlineUpdate() override;

    // The application information; forgotten when it goes away.
    TRegMasterDlg *AppInfo() const { return FAppInfo.data(); }
    void SetAppInfo(TRegMasterDlg *Value) { FAppInfo = Value; }

    // Before each check, fill the addresses below with the maker's.
    bool TavroskURLs = true;
    QString UrlVersionFile;
    QString UrlProgDownload;
    QString UrlProgChanges;
    QString UrlOtherProducts;
    // Gives up a fetch after this long without data.
    int TimeoutMs = HttpDefaultTimeoutMs;
    // The current date and time (tests set their own clock).
    std::function<TDateTime()> Clock;

    // With ShowAlways the dialog opens at once; otherwise the automatic check
    // decides whether to open it, offer the feedback dialog or stay silent.
    void Execute(bool ShowAlways);
    // 0: nothing to show, 1: show the dialog, 2: offer the feedback dialog.
    uint8_t CheckForUpdates(QString &Msg, bool CheckAlways, int &NewLastMsgID);
    // The store of the update state; each use opens its own.
    std::unique_ptr<TCustomIniFile> GetIni() const;
    TDateTime CurrentTime() const;

private:
    void fillDefaultURLs();
    void ReplaceTags();
    void showDialog(const QString &Msg, int NewLastMsgID);

    QPointer<TRegMasterDlg> FAppInfo;
};
