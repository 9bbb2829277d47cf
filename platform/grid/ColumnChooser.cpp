/*
 * A tool window that lists the DataGrid's hidden, customizable columns. Each list item keeps its
 * column's index in the user role. Dragging an item starts a drag whose data comes from the grid's
 * columnMime, and a column dropped onto the list is passed to the grid's hideColumnByDrag. The
 * list never changes itself: refresh rebuilds it from the grid's columns, and the grid's
 * applyColumns calls refresh. Hiding the window emits closed.
 */
#include "platform/grid/ColumnChooser.h"

#include "platform/grid/DataGrid.h"

#include <QDrag>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QVBoxLayout>

namespace vm {

namespace {

class ChooserList : public QListWidget {
public:
    ChooserList(DataGrid* grid, QWidget* parent) : QListWidget(parent), m_grid(grid) {
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(false);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
    }

protected:
    QStringList mimeTypes() const override { return {DataGrid::ColumnMimeType}; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    void dragEnterEvent(QDragEnterEvent* event) override { accept(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { accept(event); }
    void dropEvent(QDropEvent* event) override {
        GridColumn* column = m_grid->columnFromMime(event->mimeData());
        // Drops that come from the list itself are refused, so dragging an item inside the list
        // neither hides nor reorders anything. Columns that are not customizable cannot be hidden
        // this way.
        if (!column || !column->isCustomizable() || event->source() == this) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        m_grid->hideColumnByDrag(column);
    }
    // The list never removes an item itself after a drag: the grid refreshes it.
    void startDrag(Qt::DropActions) override {
        const QListWidgetItem* item = currentItem();
        // value() gives null for an index the grid no longer has, and then no drag starts.
        GridColumn* column = item ? m_grid->columns().value(item->data(Qt::UserRole).toInt()) : nullptr;
        if (!column)
            return;
        auto* drag = new QDrag(this);
        drag->setMimeData(m_grid->columnMime(column));
        drag->exec(Qt::MoveAction);
    }

private:
    // While dragging, only column data that this grid's columnFromMime recognises is accepted, and
    // never data from the list itself.
    void accept(QDropEvent* event) {
        if (event->source() != this && m_grid->columnFromMime(event->mimeData()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    DataGrid* m_grid;
};

} // namespace

ColumnChooser::ColumnChooser(DataGrid* grid) : QWidget(grid, Qt::Tool), m_grid(grid) {
    setObjectName(QStringLiteral("columnChooser"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_list = new ChooserList(grid, this);
    m_list->setAccessibleName(QStringLiteral("字段列表"));
    layout->addWidget(m_list);
    resize(240, 300);
}

void ColumnChooser::refresh() {
    m_list->clear();
    for (GridColumn* c : m_grid->columns()) {
        // Grouped columns stay off the list even when they are hidden, and so do columns that may
        // not be customized.
        if (c->isVisible() || c->isGrouped() || !c->isCustomizable())
            continue;
        // A column without a caption is listed by its field name.
        auto* item = new QListWidgetItem(c->caption().isEmpty() ? c->fieldName() : c->caption(), m_list);
        item->setData(Qt::UserRole, c->index());
    }
}

// closed is emitted on every hide, whether the user closes the window or hideColumnChooser hides
// it.
void ColumnChooser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit closed();
}

} // namespace vm
