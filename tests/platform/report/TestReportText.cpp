/*
 * Drives Label and Memo through FillDrawText, the designer setters and a Report's bands, with
 * FakeMeasurer supplying text metrics, to check how the text component picks a font, wraps lines
 * and sizes itself. Font shrinking is checked against PlainText::WordWrapText run directly at each
 * pixel height, so the expected lines come from the same wrapping the component uses rather than
 * fixed lists. Lengths are in thousandths of a millimetre, as the 8 mm caption measuring 8000
 * shows. Tests needing measurement or change signals put the label in a Report's band; the others
 * use a bare Label.
 */
#include "FakeMeasurer.h"

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"

#include <QTest>

using namespace vm::report;

// The text component: shrink to fit, CharWrap, alignment, AutoSize and the save list.
class TestReportText : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void shrinksOneStepAtATime_data();
    void shrinksOneStepAtATime();
    void textThatNeverFitsIsDrawnInTheFontOfItsLines();
    void tinyFontIsNotWrapped();
    void withoutWordWrapNothingIsWrapped();
    void oneLineTextShrinksToItsWidth_data();
    void oneLineTextShrinksToItsWidth();
    void charWrapSplitsALongWord();
    void fullJustificationIsRefused();
    void charWrapIsIgnoredWhilePrinting();
    void autoSizeKeepsTheAlignedEdge_data();
    void autoSizeKeepsTheAlignedEdge();
    void onGetTextChangesThePrintedText();
    void saveList();
    void changesNotify();
};

// A new Label starts with AutoSize on, no wrapping or shrinking, not saved with save order -1, and
// a font of pixel height -12; later tests treat -12 as the unshrunk size.
void TestReportText::defaults() {
    Label label;
    QVERIFY(label.autoSize());
    QCOMPARE(label.color(), QColor(Qt::white));
    QVERIFY(!label.charWrap());
    QVERIFY(!label.shrinkToFit());
    QVERIFY(!label.save());
    QCOMPARE(label.saveOrder(), -1);
    QCOMPARE(label.saveLength(), 0);
    QVERIFY(label.displayFormat().isEmpty());
    QCOMPARE(CustomText::fontPixelHeight(label.font()), -12);
}

// Rows are runs of 'a' bytes: 20 fill the two 10-byte lines exactly, 30 need a third line, 60 need
// six.
void TestReportText::shrinksOneStepAtATime_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("shrinks");
    QTest::newRow("fits") << 20 << false;
    QTest::newRow("one line too many") << 30 << true;
    QTest::newRow("much too long") << 60 << true;
}

void TestReportText::shrinksOneStepAtATime() {
    QFETCH(int, bytes);
    QFETCH(bool, shrinks);
    FakeMeasurer m;
    Label label;
    label.setWordWrap(true);
    const Rect rect{0, 0, 10000, 4000}; // two lines of 10 bytes at 9 pt
    const QString text(bytes, QLatin1Char('a'));
    DrawCommand cmd;
    label.FillDrawText(cmd, m, rect, text);
    const int height = CustomText::fontPixelHeight(cmd.font);
    // Only the font in cmd shrinks, so any height other than -12 means at least one step was
    // taken.
    QCOMPARE(height != -12, shrinks);
    QCOMPARE(label.font(), ninePoint()); // the component's own font never changes

    // The font drawn is the largest, one 96-dpi pixel step at a time, with which the whole text fits.
    const auto fits = [&](int h) {
        // Re-wraps the text at pixel height h the way the component does and reports whether every
        // byte was placed; at -12 the label's own font is used unchanged.
        QFont f = label.font();
        if (h != -12)
            CustomText::setFontPixelHeight(f, h);
        WrappedLines lines;
        int pos = 0;
        PlainText::WordWrapText(m, text, rect, TextAlignment::LeftJustified, true, f, false, 0, nullptr, pos, lines);
        return pos >= byteLength(text);
    };
    QVERIFY(fits(height));
    // Every height from one step larger up to -12 must fail, so the chosen height is the largest
    // that fits, not just one that fits.
    for (int larger = height - 1; larger >= -12; --larger)
        QVERIFY(!fits(larger));
    // Joining the drawn lines must give back the whole text, so no byte is lost while searching
    // for the fitting font.
    QString all;
    for (const WrappedLine& l : cmd.lines)
        all += l.text;
    QCOMPARE(all, text);
}

void TestReportText::textThatNeverFitsIsDrawnInTheFontOfItsLines() {
    FakeMeasurer m;
    Label label;
    label.setWordWrap(true);
    DrawCommand cmd;
    // 200 bytes fit 1000 by 1000 at no height, so shrinking stops at the floor of -2 and the lines
    // are still filled in.
    label.FillDrawText(cmd, m, {0, 0, 1000, 1000}, QString(200, QLatin1Char('a')));
    QCOMPARE(CustomText::fontPixelHeight(cmd.font), -2);
    QVERIFY(!cmd.lines.isEmpty());
    // The lines are those that the ±2 font wraps into the rectangle.
    WrappedLines expected;
    int pos = 0;
    PlainText::WordWrapText(m, cmd.text, {0, 0, 1000, 1000}, TextAlignment::LeftJustified, true, cmd.font, false, 0,
                            nullptr, pos, expected);
    QCOMPARE(cmd.lines, expected);
}

void TestReportText::tinyFontIsNotWrapped() {
    FakeMeasurer m;
    Label label;
    label.setWordWrap(true);
    QFont tiny = label.font();
    tiny.setPixelSize(1);
    label.setFont(tiny);
    DrawCommand cmd;
    // With a 1-pixel font FillDrawText builds no lines and passes font and text through unchanged,
    // even with word wrap on.
    label.FillDrawText(cmd, m, {0, 0, 1000, 1000}, QStringLiteral("some text"));
    QVERIFY(cmd.lines.isEmpty());
    QCOMPARE(cmd.font, tiny);
    QCOMPARE(cmd.text, QStringLiteral("some text"));
}

void TestReportText::withoutWordWrapNothingIsWrapped() {
    FakeMeasurer m;
    Label label;
    DrawCommand cmd;
    // Word wrap is off by default, so the text goes out as one string in the label's own font
    // however far it overruns.
    label.FillDrawText(cmd, m, {0, 0, 1000, 1000}, QStringLiteral("far too long for the rectangle"));
    QVERIFY(cmd.lines.isEmpty());
    QCOMPARE(cmd.font, label.font());
    QCOMPARE(cmd.text, QStringLiteral("far too long for the rectangle"));
}

void TestReportText::oneLineTextShrinksToItsWidth_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shrinkToFit");
    QTest::addColumn<int>("height");
    // In 10.5 mm: n bytes at pixel height h take n * h / 12 mm.
    const QString twenty(20, QLatin1Char('8'));
    QTest::newRow("fits") << QString(10, QLatin1Char('8')) << true << -12;
    // 11 bytes take 11 mm at height 12 but about 10.08 mm at 11, so one step is enough.
    QTest::newRow("one step") << QString(11, QLatin1Char('8')) << true << -11;
    // 20 bytes fit only when 20 * h / 12 is at most 10.5, so 6 is the largest height; 7 gives
    // about 11.67 mm.
    QTest::newRow("several steps") << twenty << true << -6;
    // The CR LF splits the text, and the widest line, the 20-byte one, decides the height rather
    // than the total length.
    QTest::newRow("widest line") << QStringLiteral("8888\r\n") + twenty << true << -6;
    // 400 bytes would need a height below about 0.32, so shrinking stops at -2 with the text still
    // too wide.
    QTest::newRow("never fits") << QString(400, QLatin1Char('8')) << true << -2;
    // With shrinkToFit off the font stays at -12 though the 20 bytes overrun 10.5 mm.
    QTest::newRow("off") << twenty << false << -12;
}

void TestReportText::oneLineTextShrinksToItsWidth() {
    QFETCH(QString, text);
    QFETCH(bool, shrinkToFit);
    QFETCH(int, height);
    FakeMeasurer m;
    Label label;
    // AutoSize is off so the label cannot grow to its text instead of shrinking the font.
    label.setAutoSize(false);
    label.setShrinkToFit(shrinkToFit);
    DrawCommand cmd;
    label.FillDrawText(cmd, m, {0, 0, 10500, 4000}, text);
    QCOMPARE(CustomText::fontPixelHeight(cmd.font), height);
    QCOMPARE(cmd.font.family(), label.font().family());
    QCOMPARE(label.font(), ninePoint());
    // One-line text yields no line list; lineHeight is the shrunk font's pixel height converted at
    // the measurer's vertical dpi.
    QVERIFY(cmd.lines.isEmpty());
    QCOMPARE(cmd.text, text);
    QCOMPARE(cmd.lineHeight, pixelsToThou(m.textHeight(cmd.font), m.dpiY()));
}

void TestReportText::charWrapSplitsALongWord() {
    FakeMeasurer m;
    Label label;
    label.setWordWrap(true);
    label.setAutoSize(false);
    DrawCommand cmd;
    // In 8 mm a word wrap puts the 8-byte word on its own line after "ab"; with CharWrap the first
    // line is filled to 8 bytes and the word splits after "abcde".
    label.FillDrawText(cmd, m, {0, 0, 8000, 10000}, QStringLiteral("ab abcdefgh"));
    QCOMPARE(cmd.lines.size(), 2);
    QCOMPARE(cmd.lines[0].text, QStringLiteral("ab"));
    label.setCharWrap(true);
    label.FillDrawText(cmd, m, {0, 0, 8000, 10000}, QStringLiteral("ab abcdefgh"));
    QCOMPARE(cmd.lines[0].text, QStringLiteral("ab abcde"));
    QCOMPARE(cmd.lines[1].text, QStringLiteral("fgh"));
}

void TestReportText::fullJustificationIsRefused() {
    Label label;
    // A Label asked for FullJustified keeps its previous alignment, while a Memo accepts it.
    label.setTextAlignment(TextAlignment::RightJustified);
    label.setTextAlignment(TextAlignment::FullJustified);
    QCOMPARE(label.textAlignment(), TextAlignment::RightJustified);
    Memo memo;
    memo.setTextAlignment(TextAlignment::FullJustified);
    QCOMPARE(memo.textAlignment(), TextAlignment::FullJustified);
}

void TestReportText::charWrapIsIgnoredWhilePrinting() {
    Report report;
    Label* label = report.addBand(BandKind::Detail, 5000)->add<Label>();
    // setCharWrap is dropped while the owning report prints and takes effect again once printing
    // ends.
    report.setPrinting(true);
    label->setCharWrap(true);
    QVERIFY(!label->charWrap());
    report.setPrinting(false);
    label->setCharWrap(true);
    QVERIFY(label->charWrap());
}

void TestReportText::autoSizeKeepsTheAlignedEdge_data() {
    QTest::addColumn<TextAlignment>("alignment");
    QTest::addColumn<int>("left");
    // Growing from 5000 to 8000: left alignment keeps the left edge at 10000, right keeps the
    // right edge at 15000 so left is 7000, centring keeps the centre at 12500 so left is 8500.
    QTest::newRow("left") << TextAlignment::LeftJustified << 10000;
    QTest::newRow("right") << TextAlignment::RightJustified << 7000;
    QTest::newRow("centre") << TextAlignment::Centered << 8500;
}

void TestReportText::autoSizeKeepsTheAlignedEdge() {
    QFETCH(TextAlignment, alignment);
    QFETCH(int, left);
    FakeMeasurer m;
    Report report;
    // The measurer is set on the report so setCaption can measure the text and resize the label at
    // once.
    report.setMeasurer(&m);
    Label* label = report.addBand(BandKind::Detail, 5000)->add<Label>();
    label->setTextAlignment(alignment);
    label->setBounds(10000, 1000, 5000, 2000);
    label->setCaption(QStringLiteral("abcdefgh")); // needs 8 mm
    QCOMPARE(label->left(), left);
    QCOMPARE(label->width(), 8000);
    QCOMPARE(label->height(), 2000);
    QCOMPARE(label->top(), 1000);

    // Without AutoSize only the height follows the text.
    label->setAutoSize(false);
    label->setBounds(10000, 1000, 5000, 9000);
    label->setCaption(QStringLiteral("a\nb"));
    QCOMPARE(label->width(), 5000);
    // Two lines at the 2000 one line takes give 4000, while the width stays as set.
    QCOMPARE(label->height(), 4000);
}

void TestReportText::onGetTextChangesThePrintedText() {
    Label label;
    label.setCaption(QStringLiteral("text"));
    // OnGetText edits the text only when a PrintContext is passed; without one the caption comes
    // back as stored.
    label.OnGetText = [](CustomText*, QString& text) { text += QStringLiteral("!"); };
    PrintContext context;
    QCOMPARE(label.text(&context), QStringLiteral("text!"));
    QCOMPARE(label.text(), QStringLiteral("text")); // not while designing
}

void TestReportText::saveList() {
    Report report;
    Band* band = report.addBand(BandKind::Detail, 5000);
    Label* a = band->add<Label>();
    Label* b = band->add<Label>();
    Label* c = band->add<Label>();
    a->setSave(true);
    b->setSave(true);
    c->setSave(true);
    // Save orders follow the order Save was turned on, 0, 1 and 2, and setSaveOrder moves a
    // component within the band's list, shifting the others.
    QCOMPARE(band->saveList(), (QList<CustomText*>{a, b, c}));
    QCOMPARE(c->saveOrder(), 2);
    c->setSaveOrder(0);
    QCOMPARE(band->saveList(), (QList<CustomText*>{c, a, b}));
    // Past the end goes last; a negative order first.
    c->setSaveOrder(40);
    QCOMPARE(band->saveList(), (QList<CustomText*>{a, b, c}));
    b->setSaveOrder(-5);
    QCOMPARE(band->saveList(), (QList<CustomText*>{b, a, c}));
    a->setSave(false);
    QCOMPARE(band->saveList(), (QList<CustomText*>{b, c}));
    // Turning Save off drops the component from the list and resets its order to -1.
    QCOMPARE(a->saveOrder(), -1);
    // Without Save the order is not changed.
    a->setSaveOrder(0);
    QCOMPARE(band->saveList(), (QList<CustomText*>{b, c}));
    // Removing a component from the band also removes it from the save list.
    band->remove(b);
    QCOMPARE(band->saveList(), (QList<CustomText*>{c}));
}

// Setting the same caption twice fires Report::changed only the first time; setColumns and a band
// height change then fire it once each, giving 2.
void TestReportText::changesNotify() {
    FakeMeasurer m;
    Report report;
    report.setMeasurer(&m);
    Label* label = report.addBand(BandKind::Detail, 5000)->add<Label>();
    int changes = 0;
    connect(&report, &Report::changed, this, [&] { ++changes; });
    label->setCaption(QStringLiteral("x"));
    QVERIFY(changes > 0);
    changes = 0;
    label->setCaption(QStringLiteral("x"));
    QCOMPARE(changes, 0);
    report.setColumns(4);
    report.band(BandKind::Detail)->setHeight(7000);
    QCOMPARE(changes, 2);
}

QTEST_MAIN(TestReportText)
#include "TestReportText.moc"
