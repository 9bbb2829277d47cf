/*
 * Edits the caption fields FieldName<first> to FieldName<last> of the CustomField table in one
 * dialog. The constructor builds a label and a data-aware edit for each number, all bound to
 * DS_CustomField, and then opens the query, so typing puts the dataset into edit state. Every way
 * of closing goes through accept or reject: OK posts and every other exit cancels. The destructor
 * also cancels anything still pending.
 */
#include "client/contacts/CustomFieldDialog.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/FocusMover.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

namespace {

// What a caption holds, whatever width the column was given.
constexpr int CaptionBytes = 50;

} // namespace

CustomFieldDialog::CustomFieldDialog(QWidget* parent, vm::Connection* connection, int first, int last)
    : vm::FormDialog(parent, ApplyFontSize) {
    ADOQ_CustomField = new vm::Dataset(this);
    ADOQ_CustomField->setObjectName(QStringLiteral("ADOQ_CustomField"));
    ADOQ_CustomField->setConnection(connection);
    DS_CustomField = new vm::DataSource(ADOQ_CustomField, this);
    DS_CustomField->setObjectName(QStringLiteral("DS_CustomField"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Two per line: with first 1, numbers 1 and 2 fill row 0 at grid columns 0 and 2, and number 3
    // starts row 1; each edit sits one column right of its label.
    for (int n = first; n <= last; ++n) {
        const int row = (n - first) / 2;
        const int column = (n - first) % 2 * 2;
        auto* label = new QLabel(CaptionLabel(n), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new vm::DBEdit(this);
        // CaptionEdit finds the edit again by this name.
        edit->setObjectName(QStringLiteral("DBEdit%1").arg(n));
        edit->setMaxBytes(CaptionBytes);
        edit->setMinimumWidth(150);
        edit->setDataSource(DS_CustomField);
        edit->setDataField(QStringLiteral("FieldName%1").arg(n));
        label->setBuddy(edit);
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
    }
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Enter moves to the next caption; only a click or Alt+O confirms.
    BitBtn1->setDefault(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow(Qt::AlignHCenter));
    vm::FocusMover::install(this);
    FormCreate();
}

CustomFieldDialog::~CustomFieldDialog() {
    // Leaves no edit or insert open on the dataset when the dialog is destroyed without OK or
    // Cancel.
    DropPending();
}

void CustomFieldDialog::FormCreate() {
    // Closing first makes a repeated call reload the table instead of keeping the open result.
    ADOQ_CustomField->close();
    ADOQ_CustomField->setSql(QStringLiteral("Select * From CustomField "));
    ADOQ_CustomField->open();
}

QString CustomFieldDialog::CaptionLabel(int number) {
    return TDM_Main::CustomFieldCaption(number) + QStringLiteral("名称");
}

vm::DBEdit* CustomFieldDialog::CaptionEdit(int number) const {
    return findChild<vm::DBEdit*>(QStringLiteral("DBEdit%1").arg(number));
}

void CustomFieldDialog::DropPending() {
    const vm::Dataset::State state = ADOQ_CustomField->state();
    if (state == vm::Dataset::State::Edit || state == vm::Dataset::State::Insert)
        ADOQ_CustomField->cancel();
}

// Every accept path goes through BitBtn1Click, so the dialog closes only after a successful post.
void CustomFieldDialog::accept() {
    BitBtn1Click();
}

// Esc and the close box end here too, so typed captions are dropped.
void CustomFieldDialog::reject() {
    BitBtn2Click();
}

void CustomFieldDialog::BitBtn1Click() {
    try {
        // On a failed post the error is shown and the dialog stays open with what was typed.
        ADOQ_CustomField->post();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    vm::FormDialog::accept();
}

void CustomFieldDialog::BitBtn2Click() {
    DropPending();
    vm::FormDialog::reject();
}

} // namespace client
