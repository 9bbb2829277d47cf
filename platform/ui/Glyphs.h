#pragma once

#include <QIcon>
#include <QRectF>

#include <functional>

class QPainter;

namespace vm {

// Pictures drawn for commands that the widget style has no standard picture of; tool bars use them where the
// desktop's icon theme has none either.
QIcon printerGlyph();
QIcon calendarGlyph();

// A 24-pixel picture drawn by paint with the glyphs' pen, and a white page outlined in it.
QIcon drawnGlyph(const std::function<void(QPainter&)>& paint);
void glyphPage(QPainter& p, const QRectF& r);

} // namespace vm
