#include "platform/office/HtmlTableWriter.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsWriter.h"

#include <QTemporaryDir>
#include <QTest>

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
