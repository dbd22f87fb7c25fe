/*
 * Tests HttpGet and the proxy lookup against a local TTinyHttpServer whose handler picks its
 * answer by request path. Each case calls HttpGet and checks Ok together with either Text or the
 * German error message. The failure cases cover HTTP status codes, an oversized body, a server
 * that stays silent, malformed or unsupported addresses and a refused connection. The proxy tests
 * set http_proxy inside an EnvScope. They check that HttpGet then sends its request to the proxy
 * with the full address in the request line, and that ParseProxyList and GetProxyServer pick host
 * and port per protocol, including bracketed IPv6 hosts.
 */
#include "foundation/TavNet.h"

#include "common/EnvScope.h"
#include "common/TinyHttpServer.h"

#include <gtest/gtest.h>

TEST(TavNet, HttpGetAnswersAndFailures)
{
    EnvScope clean(kNoProxy);
    // The handler gets the raw request bytes and returns the raw response bytes; an empty answer
    // makes the server send nothing, which drives the /silent timeout case.
    TTinyHttpServer server([](const QByteArray &Request) -> QByteArray {
        const QByteArray path = TTinyHttpServer::PathOf(Request);
        // /text and /ansi send the same word in two different byte forms, and both are expected to
        // yield the same text.
        if (path == "/text")
            return HttpOk("\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F");
        if (path == "/ansi")
            return HttpOk("gr\xFC\xDF");
        if (path == "/moved")
            return HttpRedirect(QStringLiteral("/text"));
        if (path == "/missing")
            return HttpNotFound();
        if (path == "/error")
            return "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (path == "/large")
            return HttpOk(QByteArray(2000, 'x'));
        return {};  // silent
    });
    struct Case {
        const char *path;
        bool ok;
        QString text;  // the text, or the error
    };
    const Case cases[] = {
        {"/text", true, QStringLiteral("grüß")},
        {"/ansi", true, QStringLiteral("grüß")},
        {"/moved", true, QStringLiteral("grüß")},
        {"/missing", false, QStringLiteral("Der Server meldet HTTP-Status 404 (Not Found).")},
        {"/error", false, QStringLiteral("Der Server meldet HTTP-Status 503 (Service Unavailable).")},
        {"/large", false, QStringLiteral("Die Antwort des Servers ist größer als 1000 Bytes.")},
        {"/silent", false, QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.")},
    };
    for (const Case &c : cases) {
        // The 1000 passed here reappears in the /large error message, which the 2000-byte body
        // triggers; /moved is followed to /text, so a redirect yields the target's text.
        const THttpGetResult r = HttpGet(server.Url(QString::fromLatin1(c.path)), 300, 1000);
        EXPECT_EQ(r.Ok, c.ok) << c.path;
        EXPECT_EQ(c.ok ? r.Text : r.Error, c.text) << c.path;
        if (c.ok) {
            EXPECT_TRUE(r.Error.isEmpty());
        }
    }
}

TEST(TavNet, HttpGetRefusesBadAddressesAndClosedPorts)
{
    EnvScope clean(kNoProxy);
    // Listening on port 0 lets the system pick a free port; the server closes when it leaves the
    // block, so a connection to that port is refused.
    quint16 closedPort = 0;
    {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        closedPort = s.serverPort();
    }
    struct Case {
        QString url, error;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("Die Internetadresse \"\" ist ungültig.")},
        {QStringLiteral("kein Link"), QStringLiteral("Die Internetadresse \"kein Link\" ist ungültig.")},
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort),
         QStringLiteral("Der Server 127.0.0.1 hat die Verbindung abgelehnt.")},
        {QStringLiteral("gopher://127.0.0.1/x"), QStringLiteral("Die Internetadresse \"gopher://127.0.0.1/x\" wird nicht unterstützt.")},
    };
    for (const Case &c : cases) {
        const THttpGetResult r = HttpGet(c.url, 2000);
        EXPECT_FALSE(r.Ok) << c.url.toStdString();
        EXPECT_EQ(r.Error, c.error) << c.url.toStdString();
    }
}

TEST(TavNet, HttpGetTakesTheProxyOfTheAddressScheme)
{
    // The proxy server answers with its one canned response and records each request it receives
    // in requests.
    TTinyHttpServer proxy({HttpOk("via proxy")});
    const QByteArray proxyUrl = "http://127.0.0.1:" + QByteArray::number(proxy.Port()) + "/";
    EnvScope env(kNoProxy);
    // Only plain HTTP has a proxy here: the address is never contacted itself.
    EnvScope set({{"http_proxy", proxyUrl.constData()}});
    const THttpGetResult r = HttpGet(QStringLiteral("http://update.tavrosk.example/updates.txt"));
    EXPECT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.Text, QStringLiteral("via proxy"));
    ASSERT_EQ(proxy.requests.size(), 1);
    // A request sent through a proxy carries the full address in its request line, not just the
    // path.
    EXPECT_TRUE(proxy.requests[0].startsWith("GET http://update.tavrosk.example/updates.txt HTTP/1.1\r\n"));
}

TEST(TavNet, ProxyListsNameHostAndPort)
{
    const struct {
        const char *list;
        const char *protocol;
        const char *server;
        int port;
    } cases[] = {
        {"http=proxy.example:3128;https=secure.example:8443", "https", "secure.example", 8443},
        {"http=proxy.example:3128;https=secure.example:8443", "http", "proxy.example", 3128},
        {"proxy.example:8080", "https", "proxy.example", 8080},
        {"http=proxy.example:3128", "https", "", 0},
        // An IPv6 host keeps its colons; the port is behind the last one.
        {"http=[::1]:3128", "http", "::1", 3128},
        {"https=[fd00::5]:8443;http=[::1]:3128", "https", "fd00::5", 8443},
        {"", "http", "", 0},
    };
    // An entry without a protocol= prefix applies to any protocol, as the third case shows, while
    // a list that names only other protocols gives nothing.
    for (const auto &c : cases) {
        // Starting from "old" and -1 shows that a protocol without a proxy resets the outputs to
        // an empty server and port 0 instead of leaving them unchanged.
        QString server = QStringLiteral("old");
        int port = -1;
        ParseProxyList(QString::fromUtf8(c.list), QString::fromUtf8(c.protocol), server, port);
        EXPECT_EQ(server, QString::fromUtf8(c.server)) << c.list << " " << c.protocol;
        EXPECT_EQ(port, c.port) << c.list << " " << c.protocol;
    }
}

TEST(TavNet, AnIPv6SystemProxyIsNotDropped)
{
    EnvScope env(kNoProxy);
    EnvScope set({{"http_proxy", "http://[::1]:3128/"}});
    QString server;
    int port = 0;
    // The brackets around the host in http_proxy are stripped, leaving the bare IPv6 host.
    GetProxyServer(QStringLiteral("http"), server, port);
    EXPECT_EQ(server, QStringLiteral("::1"));
    EXPECT_EQ(port, 3128);
}
