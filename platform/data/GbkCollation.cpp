/*
 * Implements the "GBK" collation. Both UTF-8 texts are turned, character by character, into GBK
 * bytes through a 64K lookup table, with ASCII capitals folded. The bytes are then compared one by
 * one, so SQLite orders text as its GBK encoding would. compareGbk gives code the same comparison.
 * registerGbkCollation installs it on the raw sqlite3 handle of a Qt connection.
 */
#include "platform/data/GbkCollation.h"

#include "platform/text/Gbk.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

#include <array>
#include <memory>

namespace vm {

namespace {

// GBK code of every BMP character: a double-byte code as (lead << 8 | trail), a single byte as itself, and '?' for
// characters GBK lacks (what the encoder writes for them). Built once from the codec, so sorting converts nothing.
const std::array<quint16, 0x10000>& gbkTable() {
    // Built once on first use, with thread-safe static initialization; the 128 KB table lives on
    // the heap.
    static const std::unique_ptr<std::array<quint16, 0x10000>> table = [] {
        auto t = std::make_unique<std::array<quint16, 0x10000>>();
        t->fill('?');
        for (int c = 0; c < 0x80; ++c)
            (*t)[c] = static_cast<quint16>(c);
        QByteArray pair(2, '\0');
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                if (trail == 0x7F)
                    continue;
                pair[0] = static_cast<char>(lead);
                pair[1] = static_cast<char>(trail);
                const QString s = fromGbk(pair);
                if (s.size() != 1 || s[0] == QChar::ReplacementCharacter)
                    continue;
                const ushort u = s[0].unicode();
                // Codes are visited in ascending order, so when several decode to one character
                // the lowest is kept; ASCII keeps its single byte.
                if (u >= 0x80 && (*t)[u] == '?')
                    (*t)[u] = static_cast<quint16>(lead << 8 | trail);
            }
        }
        return t;
    }();
    return *table;
}

// Decodes one UTF-8 character at p (advancing it); malformed bytes are taken one by one.
char32_t nextUtf8(const unsigned char*& p, const unsigned char* end) {
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    // The lead byte gives the count of continuation bytes; a stray continuation byte (0x80 to
    // 0xBF) gets extra 0 and becomes U+FFFD.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    if (extra == 0 || end - p < extra)
        return 0xFFFD;
    // Keeps the lead byte's payload bits: mask 0x1F for one continuation byte, 0x0F for two, 0x07
    // for three.
    char32_t c = b & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xFFFD;
        c = c << 6 | (p[i] & 0x3F);
    }
    p += extra;
    return c;
}

// Appends the GBK bytes of the next character of the text to out (1 or 2 bytes), letters folded to lower case.
int nextGbkBytes(const unsigned char*& p, const unsigned char* end, unsigned char out[2]) {
    const char32_t c = nextUtf8(p, end);
    // Characters beyond the BMP have no entry and compare as '?', like characters GBK lacks.
    const quint16 code = c < 0x10000 ? gbkTable()[c] : quint16('?');
    // Codes below 0x100 are single bytes, so only ASCII letters are folded; double-byte codes are
    // never altered.
    if (code < 0x100) {
        unsigned char b = static_cast<unsigned char>(code);
        if (b >= 'A' && b <= 'Z')
            b = static_cast<unsigned char>(b + ('a' - 'A'));
        out[0] = b;
        return 1;
    }
    out[0] = static_cast<unsigned char>(code >> 8);
    out[1] = static_cast<unsigned char>(code & 0xFF);
    return 2;
}

// Compares one GBK byte at a time, decoding a character only when the last one's bytes are used
// up. A double-byte character is thus compared bytewise against the other text, as a plain byte
// comparison of the two GBK strings would.
int compareUtf8AsGbk(const unsigned char* a, int na, const unsigned char* b, int nb) {
    const unsigned char* ea = a + na;
    const unsigned char* eb = b + nb;
    unsigned char ba[2], bb[2];
    int la = 0, lb = 0, ia = 0, ib = 0;
    for (;;) {
        if (ia == la) {
            if (a == ea)
                la = 0;
            else
                la = nextGbkBytes(a, ea, ba);
            ia = 0;
        }
        if (ib == lb) {
            if (b == eb)
                lb = 0;
            else
                lb = nextGbkBytes(b, eb, bb);
            ib = 0;
        }
        // The text with bytes left sorts after: "ab" against "abc" ends with la 0 and lb 1, giving
        // 0 - 1 = -1; two exhausted texts give 0.
        if (la == 0 || lb == 0)
            return (la != 0) - (lb != 0);
        // Bytes compare unsigned, so every double-byte lead (0x81 or above) sorts after ASCII.
        if (ba[ia] != bb[ib])
            return ba[ia] < bb[ib] ? -1 : 1;
        ++ia;
        ++ib;
    }
}

int collate(void*, int na, const void* a, int nb, const void* b) {
    return compareUtf8AsGbk(static_cast<const unsigned char*>(a), na, static_cast<const unsigned char*>(b), nb);
}

} // namespace

int compareGbk(const QByteArray& utf8a, const QByteArray& utf8b) {
    return compareUtf8AsGbk(reinterpret_cast<const unsigned char*>(utf8a.constData()), int(utf8a.size()),
                            reinterpret_cast<const unsigned char*>(utf8b.constData()), int(utf8b.size()));
}

bool registerGbkCollation(const QSqlDatabase& db, QString* error) {
    // Only a handle whose QVariant type name is "sqlite3*" is used, which is what the Qt SQLite
    // driver returns.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    sqlite3* sqlite = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        sqlite = *static_cast<sqlite3* const*>(handle.data());
    if (!sqlite) {
        if (error)
            *error = QStringLiteral("not an open SQLite connection");
        return false;
    }
    // Builds the table at registration rather than inside the first comparison of a query.
    gbkTable();
    // SQLITE_UTF8 makes SQLite pass UTF-8 bytes, as compareUtf8AsGbk expects; no user data is
    // passed.
    if (sqlite3_create_collation(sqlite, "GBK", SQLITE_UTF8, nullptr, collate) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(sqlite));
        return false;
    }
    return true;
}

} // namespace vm
