#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QPointer>
#include <QVector>

#include <functional>
#include <map>

namespace vm {

class GridColumn;

// The rows a DataGrid shows: the source model's rows in sorted order, under group rows when the grid is grouped.
// Sorting and grouping work on a vector of row numbers; the source model is never reordered. The columns are the
// grid's columns, each reading the source column whose header names its field.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Role of the source model's horizontal header that names a column's field; DisplayRole when it gives nothing.
    static constexpr int FieldNameRole = Qt::UserRole;

    struct SortKey {
        int column; // grid column
        bool descending;
    };

    explicit GridModel(const QList<GridColumn*>* columns, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const { return m_source; }
    int sourceColumnOf(const QString& field) const;
    void bindColumns();

    // Sorts and groups again. groupColumns are grid columns, outermost first; within each group the rows follow
    // sortKeys, then the source order.
    void rebuild(const QVector<SortKey>& groupKeys, const QVector<SortKey>& sortKeys);

    bool isGroupRow(const QModelIndex& index) const;
    int sourceRow(const QModelIndex& index) const; // -1 for a group row
    int groupLevel(const QModelIndex& index) const;
    int groupRowCount(const QModelIndex& index) const; // data rows under a group row
    int groupDepth() const { return int(m_groupKeys.size()); }
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    // Place of a source row among all data rows in display order; -1 when unknown.
    int displayPosition(int sourceRow) const { return m_position.value(sourceRow, -1); }
    // Source rows in display order (what an export writes).
    const QVector<int>& orderedRows() const { return m_order; }
    int dataRowCount() const { return int(m_order.size()); }
    // Identifies a group row across rebuilds (its group values).
    QString groupPath(const QModelIndex& index) const;
    QVector<QModelIndex> groupRows(int level) const;

    // Value of a cell of the source model, as the grid shows it.
    QVariant sourceValue(int sourceRow, int column, int role = Qt::EditRole) const;
    QString displayText(int sourceRow, int column) const;
    static QString textOf(const QVariant& value);

    void setGroupColor(const QColor& color) { m_groupColor = color; }
    // Data cells take edits (and check box clicks) only when on.
    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }
    QColor groupColor() const { return m_groupColor; }
    // Builds the drag payload; the grid gives it from its own selection order.
    void setMimeBuilder(std::function<QMimeData*()> builder) { m_mimeBuilder = std::move(builder); }
    void setMimeTypes(const QStringList& types) { m_mimeTypes = types; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override { return m_mimeTypes; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // While sourceRowsChanged is being handled: the row now of a source row of before the change (-1: removed).
    int rowAfterChange(int sourceRow) const;
    // While a reset whose rows the source remapped is being handled: the row the source says is current; else -1.
    int currentRowAfterChange() const { return m_remapping ? m_currentNow : -1; }
    // While a reset of the source that did not say how its rows moved is being handled.
    bool sourceWasReset() const { return m_plainReset; }

    void headerChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }
    void columnChanged(int column);

signals:
    // Rows were added, removed or replaced in the source: the grid sorts and groups again.
    void sourceRowsChanged();
    // A single source row is about to take its place without a rebuild: a row inserted into an ungrouped grid, or
    // a posted row whose sort keys changed. The views hear of it as a row inserted or moved.
    void rowAboutToBePlaced();
    // A single source row took its place without a rebuild. inserted: the source rows from sourceRow on were
    // numbered one lower before. moved: the views saw the row come or move, after rowAboutToBePlaced; false for a
    // posted row that kept its place (the views heard nothing).
    void rowPlaced(int sourceRow, bool inserted, bool moved);

private slots:
    // How the source's next reset moves its rows: for each row before it, its row after (-1: gone), and the row
    // to make current. A source that holds back many changes and then resets once tells it through a signal
    // rowsRemapped(QVector<int>, int).
    void sourceRowsRemapped(const QVector<int>& rowNow, int currentRow) {
        m_rowNow = rowNow;
        m_currentNow = currentRow;
        m_remapPending = true;
    }
    // Rows were written: in a sorted or grouped grid they may belong elsewhere now. Told by a source's signal
    // rowsPosted(int) with the row written, or -1 for several rows or rows not named.
    void sourceRowsPosted(int row) {
        // Edited in place, a row is posted when the user goes on to the next one: placing it again would move rows
        // under the pointer and throw away the editor just opened. The order applies at the next sort.
        if (m_editable)
            return;
        if (!m_groupKeys.isEmpty() || !m_sortKeys.isEmpty())
            placePostedRow(row);
    }

private:
    struct Node {
        int parent = -1;
        int level = -1;
        int begin = 0;
        int end = 0;
        int rowInParent = 0;
        QVector<int> children;
    };
    struct Key {
        quint8 kind = 0; // 0 null, 1 number, 2 text
        double number = 0;
        QByteArray text;
    };

    static Key keyOf(const QVariant& value);
    static int compare(const Key& a, const Key& b);
    const QVector<Key>& keysFor(int column);
    // The key of a source row's value now, read from the source (not from the kept keys).
    Key readKey(int sourceRow, int column) const;
    // Whether each column reads the source column a rebuild would bind it to (a source's fields may come later).
    bool columnsBound() const;
    // Whether the kept keys of every group and sort column cover the rows.
    bool keysKept(int rows) const;
    // Display order of two source rows by the kept keys; equal keys keep the source order, as rebuild's stable sort.
    bool before(int a, int b) const;
    // The node whose rows hold a display position.
    int leafAt(int position) const;
    // A posted row moved to where a rebuild would put it, by its keys alone; a rebuild when the row is not named,
    // the kept keys are incomplete or a group key changed (a group may come or go).
    void placePostedRow(int row);
    // A row inserted into the source of an ungrouped grid, put in its place; false when the grid needs a rebuild.
    bool placeInsertedRow(int row);
    // The group rows above a leaf show its first row's value, which a write may have changed.
    void announceGroupRows(int leaf);
    int childNode(const QModelIndex& index) const;
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    // Every row's values may have changed.
    void announceAllChanged();
    void sourceRowsShifted(int first, int count);
    void invalidateKeys() { m_keys.clear(); }

    const QList<GridColumn*>* m_columns;
    QPointer<QAbstractItemModel> m_source;
    QVector<int> m_sourceColumn;
    QVector<int> m_order;
    QVector<int> m_position;
    QVector<Node> m_nodes;
    QVector<int> m_leafNodes;
    QVector<SortKey> m_groupKeys;
    QVector<SortKey> m_sortKeys;
    // Node-based: rebuild holds references to several columns' keys while it adds more. Kept after a rebuild: they
    // are the values the rows were placed by, so a posted row is placed again by reading its own keys only.
    std::map<int, QVector<Key>> m_keys;
    // The source announces its writes (rowsPosted): a value changed without one does not move its row, so the kept
    // keys stay valid through changes of values. Other sources' changes drop them.
    bool m_sourceTellsPosts = false;
    QColor m_groupColor;
    bool m_editable = false;
    // The rows inserted (count > 0) or removed (count < 0) by the change being handled.
    int m_shiftFirst = 0;
    int m_shiftCount = 0;
    // Given by the source just before a reset; used while that reset is handled.
    QVector<int> m_rowNow;
    int m_currentNow = -1;
    bool m_remapPending = false;
    bool m_remapping = false;
    bool m_plainReset = false;
    QStringList m_mimeTypes;
    std::function<QMimeData*()> m_mimeBuilder;
};

} // namespace vm
