/*
 * Binds a combo box to a key field looked up in another dataset. fillList rebuilds the items from
 * every row of the list source, showing the list field's text and keeping the key as item data. It
 * then calls load, which selects the item whose key text equals the bound field. Choosing an item
 * writes its key; no item writes an empty QVariant. The list is rebuilt when the source, key field
 * or list field changes, and when the source reports dataChanged or its dataset posts.
 */
#include "platform/data/widgets/DBLookupComboBox.h"

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DataControl.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace vm {

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBLookupComboBox::load);
    // Choosing, the arrow keys, the wheel and code all change the current item.
    connect(this, &QComboBox::currentIndexChanged, this, &DBLookupComboBox::chosen);
    // activated also fires when the item already current is picked again, which
    // currentIndexChanged does not, so the key is written again then.
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::chosen);
}

void DBLookupComboBox::setListSource(DataSource* source) {
    // Drops the old source's connections to this control so it no longer refills the list.
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        // The list follows the rows of its dataset, not its cursor.
        connect(source, &DataSource::dataChanged, this, &DBLookupComboBox::fillList);
        connect(source->dataset(), &Dataset::afterPost, this, &DBLookupComboBox::fillList);
    }
    fillList();
}

void DBLookupComboBox::setKeyField(const QString& name) {
    m_keyField = name;
    fillList();
}

void DBLookupComboBox::setListField(const QString& name) {
    m_listField = name;
    fillList();
}

void DBLookupComboBox::fillList() {
    // Blocked so that clearing and refilling doesn't write the field through chosen.
    const QSignalBlocker block(this);
    clear();
    Dataset* ds = m_listSource ? m_listSource->dataset() : nullptr;
    // Both fields must exist in an active dataset; otherwise the list stays empty and load shows
    // no item.
    Field* key = ds && ds->isActive() ? ds->findField(m_keyField) : nullptr;
    Field* shown = ds && ds->isActive() ? ds->findField(m_listField) : nullptr;
    if (key && shown) {
        for (int row = 0; row < ds->rowCount(); ++row)
            addItem(Field::toText(ds->valueAt(row, shown->index()), shown->dataType()), ds->valueAt(row, key->index()));
    }
    load();
}

void DBLookupComboBox::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    if (!f || f->isNull()) {
        setCurrentIndex(-1);
        return;
    }
    const QString want = f->asString();
    for (int i = 0; i < count(); ++i) {
        // Compared as text, so a field holding 7 matches an item whose key is 7 in any numeric
        // type.
        if (itemData(i).toString() == want) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

void DBLookupComboBox::chosen(int index) {
    if (!m_link.field())
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
    writeOrReport(this, m_link, index >= 0 ? itemData(index) : QVariant());
}

void DBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    if (m_clearOnEscape && event->key() == Qt::Key_Escape && m_link.field() && m_link.canWrite()) {
        // The selection is cleared only when writeOrReport returns true; otherwise the item shown
        // stays.
        if (writeOrReport(this, m_link, QVariant()))
            setCurrentIndex(-1);
        return;
    }
    QComboBox::keyPressEvent(event);
}

} // namespace vm
