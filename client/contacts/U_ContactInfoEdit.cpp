/*
 * A modal dialog for one contact record, whose controls are all bound to the record list handed
 * in, so typing changes that list's current row directly. Enter, Escape and closing the window go
 * through the two button handlers. OK checks the person and posts. Cancel, and the destructor,
 * roll back any edit or insert still open, so the list is left in browse state whichever way the
 * dialog ends.
 */
#include "client/contacts/U_ContactInfoEdit.h"

#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBComboBox.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

const QString TFm_ContactInfoEdit::PersonMissing = QStringLiteral("请输入联系人");

namespace {

// True only in Edit or Insert state; posting or cancelling in any other state is skipped, so a row
// already posted is never touched again.
bool pending(const vm::Dataset* records) {
    return records->state() == vm::Dataset::State::Edit || records->state() == vm::Dataset::State::Insert;
}

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

TFm_ContactInfoEdit::TFm_ContactInfoEdit(QWidget* owner, vm::DataSource* records)
    : vm::FormDialog(owner, ApplyFontSize), m_records(records) {
    setObjectName(QStringLiteral("Fm_ContactInfoEdit"));
    setWindowTitle(QStringLiteral("联系记录信息编辑"));

    // Generic over the control type: any control with setObjectName, setDataSource and
    // setDataField fits. It returns the same pointer, so creating and binding a control fits in
    // one expression.
    const auto bind = [records](auto* control, const char* field, const char* name) {
        control->setObjectName(QString::fromLatin1(name));
        control->setDataSource(records);
        control->setDataField(QString::fromLatin1(field));
        return control;
    };
    DBDateEdit1 = bind(new vm::DBDateEdit(this), "ContactDate", "DBDateEdit1");
    DBDateEdit1->setCalendarPopup(true);
    DBDateEdit1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edt_ContactMan = bind(new vm::DBEdit(this), "ContactMan", "Edt_ContactMan");
    DBEdit2 = bind(new vm::DBEdit(this), "ContactType", "DBEdit2");
    // Created apart from bind so its list can be filled first. The four entries are only
    // suggestions: being editable, the box also takes any other method typed in.
    DBComboBox1 = new vm::DBComboBox(this);
    DBComboBox1->setEditable(true);
    DBComboBox1->addItems(
        {QStringLiteral("电话"), QStringLiteral("邮件"), QStringLiteral("拜访"), QStringLiteral("网络聊天工具")});
    bind(DBComboBox1, "ContactMethod", "DBComboBox1");
    DBEdit3 = bind(new vm::DBEdit(this), "ContactAddress", "DBEdit3");
    DBMemo1 = bind(new vm::DBMemo(this), "ContactContent", "DBMemo1");
    DBMemo2 = bind(new vm::DBMemo(this), "Remark", "DBMemo2");
    for (vm::DBMemo* memo : {DBMemo1, DBMemo2})
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    grid->addWidget(caption(QStringLiteral("联系日期"), this), 0, 0);
    grid->addWidget(DBDateEdit1, 0, 1);
    grid->addWidget(caption(QStringLiteral("联系人"), this), 0, 2);
    grid->addWidget(Edt_ContactMan, 0, 3);
    grid->addWidget(caption(QStringLiteral("联系性质"), this), 1, 0);
    grid->addWidget(DBEdit2, 1, 1);
    grid->addWidget(caption(QStringLiteral("联系方式"), this), 1, 2);
    grid->addWidget(DBComboBox1, 1, 3);
    grid->addWidget(caption(QStringLiteral("联系地点"), this), 2, 0);
    // The address spans columns 1 to 3, the full width beside its caption. The two memos below do
    // the same.
    grid->addWidget(DBEdit3, 2, 1, 1, 3);
    auto* contentCaption = caption(QStringLiteral("联系内容"), this);
    contentCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(contentCaption, 3, 0);
    grid->addWidget(DBMemo1, 3, 1, 1, 3);
    auto* remarkCaption = caption(QStringLiteral("备注"), this);
    remarkCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(remarkCaption, 4, 0);
    grid->addWidget(DBMemo2, 4, 1, 1, 3);
    // Extra width goes equally to the two editor columns. Extra height goes to the content and
    // remark memos in a 2:1 ratio.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 2);
    grid->setRowStretch(4, 1);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addLayout(grid, 1);
    layout->addWidget(rule);
    layout->addLayout(buttonRow());
    setClientSize(521, 321);
}

TFm_ContactInfoEdit::~TFm_ContactInfoEdit() {
    FormDestroy();
}

// Routing the base accept and reject through the button handlers means the Enter and Escape keys
// get the same check and rollback as the buttons.
void TFm_ContactInfoEdit::accept() {
    BitBtn1Click();
}

void TFm_ContactInfoEdit::reject() {
    BitBtn2Click();
}

void TFm_ContactInfoEdit::BitBtn1Click() {
    // Reads the editor's text rather than the field, so whitespace alone counts as missing. The
    // dialog stays open with nothing posted.
    if (Edt_ContactMan->text().trimmed().isEmpty()) {
        vm::Dialogs::message(this, vm::Dialogs::Kind::Confirmation, QString(), PersonMissing, QMessageBox::Ok);
        return;
    }
    // A dataset not in edit or insert state has nothing to post, and OK then just closes.
    try {
        if (pending(m_records->dataset()))
            m_records->dataset()->post();
    } catch (const std::exception& e) {
        // The row keeps its input; the user may correct it or cancel.
        vm::Application::ShowException(e);
        return;
    }
    // Reached only after a successful post or when no change was pending.
    vm::FormDialog::accept();
}

void TFm_ContactInfoEdit::BitBtn2Click() {
    // The rollback runs before the dialog closes, so the opener sees the list already restored
    // when exec returns.
    CancelPending();
    vm::FormDialog::reject();
}

// Covers a dialog freed without passing through either button. After OK or Cancel the row is no
// longer pending, so this does nothing.
void TFm_ContactInfoEdit::FormDestroy() {
    CancelPending();
}

void TFm_ContactInfoEdit::CancelPending() {
    // A null record source is tolerated here, unlike in BitBtn1Click.
    vm::Dataset* records = m_records ? m_records->dataset() : nullptr;
    if (records && pending(records))
        records->cancel();
}

} // namespace client
