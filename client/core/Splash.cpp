/*
 * Builds a frameless, always-on-top start-up window that draws its own gradient picture and
 * titles, with a version label and a clickable web-address label placed over it. The constructor
 * fixes the size before building the labels, because both labels take their positions from width()
 * and height(). ShowSplash and CloseSplash share one guarded pointer. ShowSplash creates and
 * paints the window. CloseSplash closes it, which also deletes it because of the delete-on-close
 * attribute.
 */
#include "client/core/Splash.h"

#include "client/core/U_Common.h"
#include "platform/os/Shell.h"
#include "platform/ui/Centring.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

namespace client {

namespace {
// QPointer turns null once the window is deleted, so CloseSplash does nothing after the window is
// gone or before any ShowSplash.
QPointer<TFM_Splash> splash;
}

const QString TFM_Splash::WebAddress = QStringLiteral("http://www.velmora.example/");

TFM_Splash::TFM_Splash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FM_Splash"));
    setFixedSize(576, 411);
    buildVersionLabel();
    buildWebLabel();
    vm::centreOnDesktop(this);
}

void TFM_Splash::buildVersionLabel() {
    Lbl_Version = new QLabel(QStringLiteral("V") + GetShortVersionText() + QStringLiteral("版"), this);
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(16);
    font.setBold(true);
    Lbl_Version->setFont(font);
    Lbl_Version->setStyleSheet(QStringLiteral("color: teal; background: transparent;"));
    Lbl_Version->adjustSize();
    // adjustSize must come first so that width() is the text's width; the label then ends 40
    // pixels from the right edge, 200 pixels down.
    Lbl_Version->move(width() - Lbl_Version->width() - 40, 200);
}

void TFM_Splash::buildWebLabel() {
    Lbl_Web = new QLabel(WebAddress, this);
    Lbl_Web->setObjectName(QStringLiteral("Lbl_Web"));
    QFont font = Lbl_Web->font();
    font.setBold(true);
    font.setUnderline(true);
    Lbl_Web->setFont(font);
    Lbl_Web->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Lbl_Web->setCursor(Qt::PointingHandCursor);
    Lbl_Web->setTextFormat(Qt::PlainText);
    Lbl_Web->adjustSize();
    Lbl_Web->move(20, height() - Lbl_Web->height() - 16);
    // The splash filters the label's own events, so a click on the text opens the address without
    // a QLabel subclass.
    Lbl_Web->installEventFilter(this);
}

bool TFM_Splash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Lbl_Web && event->type() == QEvent::MouseButtonRelease) {
        vm::Shell::openUrl(WebAddress);
        // Returning true consumes the release, so the label does no further handling of it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The picture, stretched over the window.
void TFM_Splash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(0xE3, 0xEE, 0xFD));
    sky.setColorAt(0.62, QColor(0x91, 0xBB, 0xFF));
    sky.setColorAt(1.0, QColor(0x3A, 0x5F, 0xB0));
    p.fillRect(rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(QPointF(width() * 0.82, height() * 0.18), width() * 0.35, width() * 0.35);
    QFont title(QStringLiteral("宋体"));
    // Text sizes follow the window: at 411 pixels high the title is 45 pixels (411/9) in a band
    // from y 82 (411/5) that is 68 high (411/6), and the subtitle is 25 pixels (411/16).
    title.setPixelSize(height() / 9);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0x1F, 0x3B, 0x7A));
    p.drawText(QRect(0, height() / 5, width(), height() / 6), Qt::AlignCenter, QStringLiteral("Velmora通讯录"));
    QFont sub = title;
    sub.setPixelSize(height() / 16);
    p.setFont(sub);
    p.drawText(QRect(0, height() / 5 + height() / 6, width(), height() / 10), Qt::AlignCenter,
               QStringLiteral("SQL网络版"));
    p.setPen(QPen(QColor(0x1F, 0x3B, 0x7A), 1));
    p.setBrush(Qt::NoBrush);
    // Shrinking by one pixel keeps the 1-pixel frame's right and bottom lines inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ShowSplash() {
    splash = new TFM_Splash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    // repaint draws synchronously, so the picture appears without waiting for the event loop to
    // handle a queued paint event.
    splash->repaint();
}

void CloseSplash() {
    if (splash)
        splash->close();
}

} // namespace client
