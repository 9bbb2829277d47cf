#pragma once

#include <QIcon>

namespace vm {

// Pictures drawn for commands that the widget style has no standard picture of; tool bars use them where the
// desktop's icon theme has none either.
QIcon printerGlyph();
QIcon calendarGlyph();

} // namespace vm
