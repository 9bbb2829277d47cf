#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <stdexcept>

namespace vm {

// A mail transfer that never reached the server (no host, unknown host, refused, timed out); the text is shown
// to the user as it is.
class SmtpError : public std::runtime_error {
public:
    explicit SmtpError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Where a "host", "host:port" or "[v6]:port" text points.
struct HostPort {
    QString host; // without brackets
    int port = 0;
    bool valid = false; // a host of letters, digits, "-", "." and "_" (or an IPv6 address) and a port 1-65535

    static HostPort parse(const QString& text, int defaultPort);
};

// The part of the mail dialogue that failed, in the order the dialogue runs.
enum class SmtpStage {
    Done,         // the server accepted the mail
    Connect,      // no TCP connection: empty or unknown host, refused, time-out
    Greeting,     // no usable greeting or EHLO/HELO answer, or the line went silent or closed there
    StartTls,     // STARTTLS accepted but the TLS handshake or the certificate failed
    Authenticate, // AUTH LOGIN refused, or the server offers AUTH without LOGIN
    Send,         // MAIL, RCPT or DATA refused, or the connection lost while sending
};

struct SmtpResult {
    SmtpStage stage = SmtpStage::Done;
    // The server's own reply line when it refused (e.g. "550 5.1.1 no such user"), else the transfer library's text.
    QString text;

    bool ok() const { return stage == SmtpStage::Done; }
};

// One blocking mail submission over SMTP (libcurl): STARTTLS whenever the server offers it, with the certificate
// checked; AUTH LOGIN when the server offers authentication (a server offering none gets the mail
// unauthenticated). Nothing is kept between sends.
class SmtpClient {
public:
    SmtpClient();

    void setHost(const QString& host) { m_host = host; }
    void setPort(int port) { m_port = port; }
    void setUserName(const QString& userName) { m_userName = userName; }
    void setPassword(const QString& password) { m_password = password; }
    // Time for the TCP connection and the whole login (greeting, EHLO, STARTTLS, AUTH).
    void setConnectTimeout(std::chrono::milliseconds timeout) { m_connectTimeout = timeout; }
    // Longest wait for any reply or for the server to take data, once connected (whole seconds, at least 1).
    void setStallTimeout(std::chrono::seconds timeout) { m_stallTimeout = timeout; }
    // Certificates to trust instead of the system's (tests).
    void setCaFile(const QString& path) { m_caFile = path; }

    // Submits the message text (CRLF lines) from the envelope sender to the recipients. The recipients and the
    // sender must hold no control characters; the caller checks them.
    SmtpResult send(const QString& from, const QStringList& recipients, const QByteArray& message) const;

    static constexpr std::chrono::milliseconds DefaultConnectTimeout{30000};
    static constexpr std::chrono::seconds DefaultStallTimeout{60};

private:
    QString m_host;
    int m_port = 25;
    QString m_userName;
    QString m_password;
    std::chrono::milliseconds m_connectTimeout = DefaultConnectTimeout;
    std::chrono::seconds m_stallTimeout = DefaultStallTimeout;
    QString m_caFile;
};

} // namespace vm
