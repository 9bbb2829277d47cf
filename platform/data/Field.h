#pragma once

#include "platform/data/FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vm {

class Dataset;

// One column of a dataset. Values are those of the dataset's current row (or of the row being calculated while its
// calculated fields are filled). NULL is kept apart from empty text: isNull() is true only for NULL.
class Field {
public:
    enum class Kind { Data, Calculated, Lookup };

    Field(Dataset* dataset, const QString& name, FieldType type, int size, Kind kind);

    Dataset* dataset() const { return m_dataset; }
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    Kind kind() const { return m_kind; }
    // The declared text length; edits keep text within this many GBK bytes. 0 for no limit.
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isKey() const { return m_key; }
    bool isAutoIncrement() const { return m_autoIncrement; }
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Lookup fields: keyFields of this dataset ("A;B") matched against lookupKeyFields of lookupDataset give
    // lookupResultField of the matching row.
    QString keyFields() const { return m_keyFields; }
    Dataset* lookupDataset() const { return m_lookupDataset; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }

    bool isNull() const;
    QVariant value() const;
    // "" for NULL; dates as "yyyy-MM-dd", date-times as "yyyy-MM-dd HH:mm:ss" (the time left out when it is 0:00).
    QString asString() const;
    // 0 for NULL; text that is not a number throws ConvertError.
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    // Setting a value needs the dataset in edit or insert state (or the field being calculated); text longer than
    // size() GBK bytes is cut. A null QVariant stores NULL.
    void setValue(const QVariant& value);
    void setAsString(const QString& text) { setValue(text); }
    void setAsInteger(int v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // The value converted to this field's type; throws DbError when it does not convert.
    QVariant convert(const QVariant& value) const;
    static QString toText(const QVariant& value, FieldType type);

private:
    friend class Dataset;
    Dataset* m_dataset;
    QString m_name;
    FieldType m_type;
    int m_size;
    Kind m_kind;
    int m_index = -1;  // position among the dataset's fields
    int m_column = -1; // data fields: column of the row store; others: slot of the calculated values
    bool m_key = false;
    bool m_autoIncrement = false;
    QString m_table;
    QString m_origin;
    QString m_label;
    bool m_visible = true;
    bool m_readOnly = false;
    QString m_keyFields;
    Dataset* m_lookupDataset = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

} // namespace vm
