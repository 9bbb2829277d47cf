#include "client/calendar/U_Alert.h"

#include "client/core/U_Common.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace client {

namespace {

// A borderless read-only memo on the box's colour.
QPlainTextEdit* memo(const char* name, QWidget* parent) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keys move through the text (and so scroll it) although nothing can be typed.
    m->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Its own sheet, so a skin's frame and colours do not reach it: it stays a bare text on the box.
    m->setStyleSheet(QStringLiteral("QPlainTextEdit { border: none; background: transparent; }"));
    return m;
}

} // namespace

TFm_Alert::TFm_Alert(QWidget* parent, const QString& text) : vm::FormDialog(parent, &ApplyFontSize), m_text(text) {
    setObjectName(QStringLiteral("Fm_Alert"));
    setWindowTitle(QStringLiteral("提醒"));
    // Many birthdays do not fit the box: the user may enlarge the window, never make it smaller.
    setSizeable(true);
    setClientSize(ClientWidth, ClientHeight);
    setMinimumSize(ClientWidth, ClientHeight);

    ScrollBox1 = new QFrame(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setAutoFillBackground(true);
    QPalette box = ScrollBox1->palette();
    box.setColor(QPalette::Window, palette().color(QPalette::Light));
    ScrollBox1->setPalette(box);

    Image1 = new QLabel(ScrollBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    Image1->setGeometry(8, 16, 24, 24);

    Lbl_Title = memo("Lbl_Title", ScrollBox1);
    Lbl_Title->setLineWrapMode(QPlainTextEdit::NoWrap);
    Lbl_Title->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont bold = Lbl_Title->font();
    bold.setBold(true);
    Lbl_Title->setFont(bold);
    Lbl_Title->setAccessibleName(QStringLiteral("标题"));

    Lbl_Content = memo("Lbl_Content", ScrollBox1);
    // A bar appears whenever the lines do not fit, so none is hidden below the last one shown.
    Lbl_Content->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Lbl_Content->setAccessibleName(QStringLiteral("内容"));

    BitBtn1 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_Alert::BitBtn1Click);
    PlaceControls();
}

// The box and the text take what the window gains; the title and the button keep their size.
void TFm_Alert::PlaceControls() {
    const int w = qMax(width(), ClientWidth);
    const int h = qMax(height(), ClientHeight);
    ScrollBox1->setGeometry(0, 0, w, h - 49);
    Lbl_Title->setGeometry(38, 18, w - 45, 22);
    Lbl_Content->setGeometry(38, 52, w - 45, h - 141);
    BitBtn1->setGeometry(w - 12 - 80, h - 37, 80, 26);
}

void TFm_Alert::resizeEvent(QResizeEvent* event) {
    vm::FormDialog::resizeEvent(event);
    PlaceControls();
}

void TFm_Alert::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    FormShow();
}

void TFm_Alert::FormShow() {
    Lbl_Title->setPlainText(QStringLiteral("提醒"));
    // The lines end with CR LF; the memo breaks lines on LF alone.
    QString shown = m_text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    Lbl_Content->setPlainText(shown);
    BitBtn1->setFocus();
}

void TFm_Alert::BitBtn1Click() {
    close();
}

void ShowAlert(QWidget* parent, const QString& text) {
    TFm_Alert alert(parent, text);
    alert.exec();
}

} // namespace client
