#include "platform/report/DBPipeline.h"

#include "platform/data/Field.h"

namespace vm::report {

DBPipeline::DBPipeline(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

void DBPipeline::setDataSource(vm::DataSource* source) {
    if (m_source == source)
        return;
    m_source = source;
    emit dataSourceChanged();
}

vm::Dataset* DBPipeline::dataset() const {
    vm::Dataset* d = m_source ? m_source->dataset() : nullptr;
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

} // namespace vm::report
