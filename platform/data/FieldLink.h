#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include "platform/data/DataSource.h"

namespace vm {

class Field;

// What a data-aware control holds: a data source and a field name. It tells the control when to show the field's
// value again, and writes the control's value into the current row (putting the dataset into edit state first).
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    // The field of the open dataset, or nullptr.
    Field* field() const;
    QVariant value() const;
    bool canWrite() const;
    // A control that only shows the field: it never writes, whatever the dataset's state.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    // Throws DbError (or ConvertError) when the value cannot be written.
    void write(const QVariant& value);

signals:
    // Show the field's value again.
    void refresh();

private:
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
    bool m_readOnly = false;
};

} // namespace vm
