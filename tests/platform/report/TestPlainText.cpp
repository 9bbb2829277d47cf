#include "FakeMeasurer.h"

#include "platform/report/PlainText.h"

#include <QTest>

using namespace vm::report;

Q_DECLARE_METATYPE(vm::report::TextAlignment)

namespace {

// Lines joined by "|"; a paragraph end shows as "¶".
QString joined(const WrappedLines& lines) {
    QStringList parts;
    for (const WrappedLine& l : lines)
        parts << l.text + (l.paragraphEnd ? QStringLiteral("¶") : QString());
    return parts.join(QLatin1Char('|'));
}

} // namespace

class TestPlainText : public QObject {
    Q_OBJECT
private slots:
    void wrap_data();
    void wrap();
    void resumesWhereTheLastRectangleStopped_data();
    void resumesWhereTheLastRectangleStopped();
    void autoSizeWidensByAFractionOfABlank();
    void tabStops();
    void justifyLine_data();
    void justifyLine();
    void linesPerHeight();
    void removeAllOccurrences();
};

void TestPlainText::wrap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // mm: one-byte characters of the line
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("charWrap");
    QTest::addColumn<TextAlignment>("alignment");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<int>("position");

    const auto L = TextAlignment::LeftJustified;
    const auto F = TextAlignment::FullJustified;
    const QString nul = QString(QChar(0));
    // An empty text gives no lines and the position one past its end.
    QTest::newRow("empty") << "" << 10 << 20 << false << L << 0 << "" << 1;
    // A rectangle lower than one line gives nothing and hands the position back.
    QTest::newRow("lower than a line") << "hello" << 10 << 2 << false << L << 0 << "" << 0;
    QTest::newRow("lower than a line, resuming") << "hello world" << 10 << 2 << false << L << 6 << "" << 6;
    QTest::newRow("words") << "hello world" << 8 << 20 << false << L << 0 << "hello|world" << 12;
    QTest::newRow("fits whole") << "ab cd" << 5 << 20 << false << L << 0 << "ab cd" << 6;
    // An English word that fits a line of its own moves whole; with CharWrap it fills the line first.
    QTest::newRow("word moves whole") << "ab cdefgh" << 6 << 20 << false << L << 0 << "ab|cdefgh" << 10;
    QTest::newRow("word split with CharWrap") << "ab cdefgh" << 6 << 20 << true << L << 0 << "ab cde|fgh" << 10;
    // A one-byte character may fill the line exactly; a double-byte one needs an "A" to spare.
    QTest::newRow("single-byte run fills exactly") << "abcdefghij" << 7 << 20 << false << L << 0 << "abcdefg|hij" << 11;
    QTest::newRow("double-byte run, 7 mm") << "中文中文中文" << 7 << 20 << false << L << 0 << "中文中|文中文" << 13;
    QTest::newRow("double-byte run, 6 mm") << "中文中文中文" << 6 << 20 << false << L << 0 << "中文|中文|中文" << 13;
    QTest::newRow("double-byte run, CharWrap") << "中文中文中文" << 6 << 20 << true << L << 0 << "中文|中文|中文" << 13;
    // A run wider than a line fills the rest of a line that holds text, with or without CharWrap.
    QTest::newRow("run fills the rest") << "ab 中文中文中文" << 7 << 20 << false << L << 0 << "ab 中|文中文|中文" << 16;
    QTest::newRow("run fills the rest, CharWrap")
        << "ab 中文中文中文" << 7 << 20 << true << L << 0 << "ab 中|文中文|中文" << 16;
    // A run that fits a line of its own moves whole unless CharWrap is on.
    QTest::newRow("run moves whole") << "abcde 中文" << 9 << 20 << false << L << 0 << "abcde|中文" << 11;
    QTest::newRow("run split with CharWrap") << "abcde 中文" << 9 << 20 << true << L << 0 << "abcde 中|文" << 11;
    // A unit wider than the whole line is placed alone, and wrapping goes on.
    QTest::newRow("unit wider than the line") << "中a" << 1 << 20 << false << L << 0 << "中|a" << 4;
    // One or two blanks at the start of a continued line are dropped; three stay.
    QTest::newRow("one blank dropped") << "abcdefgh xy" << 8 << 20 << false << L << 0 << "abcdefgh|xy" << 12;
    QTest::newRow("two blanks dropped") << "abcdefgh  xy" << 8 << 20 << false << L << 0 << "abcdefgh|xy" << 13;
    QTest::newRow("three blanks stay") << "abcdefgh   xy" << 8 << 20 << false << L << 0 << "abcdefgh|   xy" << 14;
    QTest::newRow("trailing blanks cut") << "abc   " << 8 << 20 << false << L << 0 << "abc" << 7;
    // CR, LF and CR LF end paragraphs; two in a row leave an empty line. "$" is ordinary text.
    QTest::newRow("LF") << "ab\ncd" << 8 << 20 << false << L << 0 << "ab|cd" << 6;
    QTest::newRow("CR") << "ab\rcd" << 8 << 20 << false << L << 0 << "ab|cd" << 6;
    QTest::newRow("CR LF") << "ab\r\ncd" << 8 << 20 << false << L << 0 << "ab|cd" << 7;
    QTest::newRow("empty paragraph") << "ab\n\ncd" << 8 << 20 << false << L << 0 << "ab||cd" << 7;
    QTest::newRow("dollar is text") << "a$¶b" << 8 << 20 << false << L << 0 << "a$¶b" << 6;
    // A NUL ends the text, and the whole text counts as placed.
    QTest::newRow("NUL") << "ab" + nul + "cd" << 8 << 20 << false << L << 0 << "ab" << 6;
    QTest::newRow("NUL first") << nul + "cd" << 8 << 20 << false << L << 0 << "" << 4;
    // Full justification marks the last line of every paragraph.
    QTest::newRow("full") << "ab cd ef\ngh" << 5 << 20 << false << F << 0 << "ab cd|ef¶|gh¶" << 12;
    QTest::newRow("left marks nothing") << "ab cd ef\ngh" << 5 << 20 << false << L << 0 << "ab cd|ef|gh" << 12;
    // A tab is measured to the next default stop (every eight average widths); a line ending in it keeps it.
    QTest::newRow("tab fits") << "a\tb" << 9 << 20 << false << L << 0 << "a\tb" << 4;
    QTest::newRow("tab breaks") << "a\tb" << 8 << 20 << false << L << 0 << "a\t|b" << 4;
    // Only what fits the height is placed.
    QTest::newRow("two lines fit") << "aa bb cc dd" << 2 << 5 << false << L << 0 << "aa|bb" << 5;
}

void TestPlainText::wrap() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, charWrap);
    QFETCH(TextAlignment, alignment);
    QFETCH(int, start);
    QFETCH(QString, lines);
    QFETCH(int, position);

    FakeMeasurer m;
    WrappedLines out{{QStringLiteral("old"), false}};
    int pos = start;
    PlainText::WordWrapText(m, text, {0, 0, width * 1000, height * 1000}, alignment, false, ninePoint(), charWrap, 0,
                            nullptr, pos, out);
    QCOMPARE(joined(out), lines);
    QCOMPARE(pos, position);
}

void TestPlainText::resumesWhereTheLastRectangleStopped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("rest");
    QTest::newRow("words") << "hello world again" << 5 << "hello|world" << 11 << "again";
    QTest::newRow("double-byte") << "中文中文中文" << 6 << "中文|中文" << 8 << "中文";
    QTest::newRow("split word") << "abcdefghijklmn" << 5 << "abcde|fghij" << 10 << "klmn";
    QTest::newRow("paragraphs") << "ab\ncd\nef" << 5 << "ab|cd" << 6 << "ef";
}

void TestPlainText::resumesWhereTheLastRectangleStopped() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, first);
    QFETCH(int, position);
    QFETCH(QString, rest);
    FakeMeasurer m;
    WrappedLines out;
    int pos = 0;
    // Room for two lines of 2 mm.
    PlainText::WordWrapText(m, text, {0, 0, width * 1000, 5000}, TextAlignment::LeftJustified, false, ninePoint(),
                            false, 0, nullptr, pos, out);
    QCOMPARE(joined(out), first);
    QCOMPARE(pos, position);
    PlainText::WordWrapText(m, text, {0, 0, width * 1000, 50000}, TextAlignment::LeftJustified, false, ninePoint(),
                            false, 0, nullptr, pos, out);
    QCOMPARE(joined(out), rest);
    QVERIFY(pos >= byteLength(text));
}

void TestPlainText::autoSizeWidensByAFractionOfABlank() {
    // At 90 pt one byte is 10 mm; 0.3 of a blank is 3 mm, so 48 mm holds five bytes only with AutoSize.
    FakeMeasurer m;
    QFont big = ninePoint();
    big.setPointSizeF(90);
    WrappedLines out;
    int pos = 0;
    PlainText::WordWrapText(m, QStringLiteral("abcdef"), {0, 0, 48000, 500000}, TextAlignment::LeftJustified, false,
                            big, false, 0, nullptr, pos, out);
    QCOMPARE(joined(out), QStringLiteral("abcd|ef"));
    pos = 0;
    PlainText::WordWrapText(m, QStringLiteral("abcdef"), {0, 0, 48000, 500000}, TextAlignment::LeftJustified, true, big,
                            false, 0, nullptr, pos, out);
    QCOMPARE(joined(out), QStringLiteral("abcde|f"));
}

void TestPlainText::tabStops() {
    FakeMeasurer m;
    // Entries that are not integers are skipped; at most 100 are kept.
    TabStops tabs = PlainText::ConvertTabStops({"3000", "x", "10000"}, m.dpiX());
    QCOMPARE(tabs.count, 2);
    QCOMPARE(tabs.positions[0], 3.0);
    QCOMPARE(tabs.positions[1], 10.0);
    QStringList many;
    for (int i = 1; i <= 150; ++i)
        many << QString::number(i * 1000);
    QCOMPARE(PlainText::ConvertTabStops(many, m.dpiX()).count, 100);

    QCOMPARE(PlainText::TabbedTextWidth(m, ninePoint(), QStringLiteral("a\tb"), tabs), 4.0);
    QCOMPARE(PlainText::TabbedTextWidth(m, ninePoint(), QStringLiteral("abcd\tb"), tabs), 11.0);
    // Past the last stop, stops fall every eight average widths from it.
    QCOMPARE(PlainText::TabbedTextWidth(m, ninePoint(), QStringLiteral("abcdefghijk\tb"), tabs), 19.0);
    QCOMPARE(PlainText::TabbedTextWidth(m, ninePoint(), QStringLiteral("ab\tc\td"), TabStops()), 17.0);

    // A memo's tab stops take part in its wrapping.
    WrappedLines out;
    int pos = 0;
    const QStringList stops{"3000"};
    PlainText::WordWrapText(m, QStringLiteral("a\tb"), {0, 0, 4000, 10000}, TextAlignment::LeftJustified, false,
                            ninePoint(), false, 0, &stops, pos, out);
    QCOMPARE(joined(out), QStringLiteral("a\tb"));
}

void TestPlainText::justifyLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<double>("extra");
    QTest::newRow("blanks stretch") << "ab cd"
                                    << "ab cd" << 1 << 5.0;
    QTest::newRow("outer blanks do not count") << "  ab cd  "
                                               << "  ab cd  " << 1 << 5.0;
    // Without a blank the line is spaced out, character by character, never inside one.
    QTest::newRow("spaced out") << "abc"
                                << "a b c" << 2 << 2.5;
    QTest::newRow("double-byte spaced out") << "中文"
                                            << "中 文" << 1 << 5.0;
    QTest::newRow("empty") << ""
                           << "" << 0 << 0.0;
}

void TestPlainText::justifyLine() {
    QFETCH(QString, line);
    QFETCH(QString, drawn);
    QFETCH(int, blanks);
    QFETCH(double, extra);
    FakeMeasurer m;
    const Justification j = PlainText::JustifyLine(m, ninePoint(), 10, line, TabStops());
    QCOMPARE(j.line, drawn);
    QCOMPARE(j.blanks, blanks);
    QCOMPARE(j.extra, extra);
    if (!line.isEmpty()) {
        QVERIFY(j.line[j.first] != QLatin1Char(' '));
        QVERIFY(j.line[j.last] != QLatin1Char(' '));
    }
}

void TestPlainText::linesPerHeight() {
    FakeMeasurer m;
    int lineHeight = 0;
    // 2 mm lines: five in 10 mm; with 1 mm leading, three of 3 mm.
    QCOMPARE(PlainText::LinesPerHeight(m, ninePoint(), 0, 10000, lineHeight), 5);
    QCOMPARE(lineHeight, 2000);
    QCOMPARE(PlainText::LinesPerHeight(m, ninePoint(), 1000, 10000, lineHeight), 3);
    QCOMPARE(lineHeight, 3000);
}

void TestPlainText::removeAllOccurrences() {
    QCOMPARE(PlainText::RemoveAllOccurrences(QStringLiteral("a--b---c"), QStringLiteral("--")), QStringLiteral("ab-c"));
    QCOMPARE(PlainText::RemoveAllOccurrences(QStringLiteral("abc"), QString()), QStringLiteral("abc"));
}

QTEST_MAIN(TestPlainText)
#include "TestPlainText.moc"
