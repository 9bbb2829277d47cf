/*
 * Sends one mail through libcurl's SMTP support and reports which part of the dialogue failed.
 * send checks the host and port, then sets up an easy handle with the envelope sender and
 * recipients, and feeds the message to it from an Upload through onRead. libcurl's debug callback
 * passes every command and reply to a Dialogue, which tracks the stage reached and the last server
 * line. After a failure, stageOfFailure combines the error code, whether TCP connected, and that
 * stage. HostPort::parse splits a "host:port" text into the parts the client takes.
 */
#include "platform/net/SmtpClient.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace vm {

namespace {

// curl_global_init must run once per process before any handle is made; call_once keeps this true
// when clients are built on several threads.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isHostName(const QString& host) {
    // Letters, digits or "_" at both ends, "-" and "." allowed inside, and one trailing dot
    // accepted: "a" and "mail.example" match, "-a" and "a-" do not.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.-]*[A-Za-z0-9_])?\\.?$"));
    return name.match(host).hasMatch();
}

bool isIPv6(const QString& host) {
    QHostAddress address;
    // The ':' test keeps IPv4 text out, and the protocol check rejects anything setAddress reads
    // as another kind of address.
    return host.contains(QLatin1Char(':')) && address.setAddress(host) &&
           address.protocol() == QAbstractSocket::IPv6Protocol;
}

// What the debug stream of the transfer tells about the dialogue: the stage reached and the last reply line.
struct Dialogue {
    SmtpStage stage = SmtpStage::Greeting;
    QByteArray lastReply;
    bool quitting = false; // the answer to QUIT says nothing about the failure before it

    void commandSent(const QByteArray& line) {
        // The verb is the first word in upper case, so "mail from:<...>" counts as MAIL.
        const QByteArray verb = line.trimmed().split(' ').value(0).toUpper();
        // QUIT is checked first so it is noted at any stage; MAIL comes before the
        // Authenticate/Send guard, so a finished login moves on to Send.
        if (verb == "QUIT") {
            quitting = true;
        } else if (verb == "MAIL") {
            stage = SmtpStage::Send;
        } else if (stage == SmtpStage::Authenticate || stage == SmtpStage::Send) {
            // The account and password lines of AUTH LOGIN carry no verb; nothing moves the dialogue back.
            return;
        } else if (verb == "EHLO" || verb == "HELO") {
            // An EHLO sent again after STARTTLS also lands here, back at Greeting.
            stage = SmtpStage::Greeting;
        } else if (verb == "STARTTLS") {
            stage = SmtpStage::StartTls;
        } else if (verb == "AUTH") {
            stage = SmtpStage::Authenticate;
        }
    }

    void replyReceived(const QByteArray& bytes) {
        if (quitting) {
            return;
        }
        // For a multi-line reply such as "250-a" then "250 OK", the final line is kept; empty
        // pieces after the trailing newline are skipped.
        for (const QByteArray& line : bytes.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (!trimmed.isEmpty()) {
                lastReply = trimmed;
            }
        }
    }

    bool lastReplyRefuses() const {
        // A refusal starts with 4 or 5 followed by two digits: "550 5.1.1 no such user" counts,
        // while "250 OK" and "5xx" do not.
        return lastReply.size() >= 3 && (lastReply[0] == '4' || lastReply[0] == '5') &&
               std::isdigit(static_cast<unsigned char>(lastReply[1])) &&
               std::isdigit(static_cast<unsigned char>(lastReply[2]));
    }
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* dialogue = static_cast<Dialogue*>(user);
    const QByteArray bytes(data, static_cast<qsizetype>(size));
    // Incoming header data are server replies and outgoing header data are commands. Outgoing data
    // is the message itself, so the dialogue has reached the send stage.
    switch (type) {
    case CURLINFO_HEADER_IN:
        dialogue->replyReceived(bytes);
        break;
    case CURLINFO_HEADER_OUT:
        dialogue->commandSent(bytes);
        break;
    case CURLINFO_DATA_OUT:
        dialogue->stage = SmtpStage::Send;
        break;
    default:
        break;
    }
    // libcurl requires the debug callback to return 0.
    return 0;
}

struct Upload {
    // Refers to the caller's message, which must outlive the transfer; offset counts the bytes
    // already handed to libcurl.
    const QByteArray& bytes;
    qsizetype offset = 0;
};

size_t onRead(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype room = static_cast<qsizetype>(size * count);
    // Copies what fits: a 100000-byte message and a 65536-byte room give 65536, then 34464, then
    // 0, and that 0 tells libcurl the upload is complete.
    const qsizetype n = std::min(room, upload->bytes.size() - upload->offset);
    std::memcpy(buffer, upload->bytes.constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

SmtpStage stageOfFailure(CURLcode code, bool connected, SmtpStage reached) {
    // Without a TCP connection the code is not consulted, and every failure counts as Connect.
    if (!connected) {
        return SmtpStage::Connect;
    }
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return SmtpStage::Authenticate;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
        return SmtpStage::StartTls;
    // Any other code, such as a time-out or a refused RCPT, is blamed on the stage the debug
    // stream last reached.
    default:
        return reached;
    }
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

HostPort HostPort::parse(const QString& text, int defaultPort) {
    HostPort result;
    const QString s = text.trimmed();
    QString portText;
    // Each early return leaves valid false; host may already be filled while port stays 0.
    // Example: "[::1]:2525" gives host "::1" and port 2525.
    if (s.startsWith(QLatin1Char('['))) {
        const qsizetype close = s.indexOf(QLatin1Char(']'));
        if (close < 0) {
            return result;
        }
        result.host = s.mid(1, close - 1);
        const QString rest = s.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':'))) {
                return result;
            }
            portText = rest.mid(1);
        }
        if (!isIPv6(result.host)) {
            return result;
        }
    } else if (s.count(QLatin1Char(':')) > 1) {
        result.host = s; // a bare IPv6 address carries no port
        if (!isIPv6(result.host)) {
            return result;
        }
    } else {
        const qsizetype colon = s.indexOf(QLatin1Char(':'));
        result.host = colon < 0 ? s : s.left(colon);
        if (colon >= 0) {
            portText = s.mid(colon + 1);
        }
        if (!isHostName(result.host)) {
            return result;
        }
    }
    result.port = defaultPort;
    if (!portText.isNull()) {
        bool ok = false;
        result.port = portText.toInt(&ok);
        // toInt accepts a leading "+", which is refused here, so "host:+25" stays invalid.
        if (!ok || portText.startsWith(QLatin1Char('+'))) {
            return result;
        }
    }
    // A port that parses but lies outside 1-65535, such as "host:0", leaves valid false.
    result.valid = result.port >= 1 && result.port <= 65535;
    return result;
}

SmtpClient::SmtpClient() {
    // Each client triggers the one-time global init, so no caller has to.
    initCurlOnce();
}

SmtpResult SmtpClient::send(const QString& from, const QStringList& recipients, const QByteArray& message) const {
    const bool v6 = isIPv6(m_host);
    // setHost takes any text, so only a name matching isHostName or an IPv6 address gets into the
    // URL.
    if (!(v6 || isHostName(m_host)) || m_port < 1 || m_port > 65535) {
        return {SmtpStage::Connect, QStringLiteral("no usable mail server address: \"%1\"").arg(m_host)};
    }
    const QString url =
        QStringLiteral("smtp://%1:%2").arg(v6 ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host).arg(m_port);

    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        return {SmtpStage::Connect, QStringLiteral("cannot start a mail transfer")};
    }
    CURL* h = curl.get();
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray fromBytes = (QLatin1Char('<') + from + QLatin1Char('>')).toUtf8();
    const QByteArray userBytes = m_userName.toUtf8();
    const QByteArray passwordBytes = m_password.toUtf8();
    const QByteArray caBytes = m_caFile.toLocal8Bit();

    CurlList rcpt(nullptr, &curl_slist_free_all);
    for (const QString& r : recipients) {
        curl_slist* next =
            curl_slist_append(rcpt.get(), (QLatin1Char('<') + r + QLatin1Char('>')).toUtf8().constData());
        if (!next) {
            return {SmtpStage::Send, QStringLiteral("out of memory")};
        }
        // Once the list is non-empty, curl_slist_append returns the same head it was given. So the
        // pointer is released before reset, because resetting to the same pointer would free the
        // list. On failure it returns null, and rcpt still owns the list.
        rcpt.release();
        rcpt.reset(next);
    }

    Dialogue dialogue;
    Upload upload{message};
    // libcurl writes its own failure text here; it stays empty when nothing was written, so it is
    // checked before use.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    // Only the smtp scheme is allowed, so the URL cannot switch the transfer to another protocol.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp");
    // Keeps libcurl from using signals for its time-outs, which a multi-threaded program needs.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, fromBytes.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &onRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    if (!m_userName.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, userBytes.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, passwordBytes.constData());
        // Limits authentication to AUTH LOGIN; without a user name no credentials are set and the
        // mail goes unauthenticated.
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    // TRY uses STARTTLS when the server offers it and continues in plain text otherwise; once TLS
    // starts, the certificate and host name are verified.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_CAINFO, caBytes.constData());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connectTimeout.count()));
    // At least 1 second, so a stall time of 0 becomes 1.
    const long stall = std::max<long>(1, static_cast<long>(m_stallTimeout.count()));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, stall);
    // A transfer slower than 1 byte per second for the whole stall time is aborted, which catches
    // a server that stops taking data.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stall);
    // The debug stream is read only for the stage and the last reply; it is never written anywhere.
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &dialogue);
    // Verbose mode is what makes libcurl call the debug function at all.
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(h);
    if (code == CURLE_OK) {
        // On success the text is the server's answer to the end of the data, because replies after
        // QUIT are not recorded.
        return {SmtpStage::Done, QString::fromUtf8(dialogue.lastReply)};
    }
    // The library marks the moment the TCP connection stood with at least one microsecond.
    curl_off_t connectTime = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connectTime);
    SmtpResult result;
    result.stage = stageOfFailure(code, connectTime > 0, dialogue.stage);
    // The server's own line is used only after a connection and only when it is a 4xx or 5xx
    // refusal. Otherwise the text is libcurl's error buffer or, when that is empty, the generic
    // text for the code.
    if (result.stage != SmtpStage::Connect && dialogue.lastReplyRefuses()) {
        result.text = QString::fromUtf8(dialogue.lastReply);
    } else {
        result.text = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    }
    return result;
}

} // namespace vm
