/*
 * Runs the scheduled update check and its dialog. Execute calls CheckForUpdates, which reads and
 * writes the schedule in a store opened anew through GetIni: interval name, last check, first
 * check, last seen message number and whether the feedback dialog was offered. When a check is due
 * it fetches the version file and hands its text to ReadUpdateReply. The result code then picks
 * the update dialog, the feedback dialog or nothing. showDialog passes the stored interval and
 * message number into TOnlineUpdateDlg and writes back what the dialog holds once it closes,
 * whether accepted or rejected.
 */
#include "TavOnlineUpdate.h"

#include "TavOnlineUpdateForm.h"
#include "UpdateReply.h"
#include "foundation/RegMaster.h"
#include "foundation/TavUtilShell.h"
#include "platform/rtl/IniFiles.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace {

// Ties each interval to the name written to the store and to its length in days; aaiDisabled has 0
// days, which the check treats as never due.
struct IntervalName {
    TAutoUpdateInterval Value;
    const char *Name;
    int Days;
};
const IntervalName kIntervals[] = {
    {aaiDisabled, "aaiDisabled", 0}, {aai4Weeks, "aai4Weeks", 28}, {aai8Weeks, "aai8Weeks", 56}, {aai1Year, "aai1Year", 365}};

const QString kInterval = QStringLiteral("Interval");
const QString kLastCheck = QStringLiteral("LastCheck");
const QString kLastMsgID = QStringLiteral("LastMsgID");
const QString kFirstCheck = QStringLiteral("FirstCheck");
const QString kWishShown = QStringLiteral("WishShown");

// Days after the first check before the feedback dialog is offered once.
constexpr int kWishAfterDays = 112;

}  // namespace

QString AutoUpdateIntervalToStr(TAutoUpdateInterval Value)
{
    for (const IntervalName &i : kIntervals)
        if (i.Value == Value)
            return QString::fromLatin1(i.Name);
    return {};
}

TAutoUpdateInterval StrToAutoUpdateInterval(const QString &Text, TAutoUpdateInterval Default)
{
    for (const IntervalName &i : kIntervals)
        if (Text == QLatin1String(i.Name))
            return i.Value;
    return Default;
}

// Values not in the table also give 0 days, the same as disabled.
int AutoUpdateIntervalDays(TAutoUpdateInterval Value)
{
    for (const IntervalName &i : kIntervals)
        if (i.Value == Value)
            return i.Days;
    return 0;
}

TTavOnlineUpdate::TTavOnlineUpdate(QObject *parent) : QObject(parent)
{
}

TTavOnlineUpdate::~TTavOnlineUpdate() = default;

TDateTime TTavOnlineUpdate::CurrentTime() const
{
    return Clock ? Clock() : Now();
}

std::unique_ptr<TCustomIniFile> TTavOnlineUpdate::GetIni() const
{
    return FAppInfo->CreateRegistryCommon(QStringLiteral("UpdateCheck"));
}

void TTavOnlineUpdate::fillDefaultURLs()
{
    UrlVersionFile = TavroskMaker::UpdateVersionFileURL;
    UrlProgDownload = TavroskMaker::UpdateDownloadURL;
    UrlProgChanges = TavroskMaker::UpdateChangesURL;
}

void TTavOnlineUpdate::ReplaceTags()
{
    const QString prog = FAppInfo->ProgID.toLower();
    // Only these three addresses take the tag; the version file URL is used as set. Example:
    // ProgID "Abc" turns a "##PROG##" segment into "abc".
    for (QString *url : {&UrlProgDownload, &UrlProgChanges, &UrlOtherProducts})
        url->replace(QLatin1String("##PROG##"), prog);
}

uint8_t TTavOnlineUpdate::CheckForUpdates(QString &Msg, bool CheckAlways, int &NewLastMsgID)
{
    Msg.clear();
    uint8_t result = 0;
    if (!FAppInfo)
        throw EAssertionFailed(QStringLiteral("Assertion fehlgeschlagen"));
    const TDateTime now = CurrentTime();
    const TDateTime today = DateOf(now);
    auto ini = GetIni();

    // This is read before any write, so on the very first run firstCheck is 0 and the feedback
    // offer below cannot fire; the date is stored for later runs.
    const TDateTime firstCheck = ini->ReadDate(QString(), kFirstCheck, 0);
    if (firstCheck == 0)
        ini->WriteDate(QString(), kFirstCheck, today);

    bool fetch = CheckAlways;
    if (!CheckAlways) {
        // A missing or unknown interval name counts as four weeks (28 days). A missing LastCheck
        // reads as the start of 2000, so the first run with an active interval is due at once.
        const int days =
            AutoUpdateIntervalDays(StrToAutoUpdateInterval(ini->ReadString(QString(), kInterval, QString()), aai4Weeks));
        const TDateTime lastCheck = ini->ReadDateTime(QString(), kLastCheck, EncodeDate(2000, 1, 1));
        // A LastCheck stored as zero with an active interval gives result 1 without a fetch: the
        // dialog is shown and the time recorded, since lastCheck > 0 fails below.
        if (lastCheck == 0 && days != 0) {
            result = 1;
            ini->WriteDateTime(QString(), kLastCheck, now);
        }
        // Example: with 28 days, a last check at noon on the 1st and now at noon on the 29th,
        // lastCheck + 28 equals now, so the fetch runs.
        fetch = lastCheck > 0 && days > 0 && now >= lastCheck + days;
    }

    const int storedLastMsgID = ini->ReadInteger(QString(), kLastMsgID, 0);
    NewLastMsgID = storedLastMsgID;
    QString news;
    if (fetch) {
        // While TavroskURLs is true, the default addresses overwrite whatever the caller set.
        if (TavroskURLs)
            fillDefaultURLs();
        ReplaceTags();
        THttpGetResult reply;
        if (UrlVersionFile.isEmpty())
            reply.Error = QStringLiteral("Versionsdatei-URL nicht angegeben. Wenden Sie sich an den Hersteller.");
        else
            reply = HttpGet(UrlVersionFile, TimeoutMs);
        // The error text uses the clWhite/clRed font markup that UpdateHtmlToRichText turns into a
        // coloured span; the error text is escaped first.
        if (!reply.Ok) {
            Msg = QStringLiteral("<FONT color=\"clWhite\" bgcolor=\"clRed\"><b> Fehler </b></font> ") +
                  reply.Error.toHtmlEscaped();
            if (HasParam(QStringLiteral("debug")))
                Msg += QStringLiteral("\r\n") + UrlVersionFile.toHtmlEscaped();
        } else {
            TUpdateReplyInput in;
            in.ProgID = FAppInfo->ProgID;
            in.Version = FAppInfo->Version;
            in.UrlProgDownload = UrlProgDownload;
            in.UrlProgChanges = UrlProgChanges;
            in.UrlOtherProducts = UrlOtherProducts;
            in.Today = today;
            in.StoredLastMsgID = storedLastMsgID;
            const TUpdateReply r = ReadUpdateReply(reply.Text, in);
            // A reply result of 0 keeps the earlier result instead of clearing it.
            if (r.Result)
                result = r.Result;
            Msg = r.Msg;
            news = r.News;
            NewLastMsgID = r.NewLastMsgID;
        }
        // The last check time moves forward after every fetch, successful or not, so a failing
        // server is tried again only after the next interval.
        ini->WriteDateTime(QString(), kLastCheck, now);
    } else if (firstCheck > 0 && today - firstCheck > kWishAfterDays) {
        if (!ini->ReadBool(QString(), kWishShown, false)) {
            ini->WriteBool(QString(), kWishShown, true);
            result = 2;
        }
    }
    // News is only filled after a successful fetch and comes after the version message.
    Msg += news;
    return result;
}

void TTavOnlineUpdate::Execute(bool ShowAlways)
{
    if (ShowAlways) {
        if (!FAppInfo)
            throw EAssertionFailed(QStringLiteral("Assertion fehlgeschlagen"));
        // Opens with no message, so the dialog asks the user to click its check button; the stored
        // message number passes through unchanged until a check in the dialog updates it.
        showDialog(QString(), GetIni()->ReadInteger(QString(), kLastMsgID, 0));
        return;
    }
    QString msg;
    int newLastMsgID = 0;
    switch (CheckForUpdates(msg, false, newLastMsgID)) {
    case 1:
        showDialog(msg, newLastMsgID);
        break;
    case 2:
        FAppInfo->ShowWishDlg();
        break;
    default:
        break;
    }
}

void TTavOnlineUpdate::showDialog(const QString &Msg, int NewLastMsgID)
{
    QWidget *owner = qobject_cast<QWidget *>(parent());
    if (!owner)
        owner = QApplication::activeWindow();
    TOnlineUpdateDlg dlg(owner);
    dlg.SetAutoUpdateInterval(
        StrToAutoUpdateInterval(GetIni()->ReadString(QString(), kInterval, QString()), aai4Weeks));
    dlg.SetNewLastMsgID(NewLastMsgID);
    dlg.SetUpdMessage(Msg);
    dlg.SetOnlineUpdate(this);
    dlg.exec();
    // FAppInfo is a guarded pointer and can be cleared while the modal dialog runs; in that case
    // nothing is written back.
    if (!FAppInfo)
        return;
    auto ini = GetIni();
    // The dialog's done() takes the combo choice on both close and accept, so the interval is
    // saved either way.
    ini->WriteString(QString(), kInterval, AutoUpdateIntervalToStr(dlg.AutoUpdateInterval()));
    ini->WriteInteger(QString(), kLastMsgID, dlg.NewLastMsgID());
}
