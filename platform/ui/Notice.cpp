/*
 * Shows a short message in a frameless label styled as a tool tip below a control. The label and
 * its single-shot hide timer are made once per control, found again by object name among its
 * direct children, and reused, so a new message replaces the old and restarts the countdown. The
 * label is the control's child and goes with it.
 */
#include "platform/ui/Notice.h"

#include <QAccessible>
#include <QLabel>
#include <QTimer>

namespace vm {

namespace {
const char* const NoticeName = "vmNotice";
constexpr int ShownMs = 6000;
} // namespace

void Notice::show(QWidget* control, const QString& text) {
    auto* label = control->findChild<QLabel*>(QLatin1String(NoticeName), Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(control, Qt::ToolTip | Qt::FramelessWindowHint);
        label->setObjectName(QLatin1String(NoticeName));
        // Shown without activating, so the focus stays in the control.
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setAutoFillBackground(true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(3);
        auto* timer = new QTimer(label);
        timer->setObjectName(QStringLiteral("hideTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, label, &QWidget::hide);
    }
    label->setText(text);
    label->setAccessibleName(text);
    label->adjustSize();
    // The label is a top-level tool window, so the control's bottom-left corner is mapped to
    // screen coordinates.
    label->move(control->mapToGlobal(QPoint(0, control->height())));
    label->show();
    // Restarting the timer gives each message the full six seconds.
    label->findChild<QTimer*>(QStringLiteral("hideTimer"))->start(ShownMs);
    QAccessibleEvent alert(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QLabel* Notice::shownAt(const QWidget* control) {
    auto* label = control->findChild<QLabel*>(QLatin1String(NoticeName), Qt::FindDirectChildrenOnly);
    // A label already hidden by its timer counts as none.
    return label && label->isVisible() ? label : nullptr;
}

} // namespace vm
