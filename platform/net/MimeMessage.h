#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vm {

// The text of one mail: headers, a plain-text body and file attachments as a multipart/related MIME message, CRLF
// line ends throughout. Header values lose every control character (CR and LF included), so nothing a caller
// passes can start a header of its own; non-ASCII values are RFC 2047 encoded words.
class MimeMessage {
public:
    struct Attachment {
        QString fileName; // without a folder
        QByteArray content;
    };

    // The value after "Date:", written without a blank after the colon.
    void setDate(const QString& dateText) { m_date = dateText; }
    // Written as "From:<address>".
    void setFrom(const QString& address) { m_from = address; }
    void setTo(const QStringList& addresses) { m_to = addresses; }
    void setSubject(const QString& subject) { m_subject = subject; }
    // With its angle brackets.
    void setMessageId(const QString& id) { m_messageId = id; }
    // Line ends of any kind become CRLF.
    void setBody(const QString& text) { m_body = text; }
    void addAttachment(const QString& fileName, const QByteArray& content) {
        m_attachments.append({fileName, content});
    }
    // A fresh random boundary is made for every message unless one is set.
    void setBoundary(const QByteArray& boundary) { m_boundary = boundary; }

    QByteArray toBytes() const;

    // "<yyyyMMddHHmmss.<16 random hex digits>@<domain of the address>>"; "localhost" when the address has none.
    static QString newMessageId(const QDateTime& now, const QString& fromAddress);
    // RFC 2047 "B" encoded words of at most 75 characters each, joined by CRLF + blank, never splitting a character;
    // the first word is kept short enough for a line that already holds firstLineUsed characters.
    static QByteArray encodedWords(const QString& text, int firstLineUsed = 0);
    // RFC 2231 extended value: "UTF-8''" + percent-encoded UTF-8 (long names are sent in numbered pieces).
    static QByteArray extendedValue(const QString& text);
    // Base64 in lines of 76 characters, each ended by CRLF.
    static QByteArray base64Lines(const QByteArray& bytes);

private:
    QString m_date;
    QString m_from;
    QStringList m_to;
    QString m_subject;
    QString m_messageId;
    QString m_body;
    QList<Attachment> m_attachments;
    QByteArray m_boundary;
};

} // namespace vm
