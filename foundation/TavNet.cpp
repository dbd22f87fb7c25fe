/*
 * Reads the system proxy for http and https into a "proto=host:port" list and parses such a list
 * back for one protocol. HttpGet uses that to set the proxy for one blocking GET. It runs a local
 * event loop until the reply ends, aborting once the received bytes pass the limit. It then turns
 * the outcome into a German error text or the decoded body in a THttpGetResult.
 */
#include "TavNet.h"

#include "platform/rtl/Encoding.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

QString GetProxyInformation()
{
    QStringList entries;
    // The system is asked once per scheme, with a sample URL of that scheme.
    for (const char *scheme : {"http", "https"}) {
        const QString s = QString::fromLatin1(scheme);
        const QNetworkProxyQuery query(QUrl(s + QStringLiteral("://www.tavrosk.example/")));
        for (const QNetworkProxy &p : QNetworkProxyFactory::systemProxyForQuery(query)) {
            // Only the first HTTP proxy that has a host counts; a scheme without one gets no
            // entry.
            if (p.type() == QNetworkProxy::HttpProxy && !p.hostName().isEmpty()) {
                // An IPv6 host goes in brackets: its colons are not the port's.
                const QString host = p.hostName().contains(u':') ? u'[' + p.hostName() + u']' : p.hostName();
                // For example "http=proxy:8080" or "https=[::1]:3128".
                entries << QStringLiteral("%1=%2:%3").arg(s, host).arg(p.port());
                break;
            }
        }
    }
    return entries.join(u';');
}

void ParseProxyList(const QString &List, const QString &Protocol, QString &ProxyServer, int &ProxyPort)
{
    // Cleared first, so every early return means no proxy: empty server, port 0.
    ProxyServer.clear();
    ProxyPort = 0;
    if (List.isEmpty())
        return;
    QString s = List;
    const QString head = Protocol + u'=';
    // Case-blind: for List "HTTP=a:80;https=b:443" and Protocol "https", s becomes "b:443".
    const int p = int(s.indexOf(head, 0, Qt::CaseInsensitive));
    if (p >= 0) {
        s = s.mid(p + head.size());
        const int semi = int(s.indexOf(u';'));
        if (semi >= 0)
            s = s.left(semi);
    } else if (s.contains(u'=') || s.contains(u';')) {
        return;  // a list of other protocols' entries
    }
    // The last colon is the port's: "[::1]:3128" gives server "[::1]" and port 3128, and the
    // brackets are stripped below.
    const int colon = int(s.lastIndexOf(u':'));
    if (colon < 0)
        return;
    bool ok = false;
    const int port = s.mid(colon + 1).toInt(&ok);
    // A port that is not a number gives 0, but the server is kept.
    ProxyPort = ok ? port : 0;
    ProxyServer = s.left(colon);
    if (ProxyServer.startsWith(u'[') && ProxyServer.endsWith(u']'))
        ProxyServer = ProxyServer.mid(1, ProxyServer.size() - 2);
}

void GetProxyServer(const QString &Protocol, QString &ProxyServer, int &ProxyPort)
{
    // Asks the system again on every call.
    ParseProxyList(GetProxyInformation(), Protocol, ProxyServer, ProxyPort);
}

namespace {

// The failures a user meets, in German; the rest as the network layer words them.
QString networkErrorText(QNetworkReply *Reply, const QUrl &Url)
{
    const QString host = Url.host();
    // Other errors keep the network layer's own text.
    switch (Reply->error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Der Server %1 hat die Verbindung abgelehnt.").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Der Server %1 hat die Verbindung vorzeitig geschlossen.").arg(host);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server %1 wurde nicht gefunden. Bitte prüfen Sie die Internetverbindung.").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Die sichere Verbindung zum Server %1 ist fehlgeschlagen.").arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("Der Proxy-Server ist nicht erreichbar (%1).").arg(Reply->errorString());
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Der Proxy-Server verlangt eine Anmeldung.");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Der Server leitet auf eine unsichere Adresse um.");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Der Server leitet zu oft um.");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Die Internetadresse \"%1\" wird nicht unterstützt.").arg(Url.toString());
    default:
        return Reply->errorString();
    }
}

}  // namespace

THttpGetResult HttpGet(const QString &Url, int TimeoutMs, qint64 MaxBytes)
{
    THttpGetResult result;
    const QUrl url(Url);
    // A URL without a host, such as a relative path, is rejected before any request.
    if (Url.isEmpty() || !url.isValid() || url.host().isEmpty()) {
        result.Error = QStringLiteral("Die Internetadresse \"%1\" ist ungültig.").arg(Url);
        return result;
    }
    QNetworkAccessManager nam;
    QString host;
    int port = 0;
    // The scheme is lower-cased to match the "http" and "https" entries. Any other scheme finds
    // none and goes direct.
    GetProxyServer(url.scheme().toLower(), host, port);
    // NoProxy is set explicitly so that the application-wide default proxy is not used.
    nam.setProxy(host.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy)
                                : QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)));
    QNetworkRequest req{url};
    req.setTransferTimeout(TimeoutMs);  // a stalled server must not hold the program
    QNetworkReply *reply = nam.get(req);
    bool tooLarge = false;
    // reply is the context object, so the connection ends with the reply. tooLarge keeps the abort
    // to a single call.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64) {
        if (received > MaxBytes && !tooLarge) {
            tooLarge = true;
            // The abort ends the reply as cancelled, which is why tooLarge is checked before the
            // cancel case below.
            reply->abort();
        }
    });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished has emitted finished, so the loop would never quit.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // 0 when no HTTP response arrived.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString tooLargeText = QStringLiteral("Die Antwort des Servers ist größer als %1 Bytes.").arg(MaxBytes);
    if (tooLarge) {
        result.Error = tooLargeText;
    } else if (status != 0 && (status < 200 || status > 299)) {
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.Error = QStringLiteral("Der Server meldet HTTP-Status %1 (%2).").arg(status).arg(reason);
    } else if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // The transfer time-out ends the reply as cancelled.
        result.Error = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    } else if (error != QNetworkReply::NoError) {
        result.Error = networkErrorText(reply, url);
    } else {
        const QByteArray body = reply->readAll();
        // Checked again on the whole body.
        if (body.size() > MaxBytes) {
            result.Error = tooLargeText;
        } else {
            result.Text = DecodeTextBytes(body);
            result.Ok = true;
        }
    }
    // Freed before the manager ends.
    delete reply;
    return result;
}
