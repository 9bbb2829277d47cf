/*
 * Shows the contact's ContactInfo rows as a toolbar above a grid, with the grid and the dataset
 * kept on the same current row. The grid columns come from the RecordColumns table. RecID is a
 * calculated field that the page adds to the dataset and fills on each calcFields pass. Add and
 * change both open the record dialog on the dataset's current row; the page only starts the insert
 * or keeps the row chosen. Its afterPost handler hands the rows of an unsaved contact to the
 * contact dialog, and delete asks first and then removes the current row.
 */
#include "client/contacts/ContactRecordsPage.h"

#include "client/contacts/U_ContactEdit.h"
#include "client/contacts/U_ContactInfoEdit.h"
#include "client/core/ContactStatements.h"
#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/os/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QApplication>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

const QString ContactRecordsPage::DeleteQuestion = QStringLiteral("您确信要删除当前记录吗？");

namespace {

// Runs a dataset command and shows any std::exception through the application instead of letting
// it leave a Qt slot; exceptions of other types still propagate.
template <typename Command> void reportingErrors(Command command) {
    try {
        command();
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
    }
}

// One grid column: dataset field, caption, width in pixels, whether it is hidden from both the
// view and the column chooser, and whether its content is shown as a memo blob.
struct RecordColumn {
    const char* field;
    const char* caption;
    int width;
    bool hidden;
    bool memo;
};

const RecordColumn RecordColumns[] = {
    {"RecID", "行号", 40, false, false},
    {"ContactID", "联系ID", 60, true, false},
    {"ContactManID", "联系人ID", 60, true, false},
    {"ContactDate", "联系日期", 80, false, false},
    {"ContactMan", "联系人", 80, false, false},
    {"CustomerType", "客户性质", 80, true, false},
    {"ContactType", "联系性质", 80, false, false},
    {"ContactMethod", "联系方式", 80, false, false},
    {"ContactAddress", "联系地址", 120, false, false},
    {"ContactContent", "联系内容", 200, false, true},
    {"RecordDate", "登记日期", 80, false, false},
    {"Remark", "备注", 120, false, false},
};

// A tool button with its text beside a standard style icon, added to the bar and owned by it.
QToolButton* toolButton(QToolBar* bar, const char* name, const char* text, QStyle::StandardPixmap glyph) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QString::fromUtf8(text));
    button->setIcon(QApplication::style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

void AddContactInfoColumns(TdxDBGrid* grid) {
    for (const RecordColumn& c : RecordColumns) {
        vm::GridColumn* column = grid->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.width);
        column->setBlob(c.memo);
        if (c.hidden) {
            column->setVisible(false);
            column->setCustomizable(false);
        }
    }
}

void BindContactInfoGrid(TdxDBGrid* grid, vm::DataSource* source) {
    AddContactInfoColumns(grid);
    // The model is parented to the grid, so it is deleted with it.
    auto* model = new vm::DatasetModel(source->dataset(), grid);
    grid->setModel(model);
    grid->setKeyField(QStringLiteral("ContactID"));
    grid->setMultiSelect(false);
    // Records change only through the record dialog.
    grid->setEditing(false);
    vm::Dataset* records = source->dataset();
    // Dataset moves move the grid here, and grid moves move the dataset below, so both stay on one
    // row.
    QObject::connect(model, &vm::DatasetModel::currentRowChanged, grid, &vm::DataGrid::setCurrentSourceRow);
    QObject::connect(grid, &vm::DataGrid::currentRowChanged, grid, [records](int sourceRow) {
        // The dataset's own move echoes back here on its row already. While a new row is being placed the grid
        // reports its old current row: the list stays on the new row.
        if (sourceRow < 0 || !records->isActive() || sourceRow == records->currentRow() ||
            sourceRow >= records->recordCount() || records->rowCount() != records->recordCount())
            return;
        // setRecNo counts from 1, so grid source row 0 is record 1.
        reportingErrors([records, sourceRow] { records->setRecNo(sourceRow + 1); });
    });
}

ContactRecordsPage::ContactRecordsPage(TFm_ContactEdit* dialog)
    : QWidget(dialog), m_dialog(dialog), ADOQ_ContactInfo(dialog->ADOQ_ContactInfo) {
    setObjectName(QStringLiteral("TabSheet7"));
    // RecID is not stored; it exists only as this calculated field.
    ADOQ_ContactInfo->addCalculatedField(QStringLiteral("RecID"), vm::FieldType::Integer);
    connect(ADOQ_ContactInfo, &vm::Dataset::calcFields, this, &ContactRecordsPage::ADOQ_ContactInfoCalcFields);
    // Every post, including the one made by the record dialog, passes through RegisterPostedRow.
    connect(ADOQ_ContactInfo, &vm::Dataset::afterPost, this, &ContactRecordsPage::RegisterPostedRow);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(16, 16));
    ToolButton3 = toolButton(ToolBar1, "ToolButton3", "添加(&S)", QStyle::SP_FileDialogNewFolder);
    ToolButton9 = toolButton(ToolBar1, "ToolButton9", "修改(&M)", QStyle::SP_FileDialogDetailedView);
    ToolButton14 = toolButton(ToolBar1, "ToolButton14", "删除(&R)", QStyle::SP_TrashIcon);
    connect(ToolButton3, &QToolButton::clicked, this, &ContactRecordsPage::ToolButton3Click);
    connect(ToolButton9, &QToolButton::clicked, this, &ContactRecordsPage::ToolButton9Click);
    connect(ToolButton14, &QToolButton::clicked, this, &ContactRecordsPage::ToolButton14Click);
    // The right is read once, at construction; each handler checks the toolbar again, so a direct
    // call without the right does nothing.
    ToolBar1->setEnabled(CurEditRight == 1);

    dxDBGrid1 = new TdxDBGrid(this);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setAccessibleName(QStringLiteral("联系记录"));
    BindContactInfoGrid(dxDBGrid1, dialog->DS_ContactInfo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(dxDBGrid1, 1);
}

void ContactRecordsPage::ToolButton3Click() {
    if (!ToolBar1->isEnabled())
        return;
    bool appended = false;
    // The new row gets the dialog's FContactManID as its owner and today as both contact date and
    // record date before the record dialog opens on it.
    reportingErrors([this, &appended] {
        ADOQ_ContactInfo->append();
        ADOQ_ContactInfo->fieldByName(QStringLiteral("ContactManID"))->setValue(m_dialog->FContactManID);
        ADOQ_ContactInfo->fieldByName(QStringLiteral("ContactDate"))->setValue(vm::Clock::today());
        ADOQ_ContactInfo->fieldByName(QStringLiteral("RecordDate"))->setValue(vm::Clock::today());
        appended = true;
    });
    // If any step threw, the error has already been shown; a row still in insert state is
    // cancelled so no half-filled record is left behind.
    if (!appended) {
        if (ADOQ_ContactInfo->state() == vm::Dataset::State::Insert)
            ADOQ_ContactInfo->cancel();
        return;
    }
    OpenRecordDialog();
}

void ContactRecordsPage::ToolButton9Click() {
    // Change and delete need an open, non-empty dataset, since both act on its current row.
    if (!ToolBar1->isEnabled() || !ADOQ_ContactInfo->isActive() || ADOQ_ContactInfo->isEmpty())
        return;
    OpenRecordDialog();
}

void ContactRecordsPage::ToolButton14Click() {
    if (!ToolBar1->isEnabled() || !ADOQ_ContactInfo->isActive() || ADOQ_ContactInfo->isEmpty())
        return;
    if (!vm::Dialogs::confirm(this, DeleteQuestion))
        return;
    reportingErrors([this] { ADOQ_ContactInfo->deleteRecord(); });
}

void ContactRecordsPage::ADOQ_ContactInfoCalcFields(vm::Dataset* dataset) {
    // Recomputed on every calc pass from that row's current recNo, so it is never stored with the
    // row.
    dataset->fieldByName(QStringLiteral("RecID"))->setValue(RecID(dataset->recNo()));
}

void ContactRecordsPage::OpenRecordDialog() {
    // Modal and on the stack: it edits the current row through DS_ContactInfo, and this method
    // returns when it closes.
    TFm_ContactInfoEdit editor(m_dialog, m_dialog->DS_ContactInfo);
    editor.exec();
}

// A record stored while the contact has no key yet: the dialog gives it the key, or removes it with the contact.
void ContactRecordsPage::RegisterPostedRow() {
    // findField gives null for a missing field, so a dataset without either column registers
    // nothing.
    const vm::Field* owner = ADOQ_ContactInfo->findField(QStringLiteral("ContactManID"));
    const vm::Field* key = ADOQ_ContactInfo->findField(QStringLiteral("ContactID"));
    // An owner of -1 marks a contact that is not stored yet; the row's key goes to the dialog so
    // it can re-home or remove the row later.
    if (owner && key && !owner->isNull() && owner->asInteger() == -1)
        m_dialog->RegisterNewChildRow(ChildTable::ContactInfo, key->asLargeInt());
}

} // namespace client
