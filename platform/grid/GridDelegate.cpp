/*
 * Draws and edits the grid's data cells on top of Qt's styled delegate. Before a cell is drawn,
 * initStyleOption lets the grid's cell painter recolour it. Lookup columns get a drop-down button
 * drawn at the right of the cell, and a left click on that button opens a combo box editor at
 * once. The combo lists the column's lookup items with their keys as item data, and on commit the
 * chosen key goes to the model, whose setData writes it to the lookup's key field. Cells of other
 * columns, and group rows, fall through to the base delegate in every method.
 */
#include "platform/grid/GridDelegate.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace vm {

// The base fills the option from the model first, so the painter's colours below override the
// model's.
void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // In a grid edited in place the cell the keys reach stands out of its highlighted row.
    if ((option->state & QStyle::State_HasFocus) && m_grid->editing()) {
        // Dropping the selected state lets the base brush show instead of the row's highlight.
        option->state &= ~QStyle::State_Selected;
        option->backgroundBrush = option->palette.base();
    }
    const auto& painter = m_grid->cellPainter();
    const auto* view = qobject_cast<const GridView*>(option->widget);
    // Without a painter, or when drawn by a widget other than a GridView, the cell keeps the
    // model's colours.
    if (!painter || !view)
        return;
    // The painter gets the cell's visible row, its selection, its source row (-1 for a group row)
    // and its column (null past the last column), and fills in the two colours it wants.
    DataGrid::CellPaint cell{view->visibleRowAt(option->rect.top(), option->rect.height()),
                             false,
                             bool(option->state & QStyle::State_Selected),
                             m_grid->gridModel()->sourceRow(index),
                             m_grid->columns().value(index.column()),
                             QColor(),
                             QColor()};
    painter(cell);
    // An invalid colour, the initial value, leaves that colour as the model set it.
    if (cell.background.isValid())
        option->backgroundBrush = cell.background;
    if (cell.foreground.isValid())
        option->palette.setColor(QPalette::Text, cell.foreground);
}

// Gives the column only for a data row of a lookup column; group rows have no source row and get
// nullptr, so they never show a button or a combo.
const GridColumn* GridDelegate::lookupColumn(const QModelIndex& index) const {
    const GridColumn* c = m_grid->columns().value(index.column());
    if (!c || !c->isLookup() || m_grid->gridModel()->sourceRow(index) < 0)
        return nullptr;
    return c;
}

// A square of at most 18 pixels at the right edge, centred vertically. For a cell spanning x 0 to
// 99 with height 24: side 18, left 99 - 18 + 1 = 82, top 0 + 3, so the button covers x 82 to 99.
QRect GridDelegate::lookupButtonRect(const QRect& cell) {
    const int side = std::min(cell.height(), 18);
    return QRect(cell.right() - side + 1, cell.top() + (cell.height() - side) / 2, side, side);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!lookupColumn(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QRect button = lookupButtonRect(option.rect);
    QStyleOptionViewItem text(option);
    // The text stops one pixel short of the button so it never runs under it.
    text.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton bevel;
    bevel.rect = button;
    bevel.state = QStyle::State_Enabled | QStyle::State_Raised;
    bevel.palette = option.palette;
    style->drawControl(QStyle::CE_PushButtonBevel, &bevel, painter, option.widget);
    QStyleOption arrow;
    // An 18-pixel button leaves the arrow 10 wide and 8 high inside the bevel.
    arrow.rect = button.adjusted(4, 5, -4, -5);
    arrow.state = QStyle::State_Enabled;
    arrow.palette = option.palette;
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const GridColumn* c = lookupColumn(index);
    if (!c)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("LookupEditor"));
    // Captions are shown, while keys travel as item data for setModelData to write.
    for (const GridColumn::LookupItem& item : c->lookupItems())
        combo->addItem(item.caption, item.key);
    // One activation both commits and closes, so picking an item ends the edit. Emitting needs a
    // non-const this because createEditor is const.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<GridDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    // The list drops down at once, as a click on the button promises.
    QTimer::singleShot(0, combo, [combo] {
        // By the time the zero timer fires the view may have hidden the editor, so only a shown
        // combo opens its list; a deleted combo, as the call's context, cancels the call.
        if (combo->isVisible())
            combo->showPopup();
    });
    return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && lookupColumn(index)) {
        // Selects the item whose caption matches the cell's text; with no match findText gives -1
        // and nothing is selected.
        combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo && lookupColumn(index)) {
        // With nothing selected the cell keeps its value; otherwise the key, not the caption, is
        // sent.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    // Only a press on an editable lookup cell is handled here; everything else, check boxes
    // included, goes to the base.
    if (event->type() == QEvent::MouseButtonPress && lookupColumn(index) && (index.flags() & Qt::ItemIsEditable)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget));
        // A press elsewhere in the cell only selects it as usual.
        if (view && mouse->button() == Qt::LeftButton && lookupButtonRect(option.rect).contains(mouse->pos())) {
            view->setCurrentIndex(index);
            view->edit(index);
            // Returning true consumes the press so the base delegate does not handle it as well.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace vm
