#pragma once

#include <QTreeView>

namespace vm {

class DataGrid;

// One of the grid's two row views (the frozen band at the left, the main band beside it). Group rows are drawn
// across the whole row with their expand sign, label and count.
class GridView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int GroupIndent = 16;

    GridView(DataGrid* grid, bool frozen, QWidget* parent = nullptr);

    bool isFrozen() const { return m_frozen; }
    // The view that shows the group rows' labels; the other one only paints their background.
    void setShowsGroupLabels(bool on);
    // The view beside this one; a view without labels paints the part of each label that runs past the other.
    void setPartner(GridView* partner) { m_partner = partner; }
    bool showsGroupLabels() const { return m_groupLabels; }
    // Position of a painted row among all rows shown, from 0.
    int visibleRowAt(int viewportY, int rowHeight) const;

protected:
    // In a grid edited in place Left and Right move the current cell over the shown columns, into the other band
    // too; elsewhere they keep the tree view's meaning (a list grid selects whole rows and scrolls sideways).
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect branchRect(const QModelIndex& index, int top, int height) const;

    DataGrid* m_grid;
    bool m_frozen;
    bool m_groupLabels = true;
    GridView* m_partner = nullptr;
};

} // namespace vm
