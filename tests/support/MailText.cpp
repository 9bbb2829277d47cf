/*
 * Parses a MIME multipart mail into its header lines and parts, so tests can check both the wire
 * format and the content. parse first requires CRLF line ends, splits head from body at the first
 * empty line, takes the boundary from Content-Type and walks the delimiter lines. For each part it
 * unfolds the headers, decodes base64 content when so marked, and takes the file name from
 * filename* (UTF-8 only, continuations joined) or from filename through decodeWords. Most
 * deviations stop parsing with a message in problem and keep the parts read so far.
 */
#include "tests/support/MailText.h"

#include <QRegularExpression>

namespace vm::test {

namespace {

// A line starting with a blank or tab continues the previous one and keeps its leading blank, so
// "Subject: a\r\n b" becomes "Subject: a b".
QByteArrayList unfold(const QByteArray& block) {
    QByteArrayList lines;
    for (const QByteArray& line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if (!lines.isEmpty() && (l.startsWith(' ') || l.startsWith('\t'))) {
            lines.last() += l;
        } else {
            lines.append(l);
        }
    }
    return lines;
}

QByteArrayList linesNamed(const QByteArrayList& lines, const QByteArray& name) {
    QByteArrayList found;
    for (const QByteArray& l : lines) {
        // The name is matched regardless of case and must be followed directly by a colon, so
        // "Content-Type :" does not match.
        if (l.size() > name.size() && l.left(name.size()).toLower() == name.toLower() && l[name.size()] == ':') {
            found.append(l);
        }
    }
    return found;
}

// A parameter of a header line: name="value" (quotes removed) or name=value.
QByteArray parameter(const QByteArray& line, const QByteArray& name) {
    // Group 1 is the whole value; group 2 is the inside of a quoted value, where backslash escapes
    // are allowed.
    const QRegularExpression re(QStringLiteral(";\\s*%1=(\"((?:[^\"\\\\]|\\\\.)*)\"|[^;\\s]*)")
                                    .arg(QRegularExpression::escape(QString::fromLatin1(name))),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch()) {
        return {};
    }
    // The second test catches an empty quoted value (""), where group 2 is empty; unquoted values
    // are returned as they stand.
    if (m.capturedLength(2) > 0 || m.captured(1).startsWith(QLatin1Char('"'))) {
        QByteArray v = m.captured(2).toLatin1();
        v.replace("\\\"", "\"").replace("\\\\", "\\");
        return v;
    }
    return m.captured(1).toLatin1();
}

} // namespace

QString MailText::decodeWords(const QByteArray& value) {
    // Matches an encoded word =?charset?B|Q?text?=; the charset is captured, but the bytes are
    // always read as UTF-8.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    const QString text = QString::fromLatin1(value);
    QString out;
    qsizetype pos = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = text.mid(pos, m.capturedStart() - pos);
        // Blanks between two encoded words are not part of the text.
        if (!(lastWasWord && between.trimmed().isEmpty())) {
            out += between;
        }
        QByteArray bytes;
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            bytes = QByteArray::fromBase64(m.captured(3).toLatin1());
        } else {
            // In Q encoding an underscore stands for a space and =XX for one byte, so
            // "caf=C3=A9_x" gives "café x".
            bytes = QByteArray::fromPercentEncoding(m.captured(3).toLatin1().replace('_', ' '), '=');
        }
        out += QString::fromUtf8(bytes);
        pos = m.capturedEnd();
        lastWasWord = true;
    }
    // Text after the last encoded word is kept as is.
    out += text.mid(pos);
    return out;
}

MailText MailText::parse(const QByteArray& text) {
    MailText mail;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Any bare LF, even one at byte 0, is reported with its offset.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            mail.problem = QStringLiteral("a line ends without CR at byte %1").arg(i);
            return mail;
        }
    }
    const qsizetype split = text.indexOf("\r\n\r\n");
    if (split < 0) {
        mail.problem = QStringLiteral("no empty line after the headers");
        return mail;
    }
    mail.headers = unfold(text.left(split));
    const QByteArray contentType = linesNamed(mail.headers, "Content-Type").value(0);
    const QByteArray boundary = parameter(contentType, "boundary");
    if (boundary.isEmpty()) {
        mail.problem = QStringLiteral("no boundary");
        return mail;
    }
    const QByteArray body = text.mid(split + 4);
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter either opens the body or follows a CRLF; any preamble before it is
    // skipped.
    qsizetype at = body.startsWith(delimiter + "\r\n") ? 0 : body.indexOf("\r\n" + delimiter + "\r\n");
    if (at < 0) {
        mail.problem = QStringLiteral("no first part");
        return mail;
    }
    // Moves past the delimiter line's LF. When at is not 0 it points at the CRLF before the
    // delimiter, so the search starts 2 bytes later.
    at = body.indexOf('\n', at + (at == 0 ? 0 : 2)) + 1;
    while (true) {
        // A part ends at the CRLF before the next delimiter; that CRLF belongs to the delimiter,
        // not to the content.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (next < 0) {
            mail.problem = QStringLiteral("a part without an end");
            return mail;
        }
        const QByteArray partText = body.mid(at, next - at);
        const qsizetype partSplit = partText.indexOf("\r\n\r\n");
        Part part;
        // A part without an empty line is all headers and has no content.
        part.headers = unfold(partSplit < 0 ? partText : partText.left(partSplit));
        const QByteArray raw = partSplit < 0 ? QByteArray() : partText.mid(partSplit + 4);
        const QByteArray encoding = linesNamed(part.headers, "Content-Transfer-Encoding").value(0).toLower();
        if (encoding.contains("base64")) {
            QByteArray compact = raw;
            // Line breaks are removed first because AbortOnBase64DecodingErrors rejects them.
            compact.replace("\r\n", "");
            const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                mail.problem = QStringLiteral("a part is not base64");
                return mail;
            }
            part.content = *decoded;
        } else {
            part.content = raw;
        }
        const QByteArray disposition = linesNamed(part.headers, "Content-Disposition").value(0);
        QByteArray extended = parameter(disposition, "filename*");
        // Runs only when plain filename* was absent: piece 0 looks for filename*0*, and the first
        // missing piece ends the loop. For example, filename*0*=UTF-8''a and filename*1*=%C3%A9
        // join into UTF-8''a%C3%A9.
        for (int piece = 0; extended.isEmpty() || piece > 0; ++piece) {
            // RFC 2231 continuations: filename*0*=, filename*1*=, ...
            const QByteArray more = parameter(disposition, "filename*" + QByteArray::number(piece) + "*");
            if (more.isEmpty()) {
                break;
            }
            extended += more;
        }
        if (extended.startsWith("UTF-8''")) {
            part.fileName = QString::fromUtf8(QByteArray::fromPercentEncoding(extended.mid(7)));
        } else if (!extended.isEmpty()) {
            // Records the problem but keeps parsing; the part is still added, with no file name.
            mail.problem = QStringLiteral("filename* in another charset");
        } else {
            part.fileName = decodeWords(parameter(disposition, "filename"));
        }
        part.name = decodeWords(parameter(linesNamed(part.headers, "Content-Type").value(0), "name"));
        mail.parts.append(part);
        const qsizetype lineEnd = body.indexOf("\r\n", next + 2);
        // next points at the CRLF before the delimiter, so the delimiter line starts at next + 2.
        const QByteArray delimiterLine = body.mid(next + 2, lineEnd < 0 ? -1 : lineEnd - next - 2);
        // The closing delimiter ends with "--" and stops the walk; otherwise the next part starts
        // after this line's CRLF.
        if (delimiterLine == delimiter + "--") {
            break;
        }
        at = lineEnd + 2;
    }
    return mail;
}

QByteArrayList MailText::headerLines(const QByteArray& name) const {
    return linesNamed(headers, name);
}

QString MailText::header(const QByteArray& name) const {
    const QByteArray line = headerLines(name).value(0);
    // Uses the first matching line only; the value after the colon is trimmed and its encoded
    // words decoded.
    return decodeWords(line.mid(name.size() + 1).trimmed());
}

} // namespace vm::test
