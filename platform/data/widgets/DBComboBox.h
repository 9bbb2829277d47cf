#pragma once

#include "platform/data/FieldLink.h"

#include <QComboBox>

namespace vm {

class DataSource;

// A field chosen from the combo's items (or typed, when the combo is editable); the item text is the value.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }

private:
    void load();
    void store(const QVariant& value);

    FieldLink m_link;
    bool m_listChanging = false;
};

} // namespace vm
