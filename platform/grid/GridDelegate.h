#pragma once

#include <QStyledItemDelegate>

namespace vm {

class DataGrid;

// Paints data cells, letting the grid's cell painter choose their colours.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridDelegate(DataGrid* grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    DataGrid* m_grid;
};

} // namespace vm
