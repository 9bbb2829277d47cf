#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QWaitCondition>
#include <functional>

class QThread;

namespace vm::test {

class SmtpResponderServer;

struct SmtpScript {
    bool closeAfterConnect = false; // accepts, then closes without a word
    bool silent = false;            // accepts and never answers
    QByteArray greeting = "220 localhost ESMTP test";
    bool ehloRefused = false; // EHLO gets 502
    bool heloRefused = false; // HELO gets 502
    // Extension lines after "250-localhost"; "STARTTLS" is offered only until the line is encrypted.
    QByteArrayList extensions{"AUTH LOGIN PLAIN"};
    QByteArray startTlsReply = "220 2.0.0 Ready to start TLS";
    QByteArray authReply = "235 2.7.0 Authentication successful";
    QByteArray mailReply = "250 2.1.0 OK";
    QHash<QByteArray, QByteArray> rcptReplies; // by address; others get 250
    QByteArray dataReply = "354 End data with <CR><LF>.<CR><LF>";
    QByteArray endOfDataReply = "250 2.0.0 Ok: queued";
    QByteArray silentFrom;    // a verb from which on nothing is answered (that command included)
    bool closeInData = false; // drops the connection when the message text starts arriving
    QString certificateFile;  // PEM certificate and key for STARTTLS
    QString keyFile;
};

struct SmtpRecord {
    QByteArrayList commands; // every line outside DATA and the AUTH exchange, CRLF removed
    QByteArray data;         // the message text, dot-stuffing undone, the final "." line removed
    QByteArray authUser;     // decoded from the AUTH LOGIN exchange
    QByteArray authPassword;
    QByteArray authUserBase64; // as sent
    QByteArray authPasswordBase64;
    bool tls = false; // the dialogue went on encrypted
    int connections = 0;
    int sessionsEnded = 0;
};

// A mail server for tests: listens on 127.0.0.1 (a free port) on a thread of its own, because the client under
// test blocks its own thread while it talks. Answers as the script says and records the whole dialogue.
//
//   vm::test::SmtpResponder smtp;                    // the defaults accept everything, offering AUTH LOGIN
//   client.setHost("127.0.0.1"); client.setPort(smtp.port());
//   smtp.waitForSessionsEnded();                     // the client said QUIT or went away
//   smtp.record().data                               // the message as received
class SmtpResponder {
public:
    using Script = SmtpScript;
    using Record = SmtpRecord;

    explicit SmtpResponder(const Script& script = Script());
    ~SmtpResponder();
    SmtpResponder(const SmtpResponder&) = delete;
    SmtpResponder& operator=(const SmtpResponder&) = delete;

    quint16 port() const { return m_port; }
    Record record() const;
    // True once every accepted connection is closed (and at least one was accepted).
    bool waitForSessionsEnded(int timeoutMs = 10000) const;

    // Used by the server thread.
    void update(const std::function<void(Record&)>& change);

private:
    Script m_script;
    QThread* m_thread = nullptr;
    SmtpResponderServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_changed;
    Record m_record;
};

} // namespace vm::test
