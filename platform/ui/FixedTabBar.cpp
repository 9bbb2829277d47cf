#include "platform/ui/FixedTabBar.h"

namespace vm {

QSize FixedTabBar::tabSizeHint(int index) const {
    return QSize(m_tabWidth, QTabBar::tabSizeHint(index).height());
}

} // namespace vm
