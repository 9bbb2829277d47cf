/*
 * Decodes stored pictures by type code and lays them out for display. It builds the 80 by 80 list
 * thumbnail with its raised and sunken bevel frames, and works out the rectangle for the large
 * view. The code here handles only geometry and pixels and never touches the database.
 */
#include "client/contacts/PhotoImage.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

namespace client {

namespace {

// The fill of the thumbnail cell; white and grey are the light and dark edges of the bevels.
const QRgb CellColor = qRgb(224, 223, 227);
const QRgb White = qRgb(255, 255, 255);
const QRgb Grey = qRgb(128, 128, 128);

// Drawing outside the canvas is skipped, so a frame may run past its edge.
void setPixel(QImage& canvas, int x, int y, QRgb color) {
    if (canvas.rect().contains(x, y))
        canvas.setPixel(x, y, color);
}

} // namespace

int PicTypeOfExt(const QString& ext) {
    const QString e = ext.toLower();
    if (e == QLatin1String(".bmp"))
        return 1;
    if (e == QLatin1String(".jpg") || e == QLatin1String(".jpeg"))
        return 2;
    if (e == QLatin1String(".gif"))
        return 3;
    return 0;
}

QImage DecodePicture(const QByteArray& bytes, int picType, QString* error) {
    // QBuffer needs a non-const byte array, hence the local copy.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const char* format = picType == 2 ? "JPEG" : picType == 3 ? "GIF" : "BMP";
    QImageReader reader(&buffer, format);
    // The stored type decides; a file of another format under that name is not a picture of it.
    reader.setDecideFormatFromContent(false);
    // With both detection switches off, the reader never falls back to another format.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        if (error) {
            *error = reader.errorString();
            // Some readers give no reason, and a fixed text is used then.
            if (error->isEmpty())
                *error = QStringLiteral("图片数据无法识别");
        }
        return QImage();
    }
    return image;
}

void DrawBevelFrame(QImage& canvas, int x, int y, int w, int h, int kind) {
    const QRgb first = kind == 1 ? White : Grey;
    const QRgb second = kind == 1 ? Grey : White;
    // Covers columns x to x+w and rows y to y+h; the cell frame 0, 0, 79, 79 touches all 80
    // columns and rows, and each corner is set by exactly one loop.
    for (int i = x + w; i > x; --i) // (x + w, y) to (x, y)
        setPixel(canvas, i, y, first);
    for (int j = y; j < y + h; ++j) // on to (x, y + h)
        setPixel(canvas, x, j, first);
    for (int i = x; i < x + w; ++i) // on to (x + w, y + h)
        setPixel(canvas, i, y + h, second);
    for (int j = y + h; j > y; --j) // on to (x + w, y)
        setPixel(canvas, x + w, j, second);
}

QRect ThumbnailPictureRect(const QSize& picture) {
    const int W = picture.width();
    const int H = picture.height();
    if (W <= 0 || H <= 0)
        return QRect();
    if (H < W) {
        // Wide picture: 200 by 100 gives h 32 and b 16, so the target runs x 8-70 and y 24-55;
        // 1000 by 10 gives h 0 and an empty rectangle.
        const int h = H * 64 / W;
        const int b = (64 - h) / 2;
        return QRect(QPoint(8, b + 8), QPoint(71 - 1, b + 8 + h - 1));
    }
    // Tall picture: 100 by 200 gives w 32 and b 16, so the target runs x 24-55 and y 8-70.
    const int w = W * 64 / H;
    const int b = (64 - w) / 2;
    return QRect(QPoint(b + 8, 8), QPoint(b + 8 + w - 1, 71 - 1));
}

QImage MakePhotoThumbnail(const QImage& picture) {
    QImage cell(ThumbnailSide, ThumbnailSide, QImage::Format_RGB32);
    cell.fill(CellColor);
    DrawBevelFrame(cell, 0, 0, 79, 79, 1);
    const QRect target = ThumbnailPictureRect(picture.size());
    // A null target means the picture has no pixels, so the cell keeps only its raised frame.
    if (picture.isNull() || target.isNull())
        return cell;
    // The sunken frame spans 64 along the long side and one pixel around the picture on the short
    // side: for the 200 by 100 example it runs x 7-71 and y 23-56.
    if (picture.height() < picture.width())
        DrawBevelFrame(cell, 7, target.top() - 1, 64, target.height() + 1, 2);
    else
        DrawBevelFrame(cell, target.left() - 1, 7, target.width() + 1, 64, 2);
    // A picture too flat for one line still gets its sunken frame but no pixels.
    if (target.isEmpty())
        return cell;
    QPainter painter(&cell);
    painter.drawImage(target.topLeft(), picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return cell;
}

QRect FitPictureRect(const QSize& picture, const QSize& area) {
    const int W = picture.width();
    const int H = picture.height();
    const int PW = area.width();
    const int PH = area.height();
    if (W <= 0 || H <= 0)
        return QRect();
    // When it fits, 100 by 50 in 200 by 150 lands at (50, 50).
    if (H <= PH && W <= PW)
        return QRect((PW - W) / 2, (PH - H) / 2, W, H);
    // Too big: 400 by 300 in 200 by 150 has S 150, giving 150 by 112 at (25, 19); qMax keeps S
    // from going negative for an area with negative sides.
    const int S = qMax(0, PH < PW ? PH : PW);
    int w = 0;
    int h = 0;
    if (H < W) {
        w = S;
        h = H * S / W;
    } else {
        h = S;
        w = W * S / H;
    }
    return QRect((PW - w) / 2, (PH - h) / 2, w, h);
}

} // namespace client
