#include "platform/grid/GridDelegate.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

namespace vm {

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const auto& painter = m_grid->cellPainter();
    const auto* view = qobject_cast<const GridView*>(option->widget);
    if (!painter || !view)
        return;
    DataGrid::CellPaint cell{view->visibleRowAt(option->rect.top(), option->rect.height()),
                             false,
                             bool(option->state & QStyle::State_Selected),
                             m_grid->gridModel()->sourceRow(index),
                             m_grid->columns().value(index.column()),
                             QColor(),
                             QColor()};
    painter(cell);
    if (cell.background.isValid())
        option->backgroundBrush = cell.background;
    if (cell.foreground.isValid())
        option->palette.setColor(QPalette::Text, cell.foreground);
}

} // namespace vm
