/*
 * A Dataset whose fetch yields only the columns defined by addField and no rows. Its insert,
 * update, delete and refetch hooks do nothing, so rows exist only in the dataset's own store until
 * it closes.
 */
#include "platform/data/MemData.h"

#include "platform/data/DbError.h"

namespace vm {

MemData::MemData(QObject* parent) : Dataset(parent) {}

void MemData::addField(const QString& name, FieldType type, int size) {
    if (isActive())
        throw DbError(QStringLiteral("%1: fields are defined while the table is closed").arg(objectName()));
    ColumnInfo c;
    c.name = name;
    c.origin = name;
    c.type = type;
    c.size = size;
    c.table = QStringLiteral("memory");
    m_definitions.append(c);
}

QueryResult MemData::fetch() {
    // No rows, so each open starts empty.
    return QueryResult{m_definitions, {}};
}

QVariant MemData::applyInsert(const QString&, const QStringList&, const QVariantList&, const Field*) {
    return {};
}

void MemData::applyUpdate(const QString&, const QStringList&, const QVariantList&, const QStringList&,
                          const QVariantList&) {}

void MemData::applyDelete(const QString&, const QStringList&, const QVariantList&) {}

QueryResult MemData::refetch(const QString&, const QStringList&, const QString&, const QVariant&) {
    return {};
}

} // namespace vm
