#pragma once

#include "platform/data/FieldLink.h"

#include <QVariant>

class QWidget;

namespace vm {

// Writes a control's value through its link; a value the field refuses is reported in the error box and the
// control shows the field again. False when the value was refused.
bool writeOrReport(QWidget* control, FieldLink& link, const QVariant& value);

// Tells the user, at the control, that text was cut to the field's length of maxBytes GBK bytes.
void noticeCut(QWidget* control, int maxBytes);
QString cutNotice(int maxBytes);

// The text of a control after typing, kept within maxBytes GBK bytes the way a length limit does: what was there
// before stays and only the part just typed (ending at *cursor) is cut. *cursor is moved to the end of what was kept.
QString fitTyped(const QString& before, const QString& typed, int* cursor, int maxBytes);

} // namespace vm
