#pragma once

#include <QWidget>

namespace vm {

class DataGrid;
class GridColumn;

// The strip above the rows holding a button for each grouped column, outermost first. A header dropped here
// groups by its column; a click on a button turns its group order round; a button dragged to the header ungroups.
class GroupPanel : public QWidget {
    Q_OBJECT
public:
    explicit GroupPanel(DataGrid* grid, QWidget* parent = nullptr);

    GridColumn* buttonAt(const QPoint& pos) const;
    QRect buttonRect(int level) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QList<QRect> buttonRects() const;

    DataGrid* m_grid;
    GridColumn* m_pressed = nullptr;
    QPoint m_pressPos;
};

} // namespace vm
