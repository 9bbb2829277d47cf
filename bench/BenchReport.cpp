// Laying out 10,000 sample contacts as a list report and writing it as PDF, beside a bare reference doing the same
// work by hand: reading the rows, measuring the wrapped columns of each line to break the pages, and (for the PDF)
// drawing the same texts and rules with QPainter into a QPdfWriter; and the preview of 300 of them, laid out and paged
// through in the viewer. Run by hand: build/bench/BenchReport [copy]
#include "bench/BenchSupport.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/report/Devices.h"
#include "platform/report/Generator.h"
#include "platform/report/Report.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/ChineseUi.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vm::report;

namespace {

constexpr int Rows = 10000;

constexpr int Rounds = 3;

struct Column {
    const char* field;
    double left;
    double width;
    bool wrap;
};
const Column Columns[] = {{"Name", 5.821, 11.377, false},          {"BirthDay", 26.458, 18.521, false},
                          {"Address", 45.773, 44.979, true},       {"ZipCode", 91.546, 13.229, false},
                          {"CorpName", 105.569, 42.069, true},     {"CorpPhone", 148.696, 19.579, false},
                          {"MobilePhone", 207.698, 23.813, false}, {"EMail", 232.305, 31.75, true}};

// The reference: the rows read with a plain query, each line as high as its tallest wrapped column, a new page when
// the next line does not fit; with a writer, the texts, rules, title and page numbers drawn. The page count.
int byHand(const QSqlDatabase& db, const QString& sql, QPdfWriter* writer) {
    // Without a writer, this QPdfWriter to /dev/null only supplies the resolution and font
    // metrics; no painter begins on it, so nothing is drawn.
    QPdfWriter measureOnly(QStringLiteral("/dev/null"));
    QPdfWriter* device = writer ? writer : &measureOnly;
    // Letter, landscape and 6.35 mm margins, the same page buildList gives the report as 215900 x
    // 279401 and 6350.
    device->setPageSize(QPageSize(QPageSize::Letter));
    device->setPageOrientation(QPageLayout::Landscape);
    device->setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    QPainter painter;
    if (writer)
        painter.begin(writer);
    // Dots per millimetre: the device's dots per inch over 25.4, so a resolution of 1200 gives
    // about 47.24.
    const double dots = device->resolution() / 25.4;
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(9);
    const QFontMetricsF metrics(font, device);
    // The line height, the top and the bottom come from the report's band heights (detail 5027,
    // header 18785, footer 7408). The bottom is the landscape height less both margins and the
    // footer: 215.9 - 12.7 - 7.408 = 195.792 mm.
    const double lineHeight = 5.027 * dots;
    const double top = 18.785 * dots;
    const double bottom = (215.9 - 2 * 6.35 - 7.408) * dots;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(sql);
    const QSqlRecord record = q.record();
    // indexOf gives -1 for a field the query lacks, and that column then prints an empty text.
    int fields[std::size(Columns)];
    for (size_t c = 0; c < std::size(Columns); ++c)
        fields[c] = record.indexOf(QString::fromLatin1(Columns[c].field));
    // There is always at least one page, even when the query returns no rows.
    int pages = 1;
    double y = top;
    // Draws the title and the page number only when writing. It reads pages by reference, so after
    // the increment at a page break it prints the new page's number.
    const auto pageFurniture = [&] {
        if (!writer)
            return;
        painter.setFont(font);
        painter.drawText(QRectF(120 * dots, 2 * dots, 30 * dots, 8 * dots), QStringLiteral("通讯录"));
        painter.drawText(QRectF(240 * dots, bottom + dots, 10 * dots, 4 * dots), QString::number(pages));
    };
    pageFurniture();
    while (q.next()) {
        QString texts[std::size(Columns)];
        double height = lineHeight;
        for (size_t c = 0; c < std::size(Columns); ++c) {
            texts[c] = fields[c] < 0 ? QString() : q.value(fields[c]).toString();
            // Only wrapping columns can make a line taller than lineHeight. Each is measured in a
            // box 1e6 high, so only the column's width limits it, and the line takes the tallest.
            if (Columns[c].wrap)
                height = std::max(height, metrics
                                              .boundingRect(QRectF(0, 0, Columns[c].width * dots, 1e6),
                                                            Qt::TextWordWrap | Qt::TextWrapAnywhere, texts[c])
                                              .height());
        }
        // A new page starts when the line's bottom would pass the footer. A line taller than a
        // whole page is still placed at the top of the next page and overruns it.
        if (y + height > bottom) {
            ++pages;
            y = top;
            if (writer) {
                // newPage comes before the furniture, so the title and number land on the new
                // page.
                writer->newPage();
                pageFurniture();
            }
        }
        if (writer) {
            painter.setFont(font);
            for (size_t c = 0; c < std::size(Columns); ++c) {
                const QRectF box(Columns[c].left * dots, y, Columns[c].width * dots, height);
                // The wrap flags apply only to wrapping columns. Each column draws its rule on its
                // box's left edge, and the rule under the line spans 5.292 to 264.584 mm, the same
                // span as the report's bottom line (5292 + 259292).
                painter.drawText(box, Columns[c].wrap ? Qt::TextWordWrap | Qt::TextWrapAnywhere : 0, texts[c]);
                painter.drawLine(box.topLeft(), box.bottomLeft());
            }
            painter.drawLine(QPointF(5.292 * dots, y + height), QPointF(264.584 * dots, y + height));
        }
        y += height;
    }
    if (writer)
        painter.end();
    // The page count, shown beside ours in the layout row.
    return pages;
}

// A list like the client's: one contact a line, the address and company wrapping (and shrinking) in their columns.
void buildList(Report& report) {
    // The report's units are thousandths of a millimetre, so 215900 is the reference's 215.9 mm
    // and 6350 its 6.35 mm margin.
    report.setPaperName(QStringLiteral("信纸"));
    report.setPaperSize(215900, 279401);
    report.setOrientation(Orientation::Landscape);
    report.setMargins(6350, 6350, 6350, 6350);
    // Header height 18785 is the reference's top, where the first line starts.
    auto* title = report.addBand(BandKind::Header, 18785)->add<Label>();
    QFont big(QStringLiteral("宋体"));
    big.setPointSizeF(18);
    big.setBold(true);
    title->setFont(big);
    title->setCaption(QStringLiteral("通讯录"));
    title->setBounds(120000, 2000, 30000, 8000);
    // Detail height 5027 is the reference's lineHeight, the least a line takes.
    Band* detail = report.addBand(BandKind::Detail, 5027);
    for (const Column& c : Columns) {
        auto* text = detail->add<DBText>();
        // Only wrapping columns get auto size, word wrap and character wrap, mirroring the
        // reference's TextWordWrap | TextWrapAnywhere.
        text->setAutoSize(c.wrap);
        text->setWordWrap(c.wrap);
        text->setCharWrap(c.wrap);
        text->setDataField(QString::fromLatin1(c.field));
        text->setBounds(int(c.left * 1000), 0, int(c.width * 1000), 5027);
        auto* rule = detail->add<Line>();
        rule->setPosition(LinePosition::Left);
        // The rule's box is 1000 wide and starts 500 before the column's left edge, so the rule is
        // centred on it.
        rule->setBounds(int(c.left * 1000) - 500, 0, 1000, 5027);
    }
    auto* under = detail->add<Line>();
    under->setPosition(LinePosition::Bottom);
    under->setBounds(5292, 0, 259292, 5027);
    // Footer height 7408 is what the reference keeps free above the bottom margin.
    Band* footer = report.addBand(BandKind::Footer, 7408);
    // The page number sits at 240 mm as in the reference. The page count at 200 mm has no
    // counterpart there.
    auto* no = footer->add<SystemVariable>();
    no->setVarType(SystemVariableType::PageNo);
    no->setBounds(240000, 1000, 10000, 4000);
    auto* count = footer->add<SystemVariable>();
    count->setVarType(SystemVariableType::PageCount);
    count->setBounds(200000, 1000, 10000, 4000);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::setUpChineseUi();
    bench::Database db(Rows);
    vm::Connection connection;
    connection.setConnectionString(db.connectionString());
    connection.open();
    // Both sides read every contact in key order, so they lay out the same lines in the same
    // order.
    const QString sql = QStringLiteral("Select * from ContactManInfo Order By ContactManID");
    vm::Dataset ds;
    ds.setConnection(&connection);
    ds.setSql(sql);
    vm::DataSource source(&ds);
    DBPipeline pipeline(QStringLiteral("ppDBPipeline1"));
    pipeline.setDataSource(&source);
    Report report;
    report.setDataPipeline(&pipeline);
    buildList(report);

    QTemporaryDir dir;
    bench::Table table(QStringLiteral("BenchReport"));
    qsizetype pages = 0;
    int referencePages = 0;
    // Each round makes a new writer and measurer outside the timing; only reading the rows and
    // generating the pages are timed.
    const bench::Measured layout = bench::measure(Rounds, [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("measure.pdf")));
        DeviceMeasurer measurer(&writer);
        const double ours = bench::msOf([&] {
            // Closing and reopening the dataset inside the timing counts reading the rows, as the
            // reference counts its query.
            ds.close();
            ds.open();
            pages = Generator::generate(report, measurer, printTime()).size();
        });
        // The reference measures lines and breaks pages without a writer, so it draws nothing.
        const double reference = bench::msOf([&] { referencePages = byHand(db.sql(), sql, nullptr); });
        return bench::Pair{ours, reference};
    });
    // The reference wraps every text at its own size and lets the line grow; ours first shrinks a text's font until
    // it fits its box, so the two break different pages: the row says so rather than call them the same work.
    const QString unlike = QStringLiteral("not the same pages: the reference never shrinks a text to fit its box");
    table.row(QStringLiteral("list report, read and lay out (reference: rows read, wrapped columns measured by hand)"),
              QStringLiteral("%1 rows, %2 pages (reference %3)").arg(Rows).arg(pages).arg(referencePages), layout,
              QStringLiteral("ms"), unlike);
    // Both sides read again each round. Ours writes list.pdf and the reference writes
    // reference.pdf, and their sizes appear in the row.
    const bench::Measured pdf = bench::measure(Rounds, [&] {
        const double ours = bench::msOf([&] {
            ds.close();
            ds.open();
            writePdf(report, dir.filePath(QStringLiteral("list.pdf")));
        });
        const double reference = bench::msOf([&] {
            // The writer is built inside the timed part, so the reference pays for opening its
            // file.
            QPdfWriter writer(dir.filePath(QStringLiteral("reference.pdf")));
            byHand(db.sql(), sql, &writer);
        });
        return bench::Pair{ours, reference};
    });
    table.row(QStringLiteral("list report, read, lay out and write PDF (reference: the same texts and rules drawn "
                             "into a QPdfWriter by hand)"),
              QStringLiteral("%1 rows, PDF %2 KB (reference %3 KB)")
                  .arg(Rows)
                  .arg(QFileInfo(dir.filePath(QStringLiteral("list.pdf"))).size() / 1024)
                  .arg(QFileInfo(dir.filePath(QStringLiteral("reference.pdf"))).size() / 1024),
              pdf, QStringLiteral("ms"), unlike);

    // The preview of a list of 300: laid out in the viewer, then every page shown in turn.
    vm::Dataset few;
    few.setConnection(&connection);
    few.setSql(sql + QStringLiteral(" Limit 300"));
    vm::DataSource fewSource(&few);
    // The same report now reads the 300-row source through its pipeline, and the 10,000-row
    // dataset is left alone.
    pipeline.setDataSource(&fewSource);
    // Opened once, before the rounds, so the preview timing covers layout and not the read.
    few.open();
    ReportViewer viewer;
    viewer.resize(1280, 960);
    viewer.show();
    const bench::Measured generated = bench::measureOurs(Rounds, [&] {
        return bench::msOf([&] {
            // setReport starts the layout, and the loop pumps events until the viewer is no longer
            // busy, so the time includes every step the viewer takes from the event loop.
            viewer.setReport(&report);
            while (viewer.busy())
                QCoreApplication::processEvents();
        });
    });
    table.noReference(QStringLiteral("preview of the list, lay out in the viewer"),
                      QStringLiteral("300 rows, %1 pages").arg(viewer.pageCount()), generated,
                      QStringLiteral("the viewer's steps from the event loop have no counterpart by hand"));
    using Zoom = ReportViewer::ZoomSetting;
    for (const auto& [zoom, name] : {std::pair{Zoom::WholePage, "whole page"}, std::pair{Zoom::Percent100, "100 %"}}) {
        viewer.setZoomSetting(zoom);
        const bench::Measured paged = bench::measureOurs(Rounds, [&] {
            // Moving to the last page before the timing makes gotoPage(1) a real change of page.
            viewer.lastPage();
            // The time per page is the whole walk over the page count: 20 pages in 100 ms gives 5
            // ms.
            return bench::msOf([&] {
                       for (int i = 1; i <= viewer.pageCount(); ++i)
                           viewer.gotoPage(i);
                   }) /
                   viewer.pageCount();
        });
        table.noReference(
            QStringLiteral("preview of the list, show one page at %1").arg(QLatin1String(name)),
            QStringLiteral("%1 x %2 pixels").arg(viewer.pageImage().width()).arg(viewer.pageImage().height()), paged,
            QStringLiteral("drawing the page is the viewer's own work"));
    }
    // With an argument, the last list.pdf written is copied to that path.
    if (argc > 1)
        QFile::copy(dir.filePath(QStringLiteral("list.pdf")), QString::fromLocal8Bit(argv[1]));
    return 0;
}
