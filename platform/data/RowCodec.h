#pragma once

#include <QByteArray>

#include <string>

#include <cstring>

namespace vm {

// A row held in one byte array of exactly its size: per cell a tag byte, then for integers their zigzag varint,
// for doubles 8 bytes, for text (UTF-8) and blobs a varint length and the bytes; NULL is the tag alone. Rows of a
// large result take a fraction of the memory of QVariants, and text stays UTF-8 until someone reads it. Reaching a
// cell walks the cells before it, which costs little next to making the QVariant.
namespace RowCodec {

enum Tag : quint8 { Null = 0, Int = 1, Double = 2, Text = 3, Blob = 4 };

class Writer {
public:
    explicit Writer(int columns) { m_bytes.reserve(size_t(columns) + 256); }
    void addNull() { m_bytes.push_back(char(Null)); }
    void addInt(qint64 v) {
        m_bytes.push_back(char(Int));
        putVarint((quint64(v) << 1) ^ quint64(v >> 63));
    }
    void addDouble(double v) {
        m_bytes.push_back(char(Double));
        m_bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    void addText(const char* utf8, qsizetype len) { addBytes(Text, utf8, len); }
    void addBlob(const void* bytes, qsizetype len) { addBytes(Blob, static_cast<const char*>(bytes), len); }
    QByteArray finish() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    void addBytes(Tag tag, const char* bytes, qsizetype len) {
        m_bytes.push_back(char(tag));
        putVarint(quint64(len));
        if (len)
            m_bytes.append(bytes, size_t(len));
    }
    void putVarint(quint64 v) {
        while (v >= 0x80) {
            m_bytes.push_back(char(v | 0x80));
            v >>= 7;
        }
        m_bytes.push_back(char(v));
    }
    std::string m_bytes;
};

struct Cell {
    Tag tag = Null;
    const char* data = nullptr;
    qsizetype size = 0;
    quint64 raw = 0; // integers: the zigzag value

    qint64 toInt() const { return qint64(raw >> 1) ^ -qint64(raw & 1); }
    double toDouble() const {
        double v = 0;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
};

inline quint64 readVarint(const unsigned char*& p) {
    quint64 v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= quint64(*p++ & 0x7F) << shift;
        shift += 7;
    }
    v |= quint64(*p++) << shift;
    return v;
}

inline Cell cell(const QByteArray& row, int /*columns*/, int i) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(row.constData());
    for (int k = 0;; ++k) {
        Cell c;
        c.tag = Tag(*p++);
        switch (c.tag) {
        case Int:
            c.raw = readVarint(p);
            break;
        case Double:
            c.data = reinterpret_cast<const char*>(p);
            c.size = sizeof(double);
            p += sizeof(double);
            break;
        case Text:
        case Blob:
            c.size = qsizetype(readVarint(p));
            c.data = reinterpret_cast<const char*>(p);
            p += c.size;
            break;
        default:
            break;
        }
        if (k == i)
            return c;
    }
}

} // namespace RowCodec

} // namespace vm
