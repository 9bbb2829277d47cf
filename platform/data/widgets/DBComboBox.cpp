#include "platform/data/widgets/DBComboBox.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace vm {

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBComboBox::load);
    connect(this, &QComboBox::activated, this, [this](int index) { writeOrReport(this, m_link, itemText(index)); });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (isEditable() && lineEdit()->isModified())
            writeOrReport(this, m_link, text);
    });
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
