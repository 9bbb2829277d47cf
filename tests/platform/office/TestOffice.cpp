#include "platform/office/HtmlTableWriter.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

class Table : public vm::TableSource {
public:
    QStringList headers;
    QList<QVariantList> rows;
    int columnCount() const override { return int(headers.size()); }
    int rowCount() const override { return int(rows.size()); }
    QString header(int column) const override { return headers.at(column); }
    QVariant value(int row, int column) const override { return rows.at(row).value(column); }
};

struct Rec {
    int pos; // of the record header in the stream
    quint16 type;
    QByteArray data;
};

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

quint16 u16At(const QByteArray& d, int at) {
    return qFromLittleEndian<quint16>(d.constData() + at);
}
quint32 u32At(const QByteArray& d, int at) {
    return qFromLittleEndian<quint32>(d.constData() + at);
}

// The shared strings read from SST and its CONTINUE records, with the stream position of each string's header.
struct SharedString {
    QString text;
    int streamPos;
    int recordPos;
};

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
            const int n = std::min<int>(chars - int(s.text.size()), (int(recs[r].data.size()) - at) / 2);
            for (int i = 0; i < n; ++i)
                s.text.append(QChar(u16At(recs[r].data, at + 2 * i)));
            at += 2 * n;
        }
        list.append(s);
    }
    return list;
}

QByteArray withRecordAfterFirst(QByteArray stream, quint16 type, const QByteArray& payload) {
    // A record put after the globals' BOF shifts every sheet: their offsets in BOUNDSHEET grow by its size.
    const QList<Rec> recs = records(stream);
    QByteArray rec;
    rec.resize(4);
    qToLittleEndian(type, rec.data());
    qToLittleEndian(quint16(payload.size()), rec.data() + 2);
    rec += payload;
    for (const Rec& r : recs) {
        if (r.type == 0x0085) {
            const quint32 offset = u32At(r.data, 0) + quint32(rec.size());
            qToLittleEndian(offset, stream.data() + r.pos + 4);
        }
    }
    stream.insert(recs[1].pos, rec);
    return stream;
}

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
    void xlsRoundTrip() {
        QFETCH(int, rowCount);
        QFETCH(int, textLength);
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("手机"), QStringLiteral("金额"), QStringLiteral("备注")};
        for (int i = 0; i < rowCount; ++i) {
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
                QCOMPARE(reader.value(r, 1).typeId(), int(QMetaType::LongLong));
                QCOMPARE(reader.text(r, 1), QString::number(13800138000LL + row));
                QCOMPARE(reader.value(r, 2).toDouble(), row + 0.25);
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
        for (const Rec& r : recs)
            QVERIFY(r.data.size() <= 8224);

        // Globals.
        QCOMPARE(recs.first().type, quint16(0x0809));
        QCOMPARE(u16At(recs.first().data, 0), quint16(0x0600));
        QCOMPARE(u16At(recs.first().data, 2), quint16(0x0005));
        int sst = -1;
        int end = -1;
        QList<quint32> sheetOffsets;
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
        QCOMPARE(strings.size(), 2 + rowCount);
        QCOMPARE(strings.last().text, t.rows.last().first().toString());
        int ext = sst + 1;
        while (recs[ext].type == 0x003C)
            ++ext;
        QCOMPARE(recs[ext].type, quint16(0x00FF));
        QCOMPARE(ext + 1, end);
        const int perBucket = u16At(recs[ext].data, 0);
        QVERIFY(perBucket >= 8);
        const int buckets = (int(strings.size()) + perBucket - 1) / perBucket;
        QVERIFY(buckets <= 128);
        QCOMPARE(recs[ext].data.size(), 2 + 8 * buckets);
        for (int b = 0; b < buckets; ++b) {
            const SharedString& first = strings[b * perBucket];
            QCOMPARE(int(u32At(recs[ext].data, 2 + 8 * b)), first.streamPos);
            QCOMPARE(int(u16At(recs[ext].data, 6 + 8 * b)), first.streamPos - first.recordPos);
        }

        // Sheets.
        int rowsSeen = 0;
        for (int s = 0; s < sheetOffsets.size(); ++s) {
            int i = 0;
            while (i < recs.size() && recs[i].pos != int(sheetOffsets[s]))
                ++i;
            QVERIFY(i < recs.size());
            QCOMPARE(recs[i].type, quint16(0x0809));
            QCOMPARE(u16At(recs[i].data, 2), quint16(0x0010));
            QCOMPARE(recs[i + 1].type, quint16(0x0200));
            const int rows = std::min(vm::XlsWriter::MaxRowsPerSheet, rowCount - rowsSeen);
            QCOMPARE(u32At(recs[i + 1].data, 0), 0u);
            QCOMPARE(u32At(recs[i + 1].data, 4), quint32(rows + 1));
            QCOMPARE(u16At(recs[i + 1].data, 10), quint16(2));
            int cells = 0;
            int j = i + 2;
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
        for (const Rec& r : recs) {
            switch (r.type) {
            case 0x0031: // FONT
                QCOMPARE(u16At(r.data, 0), quint16(200));
                QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t*>(r.data.constData() + 16), r.data[14]),
                         QStringLiteral("宋体"));
                break;
            case 0x00E0:
                xfFormats.append(u16At(r.data, 2));
                xfAlign.append(quint8(r.data[6]));
                break;
            case 0x007D: // COLINFO
                ++colInfos;
                QCOMPARE(u16At(r.data, 0), quint16(0));
                QCOMPARE(u16At(r.data, 2), quint16(3));
                QCOMPARE(u16At(r.data, 4), quint16(12 * 256));
                break;
            case 0x00FD:
            case 0x0203:
            case 0x0201:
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
        QCOMPARE(headerXfs.size(), 8);
        for (quint16 xf : headerXfs)
            QCOMPARE(xfAlign.value(xf) & 0x07, 2); // centred
        QCOMPARE(cellXfs.size(), 1);
        const quint16 textXf = cellXfs.keys().first();
        QCOMPARE(xfFormats.value(textXf), quint16(49)); // "@"
        QCOMPARE(blanks, 2 + rowCount + 1);             // the empty header of each sheet, the fourth column, one phone

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("text.xls"));
        QVERIFY(vm::XlsWriter::writeWorkbook(path, stream));
        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.sheetNames(), QStringList({QStringLiteral("Sheet1"), QStringLiteral("Sheet1 (2)")}));
        QCOMPARE(reader.text(1, 1), QStringLiteral("010020"));
        QCOMPARE(reader.value(1, 2).typeId(), int(QMetaType::QString));
        QCOMPARE(reader.text(1, 2), QStringLiteral("13800138000"));
        QCOMPARE(reader.text(2, 2), QString());
        QCOMPARE(reader.text(0, 3), QString());
        QVERIFY(reader.selectSheet(1));
        QCOMPARE(reader.rowCount(), 3);
        QCOMPARE(reader.text(2, 0), QStringLiteral("王%1").arg(rowCount - 1));
        QCOMPARE(QFileInfo(path).permissions() & QFileDevice::WriteOwner, QFileDevice::WriteOwner);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("text.xls")}));
    }

    // Cells in date formats: freexl's texts become the program's date forms; a format it does not take for a date
    // gives the day serial as a number.
    void dateCells_data() {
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
        options.dateFormats.insert(0, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dates.xls"));
        QVERIFY(vm::XlsWriter::write(path, t, options));
        vm::XlsReader reader;
        QVERIFY2(reader.open(path), qPrintable(reader.errorString()));
        QCOMPARE(reader.value(1, 0), expected);
    }

    void unreadableWorkbooks_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        Table t;
        t.headers = {QStringLiteral("姓名")};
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
        vm::XlsWriter::writeWorkbook(
            encryptedPath,
            withRecordAfterFirst(vm::XlsWriter::workbookStream(t, QStringLiteral("S")), 0x002F, filepass));
        QFile e(encryptedPath);
        e.open(QIODevice::ReadOnly);

        QTest::newRow("missing") << QByteArray() << QStringLiteral("文件不存在或无法打开");
        QTest::newRow("text") << QByteArray("姓名,手机\n") << QStringLiteral("不是Excel 97-2003工作簿(.xls)");
        QTest::newRow("xlsx named xls") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8).append(600, 'x')
                                        << QStringLiteral("不是Excel 97-2003工作簿(.xls)");
        QTest::newRow("truncated") << whole.left(whole.size() / 2) << QStringLiteral("文件已损坏或不完整");
        QTest::newRow("encrypted") << e.readAll() << QStringLiteral("工作簿已加密");
    }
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

    void unwritableXls() {
        Table t;
        t.headers = {QStringLiteral("a")};
        QString error;
        QVERIFY(!vm::XlsWriter::write(QStringLiteral("/nonexistent-dir/x.xls"), t, QStringLiteral("S"), &error));
        QVERIFY(!error.isEmpty());
    }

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
        QVERIFY(!html.contains(QStringLiteral("<script>")));
        QCOMPARE(html.count(QStringLiteral("<tr>")), 3);
    }
};

QTEST_GUILESS_MAIN(TestOffice)
#include "TestOffice.moc"
