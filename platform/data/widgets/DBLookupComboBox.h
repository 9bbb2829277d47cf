#pragma once

#include "platform/data/FieldLink.h"

#include <QComboBox>
#include <QPointer>

namespace vm {

class DataSource;
class Dataset;

// A key field chosen by name from another dataset (listSource): the list shows listField of its rows, choosing
// one writes that row's keyField into the bound field. Esc clears the field to NULL when clearOnEscape is on.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    void setListSource(DataSource* source);
    void setKeyField(const QString& name);
    void setListField(const QString& name);
    void setClearOnEscape(bool on) { m_clearOnEscape = on; }
    FieldLink* link() { return &m_link; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fillList();
    void load();
    void chosen(int index);

    FieldLink m_link;
    QPointer<DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
    bool m_clearOnEscape = false;
};

} // namespace vm
