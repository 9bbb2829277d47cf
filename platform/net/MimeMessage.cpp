/*
 * Builds the bytes of one mail from the values set on MimeMessage. toBytes writes the headers, a
 * base64 plain-text part and one base64 part per attachment, separated by boundary lines. The
 * static helpers keep lines short. Header values pass through headerValue, which strips control
 * characters and turns non-ASCII or over-long text into folded encoded words sized for the header
 * name before them. Attachment names are written twice: as a quoted or encoded name= parameter,
 * and as an RFC 2231 filename*= parameter that is split into numbered pieces when long.
 */
#include "platform/net/MimeMessage.h"

#include <QMimeDatabase>
#include <QRandomGenerator>

namespace vm {

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");
// An ASCII value longer than this is written as encoded words, which fold, so no line passes 998 characters.
constexpr qsizetype LongestPlainValue = 900;

// Drops every character below 0x20 and DEL, so a CR or LF in a value can never end the header
// line; characters above 0x7f are kept.
QString withoutControls(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            out.append(c);
        }
    }
    return out;
}

// True when nothing is above 0x7e; callers pass text already without controls, so the result then
// means printable ASCII only. An empty string counts as ASCII.
bool isPlainAscii(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// A header value as written after "Name: ".
QByteArray headerValue(const QString& value, int used) {
    const QString clean = withoutControls(value);
    // used is the length of the header name and separator already on the line, e.g. 9 for
    // "Subject: ", so the first encoded word still fits that line.
    if (isPlainAscii(clean) && clean.size() <= LongestPlainValue) {
        return clean.toLatin1();
    }
    return MimeMessage::encodedWords(clean, used);
}

// Wraps the text in double quotes and puts a backslash before each quote and backslash inside it.
QByteArray quoted(const QByteArray& text) {
    QByteArray out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out.append('\\');
        }
        out.append(c);
    }
    return out + '"';
}

// filename*= on one line, or in numbered pieces (RFC 2231 continuations) when the name is long; a piece never
// ends inside a "%XX".
QByteArray fileNameParameter(const QString& name) {
    const QByteArray value = MimeMessage::extendedValue(name);
    constexpr qsizetype longestPiece = 60;
    if (value.size() <= longestPiece) {
        return " filename*=" + value;
    }
    QByteArrayList lines;
    qsizetype at = 0;
    while (at < value.size()) {
        // Example: a 130-character value is cut near 60 and 120. When a cut would leave "%" or
        // "%X" at the end of a piece, the piece ends before the "%", so the whole escape moves to
        // the next piece.
        qsizetype end = std::min(value.size(), at + longestPiece);
        if (end < value.size()) {
            if (value[end - 1] == '%') {
                end -= 1;
            } else if (end >= 2 && value[end - 2] == '%') {
                end -= 2;
            }
        }
        lines.append(" filename*" + QByteArray::number(lines.size()) + "*=" + value.mid(at, end - at));
        at = end;
    }
    // Pieces are numbered from 0; each goes on its own line after ";" and CRLF, and the leading
    // blank folds it into the header.
    return lines.join(";" + CRLF);
}

QByteArray randomHex(int digits) {
    QByteArray out;
    // Each 32-bit number gives exactly 8 hex digits after padding, so 16 digits take two numbers
    // and 24 take three; left() trims any surplus.
    while (out.size() < digits) {
        out.append(QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0'));
    }
    return out.left(digits);
}

} // namespace

QByteArray MimeMessage::base64Lines(const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    // Empty input gives an empty result with no CRLF. Example: 100 bytes become 136 base64
    // characters, written as a line of 76 and a line of 60.
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out.append(encoded.mid(i, 76));
        out.append(CRLF);
    }
    return out;
}

QByteArray MimeMessage::encodedWords(const QString& text, int firstLineUsed) {
    if (text.isEmpty()) {
        return {};
    }
    // A word spends 12 characters on its frame ("=?UTF-8?B?" and "?="); 4 base64 characters carry 3 bytes.
    const auto bytesFor = [](int room) { return std::max(4, (std::min(room, 75) - 12) / 4 * 3); };
    QList<QByteArray> chunks{QByteArray()};
    int budget = bytesFor(76 - firstLineUsed);
    for (const char32_t cp : text.toUcs4()) {
        const QByteArray one = QString::fromUcs4(&cp, 1).toUtf8();
        // A new word starts only when the current one already holds something, so a code point is
        // never split across words.
        if (!chunks.last().isEmpty() && chunks.last().size() + one.size() > budget) {
            chunks.append(QByteArray());
            budget = bytesFor(76 - 1); // continuation lines start with one blank
        }
        chunks.last().append(one);
    }
    QByteArray out;
    for (const QByteArray& chunk : chunks) {
        if (!out.isEmpty()) {
            out.append("\r\n ");
        }
        out.append("=?UTF-8?B?" + chunk.toBase64() + "?=");
    }
    return out;
}

QByteArray MimeMessage::extendedValue(const QString& text) {
    // The first set stays unescaped and the second is forced to %XX, so quotes, percent signs and
    // separators such as ";" and "=" never appear raw.
    return "UTF-8''" + text.toUtf8().toPercentEncoding("!#$&+^`|~", "'()*,/:;<=>?@[\\]{}\"%");
}

QString MimeMessage::newMessageId(const QDateTime& now, const QString& fromAddress) {
    const qsizetype at = fromAddress.lastIndexOf(QLatin1Char('@'));
    QString domain = at < 0 ? QString() : withoutControls(fromAddress.mid(at + 1)).remove(QLatin1Char('>'));
    if (domain.trimmed().isEmpty()) {
        domain = QStringLiteral("localhost");
    }
    return QStringLiteral("<%1.%2@%3>")
        .arg(now.toString(QStringLiteral("yyyyMMddHHmmss")), QString::fromLatin1(randomHex(16)), domain.trimmed());
}

QByteArray MimeMessage::toBytes() const {
    // A set boundary is used as it is; otherwise each call draws a new one, so two calls on the
    // same message give different bytes.
    const QByteArray boundary = m_boundary.isEmpty() ? "=_vm_" + randomHex(24) : m_boundary;
    QStringList to;
    for (const QString& address : m_to) {
        to.append(withoutControls(address));
    }

    QByteArray out;
    // The number after each header name is the length of the text already on that line, used for
    // folding encoded words.
    out += "Date:" + headerValue(m_date, 5) + CRLF;
    out += "From:<" + headerValue(m_from, 6) + ">" + CRLF;
    out += "To: " + headerValue(to.join(QStringLiteral(", ")), 4) + CRLF;
    out += "Subject: " + headerValue(m_subject, 9) + CRLF;
    out += "Message-ID: " + headerValue(m_messageId, 12) + CRLF;
    out += "MIME-Version: 1.0" + CRLF;
    out += "Content-Type: Multipart/Related; boundary=" + quoted(boundary) + CRLF;
    out += CRLF;

    out += "--" + boundary + CRLF;
    out += "Content-Type: text/plain; charset=UTF-8" + CRLF;
    out += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    // Plain text travels with CRLF line ends, whatever the caller's lines ended with.
    QString body = m_body;
    // Order matters: CRLF pairs become LF first, so the later steps do not double them;
    // "a\r\nb\rc\n" ends as "a\r\nb\r\nc\r\n".
    body.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    out += base64Lines(body.toUtf8());

    QMimeDatabase mimeTypes;
    for (const Attachment& a : m_attachments) {
        const QString name = withoutControls(a.fileName);
        // Only the extension is matched and the content is never inspected; an unknown extension
        // gives the database's default type.
        const QString type = mimeTypes.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
        // 6 is the length of " name=" before the opening quote; a non-ASCII name becomes encoded
        // words inside the quotes.
        const QByteArray nameValue = isPlainAscii(name) ? quoted(name.toLatin1()) : '"' + encodedWords(name, 6) + '"';
        out += "--" + boundary + CRLF;
        out += "Content-Type: " + type.toLatin1() + ";" + CRLF + " name=" + nameValue + CRLF;
        out += "Content-Transfer-Encoding: base64" + CRLF;
        out += "Content-Disposition: attachment;" + CRLF + fileNameParameter(name) + CRLF + CRLF;
        out += base64Lines(a.content);
    }
    // The boundary followed by "--" closes the multipart body.
    out += "--" + boundary + "--" + CRLF;
    return out;
}

} // namespace vm
