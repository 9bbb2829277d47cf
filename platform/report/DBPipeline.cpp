/*
 * Reads report rows by field name or by field index from whatever dataset the current data source
 * holds. The dataset is fetched again on every call, so switching the source or closing the
 * dataset takes effect at once. Row reads go through dataset(), which yields null for an inactive
 * dataset. Field queries (names, types, hasField, fieldIndex) ask the source's dataset directly,
 * so they still answer for a closed one. fieldIndex caches name-to-index lookups in m_indexes and
 * checks each cached entry against the dataset before using it.
 */
#include "platform/report/DBPipeline.h"

#include "platform/data/Field.h"

namespace vm::report {

DBPipeline::DBPipeline(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

void DBPipeline::setDataSource(vm::DataSource* source) {
    // Returning early for the same source keeps dataSourceChanged from firing when nothing
    // changed.
    if (m_source == source)
        return;
    m_source = source;
    emit dataSourceChanged();
}

vm::Dataset* DBPipeline::dataset() const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    // Null both when there is no source or dataset and when the dataset is not active, which makes
    // rowCount 0 and every row read empty for a closed dataset.
    return d && d->isActive() ? d : nullptr;
}

QStringList DBPipeline::fieldNames() const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    return d ? d->fieldNames() : QStringList();
}

bool DBPipeline::hasField(const QString& field) const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    return d && d->findField(field);
}

int DBPipeline::rowCount() const {
    vm::Dataset* d = dataset();
    return d ? d->rowCount() : 0;
}

QVariant DBPipeline::value(int row, const QString& field) const {
    vm::Dataset* d = dataset();
    if (!d || row < 0 || row >= d->rowCount())
        return {};
    vm::Field* f = d->findField(field);
    return f ? d->valueAt(row, f->index()) : QVariant();
}

QString DBPipeline::text(int row, const QString& field) const {
    vm::Dataset* d = dataset();
    if (!d || row < 0 || row >= d->rowCount())
        return {};
    vm::Field* f = d->findField(field);
    return f ? vm::Field::toText(d->valueAt(row, f->index()), f->dataType()) : QString();
}

vm::FieldType DBPipeline::fieldType(const QString& field) const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    vm::Field* f = d ? d->findField(field) : nullptr;
    return f ? f->dataType() : vm::FieldType::Text;
}

int DBPipeline::fieldIndex(const QString& field) const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    if (!d)
        return -1;
    const int cached = m_indexes.value(field, -1);
    // A cached index is reused only while it is in range and still names the same field, compared
    // case-insensitively. If the dataset reopens with its columns in another order, the stale
    // entry fails this check, is looked up again and is overwritten below.
    if (cached >= 0 && cached < d->fieldCount() && !d->field(cached)->fieldName().compare(field, Qt::CaseInsensitive))
        return cached;
    vm::Field* f = d->findField(field);
    if (!f)
        return -1;
    m_indexes.insert(field, f->index());
    return f->index();
}

QVariant DBPipeline::value(int row, int index) const {
    vm::Dataset* d = dataset();
    if (!d || index < 0 || index >= d->fieldCount() || row < 0 || row >= d->rowCount())
        return {};
    return d->valueAt(row, index);
}

vm::FieldType DBPipeline::fieldType(int index) const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
    // An out-of-range index and a missing dataset both fall back to Text, as the name overload
    // does for an unknown field.
    return d && index >= 0 && index < d->fieldCount() ? d->field(index)->dataType() : vm::FieldType::Text;
}

} // namespace vm::report
