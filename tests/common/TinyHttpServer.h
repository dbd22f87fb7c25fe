// A small web server on 127.0.0.1 for tests: answers each request with the
// next scripted reply or what a handler makes of it; an empty reply reads the
// request and stays silent. Lives on the calling thread: a blocking GET there
// serves it through its own event loop.
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class TTinyHttpServer {
public:
    using THandler = std::function<QByteArray(const QByteArray &Request)>;

    explicit TTinyHttpServer(QList<QByteArray> Replies) : m_replies(std::move(Replies)) { start(); }
    explicit TTinyHttpServer(THandler Handler) : m_handler(std::move(Handler)) { start(); }

    quint16 Port() const { return m_server.serverPort(); }
    QString Url(const QString &Path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(Path); }
    // The path of a request's first line.
    static QByteArray PathOf(const QByteArray &Request)
    {
        const QList<QByteArray> parts = Request.left(Request.indexOf("\r\n")).split(' ');
        return parts.size() >= 2 ? parts[1] : QByteArray();
    }

    QList<QByteArray> requests;

private:
    void start()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    if (!m_buffer[s].contains("\r\n\r\n"))
                        return;
                    const QByteArray request = m_buffer.take(s);
                    requests << request;
                    QByteArray reply;
                    if (m_handler)
                        reply = m_handler(request);
                    else if (!m_replies.isEmpty())
                        reply = m_replies.takeFirst();
                    if (!reply.isEmpty()) {
                        s->write(reply);
                        s->disconnectFromHost();
                    }
                });
            }
        });
    }

    QTcpServer m_server;
    QList<QByteArray> m_replies;
    THandler m_handler;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

// Replies of the test servers.
inline QByteArray HttpOk(const QByteArray &Body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(Body.size()) +
           "\r\nConnection: close\r\n\r\n" + Body;
}
inline QByteArray HttpRedirect(const QString &Location)
{
    return "HTTP/1.1 302 Found\r\nLocation: " + Location.toLatin1() + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
inline QByteArray HttpNotFound()
{
    return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}
