#include "foundation/RegMaster.h"
#include "foundation/Registry.h"
#include "foundation/TavUtilShell.h"

#include "common/EnvScope.h"
#include "common/TempHome.h"
#include "common/TinyHttpServer.h"

#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using TinyServer = TTinyHttpServer;

// Four key=value lines joined by CRLF; the tests expect Street and City as address lines and Phone
// and Fax as phone lines when the form gave none.
const QByteArray kContact = "Street=Hauptstr. 1\r\nCity=Berlin\r\nPhone=123\r\nFax=456";

// The fields are set before Loaded so that whatever Loaded derives sees them; the same object is
// returned.
TRegMasterDlg *catalox(TRegMasterDlg &a)
{
    a.ProductPrefix = QStringLiteral("Tavrosk");
    a.ProductName = QStringLiteral("Catalox");
    a.Version = QStringLiteral("7.3");
    a.ProgID = QStringLiteral("QLX");
    a.VendorID = QStringLiteral("Tavrosk");
    a.Loaded();
    return &a;
}

}  // namespace

TEST(RegMaster, NamesKeysAndFacts)
{
    TTempHome home;
    TRegMasterDlg a;
    catalox(a);
    EXPECT_EQ(a.AppName(), QStringLiteral("Tavrosk Catalox"));
    EXPECT_EQ(a.AppAndVer(), QStringLiteral("Tavrosk Catalox 7.3"));
    EXPECT_EQ(a.RegMainKey(), QStringLiteral("Software\\Tavrosk\\Catalox"));
    EXPECT_EQ(a.SubDirDocSettings(), QStringLiteral("Tavrosk/Catalox"));
    EXPECT_EQ(a.AppAndFileName(QStringLiteral("/home/u/Liste.ctlx")), QStringLiteral("Liste - Tavrosk Catalox 7.3"));
    // The settings file lies under the temporary home's config directory, on the same sub path as
    // SubDirDocSettings.
    EXPECT_EQ(a.GetIniName(), home.Config() + QStringLiteral("/Tavrosk/Catalox/Settings.ini"));
    EXPECT_EQ(a.Homepage, TavroskMaker::Homepage);

    // GetAppInfo appends to the text it is given, so the leading "X\r\n" must stay in front.
    QString s = QStringLiteral("X\r\n");
    a.GetAppInfo(s);
    EXPECT_EQ(s, QStringLiteral("X\r\nApp=Tavrosk Catalox\r\nVer=7.3\r\nDir=") + ParamStr(0) +
                     QStringLiteral("\r\nWin=") + QSysInfo::prettyProductName() + QStringLiteral("\r\n"));

    // Without ProductPrefix the app name is the product name alone, with no leading space.
    TRegMasterDlg bare;
    bare.ProductName = QStringLiteral("Catalox");
    EXPECT_EQ(bare.AppName(), QStringLiteral("Catalox"));

    {
        // Each store lives only inside its own block, which ends before the value is read back.
        auto store = a.CreateRegistryCommon(QStringLiteral("UpdateCheck"));
        store->WriteString(QString(), QStringLiteral("LastCheck"), QStringLiteral("x"));
    }
    TRegistry reg;
    // The common store lies under Software\<vendor>\Common\<ProgID>, apart from the main key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Tavrosk\\Common\\QLX\\UpdateCheck")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("LastCheck")), QStringLiteral("x"));
    {
        auto store = a.CreateRegistryMain(QStringLiteral("Sub"));
        store->WriteString(QString(), QStringLiteral("K"), QStringLiteral("m"));
    }
    // A leading backslash makes the path absolute, whatever key was open before.
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Tavrosk\\Catalox\\Sub")));
}

TEST(RegMaster, CopyrightYearAuto)
{
    const QString y = QString::number(QDate::currentDate().year());
    struct Case {
        QString stored, expected;
    };
    // A stored range keeps its start and ends at the current year, a single earlier year becomes a
    // range, and the current year alone stays unchanged.
    const Case cases[] = {{QStringLiteral("2001-2010"), QStringLiteral("2001-") + y},
                          {QStringLiteral("2001"), QStringLiteral("2001-") + y},
                          {y, y}};
    for (const Case &c : cases) {
        TRegMasterDlg a;
        a.CopyrightYear = c.stored;
        a.CopyrightYearAuto = true;
        a.Loaded();
        EXPECT_EQ(a.CopyrightYear, c.expected);
    }
}

TEST(RegMaster, ContactFetch)
{
    EnvScope clean(kNoProxy);
    TRegMasterDlg a;
    catalox(a);
    // The answers are served in the listed order: a 404 for the first request, the contact data
    // for the second.
    TinyServer server({HttpNotFound(), HttpOk(kContact)});
    a.ContacDataURL = server.Url(QStringLiteral("/contact.ini"));
    // This line stands for one entered by the form; the fetched Phone and Fax must not replace it.
    a.TelFax.Add(QStringLiteral("Tel: eigene"));

    a.LoadContactOnline();
    EXPECT_EQ(a.Adresse.ToQStringList(), QStringList{TRegMasterDlg::SContactFallback});
    EXPECT_FALSE(a.LoadContactOnlineDone);

    a.LoadContactOnline();  // asks again after a failure
    // The address is Street and City followed by one empty entry.
    EXPECT_EQ(a.Adresse.ToQStringList(), (QStringList{QStringLiteral("Hauptstr. 1"), QStringLiteral("Berlin"), QString()}));
    EXPECT_EQ(a.TelFax.ToQStringList(), QStringList{QStringLiteral("Tel: eigene")});  // set by the form: kept
    EXPECT_TRUE(a.LoadContactOnlineDone);
    a.LoadContactOnline();
    // Two requests in all: the 404 and the success; the third call sends none.
    EXPECT_EQ(server.requests.size(), 2);  // no request after a success
    EXPECT_TRUE(server.requests[0].startsWith("GET /contact.ini HTTP/1.1\r\n"));
}

TEST(RegMaster, ContactFetchFollowsRedirectsAndFillsPhoneLines)
{
    EnvScope clean(kNoProxy);
    TinyServer server(QList<QByteArray>{});
    TinyServer target({HttpOk(kContact)});
    // The redirect's only answer points at the target, so a single call must follow it there and
    // fetch once.
    TinyServer redirect({HttpRedirect(target.Url(QStringLiteral("/c.ini")))});
    TRegMasterDlg a;
    catalox(a);
    // With IsGerman false the phone lines get English labels; TelFax is empty here, so they are
    // filled from the fetched data.
    a.IsGerman = false;
    a.ContacDataURL = redirect.Url(QStringLiteral("/contact.ini"));
    a.LoadContactOnline();
    EXPECT_TRUE(a.LoadContactOnlineDone);
    EXPECT_EQ(target.requests.size(), 1);
    EXPECT_EQ(a.TelFax.ToQStringList(), (QStringList{QStringLiteral("Phone: 123"), QStringLiteral("Fax: 456")}));
}

TEST(RegMaster, ContactFetchFailures)
{
    EnvScope clean(kNoProxy);
    quint16 closedPort = 0;
    {
        QTcpServer s;
        // Port 0 picks a free port; the server closes at the end of the block, so nothing listens
        // on closedPort afterwards.
        s.listen(QHostAddress::LocalHost, 0);
        closedPort = s.serverPort();
    }
    TinyServer silent({QByteArray()});
    // Three failures: a port with no listener, an empty answer and a 70 KiB body; each must end
    // with the fallback address.
    QByteArray huge = HttpOk(QByteArray(70 * 1024, 'x'));
    TinyServer large({huge});
    const QString urls[] = {QStringLiteral("http://127.0.0.1:%1/c.ini").arg(closedPort), silent.Url(QStringLiteral("/c.ini")),
                            large.Url(QStringLiteral("/c.ini"))};
    for (const QString &url : urls) {
        TRegMasterDlg a;
        catalox(a);
        // A short timeout keeps the silent server from holding up the loop.
        a.ContactTimeoutMs = 500;
        a.ContacDataURL = url;
        a.LoadContactOnline();
        EXPECT_EQ(a.Adresse.ToQStringList(), QStringList{TRegMasterDlg::SContactFallback}) << url.toStdString();
        EXPECT_FALSE(a.LoadContactOnlineDone);
    }
}

TEST(RegMaster, ContactFetchGoesThroughTheProxy)
{
    TinyServer proxy({HttpOk(kContact)});
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.Port()) + "/";
    EnvScope env(kNoProxy);
    EnvScope set({{"http_proxy", proxyUrl.constData()}});
    TRegMasterDlg a;
    catalox(a);
    // The address itself is never contacted: the proxy answers.
    a.ContacDataURL = QStringLiteral("http://contact.tavrosk.example/contact.ini");
    a.LoadContactOnline();
    ASSERT_EQ(proxy.requests.size(), 1);
    // Through a proxy the request line carries the full absolute URL instead of only the path.
    EXPECT_TRUE(proxy.requests[0].startsWith("GET http://contact.tavrosk.example/contact.ini HTTP/1.1\r\n"));
    EXPECT_TRUE(a.LoadContactOnlineDone);
}
