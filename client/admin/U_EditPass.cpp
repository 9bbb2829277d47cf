/*
 * A dialog in which the signed-in user changes their own password. On the first show it rereads
 * the valid users and fills in the user name. OK and Enter run Btn_OkClick, which finds CurUserID
 * in that list, checks the old password against the stored hash and compares the two new entries.
 * It then writes the new hash with an update whose changed-row count decides success. Each failure
 * shows a message and keeps the dialog open; only a write that changed exactly one row closes it.
 */
#include "client/admin/U_EditPass.h"

#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

namespace {

// Two cases share this message: the user is missing from the list read at show time, or the update
// finds no valid row.
const QString UserGone = QStringLiteral("当前用户已不存在，无法修改密码！");

} // namespace

TFm_EditPass::TFm_EditPass(QWidget* parent, vm::Connection* connection) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_EditPass"));
    setWindowTitle(QStringLiteral("修改密码"));
    setClientSize(334, 169);
    ADOQ_User = new vm::Dataset(this);
    ADOQ_User->setObjectName(QStringLiteral("ADOQ_User"));
    ADOQ_User->setConnection(connection);
    ADOQ_User->setSql(QStringLiteral("Select * from UserInfo Where IsValid=1"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 14, 24, 12);
    layout->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);
    Edt_User = addField(0, QStringLiteral("用户名："), QStringLiteral("Edt_User"));
    Edt_User->setReadOnly(true);
    Edt_Pass = addField(1, QStringLiteral("旧密码："), QStringLiteral("Edt_Pass"));
    Edt_NewPass = addField(2, QStringLiteral("新密码："), QStringLiteral("Edt_NewPass"));
    Edt_ReNewPass = addField(3, QStringLiteral("确认新密码："), QStringLiteral("Edt_ReNewPass"));
    for (QLineEdit* edit : {Edt_Pass, Edt_NewPass, Edt_ReNewPass}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    layout->addStretch();
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    Btn_Ok = okButton();
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Cancel = cancelButton();
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    layout->addLayout(buttonRow(Qt::AlignHCenter));
}

QLineEdit* TFm_EditPass::addField(int row, const QString& caption, const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    auto* label = new QLabel(caption, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(edit);
    // addField takes the grid as the first item of the dialog's vertical layout. The constructor
    // must therefore add the grid to the layout before the first field, and before any other item.
    auto* grid = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

void TFm_EditPass::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // m_shown limits FormShow to the first show, so showing the dialog again neither rereads the
    // users nor moves the focus.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFm_EditPass::FormShow() {
    try {
        // Closing before opening forces a fresh read. If opening throws, the error is shown and
        // the dialog still opens; Btn_OkClick then finds the dataset inactive and reports the user
        // as gone.
        ADOQ_User->close();
        ADOQ_User->open();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
    Edt_User->setText(CurUserName);
    Edt_Pass->setFocus();
}

void TFm_EditPass::accept() {
    Btn_OkClick();
}

void TFm_EditPass::Btn_OkClick() {
    try {
        if (!ADOQ_User->isActive() ||
            !ADOQ_User->locate(QStringLiteral("UserID"), {CurUserID}, vm::Dataset::NoLocateOptions)) {
            vm::Dialogs::information(this, UserGone);
            return;
        }
        const QString stored = ADOQ_User->fieldByName(QStringLiteral("PassWord"))->asString();
        // The old entry is trimmed before it is checked, and the new entries are trimmed as well,
        // so leading and trailing spaces never count.
        if (!PasswordHash::matches(Edt_Pass->text().trimmed(), stored)) {
            vm::Dialogs::information(this, QStringLiteral("旧密码输入有误，请重新输入！"));
            return;
        }
        const QString newPass = Edt_NewPass->text().trimmed();
        // Only the equality of the two trimmed entries is checked here.
        if (newPass != Edt_ReNewPass->text().trimmed()) {
            vm::Dialogs::information(this, QStringLiteral("新密码与确认新密码不一致，请重新输入！"));
            return;
        }
        if (!StorePassword(newPass)) {
            vm::Dialogs::information(this, UserGone);
            return;
        }
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    vm::Dialogs::information(this, QStringLiteral("密码修改成功！"));
    // This calls the base class, because accept() on this dialog would run the checks again.
    vm::FormDialog::accept();
}

// A user removed since the list was read changes nothing, and no other row is touched.
bool TFm_EditPass::StorePassword(const QString& password) {
    // The two values bind to the placeholders in order: the hash of the new password, then the
    // user id.
    const qint64 changed =
        ADOQ_User->connection()->execute(QStringLiteral("Update UserInfo Set PassWord=? Where UserID=? And IsValid=1"),
                                         {{QString(), PasswordHash::hash(password)}, {QString(), CurUserID}});
    // Any count other than one, including zero, is treated as the user being gone.
    return changed == 1;
}

void TFm_EditPass::Btn_CancelClick() {
    reject();
}

void ShowEditPassword(QWidget* parent) {
    TFm_EditPass dialog(parent, DM_Main->ADOC_NSM);
    // The dialog opens maximised.
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}

} // namespace client
