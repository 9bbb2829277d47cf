/*
 * Exercises the report engine end to end with QtTest: data pipelines over in-memory datasets, the
 * page generator, templates, PDF output, printing and the on-screen viewer. Most tests build a
 * SampleReport, run Generator::generate with a FakeMeasurer and a fixed print time, and check the
 * text draw commands by their content and their top in millimetres. Band heights and page margins
 * are therefore the source of every expected number. Template tests save and load through
 * ReportTemplate and require that a refused load throw TemplateError and leave the target report
 * as it was. Viewer tests drive the background layout and printing by waiting on busy() and
 * reacting to status texts.
 */
#include "FakeMeasurer.h"
#include "SampleReport.h"

#include "platform/report/Devices.h"
#include "platform/report/Generator.h"
#include "platform/report/Previewer.h"
#include "platform/report/ReportViewer.h"
#include "platform/report/Template.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PictureBytes.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vm::report;

namespace {

// Fixed moment handed to the generator so that dates and times on a page do not depend on the
// clock; printDateComesFromTheClock also makes the clock itself return it.
const QDateTime PrintTime(QDate(2024, 2, 29), QTime(8, 30, 5));

// Texts drawn on a page, top to bottom, as "text@top" (top in mm).
QStringList texts(const Page& page) {
    // Coordinates in draw commands are in thousandths of a millimetre, so a top of 40000 is listed
    // as "@40". Only Text commands are listed, and an empty text still appears, as "@40".
    QStringList list;
    for (const DrawCommand& c : page.commands) {
        if (c.kind == DrawCommand::Kind::Text)
            list << QStringLiteral("%1@%2").arg(c.text).arg(c.rect.top / 1000.0);
    }
    return list;
}

// Counts text commands that begin with prefix, adding each bool test as 0 or 1. Sample rows print
// as "r1", "r2" and so on, so a prefix of "r" counts detail rows, as long as no other text on the
// page starts with it.
int countStarting(const Page& page, const QString& prefix) {
    int n = 0;
    for (const DrawCommand& c : page.commands)
        n += c.kind == DrawCommand::Kind::Text && c.text.startsWith(prefix);
    return n;
}

// Runs pdftotext with "-" as the output file so the text arrives on standard output, and waits at
// most 30 s. If the tool fails or times out, the result is whatever was read, possibly empty.
// pdftotext ends each page with a form feed, which is how the tests count pages.
QString pdfText(const QString& path, const QStringList& extra = {}) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), QStringList{QStringLiteral("-layout")} + extra + QStringList{path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A previewer that closes itself as soon as it is shown.
class ClosingPreviewer : public CustomPreviewer {
public:
    // Static so a test can read them after the previewer is gone; the test resets shown before
    // use, while attached is only ever overwritten.
    static inline int shown = 0;
    static inline Report* attached = nullptr;
    explicit ClosingPreviewer(QWidget* parent) : CustomPreviewer(parent), m_viewer(new ReportViewer(this)) {}
    void ApplyToolbarHints() override {}
    void AttachReportToViewer(Report* report) override {
        attached = report;
        m_viewer->setReport(report);
    }
    ReportViewer* ViewerControl() const override { return m_viewer; }
    // Counts the showing and returns Accepted at once without running an event loop, so
    // Report::print can finish inside a test.
    int exec() override {
        ++shown;
        return QDialog::Accepted;
    }

private:
    ReportViewer* m_viewer;
};

} // namespace

// QtTest runs the private slots in the order declared, and each *_data slot supplies rows to the
// slot of the same name without the suffix. initTestCase runs once before all of them.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pipelineReadsWithoutMovingTheCursor();
    void pipelineOfAClosedDatasetHasNoRows();
    void pipelineFollowsItsDataSource();
    void pagesBreakBeforeADetailThatDoesNotFit();
    void noRowsStillGiveOnePage();
    void summaryThatDoesNotFitStartsAPage();
    void columnsAcrossThenDown();
    void columnsDownThenAcross();
    void columnWidthSetsWhereColumnsStart();
    void printDateComesFromTheClock();
    void unknownFieldPrintsBlank();
    void displayFormatAndBlankWhenZero();
    void templateRoundTripsEveryProperty();
    void templateLeavesDefaultsOut();
    void badTemplatesAreRefusedWhole_data();
    void badTemplatesAreRefusedWhole();
    void mutatedTemplatesLoadWholeOrNotAtAll();
    void pdfHoldsTheTextAndThePageNumbers();
    void printingToTheScreenOpensThePreviewer();
    void printingToAPrinterAsksForIt();
    void viewerPagesAndZooms();
    void viewerLetsGoOfAReportMidLayout_data();
    void viewerLetsGoOfAReportMidLayout();
    void viewerLetsGoOfAReportMidPrint();
};

void TestReportEngine::initTestCase() {
    // The expected messages and status texts below are the Chinese ones, so the UI language must
    // be set before any test runs. Scripted dialogs take their answers from Dialogs::pushFile
    // instead of asking a user.
    vm::setUpChineseUi();
    vm::Dialogs::setScripted(true);
}

void TestReportEngine::pipelineReadsWithoutMovingTheCursor() {
    // The dataset has two stored fields, a lookup into a second dataset and a calculated field, so
    // the test checks that the pipeline lists and reads all four kinds in declaration order.
    vm::MemData table;
    table.addField(QStringLiteral("Name"), vm::FieldType::Text, 20);
    table.addField(QStringLiteral("SexID"), vm::FieldType::Integer);
    vm::MemData sexes;
    sexes.addField(QStringLiteral("SexID"), vm::FieldType::Integer);
    sexes.addField(QStringLiteral("SexName"), vm::FieldType::Text, 10);
    sexes.open();
    sexes.append();
    sexes.fieldByName(QStringLiteral("SexID"))->setValue(1);
    sexes.fieldByName(QStringLiteral("SexName"))->setValue(QStringLiteral("男"));
    sexes.post();
    // Sex looks SexID up in sexes and returns SexName. Only SexID 1 exists there, so bob's row,
    // with SexID 2, looks up nothing.
    table.addLookupField(QStringLiteral("Sex"), vm::FieldType::Text, QStringLiteral("SexID"), &sexes,
                         QStringLiteral("SexID"), QStringLiteral("SexName"));
    table.addCalculatedField(QStringLiteral("Upper"), vm::FieldType::Text, 20);
    // calcFields fills Upper from Name whenever a record is computed; the "BOB" check shows it
    // also runs for the rows the pipeline reads.
    connect(&table, &vm::Dataset::calcFields, this, [](vm::Dataset* d) {
        d->fieldByName(QStringLiteral("Upper"))->setValue(d->fieldByName(QStringLiteral("Name"))->asString().toUpper());
    });
    table.open();
    for (const auto& [name, sex] : {std::pair{"ann", 1}, std::pair{"bob", 2}}) {
        table.append();
        table.fieldByName(QStringLiteral("Name"))->setValue(QString::fromLatin1(name));
        table.fieldByName(QStringLiteral("SexID"))->setValue(sex);
        table.post();
    }
    // The cursor stands on the first record before the pipeline reads. After rows 0 and 1 are
    // read, recNo must still be 1, so the pipeline reads rows without moving the dataset's current
    // record.
    table.first();
    vm::DataSource source(&table);
    DBPipeline pipeline(QStringLiteral("p"));
    pipeline.setDataSource(&source);
    QCOMPARE(pipeline.fieldNames(), (QStringList{"Name", "SexID", "Sex", "Upper"}));
    QCOMPARE(pipeline.rowCount(), 2);
    QCOMPARE(pipeline.text(1, QStringLiteral("Name")), QStringLiteral("bob"));
    QCOMPARE(pipeline.text(0, QStringLiteral("Sex")), QStringLiteral("男"));
    // An unmatched lookup, an unknown field and a row past the end all read as an empty string
    // rather than failing.
    QCOMPARE(pipeline.text(1, QStringLiteral("Sex")), QString());
    QCOMPARE(pipeline.text(1, QStringLiteral("Upper")), QStringLiteral("BOB"));
    QCOMPARE(pipeline.text(0, QStringLiteral("Nope")), QString());
    QCOMPARE(pipeline.text(5, QStringLiteral("Name")), QString());
    QCOMPARE(table.recNo(), 1);
}

void TestReportEngine::pipelineOfAClosedDatasetHasNoRows() {
    // SampleReport(3) gives a table of three rows already wired to a source, a pipeline and a
    // report.
    SampleReport s(3);
    QCOMPARE(s.pipeline.rowCount(), 3);
    // Closing the dataset empties the pipeline. Generation still yields exactly one page, but with
    // no detail rows on it.
    s.table.close();
    QCOMPARE(s.pipeline.rowCount(), 0);
    QCOMPARE(s.pipeline.text(0, QStringLiteral("Name")), QString());
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(countStarting(pages[0], QStringLiteral("r")), 0);
}

void TestReportEngine::pipelineFollowsItsDataSource() {
    // other prints its rows with the prefix "x" instead of "r", so the rows on a page show which
    // source the report read.
    SampleReport s(3);
    SampleReport other(2, QStringLiteral("x"));
    // The same field name at another position in the other source.
    vm::MemData shifted;
    shifted.addField(QStringLiteral("Id"), vm::FieldType::Integer);
    shifted.addField(QStringLiteral("Name"), vm::FieldType::Text, 10);
    shifted.open();
    shifted.append();
    shifted.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("y1"));
    shifted.post();
    vm::DataSource shiftedSource(&shifted);
    // In shifted, Name is the second field. Reading after the switch gives y1, so text resolves
    // the name against the current source rather than a position remembered from the old one.
    QCOMPARE(s.pipeline.text(0, QStringLiteral("Name")), QStringLiteral("r1"));
    s.pipeline.setDataSource(&shiftedSource);
    QCOMPARE(s.pipeline.text(0, QStringLiteral("Name")), QStringLiteral("y1"));
    // fieldIndex matches "name" to "Name" regardless of case, and value reads by that index from
    // the new source.
    QCOMPARE(s.pipeline.value(0, s.pipeline.fieldIndex(QStringLiteral("name"))), QVariant(QStringLiteral("y1")));
    // Only the switch to other is spied on, and it must emit dataSourceChanged exactly once.
    QSignalSpy spy(&s.pipeline, &DBPipeline::dataSourceChanged);
    s.pipeline.setDataSource(&other.source);
    QCOMPARE(spy.count(), 1);
    FakeMeasurer m;
    // The report reads through the pipeline, so generating after the switch prints other's 2 rows;
    // once switched back, it prints the original 3.
    PageModel pages = Generator::generate(s.report, m, PrintTime);
    QCOMPARE(countStarting(pages[0], QStringLiteral("x")), 2);
    s.pipeline.setDataSource(&s.source);
    pages = Generator::generate(s.report, m, PrintTime);
    QCOMPARE(countStarting(pages[0], QStringLiteral("r")), 3);
}

void TestReportEngine::pagesBreakBeforeADetailThatDoesNotFit() {
    // Page 1 holds 11 details (40 mm of title and header, 20 mm each, up to the footer at 277 mm); later pages 12.
    SampleReport s(30);
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    // Worked through: page 1 details start at 40 mm, and 40 + 11 × 20 = 260, so a 12th row would
    // end at 280, past the footer at 277. From page 2 on, details start at 20 mm under the header,
    // and 20 + 12 × 20 = 260. That leaves 30 − 11 − 12 = 7 rows for page 3.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(countStarting(pages[0], QStringLiteral("r")), 11);
    QCOMPARE(countStarting(pages[1], QStringLiteral("r")), 12);
    QCOMPARE(countStarting(pages[2], QStringLiteral("r")), 7);
    QVERIFY(texts(pages[0]).contains(QStringLiteral("TITLE@10")));
    // The title prints on the first page only, which is why the header moves up from 30 mm to 10
    // mm on later pages.
    QCOMPARE(countStarting(pages[1], QStringLiteral("TITLE")), 0);
    for (int p = 0; p < 3; ++p) {
        const QStringList t = texts(pages[p]);
        QVERIFY(t.contains(QStringLiteral("HEAD@%1").arg(p == 0 ? 30 : 10)));
        // The footer stands at the bottom margin: 297 - 10 - 10 mm.
        QVERIFY2(t.contains(QStringLiteral("%1@277").arg(p + 1)), qPrintable(t.join(',')));
        // Every footer prints its own page number and the page count, 3.
        QVERIFY(t.contains(QStringLiteral("3@277")));
    }
    // Row 12 is the first on page 2, right under the header that runs from 10 to 20 mm.
    QVERIFY(texts(pages[1]).contains(QStringLiteral("r12@20")));
    // The summary follows the 7 rows of page 3: 20 + 7 × 20 = 160 mm.
    QVERIFY(texts(pages[2]).contains(QStringLiteral("SUM@160")));
}

void TestReportEngine::noRowsStillGiveOnePage() {
    // With no rows, the summary follows the header directly at 30 + 10 = 40 mm, and the footer
    // still numbers page 1.
    SampleReport s(0);
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    QCOMPARE(pages.size(), 1);
    const QStringList t = texts(pages[0]);
    QVERIFY(t.contains(QStringLiteral("TITLE@10")));
    QVERIFY(t.contains(QStringLiteral("HEAD@30")));
    QVERIFY(t.contains(QStringLiteral("SUM@40")));
    QVERIFY(t.contains(QStringLiteral("1@277")));
}

void TestReportEngine::summaryThatDoesNotFitStartsAPage() {
    SampleReport s(11); // page 1 full to 260 mm; a 30 mm summary does not fit above 277 mm
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    // The summary moves whole to page 2 rather than being split or dropped, standing under that
    // page's header at 20 mm. Page 2 holds no rows but still gets its footer.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(countStarting(pages[0], QStringLiteral("SUM")), 0);
    QVERIFY(texts(pages[1]).contains(QStringLiteral("SUM@20")));
    QVERIFY(texts(pages[1]).contains(QStringLiteral("2@277")));
}

void TestReportEngine::columnsAcrossThenDown() {
    SampleReport s(6);
    s.report.setColumns(4);
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    // Keyed by text, so a later command with the same text would overwrite an earlier one. Each
    // row text appears once on page 1.
    QMap<QString, QPair<int, int>> at;
    for (const DrawCommand& c : pages[0].commands)
        at[c.text] = {c.rect.left, c.rect.top};
    // Columns of (210 - 20) / 4 = 47.5 mm.
    QCOMPARE(at[QStringLiteral("r1")], qMakePair(10000, 40000));
    QCOMPARE(at[QStringLiteral("r2")], qMakePair(57500, 40000));
    QCOMPARE(at[QStringLiteral("r4")], qMakePair(152500, 40000));
    QCOMPARE(at[QStringLiteral("r5")], qMakePair(10000, 60000));
    QCOMPARE(at[QStringLiteral("r6")], qMakePair(57500, 60000));
    // Two lines of rows run from 40 to 80 mm, so the summary comes after the second line, at 80
    // mm.
    QCOMPARE(at[QStringLiteral("SUM")].second, 80000);
}

void TestReportEngine::columnsDownThenAcross() {
    SampleReport s(13);
    s.report.setColumns(2);
    // Down then across fills a column to the bottom of the page before moving right.
    s.report.setAcrossThenDown(false);
    s.report.band(BandKind::Detail)->setHeight(100000); // two a column on page 1 (40 to 240 mm)
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    QMap<QString, QPair<int, int>> at;
    for (const DrawCommand& c : pages[0].commands)
        at[c.text] = {c.rect.left, c.rect.top};
    // Two columns of (210 − 20) / 2 = 95 mm put the second at 10 + 95 = 105 mm. A third 100 mm row
    // would end at 340 mm, past 277, so each column holds two rows and page 1 holds four.
    QCOMPARE(at[QStringLiteral("r1")], qMakePair(10000, 40000));
    QCOMPARE(at[QStringLiteral("r2")], qMakePair(10000, 140000));
    QCOMPARE(at[QStringLiteral("r3")], qMakePair(105000, 40000));
    QCOMPARE(at[QStringLiteral("r4")], qMakePair(105000, 140000));
    QCOMPARE(countStarting(pages[0], QStringLiteral("r")), 4);
    // r5 does not fit on page 1, so it starts page 2 in the first column, under the header.
    QVERIFY(texts(pages[1]).contains(QStringLiteral("r5@20")));
}

void TestReportEngine::columnWidthSetsWhereColumnsStart() {
    SampleReport s(3);
    s.report.setColumns(4);
    s.report.setColumnWidth(40000); // narrower than the 47.5 mm the columns would share
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    QMap<QString, int> left;
    for (const DrawCommand& c : pages[0].commands)
        left[c.text] = c.rect.left;
    // The set width, not the shared one, spaces the columns: 10, 10 + 40 = 50 and 10 + 2 × 40 = 90
    // mm.
    QCOMPARE(left[QStringLiteral("r1")], 10000);
    QCOMPARE(left[QStringLiteral("r2")], 50000);
    QCOMPARE(left[QStringLiteral("r3")], 90000);
}

void TestReportEngine::printDateComesFromTheClock() {
    SampleReport s(1);
    auto* date = s.report.band(BandKind::Footer)->add<SystemVariable>();
    date->setVarType(SystemVariableType::PrintDate);
    auto* time = s.report.band(BandKind::Footer)->add<SystemVariable>();
    time->setVarType(SystemVariableType::PrintTime);
    // While clock exists, printTime() returns the fixed moment, and the footer variables show its
    // date and its time, 2024-02-29 and 08:30:05.
    vm::test::FixedClock clock(PrintTime);
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, printTime());
    const QStringList t = texts(pages[0]);
    QVERIFY(t.contains(QStringLiteral("2024-02-29@277")));
    QVERIFY(t.contains(QStringLiteral("08:30:05@277")));
}

void TestReportEngine::unknownFieldPrintsBlank() {
    SampleReport s(1);
    // Component 0 of the sample detail band is cast to DBText. Pointing it at a field the pipeline
    // lacks must print an empty text at the detail's top, 40 mm, rather than fail or leave the row
    // out.
    static_cast<DBText*>(s.report.band(BandKind::Detail)->component(0))->setDataField(QStringLiteral("Password"));
    FakeMeasurer m;
    const PageModel pages = Generator::generate(s.report, m, PrintTime);
    QVERIFY(texts(pages[0]).contains(QStringLiteral("@40")));
}

void TestReportEngine::displayFormatAndBlankWhenZero() {
    // A Float and a Date field over two rows, 1234.5 and 0.0. DBText::text is tested directly,
    // through a PrintContext that names the pipeline and row, without generating pages.
    vm::MemData table;
    table.addField(QStringLiteral("N"), vm::FieldType::Float);
    table.addField(QStringLiteral("D"), vm::FieldType::Date);
    table.open();
    for (double v : {1234.5, 0.0}) {
        table.append();
        table.fieldByName(QStringLiteral("N"))->setValue(v);
        table.fieldByName(QStringLiteral("D"))->setValue(QDate(2024, 3, 1));
        table.post();
    }
    vm::DataSource source(&table);
    DBPipeline pipeline(QStringLiteral("p"));
    pipeline.setDataSource(&source);
    DBText n;
    n.setDataField(QStringLiteral("N"));
    // Thousands separator and two decimals: 1234.5 gives "1,234.50" and 0 gives "0.00".
    n.setDisplayFormat(QStringLiteral("#,##0.00"));
    DBText d;
    d.setDataField(QStringLiteral("D"));
    d.setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    PrintContext context;
    context.pipeline = &pipeline;
    context.row = 0;
    QCOMPARE(n.text(&context), QStringLiteral("1,234.50"));
    QCOMPARE(d.text(&context), QStringLiteral("2024年3月1日"));
    context.row = 1;
    QCOMPARE(n.text(&context), QStringLiteral("0.00"));
    // BlankWhenZero turns the zero into an empty text instead of the formatted "0.00".
    n.setBlankWhenZero(true);
    QCOMPARE(n.text(&context), QString());
}

namespace {

// One component of every kind, each property away from its default.
void fillEveryProperty(Report& report) {
    // Every value set here differs from what a new Report has, so a template that drops or
    // misreads a property changes the bytes in the round trip.
    report.setPaperName(QStringLiteral("信纸"));
    report.setPaperSize(215900, 279401);
    report.setOrientation(Orientation::Landscape);
    report.setMargins(6350, 7000, 8000, 9000);
    report.setColumns(4);
    report.setColumnWidth(49344);
    report.setAcrossThenDown(false);
    report.setTwoPass(true);
    // The title is hidden, and only Title, Detail, Summary and Footer bands are added, so no
    // Header band exists.
    report.addBand(BandKind::Title, 15000)->setVisible(false);
    Band* detail = report.addBand(BandKind::Detail, 5027);
    detail->setSave(true);
    auto setText = [](CustomText* t, const QString& name) {
        t->setName(name);
        t->setUserName(name + QStringLiteral("User"));
        t->setCaption(QStringLiteral("通讯录 ") + name);
        QFont f(QStringLiteral("宋体"));
        f.setPointSizeF(18);
        f.setBold(true);
        f.setItalic(true);
        f.setUnderline(true);
        f.setStrikeOut(true);
        t->setFont(f);
        t->setFontColor(QColor(0x12, 0x34, 0x56));
        t->setTextAlignment(TextAlignment::Centered);
        t->setAutoSize(false);
        // Word wrap is flipped from whatever the component starts with, so it is away from the
        // default for every kind.
        t->setWordWrap(!t->wordWrap());
        t->setCharWrap(true);
        t->setShrinkToFit(true);
        t->setTransparent(true);
        t->setColor(QColor(0xcc, 0xff, 0xcc));
        t->setDisplayFormat(QStringLiteral("0.00"));
        t->setBlankWhenZero(true);
        t->setReprintOnOverFlow(true);
        t->setShiftWithParent(true);
        t->setSave(true);
        t->setSaveLength(12);
        // A negative left is allowed; the round-trip test checks that it reads back as −500.
        t->setBounds(-500, 1000, 44979, 5027);
        t->setVisible(false);
    };
    setText(detail->add<Label>(), QStringLiteral("Label1"));
    auto* dbText = detail->add<DBText>();
    setText(dbText, QStringLiteral("DBText1"));
    dbText->setDataField(QStringLiteral("Address"));
    dbText->setSaveOrder(0);
    auto* variable = detail->add<SystemVariable>();
    setText(variable, QStringLiteral("Var1"));
    variable->setVarType(SystemVariableType::PageCount);
    auto* memo = detail->add<Memo>();
    setText(memo, QStringLiteral("Memo1"));
    memo->setTextAlignment(TextAlignment::FullJustified);
    memo->setLeading(500);
    // Tab stops are kept as strings, with "x" among the numbers kept as written; the round trip
    // compares the list exactly.
    memo->setTabStops({"1000", "x", "5000"});
    auto* line = detail->add<Line>();
    line->setName(QStringLiteral("Line1"));
    line->setBounds(1, 2, 3, 4);
    line->setPosition(LinePosition::Right);
    line->setWeight(1.5);
    line->setColor(Qt::red);
    line->setStyle(PenStyle::Dot);
    auto* shape = report.addBand(BandKind::Summary, 10000)->add<Shape>();
    shape->setShapeType(ShapeType::RoundRect);
    shape->setPenColor(Qt::blue);
    shape->setPenWidth(2);
    shape->setBrushColor(Qt::yellow);
    shape->setBrushClear(true);
    auto* image = report.addBand(BandKind::Footer, 7408)->add<Image>();
    // A 4 × 3 green PNG built by the test support. If setData refuses it, QVERIFY fails and
    // returns from this function early.
    QVERIFY(image->setData(picturebytes::encoded(4, 3, Qt::green, "PNG")));
    image->setStretch(true);
    image->setMaintainAspectRatio(false);
    image->setCenter(true);
}

// The JSON value at a random leaf replaced by a value of a random type or range.
QJsonValue mutateLeaf(const QJsonValue& value, QRandomGenerator& random, int& target) {
    // Objects and arrays are rebuilt from their mutated children, and only leaves count target
    // down. Leaves are met in document order, with object keys sorted, and the one met while
    // target is 0 is replaced; target 2, for example, replaces the third leaf. After that, target
    // is negative and no later leaf changes. A target larger than the number of leaves changes
    // nothing.
    if (value.isObject()) {
        QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            it.value() = mutateLeaf(it.value(), random, target);
        return o;
    }
    if (value.isArray()) {
        QJsonArray a = value.toArray();
        for (qsizetype i = 0; i < a.size(); ++i)
            a[i] = mutateLeaf(a[i], random, target);
        return a;
    }
    if (target-- != 0)
        return value;
    // The eight cases give a large integer, a negative, a fraction, a string, a bool, null, an
    // array and a small integer, so a leaf can get a wrong type or an out-of-range number.
    switch (random.bounded(8)) {
    case 0:
        return double(random.bounded(qint64(-2000000000), qint64(2000000000)));
    case 1:
        return -1;
    case 2:
        return 0.5;
    case 3:
        return QStringLiteral("x");
    case 4:
        return true;
    case 5:
        return QJsonValue();
    case 6:
        return QJsonArray{1};
    default:
        return double(random.bounded(0, 200));
    }
}

// Saved form of the fully filled report, the base that the mutation test damages.
QByteArray sampleTemplate() {
    Report report;
    fillEveryProperty(report);
    return ReportTemplate::save(report);
}

} // namespace

void TestReportEngine::templateRoundTripsEveryProperty() {
    // Saving the loaded copy must give the same bytes, which covers every saved property at once.
    // The checks after it look at single values the loader must parse correctly.
    Report source;
    fillEveryProperty(source);
    const QByteArray saved = ReportTemplate::save(source);
    Report loaded;
    ReportTemplate::load(loaded, saved);
    QCOMPARE(ReportTemplate::save(loaded), saved);

    QCOMPARE(loaded.orientation(), Orientation::Landscape);
    QCOMPARE(loaded.columns(), 4);
    Band* detail = loaded.band(BandKind::Detail);
    QVERIFY(detail && detail->save());
    // Five components: the label, DBText, variable, memo and line, in the order added.
    QCOMPARE(detail->componentCount(), 5);
    auto* dbText = dynamic_cast<DBText*>(detail->component(1));
    QVERIFY(dbText);
    QVERIFY(dbText->charWrap());
    QVERIFY(dbText->shrinkToFit());
    QCOMPARE(dbText->dataField(), QStringLiteral("Address"));
    QCOMPARE(dbText->saveOrder(), 0);
    QCOMPARE(dbText->font().pointSizeF(), 18.0);
    QCOMPARE(dbText->left(), -500);
    // Matches the four text components that got setSave(true); the line was never given it.
    QCOMPARE(detail->saveList().size(), 4);
    auto* memo = dynamic_cast<Memo*>(detail->component(3));
    QVERIFY(memo);
    QCOMPARE(memo->textAlignment(), TextAlignment::FullJustified);
    QCOMPARE(memo->tabStops(), (QStringList{"1000", "x", "5000"}));
    auto* image = dynamic_cast<Image*>(loaded.band(BandKind::Footer)->component(0));
    QVERIFY(image);
    QCOMPARE(image->picture().size(), QSize(4, 3));
    QVERIFY(!loaded.band(BandKind::Title)->isVisible());
    // Only bands that were added are saved, so no header exists after loading.
    QVERIFY(!loaded.band(BandKind::Header));
}

void TestReportEngine::templateLeavesDefaultsOut() {
    Report report;
    Label* label = report.addBand(BandKind::Detail, 5000)->add<Label>();
    label->setBounds(0, 0, 1000, 1000);
    const QByteArray saved = ReportTemplate::save(report);
    // The output is compact JSON with keys in sorted order and only non-default values: left, top
    // and every default property are absent.
    QVERIFY(saved.startsWith("{\"VmReportTemplate\":1,"));
    QCOMPARE(saved, QByteArray(R"({"VmReportTemplate":1,"report":{"bands":[{"components":[{"height":1000,)"
                               R"("kind":"label","width":1000}],"height":5000,"kind":"detail"}]}})"));
    // A template that does not mention CharWrap or ShrinkToFit loads them off; one with them on writes them.
    Report loaded;
    ReportTemplate::load(loaded, saved);
    auto* loadedLabel = static_cast<Label*>(loaded.band(BandKind::Detail)->component(0));
    QVERIFY(!loadedLabel->charWrap());
    QVERIFY(!loadedLabel->shrinkToFit());
    loadedLabel->setCharWrap(true);
    loadedLabel->setShrinkToFit(true);
    const QByteArray on = ReportTemplate::save(loaded);
    QVERIFY(on.contains("\"charWrap\":true"));
    QVERIFY(on.contains("\"shrinkToFit\":true"));
}

void TestReportEngine::badTemplatesAreRefusedWhole_data() {
    // Each row pairs bytes to load with the exact TemplateError text expected. A message either
    // says the input is not recognised or names the path of the first bad value.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    const QString notOurs = QStringLiteral("无法读取报表模板：不是本系统的报表模板。");
    const auto corrupt = [](const QString& where) {
        return QStringLiteral("无法读取报表模板：模板已损坏（%1）。").arg(where);
    };
    // Start of a valid template, to which rows append a report object. It is 31 bytes long, so
    // "cut short" adds 15 more and ends at byte 46, the position its message names.
    const QByteArray head = "{\"VmReportTemplate\":1,\"report\":";
    QTest::newRow("empty") << QByteArray() << notOurs;
    QTest::newRow("binary template of the old program")
        << QByteArray("TPF0\x09TppReport\x08ppReport1\x00", 24) << notOurs;
    QTest::newRow("other JSON") << QByteArray(R"({"report":{}})") << notOurs;
    QTest::newRow("an array") << QByteArray("[1,2]") << notOurs;
    QTest::newRow("newer version") << QByteArray(R"({"VmReportTemplate":7,"report":{}})")
                                   << QStringLiteral("无法读取报表模板：模板版本 7 高于本程序支持的版本 1。");
    QTest::newRow("version not a number")
        << QByteArray(R"({"VmReportTemplate":"1","report":{}})") << corrupt(QStringLiteral("VmReportTemplate"));
    QTest::newRow("cut short") << head + "{\"paperWidth\":2" << corrupt(QStringLiteral("第 46 字节"));
    QTest::newRow("no report") << QByteArray(R"({"VmReportTemplate":1})") << corrupt(QStringLiteral("report"));
    QTest::newRow("wrong type") << head + R"({"paperWidth":"wide"}})" << corrupt(QStringLiteral("report.paperWidth"));
    // Out-of-range values, fractions where integers are expected and impossible combinations are
    // refused with the path of the value, not clamped.
    QTest::newRow("out of range") << head + R"({"columns":0}})" << corrupt(QStringLiteral("report.columns"));
    QTest::newRow("paper of three metres")
        << head + R"({"paperWidth":3000000}})" << corrupt(QStringLiteral("report.paperWidth"));
    QTest::newRow("fraction") << head + R"({"marginLeft":1.5}})" << corrupt(QStringLiteral("report.marginLeft"));
    // The error names the right margin, the second of the pair whose sum is too wide.
    QTest::newRow("margins wider than the page")
        << head + R"({"marginLeft":200000,"marginRight":20000}})" << corrupt(QStringLiteral("report.marginRight"));
    QTest::newRow("unknown band") << head + R"({"bands":[{"kind":"group","height":1}]}})"
                                  << corrupt(QStringLiteral("report.bands[0].kind"));
    // A band kind may appear only once, and the second detail is the one named.
    QTest::newRow("band twice") << head + R"({"bands":[{"kind":"detail","height":1},{"kind":"detail","height":1}]}})"
                                << corrupt(QStringLiteral("report.bands[1].kind"));
    QTest::newRow("unknown component") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"chart"}]}]}})"
                                       << corrupt(QStringLiteral("report.bands[0].components[0].kind"));
    // Nothing in a template binds code: an event name is an unknown property.
    QTest::newRow("event binding") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"label",)"
                                             R"("OnSave":"DeleteAll"}]}]}})"
                                   << corrupt(QStringLiteral("report.bands[0].components[0].OnSave"));
    QTest::newRow("bad colour") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"label",)"
                                          R"("color":"red"}]}]}})"
                                << corrupt(QStringLiteral("report.bands[0].components[0].color"));
    // Full alignment is refused on a label, while a memo keeps FullJustified in the round trip.
    QTest::newRow("full justified label") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"label",)"
                                                    R"("alignment":"full"}]}]}})"
                                          << corrupt(QStringLiteral("report.bands[0].components[0].alignment"));
    QTest::newRow("font size") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"label",)"
                                         R"("font":{"size":0}}]}]}})"
                               << corrupt(QStringLiteral("report.bands[0].components[0].font.size"));
    // Data that is not a readable picture is refused at the data key.
    QTest::newRow("picture that is none") << head + R"({"bands":[{"kind":"detail","components":[{"kind":"image",)"
                                                    R"("data":"AAAA"}]}]}})"
                                          << corrupt(QStringLiteral("report.bands[0].components[0].data"));
    // One byte over MaxSize is refused even though it is only spaces.
    QTest::newRow("too large") << QByteArray(ReportTemplate::MaxSize + 1, ' ')
                               << corrupt(QStringLiteral("大小超过 8 MB"));
}

void TestReportEngine::badTemplatesAreRefusedWhole() {
    // The target starts fully filled, so a partial load would show as changed bytes. Loading must
    // throw the expected text, leave the saved form as before and emit no changed signal.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    Report report;
    fillEveryProperty(report);
    const QByteArray before = ReportTemplate::save(report);
    int changes = 0;
    connect(&report, &Report::changed, this, [&] { ++changes; });
    try {
        ReportTemplate::load(report, bytes);
        // QFAIL returns from the test, so reaching it means the bad bytes loaded.
        QFAIL("loaded");
    } catch (const TemplateError& e) {
        QCOMPARE(e.text(), message);
    }
    QCOMPARE(ReportTemplate::save(report), before);
    QCOMPARE(changes, 0);
}

void TestReportEngine::mutatedTemplatesLoadWholeOrNotAtAll() {
    const QByteArray good = sampleTemplate();
    // A fixed seed makes the 3000 cases the same on every run.
    QRandomGenerator random(20240229);
    Report report;
    fillEveryProperty(report);
    const QByteArray before = ReportTemplate::save(report);
    int loadedCount = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = good;
        // i % 3 == 1, 1000 cases, mutates one leaf of valid JSON. Of the rest, i % 10 == 9 gives
        // random bytes, placed behind the template head when i % 20 == 19. The others get one to
        // three byte edits.
        if (i % 3 == 1) {
            // Well-formed JSON with one value of another type or range.
            int target = int(random.bounded(120));
            const QJsonValue mutated = mutateLeaf(QJsonDocument::fromJson(good).object(), random, target);
            bytes = QJsonDocument(mutated.toObject()).toJson(QJsonDocument::Compact);
        } else if (i % 10 == 9) {
            // Random bytes, sometimes behind the magic key.
            bytes = QByteArray(int(random.bounded(1, 400)), Qt::Uninitialized);
            for (char& c : bytes)
                c = char(random.bounded(256));
            if (i % 20 == 19)
                bytes.prepend("{\"VmReportTemplate\":1,\"report\":");
        } else {
            const int edits = int(random.bounded(1, 4));
            for (int e = 0; e < edits; ++e) {
                const int at = int(random.bounded(bytes.size()));
                switch (random.bounded(5)) {
                case 0:
                    bytes[at] = char(random.bounded(256));
                    break;
                case 1:
                    bytes.remove(at, int(random.bounded(1, 20)));
                    break;
                case 2:
                    // Inserts a character drawn from the JSON punctuation, the digits and the
                    // letters of true, false and null.
                    bytes.insert(at, "0123456789-.,:{}[]\"etrufalsn"[random.bounded(29)]);
                    break;
                case 3:
                    bytes.truncate(at);
                    break;
                case 4:
                    // A digit or a key's letter changed keeps the JSON well formed more often.
                    if (QChar(bytes[at]).isDigit())
                        bytes[at] = char('0' + random.bounded(10));
                    else
                        bytes[at] = char('a' + random.bounded(26));
                    break;
                }
                // A truncation at 0 or a removal can empty the bytes, and the next edit position
                // would then be drawn from an empty range, so the loop stops.
                if (bytes.isEmpty())
                    break;
            }
        }
        // A fresh filled report each time, so a refused load can be compared with before.
        Report target;
        fillEveryProperty(target);
        try {
            ReportTemplate::load(target, bytes);
            ++loadedCount;
            // What loads saves and loads again to the same.
            const QByteArray again = ReportTemplate::save(target);
            Report second;
            ReportTemplate::load(second, again);
            QCOMPARE(ReportTemplate::save(second), again);
            FakeMeasurer m;
            // Whatever loads must also generate pages without failing.
            Generator::generate(target, m, PrintTime);
        } catch (const TemplateError&) {
            ++refused;
            // A refused load must leave every property as fillEveryProperty set it.
            QCOMPARE(ReportTemplate::save(target), before);
        }
    }
    qInfo("loaded %d, refused %d", loadedCount, refused);
    // Both outcomes must occur, which shows the mix of inputs neither refuses everything nor
    // accepts everything.
    QVERIFY(loadedCount > 0);
    QVERIFY(refused > 0);
}

void TestReportEngine::pdfHoldsTheTextAndThePageNumbers() {
    // pdftotext is needed to read the PDF back; without it, the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    // 20 rows give 11 on page 1 and 9 on page 2. Chinese row texts and a Chinese title caption
    // test that such text survives writing and extraction.
    SampleReport s(20, QStringLiteral("联系人"));
    static_cast<Label*>(s.report.band(BandKind::Title)->component(0))->setCaption(QStringLiteral("通讯录"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    QString error;
    QVERIFY2(writePdf(s.report, path, &error), qPrintable(error));
    const QString all = pdfText(path);
    QVERIFY2(all.contains(QStringLiteral("通讯录")), qPrintable(all));
    QVERIFY(all.contains(QStringLiteral("联系人20")));
    // pdftotext ends each page with a form feed, so two form feeds mean two pages.
    QCOMPARE(all.count(QLatin1Char('\f')), 2);
    // "-f 2 -l 2" extracts page 2 alone, which starts with row 12 and has no title.
    const QString second = pdfText(path, {"-f", "2", "-l", "2"});
    QVERIFY(second.contains(QStringLiteral("联系人12")));
    QVERIFY(!second.contains(QStringLiteral("通讯录")));
    // Page number and page count in the footer.
    QVERIFY2(second.contains(QRegularExpression(QStringLiteral("\\b2\\s+2\\s*$"), QRegularExpression::MultilineOption)),
             qPrintable(second));
    // Setting VM_REPORT_KEEP to a folder keeps a copy of the PDF there for inspection.
    if (!qEnvironmentVariableIsEmpty("VM_REPORT_KEEP"))
        QFile::copy(path, qEnvironmentVariable("VM_REPORT_KEEP") + QStringLiteral("/list.pdf"));
}

void TestReportEngine::printingToTheScreenOpensThePreviewer() {
    SampleReport s(3);
    // With no previewer registered, printing to the screen returns false.
    QVERIFY(!s.report.print()); // no previewer registered
    registerPreviewer([](QWidget* parent) { return new ClosingPreviewer(parent); });
    QTemporaryDir dir;
    // With VM_REPORT_PDF naming a folder, each preview also writes preview-N.pdf there; the checks
    // below expect 1 and 2 for the two prints.
    qputenv("VM_REPORT_PDF", dir.path().toLocal8Bit());
    ClosingPreviewer::shown = 0;
    QVERIFY(s.report.print());
    QVERIFY(s.report.print());
    qunsetenv("VM_REPORT_PDF");
    // The variable and the registration are undone before any check, because a failing QCOMPARE
    // returns at once and would leave them set for later tests.
    unregisterPreviewer();
    QCOMPARE(ClosingPreviewer::shown, 2);
    QCOMPARE(ClosingPreviewer::attached, &s.report);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("preview-1.pdf"))));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("preview-2.pdf"))));
    // Printing has ended by the time print returns.
    QVERIFY(!s.report.isPrinting());
}

void TestReportEngine::printingToAPrinterAsksForIt() {
    SampleReport s(30);
    // A printer device asks for its target through the scripted file dialog; an empty answer
    // counts as cancelled, and print returns false.
    s.report.setDeviceType(DeviceType::Printer);
    vm::Dialogs::pushFile(QString()); // cancelled
    QVERIFY(!s.report.print());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // The next answer is a path, and the 30 rows print into it as 3 pages.
    vm::Dialogs::pushFile(path);
    QVERIFY(s.report.print());
    QVERIFY(QFile::exists(path));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QCOMPARE(pdfText(path).count(QLatin1Char('\f')), 3);
}

void TestReportEngine::viewerPagesAndZooms() {
    // setReport starts laying out pages in the background. busy and isPrinting are true at once
    // and false when layout is done, and printStateChanged is emitted at the start and at the end.
    // The QTRY macros run the event loop that the layout needs.
    SampleReport s(30);
    ReportViewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    QSignalSpy busy(&viewer, &ReportViewer::printStateChanged);
    viewer.setReport(&s.report);
    QVERIFY(viewer.busy());
    QVERIFY(s.report.isPrinting());
    QTRY_VERIFY(!viewer.busy());
    QVERIFY(!s.report.isPrinting());
    QCOMPARE(busy.count(), 2);
    QCOMPARE(viewer.pageCount(), 3);
    QCOMPARE(viewer.absolutePageNo(), 1);
    QCOMPARE(viewer.statusText(), QStringLiteral("第 1 页，共 3 页"));
    // Navigation stops at the ends: nextPage on the last page and priorPage on the first leave the
    // page as it is.
    viewer.nextPage();
    QCOMPARE(viewer.absolutePageNo(), 2);
    viewer.lastPage();
    viewer.nextPage();
    QCOMPARE(viewer.absolutePageNo(), 3);
    viewer.firstPage();
    viewer.priorPage();
    QCOMPARE(viewer.absolutePageNo(), 1);
    QTest::keyClick(&viewer, Qt::Key_PageDown);
    QCOMPARE(viewer.absolutePageNo(), 2);
    QTest::keyClick(&viewer, Qt::Key_End);
    QCOMPARE(viewer.absolutePageNo(), 3);
    QTest::keyClick(&viewer, Qt::Key_Home);
    QCOMPARE(viewer.absolutePageNo(), 1);
    // With the whole page in view the wheel turns the pages.
    const QPointF centre = QPointF(viewer.viewport()->rect().center());
    QWheelEvent down(centre, viewer.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &down);
    QCOMPARE(viewer.absolutePageNo(), 2);
    QWheelEvent up(centre, viewer.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewer.viewport(), &up);
    QCOMPARE(viewer.absolutePageNo(), 1);

    // Whole page fits the window; page width fills its width; 100 % is the real size.
    const int whole = viewer.pageImage().height();
    QVERIFY(whole <= viewer.viewport()->height());
    viewer.setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    // At page width, the image is wider than half its height, so it is scaled to the width rather
    // than the height, and it still fits the viewport.
    QVERIFY(viewer.pageImage().width() > viewer.pageImage().height() / 2);
    QVERIFY(viewer.pageImage().width() <= viewer.viewport()->width());
    viewer.setZoomSetting(ReportViewer::ZoomSetting::Percent100);
    QCOMPARE(viewer.zoomPercentage(), 100);
    // At 100 % the page is larger than the 600 × 500 window, so both scroll bars get a range.
    QVERIFY(viewer.pageImage().height() > whole);
    QVERIFY(viewer.verticalScrollBar()->maximum() > 0);
    QVERIFY(viewer.horizontalScrollBar()->maximum() > 0);

    // A change of the layout lays the pages out anew.
    s.report.band(BandKind::Detail)->setHeight(40000);
    QTRY_VERIFY(viewer.pageCount() > 3 && !viewer.busy());
    // Also one made after the first page is laid out: once the pages are done, all of them anew.
    const QMetaObject::Connection whileBusy = QObject::connect(&viewer, &ReportViewer::statusChanged, [&] {
        if (viewer.statusText() == QStringLiteral("正在生成第 2 页"))
            s.report.band(BandKind::Detail)->setHeight(20000);
    });
    viewer.setReport(&s.report);
    QTRY_VERIFY(!viewer.busy());
    QObject::disconnect(whileBusy);
    // Waits for the count as well, since not being busy alone does not show that the second layout
    // has run.
    QTRY_VERIFY(!viewer.busy() && viewer.pageCount() == 3);
    QCOMPARE(countStarting(viewer.pages().constFirst(), QStringLiteral("r")), 11);
}

void TestReportEngine::viewerLetsGoOfAReportMidLayout_data() {
    QTest::addColumn<bool>("another");
    QTest::newRow("nothing shown next") << false;
    QTest::newRow("another report shown next") << true;
}

// The designer's tabs show the report and then nothing while its pages are still being laid out: the report is
// left as it was (not printing, so its labels size themselves again), and only the report shown next is laid out.
void TestReportEngine::viewerLetsGoOfAReportMidLayout() {
    // another decides whether, when the first report reaches page 2, the viewer is given the
    // second report or nothing.
    QFETCH(bool, another);
    SampleReport first(100);
    SampleReport second(30, QStringLiteral("x"));
    ReportViewer viewer;
    viewer.resize(600, 500);
    viewer.show();
    Report* next = another ? &second.report : nullptr;
    const QMetaObject::Connection midLayout = QObject::connect(&viewer, &ReportViewer::statusChanged, [&] {
        // The check on the report keeps the handler from acting again once the viewer shows
        // something else.
        if (viewer.statusText() == QStringLiteral("正在生成第 2 页") && viewer.report() == &first.report)
            viewer.setReport(next);
    });
    viewer.setReport(&first.report);
    QTRY_VERIFY(viewer.report() == next && !viewer.busy());
    QObject::disconnect(midLayout);
    // Neither report may be left printing after the switch.
    QVERIFY(!first.report.isPrinting());
    QVERIFY(!second.report.isPrinting());
    // The second report's 30 rows give 3 pages, and none of the first report's rows may remain.
    QCOMPARE(viewer.pageCount(), another ? 3 : 0);
    if (another) {
        QCOMPARE(countStarting(viewer.pages().constFirst(), QStringLiteral("x")), 11);
        QCOMPARE(countStarting(viewer.pages().constFirst(), QStringLiteral("r")), 0);
    }
    // Shown again, the first report is laid out whole.
    viewer.setReport(&first.report);
    QTRY_VERIFY(!viewer.busy());
    QVERIFY(!first.report.isPrinting());
    // 100 rows: 11 + 7 × 12 = 95 rows fill eight pages, and the last 5 make a ninth.
    QCOMPARE(viewer.pageCount(), 9);
    QCOMPARE(countStarting(viewer.pages().constLast(), QStringLiteral("r")), 5);
}

// Taken away while it prints, the report keeps the pages printed so far and is left as it was.
void TestReportEngine::viewerLetsGoOfAReportMidPrint() {
    // 100 rows make 9 pages. Layout finishes before print is called, so printing starts from a
    // laid-out report.
    SampleReport s(100);
    ReportViewer viewer;
    viewer.setReport(&s.report);
    QTRY_VERIFY(!viewer.busy());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // viewer.print asks for its file through the scripted dialog.
    vm::Dialogs::pushFile(path);
    const QMetaObject::Connection midPrint = QObject::connect(&viewer, &ReportViewer::statusChanged, [&] {
        // The report is dropped when page 2 of 9 is reported, so the PDF should hold two pages,
        // counted by form feeds.
        if (viewer.statusText() == QStringLiteral("正在打印第 2 页，共 9 页"))
            viewer.setReport(nullptr);
    });
    viewer.print();
    // print returns with the viewer still busy, and printing goes on in the background until the
    // report is taken away.
    QVERIFY(viewer.busy());
    QTRY_VERIFY(viewer.report() == nullptr && !viewer.busy());
    QObject::disconnect(midPrint);
    QVERIFY(!s.report.isPrinting());
    QVERIFY(QFile::exists(path));
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QCOMPARE(pdfText(path).count(QLatin1Char('\f')), 2);
}

// QTEST_MAIN creates the QApplication that the viewer tests need. The moc include supplies the
// meta-object for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestReportEngine)
#include "TestReportEngine.moc"
