#include "TavOnlineUpdate.h"

#include "TavOnlineUpdateForm.h"
#include "foundation/RegMaster.h"
#include "foundation/TavUtilConvert.h"
#include "foundation/TavUtilShell.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/IniFiles.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

namespace {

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
// News older than this many days is not listed.
constexpr int kNewsDays = 180;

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

    const TDateTime firstCheck = ini->ReadDate(QString(), kFirstCheck, 0);
    if (firstCheck == 0)
        ini->WriteDate(QString(), kFirstCheck, today);

    bool fetch = CheckAlways;
    if (!CheckAlways) {
        const int days =
            AutoUpdateIntervalDays(StrToAutoUpdateInterval(ini->ReadString(QString(), kInterval, QString()), aai4Weeks));
        const TDateTime lastCheck = ini->ReadDateTime(QString(), kLastCheck, EncodeDate(2000, 1, 1));
        if (lastCheck == 0 && days != 0) {
            result = 1;
            ini->WriteDateTime(QString(), kLastCheck, now);
        }
        fetch = lastCheck > 0 && days > 0 && now >= lastCheck + days;
    }

    const int storedLastMsgID = ini->ReadInteger(QString(), kLastMsgID, 0);
    NewLastMsgID = storedLastMsgID;
    QString news;
    if (fetch) {
        if (TavroskURLs)
            fillDefaultURLs();
        ReplaceTags();
        THttpGetResult reply;
        if (UrlVersionFile.isEmpty())
            reply.Error = QStringLiteral("Versionsdatei-URL nicht angegeben. Wenden Sie sich an den Hersteller.");
        else
            reply = HttpGet(UrlVersionFile, TimeoutMs);
        if (!reply.Ok) {
            Msg = QStringLiteral("<FONT color=\"clWhite\" bgcolor=\"clRed\"><b> Fehler </b></font> ") +
                  reply.Error.toHtmlEscaped();
            if (HasParam(QStringLiteral("debug")))
                Msg += QStringLiteral("\r\n") + UrlVersionFile.toHtmlEscaped();
        } else {
            TStringList lines;
            lines.SetText(reply.Text);
            const QString prog = FAppInfo->ProgID;
            bool inNews = false;
            bool progFound = false;
            for (int i = 0; i < lines.Count(); ++i) {
                const QString line = lines[i];
                if (!inNews) {
                    if (line.left(3).compare(QLatin1String("MSG"), Qt::CaseInsensitive) == 0) {
                        inNews = true;
                        continue;
                    }
                    if (prog.isEmpty() || line.left(prog.size()).compare(prog, Qt::CaseInsensitive) != 0)
                        continue;
                    progFound = true;
                    QString version = line.mid(prog.size() + 1);
                    const int bar = int(version.indexOf(u'|'));
                    if (bar >= 0)
                        version = version.left(bar);
                    if (Ver2GreaterVer1(FAppInfo->Version, version)) {
                        result = 1;
                        Msg = QStringLiteral("<p><font size=\"12\">Die <b>neue Version ") + version.toHtmlEscaped() +
                              QStringLiteral("</b> ist verfügbar!</font></p>");
                        if (!UrlProgDownload.isEmpty())
                            Msg += QStringLiteral("<br>&nbsp;&nbsp;- <a href=\"") + UrlProgDownload.toHtmlEscaped() +
                                   QStringLiteral("\">Download der neuen Version</a>");
                        if (!UrlProgChanges.isEmpty())
                            Msg += QStringLiteral("<br>&nbsp;&nbsp;- <a href=\"") + UrlProgChanges.toHtmlEscaped() +
                                   QStringLiteral("\">Was ist neu</a>");
                    } else {
                        Msg = QStringLiteral("Ihre Version ist <b>aktuell</b>.");
                        if (!UrlOtherProducts.isEmpty())
                            Msg += QStringLiteral("<br>Weitere nützliche Programme finden Sie <a href=\"") +
                                   UrlOtherProducts.toHtmlEscaped() + QStringLiteral("\">hier</a>.");
                    }
                    continue;
                }
                // News: "number=YYYY-MM-DD|HTML".
                const int eq = int(line.indexOf(u'='));
                const int number = line.left(std::max(eq, 0)).trimmed().toInt();
                const QString rest = eq >= 0 ? line.mid(eq + 1) : line;
                const int bar = int(rest.indexOf(u'|'));
                const QString dateText = bar >= 0 ? rest.left(bar) : rest;
                const QString html = bar >= 0 ? rest.mid(bar + 1) : QString();
                TDateTime date = 0;
                try {
                    date = StrToDateFormat(QStringLiteral("YYYY-MM-DD"), dateText.trimmed(), 2000);
                } catch (const EConvertError &) {
                    continue;  // one unreadable line must not cost the rest of the check
                }
                if (!(date > today - kNewsDays))
                    continue;
                if (number > storedLastMsgID)
                    result = 1;
                news += QStringLiteral("<li><b>") + DateToStr(date) + QStringLiteral("</b><br>") + html +
                        QStringLiteral("<br><br>");
                NewLastMsgID = std::max(NewLastMsgID, number);
            }
            if (!progFound)
                Msg += QStringLiteral("Das Online-Update unterstützt dieses Programm zur Zeit noch nicht.");
            if (!news.isEmpty()) {
                if (news.endsWith(QLatin1String("<br><br>")))
                    news.chop(8);
                news = QStringLiteral("<br><br><b><font size=\"11\">Weitere Neuigkeiten</font></b><br><ul>") + news +
                       QStringLiteral("</ul>");
            }
        }
        ini->WriteDateTime(QString(), kLastCheck, now);
    } else if (firstCheck > 0 && today - firstCheck > kWishAfterDays) {
        if (!ini->ReadBool(QString(), kWishShown, false)) {
            ini->WriteBool(QString(), kWishShown, true);
            result = 2;
        }
    }
    Msg += news;
    return result;
}

void TTavOnlineUpdate::Execute(bool ShowAlways)
{
    if (ShowAlways) {
        if (!FAppInfo)
            throw EAssertionFailed(QStringLiteral("Assertion fehlgeschlagen"));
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
    if (!FAppInfo)
        return;
    auto ini = GetIni();
    ini->WriteString(QString(), kInterval, AutoUpdateIntervalToStr(dlg.AutoUpdateInterval()));
    ini->WriteInteger(QString(), kLastMsgID, dlg.NewLastMsgID());
}
