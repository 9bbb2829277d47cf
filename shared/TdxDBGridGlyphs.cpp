/*
 * Draws the grid header menu's small pictures with QPainter on request instead of loading them.
 * TdxDBGridGlyph picks a drawing by name on a transparent pixmap; the sort and alignment pictures
 * share two helpers that draw rows 3 pixels apart.
 */
#include "shared/TdxDBGridGlyphs.h"

#include <QPainter>

namespace {

void drawArrow(QPainter& p, bool up) {
    // A small bar chart beside an arrow, as sort pictures usually show.
    p.setPen(QPen(QColor(0, 0, 128), 1));
    for (int i = 0; i < 4; ++i) {
        // Bar widths grow 2, 4, 6, 8 for ascending and shrink 8, 6, 4, 2 for descending, one bar
        // every 3 pixels from y 3.
        const int w = up ? 2 + i * 2 : 8 - i * 2;
        p.drawLine(2, 3 + i * 3, 2 + w, 3 + i * 3);
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(13, 2, 13, 14);
    if (up) {
        p.drawLine(13, 2, 10, 6);
        p.drawLine(13, 2, 16, 6);
    } else {
        p.drawLine(13, 14, 10, 10);
        p.drawLine(13, 14, 16, 10);
    }
}

void drawLines(QPainter& p, Qt::Alignment align) {
    p.setPen(QPen(Qt::black, 1));
    // Five rows of unequal length stand for ragged lines of text.
    const int lengths[] = {13, 9, 13, 7, 11};
    for (int i = 0; i < 5; ++i) {
        const int len = lengths[i];
        int x = 2;
        // Right-aligned rows all end at x 14 (15 - len + len - 1); centred rows share the middle
        // of the 13-pixel span, e.g. length 9 starts at 4 and ends at 12.
        if (align == Qt::AlignRight)
            x = 15 - len;
        else if (align == Qt::AlignHCenter)
            x = 2 + (13 - len) / 2;
        p.drawLine(x, 3 + i * 3, x + len - 1, 3 + i * 3);
    }
}

} // namespace

QPixmap TdxDBGridGlyph(const QString& name) {
    const bool hide = name == QLatin1String("Hide");
    // Only "Hide" is 16 pixels square; every other name gets 17.
    QPixmap pixmap(hide ? 16 : 17, hide ? 16 : 17);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    if (name == QLatin1String("Ascending")) {
        drawArrow(p, true);
    } else if (name == QLatin1String("Descending")) {
        drawArrow(p, false);
    } else if (name == QLatin1String("Delete")) {
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
    } else if (name == QLatin1String("AlignLeft")) {
        drawLines(p, Qt::AlignLeft);
    } else if (name == QLatin1String("AlignRight")) {
        drawLines(p, Qt::AlignRight);
    } else if (name == QLatin1String("AlignCenter")) {
        drawLines(p, Qt::AlignHCenter);
    } else if (hide) {
        // A panel with a bar across its top.
        p.setPen(Qt::black);
        p.setBrush(QColor(128, 128, 128));
        p.drawRect(1, 2, 13, 4);
        p.setBrush(Qt::white);
        p.drawRect(1, 6, 13, 8);
    } else {
        // An unknown name gives a null pixmap, not the blank transparent one already made.
        return QPixmap();
    }
    return pixmap;
}
