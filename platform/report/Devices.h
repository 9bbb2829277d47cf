#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"
#include "platform/report/TextMeasurer.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace vm::report {

// The screen device's measuring: the printer's metrics when the machine has a printer, else the screen's.
std::unique_ptr<TextMeasurer> screenMeasurer();
// One screen measurer for components outside any report.
const TextMeasurer& sharedMeasurer();

// When a report prints: the date and time its variables show.
QDateTime printTime();

// Paper size, orientation and no margins of its own (the report keeps its margins).
void setUpPrinter(QPrinter& printer, const Report& report);

// Draws one page on a painter whose device has the given resolution.
void paintPage(QPainter& painter, const Page& page);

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
