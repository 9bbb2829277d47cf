#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasurer.h"

#include <QDateTime>
#include <QImage>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace vm::report {

// The resolution PDF files are laid out and written at, that of a printer in high resolution as well.
inline constexpr int OutputDpi = 1200;

// The screen device's measuring: the printer's metrics when the machine has a printer, else the PDF writer's, so
// that the preview wraps and shrinks its texts as the paper and the PDF file do.
std::unique_ptr<TextMeasurer> screenMeasurer();
// One screen measurer for components outside any report.
const TextMeasurer& sharedMeasurer();

// When a report prints: the date and time its variables show.
QDateTime printTime();

// Paper size, orientation and no margins of its own (the report keeps its margins).
void setUpPrinter(QPrinter& printer, const Report& report);

// Draws one page on a painter whose device has the resolution the page was laid out at.
void paintPage(QPainter& painter, const Page& page);
// The page as an image of the given resolution. It is drawn at the resolution it was laid out at and scaled, so that
// every text keeps the width it was measured at: drawn at the image's own resolution, the font's whole-pixel sizes
// there can make a text wider than its box.
QImage renderPage(const Page& page, double layoutDpiX, double layoutDpiY, double dpi);

// Lays the report out on a PDF writer's metrics and writes its pages; false (with the reason) when the file
// cannot be written.
bool writePdf(Report& report, const QString& path, QString* error = nullptr);
// Lays the report out on the printer's metrics and prints it.
bool printOn(Report& report, QPrinter& printer);

// Report::print: screen, printer or PDF as the report's device says.
bool printReport(Report& report, QWidget* parent);

// Folder named by VM_REPORT_PDF, where every preview also writes its pages; empty when unset.
QString previewPdfFolder();

} // namespace vm::report
