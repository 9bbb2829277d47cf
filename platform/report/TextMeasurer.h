#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include <memory>

class QPaintDevice;

namespace vm::report {

// Measures text in the pixels of one device; the wrapper and the layout measure only through this.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    virtual double textWidth(const QFont& font, const QString& text) const = 0;
    // Height of one line of text (the cell height).
    virtual double textHeight(const QFont& font) const = 0;
    virtual double averageCharWidth(const QFont& font) const = 0;
};

// Measures with the font metrics of a paint device (printer, PDF writer or an image at the screen's resolution).
class DeviceMeasurer : public TextMeasurer {
public:
    explicit DeviceMeasurer(QPaintDevice* device);
    // An image at the given resolution stands in for the screen.
    static std::unique_ptr<DeviceMeasurer> forResolution(double dpi);

    double dpiX() const override;
    double dpiY() const override;
    double textWidth(const QFont& font, const QString& text) const override;
    double textHeight(const QFont& font) const override;
    double averageCharWidth(const QFont& font) const override;
    double ascent(const QFont& font) const;

private:
    const QFontMetricsF& metrics(const QFont& font) const;

    QImage m_image;
    QPaintDevice* m_device;
    // The metrics of the last few fonts: shrinking to fit goes back and forth between a handful.
    mutable QList<QPair<QFont, QFontMetricsF>> m_metrics;
};

} // namespace vm::report
