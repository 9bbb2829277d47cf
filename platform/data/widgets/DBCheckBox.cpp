/*
 * Binds a check box to a field. A refresh from the link sets the tick from the field's value, and
 * any toggle writes the checked or unchecked value back. If the field can't be written, the toggle
 * reloads instead.
 */
#include "platform/data/widgets/DBCheckBox.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"

#include <QSignalBlocker>

namespace vm {

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBCheckBox::load);
    // toggled, not clicked: the accessibility interface's toggle and code change the box without a click.
    connect(this, &QCheckBox::toggled, this, &DBCheckBox::toggledBox);
}

void DBCheckBox::load() {
    // Blocked so that setting the box from the field doesn't fire toggled and write straight back.
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    if (!f || f->isNull()) {
        setChecked(false);
        return;
    }
    // The checked value is put in the field's type and text form, then compared ignoring case.
    const QString want = Field::toText(f->convert(m_checked), f->dataType());
    setChecked(!f->asString().compare(want, Qt::CaseInsensitive));
}

void DBCheckBox::toggledBox(bool checked) {
    if (!m_link.field())
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
    writeOrReport(this, m_link, checked ? m_checked : m_unchecked);
}

} // namespace vm
