/*
 * Builds an Excel BIFF8 Workbook stream from a TableSource and packages it in an OLE2 compound
 * file through libgsf. workbookStream renders every sheet first, because each text cell adds to
 * the shared StringTable. It then writes the globals (fonts, date formats, XFs, one BOUNDSHEET per
 * sheet, the SST and EOF) and appends the sheets, patching each BOUNDSHEET with the stream
 * position where its sheet starts. The XF constants below must match the order in which
 * globalsHead writes XF records. writeWorkbook pads the stream, writes a temporary file in the
 * target's folder and renames it onto the target.
 */
#include "platform/office/XlsWriter.h"

#include "platform/office/Biff8Records.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>
#include <QtEndian>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace vm {

namespace {

// Record payloads may not exceed this; longer ones go on in CONTINUE records.
constexpr int MaxRecordData = 8224;
constexpr int MaxCellChars = 32767;
// Index of the first cell XF, right after the style XFs 0 to 14; general cells and the COLINFO
// default use it.
constexpr quint16 CellXf = 15;

using namespace biff8;

// Cell formats after the 15 style XFs: the general cell, the centred header, the text cell, then one per date
// format.
constexpr quint16 HeaderXf = 16;
constexpr quint16 TextXf = 17;
constexpr quint16 FirstDateXf = 18;
constexpr quint16 TextFormat = 49; // built-in "@"
// Date format codes get FORMAT indexes 164, 165, ... in the order of globalsHead's list, and date
// XF FirstDateXf + i uses format FirstCustomFormat + i.
constexpr quint16 FirstCustomFormat = 164;

class Bytes {
public:
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        data.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        data.append(b, 4);
    }
    void f64(double v) {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToLittleEndian(bits, b);
        data.append(b, 8);
    }
    void utf16(const QString& s) {
        for (QChar c : s)
            u16(c.unicode());
    }
    QByteArray data;
};

// Writes the 4-byte header (type, then payload length) before the payload. The length is cast to
// 16 bits, so long data must be split by the caller, as StringTable::write does at MaxRecordData.
void record(QByteArray& out, quint16 type, const QByteArray& payload) {
    Bytes b;
    b.u16(type);
    b.u16(quint16(payload.size()));
    out += b.data;
    out += payload;
}

void patchU32(QByteArray& out, int at, quint32 v) {
    qToLittleEndian(v, out.data() + at);
}

// Text of a value written as a label: dates and date-times as ISO text to the second, anything
// else through QVariant::toString; dates reach this only in columns without a date format.
QString cellText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// Only integer and floating-point types count, and only finite values, so NaN and infinity fall
// through to text; a string holding digits stays text.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

// The shared string table: each distinct text once, written as uncompressed UTF-16.
class StringTable {
public:
    // Every call counts towards the SST total, but only the first occurrence of a text gets a new
    // index: adding "a", "b", "a" returns 0, 1, 0 and leaves m_total at 3 with two strings.
    quint32 add(const QString& text) {
        ++m_total;
        const auto it = m_index.constFind(text);
        if (it != m_index.constEnd())
            return *it;
        const quint32 i = quint32(m_strings.size());
        m_index.insert(text, i);
        m_strings.append(text);
        return i;
    }

    // SST followed by CONTINUE records, then EXTSST. A string that does not fit in the current record starts a new
    // one, so only texts longer than a record are cut (between characters; the piece in the next record starts with
    // its own options byte). Some readers fail on strings spread over more than two records; this keeps that to texts
    // of more than 8,221 characters.
    void write(QByteArray& out) const {
        Bytes head;
        head.u32(m_total);
        head.u32(quint32(m_strings.size()));
        QByteArray current = head.data;
        quint16 type = Sst;
        auto flush = [&] {
            record(out, type, current);
            current.clear();
            type = Continue;
        };
        // EXTSST indexes every bucket's first string: its stream position and its offset in its record.
        const int perBucket = std::max(8, int((m_strings.size() + 127) / 128));
        Bytes index;
        index.u16(quint16(perBucket));
        for (int i = 0; i < m_strings.size(); ++i) {
            const QString& s = m_strings[i];
            // A string needs a 3-byte header plus 2 bytes per character; one that does not fit
            // starts a new record, e.g. a 150-character string (303 bytes) after 8,000 bytes. The
            // > 8 test keeps a record holding only the SST counts, or nothing, from being flushed;
            // a string longer than a whole record is instead cut by the loop below.
            if (current.size() + 3 + 2 * s.size() > MaxRecordData && current.size() > 8)
                flush();
            if (i % perBucket == 0) {
                // Taken after any flush, so it points at this string's header: out.size() is where
                // the pending record will start, plus 4 for its record header, plus the bytes
                // already pending; the second value is the same offset inside that record.
                index.u32(quint32(out.size() + 4 + current.size()));
                index.u16(quint16(4 + current.size()));
                index.u16(0);
            }
            Bytes h;
            h.u16(quint16(s.size()));
            h.u8(0x01);
            current += h.data;
            int pos = 0;
            while (pos < s.size()) {
                // Room in whole characters; a record already at 8,223 bytes has room 0, so the
                // string goes on in a new CONTINUE.
                int room = (MaxRecordData - current.size()) / 2;
                if (room <= 0) {
                    flush();
                    // The continued piece opens with its own options byte, leaving (8224 - 1) / 2
                    // = 4,111 characters for that record.
                    current.append(char(0x01));
                    room = (MaxRecordData - 1) / 2;
                }
                const int n = std::min<int>(room, s.size() - pos);
                Bytes chars;
                chars.utf16(s.mid(pos, n));
                current += chars.data;
                pos += n;
            }
        }
        // Writes the last record even when it holds only the counts, so an empty table still gets
        // an SST with zero strings before EXTSST.
        flush();
        record(out, ExtSst, index.data);
    }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_total = 0;
};

QByteArray bof(quint16 kind) {
    Bytes b;
    b.u16(0x0600);
    b.u16(kind);
    b.u16(0x0DBB);
    b.u16(0x07CC);
    b.u32(0x00000041);
    b.u32(0x00000006);
    return b.data;
}

QByteArray font() {
    Bytes b;
    b.u16(200); // 10 points
    b.u16(0);
    b.u16(0x7FFF);
    b.u16(400);
    b.u16(0);
    b.u8(0);
    b.u8(0);
    b.u8(0x86); // GB2312
    b.u8(0);
    const QString name = QStringLiteral("宋体");
    b.u8(quint8(name.size()));
    b.u8(0x01);
    b.utf16(name);
    return b.data;
}

QByteArray xf(bool style, quint16 format = 0, bool centred = false) {
    Bytes b;
    b.u16(0);                       // font
    b.u16(format);                  // number format, 0 = "General"
    b.u16(style ? 0xFFF5 : 0x0001); // locked; a style XF has no parent
    b.u8(centred ? 0x22 : 0x20);    // bottom aligned, centred across when asked
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0x00 : 0xF8);
    b.u32(0);
    b.u32(0);
    b.u16(0x20C0); // automatic pattern colours
    return b.data;
}

QByteArray formatRecord(quint16 index, const QString& code) {
    Bytes b;
    b.u16(index);
    b.u16(quint16(code.size()));
    b.u8(0x01);
    b.utf16(code);
    return b.data;
}

// Days since 1899-12-30, the 1900 date system's day 0 as Excel counts it (with its leap day of 1900).
double daySerial(const QVariant& v) {
    // A QDate counts from its midnight, and the time of day becomes the fraction: a value one day
    // and six hours after day 0 gives 1.25.
    const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
    const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    return double(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

// Globals up to the BOUNDSHEETs. The XF order fixes the indexes the constants name: style XFs 0 to
// 14, general cell 15, centred header 16, text 17, then one XF from 18 on for each entry of
// dateFormats.
QByteArray globalsHead(const QStringList& dateFormats) {
    QByteArray out;
    record(out, Bof, bof(0x0005));
    Bytes cp;
    cp.u16(1200); // UTF-16
    record(out, CodePage, cp.data);
    Bytes w;
    w.u16(0);
    w.u16(0);
    w.u16(0x3A5C);
    w.u16(0x2328);
    w.u16(0x0038);
    w.u16(0);
    w.u16(0);
    w.u16(1);
    w.u16(0x0258);
    record(out, Window1, w.data);
    for (int i = 0; i < 5; ++i)
        record(out, Font, font());
    for (int i = 0; i < dateFormats.size(); ++i)
        record(out, Format, formatRecord(quint16(FirstCustomFormat + i), dateFormats[i]));
    for (int i = 0; i < 15; ++i)
        record(out, Xf, xf(true));
    record(out, Xf, xf(false));
    record(out, Xf, xf(false, 0, true));
    record(out, Xf, xf(false, TextFormat));
    for (int i = 0; i < dateFormats.size(); ++i)
        record(out, Xf, xf(false, quint16(FirstCustomFormat + i)));
    Bytes st;
    st.u16(0x8000); // built-in style "Normal" on XF 0
    st.u8(0);
    st.u8(0xFF);
    record(out, Style, st.data);
    return out;
}

// The offset stays 0 here until workbookStream patches it. The name is cut to 31 characters, which
// can drop the " (2)" suffix of a long sheet name.
QByteArray boundSheet(const QString& name) {
    Bytes b;
    b.u32(0); // patched with the sheet's offset
    b.u8(0);
    b.u8(0);
    const QString n = name.left(31);
    b.u8(quint8(n.size()));
    b.u8(0x01);
    b.utf16(n);
    return b.data;
}

struct SheetLayout {
    const XlsWriter::Options* options;
    QHash<int, quint16> dateXf; // column -> XF of its date format
};

QByteArray sheet(const TableSource& table, int firstRow, int rows, int columns, bool selected, StringTable& sst,
                 const SheetLayout& layout) {
    const XlsWriter::Options& options = *layout.options;
    QByteArray out;
    record(out, Bof, bof(0x0010));
    if (options.columnWidth > 0 && columns > 0) {
        Bytes c;
        c.u16(0);
        c.u16(quint16(columns - 1));
        // Width in 1/256 of a character, capped at 255 characters: a width of 12 gives 3,072.
        c.u16(quint16(std::min(255, options.columnWidth) * 256));
        c.u16(CellXf);
        c.u16(0);
        c.u16(0);
        record(out, ColInfo, c.data);
    }
    Bytes d;
    d.u32(0);
    // Each range ends one past its last used index: rows 0 to rows + 1, because of the header row,
    // and columns 0 to columns.
    d.u32(quint32(rows + 1));
    d.u16(0);
    d.u16(quint16(columns));
    d.u16(0);
    record(out, Dimensions, d.data);

    auto cellHead = [](Bytes& b, int r, int c, quint16 xf) {
        b.u16(quint16(r));
        b.u16(quint16(c));
        b.u16(xf);
    };
    auto label = [&](int r, int c, const QString& text, quint16 xf) {
        Bytes b;
        cellHead(b, r, c, xf);
        // The text is cut before it is looked up, so texts that agree in their first 32,767
        // characters share one entry.
        b.u32(sst.add(text.left(MaxCellChars)));
        record(out, LabelSst, b.data);
    };
    auto number = [&](int r, int c, double value, quint16 xf) {
        Bytes b;
        cellHead(b, r, c, xf);
        b.f64(value);
        record(out, Number, b.data);
    };
    const quint16 dataXf = options.textCells ? TextXf : CellXf;
    // Readers refuse empty texts in the string table: an empty header is a blank cell.
    const quint16 headerXf = options.centredHeader ? HeaderXf : CellXf;
    for (int c = 0; c < columns; ++c) {
        const QString header = table.header(c);
        if (!header.isEmpty()) {
            label(0, c, header, headerXf);
        } else {
            Bytes b;
            cellHead(b, 0, c, headerXf);
            record(out, Blank, b.data);
        }
    }
    // The first matching case wins. A date or date-time in a column with a date format becomes a
    // NUMBER day serial, even with textCells. A finite number becomes a NUMBER unless textCells is
    // set, and non-empty text a LABELSST. An empty value gets a BLANK with the text XF under
    // textCells and no record otherwise.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = table.value(firstRow + r, c);
            const auto date = layout.dateXf.constFind(c);
            if (date != layout.dateXf.constEnd() &&
                (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)) {
                number(r + 1, c, daySerial(v), *date);
                continue;
            }
            if (!options.textCells && isNumber(v)) {
                number(r + 1, c, v.toDouble(), CellXf);
                continue;
            }
            const QString text = v.isNull() ? QString() : cellText(v);
            if (!text.isEmpty()) {
                label(r + 1, c, text, dataXf);
            } else if (options.textCells) {
                Bytes b;
                cellHead(b, r + 1, c, TextXf);
                record(out, Blank, b.data);
            }
        }
    }
    // The window settings follow the cell table.
    Bytes w;
    w.u16(selected ? 0x06B6 : 0x00B6);
    w.u16(0);
    w.u16(0);
    w.u32(64);
    w.u16(0);
    w.u16(0);
    w.u32(0);
    record(out, Window2, w.data);
    record(out, Eof, {});
    return out;
}

} // namespace

QByteArray XlsWriter::workbookStream(const TableSource& table, const QString& sheetName) {
    Options options;
    options.sheetName = sheetName;
    return workbookStream(table, options);
}

// Columns past MaxColumns are dropped and rows are split over sheets: 70,000 rows give (70,000 +
// 65,534) / 65,535 = 2 sheets of 65,535 and 4,465 rows. No rows still gives one sheet holding the
// header.
QByteArray XlsWriter::workbookStream(const TableSource& table, const Options& options) {
    const int columns = std::min(table.columnCount(), MaxColumns);
    const int rows = table.rowCount();
    const int sheetCount = std::max(1, (rows + MaxRowsPerSheet - 1) / MaxRowsPerSheet);

    SheetLayout layout{&options, {}};
    QStringList dateFormats;
    // Columns are sorted so format numbering does not depend on hash order, and equal codes share
    // one FORMAT and XF: with code B on column 1 and code A on columns 3 and 5, column 1 gets XF
    // 18 and columns 3 and 5 get 19.
    QList<int> dateColumns = options.dateFormats.keys();
    std::sort(dateColumns.begin(), dateColumns.end());
    for (int c : dateColumns) {
        const QString& code = options.dateFormats.value(c);
        int i = int(dateFormats.indexOf(code));
        if (i < 0) {
            i = int(dateFormats.size());
            dateFormats.append(code);
        }
        layout.dateXf.insert(c, quint16(FirstDateXf + i));
    }

    StringTable sst;
    QList<QByteArray> sheets;
    for (int s = 0; s < sheetCount; ++s) {
        const int first = s * MaxRowsPerSheet;
        sheets.append(sheet(table, first, std::min(MaxRowsPerSheet, rows - first), columns, s == 0, sst, layout));
    }

    QByteArray out = globalsHead(dateFormats);
    QList<int> offsetAt;
    for (int s = 0; s < sheetCount; ++s) {
        offsetAt.append(out.size() + 4);
        const QString name = s == 0 ? options.sheetName : QStringLiteral("%1 (%2)").arg(options.sheetName).arg(s + 1);
        record(out, BoundSheet, boundSheet(name));
    }
    sst.write(out);
    record(out, Eof, {});
    for (int s = 0; s < sheetCount; ++s) {
        // out.size() before appending is where this sheet's BOF begins, the absolute offset its
        // BOUNDSHEET needs; sheets follow in the same order as their BOUNDSHEETs.
        patchU32(out, offsetAt[s], quint32(out.size()));
        out += sheets[s];
    }
    return out;
}

bool XlsWriter::write(const QString& path, const TableSource& table, const QString& sheetName, QString* error) {
    Options options;
    options.sheetName = sheetName;
    return write(path, table, options, error);
}

bool XlsWriter::write(const QString& path, const TableSource& table, const Options& options, QString* error) {
    return writeWorkbook(path, workbookStream(table, options), error);
}

bool XlsWriter::writeWorkbook(const QString& path, QByteArray stream, QString* error) {
    // gsf_init runs once per process, on the first call; a static local's initialiser runs only
    // once even with concurrent callers.
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);

    // Excel does not read a Workbook stream kept in the compound file's small-block area (under 4,096 bytes).
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    // Written under a name of its own in the same folder, then renamed over the target in one step.
    const QFileInfo target(path);
    // Reserves a unique hidden name beside the target so the final rename stays within one file
    // system: "report.xls" is first written as ".report.xls.XXXXXX" with the X's replaced.
    QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
    if (!reserve.open()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reserve.errorString());
        return false;
    }
    const QString temp = reserve.fileName();
    reserve.close();
    GError* err = nullptr;
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(temp).constData(), &err);
    if (!sink) {
        if (error)
            *error = err ? QString::fromUtf8(err->message) : path;
        if (err)
            g_error_free(err);
        return false;
    }
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    g_object_unref(sink);
    GsfOutput* book = gsf_outfile_new_child(ole, "Workbook", FALSE);
    bool ok = gsf_output_write(book, gsize(stream.size()), reinterpret_cast<const guint8*>(stream.constData()));
    // Both closes run even after a failed write, and the child is closed before the compound file
    // that holds it; ok stays true only if the write and both closes succeeded.
    ok = gsf_output_close(book) && ok;
    g_object_unref(book);
    ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
    g_object_unref(ole);
    if (ok) {
        // The reserved name was private; the workbook gets the mode a new file of the user gets.
        const mode_t mask = umask(0);
        umask(mask);
        ::chmod(QFile::encodeName(temp).constData(), 0666 & ~mask);
    }
    // rename replaces an existing target in one step, so readers see either the old file or the
    // whole new one; on failure, error gets the system's reason.
    if (ok && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!ok && error) {
        *error = path;
    }
    if (!ok)
        QFile::remove(temp);
    return ok;
}

} // namespace vm
