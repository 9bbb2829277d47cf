#pragma once

#include "platform/data/DataSource.h"
#include "platform/data/FieldType.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

namespace vm::report {

// The rows a report prints, read from the dataset of a data source that can be switched. Reading never moves the
// dataset's cursor; a closed dataset gives no rows.
class DBPipeline : public QObject {
    Q_OBJECT
public:
    explicit DBPipeline(const QString& name, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    vm::DataSource* dataSource() const { return m_source; }
    void setDataSource(vm::DataSource* source);

    QStringList fieldNames() const;
    bool hasField(const QString& field) const;
    int rowCount() const;
    // The field's value in row (0-based) as the field gives it as text; empty for an unknown field or row.
    QString text(int row, const QString& field) const;
    QVariant value(int row, const QString& field) const;
    // Text for an unknown field.
    vm::FieldType fieldType(const QString& field) const;

    // The same by the field's index, for reading many rows: -1 for an unknown field.
    int fieldIndex(const QString& field) const;
    QVariant value(int row, int index) const;
    vm::FieldType fieldType(int index) const;

signals:
    void dataSourceChanged();

private:
    vm::Dataset* dataset() const;

    QPointer<vm::DataSource> m_source;
    mutable QHash<QString, int> m_indexes; // checked against the field's name at every use
};

} // namespace vm::report
