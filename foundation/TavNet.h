// The system's proxy and the one GET of the program's web requests.
#pragma once

#include <QString>

// "http=host:port;https=host:port" for the protocols with a proxy (an IPv6
// host in brackets); empty for direct access.
QString GetProxyInformation();
// The proxy for one protocol from a proxy list: "proto=host:port;..." or a
// single "host:port" for all protocols.
void ParseProxyList(const QString &List, const QString &Protocol, QString &ProxyServer, int &ProxyPort);
void GetProxyServer(const QString &Protocol, QString &ProxyServer, int &ProxyPort);

// The text of a reply, or why there is none.
struct THttpGetResult {
    bool Ok = false;
    QString Text;   // the body as text (byte-order mark or UTF-8, else ANSI)
    QString Error;  // German, for the user
};

constexpr int HttpDefaultTimeoutMs = 15000;
constexpr qint64 HttpDefaultMaxBytes = 1024 * 1024;

// GETs Url through the system proxy of its scheme (none: direct), following
// redirects but never from HTTPS to HTTP. Blocks in a local event loop that
// leaves out user input; gives up when no data arrives for TimeoutMs. Fails
// for a status outside 2xx and for a body over MaxBytes.
THttpGetResult HttpGet(const QString &Url, int TimeoutMs = HttpDefaultTimeoutMs, qint64 MaxBytes = HttpDefaultMaxBytes);
