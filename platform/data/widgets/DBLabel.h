#pragma once

#include "platform/data/FieldLink.h"

#include <QLabel>

namespace vm {

class DataSource;

// Shows a field's text (captions read from a caption row, for instance).
class DBLabel : public QLabel {
    Q_OBJECT
public:
    explicit DBLabel(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }

private:
    FieldLink m_link;
};

} // namespace vm
