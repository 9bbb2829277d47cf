/*
 * A resizable compose dialog with a toolbar, a recipients memo with a picker button, a subject
 * line, a plain-text body, an attachment list, a status bar and a centred sending panel. The
 * constructor calls the build helpers in layout order, and they store each widget in a public
 * member that the slots use. Each attachment item keeps its absolute path and size text in item
 * data roles, and AttachmentPaths reads the paths back for SendMailSmtp. TB_SendClick disables the
 * form, sends, restores the form, and accepts the dialog only after a successful send.
 * ShowSendMail opens the dialog modally with the addresses preset.
 */
#include "client/mail/U_SendMail.h"

#include "client/contacts/ShellIcons.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/mail/U_MailCfg.h"
#include "client/mail/U_SelectUser.h"
#include "platform/os/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

namespace {

// Adds an action with a standard style icon and names both the action and its toolbar button; the
// button's name is the action name plus "Button".
QAction* addToolAction(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap glyph) {
    auto* action = bar->addAction(QApplication::style()->standardIcon(glyph), caption);
    action->setObjectName(name);
    // The caption's own blanks are kept: Qt's icon text would trim them.
    action->setIconText(caption);
    // widgetForAction gives the button the toolbar made for this action; the check skips naming
    // when there is none.
    if (QWidget* button = bar->widgetForAction(action))
        button->setObjectName(name + QStringLiteral("Button"));
    return action;
}

} // namespace

TFm_SendMail::TFm_SendMail(QWidget* parent) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_SendMail"));
    setWindowTitle(QStringLiteral("邮件发送"));
    setSizeable(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(ToolBar1);
    layout->addWidget(buildHeader());
    M_Body = new QPlainTextEdit(this);
    M_Body->setObjectName(QStringLiteral("M_Body"));
    M_Body->setAccessibleName(QStringLiteral("正文"));
    // Stretch factor 1 gives the body all spare height; the other rows keep their size hints or
    // fixed heights.
    layout->addWidget(M_Body, 1);
    buildAttachmentList();
    layout->addWidget(ListView1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);
    // The sending panel is created last and is not added to the layout, so it floats over the form
    // and resizeEvent places it.
    buildSendingPanel();
    setClientSize(640, 480);
}

void TFm_SendMail::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(24, 24));
    TB_Send = addToolAction(ToolBar1, QStringLiteral("TB_Send"), QStringLiteral("  发 送 "), QStyle::SP_ArrowRight);
    TB_Save =
        addToolAction(ToolBar1, QStringLiteral("TB_Save"), QStringLiteral("保存邮件"), QStyle::SP_DialogSaveButton);
    TB_Save->setEnabled(false);
    TB_Attach = addToolAction(ToolBar1, QStringLiteral("TB_Attach"), QStringLiteral("附 件"), QStyle::SP_FileIcon);
    TB_SmtpSet =
        addToolAction(ToolBar1, QStringLiteral("TB_SmtpSet"), QStringLiteral("SMTP设置"), QStyle::SP_ComputerIcon);
    ToolBar1->addSeparator();
    TB_Exit = addToolAction(ToolBar1, QStringLiteral("TB_Exit"), QStringLiteral("退 出"), QStyle::SP_DialogCloseButton);
    connect(TB_Send, &QAction::triggered, this, &TFm_SendMail::TB_SendClick);
    connect(TB_Attach, &QAction::triggered, this, &TFm_SendMail::TB_AttachClick);
    connect(TB_SmtpSet, &QAction::triggered, this, &TFm_SendMail::TB_SmtpSetClick);
    connect(TB_Exit, &QAction::triggered, this, &TFm_SendMail::TB_ExitClick);
}

QWidget* TFm_SendMail::buildHeader() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);

    Btn_Recipients = new QToolButton(panel);
    Btn_Recipients->setObjectName(QStringLiteral("Btn_Recipients"));
    Btn_Recipients->setText(QStringLiteral("收件人"));
    Btn_Recipients->setAutoRaise(true);
    connect(Btn_Recipients, &QToolButton::clicked, this, &TFm_SendMail::Btn_RecipientsClick);
    M_MailAddress = new QPlainTextEdit(panel);
    M_MailAddress->setObjectName(QStringLiteral("M_MailAddress"));
    M_MailAddress->setAccessibleName(QStringLiteral("收件人"));
    // Tab moves focus to the next field instead of putting a tab character into the addresses.
    M_MailAddress->setTabChangesFocus(true);
    // The memo is two text lines tall plus 12 pixels; with a 16-pixel line spacing that comes to
    // 44 pixels.
    M_MailAddress->setFixedHeight(M_MailAddress->fontMetrics().lineSpacing() * 2 + 12);

    Label1 = new QLabel(QStringLiteral("主题"), panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Edt_Subject = new QLineEdit(panel);
    Edt_Subject->setObjectName(QStringLiteral("Edt_Subject"));
    Label1->setBuddy(Edt_Subject);

    // AlignTop keeps the recipients button level with the first line of the two-line memo.
    grid->addWidget(Btn_Recipients, 0, 0, Qt::AlignTop);
    grid->addWidget(M_MailAddress, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edt_Subject, 1, 1);
    return panel;
}

void TFm_SendMail::buildAttachmentList() {
    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setAccessibleName(QStringLiteral("附件"));
    ListView1->setFixedHeight(96);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list stays hidden until AddAttachment adds a file, and N2Click hides it again when the
    // last file is removed.
    ListView1->hide();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds one named menu action and binds it to the given member slot of this dialog.
    const auto item = [this](const QString& name, const QString& caption, void (TFm_SendMail::*slot)()) {
        QAction* action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    N1 = item(QStringLiteral("N1"), QStringLiteral("添加"), &TFm_SendMail::N1Click);
    N2 = item(QStringLiteral("N2"), QStringLiteral("删除"), &TFm_SendMail::N2Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    N4 = item(QStringLiteral("N4"), QStringLiteral("列表"), &TFm_SendMail::N4Click);
    N5 = item(QStringLiteral("N5"), QStringLiteral("大图标"), &TFm_SendMail::N5Click);
    N6 = item(QStringLiteral("N6"), QStringLiteral("小图标"), &TFm_SendMail::N6Click);
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N7"));
    N8 = item(QStringLiteral("N8"), QStringLiteral("查看"), &TFm_SendMail::N8Click);
    connect(ListView1, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QListWidget::itemDoubleClicked, this, &TFm_SendMail::ListView1DblClick);
    // The list starts in the large-icon view, so its grid and word wrap are set before any item is
    // added.
    N5Click();
}

void TFm_SendMail::buildSendingPanel() {
    Panel2 = new QLabel(QStringLiteral("正在发送邮件，请稍候......"), this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    Panel2->setAutoFillBackground(true);
    Panel2->setFixedSize(300, 60);
    Panel2->hide();
}

void TFm_SendMail::resizeEvent(QResizeEvent* event) {
    vm::FormDialog::resizeEvent(event);
    // Recentres the fixed 300x60 panel on every resize; in a 640x480 form it sits at (170, 210).
    Panel2->move((width() - Panel2->width()) / 2, (height() - Panel2->height()) / 2);
}

bool TFm_SendMail::AddAttachment(const QString& path) {
    const QFileInfo info(path);
    // An empty path and a path that does not exist both return false and leave the list unchanged.
    if (path.isEmpty() || !info.exists())
        return false;
    auto* item = new QListWidgetItem(ListView1);
    item->setText(info.fileName());
    // The item shows only the file name; the absolute path under PathRole is what sending and
    // opening use.
    item->setData(PathRole, info.absoluteFilePath());
    item->setData(SizeTextRole, AttachmentSizeText(path));
    item->setIcon(ShellIcon(GetShellIconIndex(info.fileName())));
    // Shown on every add, which undoes the hide applied while the list was empty.
    ListView1->show();
    return true;
}

QStringList TFm_SendMail::AttachmentPaths() const {
    QStringList paths;
    for (int i = 0; i < ListView1->count(); ++i)
        paths.append(ListView1->item(i)->data(PathRole).toString());
    return paths;
}

void TFm_SendMail::TB_SendClick() {
    // Recipient text made only of blanks counts as empty: nothing is sent and focus returns to the
    // memo.
    if (M_MailAddress->toPlainText().trimmed().isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("收件人地址不能不空，请输入！"));
        M_MailAddress->setFocus();
        return;
    }
    // Everything but the panel is disabled, so the panel's text stays readable.
    const auto setSending = [this](bool sending) {
        // Only direct children are toggled; a disabled parent disables its descendants, so the
        // header panel's fields follow it.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != Panel2)
                w->setEnabled(!sending);
        }
        // raise keeps the panel above the siblings created before it.
        Panel2->raise();
        Panel2->setVisible(sending);
    };
    setSending(true);
    // Pending events are processed so the disabled form and the panel are painted before the send
    // starts.
    QCoreApplication::processEvents();

    const QStringList paths = AttachmentPaths();
    bool sent = false;
    try {
        // The body is sent as a list of lines split on '\n'; the recipient text is passed exactly
        // as typed.
        sent = SendMailSmtp(Edt_Subject->text(), M_MailAddress->toPlainText(),
                            M_Body->toPlainText().split(QLatin1Char('\n')), paths, this);
    } catch (const std::exception& e) {
        // The window comes back first, then the general error display says why.
        setSending(false);
        vm::Application::ShowException(e);
        return;
    }
    setSending(false);
    // A false result without an exception leaves the dialog open and enabled, and no message is
    // shown here.
    if (sent) {
        vm::Dialogs::information(this, QStringLiteral("邮件发送完毕！"));
        accept();
    }
}

void TFm_SendMail::TB_AttachClick() {
    // Whatever the open-file dialog returns goes straight to AddAttachment, which ignores an empty
    // path.
    AddAttachment(vm::Dialogs::getOpenFileName(this, QStringLiteral("打开")));
}

void TFm_SendMail::TB_SmtpSetClick() {
    ShowMailConfig(this);
}

void TFm_SendMail::TB_ExitClick() {
    close();
}

// The picker's choice replaces the memo; a cancelled picker leaves what was typed.
void TFm_SendMail::Btn_RecipientsClick() {
    bool chosen = false;
    // The picker reads contacts through DM_Main's ADOC_NSM connection.
    const QString addresses = SelectRecipients(this, DM_Main->ADOC_NSM, &chosen);
    if (chosen)
        M_MailAddress->setPlainText(addresses);
}

void TFm_SendMail::N1Click() {
    TB_AttachClick();
}

void TFm_SendMail::N2Click() {
    QListWidgetItem* item = ListView1->currentItem();
    // Acts only when the current item is also selected, so a current item the user has deselected
    // is not removed.
    if (!item || !item->isSelected())
        return;
    // Deleting a QListWidgetItem also takes it out of its list.
    delete item;
    // Once the last attachment is gone, the list is hidden again as it was before the first one.
    if (ListView1->count() == 0)
        ListView1->hide();
}

void TFm_SendMail::N4Click() {
    LoadShellImageList(ListView1, 2);
    ListView1->setViewMode(QListView::ListMode);
    // The large icons' grid would otherwise go on placing the items.
    ListView1->setGridSize(QSize());
    // Top-to-bottom flow with wrapping fills columns downward; N6Click differs only in flowing
    // left to right in rows.
    ListView1->setFlow(QListView::TopToBottom);
    ListView1->setWrapping(true);
}

void TFm_SendMail::N5Click() {
    LoadShellImageList(ListView1, 1);
    ListView1->setViewMode(QListView::IconMode);
    // Each icon gets a 96x64 cell, and long names wrap inside it.
    ListView1->setGridSize(QSize(96, 64));
    ListView1->setWordWrap(true);
}

void TFm_SendMail::N6Click() {
    LoadShellImageList(ListView1, 2);
    ListView1->setViewMode(QListView::ListMode);
    ListView1->setGridSize(QSize());
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
}

void TFm_SendMail::N8Click() {
    QListWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected())
        return;
    // Opens the file from its stored absolute path, not from the name shown in the list.
    vm::Shell::openFile(item->data(PathRole).toString());
}

void TFm_SendMail::ListView1DblClick() {
    // A double click opens the file the same way the menu item does, including the selected-item
    // check.
    N8Click();
}

QString AttachmentSizeText(const QString& path) {
    // The path is made absolute first, so a relative path resolves against the current directory;
    // a directory gives "0", as a missing file does.
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (!info.exists() || !info.isFile())
        return QStringLiteral("0");
    return FileSizeText(info.size());
}

void ShowSendMail(QWidget* parent, const QString& addresses) {
    // The window is a stack object shown with exec, so this returns only when the window closes,
    // and whatever was composed is discarded then.
    TFm_SendMail window(parent);
    window.M_MailAddress->setPlainText(addresses);
    window.exec();
}

} // namespace client
