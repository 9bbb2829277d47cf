#include "platform/data/DatasetModel.h"

#include "platform/data/Dataset.h"

#include <utility>

namespace vm {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), m_dataset(dataset) {
    connect(dataset, &Dataset::aboutToReset, this, [this] {
        // A reset tells the views everything: what was held back goes with it.
        m_holding = false;
        m_postedWhileDisabled = false;
        m_readWhileDisabled = m_dataset->controlsDisabled();
        m_origin.clear();
        beginResetModel();
    });
    connect(dataset, &Dataset::reset, this, &DatasetModel::endResetModel);
    connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        if (holding()) {
            m_origin.insert(row, -1);
            return;
        }
        m_announcing = true;
        beginInsertRows({}, row, row);
    });
    connect(dataset, &Dataset::rowInserted, this, [this] {
        if (std::exchange(m_announcing, false))
            endInsertRows();
    });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        if (holding()) {
            m_origin.remove(row);
            return;
        }
        m_announcing = true;
        beginRemoveRows({}, row, row);
    });
    connect(dataset, &Dataset::rowRemoved, this, [this] {
        if (std::exchange(m_announcing, false))
            endRemoveRows();
    });
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::rowChanged);
    connect(dataset, &Dataset::controlsRefresh, this, [this] {
        const bool posted = std::exchange(m_postedWhileDisabled, false);
        const bool read = std::exchange(m_readWhileDisabled, false);
        if (m_holding) {
            release();
            return;
        }
        if (rowCount() > 0 && columnCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        if (posted)
            emit rowsPosted(-1);
        // After an open the views stand on the new current row alone; after a move (a locate, a walk that did not
        // come back) on the row the cursor reached. A print or an export that left the cursor where it was leaves
        // the user's selection, a group row included, alone.
        const int row = m_dataset->currentRow();
        if (read)
            emit currentRowChanged(row);
        else if (row != m_dataset->currentRowWhenDisabled())
            emit currentRowChanged(row, true);
    });
    connect(dataset, &Dataset::afterScroll, this, [this] {
        if (!m_dataset->controlsDisabled())
            emit currentRowChanged(m_dataset->currentRow());
    });
    connect(dataset, &Dataset::afterPost, this, [this] {
        if (m_dataset->controlsDisabled())
            m_postedWhileDisabled = true;
        else
            emit rowsPosted(m_dataset->currentRow());
    });
}

bool DatasetModel::holding() {
    if (m_holding)
        return true;
    if (!m_dataset->controlsDisabled() || !m_dataset->isActive())
        return false;
    m_holding = true;
    m_heldRows = m_dataset->rowCount();
    m_origin.resize(m_heldRows);
    for (int r = 0; r < m_heldRows; ++r)
        m_origin[r] = r;
    return true;
}

void DatasetModel::release() {
    QVector<int> rowNow(m_heldRows, -1);
    for (int r = 0; r < m_origin.size(); ++r) {
        if (m_origin[r] >= 0)
            rowNow[m_origin[r]] = r;
    }
    emit rowsRemapped(rowNow, m_dataset->currentRow());
    beginResetModel();
    m_holding = false;
    m_origin.clear();
    m_origin.squeeze();
    endResetModel();
}

void DatasetModel::rowChanged(int row) {
    // Values changed while the controls are disabled reach the views with the refresh that enables them.
    if (m_holding || m_dataset->controlsDisabled())
        return;
    // Calculated and lookup columns may change with any field, so the whole row is announced.
    if (row >= 0 && row < rowCount() && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DatasetModel::columnOf(const QString& fieldName) const {
    Field* f = m_dataset ? m_dataset->findField(fieldName) : nullptr;
    return f ? f->index() : -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_holding ? m_heldRows : m_dataset->rowCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_dataset || !m_dataset->isActive())
        return 0;
    return m_dataset->fieldCount();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // While changes are held back the views may still paint rows the dataset no longer has.
    if (!index.isValid() || index.row() >= rowCount() || index.row() >= m_dataset->rowCount() ||
        index.column() >= columnCount())
        return {};
    const Field* f = m_dataset->field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Field::toText(m_dataset->valueAt(index.row(), index.column()), f->dataType());
    case Qt::EditRole:
        return m_dataset->valueAt(index.row(), index.column());
    case IsNullRole:
        return m_dataset->valueAt(index.row(), index.column()).isNull();
    case FieldNameRole:
        return f->fieldName();
    default:
        return {};
    }
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < columnCount()) {
        const Field* field = m_dataset->field(index.column());
        if (field->kind() == Field::Kind::Data && !field->isReadOnly())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rowCount())
        return false;
    m_lastError.clear();
    try {
        int row = index.row();
        if (row != m_dataset->currentRow()) {
            // Leaving an untouched new row drops it, and the rows after it move up by one.
            if (m_dataset->state() == Dataset::State::Insert && !m_dataset->isModified() &&
                row > m_dataset->currentRow())
                --row;
            m_dataset->setRecNo(row + 1);
        }
        m_dataset->edit();
        m_dataset->field(index.column())->setValue(value);
        return true;
    } catch (const std::runtime_error& e) {
        m_lastError = QString::fromStdString(e.what());
        return false;
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Field* f = m_dataset->field(section);
    if (role == Qt::DisplayRole)
        return f->displayLabel();
    if (role == FieldNameRole)
        return f->fieldName();
    return {};
}

} // namespace vm
