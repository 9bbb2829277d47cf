#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace vm::test {

// A small HTTP/1.1 peer on 127.0.0.1 (port chosen by the system) that answers each path as told and records every
// request. It runs in the test's thread: the code under test must wait in an event loop, as ours does.
//
//   FakeHttpServer http;                       // listening once constructed; QVERIFY(http.isListening())
//   http.answer("/svc", {200, {{"Content-Type", "text/xml"}}, body});
//   http.url("/svc")                           // http://127.0.0.1:<port>/svc
//   http.requests()                            // what arrived, in order
//
// A path without an answer gets 404.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // Wait before answering.
        int delayMs = 0;
        // Never answer; the connection stays open.
        bool silent = false;
        // >= 0: announce the whole body, send only this many bytes of it, then close.
        int closeAfterBytes = -1;
        // Send the body in pieces of this size, one per event-loop turn (0: all at once).
        int chunkBytes = 0;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    bool isListening() const;
    quint16 port() const;
    QUrl url(const QString& path) const;

    void answer(const QByteArray& path, const Response& response);
    // A body with status 200 and the given content type.
    void answer(const QByteArray& path, const QByteArray& body, const QByteArray& contentType = "text/xml");

    const QList<Request>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& path);

    QTcpServer* m_server;
    QHash<QByteArray, Response> m_responses;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};

} // namespace vm::test

Q_DECLARE_METATYPE(vm::test::FakeHttpServer::Response)
