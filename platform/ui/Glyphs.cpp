/*
 * Draws small icons into a transparent 24-by-24 pixmap: drawnGlyph gives an antialiased painter
 * with a 1.5-pixel pen to a drawing callback, and the printer and calendar pictures are such
 * callbacks built from outlined white pages and filled shapes.
 */
#include "platform/ui/Glyphs.h"

#include <QPainter>
#include <QPixmap>

namespace vm {

QIcon drawnGlyph(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    paint(p);
    // The painter must end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

void glyphPage(QPainter& p, const QRectF& r) {
    p.setBrush(Qt::white);
    p.drawRect(r);
    // The brush is reset so later shapes are outlined only.
    p.setBrush(Qt::NoBrush);
}

QIcon printerGlyph() {
    return drawnGlyph([](QPainter& p) {
        glyphPage(p, QRectF(7, 2, 10, 8));
        p.setBrush(QColor(0xa0, 0xa0, 0xa0));
        p.drawRoundedRect(QRectF(2, 9, 20, 9), 2, 2);
        glyphPage(p, QRectF(6, 15, 12, 7));
    });
}

QIcon calendarGlyph() {
    return drawnGlyph([](QPainter& p) {
        glyphPage(p, QRectF(3, 4, 18, 17));
        // Inset by half the pen width, 3 + 0.75 = 3.75 and 18 − 1.5 = 16.5, so the band fills
        // inside the page's outline without covering it.
        p.fillRect(QRectF(3.75, 4.75, 16.5, 4), QColor(0xc0, 0x30, 0x30));
        p.drawLine(QPointF(8, 2), QPointF(8, 6));
        p.drawLine(QPointF(16, 2), QPointF(16, 6));
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        // Rows at y 12, 15 and 18 by columns at x 6, 10, 14 and 18 give twelve dots.
        for (double y = 12; y <= 18; y += 3) {
            for (double x = 6; x <= 18; x += 4)
                p.drawPoint(QPointF(x, y));
        }
    });
}

} // namespace vm
