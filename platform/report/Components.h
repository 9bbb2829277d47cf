#pragma once

#include "platform/report/PlainText.h"
#include "platform/report/Units.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace vm::report {

class Band;
class DBPipeline;
class Report;
struct DrawCommand;

enum class ComponentKind { Label, DBText, Memo, SystemVariable, Line, Shape, Image };

// What a component needs to know while a report is generated.
struct PrintContext {
    const DBPipeline* pipeline = nullptr;
    int row = -1;
    int pageNo = 0;
    int pageCount = 0;
    QDateTime printTime;
};

// A component of a band; bounds in thousandths of a millimetre, relative to the band.
class Component {
public:
    virtual ~Component();
    virtual ComponentKind kind() const = 0;

    Band* band() const { return m_band; }
    Report* report() const;

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString userName() const { return m_userName; }
    void setUserName(const QString& name);
    int left() const { return m_left; }
    int top() const { return m_top; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    Rect bounds() const { return {m_left, m_top, m_left + m_width, m_top + m_height}; }
    void setBounds(int left, int top, int width, int height);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

protected:
    friend class Band;
    // Tells the report's listeners that the layout changed.
    void changed();
    template <typename T> void set(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        changed();
    }
    bool isPrinting() const;
    bool isLoading() const;

    Band* m_band = nullptr;

private:
    QString m_name;
    QString m_userName;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_visible = true;
};

// The base of every text component: label, data text, system variable and memo.
class CustomText : public Component {
public:
    using GetTextHandler = std::function<void(CustomText* sender, QString& text)>;

    CustomText() : CustomText(true, false) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color) { set(m_fontColor, color); }
    TextAlignment textAlignment() const { return m_alignment; }
    // Full justification belongs to the memo: other text components keep their alignment.
    void setTextAlignment(TextAlignment alignment);
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool charWrap() const { return m_charWrap; }
    // Ignored while the report prints.
    void setCharWrap(bool on);
    // A text that does not wrap and is wider than the component prints in a smaller font, as a wrapping one does.
    bool shrinkToFit() const { return m_shrinkToFit; }
    void setShrinkToFit(bool on) { set(m_shrinkToFit, on); }
    bool transparent() const { return m_transparent; }
    void setTransparent(bool on) { set(m_transparent, on); }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { set(m_color, color); }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { set(m_displayFormat, format); }
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool on) { set(m_blankWhenZero, on); }
    bool reprintOnOverFlow() const { return m_reprintOnOverFlow; }
    void setReprintOnOverFlow(bool on) { set(m_reprintOnOverFlow, on); }
    bool shiftWithParent() const { return m_shiftWithParent; }
    void setShiftWithParent(bool on) { set(m_shiftWithParent, on); }

    // Text-file output settings: the band's save list orders the components that take part.
    bool save() const { return m_save; }
    void setSave(bool on);
    int saveOrder() const;
    void setSaveOrder(int order);
    int storedSaveOrder() const { return qint16(m_storedSaveOrder); }
    void MoveInSaveList(int position);
    int saveLength() const { return m_saveLength; }
    void setSaveLength(int length) { set(m_saveLength, length); }

    GetTextHandler OnGetText;

    // The text to draw: the component's value (caption, field, variable), then OnGetText while printing.
    QString text(const PrintContext* context = nullptr);
    // Fits the bounds to the text (AutoSize), measured on the report's measuring device.
    void AdjustBounds();
    // Fills a text draw command for one occurrence at rect (page coordinates).
    virtual void FillDrawText(DrawCommand& command, const TextMeasurer& measurer, const Rect& rect,
                              const QString& text) const;
    // The rectangle the text needs (width and height from left/top), as the text drawing of the device computes it.
    Rect neededRect(const TextMeasurer& measurer, const QString& text) const;
    // Where an occurrence prints: AutoSize texts without WordWrap take their measured width, kept on the side of
    // their alignment.
    Rect printRect(const TextMeasurer& measurer, const Rect& rect, const QString& text) const;

    // The font's height in pixels at 96 dpi, negative as a character height (9 pt = -12).
    static int fontPixelHeight(const QFont& font);
    static void setFontPixelHeight(QFont& font, int height);

protected:
    CustomText(bool autoSize, bool wordWrap);
    virtual QString valueText(const PrintContext* context) const;
    virtual bool acceptsAlignment(TextAlignment alignment) const { return alignment != TextAlignment::FullJustified; }
    // The settings every text draw command carries.
    void fillCommon(DrawCommand& command, const Rect& rect, const QString& text) const;
    // The largest font, one 96-dpi pixel step at a time down from the component's own, that fits; when none does,
    // the last one tried. A font of height 1 or -1 is never tried.
    QFont shrunkFont(const std::function<bool(const QFont&)>& fits) const;

private:
    QString m_caption;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::LeftJustified;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_charWrap = false;
    bool m_shrinkToFit = false;
    bool m_transparent = false;
    QColor m_color = Qt::white;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
    bool m_reprintOnOverFlow = false;
    bool m_shiftWithParent = false;
    bool m_save = false;
    int m_storedSaveOrder = -1;
    int m_saveLength = 0;
};

class Label : public CustomText {
public:
    ComponentKind kind() const override { return ComponentKind::Label; }
};

// The value of a field of the report's pipeline; an unknown field prints blank.
class DBText : public CustomText {
public:
    ComponentKind kind() const override { return ComponentKind::DBText; }
    QString dataField() const { return m_dataField; }
    void setDataField(const QString& field) { set(m_dataField, field); }

protected:
    QString valueText(const PrintContext* context) const override;

private:
    QString m_dataField;
};

enum class SystemVariableType { PageNo, PageCount, PrintDate, PrintTime, PrintDateTime };

class SystemVariable : public CustomText {
public:
    ComponentKind kind() const override { return ComponentKind::SystemVariable; }
    SystemVariableType varType() const { return m_varType; }
    void setVarType(SystemVariableType type) { set(m_varType, type); }

protected:
    QString valueText(const PrintContext* context) const override;

private:
    SystemVariableType m_varType = SystemVariableType::PrintDate;
};

// Several lines of text: wrapped with its tab stops and leading, fully justified on request, never shrunk.
class Memo : public CustomText {
public:
    Memo();
    ComponentKind kind() const override { return ComponentKind::Memo; }
    int leading() const { return m_leading; }
    void setLeading(int leading) { set(m_leading, leading); }
    QStringList tabStops() const { return m_tabStops; }
    void setTabStops(const QStringList& stops) { set(m_tabStops, stops); }
    void FillDrawText(DrawCommand& command, const TextMeasurer& measurer, const Rect& rect,
                      const QString& text) const override;

protected:
    bool acceptsAlignment(TextAlignment) const override { return true; }

private:
    int m_leading = 0;
    QStringList m_tabStops;
};

enum class LinePosition { Top, Bottom, Left, Right };
enum class PenStyle { Solid, Dash, Dot };

// A line along one edge of its bounds; weight in points.
class Line : public Component {
public:
    ComponentKind kind() const override { return ComponentKind::Line; }
    LinePosition position() const { return m_position; }
    void setPosition(LinePosition position) { set(m_position, position); }
    double weight() const { return m_weight; }
    void setWeight(double weight) { set(m_weight, weight); }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { set(m_color, color); }
    PenStyle style() const { return m_style; }
    void setStyle(PenStyle style) { set(m_style, style); }

private:
    LinePosition m_position = LinePosition::Top;
    double m_weight = 0.75;
    QColor m_color = Qt::black;
    PenStyle m_style = PenStyle::Solid;
};

enum class ShapeType { Rectangle, RoundRect, Ellipse };

class Shape : public Component {
public:
    ComponentKind kind() const override { return ComponentKind::Shape; }
    ShapeType shapeType() const { return m_shapeType; }
    void setShapeType(ShapeType type) { set(m_shapeType, type); }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& color) { set(m_penColor, color); }
    double penWidth() const { return m_penWidth; }
    void setPenWidth(double width) { set(m_penWidth, width); }
    QColor brushColor() const { return m_brushColor; }
    void setBrushColor(const QColor& color) { set(m_brushColor, color); }
    // Without a brush the shape is drawn as an outline.
    bool brushClear() const { return m_brushClear; }
    void setBrushClear(bool on) { set(m_brushClear, on); }

private:
    ShapeType m_shapeType = ShapeType::Rectangle;
    QColor m_penColor = Qt::black;
    double m_penWidth = 0.75;
    QColor m_brushColor = Qt::white;
    bool m_brushClear = false;
};

// A picture kept in the template as its file bytes.
class Image : public Component {
public:
    ComponentKind kind() const override { return ComponentKind::Image; }
    QByteArray data() const { return m_data; }
    // False when the bytes are not a picture Qt reads; the component keeps what it had.
    bool setData(const QByteArray& data);
    const QImage& picture() const { return m_picture; }
    bool stretch() const { return m_stretch; }
    void setStretch(bool on) { set(m_stretch, on); }
    bool maintainAspectRatio() const { return m_maintainAspectRatio; }
    void setMaintainAspectRatio(bool on) { set(m_maintainAspectRatio, on); }
    bool center() const { return m_center; }
    void setCenter(bool on) { set(m_center, on); }

private:
    QByteArray m_data;
    QImage m_picture;
    bool m_stretch = false;
    bool m_maintainAspectRatio = true;
    bool m_center = false;
};

} // namespace vm::report
