#pragma once

#include <QString>

#include <cmath>

// Lengths of the report model are thousandths of a millimetre; devices measure in their own pixels.
namespace vm::report {

inline constexpr int ThouPerInch = 25400;

// Pixels to thousandths of a millimetre, rounded to the nearest.
inline int pixelsToThou(double pixels, double dpi) {
    return int(std::lround(pixels * ThouPerInch / dpi));
}

// Thousandths of a millimetre to pixels, truncated.
inline int thouToPixels(int thou, double dpi) {
    return int(std::trunc(double(thou) * dpi / ThouPerInch));
}

inline double thouToPixelsF(double thou, double dpi) {
    return thou * dpi / ThouPerInch;
}

// A character weighs one byte below U+0080 and two bytes above, as in the double-byte code page.
inline int byteWeight(QChar c) {
    return c.unicode() < 0x80 ? 1 : 2;
}

inline int byteLength(const QString& text) {
    int n = 0;
    for (QChar c : text)
        n += byteWeight(c);
    return n;
}

// A rectangle by its edges, in thousandths of a millimetre.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

} // namespace vm::report
