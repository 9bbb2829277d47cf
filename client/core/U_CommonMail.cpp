/*
 * Builds and sends a mail over SMTP using the account stored in the MailCfg table, and produces
 * the date and time-zone text for the message header. SendMailSmtp works in a fixed order: read
 * the account, split and check the recipients, build the MIME message with its attachments, parse
 * the server address, then pass the bytes to the SMTP client. The stage at which the client
 * stopped decides between returning true, showing a box and returning false, or throwing.
 * GetTimeZoneBias feeds FormatTimeZone, and FormatRfc822Date uses both for the Date header.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Dataset.h"
#include "platform/net/MimeMessage.h"
#include "platform/net/SmtpClient.h"
#include "platform/os/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ctime>

namespace client {

namespace {

struct MailAccount {
    QString server;
    QString address;
    QString user;
    QString password;
};

// The first row of MailCfg; empty texts when there is none.
MailAccount ReadMailAccount() {
    vm::Dataset query;
    // The query uses DM_Main's connection, so DM_Main must exist and be connected before any mail
    // is sent.
    query.setConnection(DM_Main->ADOC_NSM);
    query.setSql(QStringLiteral("Select * from MailCfg"));
    query.open();
    MailAccount account;
    if (!query.isEmpty()) {
        query.first();
        account.server = query.fieldByName(QStringLiteral("MailServer"))->asString();
        account.address = query.fieldByName(QStringLiteral("MailAddress"))->asString();
        account.user = query.fieldByName(QStringLiteral("MailUser"))->asString();
        account.password = query.fieldByName(QStringLiteral("MailPass"))->asString();
    }
    return account;
}

bool IsUsableAddress(const QString& address) {
    if (!address.contains(QLatin1Char('@')))
        return false;
    for (QChar c : address) {
        // Angle brackets are refused, so a "Name <address>" text that the name pattern did not
        // reduce is never accepted whole.
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

QString WithoutControls(QString text) {
    // Stored values can hold line breaks; removing control characters keeps them out of the From
    // text and the dialogs.
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text;
}

} // namespace

double GetTimeZoneBias() {
    const QDateTime now = vm::Clock::now();
    std::tm local{};
    // The clock's local fields are rebuilt as a tm so mktime resolves them in the C library's
    // zone; tm_isdst = -1 lets mktime decide whether daylight saving applies.
    local.tm_year = now.date().year() - 1900;
    local.tm_mon = now.date().month() - 1;
    local.tm_mday = now.date().day();
    local.tm_hour = now.time().hour();
    local.tm_min = now.time().minute();
    local.tm_sec = now.time().second();
    local.tm_isdst = -1;
    // The C library reads TZ anew after tzset(), so the zone in force is the system's current one.
    tzset();
    const std::time_t moment = std::mktime(&local);
    std::tm resolved{};
    if (moment == std::time_t(-1) || !localtime_r(&moment, &resolved))
        return 0;
    // tm_gmtoff counts seconds east of UTC: 28800 becomes 480 minutes, and 480 / 1440 is 0.3333 of
    // a day; leftover seconds are dropped by the integer division.
    return double(resolved.tm_gmtoff / 60) / 1440.0;
}

QString FormatTimeZone(double offset) {
    // Example: -0.2083333 gives 300 minutes, so the text is "0500" and the sign is "-"; 0.2291667
    // gives 330 minutes, which is "+0530".
    const int minutes = qRound(qAbs(offset) * 1440.0);
    const QString text = QString::asprintf(" %.2d%.2d", minutes / 60, minutes % 60);
    // A small negative offset that rounds to 0 minutes gives "+0000", not "-0000".
    return (offset >= 0 || minutes == 0 ? QLatin1Char('+') : QLatin1Char('-')) + text.mid(1);
}

QString FormatRfc822Date(const QDateTime& moment) {
    const QDate date = moment.date();
    return QStringLiteral("%1, %2 %3 %4 %5 %6")
        .arg(DayNames[size_t(date.dayOfWeek() % 7 + 1)])
        .arg(date.day())
        .arg(MonthNames[size_t(date.month())])
        .arg(date.year())
        .arg(moment.time().toString(QStringLiteral("HH:mm:ss")), FormatTimeZone(GetTimeZoneBias()));
}

QStringList SplitRecipients(const QString& text, QString* bad) {
    static const QRegularExpression separators(QStringLiteral("[;,\\r\\n]"));
    // Takes the last <...> at the end of a piece, allowing blanks after it.
    static const QRegularExpression named(QStringLiteral("<([^<>]*)>\\s*$"));
    QStringList addresses;
    if (bad)
        bad->clear();
    for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
        QString address = piece.trimmed();
        // SkipEmptyParts drops only zero-length pieces, so a piece made only of blanks is skipped
        // here.
        if (address.isEmpty())
            continue;
        const QRegularExpressionMatch m = named.match(address);
        if (m.hasMatch())
            address = m.captured(1).trimmed();
        if (!IsUsableAddress(address)) {
            if (bad)
                *bad = address;
            // The first bad address empties the whole result, so a mail never goes to only some of
            // the recipients.
            return {};
        }
        addresses.append(address);
    }
    return addresses;
}

bool SendMailSmtp(const QString& subject, const QString& recipients, const QStringList& body,
                  const QStringList& attachments, QWidget* parent, const MailTransport& transport) {
    const MailAccount account = ReadMailAccount();

    QString bad;
    const QStringList addresses = SplitRecipients(recipients, &bad);
    // The bad address is checked before the empty list, so an invalid address gets its own message
    // rather than the "must not be empty" one.
    if (!bad.isEmpty()) {
        vm::Dialogs::error(parent, QStringLiteral("收件人地址无效：“%1”").arg(WithoutControls(bad)));
        return false;
    }
    if (addresses.isEmpty()) {
        vm::Dialogs::information(parent, QStringLiteral("收件人地址不能不空，请输入！"));
        return false;
    }

    const QString from = WithoutControls(account.address).trimmed();
    const QDateTime now = vm::Clock::now();
    vm::MimeMessage message;
    message.setDate(FormatRfc822Date(now));
    message.setFrom(from);
    message.setTo(addresses);
    message.setSubject(subject);
    message.setMessageId(vm::MimeMessage::newMessageId(now, from));
    message.setBody(body.join(QStringLiteral("\r\n")));
    // Attachments are read in full before any connection is made; the first unreadable one stops
    // the send.
    for (const QString& path : attachments) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            vm::Dialogs::error(parent, QStringLiteral("无法读取附件“%1”：%2").arg(path, file.errorString()));
            return false;
        }
        message.addAttachment(QFileInfo(path).fileName(), file.readAll());
    }
    const QByteArray text = message.toBytes();

    // The port defaults to 25 when the server setting names none.
    const vm::HostPort server = vm::HostPort::parse(account.server, 25);
    if (!server.valid) {
        throw vm::SmtpError(account.server.trimmed().isEmpty()
                                ? QStringLiteral("没有设置发送邮件服务器(SMTP)。")
                                : QStringLiteral("邮件服务器地址无效：“%1”").arg(WithoutControls(account.server)));
    }
    vm::SmtpClient smtp;
    smtp.setHost(server.host);
    smtp.setPort(server.port);
    smtp.setUserName(account.user);
    smtp.setPassword(account.password);
    smtp.setConnectTimeout(transport.connectTimeout);
    smtp.setStallTimeout(transport.stallTimeout);
    smtp.setCaFile(transport.caFile);
    const vm::SmtpResult result = smtp.send(from, addresses, text);

    switch (result.stage) {
    case vm::SmtpStage::Done:
        return true;
    // Only a connect failure is thrown; failures at later stages are reported here and give false.
    case vm::SmtpStage::Connect:
        throw vm::SmtpError(QStringLiteral("无法连接邮件服务器 %1：%2").arg(account.server.trimmed(), result.text));
    case vm::SmtpStage::Greeting:
    case vm::SmtpStage::StartTls:
        vm::Dialogs::information(parent, QStringLiteral("连接邮件服务器失败！"));
        return false;
    case vm::SmtpStage::Authenticate:
        vm::Dialogs::information(parent, QStringLiteral("验证失败"));
        return false;
    case vm::SmtpStage::Send:
        vm::Dialogs::error(parent, result.text);
        return false;
    }
    // Reached only for a stage value that none of the cases lists.
    return false;
}

} // namespace client
