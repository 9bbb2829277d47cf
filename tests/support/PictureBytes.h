#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// Picture files made in memory for the photo tests.
namespace picturebytes {

// A picture of the size in one colour, as a file of the format ("BMP", "JPEG", "PNG").
inline QByteArray encoded(int width, int height, const QColor& color, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// Qt writes no GIF: a GIF89a file built here, left half red, right half blue. LZW with 2-bit pixels and a clear
// code before every second pixel, so every code stays 3 bits wide.
inline QByteArray gif(int width, int height) {
    QByteArray out("GIF89a");
    const auto word = [&out](int v) {
        out.append(char(v & 0xff));
        out.append(char((v >> 8) & 0xff));
    };
    word(width);
    word(height);
    out.append(char(0x81)).append('\0').append('\0');
    const unsigned char palette[] = {0, 0, 0, 220, 40, 40, 40, 40, 220, 255, 255, 255};
    out.append(reinterpret_cast<const char*>(palette), sizeof palette);
    out.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    out.append('\0');
    QByteArray data;
    unsigned bits = 0;
    int count = 0;
    const auto code = [&](unsigned c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    int n = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, ++n) {
            if (n % 2 == 0)
                code(4);
            code(x < width / 2 ? 1 : 2);
        }
    }
    code(5);
    if (count > 0)
        data.append(char(bits & 0xff));
    out.append(char(2));
    for (int i = 0; i < data.size(); i += 255) {
        const QByteArray chunk = data.mid(i, 255);
        out.append(char(chunk.size()));
        out.append(chunk);
    }
    out.append('\0').append(';');
    return out;
}

} // namespace picturebytes
