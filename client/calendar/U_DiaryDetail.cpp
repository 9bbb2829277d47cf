/*
 * A modal editor for the diary row that is current in the DataSource it is given, with a date
 * field, an alert box that stores "1" or "0", and a memo limited to ContentBytes. The caller puts
 * the dataset into Edit or Insert before exec. OK posts the row, Cancel cancels it, and Delete
 * either drops an unsaved insert or deletes the stored row. Closing goes through these handlers:
 * accept runs OK, and reject runs Cancel unless a handler has already finished (m_done).
 */
#include "client/calendar/U_DiaryDetail.h"

#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBCheckBox.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/ui/Application.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace client {

TFm_DiaryDetail::TFm_DiaryDetail(QWidget* parent, vm::DataSource* DS_Diary, bool canEdit)
    : vm::FormDialog(parent, &ApplyFontSize), m_source(DS_Diary) {
    setObjectName(QStringLiteral("Fm_DiaryDetail"));
    setWindowTitle(QStringLiteral("理财日记"));
    setClientSize(482, 337);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("日期:"), this);
    MyDBDateTimeEdit1 = new vm::DBDateEdit(this);
    MyDBDateTimeEdit1->setObjectName(QStringLiteral("MyDBDateTimeEdit1"));
    MyDBDateTimeEdit1->setDataSource(DS_Diary);
    MyDBDateTimeEdit1->setDataField(QStringLiteral("DiaryDate"));
    MyDBDateTimeEdit1->setFixedWidth(130);
    Label1->setBuddy(MyDBDateTimeEdit1);
    CheckBox1 = new vm::DBCheckBox(QStringLiteral("到期提醒"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setValueChecked(QStringLiteral("1"));
    CheckBox1->setValueUnchecked(QStringLiteral("0"));
    CheckBox1->setDataSource(DS_Diary);
    CheckBox1->setDataField(QStringLiteral("IsAlert"));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(MyDBDateTimeEdit1);
    dateRow->addSpacing(16);
    dateRow->addWidget(CheckBox1);
    dateRow->addStretch();
    grid->addWidget(Label1, 0, 0);
    grid->addLayout(dateRow, 0, 1);

    Label2 = new QLabel(QStringLiteral("内容:"), this);
    DBMemo1 = new vm::DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaxBytes(ContentBytes);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBMemo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    DBMemo1->setDataSource(DS_Diary);
    DBMemo1->setDataField(QStringLiteral("Content"));
    Label2->setBuddy(DBMemo1);
    grid->addWidget(Label2, 1, 0, Qt::AlignTop);
    grid->addWidget(DBMemo1, 1, 1);

    BitBtn1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(false);
    // No button is default or auto-default, so Enter inside the fields does not press any of them.
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("删除(&D)"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    // Without edit right only Delete is disabled; OK and Cancel stay enabled.
    BitBtn3->setEnabled(canEdit);
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_DiaryDetail::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFm_DiaryDetail::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFm_DiaryDetail::BitBtn3Click);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(12, 12, 12, 10);
    body->addLayout(grid, 1);
    body->addLayout(buttons);
}

void TFm_DiaryDetail::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    FormShow();
}

void TFm_DiaryDetail::FormShow() {
    DBMemo1->setFocus();
    // The cursor is placed after the existing text, so typing continues the entry.
    DBMemo1->moveCursor(QTextCursor::End);
}

void TFm_DiaryDetail::BitBtn1Click() {
    vm::Dataset* diary = m_source->dataset();
    try {
        // A row that is only being browsed (the view-only case) is not posted; OK then just
        // closes.
        if (diary && (diary->state() == vm::Dataset::State::Edit || diary->state() == vm::Dataset::State::Insert))
            diary->post();
    } catch (const std::exception& e) {
        // The row stays as it was typed, so nothing is lost; the dialog stays open.
        vm::Application::ShowException(e);
        // On a failed post, the dialog returns before m_done is set.
        return;
    }
    // Once m_done is set, a later call to reject closes the dialog without cancelling again.
    m_done = true;
    vm::FormDialog::accept();
}

void TFm_DiaryDetail::BitBtn2Click() {
    if (vm::Dataset* diary = m_source->dataset())
        diary->cancel();
    m_done = true;
    vm::FormDialog::reject();
}

void TFm_DiaryDetail::BitBtn3Click() {
    vm::Dataset* diary = m_source->dataset();
    try {
        // An inserted row is not stored yet, so cancelling it is enough; a stored row is deleted;
        // an empty dataset is left alone.
        if (diary && diary->state() == vm::Dataset::State::Insert)
            diary->cancel();
        else if (diary && !diary->isEmpty())
            diary->deleteRecord();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    m_done = true;
    // The dialog closes as accepted, so the caller cannot tell a deletion apart from an OK.
    vm::FormDialog::accept();
}

void TFm_DiaryDetail::accept() {
    BitBtn1Click();
}

void TFm_DiaryDetail::reject() {
    // Escape or closing the window reaches this method. If no handler has finished, the pending
    // edit or insert is cancelled first.
    if (m_done)
        vm::FormDialog::reject();
    else
        BitBtn2Click();
}

} // namespace client
