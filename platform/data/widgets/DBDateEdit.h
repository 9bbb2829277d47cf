#pragma once

#include "platform/data/FieldLink.h"

#include <QDateEdit>

namespace vm {

class DataSource;

// A date field with a drop-down calendar. NULL shows as an empty box; Delete (or clearing the box) makes the field
// NULL again.
class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }
    bool isNull() const { return date() == minimumDate(); }
    void setNull();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
    void changed(const QDate& date);

    FieldLink m_link;
};

} // namespace vm
