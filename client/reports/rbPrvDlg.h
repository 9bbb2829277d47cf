#pragma once

#include "platform/report/Previewer.h"
#include "platform/report/ReportViewer.h"

#include <QIcon>
#include <QList>

class QFrame;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace client {

// The window every report of the client previews in: pages through the report, changes the zoom and prints it.
class TrbPrintPreview : public vm::report::CustomPreviewer {
    Q_OBJECT
public:
    explicit TrbPrintPreview(QWidget* parent = nullptr);

    void ApplyToolbarHints() override;
    void AttachReportToViewer(vm::report::Report* report) override;
    vm::report::ReportViewer* ViewerControl() const override { return ppViewer1; }

    QToolBar* ToolBar1;
    QToolButton* ToolButton6;
    QToolButton* ToolButton7;
    QToolButton* ToolButton8;
    QToolButton* ToolButton1;
    QToolButton* ToolButton3;
    QToolButton* ToolButton2;
    QToolButton* ToolButton10;
    QToolButton* ToolButton11;
    QToolButton* ToolButton12;
    QToolButton* ToolButton5;
    vm::report::ReportViewer* ppViewer1;
    QStatusBar* StatusBar;

    // The toolbar's pictures, at the indexes the buttons name.
    static QList<QIcon> ImageList1();

public slots:
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton8Click();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton2Click();
    void ToolButton10Click();
    void ToolButton11Click();
    void ToolButton12Click();
    void ToolButton5Click();
    void ppViewer1PrintStateChange();
    void ppViewer1StatusChange();
    void FormActivate();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolBar();
    void buildViewer();
    void buildStatusBar();
    QToolButton* addButton(const char* name, const QString& caption, int image);
    bool reportPrinting() const;

    QFrame* m_coolBar;
    QAction* m_lastSeparator = nullptr;
};

// Registers the preview window as the engine's previewer for as long as it lives (the client's run).
class PrintPreviewRegistration {
public:
    PrintPreviewRegistration();
    ~PrintPreviewRegistration();
    PrintPreviewRegistration(const PrintPreviewRegistration&) = delete;
    PrintPreviewRegistration& operator=(const PrintPreviewRegistration&) = delete;
};

} // namespace client
