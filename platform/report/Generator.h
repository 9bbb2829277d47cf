#pragma once

#include "platform/report/PageModel.h"
#include "platform/report/Report.h"

#include <QDateTime>

namespace vm::report {

// Lays a report out into pages on one measuring device: the title first, the page header and footer on every page
// (the footer at the bottom margin), one detail per row through the columns, a detail that does not fit whole on a
// new page, the summary last. The page count is filled in once every page is laid out. Runs in steps so that a
// window can lay out from its event loop.
class Generator {
public:
    Generator(Report& report, const TextMeasurer& measurer, const QDateTime& printTime);

    // Lays out until one more page is complete; false once the whole report is laid out.
    bool step();
    bool isFinished() const { return m_phase == Phase::Done; }
    // Pages complete so far.
    int pagesDone() const;
    const PageModel& pages() const { return m_pages; }
    PageModel takePages() { return std::move(m_pages); }

    // All pages at once.
    static PageModel generate(Report& report, const TextMeasurer& measurer, const QDateTime& printTime);

private:
    enum class Phase { Start, Details, Summary, Done };

    void startPage();
    void placeBand(Band* band, int x, int y, int row);
    void placeNextDetail();
    void placeSummary();
    void finish();
    bool shows(BandKind kind) const;

    Report& m_report;
    const TextMeasurer& m_measurer;
    PrintContext m_context;
    PageModel m_pages;
    Phase m_phase = Phase::Start;
    int m_rows = 0;
    int m_row = 0;
    int m_column = 0;
    int m_y = 0;
    int m_maxY = 0;
    int m_detailTop = 0;
    int m_limit = 0;
    int m_pitch = 0;
};

} // namespace vm::report
