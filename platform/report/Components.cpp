/*
 * Implements the report's components: each setter stores a value and, only when it differs, calls
 * changed, which reaches the report through the band. Text components get their value from
 * valueText (caption, pipeline field or system variable) and then OnGetText. They size themselves
 * with AdjustBounds and neededRect, and they fill DrawCommands, trying the font one pixel step
 * smaller at a time until the text fits. Save and save order keep the band's save list in step, or
 * store the order while the report loads. Bounds are thousandths of a millimetre, converted
 * through the measurer's dpi.
 */
#include "platform/report/Components.h"

#include "platform/data/Field.h"
#include "platform/report/Band.h"
#include "platform/report/DBPipeline.h"
#include "platform/report/Devices.h"
#include "platform/report/PageModel.h"
#include "platform/report/Report.h"
#include "platform/text/DateFormats.h"

#include <QLocale>

#include <cmath>

namespace vm::report {

Component::~Component() = default;

// A component not yet in a band has no report, so isPrinting and isLoading return false and
// AdjustBounds measures on the shared measurer.
Report* Component::report() const {
    return m_band ? m_band->report() : nullptr;
}

void Component::changed() {
    if (m_band)
        m_band->resetLayout();
}

bool Component::isPrinting() const {
    const Report* r = report();
    return r && r->isPrinting();
}

bool Component::isLoading() const {
    const Report* r = report();
    return r && r->isLoading();
}

void Component::setName(const QString& name) {
    set(m_name, name);
}

void Component::setUserName(const QString& name) {
    set(m_userName, name);
}

// All four values are compared at once, so a move together with a resize notifies only once.
void Component::setBounds(int left, int top, int width, int height) {
    if (m_left == left && m_top == top && m_width == width && m_height == height)
        return;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    changed();
}

void Component::setVisible(bool visible) {
    set(m_visible, visible);
}

// CustomText() passes true and false, so a label sizes itself and does not wrap, while Memo passes
// false and true; the 9-point default is -12 in fontPixelHeight terms.
CustomText::CustomText(bool autoSize, bool wordWrap) : m_autoSize(autoSize), m_wordWrap(wordWrap) {
    m_font.setFamily(QStringLiteral("宋体"));
    m_font.setPointSizeF(9);
}

void CustomText::setCaption(const QString& caption) {
    if (m_caption == caption)
        return;
    m_caption = caption;
    changed();
    AdjustBounds();
}

void CustomText::setFont(const QFont& font) {
    if (m_font == font)
        return;
    m_font = font;
    changed();
    AdjustBounds();
}

// Full justification is refused by the base acceptsAlignment, which only Memo overrides; a refused
// alignment changes nothing and sends no notice.
void CustomText::setTextAlignment(TextAlignment alignment) {
    if (!acceptsAlignment(alignment) || alignment == m_alignment)
        return;
    m_alignment = alignment;
    changed();
    AdjustBounds();
}

void CustomText::setAutoSize(bool on) {
    if (m_autoSize == on)
        return;
    m_autoSize = on;
    changed();
    AdjustBounds();
}

void CustomText::setWordWrap(bool on) {
    if (m_wordWrap == on)
        return;
    m_wordWrap = on;
    changed();
    AdjustBounds();
}

// Outside printing this notifies on every call without comparing to the old value, and it does not
// refit the bounds.
void CustomText::setCharWrap(bool on) {
    if (isPrinting())
        return;
    m_charWrap = on;
    changed();
}

// While loading or outside a band only the flag changes; Band::adopt lists the component when it
// is added with save on.
void CustomText::setSave(bool on) {
    if (m_save == on)
        return;
    m_save = on;
    if (isLoading() || !m_band)
        return;
    if (on) {
        if (!m_band->saveList().contains(this))
            m_band->saveList().append(this);
    } else {
        m_band->saveList().removeAll(this);
    }
    m_band->resetLayout();
}

// The index in the band's save list, or -1 when there is no band or the component is not listed.
int CustomText::saveOrder() const {
    return m_band ? int(m_band->saveList().indexOf(const_cast<CustomText*>(this))) : -1;
}

// While loading the order is only stored, cut to 16 bits; otherwise the component moves at once.
void CustomText::setSaveOrder(int order) {
    if (isLoading() || !m_band) {
        m_storedSaveOrder = qint16(order);
        return;
    }
    MoveInSaveList(order);
    m_band->resetLayout();
}

// Components not saving are ignored. The position is cut to 16 bits, raised to 0 when negative and
// lowered to the last index when past the end: in a three-item list with this at 0, position 7
// becomes 2, so it is removed and put back at index 2, the end.
void CustomText::MoveInSaveList(int position) {
    if (!m_save || !m_band)
        return;
    QList<CustomText*>& list = m_band->saveList();
    position = qint16(position);
    if (position < 0)
        position = 0;
    if (!list.isEmpty() && position >= list.size())
        position = int(list.size()) - 1;
    if (list.indexOf(this) == position)
        return;
    list.removeAll(this);
    list.insert(std::min<qsizetype>(position, list.size()), this);
}

QString CustomText::valueText(const PrintContext*) const {
    return m_caption;
}

// OnGetText runs only with a print context and outside loading, and it may rewrite t in place.
QString CustomText::text(const PrintContext* context) {
    QString t = valueText(context);
    if (context && !isLoading() && OnGetText)
        OnGetText(this, t);
    return t;
}

// A pixel-sized font returns its pixel size negated. A point-sized one is converted at 96 dpi: 9
// pt gives 9 × 96 / 72 = 12, so -12. setFontPixelHeight reverses this and ignores the sign, so -12
// gives 9 pt.
int CustomText::fontPixelHeight(const QFont& font) {
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -int(std::lround(font.pointSizeF() * 96 / 72));
}

void CustomText::setFontPixelHeight(QFont& font, int height) {
    font.setPointSizeF(std::abs(height) * 72.0 / 96);
}

namespace {

// The width of the widest line of a text drawn without wrapping, in device pixels.
double widestLine(const TextMeasurer& measurer, const QFont& font, const QStringList& lines) {
    // Tabs are measured with default tab stops.
    double widest = 0;
    for (const QString& l : lines)
        widest = std::max(widest, PlainText::TabbedTextWidth(measurer, font, l, TabStops()));
    return widest;
}

QStringList unwrappedLines(QString text) {
    // CRLF is replaced first so that one break does not become two; a lone CR then also breaks, so
    // "a\r\nb" gives "a" and "b".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

} // namespace

// Wrapping uses the component's width and a nearly unbounded height, so every line is produced.
// The width is that of the widest line, and the height is the line count times the line height,
// with an empty text counted as one line.
Rect CustomText::neededRect(const TextMeasurer& measurer, const QString& text) const {
    const int lineHeight = pixelsToThou(measurer.textHeight(m_font), measurer.dpiY());
    QStringList lines;
    if (m_wordWrap) {
        WrappedLines wrapped;
        int pos = 0;
        PlainText::WordWrapText(measurer, text, {0, 0, width(), std::numeric_limits<int>::max() / 2}, m_alignment,
                                false, m_font, m_charWrap, 0, nullptr, pos, wrapped);
        for (const WrappedLine& l : wrapped)
            lines << l.text;
    } else {
        lines = unwrappedLines(text);
    }
    const int count = std::max<int>(1, int(lines.size()));
    return {0, 0, pixelsToThou(widestLine(measurer, m_font, lines), measurer.dpiX()), count * lineHeight};
}

void CustomText::AdjustBounds() {
    // Nothing is fitted while loading or printing, nor for a wrapping text without AutoSize. With
    // AutoSize the left edge moves to keep the right edge or centre: left 1000, width 5000, needed
    // 3000, right-justified gives left 3000 and keeps the right edge at 6000. Without AutoSize
    // only the height follows the text.
    if (isLoading() || isPrinting() || (!m_autoSize && m_wordWrap))
        return;
    const Report* r = report();
    const TextMeasurer& measurer = r ? r->measurer() : sharedMeasurer();
    const Rect needed = neededRect(measurer, valueText(nullptr));
    if (m_autoSize) {
        int newLeft = left();
        if (m_alignment == TextAlignment::RightJustified)
            newLeft = left() + (width() - needed.width());
        else if (m_alignment == TextAlignment::Centered)
            newLeft = left() + (width() - needed.width()) / 2;
        setBounds(newLeft, top(), needed.width(), needed.height());
    } else {
        setBounds(left(), top(), width(), needed.height());
    }
}

// Width and left move as in AdjustBounds, but the height only grows: a taller rectangle keeps its
// bottom.
Rect CustomText::printRect(const TextMeasurer& measurer, const Rect& rect, const QString& text) const {
    if (!m_autoSize || m_wordWrap)
        return rect;
    const Rect needed = neededRect(measurer, text);
    Rect r = rect;
    if (m_alignment == TextAlignment::RightJustified)
        r.left = rect.right - needed.width();
    else if (m_alignment == TextAlignment::Centered)
        r.left = rect.left + (rect.width() - needed.width()) / 2;
    r.right = r.left + needed.width();
    r.bottom = std::max(r.bottom, r.top + needed.height());
    return r;
}

void CustomText::fillCommon(DrawCommand& command, const Rect& rect, const QString& text) const {
    command.kind = DrawCommand::Kind::Text;
    command.rect = rect;
    command.text = text;
    command.alignment = m_alignment;
    command.autoSize = m_autoSize;
    command.color = m_color;
    command.transparent = m_transparent;
    command.wordWrap = m_wordWrap;
    command.font = m_font;
    command.fontColor = m_fontColor;
    // A reused command keeps no lines from an earlier text.
    command.lines.clear();
}

namespace {

// False only when the text's characters alone are wider than every line the rectangle holds could take: then no
// wrap can place it and the attempt is skipped (kerning lost at line ends is allowed for).
bool canFit(const TextMeasurer& measurer, const QFont& font, const QString& solid, const Rect& rect) {
    // Counts the whole lines that fit in height: with height 1000 and line height 300 that is 3.
    // Room is 3 × (width in pixels + 0.3 of a space + 1), with 2% slack and one "W" added per
    // line.
    const int lineHeight = pixelsToThou(measurer.textHeight(font), measurer.dpiY());
    if (lineHeight <= 0 || rect.top + lineHeight >= rect.bottom)
        return false;
    int lines = 1;
    while ((lines + 1) * lineHeight + rect.top <= rect.bottom)
        ++lines;
    const double margin = 0.3 * measurer.textWidth(font, QStringLiteral(" "));
    const double room = lines * (thouToPixelsF(rect.width(), measurer.dpiX()) + margin + 1);
    return measurer.textWidth(font, solid) <= room * 1.02 + lines * measurer.textWidth(font, QStringLiteral("W"));
}

} // namespace

QFont CustomText::shrunkFont(const std::function<bool(const QFont&)>& fits) const {
    QFont copy = m_font;
    const int own = fontPixelHeight(m_font);
    // The height steps one pixel toward zero with its sign kept (-12, -11, … -2). The first pass
    // tries the unchanged font. When own is -1, 0 or 1 the loop never runs and the font is
    // returned as it is.
    for (int height = own; height > 1 || height < -1; height += height < 0 ? 1 : -1) {
        if (height != own)
            setFontPixelHeight(copy, height);
        if (fits(copy))
            break;
    }
    return copy;
}

void CustomText::FillDrawText(DrawCommand& command, const TextMeasurer& measurer, const Rect& rect,
                              const QString& text) const {
    fillCommon(command, rect, text);
    if (m_wordWrap) {
        // Shrink to fit until the whole text is placed; the lines kept are those of the font drawn.
        const int length = byteLength(text);
        // A text ending early at a NUL is always wrapped: what follows the NUL takes no room.
        const bool quickCheck = length > 0 && !text.contains(QChar(0));
        // Spaces, tabs and line breaks are removed, so only the characters that must take room are
        // measured.
        QString solid = text;
        solid.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        command.font = shrunkFont([&](const QFont& font) {
            // The last step is always wrapped, so that its lines go with its font.
            if (quickCheck && std::abs(fontPixelHeight(font)) > 2 && !canFit(measurer, font, solid, rect))
                return false;
            int pos = 0;
            PlainText::WordWrapText(measurer, text, rect, m_alignment, m_autoSize, font, m_charWrap, 0, nullptr, pos,
                                    command.lines);
            // The font fits when the wrapper's end position reaches length, that is, when the
            // whole text was placed.
            return pos >= length;
        });
    } else if (m_shrinkToFit) {
        // Without wrapping only the widest line is checked against the rectangle's width; the
        // height is not checked.
        const QStringList lines = unwrappedLines(text);
        const double room = thouToPixelsF(rect.width(), measurer.dpiX());
        command.font = shrunkFont([&](const QFont& font) { return widestLine(measurer, font, lines) <= room; });
    }
    // The line spacing comes from the font finally chosen, not from the component's own font.
    command.lineHeight = pixelsToThou(measurer.textHeight(command.font), measurer.dpiY());
}

namespace {

bool isNumeric(vm::FieldType type) {
    return type == vm::FieldType::Integer || type == vm::FieldType::Float;
}

// "0", "0.00", "#,##0.00": decimals after the point, thousands separated when the format has a comma.
QString formatNumber(double value, const QString& format) {
    // Decimals are the 0s and #s right after the point, so "#,##0.00" gives 2 and "0" gives 0. The
    // C locale fixes the marks, so 1234.5 with "#,##0.00" prints "1,234.50" whatever the system
    // locale is.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    int decimals = 0;
    if (point >= 0) {
        for (qsizetype i = point + 1; i < format.size() && (format[i] == '0' || format[i] == '#'); ++i)
            ++decimals;
    }
    QLocale locale = QLocale::c();
    if (!format.contains(QLatin1Char(',')))
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
    else
        locale.setNumberOptions({});
    return locale.toString(value, 'f', decimals);
}

} // namespace

QString DBText::valueText(const PrintContext* context) const {
    // Without a context the field name is shown, so design-time sizing measures the name.
    if (!context)
        return m_dataField;
    const int index = context->pipeline ? context->pipeline->fieldIndex(m_dataField) : -1;
    if (index < 0)
        return {};
    const vm::FieldType type = context->pipeline->fieldType(index);
    const QVariant value = context->pipeline->value(context->row, index);
    if (isNumeric(type) && !value.isNull()) {
        const double d = value.toDouble();
        // Blank-when-zero and numeric formats apply only to non-null numeric values; an
        // unformatted number falls through to Field::toText.
        if (blankWhenZero() && d == 0)
            return {};
        if (!displayFormat().isEmpty())
            return formatNumber(d, displayFormat());
    }
    if (!displayFormat().isEmpty() && !value.isNull()) {
        if (type == vm::FieldType::Date)
            return value.toDate().toString(displayFormat());
        if (type == vm::FieldType::DateTime)
            return value.toDateTime().toString(displayFormat());
    }
    return vm::Field::toText(value, type);
}

QString SystemVariable::valueText(const PrintContext* context) const {
    // Without a context the caption is shown; an empty format falls back to the DateFormats
    // defaults.
    if (!context)
        return caption();
    const QString format = displayFormat();
    switch (m_varType) {
    case SystemVariableType::PageNo:
        return QString::number(context->pageNo);
    case SystemVariableType::PageCount:
        return QString::number(context->pageCount);
    case SystemVariableType::PrintDate:
        return context->printTime.date().toString(format.isEmpty() ? vm::DateFormats::ShortDate : format);
    case SystemVariableType::PrintTime:
        return context->printTime.time().toString(format.isEmpty() ? vm::DateFormats::Time : format);
    case SystemVariableType::PrintDateTime:
        return context->printTime.toString(format.isEmpty() ? vm::DateFormats::DateTime : format);
    }
    return {};
}

Memo::Memo() : CustomText(false, true) {}

void Memo::FillDrawText(DrawCommand& command, const TextMeasurer& measurer, const Rect& rect,
                        const QString& text) const {
    fillCommon(command, rect, text);
    command.wordWrap = true;
    command.leading = m_leading;
    command.tabStops = m_tabStops;
    int pos = 0;
    // A memo always wraps in its own font with its leading and tab stops and is never shrunk; each
    // line's height adds the leading.
    PlainText::WordWrapText(measurer, text, rect, command.alignment, false, font(), charWrap(), m_leading, &m_tabStops,
                            pos, command.lines);
    command.lineHeight = pixelsToThou(measurer.textHeight(font()), measurer.dpiY()) + m_leading;
}

bool Image::setData(const QByteArray& data) {
    QImage picture;
    // Empty bytes are accepted and clear the picture. Unreadable bytes are refused before anything
    // changes. Bytes equal to the current ones return true without notifying.
    if (!data.isEmpty() && !picture.loadFromData(data))
        return false;
    if (m_data == data)
        return true;
    m_data = data;
    m_picture = picture;
    changed();
    return true;
}

} // namespace vm::report
