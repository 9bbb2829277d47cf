#include "platform/text/Gbk.h"

#include <QTextCodec>

namespace vm {

namespace {
QTextCodec* gbkCodec() {
    // QStringConverter does not know GBK on Qt 6.4; the Core5Compat codec does.
    static QTextCodec* codec = QTextCodec::codecForName("GBK");
    return codec;
}
} // namespace

// ASCII is the same in GBK: most texts (addresses, keys, connection strings) skip the converter.
QByteArray toGbk(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return gbkCodec()->fromUnicode(text);
    }
    return text.toLatin1();
}

QString fromGbk(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return gbkCodec()->toUnicode(bytes);
    }
    return QString::fromLatin1(bytes);
}

int gbkLength(const QString& text) {
    return static_cast<int>(toGbk(text).size());
}

bool isGbkLeadAt(const QByteArray& bytes, int pos) {
    return pos + 1 < bytes.size() && static_cast<unsigned char>(bytes[pos]) >= 0x81;
}

QByteArray cutGbk(const QByteArray& bytes, int maxBytes) {
    if (maxBytes <= 0)
        return {};
    if (bytes.size() <= maxBytes)
        return bytes;
    int pos = 0;
    while (pos < maxBytes) {
        const int step = isGbkLeadAt(bytes, pos) ? 2 : 1;
        if (pos + step > maxBytes)
            break;
        pos += step;
    }
    return bytes.left(pos);
}

QString leftGbk(const QString& text, int maxBytes) {
    // No character takes more than two bytes in GBK: short texts fit without converting them.
    if (text.size() * 2 <= maxBytes)
        return text;
    const QByteArray bytes = toGbk(text);
    if (bytes.size() <= maxBytes)
        return text;
    return fromGbk(cutGbk(bytes, maxBytes));
}

} // namespace vm
