/*
 * A strip showing a button for each of the grid's grouped columns, left to right, each level set
 * Step pixels lower and joined to the one before by a line, with an arrow for its sort direction.
 * The button rects come from buttonRects, which paint, hit tests and drops all share. Pressing and
 * releasing on the same button asks the grid to handle a header click; pressing and moving far
 * enough starts a drag carrying the grid's column payload. A drop computes the level from the
 * button centres and asks the grid to group by that column there.
 */
#include "platform/grid/GroupPanel.h"

#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace vm {

namespace {
constexpr int Margin = 6;
constexpr int Gap = 10;
constexpr int Step = 8; // each inner level sits a little lower
} // namespace

GroupPanel::GroupPanel(DataGrid* grid, QWidget* parent) : QWidget(parent), m_grid(grid) {
    setObjectName(QStringLiteral("groupPanel"));
    setAcceptDrops(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<QRect> GroupPanel::buttonRects() const {
    QList<QRect> rects;
    const QFontMetrics fm(font());
    // A button is the caption's width plus 30 pixels, which leaves room for the 9-pixel arrow at
    // its right; with two columns and a first button 80 wide, the second starts at x 96 and y 14.
    const int h = fm.height() + 8;
    int x = Margin;
    const auto grouped = m_grid->groupedColumns();
    for (int i = 0; i < grouped.size(); ++i) {
        const int w = fm.horizontalAdvance(grouped[i]->caption()) + 30;
        rects.append(QRect(x, Margin + i * Step, w, h));
        x += w + Gap;
    }
    return rects;
}

QRect GroupPanel::buttonRect(int level) const {
    // value() gives an empty QRect for a level that has no button.
    return buttonRects().value(level);
}

GridColumn* GroupPanel::buttonAt(const QPoint& pos) const {
    const auto rects = buttonRects();
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(pos))
            return m_grid->groupedColumns().value(i);
    }
    return nullptr;
}

QSize GroupPanel::sizeHint() const {
    const QFontMetrics fm(font());
    // At least one level tall so the hint text fits when nothing is grouped; three levels add 16
    // pixels.
    const int levels = std::max<int>(1, int(m_grid->groupedColumns().size()));
    return QSize(200, 2 * Margin + fm.height() + 8 + (levels - 1) * Step);
}

void GroupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background =
        m_grid->groupPanelColor().isValid() ? m_grid->groupPanelColor() : palette().color(QPalette::Dark);
    p.fillRect(rect(), background);
    const auto grouped = m_grid->groupedColumns();
    if (grouped.isEmpty()) {
        // White text on a dark background, the palette's text colour on a light one.
        p.setPen(background.lightness() < 128 ? Qt::white : palette().color(QPalette::Text));
        p.drawText(rect().adjusted(Margin, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("拖动列标题至此处，按该列分组"));
        return;
    }
    const auto rects = buttonRects();
    p.setPen(palette().color(QPalette::Shadow));
    for (int i = 1; i < rects.size(); ++i) {
        // Connector from the outer button down to the inner one.
        const QPoint from(rects[i - 1].left() + 10, rects[i - 1].bottom());
        const QPoint to(rects[i].left(), rects[i].center().y());
        p.drawLine(from, QPoint(from.x(), to.y()));
        p.drawLine(QPoint(from.x(), to.y()), to);
    }
    for (int i = 0; i < rects.size(); ++i) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = rects[i];
        opt.state |= QStyle::State_Raised;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rects[i].adjusted(6, 0, -18, 0), Qt::AlignVCenter | Qt::AlignLeft, grouped[i]->caption());
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = QRect(rects[i].right() - 15, rects[i].center().y() - 4, 9, 9);
        // Sort::Down shows a down arrow; any other state shows an up arrow.
        style()->drawPrimitive(grouped[i]->sorted() == GridColumn::Sort::Down ? QStyle::PE_IndicatorArrowDown
                                                                              : QStyle::PE_IndicatorArrowUp,
                               &arrow, &p, this);
    }
}

void GroupPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // m_pressed is null when the press missed every button, and then neither a drag nor a
        // click follows.
        m_pressed = buttonAt(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }
}

void GroupPanel::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    GridColumn* column = m_pressed;
    // Cleared before the drag runs, so the release that ends the drag is not taken as a click.
    m_pressed = nullptr;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_grid->columnMime(column));
    drag->exec(Qt::MoveAction);
}

void GroupPanel::mouseReleaseEvent(QMouseEvent* event) {
    GridColumn* column = m_pressed;
    m_pressed = nullptr;
    // A click counts only when the release lands on the same button as the press.
    if (column && event->button() == Qt::LeftButton && buttonAt(event->position().toPoint()) == column)
        m_grid->headerClicked(column);
}

void GroupPanel::dragEnterEvent(QDragEnterEvent* event) {
    // Entering accepts any column payload; dragMoveEvent then narrows this to columns already
    // grouped or ones the grid can group by.
    if (m_grid->columnFromMime(event->mimeData()))
        event->acceptProposedAction();
}

void GroupPanel::dragMoveEvent(QDragMoveEvent* event) {
    GridColumn* column = m_grid->columnFromMime(event->mimeData());
    if (column && (column->isGrouped() || m_grid->canGroupBy(column)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupPanel::dropEvent(QDropEvent* event) {
    GridColumn* column = m_grid->columnFromMime(event->mimeData());
    if (!column)
        return;
    // The level is the number of buttons left of the drop point.
    const int x = event->position().toPoint().x();
    // Counts the buttons whose centre lies left of the drop; e.g. centres at 46 and 140 and a drop
    // at 100 give level 1.
    int level = 0;
    for (const QRect& r : buttonRects()) {
        if (x > r.center().x())
            ++level;
    }
    // A grouped column dropped to the right of its own button counted that button too; e.g. level
    // 0 dropped past both centres gives 2, taken down to 1, the last place.
    if (column->isGrouped() && column->groupIndex() < level)
        --level;
    if (!column->isGrouped() && !m_grid->canGroupBy(column))
        return;
    event->acceptProposedAction();
    m_grid->groupBy(column, level);
}

} // namespace vm
