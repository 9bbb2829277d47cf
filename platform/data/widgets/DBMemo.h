#pragma once

#include "platform/data/FieldLink.h"

#include <QPlainTextEdit>

namespace vm {

class DataSource;

// Several-line text of a field, written whatever puts it there and held within the column's GBK byte length.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }
    // A limit below the column's (0: the column's alone).
    void setMaxBytes(int bytes) { m_maxBytes = bytes; }

private:
    void load();
    void changed();

    FieldLink m_link;
    bool m_loading = false;
    int m_maxBytes = 0;
};

} // namespace vm
