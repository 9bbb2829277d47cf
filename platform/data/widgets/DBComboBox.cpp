/*
 * Binds a combo box to a field whose value is the item text. A non-editable combo writes the
 * chosen item's text, and an editable one writes its edit text. load sets both from the field with
 * signals blocked. While the list model inserts, removes or resets rows, m_listChanging stops the
 * index moves this causes from being written. The field's value is reloaded once the list settles.
 */
#include "platform/data/widgets/DBComboBox.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace vm {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBComboBox::load);
    // Whatever changes what is shown (typing, choosing, code, the accessibility interface) writes it.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An editable combo is written from editTextChanged alone, so a matching item becoming
        // current is not written a second time.
        if (!isEditable())
            store(index < 0 ? QVariant() : QVariant(itemText(index)));
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (isEditable())
            store(text);
    });
    // Filling or emptying the list moves the current item on its own: that is no choice of the user's.
    QAbstractItemModel* list = model();
    const auto listChanging = [this] { m_listChanging = true; };
    const auto listChanged = [this] {
        m_listChanging = false;
        load();
    };
    connect(list, &QAbstractItemModel::rowsAboutToBeInserted, this, listChanging);
    connect(list, &QAbstractItemModel::rowsInserted, this, listChanged);
    connect(list, &QAbstractItemModel::rowsAboutToBeRemoved, this, listChanging);
    connect(list, &QAbstractItemModel::rowsRemoved, this, listChanged);
    connect(list, &QAbstractItemModel::modelAboutToBeReset, this, listChanging);
    connect(list, &QAbstractItemModel::modelReset, this, listChanged);
}

void DBComboBox::store(const QVariant& value) {
    // A change during a list update, or with no bound field, is ignored.
    if (m_listChanging || !m_link.field())
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
    writeOrReport(this, m_link, value);
}

void DBComboBox::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    const QString text = f ? f->asString() : QString();
    // findText gives -1 when no item matches, and that clears the selection. For example, a field
    // holding a name absent from the list shows no item.
    const int index = findText(text);
    setCurrentIndex(index);
    if (isEditable()) {
        setEditText(text);
        // The text just loaded counts as unedited.
        lineEdit()->setModified(false);
    }
}

} // namespace vm
