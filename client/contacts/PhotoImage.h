#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace client {

// Pictures of contacts as the Pic rows keep them: the file's bytes and a type code. Pure routines, shared by the
// photo page and the main window's detail panel.

inline constexpr int ThumbnailSide = 80;

// 1 for ".bmp", 2 for ".jpg" and ".jpeg", 3 for ".gif" (extension with the dot, any case); 0 for any other.
int PicTypeOfExt(const QString& ext);

// Decodes by type code: 2 as JPEG, 3 as GIF, anything else as a Windows bitmap. A null image when the bytes are not
// a picture of that format or have no pixels; error then gets the decoder's reason.
QImage DecodePicture(const QByteArray& bytes, int picType, QString* error = nullptr);

// A 1-pixel frame of width w and height h at (x, y): kind 1 raised, any other kind sunken. Drawn as lines that leave
// out their end point, so each edge pixel is set once.
void DrawBevelFrame(QImage& canvas, int x, int y, int w, int h, int kind);

// Where a picture of this size goes inside the 80 by 80 cell, its sunken frame one pixel around it. An empty
// rectangle for a picture without pixels or too flat to fill one line.
QRect ThumbnailPictureRect(const QSize& picture);

// The 80 by 80 cell of a picture: grey fill, raised frame, the picture stretched into ThumbnailPictureRect inside a
// sunken frame. A null picture gives the cell with its raised frame alone.
QImage MakePhotoThumbnail(const QImage& picture);

// Where a picture is shown in an area: at its own size when it fits, else scaled into the square of the area's
// shorter side with its proportions kept; centred in both cases. Empty for a picture without pixels.
QRect FitPictureRect(const QSize& picture, const QSize& area);

} // namespace client
