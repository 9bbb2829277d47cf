#pragma once

#include <QTabBar>

namespace vm {

// A tab bar whose tabs all have one width, whatever their text and the style (sheet) add around it.
class FixedTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit FixedTabBar(int tabWidth, QWidget* parent = nullptr) : QTabBar(parent), m_tabWidth(tabWidth) {}

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    int m_tabWidth;
};

} // namespace vm
