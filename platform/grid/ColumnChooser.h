#pragma once

#include <QWidget>

class QListWidget;

namespace vm {

class DataGrid;

// Tool window listing the grid's hidden columns that may be shown again. A column is dragged from here to the
// header to show it; a header dragged here hides its column.
class ColumnChooser : public QWidget {
    Q_OBJECT
public:
    explicit ColumnChooser(DataGrid* grid);
    void refresh();
    QListWidget* list() const { return m_list; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    DataGrid* m_grid;
    QListWidget* m_list;
};

} // namespace vm
