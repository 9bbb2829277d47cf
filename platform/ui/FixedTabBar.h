#pragma once

#include <QTabBar>

namespace vm {

// A tab bar whose tabs all have one width, whatever their text and the style (sheet) add around it; the text is
// centred in the tab and never cut to an ellipsis.
class FixedTabBar : public QTabBar {
    Q_OBJECT
public:
    // tabHeight 0 keeps the style's height.
    FixedTabBar(int tabWidth, int tabHeight, QWidget* parent = nullptr)
        : QTabBar(parent), m_tabWidth(tabWidth), m_tabHeight(tabHeight) {}

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tabWidth;
    int m_tabHeight;
};

} // namespace vm
