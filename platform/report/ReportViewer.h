#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>

#include <memory>

class QPainter;
class QPrinter;

namespace vm::report {

class Generator;
class TextMeasurer;

// Shows the pages of a report: generated in steps from the event loop on the screen device's metrics, one page at a
// time at a zoom, paged with buttons, keys and the wheel; prints to a printer in steps as well.
class ReportViewer : public QScrollArea {
    Q_OBJECT
public:
    enum class ZoomSetting { WholePage, PageWidth, Percent100 };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override;

    Report* report() const { return m_report; }
    // Generates the report's pages anew.
    void setReport(Report* report);
    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The scale shown, in per cent of the page's real size on the screen.
    int zoomPercentage() const;

    // 1-based; 0 while there is no page.
    int absolutePageNo() const { return m_pages.isEmpty() ? 0 : m_pageIndex + 1; }
    int pageCount() const { return int(m_pages.size()); }
    const PageModel& pages() const { return m_pages; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    void gotoPage(int pageNo);

    // Asks for a printer and prints the report on it.
    void print();
    // True while pages are generated or printed.
    bool busy() const { return m_busy; }
    QString statusText() const { return m_status; }
    // The control the pages are drawn on.
    QWidget* pageArea() const;
    // The shown page as it is drawn.
    QImage pageImage() const { return m_image; }

signals:
    void pageChanged();
    void printStateChanged();
    void statusChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void regenerate();
    // Runs a step of the work under way from the event loop, unless that work is stopped before it runs.
    void later(void (ReportViewer::*step)());
    // Stops laying out or printing the report shown so far and leaves it as it was before.
    void stopWork();
    void generateStep();
    void printStep();
    void finishPrinting();
    void setBusy(bool busy);
    void setStatus(const QString& text);
    void showPage();
    double scale() const;

    QPointer<Report> m_report;
    std::unique_ptr<TextMeasurer> m_measurer;
    std::unique_ptr<Generator> m_generator;
    PageModel m_pages;
    int m_pageIndex = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::WholePage;
    bool m_busy = false;
    bool m_changedWhileBusy = false;
    int m_run = 0; // counts the stops, so that a step of stopped work does nothing
    QString m_status;
    QImage m_image;
    QWidget* m_area;

    // Printing
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<TextMeasurer> m_printerMeasurer;
    std::unique_ptr<Generator> m_printGenerator;
    std::unique_ptr<QPainter> m_printPainter;
    PageModel m_printPages;
    int m_printIndex = -1;
};

} // namespace vm::report
