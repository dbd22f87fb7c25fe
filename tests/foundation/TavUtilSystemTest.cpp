/*
 * Checks system helpers: proxy server and port from a list or from the environment, locale
 * variables mapped to a language ID, version and processor mapping, the debug flag stored under a
 * registry key, and TStrSplitter.
 */
#include "foundation/Registry.h"
#include "foundation/TavNet.h"
#include "foundation/TavUtilSystem.h"
#include "foundation/WindowsVersionInfo.h"

#include "common/EnvScope.h"
#include "common/TempHome.h"

#include <gtest/gtest.h>

namespace {


}  // namespace

TEST(TavUtilSystem, ProxyLists)
{
    struct Case {
        const char *list, *protocol, *server;
        int port;
    };
    // Entries have the form "protocol=host:port" and are split by ';'. A list without "=" serves
    // every protocol. A non-numeric port gives 0 but keeps the server. A missing port, or no entry
    // for the protocol, gives an empty server and port 0.
    const Case cases[] = {
        {"http=web:8080;ftp=files:21", "http", "web", 8080},
        {"http=web:8080;ftp=files:21", "ftp", "files", 21},
        {"proxy.local:3128", "https", "proxy.local", 3128},
        {"http=web:abc", "http", "web", 0},
        {"http=web", "http", "", 0},
        {"ftp=files:21", "http", "", 0},
        {"", "http", "", 0},
    };
    for (const Case &c : cases) {
        // The start values differ from every expected result, so each case proves both outputs are
        // written.
        QString server = QStringLiteral("x");
        int port = -1;
        ParseProxyList(QString::fromLatin1(c.list), QString::fromLatin1(c.protocol), server, port);
        EXPECT_EQ(server, QString::fromLatin1(c.server)) << c.list << " " << c.protocol;
        EXPECT_EQ(port, c.port) << c.list << " " << c.protocol;
    }
}

TEST(TavUtilSystem, ProxyFromTheEnvironment)
{
    EnvScope clean(kNoProxy);
    QString server;
    int port = -1;
    GetProxyServer(QStringLiteral("http"), server, port);
    EXPECT_EQ(server, QString());
    EXPECT_EQ(port, 0);
    EnvScope proxy({{"http_proxy", "http://proxy.local:3128/"}});
    GetProxyServer(QStringLiteral("http"), server, port);
    EXPECT_EQ(server, QStringLiteral("proxy.local"));
    EXPECT_EQ(port, 3128);
}

TEST(TavUtilSystem, Language)
{
    struct Case {
        const char *all, *messages, *lang, *id;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so the last case reads "C.UTF-8". de_BE
    // gets the same ID as de_DE.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "0407"}, {nullptr, nullptr, "de_CH.UTF-8", "0807"},
        {nullptr, nullptr, "de_AT", "0c07"},       {nullptr, nullptr, "de_LU.UTF-8", "1007"},
        {nullptr, nullptr, "de_LI.UTF-8", "1407"}, {nullptr, nullptr, "de_BE.UTF-8", "0407"},
        {nullptr, nullptr, "en_US.UTF-8", "0409"}, {nullptr, "de_AT.UTF-8", "en_US.UTF-8", "0c07"},
        {"C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", "0409"},
    };
    for (const Case &c : cases) {
        EnvScope env({{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}});
        EXPECT_EQ(GetWindowsLanguage(LOCALE_ILANGUAGE), QString::fromLatin1(c.id)) << c.lang;
    }
    EXPECT_TRUE(IsGermanWin(QStringLiteral("0C07")));
    EXPECT_FALSE(IsGermanWin(QStringLiteral("0409")));
}

TEST(TavUtilSystem, VersionAndDeveloperMode)
{
    QString name;
    // Here GetWindowsVersion reports wvWindowsNewer and takes the name from QSysInfo.
    EXPECT_EQ(GetWindowsVersion(name), TWindowsVersion::wvWindowsNewer);
    EXPECT_EQ(name, QSysInfo::prettyProductName());
    EXPECT_EQ(WindowsVersionToStr(TWindowsVersion::wvWindows8), QStringLiteral("wvWindows8"));
    EXPECT_EQ(WindowsVersionOf(TWindowsVersions::wvWinLHS), TWindowsVersion::wvWinVista);
    EXPECT_EQ(WindowsVersionOf(TWindowsVersions::wvWinServer2008R2), TWindowsVersion::wvWinServer2008);
    EXPECT_EQ(ProcessorArchitectureOf(QStringLiteral("x86_64")), pax64);
    EXPECT_EQ(AppAndVer(QStringLiteral("Catalox"), QString()), QStringLiteral("Catalox"));

    TTempHome home;
    EXPECT_FALSE(IsTavDebug(false, false));
    {
        TRegistryIniFile reg(QStringLiteral("Software\\Tavrosk"));
        reg.WriteBool(QString(), QStringLiteral("Debug"), true);
    }
    EXPECT_TRUE(IsTavDebug(false, false));
    EXPECT_FALSE(IsTavDebug(true, false));  // no development environment here
}

TEST(TavUtilSystem, Splitter)
{
    // Each "--" splits, so "a--b----c" gives a, b, an empty part and c. Parts count from 0, and
    // one out of range is empty.
    TStrSplitter s(QStringLiteral("a--b----c"), QStringLiteral("--"));
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Part(2), QString());
    EXPECT_EQ(s.Part(3), QStringLiteral("c"));
    EXPECT_EQ(s.Part(9), QString());
    TStrSplitter one(QStringLiteral("abc"), QStringLiteral(";"));
    EXPECT_EQ(one.Part(0), QStringLiteral("abc"));
    // PosEx is 1-based and starts at its third argument: searching from 3 in "abcb", the next "b"
    // is at 4.
    EXPECT_EQ(TStrSplitter::PosEx(QStringLiteral("b"), QStringLiteral("abcb"), 3), 4);
}

