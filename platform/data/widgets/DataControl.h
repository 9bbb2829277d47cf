#pragma once

#include "platform/data/FieldLink.h"

#include <QVariant>

class QWidget;

namespace vm {

// Writes a control's value through its link; a value the field refuses is reported in the error box and the
// control shows the field again. False when the value was refused.
bool writeOrReport(QWidget* control, FieldLink& link, const QVariant& value);

} // namespace vm
