/*
 * Measures text against a paint device's logical DPI: either a given device, or a one-pixel image
 * owned by the measurer and set to a chosen resolution. QFontMetricsF objects for the eight most
 * recently used fonts are kept, the most recent first.
 */
#include "platform/report/TextMeasurer.h"

#include <QPaintDevice>

namespace vm::report {

DeviceMeasurer::DeviceMeasurer(QPaintDevice* device) : m_device(device) {}

std::unique_ptr<DeviceMeasurer> DeviceMeasurer::forResolution(double dpi) {
    auto m = std::make_unique<DeviceMeasurer>(nullptr);
    m->m_image = QImage(1, 1, QImage::Format_RGB32);
    // For example, 96 dpi becomes 96 / 0.0254 ≈ 3779.5, rounded to 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    m->m_image.setDotsPerMeterX(dotsPerMeter);
    m->m_image.setDotsPerMeterY(dotsPerMeter);
    // Points into the measurer's own image, which lives on the heap inside the unique_ptr.
    m->m_device = &m->m_image;
    return m;
}

double DeviceMeasurer::dpiX() const {
    return m_device->logicalDpiX();
}

double DeviceMeasurer::dpiY() const {
    return m_device->logicalDpiY();
}

// A hit moves the entry to the front; a miss drops the last entry once eight are held and adds the
// new one at the front.
const QFontMetricsF& DeviceMeasurer::metrics(const QFont& font) const {
    for (qsizetype i = 0; i < m_metrics.size(); ++i) {
        if (m_metrics[i].first == font) {
            if (i > 0)
                m_metrics.move(i, 0);
            return m_metrics.first().second;
        }
    }
    if (m_metrics.size() >= 8)
        m_metrics.removeLast();
    m_metrics.prepend({font, QFontMetricsF(font, m_device)});
    return m_metrics.first().second;
}

double DeviceMeasurer::textWidth(const QFont& font, const QString& text) const {
    return metrics(font).horizontalAdvance(text);
}

double DeviceMeasurer::textHeight(const QFont& font) const {
    return metrics(font).height();
}

double DeviceMeasurer::ascent(const QFont& font) const {
    return metrics(font).ascent();
}

double DeviceMeasurer::averageCharWidth(const QFont& font) const {
    return metrics(font).averageCharWidth();
}

} // namespace vm::report
