#pragma once

#include <QWidget>

namespace vm {

class DataGrid;
class GridView;

// The summary footer under a band's rows: one box per shown column, aligned with its header section.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    FooterBar(DataGrid* grid, GridView* view, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
    GridView* m_view;
};

} // namespace vm
