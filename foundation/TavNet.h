// The system's proxy for the program's web requests.
#pragma once

#include <QString>

// "http=host:port;https=host:port" for the protocols with a proxy; empty for
// direct access.
QString GetProxyInformation();
// The proxy for one protocol from a proxy list: "proto=host:port;..." or a
// single "host:port" for all protocols.
void ParseProxyList(const QString &List, const QString &Protocol, QString &ProxyServer, int &ProxyPort);
void GetProxyServer(const QString &Protocol, QString &ProxyServer, int &ProxyPort);
