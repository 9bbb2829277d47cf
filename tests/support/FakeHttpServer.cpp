#include "tests/support/FakeHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vm::test {

namespace {

// Maps the statuses tests use to their standard reason phrase; any other code gets the filler
// "Status", so the status line stays well formed.
QByteArray reasonOf(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// Writes the first size bytes, then calls itself again with the rest on a 1 ms timer, so each
// piece leaves in a separate event-loop turn. For example, 10 bytes with size 4 go out as 4, 4 and
// 2, and the connection closes after the last piece.
void sendChunks(QPointer<QTcpSocket> socket, QByteArray rest, int size) {
    if (!socket)
        return;
    socket->write(rest.left(size));
    rest.remove(0, size);
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    // The timer's context is the socket, so deleting the socket also cancels the pending call; the
    // QPointer check covers the same case.
    QTimer::singleShot(1, socket, [socket, rest, size] { sendChunks(socket, rest, size); });
}

} // namespace

// Port 0 lets the system choose; a failed listen shows only through isListening.
FakeHttpServer::FakeHttpServer(QObject* parent) : QObject(parent), m_server(new QTcpServer(this)) {
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onConnection);
}

FakeHttpServer::~FakeHttpServer() = default;

bool FakeHttpServer::isListening() const {
    return m_server->isListening();
}

quint16 FakeHttpServer::port() const {
    return m_server->serverPort();
}

QUrl FakeHttpServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path));
}

// A later answer for the same path replaces the earlier one, since QHash::insert overwrites.
void FakeHttpServer::answer(const QByteArray& path, const Response& response) {
    m_responses.insert(path, response);
}

void FakeHttpServer::answer(const QByteArray& path, const QByteArray& body, const QByteArray& contentType) {
    Response r;
    r.headers = {{"Content-Type", contentType}};
    r.body = body;
    answer(path, r);
}

void FakeHttpServer::onConnection() {
    // Takes every pending connection in one pass rather than one per signal.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The buffer is dropped on disconnect, and the socket is deleted later because it is
            // still emitting the signal.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

// operator[] creates an empty buffer for a socket seen for the first time.
void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    // Returns until the blank line that ends the head has arrived; the bytes stay buffered for the
    // next readyRead.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splits on LF only; trimmed removes the CR left on each line.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Request request;
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unparsable Content-Length counts as 0. With the head ending at 40 and a length
    // of 5, 49 bytes must be buffered (40 + 4 + 5).
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headEnd + 4 + length)
        return;
    request.body = buffer.mid(headEnd + 4, length);
    // Clearing lets a second request on the same connection start fresh; any bytes past the body
    // are dropped with it.
    buffer.clear();
    m_requests.append(request);
    respond(socket, request.path);
}

void FakeHttpServer::respond(QTcpSocket* socket, const QByteArray& path) {
    Response r;
    // The lookup uses the path exactly as sent, query string included.
    if (m_responses.contains(path)) {
        r = m_responses.value(path);
    } else {
        r.status = 404;
        r.body = "not found";
    }
    // A silent response writes nothing and leaves the connection open.
    if (r.silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonOf(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    // Content-Length gives the full body even when closeAfterBytes trims what is sent, so the
    // client sees a short read.
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
    const QByteArray body = r.closeAfterBytes >= 0 ? r.body.left(r.closeAfterBytes) : r.body;
    QPointer<QTcpSocket> guarded(socket);
    // Without chunkBytes the whole body is one piece; qMax keeps the size at 1 or more.
    const int chunk = r.chunkBytes > 0 ? r.chunkBytes : int(qMax<qsizetype>(1, body.size()));
    // A delayMs of 0 still puts the write off to a later event-loop turn.
    QTimer::singleShot(r.delayMs, socket, [guarded, head, body, chunk] {
        if (!guarded)
            return;
        guarded->write(head);
        // An empty body needs no pieces: the head is written and the connection closed at once.
        if (body.isEmpty())
            guarded->disconnectFromHost();
        else
            sendChunks(guarded, body, chunk);
    });
}

} // namespace vm::test
