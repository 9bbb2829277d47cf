/*
 * Puts the loaded skin's style sheet on the whole application while the engine is active and a
 * skin is loaded. Widgets that keep their own look each get a plain sheet of their own, which
 * stops the application sheet from reaching them. refresh() goes over every existing widget
 * whenever the active flag or the loaded skin changes. The event filter, installed only while
 * active, catches widgets that first show later. The exempt property records which sheets the
 * engine wrote, so switching off clears only those.
 */
#include "platform/ui/SkinEngine.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

namespace vm {

namespace {

// Marks the widgets whose own sheet this engine wrote, so switching off clears exactly those.
const char* const ExemptProperty = "vmSkinExempt";

} // namespace

SkinEngine::SkinEngine(QObject* parent) : QObject(parent) {}

// Only the filter goes: while the owner is torn down its widgets must not be restyled.
SkinEngine::~SkinEngine() {
    // The filter is installed only while active, so it is removed only in that case.
    if (m_active)
        qApp->removeEventFilter(this);
}

bool SkinEngine::loadFromStore(int index) {
    if (index < 0 || index >= m_store.count())
        return false;
    // Set before refresh(), which reads it. While inactive, the new index only waits for
    // setActive(true).
    m_loaded = index;
    if (m_active)
        refresh();
    return true;
}

void SkinEngine::setActive(bool on) {
    // A repeated call with the same value neither touches the filter nor restyles every widget.
    if (on == m_active)
        return;
    m_active = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    refresh();
}

QColor SkinEngine::color(int entry) const {
    // An entry out of range, for example 7 or -1, reads the Content entry instead.
    if (entry < 0 || entry >= Skin::EntryCount)
        entry = Skin::Content;
    if (m_loaded >= 0)
        return m_store.skin(m_loaded).colors[entry];
    const QPalette palette = QApplication::palette();
    // Indexed by entry, so it must list exactly EntryCount roles in Skin's entry order.
    static const QPalette::ColorRole roles[Skin::EntryCount] = {
        QPalette::Window, QPalette::Button, QPalette::Mid, QPalette::Base, QPalette::Highlight, QPalette::WindowText};
    return palette.color(roles[entry]);
}

QString SkinEngine::classNameOf(const QWidget* window) {
    const QVariant declared = window->property("className");
    if (declared.isValid())
        return declared.toString();
    const QString name = QString::fromLatin1(window->metaObject()->className());
    // For example "vm::MainForm" gives "MainForm". A name without ':' gives lastIndexOf -1, so
    // mid(0) returns the whole name.
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

bool SkinEngine::keepsOwnLook(const QWidget* widget) const {
    if (widget->property("Tag").toInt() == KeepLookTag)
        return true;
    // Only windows ask the handler; an empty handler lets every window take the skin.
    return widget->isWindow() && m_formSkin && !m_formSkin(classNameOf(widget));
}

bool SkinEngine::isSkinned(const QWidget* widget) const {
    if (!m_active || m_loaded < 0)
        return false;
    // Any ancestor up to the top-level window that keeps its own look keeps the whole subtree out
    // of the skin.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (keepsOwnLook(w))
            return false;
    }
    return true;
}

void SkinEngine::exempt(QWidget* widget) {
    // Already marked widgets are left alone, so a widget shown again is not restyled.
    if (widget->property(ExemptProperty).toBool())
        return;
    widget->setProperty(ExemptProperty, true);
    widget->setStyleSheet(Skin::plainStyleSheet());
}

void SkinEngine::refresh() {
    // The skin counts as on only with both the active flag and a loaded index.
    const bool on = m_active && m_loaded >= 0;
    qApp->setStyleSheet(on ? m_store.skin(m_loaded).styleSheet : QString());
    for (QWidget* widget : QApplication::allWidgets()) {
        if (on && keepsOwnLook(widget)) {
            exempt(widget);
        } else if (!on && widget->property(ExemptProperty).toBool()) {
            widget->setProperty(ExemptProperty, QVariant());
            widget->setStyleSheet(QString());
        }
    }
}

bool SkinEngine::eventFilter(QObject* watched, QEvent* event) {
    // Windows and tagged widgets made after the skin went on are caught when they first show.
    if (event->type() == QEvent::Show && watched->isWidgetType() && m_loaded >= 0) {
        // Safe only because isWidgetType() was checked just before.
        auto* widget = static_cast<QWidget*>(watched);
        if (keepsOwnLook(widget))
            exempt(widget);
    }
    // The event is never consumed; it always continues to the widget.
    return QObject::eventFilter(watched, event);
}

} // namespace vm
