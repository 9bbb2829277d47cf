/*
 * Shows a field's text in a label, refreshed from the link; with no field the label is empty.
 */
#include "platform/data/widgets/DBLabel.h"

#include "platform/data/Field.h"

namespace vm {

DBLabel::DBLabel(QWidget* parent) : QLabel(parent) {
    connect(&m_link, &FieldLink::refresh, this, [this] {
        const Field* f = m_link.field();
        setText(f ? f->asString() : QString());
    });
}

} // namespace vm
