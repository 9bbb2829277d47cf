/*
 * A QTreeView for one band of the grid that takes a GridHeader and a GridDelegate and paints group
 * rows itself across the whole viewport: background, a bottom line, an expand sign indented by
 * level, and the label. The band without labels paints only the background, or, with a visible
 * partner, the label shifted by the distance between the two viewports, so one label reads across
 * both bands. While the grid is editing, Left and Right walk the shown columns and hand the
 * keyboard to the partner band. A press on a group row's sign opens or closes the group when the
 * tree view did not already do so.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vm {

GridView::GridView(DataGrid* grid, bool frozen, QWidget* parent) : QTreeView(parent), m_grid(grid), m_frozen(frozen) {
    setObjectName(frozen ? QStringLiteral("frozenView") : QStringLiteral("mainView"));
    setHeader(new GridHeader(grid, frozen, this));
    // Setting the header takes the view's sorting flag, off here: the grid sorts, the header shows it.
    header()->setSortIndicatorShown(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    // Data rows are not indented, so the first column keeps its width; group rows draw their own levels.
    setIndentation(0);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setItemDelegate(new GridDelegate(grid, this));
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void GridView::setShowsGroupLabels(bool on) {
    m_groupLabels = on;
    viewport()->update();
}

int GridView::visibleRowAt(int viewportY, int rowHeight) const {
    // The scroll value is in pixels (ScrollPerPixel), so adding it gives a y in the whole list;
    // e.g. y 30, scrolled 90, height 20 gives row 6. A height of 0 is taken as 1 so the division
    // never fails.
    return (viewportY + verticalScrollBar()->value()) / std::max(1, rowHeight);
}

QRect GridView::branchRect(const QModelIndex& index, int top, int height) const {
    // The sign is one GroupIndent square per level: a level 2 group row has it at x 32 to 47.
    const int level = static_cast<GridModel*>(model())->groupLevel(index);
    return QRect(level * GroupIndent, top, GroupIndent, height);
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* m = static_cast<GridModel*>(model());
    if (!m->isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // The row spans the viewport's width, not the cell's rect, so one group row covers every
    // column of the band.
    const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
    // There may be no selection model, and then the row is drawn as not selected.
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    QColor background = m->groupColor();
    if (!background.isValid())
        background = palette().color(QPalette::Button);
    painter->fillRect(row, selected ? palette().brush(QPalette::Highlight) : QBrush(background));
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
    // Without labels of its own, the view goes on with the label its partner starts, so it reads across both.
    int shift = 0;
    if (!m_groupLabels) {
        // With no partner, or a hidden one, this band shows only the background.
        if (!m_partner || !m_partner->isVisible())
            return;
        // Horizontal offset in global coordinates between this viewport and the partner's; e.g.
        // partner at 100 and this view at 300 gives 200, so drawing at -200 shows only the part of
        // the label past the partner's first 200 pixels.
        shift = viewport()->mapToGlobal(QPoint()).x() - m_partner->viewport()->mapToGlobal(QPoint()).x();
    }
    painter->save();
    painter->translate(-shift, 0);

    QStyleOption branch;
    branch.initFrom(this);
    branch.rect = branchRect(index, row.y(), row.height());
    branch.state = QStyle::State_Item | QStyle::State_Children;
    if (isExpanded(index))
        branch.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);

    QRect text = row;
    text.setLeft(branch.rect.right() + 4);
    painter->save();
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
    // Widening by shift keeps the right edge of the text at the viewport's right edge once the
    // painter is translated by -shift.
    text.setRight(text.right() + shift);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      m->data(index, Qt::DisplayRole).toString());
    painter->restore();
    painter->restore();
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const auto* m = static_cast<GridModel*>(model());
    // Only Left and Right on a data row while the grid edits move by shown columns; every other
    // case is the tree view's.
    if ((action != MoveLeft && action != MoveRight) || !m_grid->editing() || !current.isValid() ||
        m->isGroupRow(current))
        return QTreeView::moveCursor(action, modifiers);
    const QList<GridColumn*> shown = m_grid->shownColumns();
    qsizetype at = -1;
    // Position of the current column among the shown columns; it stays -1 when that column is not
    // shown, and the move then goes to the first shown column.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i]->index() == current.column())
            at = i;
    }
    // In a right-to-left layout MoveRight walks back through the list.
    const bool forward = (action == MoveRight) != isRightToLeft();
    const qsizetype next = at < 0 ? 0 : at + (forward ? 1 : -1);
    // At the first or last shown column the current cell stays where it is.
    if (next < 0 || next >= shown.size())
        return current;
    const GridColumn* column = shown[next];
    // The bands share one current cell; the band that shows the column takes the keyboard.
    if (column->isFrozen() != m_frozen && m_partner)
        m_partner->setFocus(Qt::OtherFocusReason);
    return current.siblingAtColumn(column->index());
}

void GridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const auto* m = static_cast<GridModel*>(model());
    const bool group = m && m->isGroupRow(index);
    // The state is read before the tree view handles the press, since that handling may itself
    // open or close the group.
    const bool wasExpanded = group && isExpanded(index);
    QTreeView::mousePressEvent(event);
    // Only the labelled band draws the sign, and the toggle is skipped when the tree view already
    // changed the state, so a press never toggles twice.
    if (group && m_groupLabels && event->button() == Qt::LeftButton && isExpanded(index) == wasExpanded) {
        const QRect rect = visualRect(index);
        if (branchRect(index, rect.y(), rect.height()).contains(event->position().toPoint()))
            setExpanded(index, !wasExpanded);
    }
}

} // namespace vm
