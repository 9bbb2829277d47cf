#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace vm {

// The notification-area icon. Where the desktop has no notification area the icon can still be switched on, but
// it is not shown and holdsWindow() is false: a program then keeps an ordinary minimised window. A notification
// area that appears later gets the icon when the program next asks holdsWindow().
class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Whether the desktop has a notification area.
    static bool isAvailable();
    // Tests pretend a notification area exists (or not); nullopt gives the desktop's answer again.
    static void setAvailableOverride(std::optional<bool> available);

    void setIcon(const QIcon& icon);
    void setHint(const QString& hint);
    QString hint() const { return m_hint; }
    // The menu of a right click; not owned.
    void setMenu(QMenu* menu);

    void setActive(bool on);
    bool isActive() const { return m_active; }
    // Our icon is on and really shown in a notification area, so the minimised program can be found again there.
    bool holdsWindow();

signals:
    void doubleClicked();

private:
    void sync();
    bool isShown() const;

    QSystemTrayIcon* m_icon = nullptr;
    QIcon m_iconImage;
    QString m_hint;
    QPointer<QMenu> m_menu;
    bool m_active = false;
};

} // namespace vm
