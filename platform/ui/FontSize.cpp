#include "platform/ui/FontSize.h"

#include <QFont>
#include <QVariant>
#include <QWidget>

namespace vm {

namespace {

// Marks a control whose font was set here, so it still counts as taking its parent's font.
const char* const FollowsParentProperty = "vmFollowsParentFont";

bool hasOwnFont(const QWidget* widget) {
    return widget->testAttribute(Qt::WA_SetFont) && !widget->property(FollowsParentProperty).toBool();
}

} // namespace

void setWindowFontSize(QWidget* window, int points) {
    QFont font = window->font();
    font.setPointSize(points);
    window->setFont(font);
    handDownFontSize(window);
}

void handDownFontSize(QWidget* widget) {
    const qreal points = widget->font().pointSizeF();
    // A font in pixels has no point size to hand down.
    if (points <= 0)
        return;
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || hasOwnFont(child))
            continue;
        if (child->font().pointSizeF() != points) {
            QFont font = child->font();
            font.setPointSizeF(points);
            child->setFont(font);
            child->setProperty(FollowsParentProperty, true);
        }
        handDownFontSize(child);
    }
}

} // namespace vm
