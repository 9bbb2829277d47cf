#pragma once

#include "platform/data/FieldLink.h"

#include <QLineEdit>

namespace vm {

class DataSource;

// One-line edit of a field. Whatever puts text into it (typing, a completer, code, the accessibility interface),
// the field holds what it shows: text fields are held within the column's GBK byte length, other fields are
// written as soon as the text converts (a text that does not is reported when editing ends).
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    FieldLink* link() { return &m_link; }
    // A limit below the column's (0: the column's alone).
    void setMaxBytes(int bytes) { m_maxBytes = bytes; }

private:
    void load();
    void changed(const QString& text);
    void finished();
    int byteLimit() const;

    FieldLink m_link;
    int m_maxBytes = 0;
    bool m_pending = false;
};

} // namespace vm
