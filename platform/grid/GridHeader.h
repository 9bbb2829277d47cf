#pragma once

#include <QHeaderView>

namespace vm {

class DataGrid;

// Column header of one band. The sorted column shows an arrow of its direction. A click sorts; a header dragged
// elsewhere in either band moves the column, onto the group panel groups by it, onto the column chooser hides it.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DataGrid* grid, bool frozen, QWidget* parent = nullptr);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool onSectionEdge(int x) const;

    DataGrid* m_grid;
    bool m_frozen;
    int m_pressed = -1;
    QPoint m_pressPos;
};

} // namespace vm
