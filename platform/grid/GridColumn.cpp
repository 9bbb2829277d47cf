/*
 * The column setters store the value and call the grid's columnChanged, so the views follow at
 * once. Sorting is handed to the grid's sortBy, which owns the sort state. Footer setters only
 * store their value; it takes effect at the next summary computation.
 */
#include "platform/grid/GridColumn.h"

#include "platform/grid/DataGrid.h"

namespace vm {

void GridColumn::setCaption(const QString& caption) {
    m_caption = caption;
    m_grid->columnChanged(this);
}

void GridColumn::setWidth(int width) {
    // Widths under 8 are raised to 8: setWidth(0) stores 8.
    m_width = std::max(width, 8);
    m_grid->columnChanged(this);
}

void GridColumn::setVisible(bool visible) {
    m_visible = visible;
    m_grid->columnChanged(this);
}

void GridColumn::setAlignment(Qt::Alignment alignment) {
    // Only horizontal bits are kept: AlignRight | AlignVCenter stores AlignRight.
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    m_grid->columnChanged(this);
}

void GridColumn::setCheckBox(const QString& onValue, const QString& offValue) {
    m_checkOn = onValue;
    m_checkOff = offValue;
    m_grid->columnChanged(this);
}

void GridColumn::setLookup(const QString& keyField, const QList<LookupItem>& items) {
    m_lookupKeyField = keyField;
    m_lookupItems = items;
    m_grid->columnChanged(this);
}

void GridColumn::setSorted(Sort sort) {
    // m_sort is not set here; the grid decides it.
    m_grid->sortBy(this, sort);
}

void GridColumn::setFooterType(Footer footer) {
    m_footer = footer;
}

void GridColumn::setFooterFormat(const QString& format) {
    m_footerFormat = format;
}

} // namespace vm
