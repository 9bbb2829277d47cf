/*
 * Horizontal header for one band of the grid, doing its own click and drag handling in place of
 * Qt's. A left press on a section away from a resize edge is remembered; releasing on the same
 * section reports a click to the grid, while moving past the drag distance starts a QDrag carrying
 * the grid's MIME data for that column. A drop of such data is turned into the column and the
 * column it should go before, and handed to the grid with this header's m_frozen flag. Presses on
 * an edge go to QHeaderView, so resizing still works.
 */
#include "platform/grid/GridHeader.h"

#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleOptionHeader>

namespace vm {

GridHeader::GridHeader(DataGrid* grid, bool frozen, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_grid(grid), m_frozen(frozen) {
    // Qt's own moving and click handling stay off because the mouse handlers below do both, and
    // Qt's would act on the same presses.
    setSectionsMovable(false);
    setSectionsClickable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Drops land on the viewport, the child under the pointer.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Qt names the arrow the other way round: here ascending points up, as list headers show it.
    if (option->sortIndicator == QStyleOptionHeader::SortDown)
        option->sortIndicator = QStyleOptionHeader::SortUp;
    else if (option->sortIndicator == QStyleOptionHeader::SortUp)
        option->sortIndicator = QStyleOptionHeader::SortDown;
}

bool GridHeader::onSectionEdge(int x) const {
    // Near a boundary the sections one grip margin to each side differ. If the margin were 4, a
    // press at x 100 on the line between sections 2 and 3 reads x 95 and x 105, finds sections 2
    // and 3, and counts as an edge.
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this) + 1;
    const int left = logicalIndexAt(x - grip);
    const int right = logicalIndexAt(x + grip);
    // A press near the header's start, where the left probe finds no section, is not an edge.
    return left != right && left >= 0;
}

void GridHeader::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton && !onSectionEdge(x) && logicalIndexAt(x) >= 0) {
        m_pressed = logicalIndexAt(x);
        m_pressPos = event->position().toPoint();
        // Returning without calling the base keeps QHeaderView from acting on this press itself.
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)) {
        QHeaderView::mouseMoveEvent(event);
        return;
    }
    // Small moves leave the press pending, so a slightly shaky click still counts as a click.
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    GridColumn* column = m_grid->columns().value(m_pressed);
    // Cleared before the drag starts, so the release that ends the drag is not taken as a click.
    m_pressed = -1;
    if (!column)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_grid->columnMime(column));
    const QRect section(sectionViewportPosition(column->index()), 0, sectionSize(column->index()), height());
    // The drag image is the section as drawn, and the hot spot keeps the pointer at the same place
    // on it.
    drag->setPixmap(viewport()->grab(section));
    drag->setHotSpot(m_pressPos - section.topLeft());
    // exec runs until the drop or a cancel; the move, grouping or hiding is done by whatever
    // receives the drop.
    drag->exec(Qt::MoveAction);
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed >= 0) {
        const int pressed = m_pressed;
        m_pressed = -1;
        // Releasing on another section, or with another button, cancels the click.
        if (event->button() == Qt::LeftButton && logicalIndexAt(event->position().toPoint()) == pressed)
            m_grid->headerClicked(m_grid->columns().value(pressed));
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::dragEnterEvent(QDragEnterEvent* event) {
    // Only data that decodes to a column of this grid is accepted, so other drags show as refused.
    if (m_grid->columnFromMime(event->mimeData()))
        event->acceptProposedAction();
}

void GridHeader::dragMoveEvent(QDragMoveEvent* event) {
    if (m_grid->columnFromMime(event->mimeData()))
        event->acceptProposedAction();
}

void GridHeader::dropEvent(QDropEvent* event) {
    GridColumn* column = m_grid->columnFromMime(event->mimeData());
    if (!column)
        return;
    event->acceptProposedAction();
    const int x = event->position().toPoint().x();
    int target = logicalIndexAt(x);
    GridColumn* before = nullptr;
    if (target >= 0) {
        const int mid = sectionViewportPosition(target) + sectionSize(target) / 2;
        // Dropping on the right half of a section puts the column after it, that is before the
        // next shown section; past the last one, target becomes -1 and before stays null.
        if (x >= mid) {
            // The next shown section, if any.
            int visual = visualIndex(target) + 1;
            while (visual < count() && isSectionHidden(logicalIndex(visual)))
                ++visual;
            target = visual < count() ? logicalIndex(visual) : -1;
        }
        before = target >= 0 ? m_grid->columns().value(target) : nullptr;
    }
    // A null before, also for a drop right of every section, is passed to the grid as it is, along
    // with the band.
    m_grid->columnDropped(column, before, m_frozen);
}

} // namespace vm
