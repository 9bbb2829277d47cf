/*
 * Edits one UserInfo row through the DataSource it is given: the name and login edits and the
 * edit-right box are bound to that row's fields, while the password box is not and is turned into
 * a hash on OK. OK checks the stored name and login, looks for the login among the other valid
 * users with a separate query, writes the password hash and posts. Cancelling, by button, Escape
 * or closing, cancels the row's Insert or Edit state. If the row is in neither state, OK only
 * checks and closes.
 */
#include "client/admin/U_UserInfo.h"

#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBCheckBox.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace client {

TFm_UserInfo::TFm_UserInfo(QWidget* parent, vm::DataSource* source)
    : vm::FormDialog(parent, ApplyFontSize), m_source(source) {
    setObjectName(QStringLiteral("Fm_UserInfo"));
    setWindowTitle(QStringLiteral("用户信息"));
    setClientSize(344, 364);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 10);
    layout->setSpacing(10);
    buildPage();
    layout->addWidget(PageControl1, 1);
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    layout->addLayout(buttonRow(Qt::AlignHCenter));
}

void TFm_UserInfo::buildPage() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* sheet = new QWidget(PageControl1);
    sheet->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 20, 16, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(16);

    // Puts the caption in column 0 and the bound edit across columns 1 and 2, and returns the
    // edit.
    auto field = [&](int row, const QString& caption, const QString& name, const QString& fieldName) {
        auto* edit = new vm::DBEdit(sheet);
        edit->setObjectName(name);
        edit->setDataSource(m_source);
        edit->setDataField(fieldName);
        auto* label = new QLabel(caption, sheet);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1, 1, 2);
        return edit;
    };
    DBEdit1 = field(0, QStringLiteral("用户姓名"), QStringLiteral("DBEdit1"), QStringLiteral("UserName"));
    DBEdit2 = field(1, QStringLiteral("登录名"), QStringLiteral("DBEdit2"), QStringLiteral("LoginName"));

    Edt_Pass = new QLineEdit(sheet);
    Edt_Pass->setObjectName(QStringLiteral("Edt_Pass"));
    Edt_Pass->setEchoMode(QLineEdit::Password);
    Edt_Pass->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    auto* passLabel = new QLabel(QStringLiteral("密码"), sheet);
    passLabel->setBuddy(Edt_Pass);
    grid->addWidget(passLabel, 2, 0);
    // Only column 1: column 2 holds the hint Label4.
    grid->addWidget(Edt_Pass, 2, 1);
    Label4 = new QLabel(QStringLiteral("如不修改,可不添写"), sheet);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red;"));
    grid->addWidget(Label4, 2, 2);

    DBCheckBox1 = new vm::DBCheckBox(QStringLiteral("编辑权限"), sheet);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    DBCheckBox1->setDataSource(m_source);
    DBCheckBox1->setDataField(QStringLiteral("EditRight"));
    DBCheckBox1->setValueChecked(QStringLiteral("1"));
    DBCheckBox1->setValueUnchecked(QStringLiteral("0"));
    grid->addWidget(DBCheckBox1, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // The empty row 4 takes the spare height, keeping the fields at the top.
    grid->setRowStretch(4, 1);
    PageControl1->addTab(sheet, QStringLiteral("用户信息"));
}

bool TFm_UserInfo::Editing() const {
    const vm::Dataset* dataset = m_source->dataset();
    return dataset->state() == vm::Dataset::State::Edit || dataset->state() == vm::Dataset::State::Insert;
}

void TFm_UserInfo::accept() {
    // Enter and the OK button both go through the checks; only a passing BitBtn1Click reaches the
    // base accept.
    BitBtn1Click();
}

void TFm_UserInfo::BitBtn1Click() {
    // The checks read what will be stored, not the boxes.
    if (DBEdit1->link()->value().toString().isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("请输入姓名!"));
        DBEdit1->setFocus();
        return;
    }
    const QString loginName = DBEdit2->link()->value().toString();
    // A login of blanks is refused, but the value is stored and compared with its blanks.
    if (loginName.trimmed().isEmpty()) {
        vm::Dialogs::information(this, QStringLiteral("请输入登录名!"));
        DBEdit2->setFocus();
        return;
    }
    try {
        // Runs a query that can throw; the failure is shown below and the dialog stays open.
        if (LoginNameTaken(loginName)) {
            vm::Dialogs::information(this, QStringLiteral("该登录名已存在!"));
            DBEdit2->setFocus();
            return;
        }
        if (Editing()) {
            vm::Dataset* dataset = m_source->dataset();
            vm::Field* passWord = dataset->fieldByName(QStringLiteral("PassWord"));
            // Blanks count as no password, as at the sign-in and the password change.
            const QString typed = Edt_Pass->text().trimmed();
            if (!typed.isEmpty())
                passWord->setValue(PasswordHash::hash(typed));
            else if (dataset->state() == vm::Dataset::State::Insert && passWord->asString().isEmpty())
                passWord->setValue(PasswordHash::hash(QString()));
            dataset->post();
        }
    } catch (const std::exception& e) {
        // The row stays as typed until the dialog is cancelled.
        vm::Application::ShowException(e);
        return;
    }
    vm::FormDialog::accept();
}

bool TFm_UserInfo::LoginNameTaken(const QString& loginName) const {
    const vm::Dataset* row = m_source->dataset();
    // A null UserID makes every valid row with this login count as taken.
    const QVariant ownID = row->fieldByName(QStringLiteral("UserID"))->value();
    // A separate dataset on the same connection, so the edited row's position and state stay as
    // they are.
    vm::Dataset others;
    others.setConnection(row->connection());
    others.setSql(QStringLiteral("Select UserID, LoginName from UserInfo Where IsValid=1"));
    others.open();
    for (others.first(); !others.eof(); others.next()) {
        if (others.fieldByName(QStringLiteral("LoginName"))->asString() != loginName)
            continue;
        // Exact, case-sensitive match; the row's own UserID is skipped: changing user 5 to "li"
        // with (5,"li") and (7,"li") stored is refused because of row 7.
        if (ownID.isNull() || others.fieldByName(QStringLiteral("UserID"))->value().toInt() != ownID.toInt())
            return true;
    }
    return false;
}

void TFm_UserInfo::BitBtn2Click() {
    // Goes through reject, so the button and Escape cancel the row alike.
    reject();
}

void TFm_UserInfo::reject() {
    // Its result is ignored: the row is always cancelled before the dialog closes.
    FormCloseQuery();
    vm::FormDialog::reject();
}

// An added row disappears, an edited one keeps its old values.
bool TFm_UserInfo::FormCloseQuery() {
    // A dataset in neither state is left alone.
    if (Editing())
        m_source->dataset()->cancel();
    return true;
}

} // namespace client
