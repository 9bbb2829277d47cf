#pragma once

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTest>

// What a user (or a screen reader) does to the widgets under test.
namespace vm::test {

// Key presses carrying the text, one character each (Chinese included), as an input method delivers them; a line
// break is the Return key.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(w, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// What a screen reader or a test tool does to put text into a control: the accessibility interface's set-text, no
// key pressed.
inline void setAccessibleText(QWidget* w, const QString& text) {
    QAccessibleInterface* ai = QAccessible::queryAccessibleInterface(w);
    QVERIFY(ai);
    QAccessibleEditableTextInterface* editable = ai->editableTextInterface();
    QVERIFY(editable);
    editable->replaceText(0, ai->textInterface()->characterCount(), text);
}

// The entry with the caption in the menu or its submenus, depth first; null when there is none.
inline QAction* findEntry(const QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = findEntry(action->menu(), caption))
                return found;
        } else if (action->text() == caption) {
            return action;
        }
    }
    return nullptr;
}

} // namespace vm::test
