/*
 * Holds a report's page settings, columns and bands, and emits changed once for each edit that
 * alters a value. Most setters go through set, which compares first, so setting the same value
 * again emits nothing. While a template is being read, m_loading suppresses every change signal.
 * Text is measured on an injected measurer, or else on a screen measurer created lazily on first
 * use and kept.
 */
#include "platform/report/Report.h"

#include "platform/report/DBPipeline.h"
#include "platform/report/Devices.h"

namespace vm::report {

Report::Report(QObject* parent) : QObject(parent) {}

Report::~Report() = default;

void Report::setPaperName(const QString& name) {
    set(m_paperName, name);
}

void Report::setPaperSize(int width, int height) {
    // Both sides are compared and written together, so a new size emits changed only once.
    if (m_paperWidth == width && m_paperHeight == height)
        return;
    m_paperWidth = width;
    m_paperHeight = height;
    notifyChanged();
}

void Report::setOrientation(Orientation orientation) {
    set(m_orientation, orientation);
}

int Report::pageWidth() const {
    // Landscape swaps the upright paper: A4 at 210000 by 297000 gives a page width of 297000.
    return m_orientation == Orientation::Portrait ? m_paperWidth : m_paperHeight;
}

int Report::pageHeight() const {
    return m_orientation == Orientation::Portrait ? m_paperHeight : m_paperWidth;
}

void Report::setMargins(int left, int top, int right, int bottom) {
    set(m_margins, std::array<int, 4>{left, top, right, bottom});
}

void Report::setColumns(int count) {
    set(m_columns, std::max(1, count));
}

void Report::setColumnWidth(int width) {
    set(m_columnWidth, std::max(0, width));
}

void Report::setAcrossThenDown(bool on) {
    set(m_acrossThenDown, on);
}

void Report::setTwoPass(bool on) {
    set(m_twoPass, on);
}

Band* Report::addBand(BandKind kind, int height) {
    // Assigning to the slot destroys any band of that kind already there.
    m_bands[size_t(kind)] = std::make_unique<Band>(this, kind, height);
    notifyChanged();
    return band(kind);
}

void Report::removeBand(BandKind kind) {
    if (!m_bands[size_t(kind)])
        return;
    m_bands[size_t(kind)].reset();
    notifyChanged();
}

void Report::setDataPipeline(DBPipeline* pipeline) {
    if (m_pipeline == pipeline)
        return;
    m_pipeline = pipeline;
    notifyChanged();
}

void Report::setPrinting(bool on) {
    if (m_printing == on)
        return;
    m_printing = on;
    emit printingChanged(on);
}

const TextMeasurer& Report::measurer() const {
    // An injected measurer wins; otherwise the screen measurer is built once and cached in the
    // mutable member, which is why a const method can create it.
    if (m_measurer)
        return *m_measurer;
    if (!m_ownMeasurer)
        m_ownMeasurer = screenMeasurer();
    return *m_ownMeasurer;
}

void Report::setMeasurer(const TextMeasurer* measurer) {
    m_measurer = measurer;
}

void Report::takeLayout(Report& other) {
    m_paperName = other.m_paperName;
    m_paperWidth = other.m_paperWidth;
    m_paperHeight = other.m_paperHeight;
    m_orientation = other.m_orientation;
    m_margins = other.m_margins;
    m_columns = other.m_columns;
    m_columnWidth = other.m_columnWidth;
    m_acrossThenDown = other.m_acrossThenDown;
    m_twoPass = other.m_twoPass;
    // Bands are moved, not copied; each moved band is pointed back at this report. Only this
    // report emits changed.
    for (size_t i = 0; i < m_bands.size(); ++i) {
        m_bands[i] = std::move(other.m_bands[i]);
        if (m_bands[i])
            m_bands[i]->m_report = this;
    }
    notifyChanged();
}

void Report::notifyChanged() {
    // Edits made while a template is read emit nothing.
    if (!m_loading)
        emit changed();
}

bool Report::print(QWidget* parent) {
    return printReport(*this, parent);
}

} // namespace vm::report
