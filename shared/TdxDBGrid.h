#pragma once

#include "platform/grid/DataGrid.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

// The data grid of every list of both programs: the platform grid plus the Chinese column-header menu, the
// choice between that menu and the window's own menu on a right click, and the record-count footer.
class TdxDBGrid : public vm::DataGrid {
    Q_OBJECT
    Q_PROPERTY(QMenu* UserPopupMenu READ UserPopupMenu WRITE setUserPopupMenu)
    Q_PROPERTY(bool NotShowSysMenu READ NotShowSysMenu WRITE setNotShowSysMenu)
    Q_PROPERTY(bool DisCount READ DisCount WRITE setDisCount)
    Q_PROPERTY(bool ShowRecorderSum READ ShowRecorderSum WRITE setShowRecorderSum)
public:
    // The header menu's items, each found by its object name (not by where it stands in the menu).
    enum HeaderItem {
        SortAscending,
        SortDescending,
        GroupByThisField,
        RemoveThisColumn,
        ColumnSelector,
        Alignment,
        BestFit,
        BestFitAll,
        RestoreDefault,
        GroupPanelItem,
        FixBand,
        Export,
        HeaderItemCount
    };
    static QString headerItemName(HeaderItem item);

    static const QString FrozenBandCaption;
    static const QString ColumnSelectorCaption;

    explicit TdxDBGrid(QWidget* parent = nullptr);

    // The window's own menu, shown on a right click away from the headers; dropped when that menu is freed.
    QMenu* UserPopupMenu() const { return m_userPopupMenu; }
    void setUserPopupMenu(QMenu* menu) { m_userPopupMenu = menu; }
    // No menu at all on the headers.
    bool NotShowSysMenu() const { return m_notShowSysMenu; }
    void setNotShowSysMenu(bool on) { m_notShowSysMenu = on; }
    // The record-count footer.
    bool DisCount() const { return m_disCount; }
    void setDisCount(bool on);
    // The footer keeps the columns' own summaries instead of the record count.
    bool ShowRecorderSum() const { return m_showRecorderSum; }
    void setShowRecorderSum(bool on);

    QMenu* HeaderMenu() const { return m_headerMenu; }
    QAction* headerItem(int index) const;
    QAction* alignmentItem(int index) const;
    vm::GridColumn* ClickedColumn() const { return m_clickedColumn; }

    // What a right-button release at the screen point does.
    void RightClick(const QPoint& globalPos);
    void UpdateHeaderMenu(vm::GridColumn* column);

    void ToggleColumnSelector();
    void ToggleRecordCount();
    void ToggleFrozenBand();
    void ExportGridData();

protected:
    void rightButtonReleased(const QPoint& globalPos) override { RightClick(globalPos); }
    void aboutToComputeSummaries() override;

private:
    void BuildHeaderMenu();
    void BindHeaderMenu();
    void SortClicked(vm::GridColumn::Sort sort);
    void GroupByClicked();
    void RemoveColumnClicked();
    void AlignClicked(Qt::Alignment alignment);

    QMenu* m_headerMenu;
    QMenu* m_alignMenu = nullptr;
    QHash<int, QAction*> m_items;
    QList<QAction*> m_alignItems;
    QPointer<QMenu> m_userPopupMenu;
    bool m_notShowSysMenu = false;
    bool m_disCount = false;
    bool m_showRecorderSum = false;
    vm::GridColumn* m_clickedColumn = nullptr;
};
