/*
 * Paints the summary footer of one grid view: a box per shown column, placed under its header
 * section and filled with the grid's summary text. The constructor repaints on every section
 * resize or move and on horizontal scrolling, so the boxes keep following the header. Painting
 * walks the sections in visual order.
 */
#include "platform/grid/FooterBar.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

namespace vm {

FooterBar::FooterBar(DataGrid* grid, GridView* view, QWidget* parent) : QWidget(parent), m_grid(grid), m_view(view) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::PreventContextMenu);
    QHeaderView* header = view->header();
    // qOverload<> picks the argument-free update() among its overloads.
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize FooterBar::sizeHint() const {
    return QSize(80, fontMetrics().height() + 10);
}

void FooterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QHeaderView* header = m_view->header();
    // Section positions are relative to the viewport, so the viewport's x inside the view is
    // added; with a 1-pixel frame, a section at 40 and 100 wide gives a box at 42, 97 wide.
    const int offset = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x();
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical))
            continue;
        const QRect box(offset + header->sectionViewportPosition(logical) + 1, 2, header->sectionSize(logical) - 3,
                        height() - 5);
        const GridColumn* column = m_grid->columns().value(logical);
        const QString text = m_grid->summaryText(column);
        // A null text means no summary, so no box is drawn; an empty text still draws an empty
        // box.
        if (text.isNull())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRect(box);
        p.setPen(palette().color(QPalette::Text));
        // Column alignment holds only horizontal flags, so vertical centring is added here.
        p.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | column->alignment(), text);
    }
}

} // namespace vm
