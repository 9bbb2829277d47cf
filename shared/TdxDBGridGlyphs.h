#pragma once

#include <QPixmap>
#include <QString>

// The header menu's small pictures, drawn rather than stored: "Ascending", "Descending", "Delete", "AlignLeft",
// "AlignRight", "AlignCenter" (17 x 17) and "Hide" (16 x 16). A null pixmap for any other name.
QPixmap TdxDBGridGlyph(const QString& name);
