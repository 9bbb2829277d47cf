#include "platform/ui/FixedTabBar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace vm {

QSize FixedTabBar::tabSizeHint(int index) const {
    return QSize(m_tabWidth, m_tabHeight > 0 ? m_tabHeight : QTabBar::tabSizeHint(index).height());
}

// The style draws each tab's shape; the text is drawn here, since styles keep a margin that a narrow tab lacks.
void FixedTabBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const int current = currentIndex();
    const auto paintTab = [&](int index) {
        QStyleOptionTab option;
        initStyleOption(&option, index);
        const QString text = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_TabBarTab, option);
        painter.setPen(
            option.palette.color(isTabEnabled(index) ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(option.rect, Qt::AlignCenter | Qt::TextShowMnemonic, text);
    };
    for (int i = 0; i < count(); ++i) {
        if (i != current)
            paintTab(i);
    }
    if (current >= 0)
        paintTab(current);
}

} // namespace vm
