/*
 * Wraps a QSystemTrayIcon that is created lazily, the first time sync() finds the tray active,
 * available and holding a picture. Every setter stores its value and then calls sync().
 * holdsWindow() also syncs, so a notification area that appeared later gets the icon at that
 * point. The availability override is one static shared by every Tray.
 */
#include "platform/ui/Tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace vm {

namespace {

// Function-local static; while empty, isAvailable() asks the desktop.
std::optional<bool>& availableOverride() {
    static std::optional<bool> value;
    return value;
}

} // namespace

Tray::Tray(QObject* parent) : QObject(parent) {}

Tray::~Tray() = default;

bool Tray::isAvailable() {
    if (availableOverride())
        return *availableOverride();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void Tray::setAvailableOverride(std::optional<bool> available) {
    availableOverride() = available;
}

void Tray::setIcon(const QIcon& icon) {
    m_iconImage = icon;
    sync();
}

void Tray::setHint(const QString& hint) {
    m_hint = hint;
    sync();
}

void Tray::setMenu(QMenu* menu) {
    m_menu = menu;
    sync();
}

void Tray::setActive(bool on) {
    m_active = on;
    sync();
}

bool Tray::holdsWindow() {
    sync();
    return isShown();
}

bool Tray::isShown() const {
    // m_icon stays null until sync() has once passed all its checks.
    return m_active && isAvailable() && m_icon && m_icon->isVisible() && !m_iconImage.isNull();
}

void Tray::sync() {
    // The system icon exists only where the desktop can show it, and shows nothing without a picture.
    if (!m_active || !isAvailable() || m_iconImage.isNull()) {
        if (m_icon)
            m_icon->hide();
        return;
    }
    if (!m_icon) {
        // Parented to the tray, so it is deleted with it. After a hide it is kept and reused.
        m_icon = new QSystemTrayIcon(this);
        // Only double clicks become a signal; other activation reasons are ignored.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick)
                emit doubleClicked();
        });
    }
    m_icon->setIcon(m_iconImage);
    m_icon->setToolTip(m_hint);
    // m_menu is a QPointer, so a menu deleted meanwhile arrives here as nullptr.
    m_icon->setContextMenu(m_menu);
    m_icon->show();
}

} // namespace vm
