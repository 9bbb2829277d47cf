/*
 * Checks the XLS writer and reader against each other and against hand-built and stored workbooks,
 * working directly on the little-endian record stream. records splits a stream into type, offset
 * and payload, and sharedStrings walks the string table across its continuation records. biffBook
 * and the small encoders assemble one-sheet workbooks by hand, so the reader meets records the
 * writer never makes. Tests cover round trips with sheets split at MaxRowsPerSheet, the record
 * layout and the string index, text-cell options, date formats and serials in both date systems,
 * refusals and random damage, a stored corpus with expected cell texts, and HTML export.
 */
#include "platform/office/HtmlTableWriter.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsWriter.h"
#include "tests/support/TableRows.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using vm::test::Table;

namespace {

// One record as records returns it: type, payload and where its header sits.
struct Rec {
    int pos; // of the record header in the stream
    quint16 type;
    QByteArray data;
};

// Reads a 4-byte header of type and size, then takes size bytes of payload, and stops once fewer
// than 4 bytes remain. A size that runs past the end yields a short payload from mid, and the loop
// then ends.
QList<Rec> records(const QByteArray& stream) {
    QList<Rec> list;
    int pos = 0;
    while (pos + 4 <= stream.size()) {
        const quint16 type = qFromLittleEndian<quint16>(stream.constData() + pos);
        const quint16 size = qFromLittleEndian<quint16>(stream.constData() + pos + 2);
        list.append({pos, type, stream.mid(pos + 4, size)});
        pos += 4 + size;
    }
    return list;
}

// Reads at offset at; the caller keeps at plus the width inside d.
quint16 u16At(const QByteArray& d, int at) {
    return qFromLittleEndian<quint16>(d.constData() + at);
}
quint32 u32At(const QByteArray& d, int at) {
    return qFromLittleEndian<quint32>(d.constData() + at);
}

// The shared strings read from SST and its CONTINUE records, with the stream position of each string's header.
struct SharedString {
    QString text;
    // Offset in the stream of the string's 2-byte character count, as EXTSST stores it.
    int streamPos;
    // Offset of the header of the record holding that count; streamPos minus recordPos is the
    // string's offset within its record.
    int recordPos;
};

// Starts at byte 8 of the SST payload, after the total and unique counts, and reads unique
// strings. Each string has a character count and an options byte, and every character is read as
// two bytes with no rich-text or phonetic data skipped. A string whose header would start at a
// record's end begins at byte 0 of the next record. A string whose characters run out continues in
// the next record after its options byte.
QList<SharedString> sharedStrings(const QList<Rec>& recs, int sst) {
    QList<SharedString> list;
    int r = sst;
    int at = 8;
    const quint32 unique = u32At(recs[sst].data, 4);
    while (quint32(list.size()) < unique) {
        if (at >= recs[r].data.size()) {
            ++r;
            at = 0;
        }
        SharedString s{{}, recs[r].pos + 4 + at, recs[r].pos};
        const int chars = u16At(recs[r].data, at);
        at += 3;
        while (s.text.size() < chars) {
            if (at >= recs[r].data.size()) {
                ++r;
                at = 1; // a continued string starts with its options byte
            }
            // n is the smaller of the characters still missing and the whole two-byte characters
            // left in this record. For example, 5000 characters with 8000 bytes left take 4000
            // here and 1000 from the next record.
            const int n = std::min<int>(chars - int(s.text.size()), (int(recs[r].data.size()) - at) / 2);
            for (int i = 0; i < n; ++i)
                s.text.append(QChar(u16At(recs[r].data, at + 2 * i)));
            at += 2 * n;
        }
        list.append(s);
    }
    return list;
}

// The new record is built in rec, with type and payload size as little-endian words ahead of the
// payload.
QByteArray withRecordAfterFirst(QByteArray stream, quint16 type, const QByteArray& payload) {
    // A record put after the globals' BOF shifts every sheet: their offsets in BOUNDSHEET grow by its size.
    const QList<Rec> recs = records(stream);
    QByteArray rec;
    rec.resize(4);
    qToLittleEndian(type, rec.data());
    qToLittleEndian(quint16(payload.size()), rec.data() + 2);
    rec += payload;
    for (const Rec& r : recs) {
        // Each BOUNDSHEET starts with its sheet's stream offset. The grown offset is written in
        // place at the record's payload start, using positions from before the insert, so this
        // must happen first.
        if (r.type == 0x0085) {
            const quint32 offset = u32At(r.data, 0) + quint32(rec.size());
            qToLittleEndian(offset, stream.data() + r.pos + 4);
        }
    }
    // recs[1] begins right after the globals' BOF, so the new record becomes the stream's second
    // record.
    stream.insert(recs[1].pos, rec);
    return stream;
}

// Little pieces of a BIFF8 stream for workbooks no writer at hand makes.
QByteArray le16(int v) {
    QByteArray b(2, '\0');
    qToLittleEndian(quint16(v), b.data());
    return b;
}
QByteArray le32(quint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Stores the double's bytes least significant first, the order cell records hold numbers in.
QByteArray f64(double v) {
    QByteArray b(8, '\0');
    qToLittleEndian(v, b.data());
    return b;
}
// Type and payload size as two little-endian 16-bit words, then the payload.
QByteArray record(int type, const QByteArray& payload) {
    return le16(type) + le16(int(payload.size())) + payload;
}
QByteArray wide(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
// Row, column and XF of a cell record.
QByteArray at(int row, int column, int xf = 0) {
    return le16(row) + le16(column) + le16(xf);
}

// A workbook of one sheet "S": the globals hold XF 0 (General), XF 1 (built-in date 14) and XF 2 (format 164,
// whose code is given), the extra global records, then the sheet's records.
QByteArray biffBook(const QList<QByteArray>& globals, const QList<QByteArray>& cells,
                    const QString& format164 = QStringLiteral("0.00")) {
    // The globals open with a BOF of version 0x0600 and type 5; the sheet's BOF below has type
    // 0x10.
    QByteArray head = record(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
    // Gives format 164 its text: code, character count, options 1 for two-byte characters, then
    // the characters.
    head += record(0x041E, le16(164) + le16(int(format164.size())) + QByteArray(1, '\x01') + wide(format164));
    // Three XF records in order, so a cell's XF index of 0, 1 or 2 selects format 0, 14 or 164.
    for (int format : {0, 14, 164})
        head += record(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0'));
    for (const QByteArray& r : globals)
        head += r;
    // The name as a count of 1, options 0 for one-byte characters, then the name itself.
    const QByteArray sheetName = QByteArray(1, '\x01') + QByteArray(1, '\0') + QByteArray("S");
    const int boundSheetSize = 4 + 6 + int(sheetName.size());
    // The sheet's BOF follows the BOUNDSHEET and the globals' 4-byte EOF. With a 3-byte name the
    // BOUNDSHEET takes 4 + 6 + 3 = 13 bytes, so the offset is head.size() + 17.
    const quint32 offset = quint32(head.size() + boundSheetSize + 4);
    QByteArray stream = head + record(0x0085, le32(offset) + QByteArray(2, '\0') + sheetName) + record(0x000A, {});
    stream += record(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
    for (const QByteArray& r : cells)
        stream += r;
    return stream + record(0x000A, {});
}

// Expected cells of a corpus workbook, as its generator wrote them.
struct ExpectedSheet {
    QString name;
    int rows = 0;
    int columns = 0;
    // Keyed by row and column. The value pairs the cell's kind letter with its expected text; a
    // missing key gives an empty pair.
    QHash<QPair<int, int>, QPair<QChar, QString>> cells;
};

// Backslash t and backslash n become a tab and a newline, any other escaped character stands for
// itself, and a lone trailing backslash is kept.
QString unescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar c = text[++i];
            out += c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('n') ? QChar('\n') : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A line of five tab-separated fields starting with "sheet" opens a sheet, with its name in the
// third field and its rows and columns in the fourth and fifth. A line of four fields adds a cell
// to the last sheet: row, column, kind letter and text. Other lines, and cells before any sheet,
// are ignored. A file that cannot be opened gives an empty list, which corpus rejects.
QList<ExpectedSheet> expectedSheets(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<ExpectedSheet> sheets;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() == 5 && f[0] == QLatin1String("sheet"))
            sheets.append({unescaped(f[2]), f[3].toInt(), f[4].toInt(), {}});
        else if (f.size() == 4 && !sheets.isEmpty())
            sheets.last().cells.insert({f[0].toInt(), f[1].toInt()}, {f[2].at(0), unescaped(f[3])});
    }
    return sheets;
}

// B expects a bool and any letter other than N a string; corpus checks N cells itself.
int typeOfKind(QChar kind) {
    switch (kind.toLatin1()) {
    case 'B':
        return QMetaType::Bool;
    case 'N':
        return QMetaType::LongLong; // or Double; checked by the text
    default:
        return QMetaType::QString;
    }
}

// Holds the stored workbooks, each beside a .txt of the cells it is expected to read as.
const QString CorpusDir = QStringLiteral(VM_SOURCE_DIR "/tests/platform/office/data/");

} // namespace

class TestOffice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void xlsRoundTrip_data() {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("textLength");
        QTest::newRow("few rows") << 3 << 10;
        // Long texts cross the 8 KB record limit of the string table.
        QTest::newRow("long texts") << 40 << 5000;
        QTest::newRow("more rows than a sheet holds") << 70000 << 4;
    }
    // Writes four columns: a text, an 11-digit number, a fraction, and alternately a string with
    // markup characters or nothing. It then reads every sheet back. Each sheet repeats the header
    // row, so data rows continue the running counter row across sheets, and the counter must reach
    // rowCount.
    void xlsRoundTrip() {
        QFETCH(int, rowCount);
        QFETCH(int, textLength);
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("金额"), QStringLiteral("备注")};
        for (int i = 0; i < rowCount; ++i) {
            // Padding with a CJK character that changes with i keeps every text distinct and, in
            // the long-text row, longer than one record can hold.
            const QString text = QStringLiteral("张三%1").arg(i).leftJustified(textLength, QChar(0x4E00 + i % 50));
            t.rows.append({text, 13800138000.0 + i, i + 0.25, i % 2 ? QVariant() : QVariant(QStringLiteral("<b>&"))});
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.xls"));
        QString error;
        QVERIFY2(vm::XlsWriter::write(path, t, QStringLiteral("数据"), &error), qPrintable(error));

        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        const QStringList sheets = reader.sheetNames();
        // The number of sheets is rowCount divided by MaxRowsPerSheet, rounded up.
        QCOMPARE(sheets.size(), (rowCount + vm::XlsWriter::MaxRowsPerSheet - 1) / vm::XlsWriter::MaxRowsPerSheet);
        QCOMPARE(sheets.first(), QStringLiteral("数据"));
        int row = 0;
        for (int s = 0; s < sheets.size(); ++s) {
            QVERIFY(reader.selectSheet(s));
            QCOMPARE(reader.columnCount(), 4);
            for (int c = 0; c < 4; ++c)
                QCOMPARE(reader.text(0, c), t.headers[c]);
            for (int r = 1; r < reader.rowCount(); ++r, ++row) {
                QCOMPARE(reader.text(r, 0), t.rows[row][0].toString());
                // A whole number too large for 32 bits must come back as LongLong, and its text
                // must have no decimal point or exponent.
                QCOMPARE(reader.value(r, 1).typeId(), int(QMetaType::LongLong));
                QCOMPARE(reader.text(r, 1), QString::number(13800138000LL + row));
                QCOMPARE(reader.value(r, 2).toDouble(), row + 0.25);
                // Cells written empty must read as empty text, which is what QVariant().toString()
                // gives.
                QCOMPARE(reader.text(r, 3), t.rows[row][3].toString());
            }
        }
        QCOMPARE(row, rowCount);
    }

    // The record structure Excel expects: BOF/EOF around each part, SST with its EXTSST index, a sheet's
    // DIMENSIONS before its cells and WINDOW2 after them.
    void workbookRecords_data() {
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<int>("textLength");
        QTest::newRow("few rows") << 3 << 5;
        QTest::newRow("long texts") << 30 << 3000;
        QTest::newRow("many strings") << 3000 << 6;
        QTest::newRow("two sheets") << 65600 << 3;
    }
    void workbookRecords() {
        QFETCH(int, rowCount);
        QFETCH(int, textLength);
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("金额")};
        for (int i = 0; i < rowCount; ++i)
            t.rows.append({QString::number(i).rightJustified(textLength, QChar(0x674E)), i * 1.5});
        const QList<Rec> recs = records(vm::XlsWriter::workbookStream(t, QStringLiteral("Sheet1")));
        // 8224 bytes is the most payload one record may carry, so long texts and many strings must
        // spread over CONTINUE records.
        for (const Rec& r : recs)
            QVERIFY(r.data.size() <= 8224);

        // Globals.
        QCOMPARE(recs.first().type, quint16(0x0809));
        QCOMPARE(u16At(recs.first().data, 0), quint16(0x0600));
        QCOMPARE(u16At(recs.first().data, 2), quint16(0x0005));
        int sst = -1;
        int end = -1;
        QList<quint32> sheetOffsets;
        // Walks the globals up to their first EOF, noting the SST and each BOUNDSHEET's sheet
        // offset.
        for (int i = 0; i < recs.size() && end < 0; ++i) {
            if (recs[i].type == 0x00FC)
                sst = i;
            else if (recs[i].type == 0x0085)
                sheetOffsets.append(u32At(recs[i].data, 0));
            else if (recs[i].type == 0x000A)
                end = i;
        }
        QVERIFY(sst > 0 && end > sst);
        QCOMPARE(sheetOffsets.size(), (rowCount + vm::XlsWriter::MaxRowsPerSheet - 1) / vm::XlsWriter::MaxRowsPerSheet);
        const QList<SharedString> strings = sharedStrings(recs, sst);
        // Two headers plus one text per row, all distinct; the numbers take no place in the table.
        QCOMPARE(strings.size(), 2 + rowCount);
        QCOMPARE(strings.last().text, t.rows.last().first().toString());
        // After the SST come only CONTINUE records, then EXTSST, then directly the globals' EOF.
        int ext = sst + 1;
        while (recs[ext].type == 0x003C)
            ++ext;
        QCOMPARE(recs[ext].type, quint16(0x00FF));
        QCOMPARE(ext + 1, end);
        // EXTSST holds the strings per bucket, then 8 bytes per bucket: the stream offset of the
        // bucket's first string, that string's offset within its record, and 2 bytes not checked
        // here.
        const int perBucket = u16At(recs[ext].data, 0);
        QVERIFY(perBucket >= 8);
        // With 3002 strings, 8 per bucket would need 376 buckets, over 128, so the "many strings"
        // row needs at least 24 per bucket, which gives 126.
        const int buckets = (int(strings.size()) + perBucket - 1) / perBucket;
        QVERIFY(buckets <= 128);
        QCOMPARE(recs[ext].data.size(), 2 + 8 * buckets);
        for (int b = 0; b < buckets; ++b) {
            const SharedString& first = strings[b * perBucket];
            QCOMPARE(int(u32At(recs[ext].data, 2 + 8 * b)), first.streamPos);
            // Measured from the record header, so it includes the 4 header bytes: 4 plus the
            // string's position in the payload.
            QCOMPARE(int(u16At(recs[ext].data, 6 + 8 * b)), first.streamPos - first.recordPos);
        }

        // Sheets.
        int rowsSeen = 0;
        // Finds the record at each BOUNDSHEET offset. It must be a sheet BOF directly followed by
        // DIMENSIONS.
        for (int s = 0; s < sheetOffsets.size(); ++s) {
            int i = 0;
            while (i < recs.size() && recs[i].pos != int(sheetOffsets[s]))
                ++i;
            QVERIFY(i < recs.size());
            QCOMPARE(recs[i].type, quint16(0x0809));
            QCOMPARE(u16At(recs[i].data, 2), quint16(0x0010));
            QCOMPARE(recs[i + 1].type, quint16(0x0200));
            const int rows = std::min(vm::XlsWriter::MaxRowsPerSheet, rowCount - rowsSeen);
            // DIMENSIONS holds the first row 0, one past the last row (the header plus the data
            // rows), and 2 columns at byte 10.
            QCOMPARE(u32At(recs[i + 1].data, 0), 0u);
            QCOMPARE(u32At(recs[i + 1].data, 4), quint32(rows + 1));
            QCOMPARE(u16At(recs[i + 1].data, 10), quint16(2));
            int cells = 0;
            int j = i + 2;
            // Only cells of types 0x00FD and 0x0203 follow, two per row including the header, and
            // then WINDOW2 and EOF.
            for (; recs[j].type == 0x00FD || recs[j].type == 0x0203; ++j)
                ++cells;
            QCOMPARE(cells, 2 * (rows + 1));
            QCOMPARE(recs[j].type, quint16(0x023E));
            QCOMPARE(recs[j + 1].type, quint16(0x000A));
            rowsSeen += rows;
        }
        QCOMPARE(rowsSeen, rowCount);
    }

    // The export's layout: every used column 12 wide, a centred header, data cells of the text format "@" (also
    // the empty ones), numbers written as the text they are, 宋体 10 throughout, further sheets "Sheet1 (2)".
    void textOptions() {
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("邮编"), QStringLiteral("手机"), QString()};
        // Two rows more than one sheet holds leaves the second sheet with a header and two data
        // rows, hence rowCount 3 there.
        const int rowCount = vm::XlsWriter::MaxRowsPerSheet + 2;
        for (int i = 0; i < rowCount; ++i)
            t.rows.append({QStringLiteral("王%1").arg(i), QStringLiteral("010020"),
                           i == 1 ? QVariant() : QVariant(13800138000LL)});
        vm::XlsWriter::Options options;
        options.textCells = true;
        options.columnWidth = 12;
        options.centredHeader = true;
        const QByteArray stream = vm::XlsWriter::workbookStream(t, options);
        const QList<Rec> recs = records(stream);

        QList<quint16> xfFormats;
        QList<quint8> xfAlign;
        int colInfos = 0;
        QHash<quint16, int> cellXfs; // XF of data cells (row > 0) -> count
        QList<quint16> headerXfs;
        int blanks = 0;
        // Tallies records over both sheets and the globals together.
        for (const Rec& r : recs) {
            switch (r.type) {
            case 0x0031: // FONT
                QCOMPARE(u16At(r.data, 0), quint16(200));
                // Height 200 is in twentieths of a point; the name's character count is byte 14,
                // and its two-byte characters start at 16.
                QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(r.data.constData() + 16), r.data[14]),
                         QStringLiteral("宋体"));
                break;
            case 0x00E0:
                // The format index is at byte 2, and the low three bits of byte 6 hold the
                // horizontal alignment.
                xfFormats.append(u16At(r.data, 2));
                xfAlign.append(quint8(r.data[6]));
                break;
            case 0x007D: // COLINFO
                ++colInfos;
                QCOMPARE(u16At(r.data, 0), quint16(0));
                QCOMPARE(u16At(r.data, 2), quint16(3));
                // Widths are in 1/256 of a character, so 12 wide is 3072, for columns 0 to 3.
                QCOMPARE(u16At(r.data, 4), quint16(12 * 256));
                break;
            case 0x00FD:
            case 0x0203:
            case 0x0201:
                // Row 0 is the header; data cells are counted per XF.
                if (u16At(r.data, 0) == 0)
                    headerXfs.append(u16At(r.data, 4));
                else
                    ++cellXfs[u16At(r.data, 4)];
                QVERIFY(r.type != 0x0203); // no number cells
                blanks += r.type == 0x0201;
                break;
            default:
                break;
            }
        }
        QCOMPARE(colInfos, 2); // one per sheet
        // Four header cells per sheet, the empty fourth included.
        QCOMPARE(headerXfs.size(), 8);
        for (quint16 xf : headerXfs)
            QCOMPARE(xfAlign.value(xf) & 0x07, 2); // centred
        // Every data cell, blank or not, shares one XF, and its format is 49.
        QCOMPARE(cellXfs.size(), 1);
        const quint16 textXf = cellXfs.keys().first();
        QCOMPARE(xfFormats.value(textXf), quint16(49)); // "@"
        QCOMPARE(blanks, 2 + rowCount + 1);             // the empty header of each sheet, the fourth column, one phone

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("text.xls"));
        // Stores the already built stream as a workbook file, so the reader sees exactly the
        // records checked above.
        QVERIFY(vm::XlsWriter::writeWorkbook(path, stream));
        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), QStringList({QStringLiteral("Sheet1"), QStringLiteral("Sheet1 (2)")}));
        QCOMPARE(reader.text(1, 1), QStringLiteral("010020"));
        // With text cells the phone number reads as a string and never as a number.
        QCOMPARE(reader.value(1, 2).typeId(), int(QMetaType::QString));
        QCOMPARE(reader.text(1, 2), QStringLiteral("13800138000"));
        QCOMPARE(reader.text(2, 2), QString());
        QCOMPARE(reader.text(0, 3), QString());
        QVERIFY(reader.selectSheet(1));
        QCOMPARE(reader.rowCount(), 3);
        QCOMPARE(reader.text(2, 0), QStringLiteral("王%1").arg(rowCount - 1));
        // The saved file keeps owner write permission, and nothing else is left in the directory,
        // hidden files included.
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("text.xls")}));
    }

    // Cells in date formats read in the program's date forms.
    void dateCells_data() {
        // dateFormats maps column 0 to a number format. The value must be written as a serial in
        // it and read back as a date text, with the time shown only when it is not midnight.
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        const QDate day(2001, 2, 3);
        QTest::newRow("date") << QStringLiteral("yyyy-mm-dd") << QVariant(day)
                              << QVariant(QStringLiteral("2001-02-03"));
        QTest::newRow("short date") << QStringLiteral("m/d/yy") << QVariant(day)
                                    << QVariant(QStringLiteral("2001-02-03"));
        QTest::newRow("date-time") << QStringLiteral("yyyy-mm-dd hh:mm:ss") << QVariant(QDateTime(day, QTime(14, 5, 6)))
                                   << QVariant(QStringLiteral("2001-02-03 14:05:06"));
        QTest::newRow("date-time at midnight")
            << QStringLiteral("yyyy-mm-dd hh:mm:ss") << QVariant(QDateTime(day, QTime(0, 0)))
            << QVariant(QStringLiteral("2001-02-03"));
        QTest::newRow("chinese date") << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << QVariant(day)
                                      << QVariant(QStringLiteral("2001-02-03"));
    }
    void dateCells() {
        QFETCH(QString, format);
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        Table t;
        t.headers = {QStringLiteral("生日")};
        t.rows = {{value}};
        vm::XlsWriter::Options options;
        // Column 0 is the only column, so the format applies to the single value cell.
        options.dateFormats.insert(0, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dates.xls"));
        QVERIFY(vm::XlsWriter::write(path, t, options));
        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        // The reader gives a date cell as its text in a QVariant, which is compared here.
        QCOMPARE(reader.value(1, 0), expected);
    }

    void unreadableWorkbooks_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        Table t;
        t.headers = {QStringLiteral("姓名")};
        // The good workbook is written, read whole, and later cut in half for the truncated row.
        for (int i = 0; i < 300; ++i)
            t.rows.append({QStringLiteral("张三%1").arg(i)});
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.xls"));
        vm::XlsWriter::write(good, t);
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        const QByteArray whole = f.readAll();
        const QString encryptedPath = dir.filePath(QStringLiteral("encrypted.xls"));
        QByteArray filepass;
        filepass.append("\x00\x00", 2); // XOR obfuscation
        filepass.append(4, '\x11');
        // Inserts the record of type 0x002F, carrying filepass as payload, right after the
        // globals' BOF, with the sheet offsets shifted. That record is the only thing separating
        // this file from a readable one.
        vm::XlsWriter::writeWorkbook(
            encryptedPath,
            withRecordAfterFirst(vm::XlsWriter::workbookStream(t, QStringLiteral("S")), 0x002F, filepass));
        QFile e(encryptedPath);
        e.open(QIODevice::ReadOnly);

        // Empty content means no file is written, so the path does not exist.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("文件不存在或无法打开");
        QTest::newRow("text") << QByteArray("姓名,手机\n") << QStringLiteral("不是Excel 97-2003工作簿(.xls)");
        // A zip header, as an .xlsx file starts, followed by filler.
        QTest::newRow("xlsx named xls") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8).append(600, 'x')
                                        << QStringLiteral("不是Excel 97-2003工作簿(.xls)");
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << QStringLiteral("文件已损坏或不完整");
        QTest::newRow("encrypted") << e.readAll() << QStringLiteral("工作簿已加密");
        QFile calc(CorpusDir + QStringLiteral("calc-encrypted.xls"));
        calc.open(QIODevice::ReadOnly);
        QTest::newRow("encrypted by LibreOffice") << calc.readAll() << QStringLiteral("工作簿已加密");
    }
    // Every row must fail with the exact reason text and leave the reader closed.
    void unreadableWorkbooks() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        vm::XlsReader reader;
        QVERIFY(!reader.open(path));
        QCOMPARE(reader.errorString(), reason);
        QVERIFY(!reader.isOpen());
    }

    // A directory that does not exist makes write fail, and error must then say why.
    void unwritableXls() {
        Table t;
        t.headers = {QStringLiteral("a")};
        QString error;
        QVERIFY(!vm::XlsWriter::write(QStringLiteral("/nonexistent-dir/x.xls"), t, QStringLiteral("S"), &error));
        QVERIFY(!error.isEmpty());
    }

    // Whole values print without a decimal point or exponent, even at 11 digits.
    void numberText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone") << 13800138000.0 << QStringLiteral("13800138000");
        QTest::newRow("whole") << 5.0 << QStringLiteral("5");
        QTest::newRow("negative") << -42.0 << QStringLiteral("-42");
        QTest::newRow("fraction") << 0.5 << QStringLiteral("0.5");
    }
    void numberText() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(vm::XlsReader::numberText(value), text);
    }

    // Workbooks as LibreOffice Calc and python3-xlwt save them read cell for cell as xlrd reads them.
    void corpus_data() {
        // Each .txt in the corpus directory names a row, and its workbook has the same name ending
        // in .xls. At least three are required, so a missing or empty directory fails.
        QTest::addColumn<QString>("name");
        const QStringList expected = QDir(CorpusDir).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        QVERIFY(expected.size() >= 3);
        for (const QString& name : expected)
            QTest::newRow(qPrintable(name)) << name.chopped(4);
    }
    // Compares sheet names, sizes and every cell's text. Cells of kind N must be LongLong or
    // Double, other non-empty cells the type typeOfKind gives, and the types of empty cells are
    // not checked.
    void corpus() {
        QFETCH(QString, name);
        const QList<ExpectedSheet> sheets = expectedSheets(CorpusDir + name + QStringLiteral(".txt"));
        QVERIFY(!sheets.isEmpty());
        vm::XlsReader reader;
        QVERIFY2(reader.open(CorpusDir + name + QStringLiteral(".xls")), qPrintable(reader.errorString()));
        QStringList names;
        for (const ExpectedSheet& s : sheets)
            names << s.name;
        QCOMPARE(reader.sheetNames(), names);
        for (int s = 0; s < sheets.size(); ++s) {
            const ExpectedSheet& sheet = sheets[s];
            QVERIFY(reader.selectSheet(s));
            QCOMPARE(reader.rowCount(), sheet.rows);
            QCOMPARE(reader.columnCount(), sheet.columns);
            for (int r = 0; r < sheet.rows; ++r) {
                for (int c = 0; c < sheet.columns; ++c) {
                    const auto cell = sheet.cells.value({r, c});
                    const QString where = QStringLiteral("%1 %2,%3").arg(sheet.name).arg(r).arg(c);
                    // The failure message carries the sheet, row, column and up to 40 characters
                    // of what was read.
                    QVERIFY2(reader.text(r, c) == cell.second,
                             qPrintable(where + QStringLiteral(": ") + reader.text(r, c).left(40)));
                    const QVariant v = reader.value(r, c);
                    if (cell.first == QLatin1Char('N'))
                        QVERIFY2(v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double,
                                 qPrintable(where));
                    else if (!cell.second.isEmpty())
                        QVERIFY2(v.typeId() == typeOfKind(cell.first), qPrintable(where));
                }
            }
        }
    }

    // The 1904 workbook of the corpus, its cells written here by hand: xlrd, whose reading its .txt holds, reads
    // day 0 of the 1904 system as a time and refuses a date past 9999-12-31 (the generator writes the reader's
    // texts for those cells).
    void corpus1904() {
        vm::XlsReader reader;
        QVERIFY2(reader.open(CorpusDir + QStringLiteral("xlwt-1904.xls")), qPrintable(reader.errorString()));
        // dates1904 reports the workbook's date system.
        QVERIFY(reader.dates1904());
        QVERIFY(reader.selectSheet(0));
        QCOMPARE(reader.rowCount(), 7);
        QCOMPARE(reader.text(1, 0), QStringLiteral("2001-02-03"));
        QCOMPARE(reader.text(2, 0), QStringLiteral("1999-09-09 09:09:09"));
        QCOMPARE(reader.text(3, 0), QStringLiteral("1904-01-01"));
        // The value is the same date text, not a number.
        QCOMPARE(reader.value(3, 0), QVariant(QStringLiteral("1904-01-01")));
        QCOMPARE(reader.text(4, 0), QStringLiteral("1904-01-01 12:00:00"));
        QCOMPARE(reader.text(5, 0), QStringLiteral("9999-12-31"));
        QCOMPARE(reader.value(6, 0), QVariant(qint64(35000)));
        // Past 9999-12-31 in the 1904 system: the number, as past it in the 1900 system.
        QVERIFY(reader.selectSheet(1));
        // 2957004 is one past the 1904 system's last day, 2958465 − 1462 = 2957003, so it reads as
        // its number.
        QCOMPARE(reader.text(0, 0), QStringLiteral("2957004"));
        QCOMPARE(reader.text(1, 0), QStringLiteral("2958465"));
        QCOMPARE(reader.value(1, 0), QVariant(qint64(2958465)));
        // Opening another file on the same reader must reset dates1904.
        QVERIFY(reader.open(CorpusDir + QStringLiteral("xlwt-cells.xls")));
        QVERIFY(!reader.dates1904());
    }

    // Records the writers at hand do not make, or not in every form: strings that run on into CONTINUE records
    // (also turning from one-byte to two-byte characters there), rich-text and phonetic runs, every formula
    // result, the number records, a chart inside a sheet, the 1904 date system.
    void biffRecords_data() {
        QTest::addColumn<QByteArrayList>("globals");
        QTest::addColumn<QByteArrayList>("cells");
        QTest::addColumn<QString>("format164");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("expected"); // "row,column=text" for each cell that is not empty

        // Run data for two rich-text runs of 4 bytes each.
        const QByteArray runs8(8, '\x01');
        // SST header: 6 strings in total, 6 unique.
        QByteArray sst = le32(6) + le32(6);
        // Options 0 with a count of 0 gives the empty string, whose cell reads as empty and is
        // left out of expected.
        sst += le16(0) + QByteArray(1, '\0');                                                    // ""
        // Options 0x09: two-byte characters with rich text. The run count 2 precedes the
        // characters, and the 8 run bytes after them must be skipped.
        sst += le16(2) + QByteArray(1, '\x09') + le16(2) + wide(QStringLiteral("粗体")) + runs8; // rich text
        // Options 0x05: two-byte characters with 12 bytes of phonetic data, whose size is a 32-bit
        // value before the characters; those bytes must be skipped.
        sst += le16(2) + QByteArray(1, '\x05') + le32(12) + wide(QStringLiteral("张三")) + QByteArray(12, '\x02');
        sst += le16(6) + QByteArray(1, '\0') + QByteArray("abc"); // runs on behind a new options byte
        // The CONTINUE begins with options 1, so the rest of the string arrives as two-byte
        // characters and the reader must change width mid-string.
        QByteArray more = QByteArray(1, '\x01') + wide(QStringLiteral("def"));
        // Three one-byte characters with one run whose 4 bytes are split: 2 at the end of this
        // record and 2 at the start of the next.
        more += le16(3) + QByteArray(1, '\x08') + le16(1) + QByteArray("xyz") + QByteArray(2, '\x03');
        // Starts with the 2 remaining run bytes and no options byte, then a one-character two-byte
        // string.
        const QByteArray last = QByteArray(2, '\x03') + le16(1) + QByteArray(1, '\x01') + wide(QStringLiteral("末"));
        QByteArrayList sstCells;
        // One cell per string index, placed along row 0.
        for (int i = 0; i < 6; ++i)
            sstCells << record(0x00FD, at(0, i) + le32(quint32(i)));
        QTest::newRow("shared strings") << QByteArrayList{record(0x00FC, sst), record(0x003C, more),
                                                          record(0x003C, last)}
                                        << sstCells << QStringLiteral("0.00") << 1 << 6
                                        << QStringList{QStringLiteral("0,1=粗体"), QStringLiteral("0,2=张三"),
                                                       QStringLiteral("0,3=abcdef"), QStringLiteral("0,4=xyz"),
                                                       QStringLiteral("0,5=末")};

        // The string's header fills its record: its characters begin in the CONTINUE, behind an options byte.
        QTest::newRow("characters all in the continue")
            << QByteArrayList{record(0x00FC, le32(2) + le32(2) + le16(2) + QByteArray(1, '\0')),
                              record(0x003C, QByteArray(1, '\x01') + wide(QStringLiteral("中文")) + le16(1) +
                                                 QByteArray(1, '\0') + QByteArray("z"))}
            << QByteArrayList{record(0x00FD, at(0, 0) + le32(0)), record(0x00FD, at(0, 1) + le32(1))}
            << QStringLiteral("0.00") << 1 << 2 << QStringList{QStringLiteral("0,0=中文"), QStringLiteral("0,1=z")};

        // A formula cell: address, the 8-byte result, then 2, 4 and 2 more bytes, the last giving
        // a formula length of 0.
        auto formula = [](int column, const QByteArray& result) {
            return record(0x0006, at(0, column) + result + le16(0) + le32(0) + le16(0));
        };
        // A result that is not a number: its kind in byte 0, its value in byte 2, and 0xFFFF in
        // the last two bytes.
        auto special = [](int type, int value) {
            return QByteArray(1, char(type)) + QByteArray(1, '\0') + QByteArray(1, char(value)) + QByteArray(3, '\0') +
                   QByteArray("\xFF\xFF", 2);
        };
        // Column 1 is a text result, kind 0. Its STRING record declares 4 characters, "ab" as
        // one-byte characters plus two two-byte ones in the CONTINUE, with a shared formula
        // between them. Kind 1 value 1 reads True, and kind 2 (error 7) and kind 3 (empty) read
        // empty. A text result whose STRING never comes reads empty, and the number record reads
        // 5.
        QTest::newRow("formula results")
            << QByteArrayList{}
            << QByteArrayList{formula(0, f64(3)),
                              formula(1, special(0, 0)),
                              record(0x04BC, QByteArray(10, '\0')), // a shared formula before the text
                              record(0x0207, le16(4) + QByteArray(1, '\0') + QByteArray("ab")),
                              record(0x003C, QByteArray(1, '\x01') + wide(QStringLiteral("备注"))),
                              formula(2, special(1, 1)),
                              formula(3, special(2, 7)),
                              formula(4, special(3, 0)),
                              formula(5, special(0, 0)), // its text never comes
                              record(0x0203, at(0, 6) + f64(5))}
            << QStringLiteral("0.00") << 1 << 7
            << QStringList{QStringLiteral("0,0=3"), QStringLiteral("0,1=ab备注"), QStringLiteral("0,2=True"),
                           QStringLiteral("0,6=5")};

        // Number records hold the value in a 32-bit field whose 2-bit flags sit in the low bits.
        // Flag 2 alone gives 123, flags 3 give 12345 / 100 = 123.45, and no flags take the field
        // as a double's top 32 bits, 0x3FF80000 giving 1.5. A multi-number record in row 1 gives 7
        // under XF 0 and 40000 as a date under XF 1. A blank run fills row 2, where a boolean 0
        // reads False and error 7 reads empty. A number under XF 2 reads as date and time through
        // format 164.
        QTest::newRow("number records")
            << QByteArrayList{}
            << QByteArrayList{record(0x027E, at(0, 0) + le32((123u << 2) | 2)),
                              record(0x027E, at(0, 1) + le32((12345u << 2) | 3)),
                              record(0x027E, at(0, 2) + le32(0x3FF80000u)),
                              record(0x00BD, le16(1) + le16(0) + le16(0) + le32((7u << 2) | 2) + le16(1) +
                                                 le32((40000u << 2) | 2) + le16(1)),
                              record(0x00BE, le16(2) + le16(0) + le16(0) + le16(0) + le16(0) + le16(0) + le16(3)),
                              record(0x0205, at(2, 1) + QByteArray(1, '\0') + QByteArray(1, '\0')),
                              record(0x0205, at(2, 2) + QByteArray(1, '\x07') + QByteArray(1, '\x01')),
                              record(0x0204, at(3, 0) + le16(2) + QByteArray(1, '\x01') + wide(QStringLiteral("标签"))),
                              record(0x0203, at(3, 1, 2) + f64(36526.5)),
                              record(0x0203, at(3, 300) + f64(1))} // beyond the last column a sheet has
            << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << 4 << 4
            << QStringList{QStringLiteral("0,0=123"),        QStringLiteral("0,1=123.45"),
                           QStringLiteral("0,2=1.5"),        QStringLiteral("1,0=7"),
                           QStringLiteral("1,1=2009-07-06"), QStringLiteral("2,1=False"),
                           QStringLiteral("3,0=标签"),       QStringLiteral("3,1=2000-01-01 12:00:00")};

        // A string header of count 1 and options 1 for two-byte characters.
        const QByteArray label = le16(1) + QByteArray(1, '\x01');
        // An embedded BOF of type 0x20 and its EOF enclose a cell at 5,5 that must be skipped, so
        // the sheet stays 2 rows by 1 column. The label after the embedded EOF still belongs to
        // the sheet.
        QTest::newRow("chart inside the sheet")
            << QByteArrayList{}
            << QByteArrayList{record(0x0204, at(0, 0) + label + wide(QStringLiteral("前"))),
                              record(0x0809, le16(0x0600) + le16(0x0020) + QByteArray(12, '\0')),
                              record(0x0203, at(5, 5) + f64(9)), record(0x000A, {}),
                              record(0x0204, at(1, 0) + label + wide(QStringLiteral("后")))}
            << QStringLiteral("0.00") << 2 << 1 << QStringList{QStringLiteral("0,0=前"), QStringLiteral("1,0=后")};

        // The global record of type 0x0022 with value 1 selects the 1904 system, so XF 1 cells
        // count days from its day 0, with 1.25 giving day 1 at six in the morning.
        QTest::newRow("1904 dates") << QByteArrayList{record(0x0022, le16(1))}
                                    << QByteArrayList{record(0x0203, at(0, 0, 1) + f64(35000)),
                                                      record(0x0203, at(0, 1, 1) + f64(1.25))}
                                    << QStringLiteral("0.00") << 1 << 2
                                    << QStringList{QStringLiteral("0,0=1999-10-29"),
                                                   QStringLiteral("0,1=1904-01-02 06:00:00")};
        // Day 0 of the 1904 system is the date 1904-01-01, not a time alone; its last day is 1462 days before the
        // 1900 system's, and a date cell past it reads as its number, as one past 9999-12-31 does in the 1900 system.
        const QByteArrayList edges{record(0x0203, at(0, 0, 1) + f64(0)), record(0x0203, at(0, 1, 1) + f64(0.5)),
                                   record(0x0203, at(0, 2, 1) + f64(2957003)),
                                   record(0x0203, at(0, 3, 1) + f64(2958465)),
                                   record(0x0203, at(0, 4, 1) + f64(2958466))};
        QTest::newRow("1904 day 0 and last day")
            << QByteArrayList{record(0x0022, le16(1))} << edges << QStringLiteral("0.00") << 1 << 5
            << QStringList{QStringLiteral("0,0=1904-01-01"), QStringLiteral("0,1=1904-01-01 12:00:00"),
                           QStringLiteral("0,2=9999-12-31"), QStringLiteral("0,3=2958465"),
                           QStringLiteral("0,4=2958466")};
        // Without the 1904 record, day 0 reads as a time alone, and 2957003 lands 1462 days before
        // the last day.
        QTest::newRow("1900 day 0 and last day")
            << QByteArrayList{} << edges << QStringLiteral("0.00") << 1 << 5
            << QStringList{QStringLiteral("0,0=00:00:00"), QStringLiteral("0,1=12:00:00"),
                           QStringLiteral("0,2=9995-12-30"), QStringLiteral("0,3=9999-12-31"),
                           QStringLiteral("0,4=2958466")};
    }
    // Lists every non-empty cell in row-major order as row,column=text, so both missing and extra
    // cells fail the comparison.
    void biffRecords() {
        QFETCH(QByteArrayList, globals);
        QFETCH(QByteArrayList, cells);
        QFETCH(QString, format164);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("records.xls"));
        QVERIFY(vm::XlsWriter::writeWorkbook(path, biffBook(globals, cells, format164)));
        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.rowCount(), rows);
        QCOMPARE(reader.columnCount(), columns);
        QStringList seen;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (!reader.text(r, c).isEmpty())
                    seen << QStringLiteral("%1,%2=%3").arg(r).arg(c).arg(reader.text(r, c));
            }
        }
        QCOMPARE(seen, expected);
    }

    // Built-in codes are judged by number alone with an empty format. For code 164 the format text
    // decides: date or time letters outside quotes, brackets and backslash escapes make it a date.
    void dateFormats_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("date");
        QTest::newRow("built-in date") << 14 << QString() << true;
        QTest::newRow("built-in time") << 21 << QString() << true;
        QTest::newRow("built-in east asian date") << 31 << QString() << true;
        QTest::newRow("general") << 0 << QString() << false;
        QTest::newRow("built-in money") << 7 << QString() << false;
        QTest::newRow("text") << 49 << QStringLiteral("@") << false;
        QTest::newRow("general by name") << 164 << QStringLiteral("General") << false;
        QTest::newRow("quoted chinese") << 164 << QStringLiteral("yyyy\"年\"m\"月\"d\"日\"") << true;
        QTest::newRow("bare chinese") << 164 << QStringLiteral("yyyy年m月d日") << true;
        // The locale tag in brackets and the escaped characters are skipped, and the remaining d,
        // m and y make it a date.
        QTest::newRow("locale and escapes") << 164 << QStringLiteral("[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy") << true;
        QTest::newRow("elapsed hours") << 164 << QStringLiteral("[h]:mm:ss") << true;
        QTest::newRow("milliseconds") << 164 << QStringLiteral("hh:mm:ss.000") << true;
        // The letters in the colour tag and the E of scientific notation must not count as date
        // letters.
        QTest::newRow("thousands") << 164 << QStringLiteral("#,##0.00_);[Red](#,##0.00)") << false;
        QTest::newRow("scientific") << 164 << QStringLiteral("0.00E+00") << false;
        QTest::newRow("boolean texts") << 164 << QStringLiteral("\"TRUE\";\"TRUE\";\"FALSE\"") << false;
        // Letters inside quotes are literal text, so "days" does not make a date.
        QTest::newRow("quoted letters") << 164 << QStringLiteral("0\" days\"") << false;
    }
    void dateFormats() {
        QFETCH(int, code);
        QFETCH(QString, format);
        QFETCH(bool, date);
        QCOMPARE(vm::XlsReader::isDateFormat(code, format), date);
    }

    // In the 1900 system serial 1 is the first day, and the system counts a leap day that does not
    // exist at 60, so 59 and 61 are adjacent real days.
    void serialTexts_data() {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("from1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day") << 1.0 << false << QStringLiteral("1900-01-01");
        QTest::newRow("before the false leap day") << 59.0 << false << QStringLiteral("1900-02-28");
        QTest::newRow("after the false leap day") << 61.0 << false << QStringLiteral("1900-03-01");
        QTest::newRow("time alone") << 0.5 << false << QStringLiteral("12:00:00");
        // 0.999999 of a day is 86399.91 seconds, which rounds to 86400 and so to the next day.
        QTest::newRow("rounds into the next day") << 36526.999999 << false << QStringLiteral("2000-01-02");
        // 3723 seconds is 1 hour, 2 minutes and 3 seconds.
        QTest::newRow("seconds") << 36526.0 + 3723.0 / 86400 << false << QStringLiteral("2000-01-01 01:02:03");
        QTest::newRow("1904") << 1.0 << true << QStringLiteral("1904-01-02");
        // Serials before the first day or after the last give empty text.
        QTest::newRow("negative") << -1.0 << false << QString();
        QTest::newRow("past 9999") << 3.0e6 << false << QString();
        QTest::newRow("last day") << 2958465.0 << false << QStringLiteral("9999-12-31");
        QTest::newRow("day after the last") << 2958466.0 << false << QString();
        // The fraction rounds to a whole day past the last, so it is out of range too.
        QTest::newRow("last second rounds past the last day") << 2958465.999999999 << false << QString();
        QTest::newRow("1904 day 0") << 0.0 << true << QStringLiteral("1904-01-01");
        QTest::newRow("1904 noon of day 0") << 0.5 << true << QStringLiteral("1904-01-01 12:00:00");
        // The 1904 system's last day is 2958465 − 1462.
        QTest::newRow("1904 last day") << 2957003.0 << true << QStringLiteral("9999-12-31");
        QTest::newRow("1904 day after the last") << 2957004.0 << true << QString();
        QTest::newRow("1904, the 1900 last day") << 2958465.0 << true << QString();
    }
    void serialTexts() {
        QFETCH(double, serial);
        QFETCH(bool, from1904);
        QFETCH(QString, text);
        QCOMPARE(vm::XlsReader::serialText(serial, from1904), text);
    }

    // Damaged files of any kind are refused or read, never crash the reader: bytes changed in the compound file
    // and in the workbook stream before it is stored, and files cut short.
    void mutatedWorkbooks() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mutated.xls"));
        // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
        QRandomGenerator random(20261213);
        QList<QByteArray> files;
        for (const char* name : {"calc-cells.xls", "xlwt-cells.xls"}) {
            QFile f(CorpusDir + QLatin1String(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            files << f.readAll();
        }
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("金额")};
        for (int i = 0; i < 40; ++i)
            t.rows.append({QStringLiteral("张三%1").arg(i), i * 1.5});
        const QByteArray stream = vm::XlsWriter::workbookStream(t, QStringLiteral("S"));
        int opened = 0;
        int refused = 0;
        for (int round = 0; round < 600; ++round) {
            QByteArray bytes;
            // Rounds cycle through three kinds. The first two damage a whole stored file,
            // alternating between the two by round parity, and every tenth round truncates instead
            // of changing bytes. The third damages a written stream before writeWorkbook stores
            // it, so the file around the stream stays intact and only records are wrong.
            const int kind = round % 3;
            if (kind < 2) {
                bytes = files[round % 2];
                if (round % 10 == 0)
                    bytes.truncate(random.bounded(bytes.size()));
                else
                    for (int n = 1 + random.bounded(8); n > 0; --n)
                        bytes[random.bounded(bytes.size())] = char(random.bounded(256));
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                out.write(bytes);
            } else {
                bytes = stream;
                for (int n = 1 + random.bounded(4); n > 0; --n)
                    bytes[random.bounded(bytes.size())] = char(random.bounded(256));
                QVERIFY(vm::XlsWriter::writeWorkbook(path, bytes));
            }
            vm::XlsReader reader;
            if (!reader.open(path)) {
                ++refused;
                QVERIFY(!reader.errorString().isEmpty());
                QVERIFY(!reader.isOpen());
                continue;
            }
            ++opened;
            for (int s = 0; s < reader.sheetNames().size(); ++s) {
                if (!reader.selectSheet(s))
                    continue;
                // However the damage reads, a sheet may not report more rows or columns than a
                // sheet can have.
                QVERIFY(reader.rowCount() <= 65536);
                QVERIFY(reader.columnCount() <= 256);
                // Reading every cell only has to return; nothing about the text is checked.
                for (int r = 0; r < reader.rowCount(); ++r)
                    for (int c = 0; c < reader.columnCount(); ++c)
                        reader.text(r, c);
            }
        }
        // Both outcomes happen, so the rounds reach the reader's record walk and not only the file checks.
        QVERIFY(opened > 50);
        QVERIFY(refused > 50);
    }

    // Checks the UTF-8 declaration, escaping of <, > and & in headers and cells, a non-breaking
    // space for the empty cell, and three table rows: the header and two data rows.
    void htmlEscapesAndDeclaresCharset() {
        Table t;
        t.headers = {QStringLiteral("名称<1>"), QStringLiteral("值")};
        t.rows = {{QStringLiteral("A&B <script>"), 3}, {QStringLiteral("李四"), QVariant()}};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.htm"));
        QVERIFY(vm::HtmlTableWriter::write(path, t, QStringLiteral("Data")));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        QVERIFY(html.contains(QStringLiteral("charset=utf-8")));
        QVERIFY(html.contains(QStringLiteral("<th>名称&lt;1&gt;</th>")));
        QVERIFY(html.contains(QStringLiteral("<td>A&amp;B &lt;script&gt;</td><td>3</td>")));
        QVERIFY(html.contains(QStringLiteral("<td>李四</td><td>&nbsp;</td>")));
        // The script text from the cell appears only escaped, never as a literal tag.
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QCOMPARE(html.count(QStringLiteral("<tr>")), 3);
    }
};

QTEST_GUILESS_MAIN(TestOffice)
#include "TestOffice.moc"
