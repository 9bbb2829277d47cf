#pragma once

#include "platform/report/Components.h"
#include "platform/report/PlainText.h"
#include "platform/report/Units.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace vm::report {

// One thing drawn on a page; positions are page coordinates in thousandths of a millimetre.
struct DrawCommand {
    enum class Kind { Text, Line, Shape, Image };
    Kind kind = Kind::Text;
    Rect rect;

    // Text
    QString text;
    WrappedLines lines; // the wrapped lines; empty when the text is drawn unwrapped
    bool wordWrap = false;
    QFont font;
    QColor fontColor = Qt::black;
    TextAlignment alignment = TextAlignment::LeftJustified;
    bool autoSize = false;
    bool transparent = false;
    QColor color = Qt::white;
    int lineHeight = 0;
    int leading = 0;
    QStringList tabStops;
    // A page-count variable is filled in once the pages are counted, again from where its band put it.
    const CustomText* pageCountOf = nullptr;
    Rect placed;

    // Line and shape
    LinePosition linePosition = LinePosition::Top;
    double penWidth = 0.75; // points
    QColor penColor = Qt::black;
    PenStyle penStyle = PenStyle::Solid;
    ShapeType shapeType = ShapeType::Rectangle;
    bool brushClear = false;

    // Image
    QImage picture;
    bool stretch = false;
    bool maintainAspectRatio = true;
    bool center = false;
};

struct Page {
    int width = 0; // thousandths of a millimetre, as laid out (orientation applied)
    int height = 0;
    QList<DrawCommand> commands;
};

using PageModel = QList<Page>;

} // namespace vm::report
