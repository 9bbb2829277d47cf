/*
 * Builds the PageModel one page per step with a small state machine. Start reads the row count,
 * computes the column pitch and opens the first page. Details places one detail band per row until
 * a page is added. Summary places the summary, and Done fills in page-count variables. startPage
 * places the title, header and footer and resets the cursor fields to the top of the detail area.
 * placeBand turns each visible component into a DrawCommand at the band's offset. The print
 * context's pageNo and row are set before bands are placed, so component text is evaluated for the
 * right page and row.
 */
#include "platform/report/Generator.h"

#include "platform/report/DBPipeline.h"

namespace vm::report {

Generator::Generator(Report& report, const TextMeasurer& measurer, const QDateTime& printTime)
    : m_report(report), m_measurer(measurer) {
    m_context.pipeline = report.dataPipeline();
    m_context.printTime = printTime;
}

PageModel Generator::generate(Report& report, const TextMeasurer& measurer, const QDateTime& printTime) {
    Generator g(report, measurer, printTime);
    while (g.step()) {
    }
    return g.takePages();
}

int Generator::pagesDone() const {
    // Until Done, the last page is still being filled and is not counted: with 3 pages appended
    // mid-layout this returns 2.
    return m_phase == Phase::Done ? int(m_pages.size()) : std::max(0, int(m_pages.size()) - 1);
}

bool Generator::shows(BandKind kind) const {
    const Band* b = m_report.band(kind);
    return b && b->isVisible();
}

bool Generator::step() {
    if (m_phase == Phase::Done)
        return false;
    if (m_phase == Phase::Start) {
        // The row count is read once, at the first step.
        m_rows = m_context.pipeline ? m_context.pipeline->rowCount() : 0;
        const int printable = m_report.pageWidth() - m_report.marginLeft() - m_report.marginRight();
        // A column width set in the page setup wins; without one the columns share the printable width.
        m_pitch = m_report.columnWidth() > 0 ? m_report.columnWidth() : printable / std::max(1, m_report.columns());
        startPage();
        m_phase = Phase::Details;
    }
    const qsizetype page = m_pages.size();
    // One step ends as soon as startPage appends a page or the phase moves past Details.
    while (m_phase == Phase::Details && m_pages.size() == page)
        placeNextDetail();
    if (m_phase == Phase::Summary && m_pages.size() == page)
        placeSummary();
    if (m_phase == Phase::Done) {
        finish();
        return false;
    }
    return true;
}

void Generator::startPage() {
    Page page;
    page.width = m_report.pageWidth();
    page.height = m_report.pageHeight();
    m_pages.append(page);
    m_context.pageNo = int(m_pages.size());
    int y = m_report.marginTop();
    const int x = m_report.marginLeft();
    // The title appears only on the first page, above the header.
    if (m_pages.size() == 1 && shows(BandKind::Title)) {
        placeBand(m_report.band(BandKind::Title), x, y, -1);
        y += m_report.band(BandKind::Title)->height();
    }
    if (shows(BandKind::Header)) {
        placeBand(m_report.band(BandKind::Header), x, y, -1);
        y += m_report.band(BandKind::Header)->height();
    }
    // m_limit is the bottom of the detail area. The footer is placed right at it, so the footer's
    // bottom meets the bottom margin.
    m_limit = m_report.pageHeight() - m_report.marginBottom();
    if (shows(BandKind::Footer)) {
        m_limit -= m_report.band(BandKind::Footer)->height();
        placeBand(m_report.band(BandKind::Footer), x, m_limit, -1);
    }
    m_detailTop = y;
    m_y = y;
    m_maxY = y;
    m_column = 0;
}

void Generator::placeNextDetail() {
    if (m_row >= m_rows || !shows(BandKind::Detail)) {
        m_phase = Phase::Summary;
        return;
    }
    Band* detail = m_report.band(BandKind::Detail);
    const int h = detail->height();
    const int columns = std::max(1, m_report.columns());
    // A detail taller than the whole area is placed anyway (clipped), so that every page advances.
    const bool fits = m_y + h <= m_limit || m_y == m_detailTop;
    // Across-then-down fills the columns of one row level left to right, so a new page is only
    // considered at column 0. Down-then-across fills a column to m_limit, then returns to
    // m_detailTop in the next column, and starts a new page after the last column.
    if (m_report.acrossThenDown()) {
        if (m_column == 0 && !fits) {
            startPage();
            return;
        }
    } else if (!fits) {
        m_y = m_detailTop;
        if (++m_column >= columns) {
            startPage();
            return;
        }
    }
    placeBand(detail, m_report.marginLeft() + m_column * m_pitch, m_y, m_row);
    // m_maxY keeps the lowest detail bottom over all columns; the summary is placed there.
    m_maxY = std::max(m_maxY, m_y + h);
    ++m_row;
    if (m_report.acrossThenDown()) {
        if (++m_column >= columns) {
            m_column = 0;
            m_y += h;
        }
    } else {
        m_y += h;
    }
}

void Generator::placeSummary() {
    if (shows(BandKind::Summary)) {
        Band* summary = m_report.band(BandKind::Summary);
        // The summary moves to a new page only if this page already has details. On an empty
        // detail area it is placed even when too tall, so layout cannot loop.
        if (m_maxY + summary->height() > m_limit && m_maxY > m_detailTop)
            startPage();
        placeBand(summary, m_report.marginLeft(), m_maxY, -1);
    }
    m_phase = Phase::Done;
}

void Generator::placeBand(Band* band, int x, int y, int row) {
    // Bands other than the detail are placed with row -1.
    m_context.row = row;
    Page& page = m_pages.last();
    for (int i = 0; i < band->componentCount(); ++i) {
        Component* c = band->component(i);
        if (!c->isVisible())
            continue;
        Rect r = c->bounds();
        r.left += x;
        r.right += x;
        r.top += y;
        r.bottom += y;
        DrawCommand cmd;
        if (auto* text = dynamic_cast<CustomText*>(c)) {
            const QString t = text->text(&m_context);
            text->FillDrawText(cmd, m_measurer, text->printRect(m_measurer, r, t), t);
            // A page-count variable is drawn now with an incomplete count and remembered, so
            // finish can redraw it.
            if (auto* variable = dynamic_cast<SystemVariable*>(c);
                variable && variable->varType() == SystemVariableType::PageCount) {
                cmd.pageCountOf = text;
                cmd.placed = r;
            }
        } else if (auto* line = dynamic_cast<Line*>(c)) {
            cmd.kind = DrawCommand::Kind::Line;
            cmd.rect = r;
            cmd.linePosition = line->position();
            cmd.penWidth = line->weight();
            cmd.penColor = line->color();
            cmd.penStyle = line->style();
        } else if (auto* shape = dynamic_cast<Shape*>(c)) {
            cmd.kind = DrawCommand::Kind::Shape;
            cmd.rect = r;
            cmd.shapeType = shape->shapeType();
            cmd.penWidth = shape->penWidth();
            cmd.penColor = shape->penColor();
            cmd.color = shape->brushColor();
            cmd.brushClear = shape->brushClear();
        } else if (auto* image = dynamic_cast<Image*>(c)) {
            cmd.kind = DrawCommand::Kind::Image;
            cmd.rect = r;
            cmd.picture = image->picture();
            cmd.stretch = image->stretch();
            cmd.maintainAspectRatio = image->maintainAspectRatio();
            cmd.center = image->center();
        } else {
            continue;
        }
        page.commands.append(cmd);
    }
}

void Generator::finish() {
    // The page count is now known. Each page-count variable is evaluated again with its own page's
    // number, from cmd.placed, the rectangle its band gave, rather than the rectangle printRect
    // produced.
    m_context.pageCount = int(m_pages.size());
    m_context.row = -1;
    for (int p = 0; p < m_pages.size(); ++p) {
        m_context.pageNo = p + 1;
        for (DrawCommand& cmd : m_pages[p].commands) {
            if (!cmd.pageCountOf)
                continue;
            auto* text = const_cast<CustomText*>(cmd.pageCountOf);
            const QString t = text->text(&m_context);
            const Rect r = text->printRect(m_measurer, cmd.placed, t);
            text->FillDrawText(cmd, m_measurer, r, t);
        }
    }
}

} // namespace vm::report
