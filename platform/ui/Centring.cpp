#include "platform/ui/Centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vm {

namespace {

QScreen* screenOf(const QWidget* widget) {
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The top-left corner that puts a window of the given size in the middle of the area, kept inside the bounds so
// the title bar stays reachable.
QPoint middle(const QSize& size, const QRect& area, const QRect& bounds) {
    QPoint corner = area.center() - QRect(QPoint(), size).center();
    if (bounds.isValid()) {
        corner.setX(qMax(bounds.left(), qMin(corner.x(), bounds.right() + 1 - size.width())));
        corner.setY(qMax(bounds.top(), qMin(corner.y(), bounds.bottom() + 1 - size.height())));
    }
    return corner;
}

} // namespace

void centreOnDesktop(QWidget* window, const QWidget* reference) {
    const QScreen* screen = screenOf(reference ? reference : window);
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(middle(window->frameGeometry().size(), area, area));
}

void centreOver(QWidget* window, const QWidget* over) {
    const QWidget* host = over ? over->window() : nullptr;
    if (!host || !host->isVisible() || host->isMinimized()) {
        centreOnDesktop(window, host);
        return;
    }
    const QScreen* screen = screenOf(host);
    const QRect bounds = screen ? screen->availableGeometry() : QRect();
    window->move(middle(window->frameGeometry().size(), host->frameGeometry(), bounds));
}

} // namespace vm
