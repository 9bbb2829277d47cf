#pragma once

#include "platform/report/Band.h"
#include "platform/report/Components.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QMenu;

namespace vm::report {

class Component;
class Report;

// What a click on the page makes: nothing (select) or a new component of a kind.
enum class DesignTool { Select, Label, DBText, Memo, SystemVariable, Line, Shape, Image };

// Makes a copy of a component with all its properties; the copy belongs to no band.
std::unique_ptr<Component> cloneComponent(const Component& component);
// A new component of the tool's kind, sized for a first placing.
std::unique_ptr<Component> newComponent(DesignTool tool);

// The page of a report as it is designed: its bands one under the other, each followed by a bar that drags the
// band's height, the components drawn with their captions or field names, mm rulers on the top and left.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    static constexpr int RulerSize = 20;
    static constexpr int BarHeight = 16;

    explicit DesignCanvas(QWidget* parent = nullptr);

    Report* report() const { return m_report; }
    void setReport(Report* report);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    DesignTool tool() const { return m_tool; }
    void setTool(DesignTool tool);

    const QList<Component*>& selection() const { return m_selection; }
    void select(const QList<Component*>& components);
    void selectAll();
    void deleteSelection();
    void copySelection();
    void paste();
    bool canPaste() const { return !m_clipboard.empty(); }
    void moveSelection(int dx, int dy);
    void resizeSelection(int dw, int dh);

    // Canvas geometry, for tests and the window: a band's area and the unit/pixel conversions.
    QRect bandRect(BandKind kind) const;
    QRect componentRect(const Component* component) const;
    int toPixels(int units) const;
    int toUnits(int pixels) const;
    QSize sizeHint() const override;

    // The popup of a text component: the toggles of its boolean properties.
    QMenu* popupMenu() const { return m_popup; }

signals:
    void selectionChanged();
    void toolDone();
    // A component or a band was changed by the mouse or keys.
    void edited();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber };
    QList<BandKind> shownBands() const;
    int pageWidthUnits() const;
    Band* bandAt(const QPoint& pos) const;
    BandKind barAt(const QPoint& pos, bool* found) const;
    Component* componentAt(Band* band, const QPoint& pos) const;
    int handleAt(const QPoint& pos) const;
    QList<QRect> handles(const QRect& rect) const;
    void drawRulers(QPainter& p);
    void drawBand(QPainter& p, Band* band, const QRect& area);
    void drawComponent(QPainter& p, Component* c, const QRect& r);
    void relayout();
    QString uniqueName(ComponentKind kind) const;
    void buildPopup();
    void updatePopup();

    QPointer<Report> m_report;
    double m_zoom = 1.0;
    DesignTool m_tool = DesignTool::Select;
    QList<Component*> m_selection;
    std::vector<std::unique_ptr<Component>> m_clipboard;
    BandKind m_clipboardBand = BandKind::Detail;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    QPoint m_lastPos;
    int m_handle = -1;
    BandKind m_dragBand = BandKind::Detail;
    int m_dragBandHeight = 0;
    QList<QRect> m_startBounds;
    QRect m_rubber;

    QMenu* m_popup = nullptr;
};

} // namespace vm::report
