#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace vm {

// Keyboard navigation of a form: Enter or Down moves the focus to the next control, Up to the previous one.
// Enter on a push button still presses it. Forms that give Enter another meaning in some control install their
// own filter on that control.
class FocusMover : public QObject {
    Q_OBJECT
public:
    // Installs a mover owned by the form; it watches the form and every control in it, also those added later.
    static FocusMover* install(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusMover(QWidget* form);
    void moveFocus(QWidget* from, bool forward);

    QPointer<QWidget> m_form;
};

} // namespace vm
