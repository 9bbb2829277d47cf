#pragma once

#include <QDialog>

#include <functional>

namespace vm::report {

class Report;
class ReportViewer;

// The window a report printing to the screen opens in. A program registers its own previewer class at start.
class CustomPreviewer : public QDialog {
    Q_OBJECT
public:
    explicit CustomPreviewer(QWidget* parent = nullptr);

    virtual void ApplyToolbarHints() = 0;
    virtual void AttachReportToViewer(Report* report) = 0;
    virtual ReportViewer* ViewerControl() const = 0;
};

using PreviewerFactory = std::function<CustomPreviewer*(QWidget* parent)>;

void registerPreviewer(PreviewerFactory factory);
void unregisterPreviewer();
bool hasPreviewer();
// A new previewer of the registered class; nullptr when none is registered.
CustomPreviewer* createPreviewer(QWidget* parent);

} // namespace vm::report
