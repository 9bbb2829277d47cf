/*
 * Turns laid-out pages into output. Each DrawCommand's rectangle, held in thousandths of a
 * millimetre, is converted into device pixels, and text, lines, shapes and images are drawn on a
 * QPainter. writePdf and printOn first run the Generator on a measurer built over the target
 * device, so wrapping and widths come from that device's metrics; then they paint the pages in
 * order. printReport picks PDF, printer or preview from the report's device type. Before the
 * preview it can also write a numbered PDF into the folder named by an environment variable.
 * Report::setPrinting(true) is in force during generation and the earlier value is restored
 * afterwards.
 */
#include "platform/report/Devices.h"

#include "platform/os/Clock.h"
#include "platform/report/Generator.h"
#include "platform/report/Previewer.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>

namespace vm::report {

namespace {

// Measures on a printer it owns.
class PrinterMeasurer : public DeviceMeasurer {
public:
    // Base classes are built before members, so the base receives the raw pointer first; ownership
    // then moves into m_printer, which lives exactly as long as this measurer.
    explicit PrinterMeasurer(std::unique_ptr<QPrinter> printer) : DeviceMeasurer(printer.get()) {
        m_printer = std::move(printer);
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

// A pen at least one pixel of the device wide, also on a painter that scales the page down.
QPen penOf(const QPainter& painter, const DrawCommand& cmd, double dpi) {
    QPen pen(cmd.penColor);
    // m11 is the painter's horizontal scale. renderPage scales a 1200 dpi layout down to a 96 dpi
    // image by 0.08, so the minimum width becomes 12.5 layout pixels, which is one image pixel.
    const double scale = painter.worldTransform().m11();
    // penWidth is in points and becomes device pixels through dpi/72; the default 0.75 pt at 1200
    // dpi is 12.5 pixels.
    pen.setWidthF(std::max(scale > 0 ? 1 / scale : 1.0, cmd.penWidth * dpi / 72));
    switch (cmd.penStyle) {
    case PenStyle::Solid:
        pen.setStyle(Qt::SolidLine);
        break;
    case PenStyle::Dash:
        pen.setStyle(Qt::DashLine);
        break;
    case PenStyle::Dot:
        pen.setStyle(Qt::DotLine);
        break;
    }
    return pen;
}

// One line of text at x, with tabs at the given stops.
void drawTabbed(QPainter& painter, const TextMeasurer& measurer, const QFont& font, double x, double baseline,
                const QString& text, const TabStops& tabs) {
    if (!text.contains(QLatin1Char('\t'))) {
        painter.drawText(QPointF(x, baseline), text);
        return;
    }
    qsizetype from = 0;
    // Each segment is drawn at the tab-expanded width of everything before it, so piecewise text
    // lands where TabbedTextWidth measured it. For "a\tb", "a" is drawn at x and "b" at x plus the
    // width of "a\t". Using <= lets a trailing tab yield a final empty segment.
    while (from <= text.size()) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
        const QString segment = text.mid(from, tab < 0 ? -1 : tab - from);
        const double start = PlainText::TabbedTextWidth(measurer, font, text.left(from), tabs);
        painter.drawText(QPointF(x + start, baseline), segment);
        if (tab < 0)
            break;
        from = tab + 1;
    }
}

void paintText(QPainter& painter, const DeviceMeasurer& measurer, const DrawCommand& cmd, const QRectF& r, double dpiX,
               double dpiY) {
    // The background fill covers the whole rectangle and is done before the clip is set.
    if (!cmd.transparent)
        painter.fillRect(r, cmd.color);
    painter.save();
    painter.setClipRect(r);
    painter.setFont(cmd.font);
    painter.setPen(cmd.fontColor);
    // Tab stops are kept as strings in thousandths of a millimetre and are converted into this
    // device's pixels.
    const TabStops tabs = cmd.tabStops.isEmpty() ? TabStops() : PlainText::ConvertTabStops(cmd.tabStops, dpiX);
    QList<WrappedLine> lines = cmd.lines;
    // Without lines wrapped by the layout, the raw text is split at CR LF, lone CR or LF. Each
    // piece is marked as a paragraph end, so full justification never stretches it.
    if (!cmd.wordWrap || lines.isEmpty()) {
        QString t = cmd.text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        lines.clear();
        for (const QString& l : t.split(QLatin1Char('\n')))
            lines.append({l, true});
    }
    // A fixed line height on the command wins over the font's own height.
    const double lineHeight = cmd.lineHeight > 0 ? thouToPixelsF(cmd.lineHeight, dpiY) : measurer.textHeight(cmd.font);
    const double ascent = measurer.ascent(cmd.font);
    double y = r.top();
    for (const WrappedLine& line : lines) {
        const double baseline = y + ascent;
        // A full-justified line that ends a paragraph falls through to the else branch and is
        // drawn at the left edge, like left-justified text.
        if (cmd.alignment == TextAlignment::FullJustified && !line.paragraphEnd) {
            // Stretched word by word over the width.
            const Justification j = PlainText::JustifyLine(measurer, cmd.font, r.width(), line.text, tabs);
            double x = r.left();
            if (j.first >= 0) {
                const double blank = measurer.textWidth(cmd.font, QStringLiteral(" "));
                qsizetype i = j.first;
                // Each blank advances by its own width plus j.extra, its share of the leftover
                // width. Each run of non-blanks is drawn as one word. j.line may be the spaced-out
                // copy from SpaceOutLine, whose inserted blanks spread single letters.
                while (i <= j.last) {
                    if (j.line[i] == QLatin1Char(' ')) {
                        x += blank + j.extra;
                        ++i;
                        continue;
                    }
                    qsizetype end = i;
                    while (end <= j.last && j.line[end] != QLatin1Char(' '))
                        ++end;
                    const QString word = j.line.mid(i, end - i);
                    drawTabbed(painter, measurer, cmd.font, x, baseline, word, tabs);
                    x += PlainText::TabbedTextWidth(measurer, cmd.font, word, tabs);
                    i = end;
                }
            }
        } else {
            double x = r.left();
            if (cmd.alignment == TextAlignment::RightJustified)
                x = r.right() - PlainText::TabbedTextWidth(measurer, cmd.font, line.text, tabs);
            else if (cmd.alignment == TextAlignment::Centered)
                x = r.left() + (r.width() - PlainText::TabbedTextWidth(measurer, cmd.font, line.text, tabs)) / 2;
            drawTabbed(painter, measurer, cmd.font, x, baseline, line.text, tabs);
        }
        y += lineHeight;
        // Drawing stops once the next line would start at or below the bottom. A line that starts
        // inside but runs past the bottom is still drawn and clipped.
        if (y >= r.bottom())
            break;
    }
    painter.restore();
}

void paintLine(QPainter& painter, const DrawCommand& cmd, const QRectF& r, double dpi) {
    const QPen pen = penOf(painter, cmd, dpi);
    painter.setPen(pen);
    // A stroke is centred on its line, so moving it in by half the pen width keeps the whole
    // stroke inside the rectangle. A 12.5 px pen on the top edge is drawn 6.25 px down.
    const double half = pen.widthF() / 2;
    switch (cmd.linePosition) {
    case LinePosition::Top:
        painter.drawLine(QPointF(r.left(), r.top() + half), QPointF(r.right(), r.top() + half));
        break;
    case LinePosition::Bottom:
        painter.drawLine(QPointF(r.left(), r.bottom() - half), QPointF(r.right(), r.bottom() - half));
        break;
    case LinePosition::Left:
        painter.drawLine(QPointF(r.left() + half, r.top()), QPointF(r.left() + half, r.bottom()));
        break;
    case LinePosition::Right:
        painter.drawLine(QPointF(r.right() - half, r.top()), QPointF(r.right() - half, r.bottom()));
        break;
    }
}

void paintShape(QPainter& painter, const DrawCommand& cmd, const QRectF& r, double dpi) {
    const QPen pen = penOf(painter, cmd, dpi);
    painter.setPen(pen);
    painter.setBrush(cmd.brushClear ? QBrush(Qt::NoBrush) : QBrush(cmd.color));
    const double half = pen.widthF() / 2;
    // The outline is drawn half a pen width inside the rectangle for the same reason, so the
    // stroke's outer edge meets the rectangle.
    const QRectF inner = r.adjusted(half, half, -half, -half);
    switch (cmd.shapeType) {
    case ShapeType::Rectangle:
        painter.drawRect(inner);
        break;
    case ShapeType::RoundRect: {
        // The corner radius is an eighth of the shorter side of the inner rectangle.
        const double radius = std::min(inner.width(), inner.height()) / 8;
        painter.drawRoundedRect(inner, radius, radius);
        break;
    }
    case ShapeType::Ellipse:
        painter.drawEllipse(inner);
        break;
    }
    painter.setBrush(Qt::NoBrush);
}

void paintImage(QPainter& painter, const DrawCommand& cmd, const QRectF& r, double dpiX, double dpiY) {
    if (cmd.picture.isNull())
        return;
    // Without stretching a picture keeps its size at 96 dots per inch.
    QSizeF size(cmd.picture.width() * dpiX / 96, cmd.picture.height() * dpiY / 96);
    if (cmd.stretch)
        size = cmd.maintainAspectRatio ? size.scaled(r.size(), Qt::KeepAspectRatio) : r.size();
    QRectF target(r.topLeft(), size);
    // Otherwise the picture sits at the top-left. The clip below keeps a picture larger than the
    // rectangle from spilling outside it.
    if (cmd.center)
        target.moveCenter(r.center());
    painter.save();
    painter.setClipRect(r);
    painter.drawImage(target, cmd.picture);
    painter.restore();
}

int nextPreviewNumber(const QDir& dir) {
    // Finds the lowest number from 1 with no existing file, so a preview never overwrites one; a
    // gap left by a deleted file is reused.
    int n = 1;
    while (dir.exists(QStringLiteral("preview-%1.pdf").arg(n)))
        ++n;
    return n;
}

} // namespace

std::unique_ptr<TextMeasurer> screenMeasurer() {
    // With at least one installed printer, text is measured on a high-resolution printer device;
    // without one, on a measurer at OutputDpi.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return std::make_unique<PrinterMeasurer>(std::make_unique<QPrinter>(QPrinter::HighResolution));
    return DeviceMeasurer::forResolution(OutputDpi);
}

const TextMeasurer& sharedMeasurer() {
    // Kept to the end of the program on purpose: its printer must not outlive the application object's teardown.
    static TextMeasurer* shared = screenMeasurer().release();
    return *shared;
}

QDateTime printTime() {
    return vm::Clock::now();
}

void setUpPrinter(QPrinter& printer, const Report& report) {
    // Full-page mode puts the origin at the paper's corner rather than at the printable area, to
    // match the zero margins set below.
    printer.setFullPage(true);
    // Report sizes are thousandths of a millimetre, hence the division by 1000. ExactMatch keeps
    // the given size instead of snapping it to a near standard size.
    const QPageSize size(QSizeF(report.paperWidth() / 1000.0, report.paperHeight() / 1000.0), QPageSize::Millimeter,
                         report.paperName(), QPageSize::ExactMatch);
    const auto orientation =
        report.orientation() == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0)));
}

void paintPage(QPainter& painter, const Page& page) {
    const double dpiX = painter.device()->logicalDpiX();
    const double dpiY = painter.device()->logicalDpiY();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The measurer works on the painter's own device, so paintText measures with the same metrics
    // it draws with.
    const DeviceMeasurer measurer(painter.device());
    for (const DrawCommand& cmd : page.commands) {
        const QRectF r(QPointF(thouToPixelsF(cmd.rect.left, dpiX), thouToPixelsF(cmd.rect.top, dpiY)),
                       QPointF(thouToPixelsF(cmd.rect.right, dpiX), thouToPixelsF(cmd.rect.bottom, dpiY)));
        switch (cmd.kind) {
        case DrawCommand::Kind::Text:
            paintText(painter, measurer, cmd, r, dpiX, dpiY);
            break;
        case DrawCommand::Kind::Line:
            // Lines and shapes take the horizontal resolution for the pen width in both
            // directions.
            paintLine(painter, cmd, r, dpiX);
            break;
        case DrawCommand::Kind::Shape:
            paintShape(painter, cmd, r, dpiX);
            break;
        case DrawCommand::Kind::Image:
            paintImage(painter, cmd, r, dpiX, dpiY);
            break;
        }
    }
}

QImage renderPage(const Page& page, double layoutDpiX, double layoutDpiY, double dpi) {
    // Each side is at least one pixel, so a zero-sized page still gives a valid image.
    const QSize size(std::max(1, thouToPixels(page.width, dpi)), std::max(1, thouToPixels(page.height, dpi)));
    QImage image(size, QImage::Format_RGB32);
    const auto setDpi = [&image](double x, double y) {
        // Dots per metre are dots per inch divided by 0.0254; 96 dpi gives 3780.
        image.setDotsPerMeterX(int(std::lround(x / 0.0254)));
        image.setDotsPerMeterY(int(std::lround(y / 0.0254)));
    };
    // Fonts take their pixel sizes from the device's resolution: that of the layout while painting.
    setDpi(layoutDpiX, layoutDpiY);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        // This maps layout pixels onto image pixels: a 1200 dpi layout drawn into a 96 dpi image
        // is scaled by 0.08.
        painter.scale(dpi / layoutDpiX, dpi / layoutDpiY);
        paintPage(painter, page);
    }
    // Once painting is done, the image reports the resolution it was actually rendered at.
    setDpi(dpi, dpi);
    return image;
}

bool writePdf(Report& report, const QString& path, QString* error) {
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("VmAddress"));
    writer.setResolution(OutputDpi);
    // The size is the laid-out page size, whose width and height already reflect the orientation,
    // so the layout is always Portrait here.
    const QPageSize size(QSizeF(report.pageWidth() / 1000.0, report.pageHeight() / 1000.0), QPageSize::Millimeter,
                         report.paperName(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    DeviceMeasurer measurer(&writer);
    // The printing flag is set only around generation and is restored before painting starts.
    const bool wasPrinting = report.isPrinting();
    report.setPrinting(true);
    PageModel pages = Generator::generate(report, measurer, printTime());
    report.setPrinting(wasPrinting);
    QPainter painter;
    // begin fails when the file cannot be opened; the reason is stored only if the caller passed a
    // place for it.
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1").arg(path);
        return false;
    }
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // begin has already opened the first page, so a new page is started only before every
        // later one.
        if (i > 0)
            writer.newPage();
        paintPage(painter, pages[i]);
    }
    return painter.end();
}

bool printOn(Report& report, QPrinter& printer) {
    DeviceMeasurer measurer(&printer);
    const bool wasPrinting = report.isPrinting();
    report.setPrinting(true);
    const PageModel pages = Generator::generate(report, measurer, printTime());
    QPainter painter;
    bool ok = painter.begin(&printer);
    // The loop stops at the first newPage that fails, leaving the remaining pages unpainted.
    for (qsizetype i = 0; ok && i < pages.size(); ++i) {
        if (i > 0)
            ok = printer.newPage();
        if (ok)
            paintPage(painter, pages[i]);
    }
    // end is called only when begin succeeded, and its result is combined with any earlier
    // failure.
    if (painter.isActive())
        ok = painter.end() && ok;
    report.setPrinting(wasPrinting);
    return ok;
}

QString previewPdfFolder() {
    return qEnvironmentVariable("VM_REPORT_PDF");
}

bool printReport(Report& report, QWidget* parent) {
    switch (report.deviceType()) {
    case DeviceType::Pdf:
        return writePdf(report, report.pdfFileName());
    case DeviceType::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(printer, report);
        // A cancelled print dialog returns false without laying the report out.
        if (!vm::Dialogs::print(parent, &printer))
            return false;
        return printOn(report, printer);
    }
    case DeviceType::Screen:
        break;
    }
    // Screen output: an optional PDF copy of the pages, then the modal preview.
    const QString folder = previewPdfFolder();
    if (!folder.isEmpty()) {
        QDir dir(folder);
        dir.mkpath(QStringLiteral("."));
        writePdf(report, dir.filePath(QStringLiteral("preview-%1.pdf").arg(nextPreviewNumber(dir))));
    }
    // The QPointer becomes null if the previewer is destroyed while exec runs. Deleting its null
    // data afterwards is then a no-op.
    QPointer<CustomPreviewer> previewer = createPreviewer(parent);
    if (!previewer)
        return false;
    previewer->AttachReportToViewer(&report);
    previewer->ApplyToolbarHints();
    previewer->exec();
    delete previewer.data();
    return true;
}

} // namespace vm::report
