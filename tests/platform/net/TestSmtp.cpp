/*
 * Drives SmtpClient against a scripted local SmtpResponder and checks two things: the result the
 * client returns, and what the responder recorded (commands in order, the decoded login, the DATA
 * bytes, the connection count and whether TLS was on). Each session test builds a Script, starts
 * the responder on a free loopback port and points a client from clientFor at it. It then sends
 * sampleMessage and waits for the session to end before reading record(), so the record is
 * complete. Failure rows pin the SmtpStage that a refusal, close or silence is blamed on, plus a
 * regular expression over the reply text. Further tests cover HostPort parsing, listeners that
 * refuse or never answer, and MimeMessage output parsed back with MailText.
 */
#include "platform/net/MimeMessage.h"
#include "platform/net/SmtpClient.h"
#include "tests/support/MailText.h"
#include "tests/support/SmtpResponder.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using vm::SmtpClient;
using vm::SmtpResult;
using vm::SmtpStage;
using vm::test::MailText;
using vm::test::SmtpResponder;

// Registering both types lets QTest data columns hold them; without it addColumn and QFETCH of a
// Script or an SmtpStage would not compile.
Q_DECLARE_METATYPE(SmtpResponder::Script)
Q_DECLARE_METATYPE(vm::SmtpStage)

namespace {

// The responder serves this certificate and key. Only startTlsUpgrades also hands the certificate
// to the client as its CA file, so in every other test the responder's certificate is not trusted.
const QString CertFile = QStringLiteral(VM_SOURCE_DIR "/tests/platform/net/smtp-test.crt");
const QString KeyFile = QStringLiteral(VM_SOURCE_DIR "/tests/platform/net/smtp-test.key");

// The payload holds a line of one dot and a line starting with two dots. The recorded data must
// equal these exact bytes, so neither line may end the message early or come back altered.
QByteArray sampleMessage() {
    return "Subject: hello\r\n\r\nline one\r\n.\r\n..two dots\r\nlast\r\n";
}

// Every client starts here. The password holds a colon and a blank, and acceptedMail checks it
// arrives unchanged through AUTH LOGIN. The port is the one the responder picked, or a row's port,
// which connectFailures overwrites.
SmtpClient clientFor(quint16 port) {
    SmtpClient c;
    c.setHost(QStringLiteral("127.0.0.1"));
    c.setPort(port);
    c.setUserName(QStringLiteral("sender@example.org"));
    c.setPassword(QStringLiteral("pa:ss word"));
    // Generous for the good paths on a loaded machine, short enough for the silent server.
    c.setConnectTimeout(std::chrono::milliseconds(5000));
    // The silent failure rows can only end when one of these time-outs fires, so these values
    // bound how long those rows run.
    c.setStallTimeout(std::chrono::seconds(2));
    return c;
}

// Listening on port 0 lets the system pick a free port, whose number is read before the listener
// closes. A connect to it is then expected to be refused.
quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// A listener whose accept queue is full: further connection attempts get no answer at all.
class FullListener {
public:
    // Port 0 in the address lets the system choose one. The listener uses a backlog of 0 and never
    // accepts, and getsockname writes the chosen port back into a.
    FullListener() {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 0);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        // a now holds the bound port, so each filler connects to this very listener. SOCK_NONBLOCK
        // keeps connect from waiting while the queue fills.
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    // The fillers and the listener are owned here and closed together; closing the fillers first
    // frees nothing the test still uses.
    ~FullListener() {
        for (int filler : m_fillers) {
            ::close(filler);
        }
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    // Sockets made only to occupy the accept queue; their connects are never completed or read.
    int m_fillers[3] = {-1, -1, -1};
    quint16 m_port = 0;
};

// Returns the position of the first recorded command whose uppercased text starts with start, or
// -1 if none does. start must already be uppercase. Tests compare these positions to check order,
// e.g. AUTH LOGIN after STARTTLS.
int indexOfCommand(const QByteArrayList& commands, const QByteArray& start) {
    for (qsizetype i = 0; i < commands.size(); ++i) {
        if (commands[i].toUpper().startsWith(start)) {
            return int(i);
        }
    }
    return -1;
}

} // namespace

class TestSmtp : public QObject {
    Q_OBJECT

private slots:
    void hostPort_data();
    void hostPort();
    void acceptedMail();
    void failures_data();
    void failures();
    void connectFailures_data();
    void connectFailures();
    void connectTimeout();
    void serverWithoutAuthGetsThePlainMail();
    void heloWhenEhloIsRefused();
    void refusedStartTlsGoesOnPlain();
    void startTlsUpgrades();
    void encodedWords_data();
    void encodedWords();
    void messageParsedBack();
    void headersTakeNoLineBreaks();
    void messageIdNamesTheSendersDomain();
};

// Each row gives the text, whether parse(text, 25) accepts it, and the expected host and port. A
// port of 25 in a valid row shows the default was applied. Rejected rows cover text that is more
// than a host and an optional port: blanks, an account before the host, a path, a line break, a
// port outside 1 to 65535, a signed or non-numeric port, an unclosed bracket, and brackets around
// a name.
void TestSmtp::hostPort_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("name") << "smtp.example.org" << true << "smtp.example.org" << 25;
    QTest::newRow("name and port") << "smtp.example.org:587" << true << "smtp.example.org" << 587;
    QTest::newRow("blanks around") << "  mail.example.org  " << true << "mail.example.org" << 25;
    QTest::newRow("ipv4") << "127.0.0.1:2525" << true << "127.0.0.1" << 2525;
    QTest::newRow("ipv6 bracketed") << "[::1]:2525" << true << "::1" << 2525;
    QTest::newRow("ipv6 bracketed, no port") << "[fe80::1]" << true << "fe80::1" << 25;
    QTest::newRow("ipv6 bare") << "::1" << true << "::1" << 25;
    QTest::newRow("empty") << "" << false << "" << 0;
    QTest::newRow("blank inside") << "smtp example.org" << false << "" << 0;
    QTest::newRow("account in front") << "user:pw@evil.example" << false << "" << 0;
    QTest::newRow("path behind") << "host/path" << false << "" << 0;
    QTest::newRow("line break") << "host\r\nRCPT TO:<x@y>" << false << "" << 0;
    QTest::newRow("port 0") << "host:0" << false << "" << 0;
    QTest::newRow("port too big") << "host:65536" << false << "" << 0;
    QTest::newRow("port not a number") << "host:smtp" << false << "" << 0;
    QTest::newRow("port signed") << "host:+25" << false << "" << 0;
    QTest::newRow("bracket unclosed") << "[::1:25" << false << "" << 0;
    QTest::newRow("brackets around a name") << "[host]:25" << false << "" << 0;
}

// host and port are fetched only for valid rows, so the placeholders in rejected rows are never
// compared.
void TestSmtp::hostPort() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const vm::HostPort hp = vm::HostPort::parse(text, 25);
    QCOMPARE(hp.valid, valid);
    if (valid) {
        QFETCH(QString, host);
        QFETCH(int, port);
        QCOMPARE(hp.host, host);
        QCOMPARE(hp.port, port);
    }
}

// A full session with two recipients. Command 0 is EHLO followed by the client's own name, which
// can vary, so only its prefix is checked. The rest is compared exactly, which rules out any extra
// command such as a second EHLO or a repeated RCPT.
void TestSmtp::acceptedMail() {
    SmtpResponder smtp;
    const SmtpResult r = clientFor(smtp.port())
                             .send(QStringLiteral("sender@example.org"),
                                   {QStringLiteral("a@example.net"), QStringLiteral("b@example.net")}, sampleMessage());
    QVERIFY2(r.ok(), qPrintable(r.text));
    // Waiting for the session to end makes the record include the closing QUIT before it is read.
    QVERIFY(smtp.waitForSessionsEnded());
    const SmtpResponder::Record rec = smtp.record();
    QCOMPARE(rec.data, sampleMessage());
    QCOMPARE(rec.authUser, QByteArray("sender@example.org"));
    QCOMPARE(rec.authPassword, QByteArray("pa:ss word"));
    // The user is also compared in the base64 form the responder recorded, so the client's
    // encoding must match toBase64 byte for byte, not just decode to the same name.
    QCOMPARE(rec.authUserBase64, QByteArray("sender@example.org").toBase64());
    const QByteArrayList expected{
        "AUTH LOGIN", "MAIL FROM:<sender@example.org>", "RCPT TO:<a@example.net>", "RCPT TO:<b@example.net>", "DATA",
        "QUIT"};
    QCOMPARE(rec.commands.mid(1), expected);
    QVERIFY(rec.commands[0].startsWith("EHLO "));
    // One connection means the client neither reconnected nor retried.
    QCOMPARE(rec.connections, 1);
}

// Each row resets s to a default Script and sets one or two fields. The row then names the stage
// the client must blame and a pattern for r.text. Where the responder sends a reply line, the
// pattern is anchored at both ends, so the client must pass that line on unchanged. Rows for
// closes, silence and TLS trust use ".", which only asks for some text.
void TestSmtp::failures_data() {
    QTest::addColumn<SmtpResponder::Script>("script");
    QTest::addColumn<SmtpStage>("stage");
    QTest::addColumn<QString>("text"); // a pattern of the result's text

    SmtpResponder::Script s;
    s.greeting = "554 5.3.2 no service here";
    QTest::newRow("greeting refused") << s << SmtpStage::Greeting << "^554 5.3.2 no service here$";
    s = {};
    s.closeAfterConnect = true;
    QTest::newRow("closed after connect") << s << SmtpStage::Greeting << ".";
    s = {};
    s.silent = true;
    QTest::newRow("silent after connect") << s << SmtpStage::Greeting << ".";
    s = {};
    s.silentFrom = "EHLO";
    // Silence that starts at EHLO still counts as the Greeting stage, the same stage as a refused
    // greeting.
    QTest::newRow("silent after the greeting") << s << SmtpStage::Greeting << ".";
    s = {};
    s.ehloRefused = true;
    s.heloRefused = true;
    // The pattern only pins the 502 code, since the text after it is the responder's own.
    QTest::newRow("EHLO and HELO refused") << s << SmtpStage::Greeting << "^502 ";
    s = {};
    s.extensions = {"STARTTLS", "AUTH LOGIN"};
    s.certificateFile = CertFile;
    s.keyFile = KeyFile;
    // The responder offers STARTTLS with a certificate the client has no CA for. The upgrade must
    // therefore fail at StartTls rather than go on in plain text, unlike the refused STARTTLS in
    // refusedStartTlsGoesOnPlain.
    QTest::newRow("certificate not trusted") << s << SmtpStage::StartTls << ".";
    s = {};
    s.authReply = "535 5.7.8 Authentication credentials invalid";
    QTest::newRow("auth refused") << s << SmtpStage::Authenticate << "^535 5.7.8 Authentication credentials invalid$";
    s = {};
    s.extensions = {"AUTH PLAIN CRAM-MD5"};
    // AUTH is offered without LOGIN while the client holds credentials, so the send must stop at
    // Authenticate instead of mailing unauthenticated.
    QTest::newRow("auth without LOGIN") << s << SmtpStage::Authenticate << ".";
    s = {};
    s.silentFrom = "AUTH";
    QTest::newRow("silent at auth") << s << SmtpStage::Authenticate << ".";
    s = {};
    s.mailReply = "550 5.7.1 sender refused";
    QTest::newRow("MAIL refused") << s << SmtpStage::Send << "^550 5.7.1 sender refused$";
    s = {};
    s.rcptReplies.insert("b@example.net", "550 5.1.1 <b@example.net>: Recipient address rejected");
    // Only the second recipient is refused, after the first was accepted, and this alone must fail
    // the whole send.
    QTest::newRow("RCPT refused") << s << SmtpStage::Send << "^550 5.1.1 <b@example.net>: Recipient address rejected$";
    s = {};
    s.dataReply = "554 5.5.1 no valid recipients";
    QTest::newRow("DATA refused") << s << SmtpStage::Send << "^554 5.5.1 no valid recipients$";
    s = {};
    s.endOfDataReply = "554 5.7.1 message refused as spam";
    QTest::newRow("message refused") << s << SmtpStage::Send << "^554 5.7.1 message refused as spam$";
    s = {};
    s.endOfDataReply = "451 4.3.0 try again later";
    // A 4xx deferral at the end of data is a failure too, reported as Send with the reply
    // unchanged.
    QTest::newRow("message deferred") << s << SmtpStage::Send << "^451 4.3.0 try again later$";
    s = {};
    s.silentFrom = "MAIL";
    QTest::newRow("silent at MAIL") << s << SmtpStage::Send << ".";
    s = {};
    s.closeInData = true;
    // The responder drops the connection while the message is being sent.
    QTest::newRow("closed in the message") << s << SmtpStage::Send << ".";
}

// Only the stage, the text pattern and the connection count are checked. At least one connection
// shows each failure came from talking to the responder and not from never reaching it.
void TestSmtp::failures() {
    QFETCH(SmtpResponder::Script, script);
    QFETCH(SmtpStage, stage);
    QFETCH(QString, text);
    SmtpResponder smtp(script);
    const SmtpResult r = clientFor(smtp.port())
                             .send(QStringLiteral("sender@example.org"),
                                   {QStringLiteral("a@example.net"), QStringLiteral("b@example.net")}, sampleMessage());
    QCOMPARE(r.stage, stage);
    QVERIFY2(QRegularExpression(text).match(r.text).hasMatch(), qPrintable(r.text));
    QVERIFY(smtp.record().connections >= 1);
}

// Each row must end at the Connect stage with some error text, before any SMTP exchange. A name
// under the reserved .invalid domain never resolves, and closedPort supplies a port where nothing
// listens.
void TestSmtp::connectFailures_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("empty host") << "" << 25;
    QTest::newRow("host with a path") << "127.0.0.1/x" << 25;
    QTest::newRow("unknown host") << "no-such-host.invalid" << 25;
    QTest::newRow("refused") << "127.0.0.1" << int(closedPort());
    QTest::newRow("port 0") << "127.0.0.1" << 0;
}

void TestSmtp::connectFailures() {
    QFETCH(QString, host);
    QFETCH(int, port);
    // clientFor's port is overwritten by setPort with the row's value, so port 0 reaches the
    // client as given.
    SmtpClient c = clientFor(quint16(port));
    c.setHost(host);
    c.setPort(port);
    const SmtpResult r = c.send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QCOMPARE(r.stage, SmtpStage::Connect);
    QVERIFY(!r.text.isEmpty());
}

void TestSmtp::connectTimeout() {
    // No answer to the connection attempt at all: the connect time-out ends it.
    FullListener full;
    SmtpClient slow = clientFor(full.port());
    // 500 ms instead of clientFor's 5 s keeps the test short. The text must name a time-out, which
    // tells this case apart from a refusal.
    slow.setConnectTimeout(std::chrono::milliseconds(500));
    const SmtpResult t = slow.send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QCOMPARE(t.stage, SmtpStage::Connect);
    QVERIFY2(t.text.contains(QStringLiteral("timeout"), Qt::CaseInsensitive), qPrintable(t.text));
}

// No AUTH extension is offered, so the client must skip authentication even though it holds a user
// and password, and still deliver the exact bytes.
void TestSmtp::serverWithoutAuthGetsThePlainMail() {
    SmtpResponder::Script s;
    s.extensions = {"SIZE 10240000", "8BITMIME"};
    SmtpResponder smtp(s);
    const SmtpResult r = clientFor(smtp.port())
                             .send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QVERIFY2(r.ok(), qPrintable(r.text));
    QVERIFY(smtp.waitForSessionsEnded());
    QCOMPARE(indexOfCommand(smtp.record().commands, "AUTH"), -1);
    QCOMPARE(smtp.record().data, sampleMessage());
}

// After the refused EHLO at position 0, HELO must be the very next command, at position 1, and the
// mail must still go through.
void TestSmtp::heloWhenEhloIsRefused() {
    SmtpResponder::Script s;
    s.ehloRefused = true;
    SmtpResponder smtp(s);
    const SmtpResult r = clientFor(smtp.port())
                             .send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QVERIFY2(r.ok(), qPrintable(r.text));
    QVERIFY(smtp.waitForSessionsEnded());
    QCOMPARE(indexOfCommand(smtp.record().commands, "HELO "), 1);
    QCOMPARE(smtp.record().data, sampleMessage());
}

// A 454 reply to STARTTLS lets the client carry on unencrypted. STARTTLS comes after the first
// command, AUTH LOGIN follows it, and the responder never switched to TLS.
void TestSmtp::refusedStartTlsGoesOnPlain() {
    SmtpResponder::Script s;
    s.extensions = {"STARTTLS", "AUTH LOGIN"};
    s.startTlsReply = "454 4.7.0 TLS not available due to local problem";
    SmtpResponder smtp(s);
    const SmtpResult r = clientFor(smtp.port())
                             .send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QVERIFY2(r.ok(), qPrintable(r.text));
    QVERIFY(smtp.waitForSessionsEnded());
    const SmtpResponder::Record rec = smtp.record();
    const int tried = indexOfCommand(rec.commands, "STARTTLS");
    QVERIFY(tried > 0);
    QVERIFY(indexOfCommand(rec.commands, "AUTH LOGIN") > tried);
    QVERIFY(!rec.tls);
    QCOMPARE(rec.data, sampleMessage());
}

// The responder's own certificate given as the CA file is what makes the upgrade succeed here.
void TestSmtp::startTlsUpgrades() {
    SmtpResponder::Script s;
    s.extensions = {"STARTTLS", "AUTH LOGIN"};
    s.certificateFile = CertFile;
    s.keyFile = KeyFile;
    SmtpResponder smtp(s);
    SmtpClient c = clientFor(smtp.port());
    c.setCaFile(CertFile);
    const SmtpResult r = c.send(QStringLiteral("s@example.org"), {QStringLiteral("a@example.net")}, sampleMessage());
    QVERIFY2(r.ok(), qPrintable(r.text));
    QVERIFY(smtp.waitForSessionsEnded());
    const SmtpResponder::Record rec = smtp.record();
    QVERIFY(rec.tls);
    const int upgraded = indexOfCommand(rec.commands, "STARTTLS");
    QVERIFY(upgraded > 0);
    // A fresh EHLO on the encrypted line, and the password only after it.
    QVERIFY(rec.commands.value(upgraded + 1).startsWith("EHLO "));
    QVERIFY(indexOfCommand(rec.commands, "AUTH LOGIN") > upgraded);
    // The password survives intact through the encrypted session.
    QCOMPARE(rec.authPassword, QByteArray("pa:ss word"));
    QCOMPARE(rec.data, sampleMessage());
}

// used is how many characters of the first line are already taken, so the first word must fit in
// 76 minus used while later lines get the full 76. The rows mix three-byte Chinese, ASCII with a
// dash and a check mark, four-byte characters that are surrogate pairs in QString, long text that
// needs many words, and a single character.
void TestSmtp::encodedWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("used");
    QTest::newRow("short chinese") << QStringLiteral("会议通知") << 9;
    QTest::newRow("long chinese") << QString(QStringLiteral("通讯录邮件测试")).repeated(15) << 9;
    QTest::newRow("mixed") << QStringLiteral("Re: 关于 2026 年的 budget — 请查收 ✓ ") << 12;
    QTest::newRow("four-byte characters") << QString(QStringLiteral("😀𠀀a")).repeated(20) << 6;
    QTest::newRow("one character") << QStringLiteral("é") << 0;
}

// Lines are split on LF. Every line but the last must end in CR, so the words are joined by CRLF.
// Each folded line starts with one blank and holds exactly one encoded word of at most 75
// characters.
void TestSmtp::encodedWords() {
    QFETCH(QString, text);
    QFETCH(int, used);
    const QByteArray words = vm::MimeMessage::encodedWords(text, used);
    const QByteArrayList lines = words.split('\n');
    static const QRegularExpression word(QStringLiteral("^=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]+)\\?=$"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
        }
        // Only the first line carries used; for instance, with used 9 its word may take at most 67
        // characters.
        QVERIFY(line.size() + (i == 0 ? used : 0) <= 76);
        const QByteArray w = i == 0 ? line : line.mid(1);
        QVERIFY(i == 0 || line.startsWith(' '));
        QVERIFY(w.size() <= 75);
        const auto m = word.match(QString::fromLatin1(w));
        QVERIFY2(m.hasMatch(), w.constData());
        // Every word holds whole characters.
        const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8(bytes);
        QVERIFY2(!utf8.hasError(), w.constData());
        QVERIFY(!decoded.isEmpty());
    }
    // Removing only the CRLFs leaves a blank between adjacent encoded words. decodeWords must drop
    // that blank for the decoded text to equal the original.
    QCOMPARE(MailText::decodeWords(QByteArray(words).replace("\r\n", "")), text);
}

// Builds a message with a long Chinese subject, a body with bare LF and lone dots, and three
// attachments: binary data, a name with quotes and an empty file. It then parses toBytes back with
// MailText and checks that each piece comes back exactly.
void TestSmtp::messageParsedBack() {
    QByteArray binary;
    for (int i = 0; i < 5000; ++i) {
        // Over the first 256 values, i*7 mod 256 meets every byte value, because 7 is odd. The
        // data therefore includes NUL, CR and LF, and the line-break and dot sequences appended
        // after it make the attachment's encoding carry them intact.
        binary.append(char((i * 7 + i / 256) & 0xff));
    }
    binary.append("\r\n.\r\n\n.\r");
    vm::MimeMessage m;
    m.setDate(QStringLiteral("Sun, 5 Feb 2012 09:03:07 +0800"));
    m.setFrom(QStringLiteral("sender@example.org"));
    m.setTo({QStringLiteral("a@example.net"), QStringLiteral("b@example.net")});
    const QString subject = QStringLiteral("季度报表：2026 年第四季度（初稿）——请在周五之前审阅并回复意见，谢谢！");
    m.setSubject(subject);
    m.setMessageId(QStringLiteral("<20120205090307.0123456789abcdef@example.org>"));
    // The body mixes bare LF with one CRLF. Part 0 must come back with every line break as CRLF,
    // and with the lines "." and ".." unchanged.
    const QString body = QStringLiteral("您好：\n.\n附件是报表。\r\n..\nEnd");
    m.setBody(body);
    const QString longName = QStringLiteral("二零二六年第四季度各部门通讯录及联系人变更明细表（最终确认版）.xls");
    m.addAttachment(longName, binary);
    m.addAttachment(QStringLiteral("plain \"quoted\".txt"), QByteArray("x"));
    m.addAttachment(QStringLiteral("empty.bin"), QByteArray());
    const QByteArray text = m.toBytes();

    const MailText mail = MailText::parse(text);
    QVERIFY2(mail.problem.isEmpty(), qPrintable(mail.problem));
    // headerLines gives raw lines, so the exact spelling is pinned, such as no blank after the
    // colon of Date and From. header gives the decoded value, so the encoded subject must decode
    // back to the original.
    QCOMPARE(mail.headerLines("Date"), QByteArrayList{"Date:Sun, 5 Feb 2012 09:03:07 +0800"});
    QCOMPARE(mail.headerLines("From"), QByteArrayList{"From:<sender@example.org>"});
    QCOMPARE(mail.header("To"), QStringLiteral("a@example.net, b@example.net"));
    QCOMPARE(mail.header("Subject"), subject);
    QCOMPARE(mail.header("Message-ID"), QStringLiteral("<20120205090307.0123456789abcdef@example.org>"));
    QCOMPARE(mail.headerLines("MIME-Version"), QByteArrayList{"MIME-Version: 1.0"});
    // The top level must be multipart with a boundary parameter, and no header line may name the
    // sending program.
    QVERIFY(mail.headerLines("Content-Type").value(0).startsWith("Content-Type: Multipart/Related; boundary="));
    QCOMPARE(mail.headerLines("X-Mailer").size(), 0);
    QCOMPARE(mail.headerLines("User-Agent").size(), 0);

    // The text body comes first, then the attachments in the order they were added, including the
    // empty one.
    QCOMPARE(mail.parts.size(), 4);
    QVERIFY(mail.parts[0].headers.contains("Content-Type: text/plain; charset=UTF-8"));
    QCOMPARE(QString::fromUtf8(mail.parts[0].content), QStringLiteral("您好：\r\n.\r\n附件是报表。\r\n..\r\nEnd"));
    QCOMPARE(mail.parts[1].fileName, longName);
    // The long Chinese name must come back the same from both the file name and the name
    // parameter, however it was encoded or folded.
    QCOMPARE(mail.parts[1].name, longName);
    QCOMPARE(mail.parts[1].content, binary);
    QCOMPARE(mail.parts[2].fileName, QStringLiteral("plain \"quoted\".txt"));
    QCOMPARE(mail.parts[2].name, QStringLiteral("plain \"quoted\".txt"));
    QCOMPARE(mail.parts[2].content, QByteArray("x"));
    QCOMPARE(mail.parts[3].fileName, QStringLiteral("empty.bin"));
    QCOMPARE(mail.parts[3].content, QByteArray());

    // The limit applies to every line of the output, so long header parameters such as the
    // attachment names must be folded too.
    for (const QByteArray& line : text.split('\n')) {
        QVERIFY2(line.size() <= 78, line.constData()); // 76 characters and the CRLF
    }
}

// Every header value and one attachment name carry CR, LF or both, followed by text shaped like a
// header. The message must still parse, and no Bcc or X header line may appear.
void TestSmtp::headersTakeNoLineBreaks() {
    vm::MimeMessage m;
    m.setDate(QStringLiteral("Mon, 1 Jan 2024 00:00:00 +0000\r\nBcc: d@evil.example"));
    m.setFrom(QStringLiteral("s@example.org>\r\nBcc: e@evil.example"));
    m.setTo({QStringLiteral("a@example.net\nBcc: f@evil.example")});
    m.setSubject(QStringLiteral("line one\r\nBcc: g@evil.example\rX: y"));
    m.setMessageId(QStringLiteral("<1@x>\n\nbody"));
    m.addAttachment(QStringLiteral("a\r\nContent-Type: text/html.txt"), QByteArray("x"));
    const QByteArray text = m.toBytes();
    const MailText mail = MailText::parse(text);
    QVERIFY2(mail.problem.isEmpty(), qPrintable(mail.problem));
    QCOMPARE(mail.headerLines("Bcc").size(), 0);
    QCOMPARE(mail.headerLines("X").size(), 0);
    // The line breaks are removed, not replaced: the pieces around them are joined with nothing in
    // between.
    QCOMPARE(mail.header("Subject"), QStringLiteral("line oneBcc: g@evil.exampleX: y"));
    // Only the body and the single attachment are parts, and the line break in the file name added
    // no second Content-Type to its part.
    QCOMPARE(mail.parts.size(), 2);
    int contentTypes = 0;
    for (const QByteArray& h : mail.parts[1].headers) {
        contentTypes += h.startsWith("Content-Type") ? 1 : 0;
    }
    QCOMPARE(contentTypes, 1);
}

// The ID must be the time as fourteen digits, a dot, sixteen lowercase hex digits, then the domain
// after the address's @. Two calls at the same moment must differ, so the hex part does not come
// from the time alone. An empty address falls back to localhost.
void TestSmtp::messageIdNamesTheSendersDomain() {
    const QDateTime now(QDate(2026, 12, 12), QTime(8, 5, 9));
    const QString a = vm::MimeMessage::newMessageId(now, QStringLiteral("me@mail.example.org"));
    const QString b = vm::MimeMessage::newMessageId(now, QStringLiteral("me@mail.example.org"));
    static const QRegularExpression form(QStringLiteral("^<20261212080509\\.[0-9a-f]{16}@mail\\.example\\.org>$"));
    QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
    QVERIFY(a != b);
    QVERIFY(vm::MimeMessage::newMessageId(now, QString()).endsWith(QStringLiteral("@localhost>")));
}

// Runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestSmtp)
#include "TestSmtp.moc"
