#pragma once

#include "platform/data/Dataset.h"

namespace vm {

// An in-memory table with the interface of Dataset: fields are defined before open, rows live until close.
class MemData : public Dataset {
    Q_OBJECT
public:
    explicit MemData(QObject* parent = nullptr);

    // Defined while closed.
    void addField(const QString& name, FieldType type, int size = 0);

protected:
    QueryResult fetch() override;
    QVariant applyInsert(const QString& table, const QStringList& columns, const QVariantList& values,
                         const Field* keyField) override;
    void applyUpdate(const QString& table, const QStringList& columns, const QVariantList& values,
                     const QStringList& whereColumns, const QVariantList& whereValues) override;
    void applyDelete(const QString& table, const QStringList& whereColumns, const QVariantList& whereValues) override;
    QueryResult refetch(const QString& table, const QStringList& columns, const QString& keyColumn,
                        const QVariant& key) override;

private:
    QList<ColumnInfo> m_definitions;
};

} // namespace vm
