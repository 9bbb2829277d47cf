#pragma once

#include "platform/grid/GridColumn.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QHBoxLayout;
class QMimeData;
class QModelIndex;
class QItemSelection;

namespace vm {

class BandBar;
class ColumnChooser;
class FooterBar;
class GridModel;
class GridView;
class GroupPanel;
class TableSource;

// The data grid of every list of the programs: columns bound to fields, sorting and grouping (with a group panel
// above the rows and group rows with their counts), a left frozen band, a summary footer, best fit, a column
// chooser, multi-row selection kept in selection order, rows dragged out by key, a per-cell colour hook, export
// to .xls and HTML, and its layout kept in an INI file.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // Drag payload of rows: the keys of the selected rows in selection order.
    static const QString RowsMimeType;
    // Drag payload of a column header (within one grid).
    static const QString ColumnMimeType;

    struct SelectedRow {
        bool groupRow;
        int sourceRow; // -1 for a group row
        qint64 key = 0;
    };
    struct RowsDrag {
        // In selection order; a group row carries an invalid key.
        QList<bool> groupRow;
        QVariantList keys;
    };
    static RowsDrag decodeRows(const QMimeData* mime);
    // The grid a drag started from (a drop event's source is one of its views), or nullptr.
    static DataGrid* fromDragSource(QObject* source);

    // What lies under a point of the screen.
    struct HitTest {
        enum Area { Header, GroupPanel, Outside, Other } area = Other;
        GridColumn* column = nullptr;
    };

    // Handed to the cell painter before a data cell is painted; it may set the colours.
    struct CellPaint {
        int visibleRow; // position among all rows shown, from 0
        bool groupRow;  // always false: group rows keep the group colour
        bool selected;
        int sourceRow;
        const GridColumn* column;
        QColor background;
        QColor foreground;
    };
    using CellPainter = std::function<void(CellPaint&)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Rows come from any item model; its horizontal header names the fields (see GridModel::FieldNameRole).
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const;

    // Columns. Without columns of its own, setModel creates one per model column.
    GridColumn* addColumn(const QString& field, const QString& caption = QString(), int width = 80);
    void clearColumns();
    const QList<GridColumn*>& columns() const { return m_columns; }
    GridColumn* column(const QString& field) const;
    // Columns in the order they stand, frozen band first; hidden and grouped ones included.
    QList<GridColumn*> columnsInOrder() const;
    // Shown in a header, in visual order.
    QList<GridColumn*> shownColumns() const;
    int shownColumnCount() const;
    // Puts the column before another (nullptr: at the end of the band) in the frozen or the main band; shows it.
    void moveColumn(GridColumn* column, GridColumn* before, bool frozen);

    // Sorting: one sorted column besides the grouped ones.
    void sortBy(GridColumn* column, GridColumn::Sort sort);

    // Grouping.
    QList<GridColumn*> groupedColumns() const;
    // The grid's own test for a new group column: refuses a large object, the only shown column and a column
    // grouped already; then asks the filter (the form's veto).
    bool canGroupBy(const GridColumn* column) const;
    void setGroupFilter(std::function<bool(const GridColumn*)> filter) { m_groupFilter = std::move(filter); }
    // Groups at the given level (-1: innermost).
    void groupBy(GridColumn* column, int level = -1);
    // Ungrouped columns show again, unsorted.
    void ungroup(GridColumn* column);
    void expandAll();
    void collapseAll();

    bool showGroupPanel() const { return m_showGroupPanel; }
    void setShowGroupPanel(bool on);
    bool showSummaryFooter() const { return m_showFooter; }
    void setShowSummaryFooter(bool on);
    bool showHeader() const { return m_showHeader; }
    void setShowHeader(bool on);

    // Bands: the main band and at most one band fixed at the left (the frozen band).
    bool showBands() const { return m_showBands; }
    void setShowBands(bool on);
    bool hasFrozenBand() const { return m_frozenBand; }
    QString frozenBandCaption() const { return m_frozenCaption; }
    void addFrozenBand(const QString& caption);
    void removeFrozenBand();
    QString mainBandCaption() const { return m_mainCaption; }
    void setMainBandCaption(const QString& caption);

    // Summaries of the footer, computed again after every load, sort or grouping.
    void recalculateSummaries();
    QString summaryText(const GridColumn* column) const;

    void bestFit(GridColumn* column);
    void bestFitAll();

    // The column chooser: a tool window listing the hidden columns; drag one back to the header to show it.
    void showColumnChooser();
    void hideColumnChooser();
    bool isColumnChooserVisible() const;
    QWidget* columnChooser() const;

    // Selection.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    void setKeyField(const QString& field) { m_keyField = field; }
    QString keyField() const { return m_keyField; }
    QVariant keyValue(int sourceRow) const;
    QList<SelectedRow> selectedRows() const { return m_selection; }
    QVariantList selectedKeys() const;
    int currentSourceRow() const;
    // Makes the row current, in view, and the only selected row; with keepSelection a selection that holds the row
    // stays as it is.
    void setCurrentSourceRow(int sourceRow, bool keepSelection = false);
    void selectAll();
    // Rows can be dragged out (onto a tree, for example).
    void setRowDragEnabled(bool on);
    // Cells edited in place (F2, a click on the selected cell, a check box clicked); off by default: a list grid
    // selects whole rows and changes go through the window's own commands.
    void setEditing(bool on);
    bool editing() const;

    void setCellPainter(CellPainter painter) { m_cellPainter = std::move(painter); }
    const CellPainter& cellPainter() const { return m_cellPainter; }

    // Colours of the group panel, of group rows and of the column headers.
    void setGroupPanelColor(const QColor& color);
    QColor groupPanelColor() const { return m_groupPanelColor; }
    void setGroupNodeColor(const QColor& color);
    QColor groupNodeColor() const;
    void setHeaderColor(const QColor& color);
    QColor headerColor() const { return m_headerColor; }

    // Data rows in display order, visible columns in visual order.
    std::unique_ptr<TableSource> tableSource() const;
    bool exportToXls(const QString& path, QString* error = nullptr) const;
    bool exportToHtml(const QString& path, QString* error = nullptr) const;

    // Layout: visible columns, widths, order, sorting, grouping, bands, options.
    bool saveLayout(const QString& path, const QString& section = QStringLiteral("DataGrid")) const;
    bool loadLayout(const QString& path, const QString& section = QStringLiteral("DataGrid"));

    HitTest hitTest(const QPoint& globalPos) const;
    GridModel* gridModel() const { return m_model; }
    GridView* view() const { return m_view; }
    GridView* frozenView() const { return m_frozenView; }
    GroupPanel* groupPanel() const { return m_groupPanel; }
    int dataRowCount() const;

    // Used by the grid's parts.
    void columnChanged(GridColumn* column);
    void headerClicked(GridColumn* column);
    void columnDropped(GridColumn* column, GridColumn* before, bool frozen);
    void hideColumnByDrag(GridColumn* column);
    QMimeData* columnMime(GridColumn* column) const;
    GridColumn* columnFromMime(const QMimeData* mime) const;

signals:
    void currentRowChanged(int sourceRow);
    void rowDoubleClicked(int sourceRow);
    void selectionChanged();
    // The column chooser was closed, by whatever means.
    void columnChooserClosed();
    void layoutChanged();

protected:
    // A right button released anywhere over the grid (the release point in screen coordinates).
    virtual void rightButtonReleased(const QPoint& globalPos) { Q_UNUSED(globalPos); }
    // Runs before the footer summaries are computed.
    virtual void aboutToComputeSummaries() {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGroupPanel();
    void buildBody();
    GridView* buildView(bool frozen);
    void connectViews();
    void watch(QWidget* widget);

    void rebuild();
    // A row the model put in its place without a rebuild (see GridModel::rowPlaced).
    void rowPlaced(int sourceRow, bool inserted, bool moved);
    void applyColumns();
    void applyColumnsTo(GridView* view, bool frozen);
    void refreshPanels();
    void trackSelection(const QItemSelection& selected, const QItemSelection& deselected);
    // Selects the source rows again after a rebuild, keeping their order.
    void restoreSelection(const QList<int>& sourceRows);
    // Where the current row stands in the view (pixels from the top), -1 when it is not in view.
    int currentRowTop() const;
    void keepCurrentRowAt(int top);
    QMimeData* rowsMime() const;
    int bestFitWidth(const GridColumn* column) const;
    void renumberGroups();

    QList<GridColumn*> m_columns;
    QList<int> m_order; // column indices in visual order
    GridModel* m_model;
    QPointer<QAbstractItemModel> m_source;

    GroupPanel* m_groupPanel = nullptr;
    QWidget* m_frozenPane = nullptr;
    BandBar* m_frozenBandBar = nullptr;
    GridView* m_frozenView = nullptr;
    FooterBar* m_frozenFooter = nullptr;
    QWidget* m_frozenSpacer = nullptr;
    BandBar* m_mainBandBar = nullptr;
    GridView* m_view = nullptr;
    FooterBar* m_footer = nullptr;
    ColumnChooser* m_chooser = nullptr;

    bool m_showGroupPanel = false;
    bool m_showFooter = false;
    bool m_showHeader = true;
    bool m_showBands = false;
    bool m_frozenBand = false;
    QString m_frozenCaption;
    QString m_mainCaption;
    bool m_multiSelect = false;
    bool m_applying = false;
    bool m_restoringSelection = false;
    bool m_dying = false;
    // Where the current row stood before the model placed a row (see currentRowTop).
    int m_placingTop = -1;
    quint64 m_lastRightRelease = 0;
    QString m_keyField;
    QList<SelectedRow> m_selection;
    QHash<QString, QString> m_summaries;
    std::function<bool(const GridColumn*)> m_groupFilter;
    CellPainter m_cellPainter;
    QColor m_groupPanelColor;
    QColor m_headerColor;
};

} // namespace vm
