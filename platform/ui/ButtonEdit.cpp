/*
 * Keeps a tool button inside the right edge of a line edit and places it again on every resize. A
 * text margin keeps typed text from running beneath the button, and the button's click is passed
 * on as buttonClicked.
 */
#include "platform/ui/ButtonEdit.h"

#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

namespace vm {

ButtonEdit::ButtonEdit(QWidget* parent) : QLineEdit(parent), m_button(new QToolButton(this)) {
    m_button->setText(QStringLiteral("…"));
    m_button->setAccessibleName(QStringLiteral("浏览"));
    m_button->setCursor(Qt::ArrowCursor);
    // Without focus the button is skipped by Tab; Alt+Down is the keyboard way to press it.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setAutoRaise(false);
    connect(m_button, &QToolButton::clicked, this, &ButtonEdit::buttonClicked);
    placeButton();
}

void ButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeButton();
}

void ButtonEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier && m_button->isEnabled()) {
        m_button->click();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ButtonEdit::placeButton() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int height = qMax(0, this->height() - 2 * frame);
    // The button is at least square: height 24 with frame 2 gives a 20-pixel button, which grows
    // wider only when its text plus 8 pixels needs more.
    const int width = qMax(height, fontMetrics().horizontalAdvance(m_button->text()) + 8);
    m_button->setGeometry(this->width() - frame - width, frame, width, height);
    setTextMargins(0, 0, width, 0);
}

} // namespace vm
