#pragma once

#include <QByteArray>
#include <QVariant>

#include <cstring>

namespace vm {

// A row held in one byte array: a tag per cell, the end offset of each cell's bytes, then the bytes. Rows of a large
// result take a fraction of the memory of QVariants, and text stays UTF-8 until someone reads it.
//   layout: [n tags (1 byte)] [n ends (4 bytes)] [payload]
namespace RowCodec {

enum Tag : quint8 { Null = 0, Int = 1, Double = 2, Text = 3, Blob = 4 };

class Writer {
public:
    explicit Writer(int columns) : m_columns(columns), m_row(headerSize(columns), Qt::Uninitialized) {}
    void addNull() { add(Null, nullptr, 0); }
    void addInt(qint64 v) { add(Int, &v, sizeof v); }
    void addDouble(double v) { add(Double, &v, sizeof v); }
    void addText(const char* utf8, qsizetype len) { add(Text, utf8, len); }
    void addBlob(const void* bytes, qsizetype len) { add(Blob, bytes, len); }
    QByteArray finish() { return std::move(m_row); }

    static qsizetype headerSize(int columns) { return qsizetype(columns) * 5; }

private:
    void add(Tag tag, const void* bytes, qsizetype len) {
        if (len)
            m_row.append(static_cast<const char*>(bytes), len);
        const quint32 end = quint32(m_row.size() - headerSize(m_columns));
        m_row.data()[m_cell] = char(tag);
        std::memcpy(m_row.data() + m_columns + 4 * m_cell, &end, 4);
        ++m_cell;
    }
    int m_columns;
    int m_cell = 0;
    QByteArray m_row;
};

struct Cell {
    Tag tag = Null;
    const char* data = nullptr;
    qsizetype size = 0;

    qint64 toInt() const {
        qint64 v = 0;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
    double toDouble() const {
        double v = 0;
        std::memcpy(&v, data, sizeof v);
        return v;
    }
};

inline Cell cell(const QByteArray& row, int columns, int i) {
    const char* base = row.constData();
    quint32 start = 0, end = 0;
    if (i > 0)
        std::memcpy(&start, base + columns + 4 * (i - 1), 4);
    std::memcpy(&end, base + columns + 4 * i, 4);
    return Cell{Tag(quint8(base[i])), base + Writer::headerSize(columns) + start, qsizetype(end - start)};
}

} // namespace RowCodec

} // namespace vm
