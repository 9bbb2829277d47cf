#include "platform/text/Gbk.h"

#include <unicode/ucnv.h>

#include <stdexcept>

namespace vm {

namespace {

// The GBK codec of the compatibility module opens an ICU converter for every call made without a state, which
// costs more than converting a name. Each thread keeps one open (a converter is not to be shared) and resets it
// before each use, so a call sees nothing another left half done, as with a converter of its own.
class GbkConverter {
public:
    GbkConverter() {
        UErrorCode error = U_ZERO_ERROR;
        m_converter = ucnv_open("GBK", &error);
        if (U_FAILURE(error) || !m_converter)
            throw std::runtime_error("no GBK converter");
        ucnv_setSubstChars(m_converter, "?", 1, &error);
    }
    ~GbkConverter() { ucnv_close(m_converter); }
    GbkConverter(const GbkConverter&) = delete;
    GbkConverter& operator=(const GbkConverter&) = delete;
    UConverter* fresh() {
        ucnv_reset(m_converter);
        return m_converter;
    }

private:
    UConverter* m_converter = nullptr;
};

UConverter* gbkConverter() {
    thread_local GbkConverter converter;
    return converter.fresh();
}

// As the codec converts without a state: no flush, so a lone lead byte or high surrogate at the end is dropped.
QByteArray encode(const QString& text) {
    UConverter* converter = gbkConverter();
    QByteArray bytes(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(converter)), Qt::Uninitialized);
    const auto* from = reinterpret_cast<const UChar*>(text.utf16());
    const UChar* end = from + text.size();
    qsizetype written = 0;
    for (;;) {
        char* to = bytes.data() + written;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &to, bytes.data() + bytes.size(), &from, end, nullptr, false, &error);
        written = to - bytes.data();
        if (from >= end || (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR))
            break;
        bytes.resize(bytes.size() * 2);
    }
    bytes.resize(written);
    return bytes;
}

QString decode(const QByteArray& bytes) {
    UConverter* converter = gbkConverter();
    QString text(bytes.size() + 2, Qt::Uninitialized);
    const char* from = bytes.constData();
    const char* end = from + bytes.size();
    qsizetype written = 0;
    for (;;) {
        auto* start = reinterpret_cast<UChar*>(text.data());
        UChar* to = start + written;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &to, start + text.size(), &from, end, nullptr, false, &error);
        written = to - start;
        if (from >= end || (U_FAILURE(error) && error != U_BUFFER_OVERFLOW_ERROR))
            break;
        text.resize(text.size() * 2);
    }
    text.resize(written);
    return text;
}

} // namespace

// ASCII is the same in GBK: most texts (addresses, keys, connection strings) skip the converter.
QByteArray toGbk(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return encode(text);
    }
    return text.toLatin1();
}

QString fromGbk(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return decode(bytes);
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

namespace {

// Bytes toGbk writes for the character of size UTF-16 units at from: a lone surrogate within a text, like a
// character GBK lacks, is written as one "?" (only one at the very end is dropped, which counts for less).
int gbkCharBytes(const QChar* from, qsizetype size) {
    if (size == 1 && (from->unicode() < 0x80 || from->isSurrogate()))
        return 1;
    UConverter* converter = gbkConverter();
    char bytes[8];
    char* to = bytes;
    const auto* source = reinterpret_cast<const UChar*>(from);
    UErrorCode error = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &to, bytes + sizeof bytes, &source, source + size, nullptr, false, &error);
    return static_cast<int>(to - bytes);
}

} // namespace

QString leftGbk(const QString& text, int maxBytes) {
    // No character takes more than two bytes in GBK: short texts fit without converting them.
    if (text.size() * 2 <= maxBytes)
        return text;
    if (gbkLength(text) <= maxBytes)
        return text;
    // The characters kept stay as they are (not through GBK and back, which would turn those it lacks into "?"),
    // each counted for the bytes gbkLength counts it for; a surrogate pair is one character, and one that does not
    // fit whole is left out.
    const QChar* units = text.constData();
    qsizetype pos = 0;
    int bytes = 0;
    while (pos < text.size()) {
        const qsizetype size =
            units[pos].isHighSurrogate() && pos + 1 < text.size() && units[pos + 1].isLowSurrogate() ? 2 : 1;
        const int width = gbkCharBytes(units + pos, size);
        if (bytes + width > maxBytes)
            break;
        bytes += width;
        pos += size;
    }
    return text.left(pos);
}

} // namespace vm
