/*
 * Draws a report's bands stacked under rulers on a grey page and turns mouse, key and popup input
 * into edits of the report's components. Model lengths are turned into screen pixels at 96 per
 * inch times the zoom, and the hit tests and drawing rectangles all start from bandRect. bandRect
 * stacks the existing bands in a fixed order, each followed by a bar that is dragged to set its
 * height. A press picks the drag kind and records the starting bounds. Each move applies the
 * offset from the press point to those bounds, and the release emits edited once. select keeps the
 * selection, the popup's toggle states and listeners in step, while copy and paste work on a
 * private list of clones.
 */
#include "platform/report/designer/DesignCanvas.h"

#include "platform/report/Components.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vm::report {

namespace {

// The page starts just past the rulers, and every band and component rectangle is offset from this
// corner.
constexpr int PageLeft = DesignCanvas::RulerSize + 8;
constexpr int PageTop = DesignCanvas::RulerSize + 6;
constexpr int HandleSize = 6;
// Upper bound, in model units, for a band height set by dragging its bar.
constexpr int MaxLength = 2000000;

// Fixed order of the bands from top to bottom of the page. shownBands, the selection check in
// setReport and the name scan all walk it.
const BandKind allBands[] = {BandKind::Title, BandKind::Header, BandKind::Detail, BandKind::Footer, BandKind::Summary};

// Captions for the band bars; an unknown kind gets an empty string.
QString bandCaption(BandKind kind) {
    switch (kind) {
    case BandKind::Title:
        return QStringLiteral("标题");
    case BandKind::Header:
        return QStringLiteral("页眉");
    case BandKind::Detail:
        return QStringLiteral("细节");
    case BandKind::Footer:
        return QStringLiteral("页脚");
    case BandKind::Summary:
        return QStringLiteral("总结");
    }
    return {};
}

QString variableCaption(SystemVariableType type) {
    switch (type) {
    case SystemVariableType::PageNo:
        return QStringLiteral("页号");
    case SystemVariableType::PageCount:
        return QStringLiteral("总页数");
    case SystemVariableType::PrintDate:
        return QStringLiteral("打印日期");
    case SystemVariableType::PrintTime:
        return QStringLiteral("打印时间");
    case SystemVariableType::PrintDateTime:
        return QStringLiteral("打印日期时间");
    }
    return {};
}

// Copies every text property from one text component to another. cloneComponent relies on it for
// all text kinds, so a property that is not listed here is lost by copy and paste.
void copyText(const CustomText& from, CustomText& to) {
    to.setCaption(from.caption());
    to.setFont(from.font());
    to.setFontColor(from.fontColor());
    to.setTextAlignment(from.textAlignment());
    to.setAutoSize(from.autoSize());
    to.setWordWrap(from.wordWrap());
    to.setCharWrap(from.charWrap());
    to.setShrinkToFit(from.shrinkToFit());
    to.setTransparent(from.transparent());
    to.setColor(from.color());
    to.setDisplayFormat(from.displayFormat());
    to.setBlankWhenZero(from.blankWhenZero());
    to.setReprintOnOverFlow(from.reprintOnOverFlow());
    to.setShiftWithParent(from.shiftWithParent());
    to.setSave(from.save());
    to.setSaveLength(from.saveLength());
}

// The popup's toggles of a text component's boolean properties.
const struct {
    // Menu text, read as UTF-8 when the action is built; name becomes the action's object name.
    const char* caption;
    const char* name;
    // updatePopup reads get to show the first selected component's state, and the popup's toggle
    // applies set to each selected text component.
    bool (CustomText::*get)() const;
    void (CustomText::*set)(bool);
} textToggles[] = {
    {"自动大小", "AutoSize", &CustomText::autoSize, &CustomText::setAutoSize},
    {"在延伸部份重印(&R)", "ReprintOnOverFlow", &CustomText::reprintOnOverFlow, &CustomText::setReprintOnOverFlow},
    {"随父元件移动(&H)", "ShiftWithParent", &CustomText::shiftWithParent, &CustomText::setShiftWithParent},
    {"透明(&T)", "Transparent", &CustomText::transparent, &CustomText::setTransparent},
    {"断字(&W)", "WordWrap", &CustomText::wordWrap, &CustomText::setWordWrap},
};

} // namespace

// Makes a copy that belongs to no band. The switch creates the concrete kind and copies its own
// properties, then copyText copies the text properties and the shared ones (user name, visibility,
// bounds) are set last. The component name is not copied, so paste gives each copy a fresh one
// from uniqueName.
std::unique_ptr<Component> cloneComponent(const Component& c) {
    std::unique_ptr<Component> copy;
    switch (c.kind()) {
    case ComponentKind::Label:
        copy = std::make_unique<Label>();
        break;
    case ComponentKind::DBText: {
        auto t = std::make_unique<DBText>();
        t->setDataField(static_cast<const DBText&>(c).dataField());
        copy = std::move(t);
        break;
    }
    case ComponentKind::Memo: {
        const auto& from = static_cast<const Memo&>(c);
        auto m = std::make_unique<Memo>();
        m->setLeading(from.leading());
        m->setTabStops(from.tabStops());
        copy = std::move(m);
        break;
    }
    case ComponentKind::SystemVariable: {
        auto v = std::make_unique<SystemVariable>();
        v->setVarType(static_cast<const SystemVariable&>(c).varType());
        copy = std::move(v);
        break;
    }
    case ComponentKind::Line: {
        const auto& from = static_cast<const Line&>(c);
        auto l = std::make_unique<Line>();
        l->setPosition(from.position());
        l->setWeight(from.weight());
        l->setColor(from.color());
        l->setStyle(from.style());
        copy = std::move(l);
        break;
    }
    case ComponentKind::Shape: {
        const auto& from = static_cast<const Shape&>(c);
        auto s = std::make_unique<Shape>();
        s->setShapeType(from.shapeType());
        s->setPenColor(from.penColor());
        s->setPenWidth(from.penWidth());
        s->setBrushColor(from.brushColor());
        s->setBrushClear(from.brushClear());
        copy = std::move(s);
        break;
    }
    case ComponentKind::Image: {
        const auto& from = static_cast<const Image&>(c);
        auto i = std::make_unique<Image>();
        i->setData(from.data());
        i->setStretch(from.stretch());
        i->setMaintainAspectRatio(from.maintainAspectRatio());
        i->setCenter(from.center());
        copy = std::move(i);
        break;
    }
    }
    // The cast succeeds for the text kinds, which drawComponent also treats as CustomText; lines,
    // shapes and images skip this step.
    if (const auto* text = dynamic_cast<const CustomText*>(&c))
        copyText(*text, static_cast<CustomText&>(*copy));
    copy->setUserName(c.userName());
    copy->setVisible(c.isVisible());
    copy->setBounds(c.left(), c.top(), c.width(), c.height());
    return copy;
}

// Builds a component for a placing tool at the origin with a default size, and the caller moves it
// to the click point. Select yields no component, and mousePressEvent never asks for one with that
// tool. Example: a label's 25400 by 4763 units show at zoom 1 as 96 by 18 pixels.
std::unique_ptr<Component> newComponent(DesignTool tool) {
    std::unique_ptr<Component> c;
    // Shared by the three text tools: auto size is turned off and these bounds are set, which the
    // memo then enlarges.
    const auto text = [](std::unique_ptr<CustomText> t, const QString& caption) {
        t->setCaption(caption);
        t->setAutoSize(false);
        t->setBounds(0, 0, 25400, 4763);
        return t;
    };
    switch (tool) {
    case DesignTool::Select:
        return nullptr;
    case DesignTool::Label:
        c = text(std::make_unique<Label>(), QStringLiteral("标签"));
        break;
    case DesignTool::DBText:
        c = text(std::make_unique<DBText>(), QString());
        break;
    case DesignTool::Memo: {
        auto m = text(std::make_unique<Memo>(), QStringLiteral("备注"));
        m->setBounds(0, 0, 40000, 12700);
        c = std::move(m);
        break;
    }
    case DesignTool::SystemVariable: {
        auto v = std::make_unique<SystemVariable>();
        v->setAutoSize(false);
        v->setVarType(SystemVariableType::PageNo);
        v->setBounds(0, 0, 20000, 4763);
        c = std::move(v);
        break;
    }
    case DesignTool::Line:
        c = std::make_unique<Line>();
        c->setBounds(0, 0, 40000, 2646);
        break;
    case DesignTool::Shape:
        c = std::make_unique<Shape>();
        c->setBounds(0, 0, 25400, 12700);
        break;
    case DesignTool::Image:
        c = std::make_unique<Image>();
        c->setBounds(0, 0, 25400, 25400);
        break;
    }
    return c;
}

// Qt fills the grey background behind the page because autoFillBackground is on. The popup is
// built once here and only refreshed later.
DesignCanvas::DesignCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DesignCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xA0, 0xA0, 0xA0));
    setPalette(pal);
    buildPopup();
}

// Switching reports drops the old report's connections and the whole selection, since the selected
// components belong to the old report.
void DesignCanvas::setReport(Report* report) {
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    m_selection.clear();
    if (m_report) {
        connect(m_report, &Report::changed, this, [this] {
            // A loaded template replaces every component: forget the ones that are gone.
            QList<Component*> kept;
            // A selected component is kept only if some shown band still holds it; the scan stops
            // as soon as it is found.
            for (Component* c : std::as_const(m_selection)) {
                bool found = false;
                for (BandKind kind : allBands) {
                    Band* b = m_report->band(kind);
                    for (int i = 0; b && i < b->componentCount() && !found; ++i)
                        found = b->component(i) == c;
                }
                if (found)
                    kept << c;
            }
            // kept is a subset of the selection in the same order, so a smaller size means
            // something was dropped, and only then is selectionChanged emitted.
            if (kept.size() != m_selection.size()) {
                m_selection = kept;
                emit selectionChanged();
            }
            relayout();
        });
    }
    emit selectionChanged();
    // relayout resizes the widget to sizeHint, so the widget grows or shrinks with the bands.
    relayout();
}

void DesignCanvas::setZoom(double zoom) {
    // The zoom is clamped to between a quarter and four times. Every pixel conversion multiplies
    // by it, so the layout is recomputed.
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    relayout();
}

void DesignCanvas::setTool(DesignTool tool) {
    m_tool = tool;
    setCursor(tool == DesignTool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

void DesignCanvas::relayout() {
    resize(sizeHint());
    updateGeometry();
    update();
}

// Converts model units to screen pixels at 96 per inch times the zoom, rounded. Example: 25400
// units at zoom 0.5 give 48 pixels.
int DesignCanvas::toPixels(int units) const {
    return int(std::lround(units * 96.0 / 25400.0 * m_zoom));
}

// Inverse of toPixels, used for drag offsets, click positions and the arrow-key step. Example: 96
// pixels at zoom 2 give 12700 units.
int DesignCanvas::toUnits(int pixels) const {
    return int(std::lround(pixels * 25400.0 / 96.0 / m_zoom));
}

// The printable width is the page width less both margins, never below 1000 units, and zero
// without a report.
int DesignCanvas::pageWidthUnits() const {
    if (!m_report)
        return 0;
    return std::max(1000, m_report->pageWidth() - m_report->marginLeft() - m_report->marginRight());
}

// Returns the report's bands that exist, in allBands order; this order is the stacking order on
// the page.
QList<BandKind> DesignCanvas::shownBands() const {
    QList<BandKind> kinds;
    for (BandKind kind : allBands) {
        if (m_report && m_report->band(kind))
            kinds << kind;
    }
    return kinds;
}

// The height adds each shown band plus its bar below the page top. The width adds 20 pixels after
// the page. The height never falls below the top plus 40, which leaves room for the message shown
// when there are no bands.
QSize DesignCanvas::sizeHint() const {
    int height = PageTop;
    for (BandKind kind : shownBands())
        height += toPixels(m_report->band(kind)->height()) + BarHeight;
    return {PageLeft + toPixels(pageWidthUnits()) + 20, std::max(height + 20, PageTop + 40)};
}

// Walks the bands in stacking order, adding each band and its bar. Example: with two bands of
// 12700 units at zoom 1, the first starts at PageTop and is 48 pixels high, and the second starts
// at PageTop + 48 + BarHeight. A band that is not shown gives an empty rectangle.
QRect DesignCanvas::bandRect(BandKind kind) const {
    int y = PageTop;
    const int width = toPixels(pageWidthUnits());
    for (BandKind k : shownBands()) {
        const int h = toPixels(m_report->band(k)->height());
        if (k == kind)
            return {PageLeft, y, width, h};
        y += h + BarHeight;
    }
    return {};
}

// Offsets the component's model position from its band's corner. Width and height are at least one
// pixel, so tiny components can still be hit and drawn. A component without a band gets an empty
// rectangle.
QRect DesignCanvas::componentRect(const Component* c) const {
    if (!c->band())
        return {};
    const QRect band = bandRect(c->band()->kind());
    return {band.left() + toPixels(c->left()), band.top() + toPixels(c->top()), std::max(1, toPixels(c->width())),
            std::max(1, toPixels(c->height()))};
}

// The bars below the bands fall outside this vertical range. Sideways the band reaches 4 pixels
// past either edge, so presses just off the page still land in it.
Band* DesignCanvas::bandAt(const QPoint& pos) const {
    for (BandKind kind : shownBands()) {
        const QRect r = bandRect(kind);
        if (pos.y() >= r.top() && pos.y() <= r.bottom() && pos.x() >= r.left() - 4 && pos.x() <= r.right() + 4)
            return m_report->band(kind);
    }
    return nullptr;
}

// The bar is BarHeight pixels directly below its band and can also be grabbed from 2 pixels above.
// When nothing is hit the return value is Detail, so callers must check found before using it.
BandKind DesignCanvas::barAt(const QPoint& pos, bool* found) const {
    *found = false;
    for (BandKind kind : shownBands()) {
        const QRect r = bandRect(kind);
        const QRect bar(r.left(), r.bottom() + 1, r.width(), BarHeight);
        if (bar.adjusted(0, -2, 0, 0).contains(pos)) {
            *found = true;
            return kind;
        }
    }
    return BandKind::Detail;
}

// Hit test with 2 pixels of slack around each component.
Component* DesignCanvas::componentAt(Band* band, const QPoint& pos) const {
    // The last drawn is on top.
    for (int i = band->componentCount() - 1; i >= 0; --i) {
        Component* c = band->component(i);
        if (componentRect(c).adjusted(-2, -2, 2, 2).contains(pos))
            return c;
    }
    return nullptr;
}

// Eight handles centred on the corners and edge midpoints, clockwise from top-left: 0 top-left, 1
// top, 2 top-right, 3 right, 4 bottom-right, 5 bottom, 6 bottom-left, 7 left. The resize drag and
// the cursor choice depend on this numbering. The +1 on right and bottom makes up for QRect's
// right() and bottom(), which lie one pixel inside the edge.
QList<QRect> DesignCanvas::handles(const QRect& r) const {
    const int h = HandleSize;
    const int cx = r.center().x() - h / 2;
    const int cy = r.center().y() - h / 2;
    const int l = r.left() - h / 2;
    const int t = r.top() - h / 2;
    const int rt = r.right() - h / 2 + 1;
    const int b = r.bottom() - h / 2 + 1;
    return {QRect(l, t, h, h),  QRect(cx, t, h, h), QRect(rt, t, h, h), QRect(rt, cy, h, h),
            QRect(rt, b, h, h), QRect(cx, b, h, h), QRect(l, b, h, h),  QRect(l, cy, h, h)};
}

// Handles can be hit only when exactly one component is selected.
int DesignCanvas::handleAt(const QPoint& pos) const {
    if (m_selection.size() != 1)
        return -1;
    const QList<QRect> hs = handles(componentRect(m_selection.first()));
    for (int i = 0; i < hs.size(); ++i) {
        if (hs[i].adjusted(-1, -1, 1, 1).contains(pos))
            return i;
    }
    return -1;
}

// Replaces the selection, refreshes the popup's toggles, notifies listeners and repaints.
void DesignCanvas::select(const QList<Component*>& components) {
    m_selection = components;
    updatePopup();
    emit selectionChanged();
    update();
}

void DesignCanvas::selectAll() {
    QList<Component*> all;
    for (BandKind kind : shownBands()) {
        Band* b = m_report->band(kind);
        for (int i = 0; i < b->componentCount(); ++i)
            all << b->component(i);
    }
    select(all);
}

// Copies the list and empties the selection first, so the selection never lists a component after
// its band has removed it. edited follows only when something was removed.
void DesignCanvas::deleteSelection() {
    const QList<Component*> gone = m_selection;
    select({});
    for (Component* c : gone)
        c->band()->remove(c);
    if (!gone.isEmpty())
        emit edited();
}

// Replaces the clipboard with clones, so later edits or deletions of the originals do not change
// what is pasted. The first selected component's band is remembered as the default target. An
// empty selection leaves the old clipboard.
void DesignCanvas::copySelection() {
    if (m_selection.isEmpty())
        return;
    m_clipboard.clear();
    m_clipboardBand = m_selection.first()->band()->kind();
    for (const Component* c : std::as_const(m_selection))
        m_clipboard.push_back(cloneComponent(*c));
}

// The target band is the first selected component's band, else the band copied from, else Detail;
// nothing happens if none exists. Each paste clones the clipboard again, so it can be pasted
// repeatedly.
void DesignCanvas::paste() {
    if (!m_report || m_clipboard.empty())
        return;
    Band* band = m_report->band(m_clipboardBand);
    if (!m_selection.isEmpty())
        band = m_selection.first()->band();
    if (!band)
        band = m_report->band(BandKind::Detail);
    if (!band)
        return;
    QList<Component*> pasted;
    for (const auto& c : m_clipboard) {
        std::unique_ptr<Component> copy = cloneComponent(*c);
        // Each copy is added to its band before the next name is chosen, so two pasted labels get
        // different numbers.
        copy->setName(uniqueName(copy->kind()));
        // A little below and to the right, so the copy is seen.
        copy->setBounds(c->left() + 2000, c->top() + 2000, c->width(), c->height());
        pasted << band->add(std::move(copy));
    }
    select(pasted);
    emit edited();
}

// The kind's prefix and the first number no component of the report carries yet.
QString DesignCanvas::uniqueName(ComponentKind kind) const {
    // The prefix is indexed by the kind's value. Example: with only ppLabel2 present a new label
    // gets ppLabel1; with ppLabel1 and ppLabel2 it gets ppLabel3. Every call scans all bands.
    static const char* const prefixes[] = {"ppLabel", "ppDBText", "ppMemo", "ppSystemVariable",
                                           "ppLine",  "ppShape",  "ppImage"};
    QSet<QString> taken;
    for (BandKind k : allBands) {
        Band* b = m_report ? m_report->band(k) : nullptr;
        for (int i = 0; b && i < b->componentCount(); ++i)
            taken.insert(b->component(i)->name());
    }
    for (int n = 1;; ++n) {
        const QString name = QString::fromLatin1(prefixes[int(kind)]) + QString::number(n);
        if (!taken.contains(name))
            return name;
    }
}

// Keyboard move: left and top stop at zero, and edited is emitted once per call when something is
// selected.
void DesignCanvas::moveSelection(int dx, int dy) {
    for (Component* c : std::as_const(m_selection))
        c->setBounds(std::max(0, c->left() + dx), std::max(0, c->top() + dy), c->width(), c->height());
    if (!m_selection.isEmpty())
        emit edited();
}

// Keyboard resize from the fixed top-left corner; each side stays at least 265 units.
void DesignCanvas::resizeSelection(int dw, int dh) {
    for (Component* c : std::as_const(m_selection))
        c->setBounds(c->left(), c->top(), std::max(265, c->width() + dw), std::max(265, c->height() + dh));
    if (!m_selection.isEmpty())
        emit edited();
}

// Order matters: a band bar wins over everything, then a placing tool, then a handle of the single
// selection, then a component, then empty space for a rubber band. The press point is kept so that
// moves measure from it.
void DesignCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus();
    if (!m_report || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    m_pressPos = m_lastPos = pos;
    m_drag = Drag::None;
    bool onBar = false;
    const BandKind bar = barAt(pos, &onBar);
    if (onBar) {
        m_drag = Drag::BandHeight;
        m_dragBand = bar;
        // The starting height is kept so the drag adds the pointer's offset to it.
        m_dragBandHeight = m_report->band(bar)->height();
        return;
    }
    Band* band = bandAt(pos);
    if (!band)
        return;
    // The new component's top-left is the click point in band-relative units, never negative. The
    // tool goes back to Select after one placement, and toolDone reports it.
    if (m_tool != DesignTool::Select) {
        std::unique_ptr<Component> c = newComponent(m_tool);
        const QRect area = bandRect(band->kind());
        c->setBounds(std::max(0, toUnits(pos.x() - area.left())), std::max(0, toUnits(pos.y() - area.top())),
                     c->width(), c->height());
        c->setName(uniqueName(c->kind()));
        Component* added = band->add(std::move(c));
        setTool(DesignTool::Select);
        emit toolDone();
        select({added});
        emit edited();
        return;
    }
    const int handle = handleAt(pos);
    if (handle >= 0) {
        m_drag = Drag::Resize;
        m_handle = handle;
    } else if (Component* c = componentAt(band, pos)) {
        // Shift-click toggles one component in or out of the selection and starts no drag.
        if (event->modifiers() & Qt::ShiftModifier) {
            QList<Component*> s = m_selection;
            if (s.contains(c))
                s.removeAll(c);
            else
                s << c;
            select(s);
            return;
        }
        // Pressing on a member of a multiple selection keeps the whole selection, so the group
        // moves together.
        if (!m_selection.contains(c))
            select({c});
        m_drag = Drag::Move;
    } else {
        // With Shift the rubber band adds to the current selection; otherwise it starts from
        // nothing. The band pressed in is recorded because only its components are picked at
        // release.
        if (!(event->modifiers() & Qt::ShiftModifier))
            select({});
        m_drag = Drag::Rubber;
        m_dragBand = band->kind();
        m_rubber = QRect(pos, pos);
    }
    // Start bounds are in model units and in selection order. mouseMoveEvent pairs them with the
    // selection by index, so the selection must not change during a drag.
    m_startBounds.clear();
    for (const Component* c : std::as_const(m_selection))
        m_startBounds << QRect(c->left(), c->top(), c->width(), c->height());
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Without a drag only the cursor changes, following the handle numbering: diagonal cursors for
    // corners, vertical for the top and bottom middles, horizontal for the side middles.
    if (m_drag == Drag::None) {
        bool onBar = false;
        barAt(pos, &onBar);
        const int h = handleAt(pos);
        if (onBar)
            setCursor(Qt::SizeVerCursor);
        else if (h == 0 || h == 4)
            setCursor(Qt::SizeFDiagCursor);
        else if (h == 2 || h == 6)
            setCursor(Qt::SizeBDiagCursor);
        else if (h == 1 || h == 5)
            setCursor(Qt::SizeVerCursor);
        else if (h == 3 || h == 7)
            setCursor(Qt::SizeHorCursor);
        else
            setCursor(m_tool == DesignTool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
        return;
    }
    // Offsets are taken from the press point rather than the previous move, so rounding does not
    // build up. Example: 10 pixels at zoom 1 give lround(2645.8) = 2646 units.
    const int du = toUnits(pos.x() - m_pressPos.x());
    const int dv = toUnits(pos.y() - m_pressPos.y());
    m_lastPos = pos;
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::BandHeight:
        // The band height follows the pointer within zero and MaxLength.
        m_report->band(m_dragBand)->setHeight(std::clamp(m_dragBandHeight + dv, 0, MaxLength));
        break;
    case Drag::Move:
        // Only bounds change during the drag; edited waits for the release.
        for (int i = 0; i < m_selection.size() && i < m_startBounds.size(); ++i) {
            const QRect& s = m_startBounds[i];
            m_selection[i]->setBounds(std::max(0, s.x() + du), std::max(0, s.y() + dv), s.width(), s.height());
        }
        break;
    case Drag::Resize: {
        if (m_selection.size() != 1 || m_startBounds.isEmpty())
            break;
        const QRect& s = m_startBounds.first();
        int left = s.x(), top = s.y(), width = s.width(), height = s.height();
        // Left-side handles move the left edge while the right edge stays put, and the left is
        // capped so the width keeps 265 units. Example: left 1000, width 5000 and du 6000 give
        // left min(7000, 5735) = 5735 and width 265.
        if (m_handle == 0 || m_handle == 6 || m_handle == 7) {
            left = std::min(s.x() + du, s.x() + s.width() - 265);
            width = s.x() + s.width() - left;
        }
        // Right-side handles change only the width, which stays at least 265 units.
        if (m_handle == 2 || m_handle == 3 || m_handle == 4)
            width = std::max(265, s.width() + du);
        // Top handles move the top edge while the bottom stays put, the same way as the left side.
        if (m_handle == 0 || m_handle == 1 || m_handle == 2) {
            top = std::min(s.y() + dv, s.y() + s.height() - 265);
            height = s.y() + s.height() - top;
        }
        if (m_handle == 4 || m_handle == 5 || m_handle == 6)
            height = std::max(265, s.height() + dv);
        m_selection.first()->setBounds(std::max(0, left), std::max(0, top), width, height);
        break;
    }
    case Drag::Rubber:
        // Normalised, so dragging up or to the left still gives a positive rectangle.
        m_rubber = QRect(m_pressPos, pos).normalized();
        update();
        break;
    }
}

// A rubber band adds each component of the recorded band that it touches to the selection. Other
// drags emit edited only if the pointer moved, so a plain click edits nothing. Setting m_rubber to
// a null rectangle stops paintEvent drawing it.
void DesignCanvas::mouseReleaseEvent(QMouseEvent*) {
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (drag == Drag::Rubber) {
        QList<Component*> s = m_selection;
        if (Band* band = m_report ? m_report->band(m_dragBand) : nullptr) {
            for (int i = 0; i < band->componentCount(); ++i) {
                Component* c = band->component(i);
                if (componentRect(c).intersects(m_rubber) && !s.contains(c))
                    s << c;
            }
        }
        m_rubber = QRect();
        select(s);
    } else if (drag != Drag::None && m_lastPos != m_pressPos) {
        emit edited();
    }
}

// A double click is handled as another press.
void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void DesignCanvas::keyPressEvent(QKeyEvent* event) {
    // The edit menu's keys, also when no shortcut reaches the page (the window not active).
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        paste();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // The arrow step is one screen pixel at the current zoom: toUnits(1) is 265 units at zoom 1
    // and 132 at zoom 2. Shift with an arrow resizes instead of moving, and unhandled keys go to
    // QWidget.
    const int step = toUnits(1);
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        resizeSelection(dx, dy);
    else
        moveSelection(dx, dy);
}

// Copy, paste and delete are fixed actions. Each text toggle also stores its textToggles index as
// the "toggle" property, which updatePopup uses to find and check it. A toggle sets the same state
// on every selected text component, skips other kinds, then emits both signals.
void DesignCanvas::buildPopup() {
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("DesignPopup"));
    connect(m_popup->addAction(QStringLiteral("复制(&C)")), &QAction::triggered, this, &DesignCanvas::copySelection);
    connect(m_popup->addAction(QStringLiteral("粘贴(&P)")), &QAction::triggered, this, &DesignCanvas::paste);
    connect(m_popup->addAction(QStringLiteral("删除(&D)")), &QAction::triggered, this, &DesignCanvas::deleteSelection);
    m_popup->addSeparator();
    for (int i = 0; i < int(std::size(textToggles)); ++i) {
        QAction* a = m_popup->addAction(QString::fromUtf8(textToggles[i].caption));
        a->setObjectName(QString::fromLatin1(textToggles[i].name));
        a->setCheckable(true);
        a->setProperty("toggle", i);
        const auto set = textToggles[i].set;
        connect(a, &QAction::triggered, this, [this, set](bool checked) {
            for (Component* c : std::as_const(m_selection)) {
                if (auto* text = dynamic_cast<CustomText*>(c))
                    (text->*set)(checked);
            }
            emit edited();
            emit selectionChanged();
        });
    }
}

// Toggles are shown only when the first selected component is a text component, and they show its
// state even when the others differ. Actions without the property, including the separator, are
// left alone.
void DesignCanvas::updatePopup() {
    auto* text = m_selection.isEmpty() ? nullptr : dynamic_cast<CustomText*>(m_selection.first());
    for (QAction* a : m_popup->actions()) {
        const QVariant index = a->property("toggle");
        if (!index.isValid())
            continue;
        a->setVisible(text != nullptr);
        if (text)
            a->setChecked((text->*textToggles[index.toInt()].get)());
    }
}

// Right-clicking an unselected component selects it alone. On a selected component or empty space
// the selection stays, so the menu acts on it.
void DesignCanvas::contextMenuEvent(QContextMenuEvent* event) {
    if (Band* band = bandAt(event->pos())) {
        if (Component* c = componentAt(band, event->pos())) {
            if (!m_selection.contains(c))
                select({c});
        }
    }
    updatePopup();
    m_popup->popup(event->globalPos());
}

// Without a report only the filled background shows. The rubber band is drawn last so it stays
// above the bands.
void DesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!m_report)
        return;
    drawRulers(p);
    if (shownBands().isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(rect().adjusted(PageLeft, PageTop, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("报表没有区域：在“报表(R)”菜单中打开页眉、细节或页脚。"));
    }
    for (BandKind kind : shownBands()) {
        const QRect area = bandRect(kind);
        drawBand(p, m_report->band(kind), area);
    }
    if (!m_rubber.isNull()) {
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_rubber);
    }
}

// Ticks fall every millimetre, or every fifth millimetre below zoom 0.6. They are 8 pixels long at
// each centimetre, 5 at half centimetres and 3 otherwise, and the top ruler numbers each
// centimetre. The left ruler restarts at zero at the top of each band. Example: 10 mm is 10000
// units, or 38 pixels at zoom 1.
void DesignCanvas::drawRulers(QPainter& p) {
    const int width = toPixels(pageWidthUnits());
    p.fillRect(QRect(0, 0, this->width(), RulerSize), QColor(0xF4, 0xF4, 0xEC));
    p.fillRect(QRect(0, 0, RulerSize, height()), QColor(0xF4, 0xF4, 0xEC));
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    p.setPen(Qt::black);
    const int mmStep = m_zoom < 0.6 ? 5 : 1;
    for (int mm = 0; toPixels(mm * 1000) <= width; mm += mmStep) {
        const int x = PageLeft + toPixels(mm * 1000);
        const int len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 3;
        p.drawLine(x, RulerSize - len, x, RulerSize - 1);
        if (mm % 10 == 0 && mm > 0)
            p.drawText(QRect(x - 15, 0, 30, RulerSize - 8), Qt::AlignCenter, QString::number(mm / 10));
    }
    for (BandKind kind : shownBands()) {
        const QRect area = bandRect(kind);
        for (int mm = 0; toPixels(mm * 1000) <= area.height(); mm += mmStep) {
            const int y = area.top() + toPixels(mm * 1000);
            const int len = mm % 10 == 0 ? 8 : mm % 5 == 0 ? 5 : 3;
            p.drawLine(RulerSize - len, y, RulerSize - 1, y);
        }
    }
    p.drawText(QRect(0, 0, RulerSize, RulerSize), Qt::AlignCenter, QStringLiteral("cm"));
}

// Draw order: the white band, the column guide, the clipped components, the bar with its caption,
// then the selection marks outside the clip so handles on the band's edge show whole.
void DesignCanvas::drawBand(QPainter& p, Band* band, const QRect& area) {
    p.fillRect(area, Qt::white);
    // The columns of a report printed in columns.
    if (band->kind() == BandKind::Detail && m_report->columns() > 1) {
        const int printable = pageWidthUnits();
        // The column width is the report's own, or the printable width split evenly. Example:
        // 190000 units printable and 2 columns put the guide at 95000 units.
        const int column = m_report->columnWidth() > 0 ? m_report->columnWidth() : printable / m_report->columns();
        p.setPen(QPen(QColor(0x80, 0x80, 0xFF), 1, Qt::DotLine));
        p.drawLine(area.left() + toPixels(column), area.top(), area.left() + toPixels(column), area.bottom());
    }
    p.save();
    p.setClipRect(area.adjusted(0, 0, 1, 1));
    for (int i = 0; i < band->componentCount(); ++i) {
        Component* c = band->component(i);
        drawComponent(p, c, componentRect(c));
    }
    p.restore();
    const QRect bar(area.left(), area.bottom() + 1, area.width(), BarHeight);
    p.fillRect(bar, QColor(0xD4, 0xD0, 0xC8));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawLine(bar.topLeft(), bar.topRight());
    p.setPen(Qt::black);
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(bar.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("▲ ") + bandCaption(band->kind()));
    for (Component* c : std::as_const(m_selection)) {
        if (c->band() != band)
            continue;
        const QRect r = componentRect(c);
        p.setPen(QPen(QColor(0, 0, 0x80), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        // A single selection shows all eight black handles; several show only the four grey
        // corners, which handleAt does not hit.
        if (m_selection.size() == 1) {
            for (const QRect& h : handles(r))
                p.fillRect(h, Qt::black);
        } else {
            for (const QRect& h : {handles(r)[0], handles(r)[2], handles(r)[4], handles(r)[6]})
                p.fillRect(h, Qt::gray);
        }
    }
}

void DesignCanvas::drawComponent(QPainter& p, Component* c, const QRect& r) {
    switch (c->kind()) {
    case ComponentKind::Label:
    case ComponentKind::DBText:
    case ComponentKind::Memo:
    case ComponentKind::SystemVariable: {
        auto* t = static_cast<CustomText*>(c);
        if (!t->transparent())
            p.fillRect(r, t->color());
        QString text = t->caption();
        // In place of the caption, a DBText shows its field name or a placeholder, and a system
        // variable shows the name of its variable.
        if (c->kind() == ComponentKind::DBText) {
            const QString field = static_cast<DBText*>(c)->dataField();
            text = field.isEmpty() ? QStringLiteral("(数据文本)") : field;
        } else if (c->kind() == ComponentKind::SystemVariable) {
            text = variableCaption(static_cast<SystemVariable*>(c)->varType());
        }
        QFont f = t->font();
        // The font's pixel height is taken as a magnitude, scaled by the zoom and kept at least 1.
        f.setPixelSize(std::max(1, int(std::lround(std::abs(CustomText::fontPixelHeight(t->font())) * m_zoom))));
        p.setFont(f);
        p.setPen(t->fontColor());
        int flags = t->wordWrap() ? Qt::TextWordWrap : 0;
        switch (t->textAlignment()) {
        case TextAlignment::RightJustified:
            flags |= Qt::AlignRight;
            break;
        case TextAlignment::Centered:
            flags |= Qt::AlignHCenter;
            break;
        default:
            flags |= Qt::AlignLeft;
            break;
        }
        p.drawText(r, flags | Qt::AlignTop, text);
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case ComponentKind::Line: {
        auto* l = static_cast<Line*>(c);
        // The pen width is the weight times 96/72 and the zoom, never under one pixel; styles
        // other than dash and dot draw solid.
        QPen pen(l->color(), std::max(1.0, l->weight() * 96.0 / 72.0 * m_zoom));
        pen.setStyle(l->style() == PenStyle::Dash  ? Qt::DashLine
                     : l->style() == PenStyle::Dot ? Qt::DotLine
                                                   : Qt::SolidLine);
        p.setPen(pen);
        switch (l->position()) {
        case LinePosition::Top:
            p.drawLine(r.topLeft(), r.topRight());
            break;
        case LinePosition::Bottom:
            p.drawLine(r.bottomLeft(), r.bottomRight());
            break;
        case LinePosition::Left:
            p.drawLine(r.topLeft(), r.bottomLeft());
            break;
        case LinePosition::Right:
            p.drawLine(r.topRight(), r.bottomRight());
            break;
        }
        break;
    }
    case ComponentKind::Shape: {
        auto* s = static_cast<Shape*>(c);
        p.setPen(QPen(s->penColor(), std::max(1.0, s->penWidth() * 96.0 / 72.0 * m_zoom)));
        p.setBrush(s->brushClear() ? QBrush(Qt::NoBrush) : QBrush(s->brushColor()));
        // The shape is drawn one pixel inside, so its outline stays within the component's
        // rectangle.
        const QRect inner = r.adjusted(0, 0, -1, -1);
        if (s->shapeType() == ShapeType::Ellipse)
            p.drawEllipse(inner);
        else if (s->shapeType() == ShapeType::RoundRect)
            p.drawRoundedRect(inner, 8, 8);
        else
            p.drawRect(inner);
        break;
    }
    case ComponentKind::Image: {
        auto* i = static_cast<Image*>(c);
        // Without stretch the picture keeps its own size at the top-left and is cut off by the
        // band's clip. An empty picture shows a placeholder caption.
        if (!i->picture().isNull()) {
            if (i->stretch())
                p.drawImage(r, i->picture());
            else
                p.drawImage(r.topLeft(), i->picture());
        } else {
            p.setPen(Qt::gray);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("图像"));
        }
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    }
}

} // namespace vm::report
