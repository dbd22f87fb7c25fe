/*
 * Tests of the online update component against a local HTTP server whose reply each test controls,
 * with the component's clock pinned to kNow. They cover how the version file becomes a message and
 * a result, when the check interval allows a fetch, the news lines and the remembered message id,
 * failures on demand versus automatic checks, proxying of the maker's https addresses, the
 * one-time feedback offer, the dialog's interval choice, link filtering and the markup conversion.
 * Modal dialogs are answered by OnUpdateDialog, which must exist before the blocking Execute call.
 */
#include "app/TavOnlineUpdate.h"
#include "app/TavOnlineUpdateForm.h"

#include "common/EnvScope.h"
#include "common/TempHome.h"
#include "common/TinyHttpServer.h"
#include "foundation/TavUtilShell.h"
#include "foundation/ui/TavLabel.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every date written to the settings or served in news lines is computed from this fixed instant,
// so the interval and age checks are exact day counts.
const TDateTime kNow = EncodeDateTime(2026, 6, 15, 12, 30, 0, 0);

// News lines carry their date as yyyy-mm-dd text, built here as kNow's date minus Days.
QByteArray isoDaysAgo(int Days)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), DateOf(kNow) - Days).toLatin1();
}

// The update component of "Tavrosk Catalox 7.3.0.0" against a test server
// whose version file the test writes; the clock stands at kNow.
struct UpdateSetup {
    // Serve replies with body; Redirect sends /updates.txt to /neu/updates.txt, which is then
    // served; NotFound answers 404; Silent sends nothing back, which the failure test expects to
    // show as a timeout.
    enum TMode { Serve, Redirect, NotFound, Silent };

    // Members are built in declaration order, so the temporary home and the cleared proxy
    // variables exist before the application info, the component and the server.
    TTempHome home;
    EnvScope noProxy{kNoProxy};
    TRegMasterDlg app;
    TTavOnlineUpdate upd;
    QByteArray body;
    TMode mode = Serve;
    // The handler reads mode and body at request time, so tests set them after construction.
    TTinyHttpServer server{[this](const QByteArray &Request) -> QByteArray {
        const QByteArray path = TTinyHttpServer::PathOf(Request);
        if (mode == Silent)
            return {};
        if (mode == NotFound)
            return HttpNotFound();
        if (mode == Redirect && path == "/updates.txt")
            return HttpRedirect(server.Url(QStringLiteral("/neu/updates.txt")));
        return HttpOk(body);
    }};

    UpdateSetup()
    {
        app.ProductPrefix = QStringLiteral("Tavrosk");
        app.ProductName = QStringLiteral("Catalox");
        app.Version = QStringLiteral("7.3.0.0");
        app.ProgID = QStringLiteral("QLX");
        app.VendorID = QStringLiteral("Tavrosk");
        app.CheckYear = false;
        app.Loaded();
        upd.SetAppInfo(&app);
        // Kept false so the version file comes from the test server rather than the maker's
        // addresses.
        upd.TavroskURLs = false;
        upd.UrlVersionFile = server.Url(QStringLiteral("/updates.txt"));
        upd.UrlProgDownload = QStringLiteral("https://www.tavrosk.example/update.php?prog=##PROG##");
        upd.UrlProgChanges = QStringLiteral("https://www.tavrosk.example/##PROG##chg.htm");
        upd.TimeoutMs = 1000;
        // Replaces the current time wherever the component compares or stores dates.
        upd.Clock = [] { return kNow; };
    }
    // Each call returns a new settings object owned by the caller; the tests read back through one
    // call what they wrote through another.
    std::unique_ptr<TCustomIniFile> Ini() { return upd.GetIni(); }
};

// Runs Action on the update dialog once it is up modally.
class OnUpdateDialog {
public:
    // Every 5 ms the timer looks for a visible update dialog as the active modal widget. On the
    // first one it stops, counts it, runs Action and then clicks Close if the dialog is still
    // open, so Execute can return.
    explicit OnUpdateDialog(std::function<void(TOnlineUpdateDlg &)> Action) : m_action(std::move(Action))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<TOnlineUpdateDlg *>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            m_timer.stop();
            ++Seen;
            m_action(*dlg);
            if (dlg->isVisible())
                dlg->btnClose->click();
        });
        m_timer.start();
    }
    // Number of dialogs answered; 0 means none was shown.
    int Seen = 0;

private:
    QTimer m_timer;
    std::function<void(TOnlineUpdateDlg &)> m_action;
};

}  // namespace

TEST(OnlineUpdate, VersionLinesOnDemand)
{
    struct Case {
        QByteArray body;
        UpdateSetup::TMode mode;
        int result;
        QString begins;
        QString contains;
    };
    const QString newer = QStringLiteral("<p><font size=\"12\">Die <b>neue Version 7.4.0.0</b> ist verfügbar!</font></p>");
    // In the cases, the result is 1 after a newer version line, even when a later line replaces
    // the text; markup in a version is escaped; another program's line alone gives the unsupported
    // message; a 404 gives the error text with 0.
    const Case cases[] = {
        {"qlx=7.4.0.0|x", UpdateSetup::Serve, 1, newer,
         QStringLiteral("<br>&nbsp;&nbsp;- <a href=\"https://www.tavrosk.example/update.php?prog=qlx\">Download der neuen "
                        "Version</a><br>&nbsp;&nbsp;- <a href=\"https://www.tavrosk.example/qlxchg.htm\">Was ist neu</a>")},
        {"ABC=9.9\r\nqlx=7.4.0.0|x\r\n", UpdateSetup::Redirect, 1, newer, QStringLiteral("Was ist neu")},
        {"QLX=7.3.0.0", UpdateSetup::Serve, 0, QStringLiteral("Ihre Version ist <b>aktuell</b>."), QString()},
        // A later line of the program replaces the text of the earlier one.
        {"QLX=7.4\nQLX=7.2", UpdateSetup::Serve, 1, QStringLiteral("Ihre Version ist <b>aktuell</b>."), QString()},
        {"ABC=9.9", UpdateSetup::Serve, 0,
         QStringLiteral("Das Online-Update unterstützt dieses Programm zur Zeit noch nicht."), QString()},
        {"qlx=9.0<i>x</i>|", UpdateSetup::Serve, 1, QString(), QStringLiteral("neue Version 9.0&lt;i&gt;x&lt;/i&gt;</b>")},
        {"", UpdateSetup::NotFound, 0,
         QStringLiteral("<FONT color=\"clWhite\" bgcolor=\"clRed\"><b> Fehler </b></font> Der Server meldet HTTP-Status "
                        "404 (Not Found)."),
         QString()},
    };
    for (const Case &c : cases) {
        UpdateSetup s;
        s.body = c.body;
        s.mode = c.mode;
        QString msg;
        int id = -1;
        EXPECT_EQ(s.upd.CheckForUpdates(msg, true, id), c.result) << c.body.constData();
        EXPECT_TRUE(msg.startsWith(c.begins)) << msg.toStdString();
        EXPECT_TRUE(msg.contains(c.contains)) << msg.toStdString();
        // A version file without news leaves the message id 0, and LastCheck becomes kNow even
        // when the server fails.
        EXPECT_EQ(id, 0);
        EXPECT_EQ(s.Ini()->ReadDateTime(QString(), QStringLiteral("LastCheck"), 0), kNow) << c.body.constData();
    }
}

TEST(OnlineUpdate, IntervalDecidesWhetherToFetch)
{
    struct Case {
        QString interval;
        int daysAgo;
        bool fetch;
    };
    // aai8Weeks fetches from 56 days on but not at 50; no setting waits at 27 days, and the
    // unknown name fetches at 28. aaiDisabled never fetches, and aai1Year waits at 364.
    const Case cases[] = {{QStringLiteral("aai8Weeks"), 50, false}, {QStringLiteral("aai8Weeks"), 57, true},
                          {QStringLiteral("aai8Weeks"), 56, true},  {QString(), 27, false},
                          {QStringLiteral("unbekannt"), 28, true},  {QStringLiteral("aaiDisabled"), 4000, false},
                          {QStringLiteral("aai1Year"), 364, false}};
    for (const Case &c : cases) {
        UpdateSetup s;
        s.body = "QLX=7.3.0.0";
        if (!c.interval.isEmpty())
            s.Ini()->WriteString(QString(), QStringLiteral("Interval"), c.interval);
        const TDateTime last = kNow - c.daysAgo;
        s.Ini()->WriteDateTime(QString(), QStringLiteral("LastCheck"), last);
        QString msg;
        int id = 0;
        // The served version is current, so the result is 0 whether or not a fetch happened.
        EXPECT_EQ(s.upd.CheckForUpdates(msg, false, id), 0);
        EXPECT_EQ(s.server.requests.size(), c.fetch ? 1 : 0) << c.interval.toStdString() << " " << c.daysAgo;
        // LastCheck moves to kNow only when a fetch happened.
        EXPECT_EQ(s.Ini()->ReadDateTime(QString(), QStringLiteral("LastCheck"), 0), c.fetch ? kNow : last);
    }
}

TEST(OnlineUpdate, NewsOpenTheDialogOnceAndSkipUnreadableDates)
{
    UpdateSetup s;
    s.body = "QLX=7.3.0.0\r\nmsg\r\n10=" + isoDaysAgo(100) + "|<i>Erste</i>\r\n12=" + isoDaysAgo(10) +
             "|Zweite\r\n13=2024-13-45|x\r\n14=" + isoDaysAgo(180) + "|Zu alt\r\n\r\n";
    // Id 12 is above the stored 11, so the automatic check (LastCheck 60 days back, 8 weeks
    // interval) opens the dialog; the listed news still includes id 10.
    s.Ini()->WriteInteger(QString(), QStringLiteral("LastMsgID"), 11);
    s.Ini()->WriteDateTime(QString(), QStringLiteral("LastCheck"), kNow - 60);
    s.Ini()->WriteString(QString(), QStringLiteral("Interval"), QStringLiteral("aai8Weeks"));

    QString shown;
    OnUpdateDialog answer([&](TOnlineUpdateDlg &dlg) { shown = dlg.lInfo->text(); });
    s.upd.Execute(false);
    ASSERT_EQ(answer.Seen, 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("Ihre Version ist <b>aktuell</b>.")));
    EXPECT_TRUE(shown.contains(QStringLiteral("<i>Erste</i>")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Zweite")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Zu alt")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Weitere Neuigkeiten")));
    // The highest listed id, 12, is stored; 13 and 14 do not count.
    EXPECT_EQ(s.Ini()->ReadInteger(QString(), QStringLiteral("LastMsgID"), 0), 12);
    EXPECT_EQ(s.Ini()->ReadDateTime(QString(), QStringLiteral("LastCheck"), 0), kNow);
    EXPECT_EQ(s.Ini()->ReadString(QString(), QStringLiteral("Interval"), QString()), QStringLiteral("aai8Weeks"));

    // Seen news no longer opens the dialog by itself; the message still lists them.
    QString msg;
    int id = 0;
    // Nothing unseen remains, so the result is 0 but the message still ends with the news list.
    EXPECT_EQ(s.upd.CheckForUpdates(msg, true, id), 0);
    EXPECT_EQ(id, 12);
    const QString date12 = DateToStr(DateOf(kNow) - 10);
    EXPECT_TRUE(msg.endsWith(QStringLiteral("<li><b>") + date12 + QStringLiteral("</b><br>Zweite</ul>"))) << msg.toStdString();
}

TEST(OnlineUpdate, FailuresShowOnDemandOnly)
{
    // In both modes the automatic check fetches once, because LastCheck is 100 days back, but
    // shows no dialog.
    for (UpdateSetup::TMode mode : {UpdateSetup::NotFound, UpdateSetup::Silent}) {
        UpdateSetup s;
        s.mode = mode;
        s.Ini()->WriteInteger(QString(), QStringLiteral("LastMsgID"), 5);
        s.Ini()->WriteDateTime(QString(), QStringLiteral("LastCheck"), kNow - 100);
        {
            OnUpdateDialog none([](TOnlineUpdateDlg &) {});
            s.upd.Execute(false);
            EXPECT_EQ(none.Seen, 0);
        }
        EXPECT_EQ(s.server.requests.size(), 1);

        QString wait, shown, initial;
        bool buttonBack = false;
        // On demand, the dialog first shows only the prompt; clicking update replaces it with the
        // converted error and gives the button back with the progress bar hidden.
        OnUpdateDialog answer([&](TOnlineUpdateDlg &dlg) {
            initial = dlg.lInfo->text();
            dlg.btnUpdate->click();
            shown = dlg.lInfo->text();
            buttonBack = dlg.btnUpdate->isEnabled() && dlg.ProgressBar1->isHidden();
        });
        s.upd.Execute(true);
        ASSERT_EQ(answer.Seen, 1);
        EXPECT_EQ(initial, QStringLiteral("<br><br>Bitte klicken Sie auf \"Neue Version suchen\"."));
        EXPECT_TRUE(shown.startsWith(QStringLiteral("<span style=\"color:#ffffff;background-color:#ff0000\"><b> Fehler </b></span> ")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(mode == UpdateSetup::NotFound ? QStringLiteral("HTTP-Status 404")
                                                                 : QStringLiteral("nicht rechtzeitig")));
        EXPECT_TRUE(buttonBack);
        // A failed check leaves the stored message id as it was.
        EXPECT_EQ(s.Ini()->ReadInteger(QString(), QStringLiteral("LastMsgID"), 0), 5);
    }
}

TEST(OnlineUpdate, MakersAddressesGoOverHttps)
{
    // The proxy of https sees the tunnel request: the maker's host is never reached.
    TTinyHttpServer proxy(QList<QByteArray>{QByteArray()});
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.Port()) + "/";
    UpdateSetup s;
    // Declared after s, so it overrides the cleared proxy variable and is undone first.
    EnvScope set({{"https_proxy", proxyUrl.constData()}});
    s.upd.TavroskURLs = true;
    s.upd.TimeoutMs = 500;
    QString msg;
    int id = 0;
    EXPECT_EQ(s.upd.CheckForUpdates(msg, true, id), 0);
    // With TavroskURLs set, the check replaces all three addresses with https ones and fills
    // ##PROG## before fetching.
    EXPECT_EQ(s.upd.UrlVersionFile, QStringLiteral("https://update.tavrosk.example/updates.txt"));
    EXPECT_EQ(s.upd.UrlProgDownload, QStringLiteral("https://www.tavrosk.example/update.php?prog=qlx"));
    EXPECT_EQ(s.upd.UrlProgChanges, QStringLiteral("https://www.tavrosk.example/qlxchg.htm"));
    ASSERT_EQ(proxy.requests.size(), 1);
    EXPECT_TRUE(proxy.requests[0].startsWith("CONNECT update.tavrosk.example:443 ")) << proxy.requests[0].constData();
    // The proxy's empty reply ends the check with an error text and result 0.
    EXPECT_TRUE(msg.contains(QStringLiteral("Fehler")));
}

TEST(OnlineUpdate, FeedbackOfferedOnceAfter112Days)
{
    UpdateSetup s;
    int wishes = 0;
    TRegMasterDlg::SetWishHook([&](TRegMasterDlg &) { ++wishes; });
    // aaiDisabled keeps every Execute below from fetching.
    s.Ini()->WriteString(QString(), QStringLiteral("Interval"), QStringLiteral("aaiDisabled"));
    // First run: the first-use date is written, nothing offered.
    s.upd.Execute(false);
    EXPECT_EQ(s.Ini()->ReadDate(QString(), QStringLiteral("FirstCheck"), 0), DateOf(kNow));
    EXPECT_EQ(wishes, 0);
    s.upd.Clock = [] { return kNow + 112; };
    s.upd.Execute(false);
    EXPECT_EQ(wishes, 0);
    // 112 days after the first use is not enough, 113 is; the second run at 113 offers nothing
    // more, since WishShown is then set.
    s.upd.Clock = [] { return kNow + 113; };
    s.upd.Execute(false);
    s.upd.Execute(false);
    EXPECT_EQ(wishes, 1);
    EXPECT_TRUE(s.Ini()->ReadBool(QString(), QStringLiteral("WishShown"), false));
    EXPECT_TRUE(s.server.requests.isEmpty());
    // The hook is static, so it is cleared before the captured counter goes out of scope.
    TRegMasterDlg::SetWishHook({});
}

TEST(OnlineUpdate, DialogIntervalChoice)
{
    UpdateSetup s;
    s.Ini()->WriteString(QString(), QStringLiteral("Interval"), QStringLiteral("aaiDisabled"));
    s.Ini()->WriteInteger(QString(), QStringLiteral("LastMsgID"), 7);
    OnUpdateDialog keep([](TOnlineUpdateDlg &dlg) {
        EXPECT_TRUE(dlg.cbAutoUpdate->isHidden());
        EXPECT_TRUE(dlg.lDesc->text().contains(QStringLiteral("neue Version von Tavrosk Catalox gibt. Sie verwenden Version 7.3.0.0")));
    });
    // Closing the on-demand dialog while the interval choice stays hidden turns aaiDisabled into
    // aai4Weeks and leaves the message id alone.
    s.upd.Execute(true);
    EXPECT_EQ(s.Ini()->ReadString(QString(), QStringLiteral("Interval"), QString()), QStringLiteral("aai4Weeks"));
    EXPECT_EQ(s.Ini()->ReadInteger(QString(), QStringLiteral("LastMsgID"), 0), 7);

    OnUpdateDialog choose([](TOnlineUpdateDlg &dlg) {
        const int before = dlg.height();
        // Opening the settings hides the link, shows the three-entry choice and makes the dialog
        // taller; the chosen entry is stored when the dialog closes.
        dlg.lSettingsClick();
        EXPECT_TRUE(dlg.lSettings->isHidden());
        EXPECT_FALSE(dlg.cbAutoUpdate->isHidden());
        EXPECT_GT(dlg.height(), before);
        EXPECT_EQ(dlg.cbAutoUpdate->count(), 3);
        dlg.cbAutoUpdate->setCurrentText(QStringLiteral("Ein mal im Jahr"));
    });
    s.upd.Execute(true);
    EXPECT_EQ(s.Ini()->ReadString(QString(), QStringLiteral("Interval"), QString()), QStringLiteral("aai1Year"));
    // The update button was never clicked, so neither run fetched.
    EXPECT_TRUE(s.server.requests.isEmpty());
}

TEST(OnlineUpdate, OnlyWebAndMailLinksLeave)
{
    QStringList opened;
    // The old handler is restored after the loop so later tests open links as before.
    TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &Url) {
        opened << Url.toString();
        return true;
    });
    TOnlineUpdateDlg dlg;
    const QString links[] = {QStringLiteral("file:///etc/passwd"), QStringLiteral("smb://server/share"),
                             QStringLiteral("javascript:alert(1)"), QStringLiteral("/etc/passwd"),
                             QStringLiteral("https://www.tavrosk.example/qlxchg.htm"),
                             QStringLiteral("http://www.tavrosk.example/"), QStringLiteral("mailto:info@tavrosk.example")};
    for (const QString &l : links)
        emit dlg.lInfo->linkActivated(l);
    SetShellOpenHandler(previous);
    // Only http, https and mailto links reach the shell handler; file, smb, javascript and bare
    // paths are dropped.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://www.tavrosk.example/qlxchg.htm"),
                                   QStringLiteral("http://www.tavrosk.example/"),
                                   QStringLiteral("mailto:info@tavrosk.example")}));
}

TEST(OnlineUpdate, MessageFormsBecomeRichText)
{
    struct Case {
        QString in, out;
    };
    // cl-prefixed colour names become hex colours and sizes become points; a colour value with
    // other characters is dropped, leaving a bare span; CRLF becomes <br>.
    const Case cases[] = {
        {QStringLiteral("<FONT color=\"clWhite\" bgcolor=\"clRed\"><b> Fehler </b></font> x"),
         QStringLiteral("<span style=\"color:#ffffff;background-color:#ff0000\"><b> Fehler </b></span> x")},
        {QStringLiteral("<p><font size=\"12\">Die</font></p>"), QStringLiteral("<p><span style=\"font-size:12pt\">Die</span></p>")},
        {QStringLiteral("<font color=clNavy size=11>a</FONT>"), QStringLiteral("<span style=\"color:#000080;font-size:11pt\">a</span>")},
        {QStringLiteral("<font color=\"red;x:url(y)\">a</font>"), QStringLiteral("<span>a</span>")},
        {QStringLiteral("a\r\nb"), QStringLiteral("a<br>b")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateHtmlToRichText(c.in), c.out);
}

TEST(OnlineUpdate, IntervalNames)
{
    for (TAutoUpdateInterval v : {aaiDisabled, aai4Weeks, aai8Weeks, aai1Year})
        EXPECT_EQ(StrToAutoUpdateInterval(AutoUpdateIntervalToStr(v), aai1Year), v);
    EXPECT_EQ(StrToAutoUpdateInterval(QString(), aai8Weeks), aai8Weeks);
    // Names are matched case-sensitively: "aai4weeks" falls back to the default, as an empty name
    // does.
    EXPECT_EQ(StrToAutoUpdateInterval(QStringLiteral("aai4weeks"), aai8Weeks), aai8Weeks);
}
