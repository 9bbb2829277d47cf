#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vm {

// A short note shown just below a control for a few seconds (what was cut, what was not taken). Unlike a tool tip
// it survives the key release and the focus moving on; screen readers are told of it as an alert.
class Notice {
public:
    static void show(QWidget* control, const QString& text);
    // The note on show at the control, or nullptr.
    static QLabel* shownAt(const QWidget* control);
};

} // namespace vm
