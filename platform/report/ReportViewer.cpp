/*
 * Shows a report one page at a time as a rendered image, and prints it. Pages are produced by a
 * Generator that does one step per turn of the event loop, so the window stays responsive. Each
 * queued step carries a run number, and stopWork bumps that number so steps still queued from an
 * abandoned run do nothing. m_busy is shared by preview generation and printing: while it is set,
 * report changes are only noted, and they trigger a regenerate once setBusy(false) runs. Printing
 * builds its own Generator on a printer measurer, then paints one page per step, leaving the
 * preview pages untouched.
 */
#include "platform/report/ReportViewer.h"

#include "platform/report/Devices.h"
#include "platform/report/Generator.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace vm::report {

namespace {

constexpr int Gap = 10; // pixels around the page

double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen, 96 dots per inch is assumed.
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

class PageArea : public QWidget {
public:
    explicit PageArea(const ReportViewer* viewer) : m_viewer(viewer) {
        setObjectName(QStringLiteral("pageArea"));
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QImage image = m_viewer->pageImage();
        if (image.isNull())
            return;
        // The page is centred horizontally Gap pixels below the top; the shadow, offset by 3
        // pixels, is drawn first so the image covers all of it but its right and bottom edges.
        const QRect target((width() - image.width()) / 2, Gap, image.width(), image.height());
        p.fillRect(target.translated(3, 3), Qt::darkGray);
        p.drawImage(target.topLeft(), image);
        p.setPen(Qt::black);
        p.drawRect(target.adjusted(0, 0, -1, -1));
    }

private:
    const ReportViewer* m_viewer;
};

} // namespace

// The page area is not resized by the scroll area; showPage sizes it to the image. Its background
// takes the viewer's Mid colour so the page stands out.
ReportViewer::ReportViewer(QWidget* parent) : QScrollArea(parent), m_area(new PageArea(this)) {
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(m_area);
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = m_area->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Mid));
    m_area->setPalette(pal);
}

ReportViewer::~ReportViewer() {
    // A print under way is ended, and the report is no longer marked as printing.
    if (m_printPainter && m_printPainter->isActive())
        m_printPainter->end();
    if (m_report && m_busy)
        m_report->setPrinting(false);
}

QWidget* ReportViewer::pageArea() const {
    return m_area;
}

void ReportViewer::setReport(Report* report) {
    // Pages under way belong to the report shown so far; the report given, even the same one, starts afresh.
    stopWork();
    // Signals from the previous report are cut so its changes no longer regenerate this view.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (m_report) {
        connect(m_report, &Report::changed, this, [this] {
            // A change while busy waits for the pages under way, which may hold some laid out before it.
            if (m_busy)
                m_changedWhileBusy = true;
            else
                QTimer::singleShot(0, this, &ReportViewer::regenerate);
        });
    }
    regenerate();
}

void ReportViewer::regenerate() {
    // Ignored while busy; a change arriving then is caught by m_changedWhileBusy instead.
    if (m_busy)
        return;
    m_changedWhileBusy = false;
    m_pages.clear();
    m_pageIndex = 0;
    if (!m_report) {
        showPage();
        return;
    }
    // The screen measurer is created once and kept, since renderPage later needs its resolution.
    if (!m_measurer)
        m_measurer = screenMeasurer();
    m_report->setPrinting(true);
    m_generator = std::make_unique<Generator>(*m_report, *m_measurer, printTime());
    later(&ReportViewer::generateStep);
    setBusy(true);
    setStatus(QStringLiteral("正在生成第 1 页"));
}

void ReportViewer::later(void (ReportViewer::*step)()) {
    // Example: a step queued in run 3 finds m_run at 4 after stopWork and returns without running.
    QTimer::singleShot(0, this, [this, step, run = m_run] {
        if (run == m_run)
            (this->*step)();
    });
}

void ReportViewer::stopWork() {
    if (!m_busy)
        return;
    ++m_run;
    m_changedWhileBusy = false;
    // A print under way is cleaned up by finishPrinting, which also clears the printing flag and
    // the busy state.
    if (m_printer) {
        finishPrinting();
        return;
    }
    m_generator.reset();
    if (m_report)
        m_report->setPrinting(false);
    setBusy(false);
}

void ReportViewer::generateStep() {
    if (!m_generator)
        return;
    if (!m_report) {
        m_generator.reset();
        setBusy(false);
        return;
    }
    // A true result means more work remains, so another step is queued; the status shows the page
    // now being laid out.
    if (m_generator->step()) {
        later(&ReportViewer::generateStep);
        setStatus(QStringLiteral("正在生成第 %1 页").arg(m_generator->pagesDone() + 1));
        return;
    }
    m_pages = m_generator->takePages();
    m_generator.reset();
    m_report->setPrinting(false);
    m_pageIndex = 0;
    // Pages are in place before busy clears, so a regenerate deferred by a change runs after this
    // result is shown.
    setBusy(false);
    showPage();
}

void ReportViewer::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit printStateChanged();
    // Becoming idle after a change was noted queues a fresh regenerate.
    if (!busy && m_changedWhileBusy)
        QTimer::singleShot(0, this, &ReportViewer::regenerate);
}

void ReportViewer::setStatus(const QString& text) {
    if (m_status == text)
        return;
    m_status = text;
    emit statusChanged();
}

void ReportViewer::setZoomSetting(ZoomSetting setting) {
    if (m_zoomSetting == setting)
        return;
    m_zoomSetting = setting;
    showPage();
}

double ReportViewer::scale() const {
    if (m_pages.isEmpty())
        return 1;
    const Page& page = m_pages[m_pageIndex];
    const double dpi = screenDpi();
    const double w = thouToPixelsF(page.width, dpi);
    const double h = thouToPixelsF(page.height, dpi);
    // The view is the viewport less Gap on every side; e.g. a 1020 pixel wide viewport leaves
    // 1000.
    const QSize view = viewport()->size() - QSize(2 * Gap, 2 * Gap);
    switch (m_zoomSetting) {
    case ZoomSetting::WholePage:
        return std::max(0.05, std::min(view.width() / w, view.height() / h));
    case ZoomSetting::PageWidth:
        // Example: 1000 pixels of view, a 16 pixel scroll bar and a 700 pixel page give 984 / 700,
        // about 1.41.
        return std::max(0.05, (view.width() - verticalScrollBar()->sizeHint().width()) / w);
    case ZoomSetting::Percent100:
        break;
    }
    return 1;
}

int ReportViewer::zoomPercentage() const {
    return int(std::lround(scale() * 100));
}

void ReportViewer::showPage() {
    if (m_pages.isEmpty()) {
        m_image = QImage();
        m_area->resize(viewport()->size());
        m_area->update();
        setStatus(QString());
        emit pageChanged();
        return;
    }
    const Page& page = m_pages[m_pageIndex];
    double dpi = screenDpi() * scale();
    // A page drawn larger than this many pixels is drawn smaller instead.
    constexpr double MaxPixels = 40e6;
    const double pixels = thouToPixelsF(page.width, dpi) * thouToPixelsF(page.height, dpi);
    // Example: 160e6 pixels gives a factor of sqrt(0.25) = 0.5, bringing the area down to 40e6.
    if (pixels > MaxPixels)
        dpi *= std::sqrt(MaxPixels / pixels);
    // The pages were laid out at the measurer's resolution and are drawn at the resolution chosen
    // here.
    m_image = renderPage(page, m_measurer->dpiX(), m_measurer->dpiY(), dpi);
    const QSize size = m_image.size();
    // The area is never smaller than the viewport, so the background fills it around a small page.
    m_area->resize(std::max(viewport()->width(), size.width() + 2 * Gap),
                   std::max(viewport()->height(), size.height() + 2 * Gap));
    m_area->update();
    setStatus(QStringLiteral("第 %1 页，共 %2 页").arg(m_pageIndex + 1).arg(m_pages.size()));
    emit pageChanged();
}

void ReportViewer::gotoPage(int pageNo) {
    if (m_pages.isEmpty())
        return;
    // Page numbers count from 1 and are clamped: 0 goes to page 1, and 99 of 5 pages goes to page
    // 5.
    const int index = std::clamp(pageNo - 1, 0, int(m_pages.size()) - 1);
    if (index == m_pageIndex)
        return;
    m_pageIndex = index;
    showPage();
}

void ReportViewer::firstPage() {
    gotoPage(1);
}

void ReportViewer::priorPage() {
    // m_pageIndex counts from 0, so as a page number it names the previous page; on the first page
    // it clamps and nothing changes.
    gotoPage(m_pageIndex);
}

void ReportViewer::nextPage() {
    gotoPage(m_pageIndex + 2);
}

void ReportViewer::lastPage() {
    gotoPage(int(m_pages.size()));
}

void ReportViewer::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        nextPage();
        return;
    case Qt::Key_PageUp:
        priorPage();
        return;
    case Qt::Key_Home:
        firstPage();
        return;
    case Qt::Key_End:
        lastPage();
        return;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

void ReportViewer::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    QScrollBar* bar = verticalScrollBar();
    // At the end of the page the wheel turns to the next page, at its start to the previous one.
    if (delta < 0 && bar->value() >= bar->maximum()) {
        // Moving to the next page scrolls to its top; at the last page the wheel is still
        // consumed.
        const int before = m_pageIndex;
        nextPage();
        if (m_pageIndex != before)
            bar->setValue(bar->minimum());
        event->accept();
        return;
    }
    if (delta > 0 && bar->value() <= bar->minimum()) {
        const int before = m_pageIndex;
        priorPage();
        if (m_pageIndex != before)
            bar->setValue(bar->maximum());
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void ReportViewer::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only the fitted zoom settings depend on the viewport size, so only they are redrawn.
    if (!m_pages.isEmpty() && m_zoomSetting != ZoomSetting::Percent100)
        showPage();
}

void ReportViewer::print() {
    if (m_busy || !m_report)
        return;
    // Printing lays out its own pages on the printer's measurer so that text fits that device; the
    // preview pages stay as they were.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    setUpPrinter(*m_printer, *m_report);
    if (!vm::Dialogs::print(this, m_printer.get())) {
        // A cancelled dialog drops the printer and changes nothing else.
        m_printer.reset();
        return;
    }
    m_printerMeasurer = std::make_unique<DeviceMeasurer>(m_printer.get());
    m_report->setPrinting(true);
    m_printGenerator = std::make_unique<Generator>(*m_report, *m_printerMeasurer, printTime());
    // -1, so the first page step advances to page 0.
    m_printIndex = -1;
    later(&ReportViewer::printStep);
    setBusy(true);
    setStatus(QStringLiteral("正在准备打印"));
}

void ReportViewer::printStep() {
    if (!m_report || !m_printer) {
        finishPrinting();
        return;
    }
    if (m_printGenerator) {
        if (m_printGenerator->step()) {
            later(&ReportViewer::printStep);
            return;
        }
        m_printPages = m_printGenerator->takePages();
        m_printGenerator.reset();
        m_printPainter = std::make_unique<QPainter>();
        // The painter is started once, after the last layout step; if it fails to start, printing
        // ends.
        if (!m_printPainter->begin(m_printer.get())) {
            finishPrinting();
            return;
        }
    }
    ++m_printIndex;
    if (m_printIndex >= m_printPages.size()) {
        finishPrinting();
        return;
    }
    // Every page after the first starts on a new sheet.
    if (m_printIndex > 0)
        m_printer->newPage();
    paintPage(*m_printPainter, m_printPages[m_printIndex]);
    later(&ReportViewer::printStep);
    setStatus(QStringLiteral("正在打印第 %1 页，共 %2 页").arg(m_printIndex + 1).arg(m_printPages.size()));
}

void ReportViewer::finishPrinting() {
    // The painter must end before the printer it draws on is destroyed below.
    if (m_printPainter && m_printPainter->isActive())
        m_printPainter->end();
    m_printPainter.reset();
    m_printGenerator.reset();
    m_printPages.clear();
    m_printerMeasurer.reset();
    m_printer.reset();
    if (m_report)
        m_report->setPrinting(false);
    // Clearing busy may start a regenerate deferred by a change made during printing.
    setBusy(false);
    if (!m_pages.isEmpty())
        setStatus(QStringLiteral("第 %1 页，共 %2 页").arg(m_pageIndex + 1).arg(m_pages.size()));
}

} // namespace vm::report
