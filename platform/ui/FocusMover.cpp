/*
 * Moves the focus within one form from the keyboard. An application-wide event filter sees each
 * key press; only those on the focused control inside the form's own window are handled, and
 * Enter, Return and Down become a step forward along the focus chain, Up a step back. The mover is
 * the form's child and holds the form through a guarded pointer, so once the form is gone every
 * press passes untouched. Presses with a modifier other than the keypad one, and presses in
 * multi-line text edits, are left alone.
 */
#include "platform/ui/FocusMover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vm {

FocusMover::FocusMover(QWidget* form) : QObject(form), m_form(form) {
    // The application sees the keys of every control first, including controls created after this.
    qApp->installEventFilter(this);
}

FocusMover* FocusMover::install(QWidget* form) {
    return new FocusMover(form);
}

bool FocusMover::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_form || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    // Every widget's key events reach this filter, so anything but the focused widget of the
    // form's own window, including a control in a child window of the form, is passed on.
    if (widget != QApplication::focusWidget() || !m_form->isAncestorOf(widget) || widget->window() != m_form)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so that bit is masked off; Shift, Ctrl or Alt
    // combinations pass on.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Multi-line text needs its own Enter and arrows.
    if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget))
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QAbstractButton*>(widget))
            return false;
        moveFocus(widget, true);
        // Returning true eats the key, so the control itself never sees Enter or the arrows.
        return true;
    case Qt::Key_Down:
        moveFocus(widget, true);
        return true;
    case Qt::Key_Up:
        moveFocus(widget, false);
        return true;
    default:
        return false;
    }
}

void FocusMover::moveFocus(QWidget* from, bool forward) {
    QWidget* w = from;
    while (true) {
        // The focus chain wraps round; a null link or coming back to from means there is no other
        // candidate and the focus stays where it was.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            return;
        // A candidate must lie in the form's own window, be shown and enabled, take Tab focus and
        // have no focus proxy.
        if (m_form->isAncestorOf(w) && w->window() == m_form && w->isVisibleTo(m_form) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            break;
    }
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

} // namespace vm
