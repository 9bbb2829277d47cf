#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

namespace vm::test {

// A received mail taken apart the way a mail reader does, written independently of the code that builds mails:
// unfolded header lines, RFC 2047 words and RFC 2231 names decoded, base64 parts decoded.
struct MailText {
    struct Part {
        QByteArrayList headers; // unfolded
        QByteArray content;     // decoded
        QString fileName;       // from filename*= (RFC 2231) or filename=
        QString name;           // the Content-Type's name= parameter, encoded words decoded
    };

    QByteArrayList headers; // the top header lines, unfolded, as written
    QList<Part> parts;
    QString problem; // why the text could not be taken apart; empty when it could

    static MailText parse(const QByteArray& text);

    // Every unfolded top header line that starts with the name and a colon (case-insensitive).
    QByteArrayList headerLines(const QByteArray& name) const;
    // The value of the first such line, trimmed, encoded words decoded.
    QString header(const QByteArray& name) const;

    static QString decodeWords(const QByteArray& value);
};

} // namespace vm::test
