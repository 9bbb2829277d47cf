#include "platform/data/widgets/DBComboBox.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace vm {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBComboBox::load);
    // Whatever changes what is shown (typing, choosing, code, the accessibility interface) writes it.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!isEditable())
            store(index < 0 ? QVariant() : QVariant(itemText(index)));
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (isEditable())
            store(text);
    });
}

void DBComboBox::store(const QVariant& value) {
    if (!m_link.field())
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
    const int index = findText(text);
    setCurrentIndex(index);
    if (isEditable()) {
        setEditText(text);
        lineEdit()->setModified(false);
    }
}

} // namespace vm
