/*
 * Runs a scripted SMTP server for tests. SmtpResponder starts a QThread, moves a QTcpServer
 * subclass onto it, and waits until that server listens on a free loopback port. Each accepted
 * socket gets an SmtpSession, which reads CRLF lines and answers as the script says through a
 * small state machine: ordinary commands, the two AUTH LOGIN steps, and the message text. Every
 * session reports what it sees through SmtpResponder::update, which changes the shared record
 * under the mutex and wakes any waiter. This lets the test thread call record() or block in
 * waitForSessionsEnded while sessions run on the server thread.
 */
#include "tests/support/SmtpResponder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

namespace vm::test {

// One client's dialogue, living on the responder's thread.
class SmtpSession : public QObject {
public:
    // The descriptor was already accepted by the server. The connection is counted before anything
    // else happens, so a session that is closed at once is still counted and can later be matched
    // by one sessionsEnded.
    SmtpSession(qintptr descriptor, const SmtpResponder::Script& script, SmtpResponder* owner, QObject* parent)
        : QObject(parent), m_script(script), m_owner(owner), m_socket(new QSslSocket(this)) {
        m_socket->setSocketDescriptor(descriptor);
        m_owner->update([](SmtpResponder::Record& r) { ++r.connections; });
        connect(m_socket, &QSslSocket::readyRead, this, &SmtpSession::readLines);
        connect(m_socket, &QSslSocket::disconnected, this, &SmtpSession::ended);
        // encrypted fires only after the handshake started by startTls succeeds, so tls means the
        // dialogue really went on encrypted, not just that STARTTLS got a 220.
        connect(m_socket, &QSslSocket::encrypted, this,
                [this] { m_owner->update([](SmtpResponder::Record& r) { r.tls = true; }); });
        if (m_script.closeAfterConnect) {
            m_socket->disconnectFromHost();
        } else if (m_script.silent) {
            // A silent session still reads and records every line; only reply() is muted through
            // m_quiet.
            m_quiet = true;
        } else {
            reply(m_script.greeting);
        }
    }

private:
    enum class Waiting { Command, AuthUser, AuthPassword, Data };

    // The m_ended flag counts each session once, because closeInData calls this directly right
    // after abort(), which may also emit disconnected. deleteLater is used because this runs from
    // the socket's own signal.
    void ended() {
        if (!m_ended) {
            m_ended = true;
            m_owner->update([](SmtpResponder::Record& r) { ++r.sessionsEnded; });
        }
        deleteLater();
    }

    void reply(const QByteArray& line) {
        if (!m_quiet) {
            m_socket->write(line + "\r\n");
        }
    }

    // readLine keeps the line terminator, so it is cut off (CRLF or a lone LF) before "." and the
    // verbs are compared. An incomplete line stays buffered until its end arrives.
    void readLines() {
        while (m_socket->canReadLine()) {
            QByteArray line = m_socket->readLine();
            line.chop(line.endsWith("\r\n") ? 2 : (line.endsWith('\n') ? 1 : 0));
            handle(line);
        }
    }

    void handle(const QByteArray& line) {
        switch (m_waiting) {
        // Dot-stuffing is undone here: a received ".." is stored as "." and ".x" as "x". Only the
        // bare "." line ends the text; it is not stored in data.
        case Waiting::Data:
            if (line == ".") {
                m_waiting = Waiting::Command;
                reply(m_script.endOfDataReply);
            } else {
                // The drop happens on the first text line, not on DATA itself, so the client has
                // already seen the 354.
                if (m_script.closeInData) {
                    m_socket->abort();
                    ended();
                    return;
                }
                const QByteArray text = line.startsWith('.') ? line.mid(1) : line;
                m_owner->update([&](SmtpResponder::Record& r) { r.data += text + "\r\n"; });
            }
            return;
        // AUTH LOGIN lines are stored both as sent and base64-decoded. They never reach commands,
        // because the switch returns before the command path.
        case Waiting::AuthUser:
            m_owner->update([&](SmtpResponder::Record& r) {
                r.authUserBase64 = line;
                r.authUser = QByteArray::fromBase64(line);
            });
            m_waiting = Waiting::AuthPassword;
            reply("334 UGFzc3dvcmQ6");
            return;
        case Waiting::AuthPassword:
            m_owner->update([&](SmtpResponder::Record& r) {
                r.authPasswordBase64 = line;
                r.authPassword = QByteArray::fromBase64(line);
            });
            m_waiting = Waiting::Command;
            reply(m_script.authReply);
            return;
        case Waiting::Command:
            break;
        }
        // Each command line is recorded before it is answered, including lines that are later
        // refused or muted.
        m_owner->update([&](SmtpResponder::Record& r) { r.commands.append(line); });
        const QByteArrayList words = line.split(' ');
        const QByteArray verb = words.value(0).toUpper();
        // m_quiet is set before the verb is handled, so the matching command gets no reply, and
        // neither does anything after it; recording continues.
        if (!m_script.silentFrom.isEmpty() && verb == m_script.silentFrom) {
            m_quiet = true;
        }
        if (verb == "EHLO") {
            if (m_script.ehloRefused) {
                reply("502 5.5.2 Error: command not recognized");
                return;
            }
            // Multi-line EHLO reply: every line but the last starts with "250-". For example, the
            // default script gives "250-localhost" and then "250 AUTH LOGIN PLAIN". STARTTLS is
            // left out once the socket is encrypted.
            QByteArrayList lines{"localhost"};
            for (const QByteArray& e : m_script.extensions) {
                if (!(e == "STARTTLS" && m_socket->isEncrypted())) {
                    lines.append(e);
                }
            }
            for (qsizetype i = 0; i < lines.size(); ++i) {
                reply((i + 1 < lines.size() ? "250-" : "250 ") + lines[i]);
            }
        } else if (verb == "HELO") {
            reply(m_script.heloRefused ? "502 5.5.2 Error: command not recognized" : "250 localhost");
        } else if (verb == "STARTTLS") {
            reply(m_script.startTlsReply);
            // The 220 is written before the handshake begins; startTls flushes it so the client
            // reads it in plain text.
            if (m_script.startTlsReply.startsWith("220")) {
                startTls();
            }
        } else if (verb == "AUTH") {
            if (words.value(1).toUpper() != "LOGIN") {
                reply("504 5.5.4 Unrecognized authentication type");
            } else if (words.size() > 2) {
                m_waiting = Waiting::AuthUser; // the account came with the command
                handle(words[2]);
            } else {
                m_waiting = Waiting::AuthUser;
                reply("334 VXNlcm5hbWU6");
            }
        } else if (verb == "MAIL") {
            reply(m_script.mailReply);
        } else if (verb == "RCPT") {
            // The address lies between the first '<' and the last '>'. For example, "RCPT
            // TO:<a@b>" looks up "a@b" in rcptReplies. Without brackets an empty address is looked
            // up, which falls back to 250 unless the script maps it.
            const qsizetype open = line.indexOf('<');
            const qsizetype close = line.lastIndexOf('>');
            const QByteArray address = open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
            reply(m_script.rcptReplies.value(address, "250 2.1.5 OK"));
        } else if (verb == "DATA") {
            reply(m_script.dataReply);
            // Only a 354 reply switches to text mode. After any other reply the following lines
            // are handled as commands.
            if (m_script.dataReply.startsWith("354")) {
                m_waiting = Waiting::Data;
            }
        } else if (verb == "RSET" || verb == "NOOP") {
            reply("250 2.0.0 OK");
        } else if (verb == "QUIT") {
            reply("221 2.0.0 Bye");
            m_socket->disconnectFromHost();
        } else {
            reply("502 5.5.2 Error: command not recognized");
        }
    }

    void startTls() {
        QFile certFile(m_script.certificateFile);
        QFile keyFile(m_script.keyFile);
        // If the PEM files cannot be read, the 220 has already gone out, so the only way left is
        // to drop the connection.
        if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
            qWarning("SmtpResponder: STARTTLS accepted without a certificate");
            m_socket->abort();
            return;
        }
        m_socket->setLocalCertificate(QSslCertificate(certFile.readAll(), QSsl::Pem));
        m_socket->setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
        m_socket->flush();
        m_socket->startServerEncryption();
    }

    SmtpResponder::Script m_script;
    SmtpResponder* m_owner;
    QSslSocket* m_socket;
    Waiting m_waiting = Waiting::Command;
    bool m_quiet = false;
    bool m_ended = false;
};

class SmtpResponderServer : public QTcpServer {
public:
    SmtpResponderServer(const SmtpResponder::Script& script, SmtpResponder* owner) : m_script(script), m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        // Sessions are children of the server, so any still alive are destroyed when the server is
        // deleted on its thread.
        new SmtpSession(descriptor, m_script, m_owner, this); // deleted with the server at the latest
    }

private:
    SmtpResponder::Script m_script;
    SmtpResponder* m_owner;
};

// The server is created here and moved before the thread starts. listen runs on the server's
// thread, and the blocking call waits for it, so port() is valid when the constructor returns.
// Port 0 lets the system choose a free one.
SmtpResponder::SmtpResponder(const Script& script) : m_script(script), m_thread(new QThread) {
    m_server = new SmtpResponderServer(m_script, this);
    m_server->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        m_server,
        [this] {
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// The server, with its sessions, is deleted on its own thread before that thread's event loop is
// stopped and joined.
SmtpResponder::~SmtpResponder() {
    QMetaObject::invokeMethod(
        m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

SmtpResponder::Record SmtpResponder::record() const {
    QMutexLocker lock(&m_mutex);
    return m_record;
}

// One deadline covers the whole wait, even across wakeups for unrelated changes. With no
// connection yet the loop keeps waiting, so a client that never connects ends in false.
bool SmtpResponder::waitForSessionsEnded(int timeoutMs) const {
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_record.connections == 0 || m_record.sessionsEnded < m_record.connections) {
        if (!m_changed.wait(&m_mutex, deadline)) {
            return false;
        }
    }
    return true;
}

// The change runs under the mutex on the server thread. wakeAll lets waitForSessionsEnded check
// its condition again after every change.
void SmtpResponder::update(const std::function<void(Record&)>& change) {
    QMutexLocker lock(&m_mutex);
    change(m_record);
    m_changed.wakeAll();
}

} // namespace vm::test
