/*
 * Builds the about dialog's picture, labels and OK button at fixed positions, then fills caption
 * and version from the Options callbacks. The two link labels have no signals of their own; the
 * dialog filters their events to restyle them on hover and to open the web page or mail client on
 * a left click. ShowAbout runs the box modally on the stack and, with Options::single, keeps it in
 * a guarded pointer so a second call only raises it.
 */
#include "shared/U_About.h"

#include "platform/os/Shell.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {

// QPointer clears itself when ShowAbout's stack box is destroyed, so it never points at a freed
// dialog.
QPointer<TFm_About> openBox;

} // namespace

TFm_About::TFm_About(QWidget* parent, Options options) : vm::FormDialog(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("Fm_About"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    setClientSize(330, 190);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(12, 12, 49, 49);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setScaledContents(m_options.stretchPicture);
    Image1->setPixmap(m_options.picture);

    Label1 = new QLabel(m_options.productName + u'\n' + Notice + u'\n' + MakerName, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(74, 14, 190, 54);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(250, 14, 68, 16);
    Label4->setAlignment(Qt::AlignRight | Qt::AlignTop);

    // Each link spans the width at the given height: the web link at y 84, the mail link at y 106.
    Label2 = link("Label2", WebAddress, 84);
    Label3 = link("Label3", MailAddress, 106);

    BitBtn1 = new QPushButton(OkText, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(238, 152, 80, 26);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_About::BitBtn1Click);

    FormCreate();
}

QLabel* TFm_About::link(const char* name, const QString& text, int y) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(12, y, 306, 16);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    // The hover attribute and the event filter together deliver the Enter and Leave events that
    // drive the link styling.
    label->setAttribute(Qt::WA_Hover);
    label->installEventFilter(this);
    return label;
}

void TFm_About::FormCreate() {
    if (m_options.title)
        setWindowTitle(m_options.title());
}

void TFm_About::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    FormShow();
}

void TFm_About::FormShow() {
    if (m_options.versionText)
        Label4->setText(m_options.versionText());
    // The caption is refreshed on show only with both titleOnShow and a title callback; the
    // version label is refreshed on every show.
    if (m_options.titleOnShow && m_options.title)
        setWindowTitle(m_options.title());
}

bool TFm_About::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == Label2 || label == Label3)) {
        switch (event->type()) {
        case QEvent::Enter:
            Label2MouseEnter(label);
            break;
        case QEvent::Leave:
            Label2MouseLeave(label);
            break;
        // A click counts only when the left button is released inside the label, so pressing and
        // dragging off cancels it; a counted release is consumed.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
                label->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
                if (label == Label2)
                    Label2Click();
                else
                    Label3Click();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return vm::FormDialog::eventFilter(watched, event);
}

void TFm_About::Label2MouseEnter(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    label->setFont(font);
    // The label's own cursor: it goes with the label, never outlives the box.
    label->setCursor(Qt::PointingHandCursor);
}

void TFm_About::Label2MouseLeave(QLabel* label) {
    QFont font = label->font();
    font.setBold(false);
    font.setItalic(false);
    // Underline stays on so the label still looks like a link once the hover styling is undone.
    font.setUnderline(true);
    label->setFont(font);
    label->unsetCursor();
}

void TFm_About::Label2Click() {
    vm::Shell::openUrl(WebAddress);
}

void TFm_About::Label3Click() {
    vm::Shell::openMail(MailAddress);
}

void TFm_About::BitBtn1Click() {
    close();
}

void ShowAbout(QWidget* parent, const TFm_About::Options& options) {
    // While a box is open its exec loop is still running, so a second call from that loop arrives
    // here.
    if (options.single && openBox) {
        openBox->raise();
        openBox->activateWindow();
        return;
    }
    // Made on the stack: exec returns when the box closes and the box is destroyed on return,
    // which also clears openBox.
    TFm_About box(parent, options);
    if (options.single)
        openBox = &box;
    box.exec();
}

TFm_About* OpenAboutBox() {
    return openBox.data();
}
