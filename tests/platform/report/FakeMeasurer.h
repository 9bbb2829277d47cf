#pragma once

#include "platform/report/TextMeasurer.h"
#include "platform/report/Units.h"

// Fixed-width text at 25.4 dpi, so that one pixel is one millimetre: a one-byte character of a 9 pt font is 1 mm
// wide, a double-byte one 2 mm, a line 2 mm high; other sizes scale with the point size.
class FakeMeasurer : public vm::report::TextMeasurer {
public:
    double dpiX() const override { return 25.4; }
    double dpiY() const override { return 25.4; }
    double textWidth(const QFont& font, const QString& text) const override {
        return unit(font) * vm::report::byteLength(text);
    }
    double textHeight(const QFont& font) const override { return 2 * unit(font); }
    double averageCharWidth(const QFont& font) const override { return unit(font); }

private:
    static double unit(const QFont& font) { return font.pointSizeF() / 9.0; }
};

inline QFont ninePoint() {
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(9);
    return f;
}
