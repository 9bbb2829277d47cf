/*
 * Tests the mail helpers: time zone offset text, RFC 822 dates, recipient list splitting and
 * SendMailSmtp talking to a local SmtpResponder. Each test gets a fresh DataModuleFixture;
 * setAccount writes its single MailCfg row, and SendMailSmtp reads that row again for every mail.
 * Some failures show one box, recorded by scripted Dialogs, and return false. Failing to connect
 * at all throws vm::SmtpError and shows no box. FixedClock pins the current time and setZone the
 * TZ variable; cleanup clears TZ again so no zone leaks into later tests.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/net/SmtpClient.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/MailText.h"
#include "tests/support/SmtpResponder.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>

using namespace client;
using vm::test::MailText;
using vm::test::SmtpResponder;

// Declared as metatypes so QTest::addColumn and QFETCH can carry them in data rows.
Q_DECLARE_METATYPE(SmtpResponder::Script)
Q_DECLARE_METATYPE(vm::Dialogs::Kind)

namespace {

// Certificate and key the responder presents after STARTTLS; the client does not accept them,
// which the "certificate not trusted" row relies on.
const QString CertFile = QStringLiteral(VM_SOURCE_DIR "/tests/platform/net/smtp-test.crt");
const QString KeyFile = QStringLiteral(VM_SOURCE_DIR "/tests/platform/net/smtp-test.key");

// A null array unsets TZ, restoring the system zone; tzset makes the C runtime reread TZ.
// QByteArray("") is not null and would set TZ to an empty value instead.
void setZone(const QByteArray& zone) {
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// Passed as the last argument of every SendMailSmtp call here.
MailTransport quick() {
    MailTransport t;
    // Generous for the good paths on a loaded machine, short enough for the silent server.
    t.connectTimeout = std::chrono::milliseconds(5000);
    t.stallTimeout = std::chrono::seconds(2);
    return t;
}

} // namespace

class TestMailSending : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::DataModuleFixture> t;
    QTemporaryDir files;

    // Deletes all rows first so exactly one account exists; the default password mixes Chinese and
    // a blank to test UTF-8 in AUTH LOGIN.
    void setAccount(const QString& server, const QString& address = QStringLiteral("sender@mail.example.org"),
                    const QString& user = QStringLiteral("sender"),
                    const QString& password = QStringLiteral("密码 pw")) {
        QSqlQuery q(t->fx.database());
        q.exec(QStringLiteral("delete from MailCfg"));
        q.prepare(QStringLiteral(
            "insert into MailCfg (MailServer, MailAddress, MailUser, MailPass, SenderName) values (?, ?, ?, ?, ?)"));
        q.addBindValue(server);
        q.addBindValue(address);
        q.addBindValue(user);
        q.addBindValue(password);
        q.addBindValue(QStringLiteral("发件人"));
        QVERIFY(q.exec());
    }
    // Returns an empty string when the file cannot be written fully; callers check for that.
    QString writeFile(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }

private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }
    void init() {
        t = std::make_unique<vm::test::DataModuleFixture>();
        vm::Dialogs::clearShown();
    }
    void cleanup() {
        // Clears TZ after each test, since setZone changes the environment of the whole process.
        setZone(QByteArray());
        t.reset();
    }

    // The expected offset depends on both the zone and the clock's moment: New York gives -0400 at
    // the summer moment and -0500 at the winter one.
    void timeZones_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
        const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0));
        QTest::newRow("UTC") << QByteArray("UTC") << winter << "+0000";
        QTest::newRow("Shanghai") << QByteArray("Asia/Shanghai") << summer << "+0800";
        QTest::newRow("New York summer") << QByteArray("America/New_York") << summer << "-0400";
        QTest::newRow("New York winter") << QByteArray("America/New_York") << winter << "-0500";
        QTest::newRow("Kolkata") << QByteArray("Asia/Kolkata") << winter << "+0530";
        QTest::newRow("St Johns winter") << QByteArray("America/St_Johns") << winter << "-0330";
        // POSIX rules count west as positive, so "XYZ-5:45" is 5:45 east and prints +0545.
        QTest::newRow("POSIX rule east") << QByteArray("XYZ-5:45") << winter << "+0545";
        // An unknown zone name falls back to +0000.
        QTest::newRow("unknown zone") << QByteArray("Nowhere/Atlantis") << summer << "+0000";
    }
    void timeZones() {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        setZone(zone);
        vm::test::FixedClock clock(now);
        // GetTimeZoneBias is read at the fixed moment, which is what makes daylight saving
        // testable.
        QCOMPARE(FormatTimeZone(GetTimeZoneBias()), text);
    }

    // FormatTimeZone takes a fraction of a day, so each row passes hours/24: 5.5 gives 0.229166…,
    // printed as +0530.
    void formatTimeZone_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        QTest::newRow("+8") << 8.0 << "+0800";
        QTest::newRow("-5") << -5.0 << "-0500";
        QTest::newRow("0") << 0.0 << "+0000";
        QTest::newRow("+5:30") << 5.5 << "+0530";
        QTest::newRow("-3:30") << -3.5 << "-0330";
        QTest::newRow("+12:45") << 12.75 << "+1245";
        // A zero hour part keeps its sign: -0.5 hours prints -0030, not +0030.
        QTest::newRow("-0:30") << -0.5 << "-0030";
    }
    void formatTimeZone() {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(FormatTimeZone(hours / 24.0), text);
    }

    // The day of the month has no leading zero, the time is zero-padded, and weekday and month are
    // English abbreviations.
    void rfc822Date_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        QTest::newRow("the example") << QDateTime(QDate(2012, 2, 5), QTime(9, 3, 7))
                                     << "Sun, 5 Feb 2012 09:03:07 +0800";
        QTest::newRow("Saturday, December")
            << QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)) << "Sat, 12 Dec 2026 23:59:59 +0800";
        QTest::newRow("Monday, midnight")
            << QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0)) << "Mon, 1 Jan 2024 00:00:00 +0800";
        QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(13, 5, 0))
                                  << "Thu, 29 Feb 2024 13:05:00 +0800";
    }
    void rfc822Date() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        // Asia/Shanghai is fixed at +0800 all year, so every row ends in +0800.
        setZone("Asia/Shanghai");
        vm::test::FixedClock clock(moment);
        QCOMPARE(FormatRfc822Date(moment), text);
    }

    // Semicolons, commas, line breaks and blanks all separate; "name <address>" keeps only the
    // address. A single bad entry empties the whole result and reports that entry's text in found.
    void recipients_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("bad");
        QTest::newRow("joined by the picker")
            << "a@x.cn;b@y.cn;c@z.cn" << QStringList{"a@x.cn", "b@y.cn", "c@z.cn"} << "";
        QTest::newRow("commas, lines, blanks")
            << " a@x.cn ,\r\nb@y.cn\n;; c@z.cn ;" << QStringList{"a@x.cn", "b@y.cn", "c@z.cn"} << "";
        QTest::newRow("name and address")
            << "张三 <zs@x.cn>; \"Li Si\" <ls@y.cn>" << QStringList{"zs@x.cn", "ls@y.cn"} << "";
        QTest::newRow("only separators") << " ; ,\n" << QStringList{} << "";
        QTest::newRow("no @") << "a@x.cn;bob" << QStringList{} << "bob";
        QTest::newRow("blank inside") << "a b@x.cn" << QStringList{} << "a b@x.cn";
        QTest::newRow("wide blank inside")
            << QStringLiteral("a\u3000b@x.cn") << QStringList{} << QStringLiteral("a\u3000b@x.cn");
        QTest::newRow("control character")
            << QStringLiteral("a@x.cn\tRCPT") << QStringList{} << QStringLiteral("a@x.cn\tRCPT");
        QTest::newRow("angle bracket left") << "a@x.cn>" << QStringList{} << "a@x.cn>";
    }
    // found receives the first bad entry, or stays empty when all are valid.
    void recipients() {
        QFETCH(QString, text);
        QFETCH(QStringList, addresses);
        QFETCH(QString, bad);
        QString found;
        QCOMPARE(SplitRecipients(text, &found), addresses);
        QCOMPARE(found, bad);
    }

    // The whole mail as the server receives it, taken apart again.
    void mailArrivesWhole() {
        setZone("Asia/Shanghai");
        vm::test::FixedClock clock(QDateTime(QDate(2012, 2, 5), QTime(9, 3, 7)));
        SmtpResponder smtp;
        setAccount(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        QByteArray binary;
        // Byte values count down from 255 and repeat, so all 256 values appear and the base64 body
        // spans many lines.
        for (int i = 0; i < 3000; ++i)
            binary.append(char(255 - i % 256));
        const QString binaryPath = writeFile(QStringLiteral("照片 2012.bin"), binary);
        // A line holding only "." checks that dot-stuffing in the DATA stream is undone on the
        // way.
        const QString textPath = writeFile(QStringLiteral("说明.txt"), QByteArray("第一行\r\n.\r\n"));
        QVERIFY(!binaryPath.isEmpty() && !textPath.isEmpty());
        // The line break in the subject must vanish from the header.
        const QString subject = QStringLiteral("通讯录更新\n（第二版）");
        const QStringList body{QStringLiteral("各位好："), QStringLiteral("."), QStringLiteral("附件请查收。")};

        // The recipient text ends in a line break and mixes a bare address with a named one; both
        // yield RCPT commands.
        QVERIFY(SendMailSmtp(subject, QStringLiteral("a@example.net; 王五 <b@example.net>\n"), body,
                             {binaryPath, textPath}, nullptr, quick()));
        QCOMPARE(vm::Dialogs::shown().size(), 0);
        // The record is read only after waitForSessionsEnded succeeds.
        QVERIFY(smtp.waitForSessionsEnded());
        const SmtpResponder::Record rec = smtp.record();
        QCOMPARE(rec.authUser, QByteArray("sender"));
        QCOMPARE(QString::fromUtf8(rec.authPassword), QStringLiteral("密码 pw"));
        // AUTH LOGIN sends the password as base64 of its UTF-8 bytes.
        QCOMPARE(rec.authPasswordBase64, QStringLiteral("密码 pw").toUtf8().toBase64());
        QVERIFY(rec.commands.contains("MAIL FROM:<sender@mail.example.org>"));
        QVERIFY(rec.commands.contains("RCPT TO:<a@example.net>"));
        QVERIFY(rec.commands.contains("RCPT TO:<b@example.net>"));

        const MailText mail = MailText::parse(rec.data);
        QVERIFY2(mail.problem.isEmpty(), qPrintable(mail.problem));
        // The header lines are compared as received, so "Date:" and "From:" carry no blank after
        // the colon.
        QCOMPARE(mail.headerLines("Date"), QByteArrayList{"Date:Sun, 5 Feb 2012 09:03:07 +0800"});
        QCOMPARE(mail.headerLines("From"), QByteArrayList{"From:<sender@mail.example.org>"});
        QCOMPARE(mail.header("Subject"), QStringLiteral("通讯录更新（第二版）"));
        QCOMPARE(mail.header("To"), QStringLiteral("a@example.net, b@example.net"));
        // The Message-ID is built from the fixed moment's digits, sixteen hex digits and the
        // sender address's domain.
        QVERIFY2(QRegularExpression(QStringLiteral("^<20120205090307\\.[0-9a-f]{16}@mail\\.example\\.org>$"))
                     .match(mail.header("Message-ID"))
                     .hasMatch(),
                 qPrintable(mail.header("Message-ID")));
        QVERIFY(mail.headerLines("Content-Type").value(0).startsWith("Content-Type: Multipart/Related;"));
        // The body is the first part and the attachments follow in the order given.
        QCOMPARE(mail.parts.size(), 3);
        QCOMPARE(QString::fromUtf8(mail.parts[0].content), QStringLiteral("各位好：\r\n.\r\n附件请查收。"));
        QCOMPARE(mail.parts[1].fileName, QStringLiteral("照片 2012.bin"));
        QCOMPARE(mail.parts[1].content, binary);
        QCOMPARE(mail.parts[2].fileName, QStringLiteral("说明.txt"));
        QCOMPARE(mail.parts[2].name, QStringLiteral("说明.txt"));
        QCOMPARE(mail.parts[2].content, QByteArray("第一行\r\n.\r\n"));
    }

    void withoutAttachmentsStillRelated() {
        SmtpResponder smtp;
        setAccount(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        // Empty subject, no body and no attachments still make a Multipart/Related mail with one
        // part.
        QVERIFY(SendMailSmtp(QString(), QStringLiteral("a@example.net"), {}, {}, nullptr, quick()));
        QVERIFY(smtp.waitForSessionsEnded());
        const MailText mail = MailText::parse(smtp.record().data);
        QVERIFY2(mail.problem.isEmpty(), qPrintable(mail.problem));
        QVERIFY(mail.headerLines("Content-Type").value(0).startsWith("Content-Type: Multipart/Related;"));
        QCOMPARE(mail.parts.size(), 1);
    }

    // Failures after connecting: the box of each, the result false.
    void failures_data() {
        QTest::addColumn<SmtpResponder::Script>("script");
        QTest::addColumn<vm::Dialogs::Kind>("kind");
        QTest::addColumn<QString>("text");
        SmtpResponder::Script s;
        s.greeting = "554 5.3.2 not now";
        QTest::newRow("greeting refused") << s << vm::Dialogs::Kind::Information << "连接邮件服务器失败！";
        // Each row starts from a default script so settings from the row before do not carry over.
        s = {};
        s.silent = true;
        QTest::newRow("silent server") << s << vm::Dialogs::Kind::Information << "连接邮件服务器失败！";
        s = {};
        s.ehloRefused = true;
        s.heloRefused = true;
        QTest::newRow("EHLO and HELO refused") << s << vm::Dialogs::Kind::Information << "连接邮件服务器失败！";
        s = {};
        s.extensions = {"STARTTLS", "AUTH LOGIN"};
        s.certificateFile = CertFile;
        s.keyFile = KeyFile;
        // The responder offers STARTTLS with a certificate the client does not accept; that counts
        // as a connection failure.
        QTest::newRow("certificate not trusted") << s << vm::Dialogs::Kind::Information << "连接邮件服务器失败！";
        s = {};
        s.authReply = "535 5.7.8 Error: authentication failed";
        QTest::newRow("AUTH LOGIN refused") << s << vm::Dialogs::Kind::Information << "验证失败";
        s = {};
        s.extensions = {"AUTH CRAM-MD5"};
        // A server offering only CRAM-MD5 fails authentication, since only LOGIN is tried.
        QTest::newRow("AUTH without LOGIN") << s << vm::Dialogs::Kind::Information << "验证失败";
        s = {};
        s.rcptReplies.insert("a@example.net", "550 5.1.1 <a@example.net>: Recipient address rejected");
        QTest::newRow("recipient refused")
            << s << vm::Dialogs::Kind::Error << "550 5.1.1 <a@example.net>: Recipient address rejected";
        s = {};
        s.mailReply = "553 5.7.1 Sender address rejected";
        QTest::newRow("sender refused") << s << vm::Dialogs::Kind::Error << "553 5.7.1 Sender address rejected";
        s = {};
        s.dataReply = "554 5.5.1 Error: no valid recipients";
        QTest::newRow("DATA refused") << s << vm::Dialogs::Kind::Error << "554 5.5.1 Error: no valid recipients";
        s = {};
        s.endOfDataReply = "552 5.3.4 Message size exceeds fixed limit";
        QTest::newRow("message refused") << s << vm::Dialogs::Kind::Error
                                         << "552 5.3.4 Message size exceeds fixed limit";
        s = {};
        s.closeInData = true;
        // Only a non-empty text is checked, because the message for a dropped connection is not
        // fixed.
        QTest::newRow("connection lost") << s << vm::Dialogs::Kind::Error << "";
    }
    void failures() {
        QFETCH(SmtpResponder::Script, script);
        QFETCH(vm::Dialogs::Kind, kind);
        QFETCH(QString, text);
        SmtpResponder smtp(script);
        setAccount(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        QVERIFY(!SendMailSmtp(QStringLiteral("s"), QStringLiteral("a@example.net"), {QStringLiteral("b")}, {}, nullptr,
                              quick()));
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, kind);
        if (text.isEmpty())
            QVERIFY(!shown[0].text.isEmpty());
        else
            QCOMPARE(shown[0].text, text);
    }

    // Not even a connection: thrown for the general error display, no box here.
    void connectFailuresAreThrown_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("text");
        // Listening and then closing yields a local port with nothing behind it, so connecting to
        // it is refused.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close();
        QTest::newRow("empty table") << "" << false << "没有设置发送邮件服务器(SMTP)。";
        // A blank server counts as none set, the same as having no row.
        QTest::newRow("empty server") << "  " << true << "没有设置发送邮件服务器(SMTP)。";
        QTest::newRow("server with a path") << "127.0.0.1/x" << true << "邮件服务器地址无效：“127.0.0.1/x”";
        // Only the prefix is fixed; the thrown message goes on after the colon.
        QTest::newRow("refused") << QStringLiteral("127.0.0.1:%1").arg(port) << true
                                 << QStringLiteral("无法连接邮件服务器 127.0.0.1:%1：").arg(port);
    }
    void connectFailuresAreThrown() {
        QFETCH(QString, server);
        QFETCH(bool, hasRow);
        QFETCH(QString, text);
        if (hasRow)
            setAccount(server);
        QString thrown;
        try {
            // The return value is not used; each row expects SendMailSmtp to throw.
            SendMailSmtp(QStringLiteral("s"), QStringLiteral("a@example.net"), {}, {}, nullptr, quick());
        } catch (const vm::SmtpError& e) {
            thrown = e.message();
        }
        // thrown stays empty when nothing is thrown, and the check then fails, with that empty
        // text as its message.
        QVERIFY2(thrown.startsWith(text), qPrintable(thrown));
        QCOMPARE(vm::Dialogs::shown().size(), 0);
    }

    // Caught before connecting: nothing reaches the server.
    void refusedBeforeConnecting_data() {
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<bool>("missingAttachment");
        QTest::addColumn<vm::Dialogs::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("address without @")
            << "a@example.net;someone" << false << vm::Dialogs::Kind::Error << "收件人地址无效：“someone”";
        QTest::newRow("address with a blank")
            << "a b@example.net" << false << vm::Dialogs::Kind::Error << "收件人地址无效：“a b@example.net”";
        QTest::newRow("separators only") << ";;" << false << vm::Dialogs::Kind::Information
                                         << "收件人地址不能不空，请输入！";
        QTest::newRow("unreadable attachment")
            << "a@example.net" << true << vm::Dialogs::Kind::Error << "无法读取附件“";
    }
    void refusedBeforeConnecting() {
        QFETCH(QString, recipients);
        QFETCH(bool, missingAttachment);
        QFETCH(vm::Dialogs::Kind, kind);
        QFETCH(QString, text);
        SmtpResponder smtp;
        setAccount(QStringLiteral("127.0.0.1:%1").arg(smtp.port()));
        // The list always holds one path: a file never written to the temporary directory, or a
        // real one-byte file.
        const QStringList attachments{missingAttachment ? files.filePath(QStringLiteral("gone.doc"))
                                                        : writeFile(QStringLiteral("there.txt"), "x")};
        QVERIFY(!SendMailSmtp(QStringLiteral("s"), recipients, {}, attachments, nullptr, quick()));
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, kind);
        // Checked by prefix because the attachment message goes on with the file path.
        QVERIFY2(shown[0].text.startsWith(text), qPrintable(shown[0].text));
        // Gives any stray connection attempt time to reach the responder before the count is
        // checked.
        QTest::qWait(100);
        QCOMPARE(smtp.record().connections, 0);
    }

    // The account is read afresh for every mail.
    void accountChangesApplyToTheNextMail() {
        // Both responders listen at once, on different ports, so each mail can be traced to its
        // server.
        SmtpResponder first;
        SmtpResponder second;
        setAccount(QStringLiteral("127.0.0.1:%1").arg(first.port()));
        QVERIFY(SendMailSmtp(QStringLiteral("1"), QStringLiteral("a@example.net"), {}, {}, nullptr, quick()));
        setAccount(QStringLiteral("127.0.0.1:%1").arg(second.port()), QStringLiteral("other@example.com"),
                   QStringLiteral("other"));
        QVERIFY(SendMailSmtp(QStringLiteral("2"), QStringLiteral("a@example.net"), {}, {}, nullptr, quick()));
        // Only the second session is awaited; the first connection count is checked as it stands.
        QVERIFY(second.waitForSessionsEnded());
        QCOMPARE(first.record().connections, 1);
        QCOMPARE(second.record().authUser, QByteArray("other"));
        QVERIFY(second.record().commands.contains("MAIL FROM:<other@example.com>"));
    }
};

QTEST_MAIN(TestMailSending)
#include "TestMailSending.moc"
