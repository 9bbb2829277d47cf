/*
 * A fixed-height strip that the current style paints as one raised header section, with the
 * caption centred above a band's column headers. Setting the caption repaints it.
 */
#include "platform/grid/BandBar.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace vm {

BandBar::BandBar(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void BandBar::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

QSize BandBar::sizeHint() const {
    // The height follows the font plus 8 pixels. The 80 is only a preferred width, and the layout
    // may stretch it.
    return QSize(80, fontMetrics().height() + 8);
}

void BandBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionHeader opt;
    opt.initFrom(this);
    opt.rect = rect();
    opt.text = m_caption;
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_Header, &opt, &p, this);
}

} // namespace vm
