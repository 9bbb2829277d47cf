/*
 * Stops key presses on an edit whose text is not all ASCII digits, and paste shortcuts while the
 * clipboard text is not all digits; every other event passes on.
 */
#include "platform/ui/DigitsOnlyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vm {

namespace {
// Compares code units with '0' and '9', so digits of other scripts fail; an empty string counts as
// all digits, so an empty clipboard may be pasted.
bool allDigits(const QString& text) {
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

DigitsOnlyFilter* DigitsOnlyFilter::install(QWidget* edit) {
    // The edit is the filter's parent, so the filter goes with it.
    auto* filter = new DigitsOnlyFilter(edit);
    edit->installEventFilter(filter);
    return filter;
}

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste))
        return !allDigits(QGuiApplication::clipboard()->text());
    if (key->key() == Qt::Key_Backspace)
        return false;
    const QString text = key->text();
    // Keys that type nothing or a control character, such as arrows, Tab, Delete or Enter, pass
    // through.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return !allDigits(text);
}

} // namespace vm
