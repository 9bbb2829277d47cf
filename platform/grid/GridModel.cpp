/*
 * Presents a flat source model to the grid's views as a sorted and optionally grouped tree.
 * rebuild sorts an order of source rows by cached keys, group columns first, and cuts it into
 * nested runs of equal group keys, the nodes; a group row is a child node, a data row is a
 * position inside a leaf node, and each index carries its parent node in its internal id. m_order
 * maps positions to source rows and m_position maps back, and the two must stay inverse. Source
 * signals either place one inserted or posted row without a reset, or emit sourceRowsChanged so
 * the grid rebuilds, while rowAfterChange maps old source rows to new ones.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridColumn.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Gbk.h"

#include <QDate>
#include <QDateTime>
#include <QMetaMethod>

#include <algorithm>
#include <utility>

namespace vm {

namespace {
// An index carries its parent's node in its internal id, spread over all bits by an odd multiplier: QModelIndex
// hashes row plus id, and the tree view keeps a persistent index per row, so ids that differ only in high bits
// (or small ids) would pile a grouped view's rows into a few hash buckets.
constexpr quint64 Spread = 0x9E3779B97F4A7C15ULL;
// Newton's step for the inverse modulo 2^64: an odd k is its own inverse modulo 8, and each step
// doubles the correct low bits, so six steps give 3 × 64 = 192 bits, more than the 64 needed.
constexpr quint64 inverseOf(quint64 k) {
    quint64 inv = k;
    for (int i = 0; i < 6; ++i)
        inv *= 2 - k * inv;
    return inv;
}
constexpr quint64 Unspread = inverseOf(Spread);
// Because arithmetic wraps modulo 2^64, multiplying by Spread and then by Unspread gives back the
// node, so nodeOf(packNode(n)) is n for any node id.
static_assert(Spread * Unspread == 1);

quintptr packNode(int node) {
    return quintptr(quint64(node) * Spread);
}
int nodeOf(const QModelIndex& index) {
    return int(quint64(index.internalId()) * Unspread);
}
} // namespace

GridModel::GridModel(const QList<GridColumn*>* columns, QObject* parent)
    : QAbstractItemModel(parent), m_columns(columns) {
    // A root node exists from the start, so index, rowCount and parent have a node 0 before the
    // first rebuild.
    m_nodes.resize(1);
}

void GridModel::setSourceModel(QAbstractItemModel* model) {
    // Old connections go first so a replaced model's signals no longer reach this one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    // Cleared until the new model shows a rowsPosted signal; until then every data change drops
    // the cached keys.
    m_sourceTellsPosts = false;
    invalidateKeys();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            // A reset flagged as pending remap is handled as a remap, with rowAfterChange reading
            // m_rowNow; any other reset is a plain one. Both flags hold only while
            // sourceRowsChanged is being handled, and the map is emptied afterwards.
            m_remapping = std::exchange(m_remapPending, false);
            m_plainReset = !m_remapping;
            emit sourceRowsChanged();
            m_remapping = false;
            m_plainReset = false;
            m_rowNow.clear();
        });
        // Found by name: the grid works on any model, and only some tell how their rows moved.
        const QMetaObject* meta = model->metaObject();
        const int remapped = meta->indexOfSignal(QMetaObject::normalizedSignature("rowsRemapped(QVector<int>,int)"));
        if (remapped >= 0) {
            connect(model, meta->method(remapped), this,
                    metaObject()->method(metaObject()->indexOfMethod("sourceRowsRemapped(QList<int>,int)")));
        }
        const int posted = meta->indexOfSignal("rowsPosted(int)");
        if (posted >= 0) {
            // Set only for a model with rowsPosted, so sourceDataChanged keeps the cached keys for
            // it.
            m_sourceTellsPosts = true;
            connect(model, meta->method(posted), this,
                    metaObject()->method(metaObject()->indexOfMethod("sourceRowsPosted(int)")));
        }
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { sourceRowsShifted(first, last - first + 1); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { sourceRowsShifted(first, first - last - 1); });
        connect(model, &QAbstractItemModel::rowsMoved, this, &GridModel::sourceRowsChanged);
        connect(model, &QAbstractItemModel::layoutChanged, this, &GridModel::sourceRowsChanged);
        connect(model, &QAbstractItemModel::columnsInserted, this, &GridModel::sourceRowsChanged);
        connect(model, &QAbstractItemModel::columnsRemoved, this, &GridModel::sourceRowsChanged);
        connect(model, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
        connect(model, &QObject::destroyed, this, &GridModel::sourceRowsChanged);
    }
    bindColumns();
}

void GridModel::sourceRowsShifted(int first, int count) {
    // A single inserted row may be placed in the current order without a reset; anything else goes
    // through sourceRowsChanged.
    if (count == 1 && placeInsertedRow(first))
        return;
    m_shiftFirst = first;
    m_shiftCount = count;
    emit sourceRowsChanged();
    // The shift applies only while sourceRowsChanged is handled; a zero count afterwards maps
    // every row to itself.
    m_shiftCount = 0;
}

// Maps a source row number from before the change to after it, or -1 for a row that is gone. After
// rows 2 to 4 are inserted (first 2, count 3) row 5 becomes 8; after rows 3 to 4 are removed
// (count -2) rows 3 and 4 give -1 and row 6 gives 4.
int GridModel::rowAfterChange(int sourceRow) const {
    if (m_remapping)
        return m_rowNow.value(sourceRow, -1);
    if (sourceRow < m_shiftFirst)
        return sourceRow;
    if (m_shiftCount >= 0)
        return sourceRow + m_shiftCount;
    return sourceRow < m_shiftFirst - m_shiftCount ? -1 : sourceRow + m_shiftCount;
}

// Matches a field to a source column by its FieldNameRole header, or by its display header when
// that is empty, ignoring case; -1 when nothing matches or there is no source.
int GridModel::sourceColumnOf(const QString& field) const {
    if (!m_source)
        return -1;
    const int n = m_source->columnCount();
    for (int c = 0; c < n; ++c) {
        QString name = m_source->headerData(c, Qt::Horizontal, FieldNameRole).toString();
        if (name.isEmpty())
            name = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

void GridModel::bindColumns() {
    m_sourceColumn.clear();
    for (const GridColumn* c : *m_columns)
        m_sourceColumn.append(sourceColumnOf(c->fieldName()));
    // Cached keys were read through the old binding, so they no longer apply.
    invalidateKeys();
}

// Reduces a value to a sortable key of kind 0 (null or invalid), 1 (number) or 2 (text); compare
// orders kinds first, so nulls sort before numbers and numbers before text.
GridModel::Key GridModel::keyOf(const QVariant& value) {
    Key k;
    if (value.isNull() || !value.isValid())
        return k;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        k.kind = 1;
        k.number = value.toDouble();
        return k;
    case QMetaType::QDate:
        k.kind = 1;
        // Dates and date-times both become days on the Julian scale so the two compare with each
        // other; a date-time adds its time of day as a fraction.
        k.number = double(value.toDate().toJulianDay());
        return k;
    case QMetaType::QDateTime:
        k.kind = 1;
        k.number = double(value.toDateTime().toMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
        return k;
    default:
        break;
    }
    // GBK byte order puts Chinese text in pinyin order; ASCII letters fold as the database collation does.
    k.kind = 2;
    k.text = toGbk(value.toString());
    char* p = k.text.data();
    // For example "Abc" becomes "abc", while a two-byte GBK character stays whole because its
    // trail byte is skipped.
    for (qsizetype i = 0, n = k.text.size(); i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        if (b >= 0x80) {
            ++i; // a trail byte may look like a letter
            continue;
        }
        if (b >= 'A' && b <= 'Z')
            p[i] = char(b + 32);
    }
    return k;
}

int GridModel::compare(const Key& a, const Key& b) {
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 1)
        return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == 2) {
        const int c = a.text.compare(b.text);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return 0;
}

// Key vectors are cached per grid column and reused while their length matches the source's row
// count; otherwise the whole vector is read again. Equal length alone does not show the values are
// current, so data changes call invalidateKeys unless the source reports posts.
const QVector<GridModel::Key>& GridModel::keysFor(int column) {
    const int rows = m_source ? m_source->rowCount() : 0;
    auto it = m_keys.find(column);
    if (it != m_keys.end() && it->second.size() == rows)
        return it->second;
    QVector<Key> keys(rows);
    for (int r = 0; r < rows; ++r)
        keys[r] = readKey(r, column);
    // The returned reference points into m_keys; rebuild keeps such pointers while it sorts.
    QVector<Key>& stored = m_keys[column];
    stored = std::move(keys);
    return stored;
}

// An unbound column gives the null key, so it sorts as if every row were null.
GridModel::Key GridModel::readKey(int sourceRow, int column) const {
    const int sc = m_sourceColumn.value(column, -1);
    return sc >= 0 ? keyOf(m_source->data(m_source->index(sourceRow, sc), Qt::EditRole)) : Key();
}

// True only if each grid column is still bound to the source column its field names now; placing a
// single row needs this because it reads keys through the binding.
bool GridModel::columnsBound() const {
    if (m_sourceColumn.size() != m_columns->size())
        return false;
    for (int c = 0; c < m_columns->size(); ++c) {
        if (m_sourceColumn[c] != sourceColumnOf(m_columns->at(c)->fieldName()))
            return false;
    }
    return true;
}

// Every group and sort column must have keys for exactly rows rows before before() can index them.
bool GridModel::keysKept(int rows) const {
    for (const QVector<SortKey>* keys : {&m_groupKeys, &m_sortKeys}) {
        for (const SortKey& k : *keys) {
            const auto it = m_keys.find(k.column);
            if (it == m_keys.end() || it->second.size() != rows)
                return false;
        }
    }
    return true;
}

// Gives the same order as rebuild's stable sort: group keys, then sort keys, then the source row
// number, which stable_sort keeps for ties because it starts from the identity order. This makes
// it a strict total order, so partition_point finds a single place for a row.
bool GridModel::before(int a, int b) const {
    for (const QVector<SortKey>* keys : {&m_groupKeys, &m_sortKeys}) {
        for (const SortKey& k : *keys) {
            const QVector<Key>& kept = m_keys.at(k.column);
            const int c = compare(kept[a], kept[b]);
            if (c != 0)
                return k.descending ? c > 0 : c < 0;
        }
    }
    return a < b;
}

// Leaves are appended in position order, so m_leafNodes is sorted by begin and the leaf before the
// first one starting after position holds it. With leaves starting at 0, 4 and 9, position 5 falls
// in the one starting at 4.
int GridModel::leafAt(int position) const {
    if (m_leafNodes.isEmpty())
        return 0;
    const auto it = std::upper_bound(m_leafNodes.begin(), m_leafNodes.end(), position,
                                     [this](int p, int node) { return p < m_nodes[node].begin; });
    return *(it - 1);
}

void GridModel::placePostedRow(int row) {
    const int rows = m_source ? m_source->rowCount() : 0;
    // Any mismatch between the cached state and the source leads to a full rebuild instead of a
    // move.
    if (row < 0 || row >= rows || m_order.size() != rows || !keysKept(rows) || !columnsBound()) {
        emit sourceRowsChanged();
        return;
    }
    // A changed group key may start a group or empty one: the groups are built again.
    for (const SortKey& k : m_groupKeys) {
        if (compare(readKey(row, k.column), m_keys[k.column][row]) != 0) {
            emit sourceRowsChanged();
            return;
        }
    }
    bool changed = false;
    // Sort keys are refreshed in place, and changed records whether any of them differs.
    for (const SortKey& k : m_sortKeys) {
        Key now = readKey(row, k.column);
        Key& kept = m_keys[k.column][row];
        changed = changed || compare(now, kept) != 0;
        kept = std::move(now);
    }
    const int from = m_position[row];
    const int leaf = leafAt(from);
    const Node& n = m_nodes[leaf];
    int to = from;
    if (changed) {
        // The row's keys are the only ones that changed: the other rows of its group stay in order, and the row
        // goes before the first of them that does not come before it, on its left or else on its right.
        const auto comesFirst = [this, row](int other) { return before(other, row); };
        const auto order = m_order.cbegin();
        // For example, in a leaf of positions 0 to 4 with the row at 1: if the row still comes
        // after position 0, the right side is searched; a partition point at 4 means positions 2
        // and 3 come first, so to is 3.
        const auto left = std::partition_point(order + n.begin, order + from, comesFirst);
        to = left != order + from ? int(left - order)
                                  : int(std::partition_point(order + from + 1, order + n.end, comesFirst) - order) - 1;
    }
    const bool moved = to != from;
    if (moved) {
        emit rowAboutToBePlaced();
        // The move happens among the leaf's rows, under its group row or under the root.
        const QModelIndex parent = leaf == 0 ? QModelIndex() : createIndex(n.rowInParent, 0, packNode(n.parent));
        // Qt's destination is the row to insert before, counted before the move, so a move down
        // names the row after the target: moving from 1 to 3 passes 4.
        beginMoveRows(parent, from - n.begin, from - n.begin, parent, (to > from ? to + 1 : to) - n.begin);
        if (to > from)
            std::rotate(m_order.begin() + from, m_order.begin() + from + 1, m_order.begin() + to + 1);
        else
            std::rotate(m_order.begin() + to, m_order.begin() + from, m_order.begin() + from + 1);
        // Only positions between from and to changed, so only their entries in m_position are
        // rewritten.
        for (int p = std::min(from, to); p <= std::max(from, to); ++p)
            m_position[m_order[p]] = p;
        endMoveRows();
    }
    // Enclosing group rows are refreshed too, whether or not the row moved, since their text is
    // read from their rows.
    announceGroupRows(leaf);
    // false marks a posted row, where placeInsertedRow passes true; moved tells whether its
    // position changed.
    emit rowPlaced(row, false, moved);
}

bool GridModel::placeInsertedRow(int row) {
    const int rows = m_source ? m_source->rowCount() : 0;
    const int had = rows - 1;
    // Only an ungrouped grid takes an insert without a rebuild, and only if the order and keys
    // still describe the rows - 1 rows the source had before it.
    if (!m_groupKeys.isEmpty() || m_order.size() != had || row < 0 || row > had || !keysKept(had) || !columnsBound())
        return false;
    // The source rows from the new one on are numbered one higher now.
    for (auto& [column, keys] : m_keys)
        keys.insert(row, readKey(row, column));
    for (int& r : m_order) {
        if (r >= row)
            ++r;
    }
    // The new row goes before the first row not ordered before it; between equal keys the source
    // row number decides, as in rebuild.
    const int first = int(
        std::partition_point(m_order.cbegin(), m_order.cend(), [this, row](int other) { return before(other, row); }) -
        m_order.cbegin());
    emit rowAboutToBePlaced();
    beginInsertRows({}, first, first);
    m_order.insert(first, row);
    // Positions are rewritten in full, since every one from first on moved down by one.
    m_position.resize(rows);
    for (int p = 0; p < rows; ++p)
        m_position[m_order[p]] = p;
    // The root covers all rows; without this, sourceRow and indexOfSourceRow would miss the last
    // position.
    m_nodes[0].end = rows;
    endInsertRows();
    emit rowPlaced(row, true, true);
    return true;
}

void GridModel::announceGroupRows(int leaf) {
    // Walks from the leaf up to, but not including, the root, which has no group row.
    for (int node = leaf; node > 0; node = m_nodes[node].parent) {
        const Node& n = m_nodes[node];
        const QModelIndex group = createIndex(n.rowInParent, 0, packNode(n.parent));
        emit dataChanged(group, group.siblingAtColumn(columnCount() - 1));
    }
}

void GridModel::rebuild(const QVector<SortKey>& groupKeys, const QVector<SortKey>& sortKeys) {
    // Everything is rebuilt inside one reset: binding, keys, order, positions and the node tree.
    beginResetModel();
    // The source's columns may have come or gone (a dataset opened on another statement): bind again.
    bindColumns();
    m_groupKeys = groupKeys;
    m_sortKeys = sortKeys;
    // Rows may have changed since the keys were read.
    invalidateKeys();
    const int rows = m_source ? m_source->rowCount() : 0;
    m_order.resize(rows);
    for (int r = 0; r < rows; ++r)
        m_order[r] = r;

    struct Level {
        const QVector<Key>* keys;
        bool descending;
    };
    QVector<Level> levels;
    for (const SortKey& k : groupKeys)
        levels.append({&keysFor(k.column), k.descending});
    const int groupLevels = int(levels.size());
    for (const SortKey& k : sortKeys)
        levels.append({&keysFor(k.column), k.descending});
    if (!levels.isEmpty()) {
        // With no levels the identity order stands. Returning false on ties keeps equal rows in
        // source order, as before() expects.
        std::stable_sort(m_order.begin(), m_order.end(), [&levels](int a, int b) {
            for (const Level& l : levels) {
                const int c = compare((*l.keys)[a], (*l.keys)[b]);
                if (c != 0)
                    return l.descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    m_position.resize(rows);
    for (int i = 0; i < rows; ++i)
        m_position[m_order[i]] = i;

    m_nodes.clear();
    m_leafNodes.clear();
    // Node 0, the root, spans every position.
    m_nodes.append(Node{-1, -1, 0, rows, 0, {}});
    // Split each node of a level into runs of equal keys, level by level.
    QVector<int> current{0};
    // Group keys sort first, so within a parent equal keys are contiguous and one scan cuts them
    // into runs: keys a, a, b under the root give children covering positions 0 to 2 and 2 to 3.
    for (int level = 0; level < groupLevels; ++level) {
        const QVector<Key>& keys = *levels[level].keys;
        QVector<int> next;
        for (int parent : current) {
            const int begin = m_nodes[parent].begin;
            const int end = m_nodes[parent].end;
            int start = begin;
            while (start < end) {
                int stop = start + 1;
                while (stop < end && compare(keys[m_order[start]], keys[m_order[stop]]) == 0)
                    ++stop;
                Node n;
                n.parent = parent;
                n.level = level;
                n.begin = start;
                n.end = stop;
                n.rowInParent = int(m_nodes[parent].children.size());
                const int id = int(m_nodes.size());
                m_nodes.append(n);
                m_nodes[parent].children.append(id);
                next.append(id);
                start = stop;
            }
        }
        // After the last level, current holds the leaves in position order, which leafAt relies
        // on.
        current = next;
    }
    m_leafNodes = current;
    endResetModel();
}

// The index's internal id gives its parent node. If that node has children, the row picks a child
// group and the index is a group row; otherwise it is a data row and this gives -1.
int GridModel::childNode(const QModelIndex& index) const {
    const Node& parent = m_nodes[nodeOf(index)];
    if (parent.children.isEmpty())
        return -1;
    return parent.children.value(index.row(), -1);
}

bool GridModel::isGroupRow(const QModelIndex& index) const {
    return index.isValid() && childNode(index) >= 0;
}

int GridModel::sourceRow(const QModelIndex& index) const {
    if (!index.isValid() || childNode(index) >= 0)
        return -1;
    const Node& parent = m_nodes[nodeOf(index)];
    // A data row's position is its leaf's begin plus its row.
    const int pos = parent.begin + index.row();
    return pos < parent.end ? m_order[pos] : -1;
}

int GridModel::groupLevel(const QModelIndex& index) const {
    const int node = index.isValid() ? childNode(index) : -1;
    return node >= 0 ? m_nodes[node].level : -1;
}

int GridModel::groupRowCount(const QModelIndex& index) const {
    const int node = index.isValid() ? childNode(index) : -1;
    return node >= 0 ? m_nodes[node].end - m_nodes[node].begin : 0;
}

// Finds the row's leaf with the same search as leafAt; with no leaves, node 0 is used.
QModelIndex GridModel::indexOfSourceRow(int sourceRow, int column) const {
    if (sourceRow < 0 || sourceRow >= m_position.size())
        return {};
    const int pos = m_position[sourceRow];
    int parent = 0;
    if (!m_leafNodes.isEmpty()) {
        auto it = std::upper_bound(m_leafNodes.begin(), m_leafNodes.end(), pos,
                                   [this](int p, int node) { return p < m_nodes[node].begin; });
        parent = *(it - 1);
    }
    return createIndex(pos - m_nodes[parent].begin, column, packNode(parent));
}

// Joins the group values from the top level down, each followed by a 0x1F character, so a group B
// inside a group A gives "A\x1FB\x1F"; a data row gives an empty string.
QString GridModel::groupPath(const QModelIndex& index) const {
    int node = index.isValid() ? childNode(index) : -1;
    QString path;
    while (node > 0) {
        const Node& n = m_nodes[node];
        // A group's value is read from its first row, since all its rows share it.
        path.prepend(displayText(m_order[n.begin], m_groupKeys[n.level].column) + QChar(0x1F));
        node = n.parent;
    }
    return path;
}

QVector<QModelIndex> GridModel::groupRows(int level) const {
    QVector<QModelIndex> rows;
    // Node 0 is the root and has no group row, so the scan starts at 1.
    for (int id = 1; id < m_nodes.size(); ++id) {
        const Node& n = m_nodes[id];
        if (n.level == level)
            rows.append(createIndex(n.rowInParent, 0, packNode(n.parent)));
    }
    return rows;
}

QVariant GridModel::sourceValue(int sourceRow, int column, int role) const {
    const int sc = m_sourceColumn.value(column, -1);
    if (!m_source || sc < 0 || sourceRow < 0)
        return {};
    return m_source->data(m_source->index(sourceRow, sc), role);
}

QString GridModel::textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDate:
        return DateFormats::formatDate(value.toDate());
    case QMetaType::QDateTime:
        return DateFormats::formatDateTime(value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QString GridModel::displayText(int sourceRow, int column) const {
    const GridColumn* c = m_columns->value(column);
    QString text = textOf(sourceValue(sourceRow, column, Qt::DisplayRole));
    if (c && c->isBlob()) {
        // A memo shows on one line.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.remove(QLatin1Char('\r'));
    }
    return text;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    int node = 0;
    if (parent.isValid()) {
        // Only a group row has children, so an index under a data row is refused.
        node = childNode(parent);
        if (node < 0)
            return {};
    }
    if (row >= rowCount(parent))
        return {};
    return createIndex(row, column, packNode(node));
}

QModelIndex GridModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const int node = nodeOf(child);
    if (node == 0)
        return {};
    const Node& n = m_nodes[node];
    return createIndex(n.rowInParent, 0, packNode(n.parent));
}

int GridModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, as tree views expect.
    if (parent.column() > 0)
        return 0;
    int node = 0;
    if (parent.isValid()) {
        node = childNode(parent);
        if (node < 0)
            return 0;
    }
    const Node& n = m_nodes[node];
    // A node with child groups counts them; a leaf counts its data rows.
    return n.children.isEmpty() ? n.end - n.begin : int(n.children.size());
}

int GridModel::columnCount(const QModelIndex&) const {
    return int(m_columns->size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int node = childNode(index);
    if (node >= 0) {
        const Node& n = m_nodes[node];
        switch (role) {
        case Qt::DisplayRole: {
            const int column = m_groupKeys[n.level].column;
            // Group rows read as caption, value and member count, such as "Kind : A (3)".
            return QStringLiteral("%1 : %2 (%3)")
                .arg(m_columns->at(column)->caption(), displayText(m_order[n.begin], column))
                .arg(n.end - n.begin);
        }
        case Qt::BackgroundRole:
            return m_groupColor.isValid() ? QVariant(m_groupColor) : QVariant();
        default:
            return {};
        }
    }
    const int row = sourceRow(index);
    const GridColumn* c = m_columns->at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A check box column shows only its check, no text.
        return c->isCheckBox() ? QVariant() : QVariant(displayText(row, index.column()));
    case Qt::CheckStateRole:
        if (!c->isCheckBox())
            return {};
        // Checked only when the source value's text equals the column's on value; anything else,
        // null included, is unchecked.
        return sourceValue(row, index.column()).toString() == c->checkOnValue() ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(c->alignment() | Qt::AlignVCenter);
    default:
        return sourceValue(row, index.column(), role);
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int row = sourceRow(index);
    const int sc = m_sourceColumn.value(index.column(), -1);
    // Group rows (row -1), unbound columns and a model not set editable refuse edits.
    if (!m_editable || row < 0 || sc < 0 || !m_source)
        return false;
    const GridColumn* c = m_columns->at(index.column());
    if (role == Qt::CheckStateRole && c->isCheckBox()) {
        const bool on = value.toInt() == Qt::Checked;
        // The check state is stored as the column's on or off value.
        return m_source->setData(m_source->index(row, sc), on ? c->checkOnValue() : c->checkOffValue(), Qt::EditRole);
    }
    if (role != Qt::EditRole)
        return false;
    if (c->isLookup()) {
        // A lookup writes the chosen key, which the delegate sends as the combo's item data, to
        // the key field and not to the shown column.
        const int key = sourceColumnOf(c->lookupKeyField());
        return key >= 0 && m_source->setData(m_source->index(row, key), value, role);
    }
    return m_source->setData(m_source->index(row, sc), value, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns->at(section)->caption();
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Group rows can be selected and dragged but never edited.
    if (childNode(index) >= 0)
        return f;
    const int sc = m_sourceColumn.value(index.column(), -1);
    const GridColumn* c = m_columns->at(index.column());
    if (m_editable && sc >= 0 && m_source && !c->isReadOnly()) {
        // A lookup column is as editable as its key field.
        const int edited = c->isLookup() ? sourceColumnOf(c->lookupKeyField()) : sc;
        const Qt::ItemFlags sf =
            edited < 0 ? Qt::NoItemFlags : m_source->flags(m_source->index(sourceRow(index), edited));
        if (sf & Qt::ItemIsEditable)
            f |= c->isCheckBox() ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

QMimeData* GridModel::mimeData(const QModelIndexList& indexes) const {
    // When a builder is set it supplies the data whatever indexes are dragged.
    return m_mimeBuilder ? m_mimeBuilder() : QAbstractItemModel::mimeData(indexes);
}

void GridModel::columnChanged(int column) {
    // Covers the rows directly under the root.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridModel::announceAllChanged() {
    const int lastColumn = columnCount() - 1;
    if (lastColumn < 0)
        return;
    // One range per parent: the rows of a range share their parent.
    for (int id = 0; id < m_nodes.size(); ++id) {
        const Node& n = m_nodes[id];
        // Counted as in rowCount: child groups for a group node, data rows for a leaf.
        const int rows = n.children.isEmpty() ? n.end - n.begin : int(n.children.size());
        if (rows == 0)
            continue;
        const QModelIndex parent = id == 0 ? QModelIndex() : createIndex(n.rowInParent, 0, packNode(n.parent));
        emit dataChanged(index(0, 0, parent), index(rows - 1, lastColumn, parent));
    }
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // Changed values may change sort keys; without posts to update them, the whole cache is
    // dropped and read again on next use.
    if (!m_sourceTellsPosts)
        invalidateKeys();
    if (!topLeft.isValid())
        return;
    const int first = topLeft.row();
    const int last = bottomRight.row();
    if (last - first > 1000) {
        // Values changed, nothing moved: a layout change here would make the headers hide their hidden sections
        // again, and each of those resizes reads to the grid as a column dragged to nothing.
        announceAllChanged();
        return;
    }
    // Each source row is mapped to where it shows now, one signal per row because rows of one
    // range may lie in different groups; rows 5 to 7 give three signals.
    for (int r = first; r <= last && r < m_position.size(); ++r) {
        const QModelIndex left = indexOfSourceRow(r, 0);
        emit dataChanged(left, left.siblingAtColumn(columnCount() - 1));
    }
}

} // namespace vm
