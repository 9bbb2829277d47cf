/*
 * Edits the captions of the fixed contact fields in one row of the caption dataset, through
 * data-aware edits bound to the data source the caller passes. On the first show the dialog finds
 * the row of its group, or appends one filled with the default captions. OK posts the row; Cancel,
 * a rejected close and the destructor cancel a pending edit or insert and return to the earlier
 * record. SetNewGroupID must be called before the dialog shows, because the row is chosen at the
 * first show.
 */
#include "client/contacts/U_FieldNameCustom.h"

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

// The limit passed to every caption edit's setMaxBytes.
constexpr int CaptionBytes = 50;

// Caption text and dataset column for each edit, in grid order; the column also names the edit as
// "DBEdit_" + column, which is how CaptionEdit finds it again.
const std::pair<const char*, const char*> Edited[] = {
    {"姓名", "Name"},
    {"性别", "Sex"},
    {"生日", "BirthDay"},
    {"地址", "Address"},
    {"邮编", "ZipCode"},
    {"单位名称", "CorpName"},
    {"单位电话", "CorpPhone"},
    {"单位电话2", "CorpPhone2"},
    {"家庭电话", "PersonPhone"},
    {"家庭电话2", "PersonPhone2"},
    {"传真", "FaxNum"},
    {"手机", "MobilePhone"},
    {"Email", "Email"},
    {"主页", "Url"},
    {"QQ", "OICQ"},
    {"MSN", "MSN"},
    {"备注", "Remark2"},
};

bool editing(const vm::Dataset* dataset) {
    return dataset->state() == vm::Dataset::State::Edit || dataset->state() == vm::Dataset::State::Insert;
}

} // namespace

TFm_FieldNameCustom::TFm_FieldNameCustom(QWidget* parent, vm::DataSource* fieldCustom)
    : vm::FormDialog(parent, ApplyFontSize), m_fieldCustom(fieldCustom) {
    setObjectName(QStringLiteral("Fm_FieldNameCustom"));
    setWindowTitle(QStringLiteral("字段名称自定义"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int index = 0;
    for (const auto& [caption, column] : Edited) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new vm::DBEdit(this);
        edit->setObjectName(QStringLiteral("DBEdit_") + QString::fromLatin1(column));
        edit->setMaxBytes(CaptionBytes);
        edit->setMinimumWidth(130);
        edit->setDataSource(fieldCustom);
        edit->setDataField(QString::fromLatin1(column));
        label->setBuddy(edit);
        // Two fields share each grid row, each field taking a label column and an edit column:
        // index 5 goes to row 2, columns 2 and 3. The 17 entries fill nine rows, and the last row
        // uses only its left half.
        grid->addWidget(label, index / 2, index % 2 * 2);
        grid->addWidget(edit, index / 2, index % 2 * 2 + 1);
        ++index;
    }
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BitBtn1 = okButton();
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Neither button is default or auto-default, so Enter in an edit presses no button.
    BitBtn1->setDefault(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttonRow(Qt::AlignHCenter));
    vm::FocusMover::install(this);
}

TFm_FieldNameCustom::~TFm_FieldNameCustom() {
    DropPending();
}

vm::DBEdit* TFm_FieldNameCustom::CaptionEdit(const QString& column) const {
    return findChild<vm::DBEdit*>(QStringLiteral("DBEdit_") + column);
}

void TFm_FieldNameCustom::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // The row is chosen on the first show only, so a later show keeps the row being edited instead
    // of appending another one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        try {
            FormShow();
        } catch (const std::exception& e) {
            vm::Application::ShowException(e);
        }
    }
}

void TFm_FieldNameCustom::FormShow() {
    vm::Dataset* rows = m_fieldCustom->dataset();
    // Kept so that dropping an appended row can return to this record.
    m_previousRecNo = rows->recNo();
    if (rows->locate(QStringLiteral("NewGroupID"), {FNewGroupID}))
        return;
    // No row exists for the group: a new one is appended and stays unposted until OK. Default
    // captions for columns the dataset lacks are skipped.
    rows->append();
    rows->fieldByName(QStringLiteral("NewGroupID"))->setValue(FNewGroupID);
    for (const auto& [column, caption] : TDM_Main::DefaultFieldCaptions()) {
        if (vm::Field* f = rows->findField(column))
            f->setValue(caption);
    }
}

void TFm_FieldNameCustom::DropPending() {
    vm::Dataset* rows = m_fieldCustom->dataset();
    // After a successful post the dataset is no longer editing, so the destructor leaves the
    // stored row alone.
    if (!rows->isActive() || !editing(rows))
        return;
    const bool wasNew = rows->state() == vm::Dataset::State::Insert;
    rows->cancel();
    if (wasNew && m_previousRecNo > 0)
        rows->setRecNo(m_previousRecNo);
}

// Routed through the button handlers so that Enter and Escape post or drop the row the same way
// the buttons do.
void TFm_FieldNameCustom::accept() {
    BitBtn1Click();
}

void TFm_FieldNameCustom::reject() {
    BitBtn2Click();
}

void TFm_FieldNameCustom::BitBtn1Click() {
    // A failed post leaves the row pending and the dialog open.
    try {
        m_fieldCustom->dataset()->post();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return;
    }
    vm::FormDialog::accept();
}

void TFm_FieldNameCustom::BitBtn2Click() {
    DropPending();
    vm::FormDialog::reject();
}

void ShowFieldNameCustom(QWidget* parent, vm::DataSource* fieldCustom, int newGroupId) {
    TFm_FieldNameCustom dialog(parent, fieldCustom);
    dialog.SetNewGroupID(newGroupId);
    dialog.exec();
}

} // namespace client
