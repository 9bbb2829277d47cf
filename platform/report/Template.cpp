/*
 * Converts a report layout to the template JSON stream and back. save compares the report, each
 * band and each component with a freshly built default and writes only the properties that differ,
 * with the magic key placed first. load checks the size, the parse result, the magic key and the
 * version. TemplateReader then reads every key through Reader objects, which throw TemplateError
 * on a wrong type, an out-of-range value or an unknown key. The layout is built in a separate
 * Report and handed to the target with takeLayout only after all of it was read, so a throw
 * partway through never reaches the target.
 */
#include "platform/report/Template.h"

#include "platform/report/Report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace vm::report {

namespace {

// Bounds that the Reader calls enforce; a value outside them makes the load fail rather than being
// clamped.
constexpr int MaxLength = 10'000'000;  // 10 m
constexpr int MaxPaper = 2'000'000;    // 2 m: a page is drawn whole on the screen
constexpr int MaxText = 65'535;        // characters of one text
constexpr int MaxComponents = 100'000; // in one band

// Each table is indexed by its enum's integer value: saving writes names[int(value)], and
// Reader::choice returns the position of the matching name, so a table's order must follow its
// enum's order.
const char* const BandNames[] = {"title", "header", "detail", "footer", "summary"};
const char* const AlignmentNames[] = {"left", "right", "center", "full"};
const char* const VarTypeNames[] = {"pageNo", "pageCount", "printDate", "printTime", "printDateTime"};
const char* const LinePositionNames[] = {"top", "bottom", "left", "right"};
const char* const PenStyleNames[] = {"solid", "dash", "dot"};
const char* const ShapeNames[] = {"rectangle", "roundRect", "ellipse"};
const char* const OrientationNames[] = {"portrait", "landscape"};
const char* const KindNames[] = {"label", "dbText", "memo", "systemVariable", "line", "shape", "image"};

// Precondition: value lies in 0..N-1.
template <size_t N> QString nameOf(const char* const (&names)[N], int value) {
    return QString::fromLatin1(names[value]);
}

// Always #rrggbb with no alpha, the only form Reader::color accepts back.
QString colorName(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// Stores only the six properties that readFont reads back; other QFont attributes are not written.
QJsonObject fontObject(const QFont& f) {
    QJsonObject o;
    o[QStringLiteral("family")] = f.family();
    o[QStringLiteral("size")] = f.pointSizeF();
    o[QStringLiteral("bold")] = f.bold();
    o[QStringLiteral("italic")] = f.italic();
    o[QStringLiteral("underline")] = f.underline();
    o[QStringLiteral("strikeOut")] = f.strikeOut();
    return o;
}

// Writes a property only when it differs from the default.
template <typename T> void put(QJsonObject& o, const char* key, const T& value, const T& def) {
    // Only operator== is needed. An omitted key makes the reader fall back to its own default.
    if (!(value == def))
        o[QLatin1String(key)] = value;
}

// Compares rgb() only, so two colours that differ just in alpha count as equal and nothing is
// written.
void putColor(QJsonObject& o, const char* key, const QColor& value, const QColor& def) {
    if (value.rgb() != def.rgb())
        o[QLatin1String(key)] = colorName(value);
}

// Serves both to build loaded components and to supply the default reference in writeComponent; it
// returns nullptr only for a kind outside the enum.
std::unique_ptr<Component> newComponent(ComponentKind kind) {
    switch (kind) {
    case ComponentKind::Label:
        return std::make_unique<Label>();
    case ComponentKind::DBText:
        return std::make_unique<DBText>();
    case ComponentKind::Memo:
        return std::make_unique<Memo>();
    case ComponentKind::SystemVariable:
        return std::make_unique<SystemVariable>();
    case ComponentKind::Line:
        return std::make_unique<Line>();
    case ComponentKind::Shape:
        return std::make_unique<Shape>();
    case ComponentKind::Image:
        return std::make_unique<Image>();
    }
    return nullptr;
}

QJsonObject writeComponent(const Component& c) {
    // def is a fresh component of the same kind, so what gets written depends on the constructors'
    // default values.
    const std::unique_ptr<Component> def = newComponent(c.kind());
    QJsonObject o;
    o[QStringLiteral("kind")] = nameOf(KindNames, int(c.kind()));
    put(o, "name", c.name(), def->name());
    put(o, "userName", c.userName(), def->userName());
    put(o, "left", c.left(), def->left());
    put(o, "top", c.top(), def->top());
    put(o, "width", c.width(), def->width());
    put(o, "height", c.height(), def->height());
    put(o, "visible", c.isVisible(), def->isVisible());
    // The text kinds share CustomText, so one cast picks them all; def was built with the same
    // kind, so it is a CustomText too.
    if (auto* t = dynamic_cast<const CustomText*>(&c)) {
        auto* d = static_cast<const CustomText*>(def.get());
        put(o, "caption", t->caption(), d->caption());
        if (!(t->font() == d->font()))
            o[QStringLiteral("font")] = fontObject(t->font());
        putColor(o, "fontColor", t->fontColor(), d->fontColor());
        if (t->textAlignment() != d->textAlignment())
            o[QStringLiteral("alignment")] = nameOf(AlignmentNames, int(t->textAlignment()));
        put(o, "autoSize", t->autoSize(), d->autoSize());
        put(o, "wordWrap", t->wordWrap(), d->wordWrap());
        put(o, "charWrap", t->charWrap(), d->charWrap());
        put(o, "shrinkToFit", t->shrinkToFit(), d->shrinkToFit());
        put(o, "transparent", t->transparent(), d->transparent());
        putColor(o, "color", t->color(), d->color());
        put(o, "displayFormat", t->displayFormat(), d->displayFormat());
        put(o, "blankWhenZero", t->blankWhenZero(), d->blankWhenZero());
        put(o, "reprintOnOverFlow", t->reprintOnOverFlow(), d->reprintOnOverFlow());
        put(o, "shiftWithParent", t->shiftWithParent(), d->shiftWithParent());
        put(o, "save", t->save(), d->save());
        // The reader's default for saveOrder is -1, so only a set order is written.
        put(o, "saveOrder", t->saveOrder(), -1);
        put(o, "saveLength", t->saveLength(), d->saveLength());
    }
    switch (c.kind()) {
    case ComponentKind::DBText:
        put(o, "dataField", static_cast<const DBText&>(c).dataField(), QString());
        break;
    case ComponentKind::SystemVariable: {
        const auto& v = static_cast<const SystemVariable&>(c);
        if (v.varType() != static_cast<const SystemVariable&>(*def).varType())
            o[QStringLiteral("varType")] = nameOf(VarTypeNames, int(v.varType()));
        break;
    }
    case ComponentKind::Memo: {
        const auto& m = static_cast<const Memo&>(c);
        // Compared with 0, the reader's default for leading.
        put(o, "leading", m.leading(), 0);
        if (!m.tabStops().isEmpty())
            o[QStringLiteral("tabStops")] = QJsonArray::fromStringList(m.tabStops());
        break;
    }
    case ComponentKind::Line: {
        const auto& l = static_cast<const Line&>(c);
        const auto& d = static_cast<const Line&>(*def);
        if (l.position() != d.position())
            o[QStringLiteral("position")] = nameOf(LinePositionNames, int(l.position()));
        put(o, "weight", l.weight(), d.weight());
        putColor(o, "color", l.color(), d.color());
        if (l.style() != d.style())
            o[QStringLiteral("style")] = nameOf(PenStyleNames, int(l.style()));
        break;
    }
    case ComponentKind::Shape: {
        const auto& s = static_cast<const Shape&>(c);
        const auto& d = static_cast<const Shape&>(*def);
        if (s.shapeType() != d.shapeType())
            o[QStringLiteral("shapeType")] = nameOf(ShapeNames, int(s.shapeType()));
        putColor(o, "penColor", s.penColor(), d.penColor());
        put(o, "penWidth", s.penWidth(), d.penWidth());
        putColor(o, "brushColor", s.brushColor(), d.brushColor());
        put(o, "brushClear", s.brushClear(), d.brushClear());
        break;
    }
    case ComponentKind::Image: {
        const auto& i = static_cast<const Image&>(c);
        const auto& d = static_cast<const Image&>(*def);
        // Image bytes are stored as base64 text and omitted when empty.
        if (!i.data().isEmpty())
            o[QStringLiteral("data")] = QString::fromLatin1(i.data().toBase64());
        put(o, "stretch", i.stretch(), d.stretch());
        put(o, "maintainAspectRatio", i.maintainAspectRatio(), d.maintainAspectRatio());
        put(o, "center", i.center(), d.center());
        break;
    }
    case ComponentKind::Label:
        break;
    }
    return o;
}

// Reads one JSON object, checking every key and value; unknown keys are faults.
class Reader {
public:
    // where is the dotted path used in fault messages, such as report.bands[1].components[4].
    Reader(const QJsonObject& object, QString where) : m_o(object), m_where(std::move(where)) {}

    // Every reading fault ends here; the message names the path of the faulty key.
    [[noreturn]] static void fail(const QString& where) {
        throw TemplateError(QStringLiteral("无法读取报表模板：模板已损坏（%1）。").arg(where));
    }
    // For example, at("height") with where report.bands[1] gives report.bands[1].height.
    QString at(const QString& key) const { return m_where.isEmpty() ? key : m_where + QLatin1Char('.') + key; }

    // Call once every key was read: anything left over is unknown.
    void finish() const {
        // Only keys fetched through value() count as read; has() does not mark them.
        for (auto it = m_o.begin(); it != m_o.end(); ++it) {
            if (!m_read.contains(it.key()))
                fail(at(it.key()));
        }
    }

    bool has(const char* key) const { return m_o.contains(QLatin1String(key)); }

    // Marks the key read even when it is absent, so finish rejects only the keys that no reader
    // call asked for.
    QJsonValue value(const char* key) {
        m_read.insert(QLatin1String(key));
        return m_o.value(QLatin1String(key));
    }

    // JSON numbers are doubles, so the checks run before the int conversion: 12.5 fails the floor
    // test, 1e12 fails max, and a string gives NaN and fails.
    int integer(const char* key, int def, int min, int max) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return def;
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::isnan(d) || d != std::floor(d) || d < min || d > max)
            fail(at(QLatin1String(key)));
        return int(d);
    }

    double real(const char* key, double def, double min, double max) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return def;
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || !(d >= min && d <= max))
            fail(at(QLatin1String(key)));
        return d;
    }

    bool boolean(const char* key, bool def) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            fail(at(QLatin1String(key)));
        return v.toBool();
    }

    QString string(const char* key, const QString& def, int maxLength = MaxText) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return def;
        // The length is counted in QString units (UTF-16 code units).
        if (!v.isString() || v.toString().size() > maxLength)
            fail(at(QLatin1String(key)));
        return v.toString();
    }

    // The limit of 7 passed to string() admits exactly "#rrggbb". An absent key returns def, while
    // a present empty string goes on to fail the pattern.
    QColor color(const char* key, const QColor& def) {
        static const QRegularExpression hex(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        const QString s = string(key, QString(), 7);
        if (s.isEmpty() && !has(key))
            return def;
        if (!hex.match(s).hasMatch())
            fail(at(QLatin1String(key)));
        return QColor(s);
    }

    // Returns the index of the matching name; a value that is not a string, or an unknown name,
    // fails. fail never returns, so no return is needed after the loop.
    template <size_t N> int choice(const char* key, int def, const char* const (&names)[N]) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return def;
        for (size_t i = 0; i < N; ++i) {
            if (v.isString() && v.toString() == QLatin1String(names[i]))
                return int(i);
        }
        fail(at(QLatin1String(key)));
    }

    // With required set, a missing key fails too; otherwise a missing key gives an empty object.
    QJsonObject object(const char* key, bool required = false) {
        const QJsonValue v = value(key);
        if (v.isUndefined() && !required)
            return {};
        if (!v.isObject())
            fail(at(QLatin1String(key)));
        return v.toObject();
    }

    QJsonArray array(const char* key, int maxSize) {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return {};
        // The size limit is checked before any element is read.
        if (!v.isArray() || v.toArray().size() > maxSize)
            fail(at(QLatin1String(key)));
        return v.toArray();
    }

private:
    QJsonObject m_o;
    QString m_where;
    // Keys fetched so far, checked by finish.
    QSet<QString> m_read;
};

// Starting from def keeps any font attributes the template does not store; the size must lie
// between 1 and 500 points.
QFont readFont(const QJsonObject& o, const QString& where, const QFont& def) {
    Reader r(o, where);
    QFont f = def;
    f.setFamily(r.string("family", def.family(), 255));
    f.setPointSizeF(r.real("size", def.pointSizeF(), 1, 500));
    f.setBold(r.boolean("bold", def.bold()));
    f.setItalic(r.boolean("italic", def.italic()));
    f.setUnderline(r.boolean("underline", def.underline()));
    f.setStrikeOut(r.boolean("strikeOut", def.strikeOut()));
    r.finish();
    return f;
}

void readComponent(Band& band, const QJsonValue& value, const QString& where) {
    if (!value.isObject())
        Reader::fail(where);
    Reader r(value.toObject(), where);
    // kind is read first and by hand, since it decides which class to build.
    const QJsonValue kindValue = r.value("kind");
    int kind = -1;
    // A kind that is not a string, or is not in the table, leaves kind at -1 and fails.
    for (int i = 0; i < int(std::size(KindNames)); ++i) {
        if (kindValue.isString() && kindValue.toString() == QLatin1String(KindNames[i]))
            kind = i;
    }
    if (kind < 0)
        Reader::fail(r.at(QStringLiteral("kind")));
    // Added first, so that its setters see the report loading and measure nothing.
    Component* c = band.add(newComponent(ComponentKind(kind)));
    c->setName(r.string("name", QString(), 255));
    c->setUserName(r.string("userName", QString(), 255));
    // Positions may be negative but sizes may not; all four are set together.
    const int left = r.integer("left", 0, -MaxLength, MaxLength);
    const int top = r.integer("top", 0, -MaxLength, MaxLength);
    const int width = r.integer("width", 0, 0, MaxLength);
    const int height = r.integer("height", 0, 0, MaxLength);
    c->setBounds(left, top, width, height);
    c->setVisible(r.boolean("visible", true));
    if (auto* t = dynamic_cast<CustomText*>(c)) {
        t->setCaption(r.string("caption", QString()));
        if (r.has("font"))
            t->setFont(readFont(r.object("font"), r.at(QStringLiteral("font")), t->font()));
        t->setFontColor(r.color("fontColor", t->fontColor()));
        const int alignment = r.choice("alignment", int(t->textAlignment()), AlignmentNames);
        // The name "full" parses for any text kind, but only a Memo accepts it.
        if (alignment == int(TextAlignment::FullJustified) && c->kind() != ComponentKind::Memo)
            Reader::fail(r.at(QStringLiteral("alignment")));
        t->setTextAlignment(TextAlignment(alignment));
        t->setAutoSize(r.boolean("autoSize", t->autoSize()));
        t->setWordWrap(r.boolean("wordWrap", t->wordWrap()));
        // These flags default to false here, while save compares them with a new component's
        // values; the two agree only while the constructors also start them at false.
        t->setCharWrap(r.boolean("charWrap", false));
        t->setShrinkToFit(r.boolean("shrinkToFit", false));
        t->setTransparent(r.boolean("transparent", false));
        t->setColor(r.color("color", t->color()));
        t->setDisplayFormat(r.string("displayFormat", QString(), 255));
        t->setBlankWhenZero(r.boolean("blankWhenZero", false));
        t->setReprintOnOverFlow(r.boolean("reprintOnOverFlow", false));
        t->setShiftWithParent(r.boolean("shiftWithParent", false));
        t->setSave(r.boolean("save", false));
        // -1 means no order, and such components sort last in buildSaveList.
        t->setSaveOrder(r.integer("saveOrder", -1, -1, 32767));
        t->setSaveLength(r.integer("saveLength", 0, 0, 65535));
    }
    switch (c->kind()) {
    case ComponentKind::DBText:
        static_cast<DBText*>(c)->setDataField(r.string("dataField", QString(), 255));
        break;
    case ComponentKind::SystemVariable: {
        auto* v = static_cast<SystemVariable*>(c);
        v->setVarType(SystemVariableType(r.choice("varType", int(v->varType()), VarTypeNames)));
        break;
    }
    case ComponentKind::Memo: {
        auto* m = static_cast<Memo*>(c);
        m->setLeading(r.integer("leading", 0, 0, MaxLength));
        QStringList stops;
        // At most 1000 stops, each a string of at most 32 characters; a fault names the index,
        // such as tabStops[3].
        const QJsonArray array = r.array("tabStops", 1000);
        for (int i = 0; i < array.size(); ++i) {
            if (!array[i].isString() || array[i].toString().size() > 32)
                Reader::fail(r.at(QStringLiteral("tabStops[%1]").arg(i)));
            stops << array[i].toString();
        }
        m->setTabStops(stops);
        break;
    }
    case ComponentKind::Line: {
        auto* l = static_cast<Line*>(c);
        l->setPosition(LinePosition(r.choice("position", int(l->position()), LinePositionNames)));
        l->setWeight(r.real("weight", l->weight(), 0, 100));
        l->setColor(r.color("color", l->color()));
        l->setStyle(PenStyle(r.choice("style", int(l->style()), PenStyleNames)));
        break;
    }
    case ComponentKind::Shape: {
        auto* s = static_cast<Shape*>(c);
        s->setShapeType(ShapeType(r.choice("shapeType", int(s->shapeType()), ShapeNames)));
        s->setPenColor(r.color("penColor", s->penColor()));
        s->setPenWidth(r.real("penWidth", s->penWidth(), 0, 100));
        s->setBrushColor(r.color("brushColor", s->brushColor()));
        s->setBrushClear(r.boolean("brushClear", false));
        break;
    }
    case ComponentKind::Image: {
        auto* i = static_cast<Image*>(c);
        // The data may be as long as a whole template. An absent key still goes through decoding
        // and setData, with empty data.
        const QString data = r.string("data", QString(), int(ReportTemplate::MaxSize));
        // AbortOnBase64DecodingErrors makes bad base64 yield no value instead of partial bytes.
        const auto decoded = QByteArray::fromBase64Encoding(data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Fails both on undecodable text and when setData refuses the bytes.
        if (!decoded || !i->setData(*decoded))
            Reader::fail(r.at(QStringLiteral("data")));
        i->setStretch(r.boolean("stretch", i->stretch()));
        i->setMaintainAspectRatio(r.boolean("maintainAspectRatio", i->maintainAspectRatio()));
        i->setCenter(r.boolean("center", i->center()));
        break;
    }
    case ComponentKind::Label:
        break;
    }
    // Rejects keys this kind never reads; a dataField on a Label, for example, fails here.
    r.finish();
}

} // namespace

// Builds the layout into a report of its own while that report is marked as loading.
class TemplateReader {
public:
    static void read(Report& target, const QJsonObject& root) {
        Report report;
        report.m_loading = true;
        Reader r(root, QStringLiteral("report"));
        // The local report's own values serve as defaults, so an omitted key keeps what a new
        // Report has.
        report.m_paperName = r.string("paperName", report.m_paperName, 64);
        // Each side must be between 1000 and MaxPaper.
        report.m_paperWidth = r.integer("paperWidth", report.m_paperWidth, 1000, MaxPaper);
        report.m_paperHeight = r.integer("paperHeight", report.m_paperHeight, 1000, MaxPaper);
        // Defaults to index 0, portrait, which is why save writes orientation only for landscape.
        report.m_orientation = Orientation(r.choice("orientation", 0, OrientationNames));
        report.m_margins[0] = r.integer("marginLeft", report.m_margins[0], 0, MaxLength);
        report.m_margins[1] = r.integer("marginTop", report.m_margins[1], 0, MaxLength);
        report.m_margins[2] = r.integer("marginRight", report.m_margins[2], 0, MaxLength);
        report.m_margins[3] = r.integer("marginBottom", report.m_margins[3], 0, MaxLength);
        // Checked after all four margins are read, and the fault is reported on the right or
        // bottom key whichever margin is too large; for example, a page width of 210000 with left
        // and right margins of 105000 each sums to the width and fails.
        if (report.marginLeft() + report.marginRight() >= report.pageWidth())
            Reader::fail(r.at(QStringLiteral("marginRight")));
        if (report.marginTop() + report.marginBottom() >= report.pageHeight())
            Reader::fail(r.at(QStringLiteral("marginBottom")));
        report.m_columns = r.integer("columns", 1, 1, 100);
        report.m_columnWidth = r.integer("columnWidth", 0, 0, MaxLength);
        report.m_acrossThenDown = r.boolean("acrossThenDown", true);
        report.m_twoPass = r.boolean("twoPass", false);
        // At most one band per kind, so the array holds at most BandKindCount entries.
        const QJsonArray bands = r.array("bands", BandKindCount);
        for (int b = 0; b < bands.size(); ++b) {
            const QString where = r.at(QStringLiteral("bands[%1]").arg(b));
            if (!bands[b].isObject())
                Reader::fail(where);
            Reader br(bands[b].toObject(), where);
            const int kind = br.choice("kind", -1, BandNames);
            // A missing or unknown kind fails, and so does a second band of a kind already added.
            if (kind < 0 || report.band(BandKind(kind)))
                Reader::fail(br.at(QStringLiteral("kind")));
            Band* band = report.addBand(BandKind(kind), br.integer("height", 0, 0, MaxLength));
            band->setVisible(br.boolean("visible", true));
            band->setSave(br.boolean("save", false));
            const QJsonArray components = br.array("components", MaxComponents);
            for (int i = 0; i < components.size(); ++i)
                readComponent(*band, components[i], br.at(QStringLiteral("components[%1]").arg(i)));
            // The band's own keys are checked after its components are read, so a fault inside a
            // component is reported first.
            br.finish();
            // Built only after every component has loaded its save flags and orders.
            buildSaveList(*band);
        }
        r.finish();
        // Cleared before handover, so the target receives a layout that is no longer marked as
        // loading.
        report.m_loading = false;
        target.takeLayout(report);
    }

private:
    // The components that save, in the order the template gave them.
    static void buildSaveList(Band& band) {
        // The band's components that are CustomText with save set.
        QList<CustomText*> saving;
        for (int i = 0; i < band.componentCount(); ++i) {
            auto* t = dynamic_cast<CustomText*>(band.component(i));
            if (t && t->save())
                saving.append(t);
        }
        // A negative stored order sorts last, and stable_sort keeps equal keys in template order;
        // orders 2, -1, 0 come out as 0, 2, -1.
        std::stable_sort(saving.begin(), saving.end(), [](CustomText* a, CustomText* b) {
            const auto key = [](CustomText* t) { return t->storedSaveOrder() < 0 ? INT_MAX : t->storedSaveOrder(); };
            return key(a) < key(b);
        });
        band.saveList() = saving;
    }
};

QByteArray ReportTemplate::save(const Report& report) {
    // A default Report is the reference for every put.
    const Report def;
    QJsonObject o;
    put(o, "paperName", report.paperName(), def.paperName());
    put(o, "paperWidth", report.paperWidth(), def.paperWidth());
    put(o, "paperHeight", report.paperHeight(), def.paperHeight());
    if (report.orientation() == Orientation::Landscape)
        o[QStringLiteral("orientation")] = QStringLiteral("landscape");
    put(o, "marginLeft", report.marginLeft(), def.marginLeft());
    put(o, "marginTop", report.marginTop(), def.marginTop());
    put(o, "marginRight", report.marginRight(), def.marginRight());
    put(o, "marginBottom", report.marginBottom(), def.marginBottom());
    put(o, "columns", report.columns(), def.columns());
    put(o, "columnWidth", report.columnWidth(), def.columnWidth());
    put(o, "acrossThenDown", report.acrossThenDown(), def.acrossThenDown());
    put(o, "twoPass", report.twoPass(), def.twoPass());
    QJsonArray bands;
    for (int k = 0; k < BandKindCount; ++k) {
        const Band* band = report.band(BandKind(k));
        if (!band)
            continue;
        QJsonObject b;
        b[QStringLiteral("kind")] = nameOf(BandNames, k);
        // height is always written, and kind too, so that every band object carries its identity.
        b[QStringLiteral("height")] = band->height();
        put(b, "visible", band->isVisible(), true);
        put(b, "save", band->save(), false);
        QJsonArray components;
        for (int i = 0; i < band->componentCount(); ++i)
            components.append(writeComponent(*band->component(i)));
        // An empty components array, or an empty bands array below, is left out; the reader treats
        // a missing array as empty.
        if (!components.isEmpty())
            b[QStringLiteral("components")] = components;
        bands.append(b);
    }
    if (!bands.isEmpty())
        o[QStringLiteral("bands")] = bands;
    // The magic key leads, so that a reader knows the stream by its first bytes.
    return QByteArray("{\"") + MagicKey + "\":" + QByteArray::number(FormatVersion) +
           ",\"report\":" + QJsonDocument(o).toJson(QJsonDocument::Compact) + '}';
}

void ReportTemplate::load(Report& report, const QByteArray& bytes) {
    const QString notOurs = QStringLiteral("无法读取报表模板：不是本系统的报表模板。");
    // The size is checked before parsing, so an oversized stream is never parsed.
    if (bytes.size() > MaxSize)
        Reader::fail(QStringLiteral("大小超过 8 MB"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // On a parse error, the presence of the quoted magic key decides between "damaged template"
    // (with the byte offset) and "not a template".
    if (error.error != QJsonParseError::NoError) {
        if (!bytes.contains(QByteArray("\"") + MagicKey + "\""))
            throw TemplateError(notOurs);
        Reader::fail(QStringLiteral("第 %1 字节").arg(error.offset));
    }
    // Valid JSON without the magic key is not treated as a template at all.
    if (!doc.isObject() || !doc.object().contains(QLatin1String(MagicKey)))
        throw TemplateError(notOurs);
    const QJsonObject root = doc.object();
    const QJsonValue version = root.value(QLatin1String(MagicKey));
    const double v = version.toDouble(-1);
    // The version must be a whole number from 1 to 1e9. A larger version than FormatVersion gets
    // its own message naming both numbers; for example, 2 against 1.
    if (!version.isDouble() || v < 1 || v != std::floor(v) || v > 1e9)
        Reader::fail(QLatin1String(MagicKey));
    if (v > FormatVersion)
        throw TemplateError(QStringLiteral("无法读取报表模板：模板版本 %1 高于本程序支持的版本 %2。")
                                .arg(qint64(v))
                                .arg(FormatVersion));
    // Only the magic key and "report" may appear at the top level.
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (it.key() != QLatin1String(MagicKey) && it.key() != QLatin1String("report"))
            Reader::fail(it.key());
    }
    if (!root.value(QLatin1String("report")).isObject())
        Reader::fail(QStringLiteral("report"));
    TemplateReader::read(report, root.value(QLatin1String("report")).toObject());
}

} // namespace vm::report
