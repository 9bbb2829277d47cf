/*
 * Checks TrbPrintPreview, the preview window around a ReportViewer: its toolbar buttons, zoom
 * buttons, paging, waiting while the viewer is busy, and closing only after printing. Reports come
 * from SampleReport or from PhoneList, a contact list built by BuildContactListLayout over an
 * in-memory table. Most tests attach a report, show the window and wait with QTRY_VERIFY until the
 * viewer is no longer busy before clicking anything. Other tests compare the preview with real
 * output: printing to a PDF read back with pdftotext, laying out with a PDF writer's measurer and
 * comparing text commands, and rendering the phone columns at several zooms to look for ink
 * outside each number's box.
 */
#include "client/reports/rbPrvDlg.h"

#include "client/reports/ContactReports.h"
#include "platform/report/Devices.h"
#include "platform/report/Generator.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "tests/platform/report/SampleReport.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QBuffer>
#include <QMap>
#include <QPdfWriter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using client::TrbPrintPreview;
using vm::report::ReportViewer;

namespace {

// The printed list with numbers of 11 to 14 characters in the three telephone columns, each number in each column,
// and addresses of growing length, which wrap and shrink in theirs.
struct PhoneList {
    // Sixteen numbers, one per table row; their lengths differ, so each column holds short and
    // long numbers.
    static inline const QStringList Numbers{"0571-8812345",  "021-64381234-5", "0755-8612345",   "0731-84123456",
                                            "13800138000",   "0898-66123456",  "028-8614317",    "0755-261234-8",
                                            "028-24614803",  "0755-26123456",  "0755-261234567", "13912345678",
                                            "0086-75526123", "020-38619723",   "0571-88123457",  "010-62345678-1"};
    // The three columns filled from Numbers; MobilePhone stays empty.
    static inline const QStringList PhoneFields{"CorpPhone", "FaxNum", "PersonPhone"};

    // Declared in this order so each member is built after the one it points to: source takes the
    // table, and the pipeline later takes the source.
    vm::MemData table;
    vm::DataSource source{&table};
    vm::report::DBPipeline pipeline{QStringLiteral("ppDBPipeline1")};
    vm::report::Report report;

    PhoneList() {
        for (const char* field : {"Name", "Address", "CorpPhone", "FaxNum", "PersonPhone", "MobilePhone"})
            table.addField(QString::fromLatin1(field), vm::FieldType::Text, 200);
        table.open();
        const QString address =
            QStringLiteral("四川省成都市武侯区人民南路四段27号科技大厦18层1808室（地铁站东南出口步行五"
                           "分钟，沿人民南路向南三百米，过天桥后右转）");
        for (int i = 0; i < Numbers.size(); ++i) {
            table.append();
            table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("联系人%1").arg(i + 1));
            // Row i gets 24 + 3 * i characters: 24 for the first row, 69 for the sixteenth. left()
            // returns the whole text once the count passes its length.
            table.fieldByName(QStringLiteral("Address"))->setAsString(address.left(24 + 3 * i));
            for (int f = 0; f < PhoneFields.size(); ++f)
                table.fieldByName(PhoneFields[f])->setAsString(Numbers[(i + 5 * f) % Numbers.size()]);
            table.post();
        }
        // The layout is built last, once the report has its pipeline over the filled table.
        pipeline.setDataSource(&source);
        report.setDataPipeline(&pipeline);
        client::BuildContactListLayout(report);
    }
};

// The text components of a page, one line each: text, font size, wrapped lines and box.
QStringList textsOf(const vm::report::Page& page) {
    // One string per text command, so two pages compare as lists and a failing QCOMPARE shows
    // which component differs.
    QStringList texts;
    for (const vm::report::DrawCommand& c : page.commands) {
        if (c.kind != vm::report::DrawCommand::Kind::Text)
            continue;
        QStringList lines;
        for (const vm::report::WrappedLine& l : c.lines)
            lines << l.text;
        texts << QStringLiteral("%1 %2pt [%3] %4,%5-%6,%7")
                     .arg(c.text)
                     .arg(c.font.pointSizeF())
                     .arg(lines.join(QLatin1Char('|')))
                     .arg(c.rect.left)
                     .arg(c.rect.top)
                     .arg(c.rect.right)
                     .arg(c.rect.bottom);
    }
    return texts;
}

// Whether a pixel darker than mid grey lies wholly outside the box (in pixels) within the area around it.
bool inkOutside(const QImage& image, const QRectF& box, const QRect& area) {
    // Limited to the image, so pixel() is never asked for a point off the picture.
    const QRect within = area.intersected(image.rect());
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            // Pixel x covers x to x + 1, so it lies outside only when it does not touch the box at
            // all. With a box whose left edge is 10.4, pixel 9 (9 to 10) is outside, but pixel 10
            // overlaps and counts as inside.
            const bool outside = x >= box.right() || y >= box.bottom() || x + 1 <= box.left() || y + 1 <= box.top();
            // qGray below 128 is darker than mid grey, so anti-aliased fringes lighter than that
            // are ignored.
            if (outside && qGray(image.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// The toolbar's items left to right: a button's name, "-" for a separator; hidden ones in brackets.
QStringList toolbarItems(QToolBar* bar) {
    QStringList items;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        // A separator has no widget; any other action gives the object name of the widget the
        // toolbar made for it.
        QString item = a->isSeparator() ? QStringLiteral("-") : (w ? w->objectName() : QString());
        // Hidden actions stay in the list but are bracketed, so the test sees both their place and
        // their state.
        items << (a->isVisible() ? item : QLatin1Char('[') + item + QLatin1Char(']'));
    }
    return items;
}

// The three zoom buttons in toolbar order, with the caption of each one checked.
QStringList downButtons(TrbPrintPreview& w) {
    QStringList down;
    for (QToolButton* b : {w.ToolButton7, w.ToolButton8, w.ToolButton1}) {
        if (b->isChecked())
            down << b->text();
    }
    return down;
}

} // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
    void layout();
    void maximisedAtEveryShow();
    void zoomButtonsShowTheirSettingDown();
    void toolbarWaitsWhileBusy();
    void pagingButtons();
    void closeWaitsUntilPrinted();
    void printsToThePrinter();
    void reportPrintOpensItModally();
    void previewLaysOutAsThePdf();
    void numbersStayInTheirColumnsAtEveryZoom_data();
    void numbersStayInTheirColumnsAtEveryZoom();
};

void TestPrintPreview::initTestCase() {
    // Sets up the Chinese UI the captions are compared in, and scripts the dialogs so printing can
    // be handed a file name.
    vm::setUpChineseUi();
    vm::Dialogs::setScripted(true);
}

void TestPrintPreview::buttons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    // An empty hint means the button has no tooltip.
    QTest::newRow("print") << "ToolButton6"
                           << "打 印"
                           << "打印报表";
    QTest::newRow("whole page") << "ToolButton7"
                                << "全 页"
                                << "整页预览报表";
    QTest::newRow("page width") << "ToolButton8"
                                << "全 窗"
                                << "按窗口大小预览报表";
    QTest::newRow("100%") << "ToolButton1"
                          << "100%"
                          << "按100%比例预览报表";
    QTest::newRow("first") << "ToolButton3"
                           << "首 页"
                           << "第一页";
    QTest::newRow("previous") << "ToolButton2"
                              << "前 页"
                              << "前一页";
    QTest::newRow("next") << "ToolButton10"
                          << "后 页"
                          << "下一页";
    QTest::newRow("last") << "ToolButton11"
                          << "末 页"
                          << "最后一页";
    QTest::newRow("template") << "ToolButton12"
                              << "模板编辑"
                              << "";
    QTest::newRow("close") << "ToolButton5"
                           << " 关 闭 "
                           << "";
}

void TestPrintPreview::buttons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TrbPrintPreview w;
    auto* button = w.findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!button->icon().isNull());
    // Every button is 55 pixels wide, and each shows an icon with its text underneath.
    QCOMPARE(button->width(), 55);
}

void TestPrintPreview::layout() {
    TrbPrintPreview w;
    QCOMPARE(w.windowTitle(), QStringLiteral("报表预览"));
    QCOMPARE(w.font().pixelSize(), 12);
    // The template button and the separator after it are present but hidden.
    QCOMPARE(toolbarItems(w.ToolBar1),
             (QStringList{"ToolButton6", "ToolButton7", "ToolButton8", "ToolButton1", "-", "ToolButton3", "ToolButton2",
                          "ToolButton10", "ToolButton11", "-", "[ToolButton12]", "[-]", "ToolButton5"}));
    // A new window starts at whole page, with only that zoom button down.
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::WholePage);
    QCOMPARE(downButtons(w), QStringList{"全 页"});
    QCOMPARE(w.ViewerControl(), w.ppViewer1);
    w.show();
    QVERIFY(!w.ToolButton12->isVisible());
    QVERIFY(w.StatusBar->isVisible());
    // The status bar reaches the window's bottom edge.
    QVERIFY(w.StatusBar->geometry().bottom() == w.rect().bottom());
}

void TestPrintPreview::maximisedAtEveryShow() {
    TrbPrintPreview w;
    w.show();
    // The window maximises on every show, even after showNormal and hide.
    QVERIFY(w.isMaximized());
    w.showNormal();
    QVERIFY(!w.isMaximized());
    w.hide();
    w.show();
    QVERIFY(w.isMaximized());
}

void TestPrintPreview::zoomButtonsShowTheirSettingDown() {
    // SampleReport(30) fills three pages, as the status bar text in toolbarWaitsWhileBusy shows.
    SampleReport s(30);
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    shoot(&w, QStringLiteral("rbPrvDlg-whole-page"));
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"100%"});
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::Percent100);
    shoot(&w, QStringLiteral("rbPrvDlg-100"));
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    QCOMPARE(w.ppViewer1->zoomSetting(), ReportViewer::ZoomSetting::PageWidth);
    shoot(&w, QStringLiteral("rbPrvDlg-page-width"));
    // A click on the button already down leaves it down.
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    QTest::mouseClick(w.ToolButton7, Qt::LeftButton);
    QCOMPARE(downButtons(w), QStringList{"全 页"});
}

void TestPrintPreview::toolbarWaitsWhileBusy() {
    SampleReport s(30);
    TrbPrintPreview w;
    // The zoom is set before attaching because attaching starts the viewer's work at once, so
    // busy() is already true on the next line.
    w.ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    w.show();
    w.AttachReportToViewer(&s.report);
    QVERIFY(w.ppViewer1->busy());
    QVERIFY(!w.ToolBar1->isEnabled());
    QVERIFY(!w.ToolButton7->isEnabled());
    QVERIFY(!w.ToolButton8->isEnabled());
    // While busy, the page area and the status bar show the wait cursor, but the close button
    // keeps the arrow.
    QCOMPARE(w.ppViewer1->pageArea()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(w.StatusBar->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(w.ToolButton5->cursor().shape(), Qt::ArrowCursor);
    QTRY_VERIFY(!w.ppViewer1->busy());
    QVERIFY(w.ToolBar1->isEnabled());
    QVERIFY(w.ToolButton7->isEnabled());
    QVERIFY(w.ToolButton8->isEnabled());
    // Once done, the page area's cursor is unset rather than set back to an arrow.
    QVERIFY(!w.ppViewer1->pageArea()->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(downButtons(w), QStringList{"全 窗"});
    // Page one of three pages.
    QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("第 1 页，共 3 页"));
}

void TestPrintPreview::pagingButtons() {
    SampleReport s(30);
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    // ToolButton10 goes to the next page, 11 to the last, 2 to the previous and 3 to the first.
    QTest::mouseClick(w.ToolButton10, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
    QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("第 2 页，共 3 页"));
    QTest::mouseClick(w.ToolButton11, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 3);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 2);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
    // The hidden template button does nothing.
    w.ToolButton12Click();
    QVERIFY(w.isVisible());
    QCOMPARE(w.ppViewer1->absolutePageNo(), 1);
}

void TestPrintPreview::closeWaitsUntilPrinted() {
    SampleReport s(3);
    // A QPointer, because the window frees itself when it closes; the test must not delete it.
    QPointer<TrbPrintPreview> w = new TrbPrintPreview;
    w->AttachReportToViewer(&s.report);
    w->show();
    QTRY_VERIFY(!w->ppViewer1->busy());
    // Marks the report as printing without printing anything, so closing is refused.
    s.report.setPrinting(true);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(w->isVisible());
    QVERIFY(!w->close()); // the title bar's close too
    QVERIFY(w->isVisible());
    s.report.setPrinting(false);
    QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    QVERIFY(!w->isVisible());
    QTRY_VERIFY(w.isNull()); // freed when closed
}

void TestPrintPreview::printsToThePrinter() {
    // The check reads the PDF back as text, which needs pdftotext.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    SampleReport s(30, QStringLiteral("联系人"));
    TrbPrintPreview w;
    w.AttachReportToViewer(&s.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    shoot(&w, QStringLiteral("rbPrvDlg-chinese-100"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    // Queues the file name the scripted print dialog returns, so the print goes to this PDF.
    vm::Dialogs::pushFile(path);
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    // Printing runs in the viewer's busy state: the toolbar is disabled and close is refused until
    // it ends.
    QVERIFY(w.ppViewer1->busy());
    QVERIFY(s.report.isPrinting());
    QVERIFY(!w.ToolBar1->isEnabled());
    QVERIFY(!w.close());
    QTRY_VERIFY(!w.ppViewer1->busy());
    QVERIFY(!s.report.isPrinting());
    QVERIFY(w.ToolBar1->isEnabled());
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so three means the three pages of the 30 rows.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
    QVERIFY(text.contains(QStringLiteral("联系人30")));
    // A cancelled print dialog prints nothing.
    vm::Dialogs::pushFile(QString());
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(!w.ppViewer1->busy());
}

void TestPrintPreview::reportPrintOpensItModally() {
    SampleReport s(30);
    bool seen = false;
    bool maximised = false;
    QString title;
    // Polls every 20 ms for the modal preview, because print() blocks in it until it closes. The
    // function re-arms itself through the reference it captures.
    std::function<void()> closeWhenReady = [&] {
        auto* w = qobject_cast<TrbPrintPreview*>(QApplication::activeModalWidget());
        if (!w || w->ppViewer1->busy()) {
            QTimer::singleShot(20, closeWhenReady);
            return;
        }
        seen = true;
        maximised = w->isMaximized();
        title = w->windowTitle();
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    };
    {
        // While in scope, Report::print opens TrbPrintPreview modally. After the scope ends
        // hasPreviewer() is false and print() returns false.
        const client::PrintPreviewRegistration registration;
        QTimer::singleShot(0, closeWhenReady);
        QVERIFY(s.report.print());
    }
    QVERIFY(seen);
    QVERIFY(maximised);
    QCOMPARE(title, QStringLiteral("报表预览"));
    QVERIFY(!vm::report::hasPreviewer()); // removed again at the end
    QVERIFY(!s.report.print());
}

// The preview wraps and shrinks every text as the PDF file does.
void TestPrintPreview::previewLaysOutAsThePdf() {
    PhoneList list;
    TrbPrintPreview w;
    w.AttachReportToViewer(&list.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    shoot(&w, QStringLiteral("preview-whole"));
    // The PDF goes to memory; only the writer's measurements at OutputDpi are needed.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setResolution(vm::report::OutputDpi);
    const vm::report::DeviceMeasurer measurer(&writer);
    // Laid out as for printing, so any difference from the preview's first page shows in the
    // compared texts.
    list.report.setPrinting(true);
    const vm::report::PageModel printed =
        vm::report::Generator::generate(list.report, measurer, vm::report::printTime());
    list.report.setPrinting(false);
    QCOMPARE(w.ppViewer1->pageCount(), int(printed.size()));
    QCOMPARE(textsOf(w.ppViewer1->pages().constFirst()), textsOf(printed.constFirst()));
}

void TestPrintPreview::numbersStayInTheirColumnsAtEveryZoom_data() {
    // The other rows are zoom percentages.
    QTest::addColumn<int>("percent"); // 0: the whole page in the window
    QTest::newRow("whole page") << 0;
    for (int percent : {50, 63, 75, 100, 117, 150, 200})
        QTest::newRow(qPrintable(QStringLiteral("%1%").arg(percent))) << percent;
}

// Drawn at any zoom, a number ends inside its column: one column at a time, its boxes are widened to the right, so
// that nothing clips the ink, and no ink may fall outside the box the number was laid out in.
void TestPrintPreview::numbersStayInTheirColumnsAtEveryZoom() {
    QFETCH(int, percent);
    PhoneList list;
    TrbPrintPreview w;
    w.AttachReportToViewer(&list.report);
    w.show();
    QTRY_VERIFY(!w.ppViewer1->busy());
    const vm::report::Page& page = w.ppViewer1->pages().constFirst();
    // For a percentage, the screen's logical DPI is scaled by it, so 96 at 150% gives 144. For the
    // whole page, the page image's dots per metre are turned into dots per inch (one inch is
    // 0.0254 m).
    const double dpi = percent ? QGuiApplication::primaryScreen()->logicalDotsPerInch() * percent / 100
                               : w.ppViewer1->pageImage().dotsPerMeterX() * 0.0254;
    // Report coordinates are in thousandths of an inch.
    const auto px = [dpi](int thou) { return vm::report::thouToPixelsF(thou, dpi); };
    QMap<int, vm::report::Page> columns;
    for (const vm::report::DrawCommand& c : page.commands) {
        if (c.kind != vm::report::DrawCommand::Kind::Text || !PhoneList::Numbers.contains(c.text))
            continue;
        QCOMPARE(c.alignment, vm::report::TextAlignment::LeftJustified);
        // Numbers are grouped by left edge, so each phone column becomes its own page to render.
        // The test expects three such groups of sixteen.
        vm::report::Page& column = columns[c.rect.left];
        column.width = page.width;
        column.height = page.height;
        column.commands << c;
    }
    QCOMPARE(columns.size(), PhoneList::PhoneFields.size());
    const double layoutDpi = vm::report::OutputDpi;
    QStringList outside;
    for (vm::report::Page& column : columns) {
        QCOMPARE(column.commands.size(), PhoneList::Numbers.size());
        QList<QRectF> boxes;
        for (vm::report::DrawCommand& c : column.commands) {
            // Each box is kept as laid out before it is widened below.
            boxes << QRectF(QPointF(px(c.rect.left), px(c.rect.top)), QPointF(px(c.rect.right), px(c.rect.bottom)));
            // Ten inches more to the right, so the renderer's own clipping cannot hide ink that
            // runs past the laid-out box.
            c.rect.right += 10000;
        }
        // Measured at the layout DPI but drawn at the zoom's DPI, which is where overflow would
        // appear.
        const QImage image = vm::report::renderPage(column, layoutDpi, layoutDpi, dpi);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            // The area searched is the box's rows, from two pixels left of the box to the full
            // widened width; any dark pixel there outside the box is reported.
            if (inkOutside(image, boxes[i], boxes[i].adjusted(-2, 0, px(10000), 0).toAlignedRect()))
                outside << QStringLiteral("%1 at %2 pt")
                               .arg(column.commands[i].text)
                               .arg(column.commands[i].font.pointSizeF());
        }
    }
    QVERIFY2(outside.isEmpty(),
             qPrintable(QStringLiteral("at %1 dpi: ").arg(dpi) + outside.join(QStringLiteral(", "))));
    // A screenshot is taken only at 150%.
    if (percent == 150) {
        // For a person to look at: the page fitted to the width of a window made as wide as the page at this zoom.
        w.showNormal();
        QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
        // Widens the window by the difference between the page's width at this zoom and the image
        // now shown, so page width fills it.
        w.resize(w.width() + int(px(page.width)) - w.ppViewer1->pageImage().width(), 900);
        shoot(&w, QStringLiteral("preview-150"));
    }
}

QTEST_MAIN(TestPrintPreview)
#include "TestPrintPreview.moc"
