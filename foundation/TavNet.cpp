#include "TavNet.h"

#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

QString GetProxyInformation()
{
    QStringList entries;
    for (const char *scheme : {"http", "https"}) {
        const QString s = QString::fromLatin1(scheme);
        const QNetworkProxyQuery query(QUrl(s + QStringLiteral("://www.tavrosk.example/")));
        for (const QNetworkProxy &p : QNetworkProxyFactory::systemProxyForQuery(query)) {
            if (p.type() == QNetworkProxy::HttpProxy && !p.hostName().isEmpty()) {
                entries << QStringLiteral("%1=%2:%3").arg(s, p.hostName()).arg(p.port());
                break;
            }
        }
    }
    return entries.join(u';');
}

void ParseProxyList(const QString &List, const QString &Protocol, QString &ProxyServer, int &ProxyPort)
{
    ProxyServer.clear();
    ProxyPort = 0;
    if (List.isEmpty())
        return;
    QString s = List;
    const QString head = Protocol + u'=';
    const int p = int(s.indexOf(head, 0, Qt::CaseInsensitive));
    if (p >= 0) {
        s = s.mid(p + head.size());
        const int semi = int(s.indexOf(u';'));
        if (semi >= 0)
            s = s.left(semi);
    } else if (s.contains(u'=') || s.contains(u';')) {
        return;  // a list of other protocols' entries
    }
    const int colon = int(s.indexOf(u':'));
    if (colon < 0)
        return;
    bool ok = false;
    const int port = s.mid(colon + 1).toInt(&ok);
    ProxyPort = ok ? port : 0;
    ProxyServer = s.left(colon);
}

void GetProxyServer(const QString &Protocol, QString &ProxyServer, int &ProxyPort)
{
    ParseProxyList(GetProxyInformation(), Protocol, ProxyServer, ProxyPort);
}
