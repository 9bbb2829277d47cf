#pragma once

#include <QObject>

class QWidget;

namespace vm {

// Lets only the digits 0 to 9 and Backspace through as typed characters (port fields). Keys that type nothing,
// such as the arrows, Tab or Delete, still work; pasting text that is not all digits is refused.
class DigitsOnlyFilter : public QObject {
    Q_OBJECT
public:
    // Installs a filter owned by the edit.
    static DigitsOnlyFilter* install(QWidget* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DigitsOnlyFilter(QObject* parent) : QObject(parent) {}
};

} // namespace vm
