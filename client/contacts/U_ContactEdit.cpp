/*
 * Runs the modal editor for one contact row of the shared contact dataset, across seven tabs and a
 * bottom row for group, paging and OK/Cancel. Photo, attachment and contact-record rows live in
 * child tables keyed by ContactManID. While the contact is a new, unposted row they are stored
 * with owner -1 and registered here by key. Saving or paging posts the contact and moves those
 * rows to its key (RehomeNewChildRows). Closing without a stored contact deletes them
 * (PurgeNewChildRows). ShowContactEdit sets the global Fm_ContactEdit only while the dialog runs.
 */
#include "client/contacts/U_ContactEdit.h"

#include "client/contacts/AttachmentPage.h"
#include "client/contacts/ContactRecordsPage.h"
#include "client/contacts/PhotoPage.h"
#include "client/contacts/U_AddressEdit.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBLabel.h"
#include "platform/data/widgets/DBLookupComboBox.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace client {

// Points at the running dialog only during ShowContactEdit; null at all other times.
TFm_ContactEdit* Fm_ContactEdit = nullptr;

// Finds other contacts that share a non-empty name, mobile phone, person phone or fax number with
// the one being saved; the <>'' tests keep empty columns from matching.
const QString TFm_ContactEdit::DuplicateStatement = QStringLiteral(
    "Select * from ContactManInfo Where (ContactManID<>:ContactManID) And (((Name<>'') And (Name=:ContactName)) or "
    "( (MobilePhone<>'') And (MobilePhone=:MobilePhone)) or  ( (PersonPhone<>'') And (PersonPhone=:PersonPhone)) or "
    "((FaxNum<>'') And (FaxNum=:FaxNum))) ");

namespace {

Q_LOGGING_CATEGORY(lcContactEdit, "vm.client.contactedit")

const QString ContactKey = QStringLiteral("ContactManID");

struct ChildTableNames {
    const char* table;
    const char* key;
};

// ContactInfo is returned for ChildTable::ContactInfo and for any value outside the switch.
ChildTableNames names(ChildTable table) {
    switch (table) {
    case ChildTable::Pic:
        return {"Pic", "PicID"};
    case ChildTable::Accessories:
        return {"Accessories", "AccessoriesID"};
    case ChildTable::ContactInfo:
        break;
    }
    return {"ContactInfo", "ContactID"};
}

constexpr ChildTable AllChildTables[] = {ChildTable::Pic, ChildTable::Accessories, ChildTable::ContactInfo};

// "(3,7)"; "(Null)" matches no row.
QString keyList(const QList<qint64>& keys) {
    if (keys.isEmpty())
        return QStringLiteral("(Null)");
    QStringList parts;
    for (qint64 key : keys)
        parts << QString::number(key);
    return QLatin1Char('(') + parts.join(QLatin1Char(',')) + QLatin1Char(')');
}

bool editing(const vm::Dataset* dataset) {
    return dataset->state() == vm::Dataset::State::Edit || dataset->state() == vm::Dataset::State::Insert;
}

// Runs the command and shows any std::exception, returning false; exceptions of other types are
// not caught.
template <typename Command> bool reportingErrors(Command command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        vm::Application::ShowException(e);
        return false;
    }
}

} // namespace

// The order is required: the pages must exist before CreateBottomRow puts PageControl1 in the
// layout, and both before FormCreate, whose ApplyEditRight disables combo boxes made by each.
TFm_ContactEdit::TFm_ContactEdit(QWidget* owner, const ContactEditSources& sources)
    : vm::FormDialog(owner, ApplyFontSize), m_sources(sources) {
    setObjectName(QStringLiteral("Fm_ContactEdit"));
    setWindowTitle(QStringLiteral("联系人信息"));
    // The contact dataset belongs to the caller's source; the four queries made below belong to
    // this dialog and share the caller's connection.
    ADOQ_Contact = m_sources.contact->dataset();
    const auto query = [this](const char* name) {
        auto* dataset = new vm::Dataset(this);
        dataset->setObjectName(QString::fromLatin1(name));
        dataset->setConnection(m_sources.connection);
        return dataset;
    };
    ADOQTmp = query("ADOQTmp");
    ADOQ_Pic = query("ADOQ_Pic");
    ADOQ_Accessories = query("ADOQ_Accessories");
    ADOQ_ContactInfo = query("ADOQ_ContactInfo");
    DS_ContactInfo = new vm::DataSource(ADOQ_ContactInfo, this);
    DS_ContactInfo->setObjectName(QStringLiteral("DS_ContactInfo"));
    CreatePages();
    CreateBottomRow();
    setClientSize(593, 482);
    FormCreate();
}

TFm_ContactEdit::~TFm_ContactEdit() {
    FormDestroy();
}

void TFm_ContactEdit::FormCreate() {
    SavePos = Settings::SavePos.text();
    PageControl1->setCurrentIndex(0);
    ApplyEditRight();
}

// A user without edit right sees every field but can change none: typing never puts the row into edit state.
void TFm_ContactEdit::ApplyEditRight() {
    // Only a right of exactly 1 allows editing; any other value leaves OK disabled.
    m_canEdit = CurEditRight == 1;
    BtnOk->setEnabled(m_canEdit);
    if (m_canEdit)
        return;
    // Auto-edit is turned off on the caller's shared source. The flag records it so FormDestroy
    // can turn it back on, and dataChanged announces the change to the source's controls.
    if (m_sources.contact->autoEdit()) {
        m_sources.contact->setAutoEdit(false);
        m_restoreAutoEdit = true;
        emit m_sources.contact->dataChanged();
    }
    DBLookupComboBox1->setEnabled(false);
    DBLookupComboBox2->setEnabled(false);
}

void TFm_ContactEdit::CreatePages() {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(CreateBasicPage(), QStringLiteral("基本信息"));
    PageControl1->addTab(CreateCustomPage(), QStringLiteral("自定义字段信息"));
    PageControl1->addTab(CreateCustom2Page(), QStringLiteral("自定义II字段信息"));
    PageControl1->addTab(CreateCustom3Page(), QStringLiteral("自定义III字段信息"));
    // The photo, attachment and record pages receive this dialog, so they can register rows stored
    // for a new contact.
    PhotoSheet = new PhotoPage(this, m_sources.photoListColor);
    PageControl1->addTab(PhotoSheet, QStringLiteral("照片"));
    AttachmentSheet = new AttachmentPage(this);
    PageControl1->addTab(AttachmentSheet, QStringLiteral("附件"));
    RecordsSheet = new ContactRecordsPage(this);
    PageControl1->addTab(RecordsSheet, QStringLiteral("联系记录"));
}

vm::DBEdit* TFm_ContactEdit::FieldEdit(const QString& field, QWidget* parent) {
    auto* edit = new vm::DBEdit(parent);
    // Object names follow the field, e.g. "DBEdit_Name" for Name.
    edit->setObjectName(QStringLiteral("DBEdit_") + field);
    edit->setDataSource(m_sources.contact);
    edit->setDataField(field);
    return edit;
}

namespace {

vm::DBLabel* captionLabel(vm::DataSource* source, const QString& field, const QString& name, QWidget* parent) {
    // The caption text is read from a field of the given source, not written here.
    auto* label = new vm::DBLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setDataSource(source);
    label->setDataField(field);
    return label;
}

QWidget* withButton(QWidget* edit, QToolButton* button, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(button);
    return box;
}

QToolButton* ellipsis(const char* name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("…"));
    button->setToolTip(hint);
    // An empty hint still gives the button a readable accessible name.
    button->setAccessibleName(hint.isEmpty() ? QStringLiteral("…") : hint);
    // The button never takes the focus, so Tab moves only between the edits.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Four columns per page: caption, edit, caption, edit; only the two edit columns stretch.
QGridLayout* pageGrid(QWidget* page) {
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnMinimumWidth(0, 80);
    grid->setColumnMinimumWidth(2, 80);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

} // namespace

QLabel* TFm_ContactEdit::FixedCaption(const QString& field, QWidget* parent) {
    // The caption comes from the fieldCustom source's field of the same name as the contact field,
    // e.g. Lbl_Name from field Name.
    return captionLabel(m_sources.fieldCustom, field, QStringLiteral("Lbl_") + field, parent);
}

QLabel* TFm_ContactEdit::CustomCaption(int number, QWidget* parent) {
    // Number 7 reads field FieldName7 of the customField source into label Lbl_CustomField7.
    return captionLabel(m_sources.customField, QStringLiteral("FieldName%1").arg(number),
                        QStringLiteral("Lbl_CustomField%1").arg(number), parent);
}

QWidget* TFm_ContactEdit::CreateBasicPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    QGridLayout* grid = pageGrid(page);
    // The buddy is the focus widget, not the control, because a control may be a box holding the
    // edit and its button.
    const auto place = [grid](QLabel* caption, QWidget* control, QWidget* focus, int row, int side) {
        caption->setBuddy(focus);
        grid->addWidget(caption, row, side * 2);
        grid->addWidget(control, row, side * 2 + 1);
    };
    int row = 0;
    // Captures row by reference: each pair fills both sides of the current row and moves to the
    // next.
    const auto pair = [&](const char* left, const char* right) {
        const QString l = QString::fromLatin1(left);
        const QString r = QString::fromLatin1(right);
        vm::DBEdit* leftEdit = FieldEdit(l, page);
        place(FixedCaption(l, page), leftEdit, leftEdit, row, 0);
        vm::DBEdit* rightEdit = FieldEdit(r, page);
        place(FixedCaption(r, page), rightEdit, rightEdit, row, 1);
        ++row;
    };

    vm::DBEdit* name = FieldEdit(QStringLiteral("Name"), page);
    place(FixedCaption(QStringLiteral("Name"), page), name, name, row, 0);
    DBLookupComboBox1 = new vm::DBLookupComboBox(page);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setListSource(m_sources.sexDic);
    DBLookupComboBox1->setKeyField(QStringLiteral("SexID"));
    DBLookupComboBox1->setListField(QStringLiteral("SexName"));
    DBLookupComboBox1->setDataSource(m_sources.contact);
    DBLookupComboBox1->setDataField(QStringLiteral("Sex"));
    DBLookupComboBox1->setClearOnEscape(true);
    DBLookupComboBox1->setToolTip(QStringLiteral("按Esc键清除"));
    // The combo takes the right side of row 0; row++ then moves on, so BirthDay starts row 1.
    place(FixedCaption(QStringLiteral("Sex"), page), DBLookupComboBox1, DBLookupComboBox1, row++, 1);

    DBDateEdit1 = new vm::DBDateEdit(page);
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit1->setDataSource(m_sources.contact);
    DBDateEdit1->setDataField(QStringLiteral("BirthDay"));
    place(FixedCaption(QStringLiteral("BirthDay"), page), DBDateEdit1, DBDateEdit1, row, 0);
    DBEdit_Address = FieldEdit(QStringLiteral("Address"), page);
    SpeedButton2 = ellipsis("SpeedButton2", QStringLiteral("编辑地址"), page);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFm_ContactEdit::SpeedButton2Click);
    place(FixedCaption(QStringLiteral("Address"), page), withButton(DBEdit_Address, SpeedButton2, page), DBEdit_Address,
          row++, 1);

    pair("ZipCode", "CorpName");
    pair("CorpPhone", "CorpPhone2");
    pair("PersonPhone", "PersonPhone2");
    pair("FaxNum", "MobilePhone");

    DBEdit_Email = FieldEdit(QStringLiteral("Email"), page);
    SpeedButton1 = ellipsis("SpeedButton1", QString(), page);
    connect(SpeedButton1, &QToolButton::clicked, this, &TFm_ContactEdit::SpeedButton1Click);
    place(FixedCaption(QStringLiteral("Email"), page), withButton(DBEdit_Email, SpeedButton1, page), DBEdit_Email, row,
          0);
    DBEdit_Url = FieldEdit(QStringLiteral("Url"), page);
    BitBtn4 = ellipsis("BitBtn4", QStringLiteral("打开该网站"), page);
    connect(BitBtn4, &QToolButton::clicked, this, &TFm_ContactEdit::BitBtn4Click);
    place(FixedCaption(QStringLiteral("Url"), page), withButton(DBEdit_Url, BitBtn4, page), DBEdit_Url, row++, 1);

    pair("OICQ", "MSN");
    // n = 1, 3, 5 gives rows of CustomField1/2, 3/4 and 5/6, each with its custom caption.
    for (int n = 1; n <= 5; n += 2) {
        for (int side = 0; side < 2; ++side) {
            vm::DBEdit* edit = FieldEdit(QStringLiteral("CustomField%1").arg(n + side), page);
            place(CustomCaption(n + side, page), edit, edit, row, side);
        }
        ++row;
    }

    DBMemo_Remark2 = new vm::DBMemo(page);
    DBMemo_Remark2->setObjectName(QStringLiteral("DBMemo_Remark2"));
    DBMemo_Remark2->setDataSource(m_sources.contact);
    DBMemo_Remark2->setDataField(QStringLiteral("Remark2"));
    QLabel* remark = FixedCaption(QStringLiteral("Remark2"), page);
    remark->setAlignment(Qt::AlignRight | Qt::AlignTop);
    remark->setBuddy(DBMemo_Remark2);
    grid->addWidget(remark, row, 0);
    // The remark spans the three columns right of its caption, and its row takes any spare height.
    grid->addWidget(DBMemo_Remark2, row, 1, 1, 3);
    grid->setRowStretch(row, 1);
    return page;
}

// Custom fields first..last, two to a row from the grid's top; gives the next free row.
int TFm_ContactEdit::AddCustomFieldPairs(QGridLayout* grid, QWidget* page, int first, int last) {
    int row = 0;
    // Each pass fills fields n and n+1; for 7..20, n runs 7, 9, … 19, giving 7 rows and returning
    // 7.
    for (int n = first; n <= last; n += 2, ++row) {
        for (int side = 0; side < 2; ++side) {
            vm::DBEdit* edit = FieldEdit(QStringLiteral("CustomField%1").arg(n + side), page);
            QLabel* caption = CustomCaption(n + side, page);
            caption->setBuddy(edit);
            grid->addWidget(caption, row, side * 2);
            grid->addWidget(edit, row, side * 2 + 1);
        }
    }
    return row;
}

QWidget* TFm_ContactEdit::CreateCustomPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    QGridLayout* grid = pageGrid(page);
    // Fields 7 to 20 take rows 0 to 6; row 7 stays empty and takes the spare height.
    const int row = AddCustomFieldPairs(grid, page, 7, 20);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TFm_ContactEdit::CreateCustom2Page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    QGridLayout* grid = pageGrid(page);
    // Fields 21 to 38 take rows 0 to 8, so CustomField39 goes full width on row 9 and the memo for
    // 40 on row 10.
    int row = AddCustomFieldPairs(grid, page, 21, 38);
    vm::DBEdit* wide = FieldEdit(QStringLiteral("CustomField39"), page);
    QLabel* wideCaption = CustomCaption(39, page);
    wideCaption->setBuddy(wide);
    grid->addWidget(wideCaption, row, 0);
    grid->addWidget(wide, row++, 1, 1, 3);
    DBMemo_CustomField40 = new vm::DBMemo(page);
    DBMemo_CustomField40->setObjectName(QStringLiteral("DBMemo_CustomField40"));
    // The memo holds what the old window's memo held, less than the column.
    DBMemo_CustomField40->setMaxBytes(50);
    DBMemo_CustomField40->setDataSource(m_sources.contact);
    DBMemo_CustomField40->setDataField(QStringLiteral("CustomField40"));
    QLabel* memoCaption = CustomCaption(40, page);
    memoCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
    memoCaption->setBuddy(DBMemo_CustomField40);
    grid->addWidget(memoCaption, row, 0);
    grid->addWidget(DBMemo_CustomField40, row, 1, 1, 3);
    grid->setRowStretch(row, 1);
    return page;
}

QWidget* TFm_ContactEdit::CreateCustom3Page() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));
    QGridLayout* grid = pageGrid(page);
    int row = 0;
    // Fields 41 to 50 get one full-width row each, rows 0 to 9; row 10 takes the spare height.
    for (int n = 41; n <= 50; ++n, ++row) {
        vm::DBEdit* edit = FieldEdit(QStringLiteral("CustomField%1").arg(n), page);
        QLabel* caption = CustomCaption(n, page);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
    }
    grid->setRowStretch(row, 1);
    return page;
}

void TFm_ContactEdit::CreateBottomRow() {
    auto* groupCaption = new QLabel(QStringLiteral("所在分组"), this);
    groupCaption->setObjectName(QStringLiteral("Label_Group"));
    DBLookupComboBox2 = new vm::DBLookupComboBox(this);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setListSource(m_sources.group);
    DBLookupComboBox2->setKeyField(QStringLiteral("GroupID"));
    DBLookupComboBox2->setListField(QStringLiteral("GroupName"));
    DBLookupComboBox2->setDataSource(m_sources.contact);
    DBLookupComboBox2->setDataField(QStringLiteral("GroupID"));
    DBLookupComboBox2->setMinimumWidth(130);
    groupCaption->setBuddy(DBLookupComboBox2);

    BtnPrior = new QPushButton(QStringLiteral("上一条(&P)"), this);
    BtnPrior->setObjectName(QStringLiteral("BtnPrior"));
    BtnNext = new QPushButton(QStringLiteral("下一条(&N)"), this);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BtnOk = okButton();
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BitBtn2 = cancelButton();
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BtnPrior, &QPushButton::clicked, this, &TFm_ContactEdit::BtnPriorClick);
    connect(BtnNext, &QPushButton::clicked, this, &TFm_ContactEdit::BtnNextClick);
    // No button in the row is a default button, so none is set as the default or auto-default
    // press.
    for (QPushButton* button : {BtnPrior, BtnNext, BtnOk, BitBtn2})
        button->setAutoDefault(false);
    BtnOk->setDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(groupCaption);
    bottom->addWidget(DBLookupComboBox2);
    bottom->addStretch();
    for (QPushButton* button : {BtnPrior, BtnNext, BtnOk, BitBtn2})
        bottom->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
}

void TFm_ContactEdit::showEvent(QShowEvent* event) {
    vm::FormDialog::showEvent(event);
    // showEvent runs on every show; the flag keeps FormShow to the first one.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TFm_ContactEdit::FormShow() {
    PageControl1->setCurrentIndex(0);
    RememberLoadedName();
    // A failed load is reported, and the dialog still opens.
    reportingErrors([this] { LoadContactChildren(); });
}

void TFm_ContactEdit::FormDestroy() {
    // Discards an unposted edit so the caller's dataset is not left in edit state.
    if (editing(ADOQ_Contact))
        ADOQ_Contact->cancel();
    // Rows whose contact was stored go to it; only those of a contact never stored are removed.
    try {
        // A positive m_savedOwner means a new contact was posted but its rows were not yet moved
        // to it. A failure here can only be logged, as the dialog is being destroyed.
        if (m_savedOwner > 0)
            RehomeNewChildRows(m_savedOwner);
        else
            PurgeNewChildRows();
    } catch (const std::exception& e) {
        qCWarning(lcContactEdit) << "rows stored with owner -1 were left as they are:" << e.what();
    }
    // Gives the shared source back the auto-edit that ApplyEditRight turned off.
    if (m_restoreAutoEdit)
        m_sources.contact->setAutoEdit(true);
}

void TFm_ContactEdit::LoadContactChildren() {
    // The owner is -1 for a row being inserted, the row's key for a stored row, and 0 when the
    // dataset is closed or empty.
    if (ADOQ_Contact->state() == vm::Dataset::State::Insert)
        FContactManID = -1;
    else if (ADOQ_Contact->isActive() && !ADOQ_Contact->isEmpty())
        FContactManID = ADOQ_Contact->fieldByName(ContactKey)->asInteger();
    else
        FContactManID = 0;
    const std::pair<vm::Dataset*, ChildTable> lists[] = {
        {ADOQ_Pic, ChildTable::Pic},
        {ADOQ_Accessories, ChildTable::Accessories},
        {ADOQ_ContactInfo, ChildTable::ContactInfo},
    };
    for (const auto& [dataset, table] : lists) {
        // Each child list is closed and reopened with its statement, so it follows a change of
        // owner after paging.
        dataset->close();
        dataset->setSql(ChildRowsStatement(table));
        dataset->open();
    }
    // Tells the pages that their datasets now hold the current contact's rows.
    emit childrenLoaded();
}

QString TFm_ContactEdit::ChildRowsStatement(ChildTable table) const {
    const ChildTableNames n = names(table);
    // The attachment list shows names, sizes and dates: the files themselves are read only to view, save or move.
    const QString columns =
        table == ChildTable::Accessories
            ? QStringLiteral("AccessoriesID, ContactManID, FileName, FileSize, CreateDate, SavePos, "
                             "FilePath, AbsoluteFilePath, Remark")
            : QStringLiteral("*");
    // For owner 12 and Pic this gives "Select * from Pic Where ContactManID= 12".
    QString sql = QStringLiteral("Select %1 from %2 Where ContactManID= %3")
                      .arg(columns, QString::fromLatin1(n.table), QString::number(FContactManID));
    // For a new contact only rows this dialog registered are listed: with keys 3 and 7 it adds "
    // And PicID in (3,7)". With none it adds "in (Null)", which lists no row.
    if (FContactManID == -1)
        sql += QStringLiteral(" And %1 in %2").arg(QString::fromLatin1(n.key), keyList(NewChildRows(table)));
    return sql;
}

void TFm_ContactEdit::RegisterNewChildRow(ChildTable table, qint64 key) {
    // Any table other than Pic and Accessories uses the ContactInfo list.
    QList<qint64>& keys = table == ChildTable::Pic           ? m_newPic
                          : table == ChildTable::Accessories ? m_newAccessories
                                                             : m_newContactInfo;
    // A key registered twice is kept once.
    if (!keys.contains(key))
        keys.append(key);
}

QList<qint64> TFm_ContactEdit::NewChildRows(ChildTable table) const {
    return table == ChildTable::Pic ? m_newPic : table == ChildTable::Accessories ? m_newAccessories : m_newContactInfo;
}

bool TFm_ContactEdit::HasNewChildRows() const {
    return !m_newPic.isEmpty() || !m_newAccessories.isEmpty() || !m_newContactInfo.isEmpty();
}

void TFm_ContactEdit::RehomeNewChildRows(int contactManId) {
    for (ChildTable table : AllChildTables) {
        const QList<qint64> keys = NewChildRows(table);
        if (keys.isEmpty())
            continue;
        const ChildTableNames n = names(table);
        ADOQTmp->close();
        // "ContactManID=-1" limits the update to rows still unowned, e.g. "Update Pic Set
        // ContactManID=12 Where ContactManID=-1 And PicID in (3,7)".
        ADOQTmp->setSql(QStringLiteral("Update %1 Set ContactManID=%2 Where ContactManID=-1 And %3 in %4")
                            .arg(QString::fromLatin1(n.table), QString::number(contactManId),
                                 QString::fromLatin1(n.key), keyList(keys)));
        ADOQTmp->execSql();
        // A table's list is cleared only after its update ran. If a later table throws, the lists
        // not yet done stay for another call, and m_savedOwner keeps its value.
        if (table == ChildTable::Pic)
            m_newPic.clear();
        else if (table == ChildTable::Accessories)
            m_newAccessories.clear();
        else
            m_newContactInfo.clear();
    }
    // Reached only when every table was updated, so a later LeaveRow or FormDestroy no longer
    // moves rows.
    m_savedOwner = 0;
}

void TFm_ContactEdit::PurgeNewChildRows() {
    for (ChildTable table : AllChildTables) {
        const QList<qint64> keys = NewChildRows(table);
        if (keys.isEmpty())
            continue;
        const ChildTableNames n = names(table);
        ADOQTmp->close();
        ADOQTmp->setSql(QStringLiteral("Delete From %1 Where ContactManID=-1 And %2 in %3")
                            .arg(QString::fromLatin1(n.table), QString::fromLatin1(n.key), keyList(keys)));
        // Only rows still owned by -1 are deleted; rows already moved to a contact are left alone.
        ADOQTmp->execSql();
    }
    // Cleared only after every delete ran; an exception leaves the lists as they were.
    m_newPic.clear();
    m_newAccessories.clear();
    m_newContactInfo.clear();
}

bool TFm_ContactEdit::FindDuplicateContact(int contactManId, const QString& name, const QString& mobilePhone,
                                           const QString& personPhone, const QString& faxNum, int& kind) {
    // kind ends as 1 for name, 2 for mobile phone, 3 for person phone and 4 for fax, the first of
    // these that matches on the first row found.
    kind = 0;
    ADOQTmp->close();
    ADOQTmp->setSql(DuplicateStatement);
    ADOQTmp->setParameter(QStringLiteral("ContactManID"), contactManId);
    ADOQTmp->setParameter(QStringLiteral("ContactName"), name);
    ADOQTmp->setParameter(QStringLiteral("MobilePhone"), mobilePhone);
    ADOQTmp->setParameter(QStringLiteral("PersonPhone"), personPhone);
    ADOQTmp->setParameter(QStringLiteral("FaxNum"), faxNum);
    ADOQTmp->open();
    // No other contact shares any of the four values: false, and kind stays 0.
    if (ADOQTmp->isEmpty())
        return false;
    ADOQTmp->first();
    // An empty value matches nothing, as in the statement: both sides empty is no match of that kind.
    const auto same = [this](const char* field, const QString& given) {
        return !given.isEmpty() && ADOQTmp->fieldByName(QString::fromLatin1(field))->asString() == given;
    };
    if (same("Name", name))
        kind = 1;
    else if (same("MobilePhone", mobilePhone))
        kind = 2;
    else if (same("PersonPhone", personPhone))
        kind = 3;
    else if (same("FaxNum", faxNum))
        kind = 4;
    // True whenever a row was found, even if the string comparison leaves kind at 0. BtnOkClick
    // then saves without asking.
    return true;
}

QString TFm_ContactEdit::DuplicateQuestion(int kind) {
    static const char* const what[] = {"姓名", "手机号", "电话", "传真号"};
    if (kind < 1 || kind > 4)
        return QString();
    // Kind 2 names "手机号"; any kind outside 1 to 4 gives an empty text.
    return QStringLiteral("已存在相同%1的联系人，\r\n确认是否继续保存?").arg(QString::fromUtf8(what[kind - 1]));
}

void TFm_ContactEdit::accept() {
    // accept and reject go through the button handlers, so closing the dialog any way runs the
    // same save or cancel steps.
    BtnOkClick();
}

void TFm_ContactEdit::reject() {
    BitBtn2Click();
}

void TFm_ContactEdit::BtnOkClick() {
    // Without edit right, OK does nothing and the dialog stays open.
    if (!m_canEdit)
        return;
    bool refused = false;
    const bool saved = reportingErrors([this, &refused] {
        const auto text = [this](const char* field) {
            return ADOQ_Contact->fieldByName(QString::fromLatin1(field))->asString();
        };
        // The duplicate check runs only for a new row; the current row is left out by its own
        // ContactManID.
        if (ADOQ_Contact->state() == vm::Dataset::State::Insert) {
            int kind = 0;
            if (FindDuplicateContact(ADOQ_Contact->fieldByName(ContactKey)->asInteger(), text("Name"),
                                     text("MobilePhone"), text("PersonPhone"), text("FaxNum"), kind) &&
                kind >= 1 && kind <= 4) {
                const auto answer = vm::Dialogs::message(this, vm::Dialogs::Kind::Confirmation, QString(),
                                                         DuplicateQuestion(kind), QMessageBox::Yes | QMessageBox::No);
                if (answer != QMessageBox::Yes) {
                    // Answering No saves nothing and keeps the dialog open for changes.
                    refused = true;
                    return;
                }
            }
        }
        if (editing(ADOQ_Contact)) {
            CompletePinyinInitials();
            // These two fields are cleared to null when left empty rather than stored as empty
            // text.
            for (const char* field : {"CustomField4", "CustomField6"}) {
                vm::Field* f = ADOQ_Contact->fieldByName(QString::fromLatin1(field));
                if (f->asString().isEmpty())
                    f->clear();
            }
            ADOQ_Contact->fieldByName(QStringLiteral("UpdateTime"))->setValue(vm::Clock::today());
            // Read before post, which ends the insert state.
            const bool isNew = ADOQ_Contact->state() == vm::Dataset::State::Insert;
            ADOQ_Contact->post();
            // The new key is kept before the move, so if the move below throws, LeaveRow or
            // FormDestroy moves the rows later.
            if (isNew && HasNewChildRows())
                m_savedOwner = ADOQ_Contact->fieldByName(ContactKey)->asInteger();
        }
        // Also runs when the row was not being edited, using the current row's key. Nothing
        // happens when no rows are registered.
        RehomeNewChildRows(m_savedOwner > 0 ? m_savedOwner : ADOQ_Contact->fieldByName(ContactKey)->asInteger());
    });
    // A failed save keeps the dialog open with the error shown.
    if (saved && !refused)
        vm::FormDialog::accept();
}

void TFm_ContactEdit::RememberLoadedName() {
    // The name as loaded is what CompletePinyinInitials compares against; it is empty when there
    // is no row.
    m_loadedName = ADOQ_Contact->isActive() && (editing(ADOQ_Contact) || !ADOQ_Contact->isEmpty())
                       ? ADOQ_Contact->fieldByName(QStringLiteral("Name"))->asString()
                       : QString();
}

// An empty PY takes the name's initials. A renamed contact whose PY still holds the old name's initials (nobody
// set it by hand) takes the new name's, so it is listed under the right letter; a PY set by hand stays.
void TFm_ContactEdit::CompletePinyinInitials() {
    vm::Field* py = ADOQ_Contact->fieldByName(QStringLiteral("PY"));
    const QString name = ADOQ_Contact->fieldByName(QStringLiteral("Name"))->asString();
    const QString stored = py->asString();
    // A contact loaded with name A and PY equal to A's initials, then renamed B, gets B's
    // initials. A PY differing from A's initials is left as it is.
    if (stored.isEmpty() || (name != m_loadedName && stored == GetPinyinInitials(m_loadedName).trimmed()))
        py->setValue(GetPinyinInitials(name).trimmed());
}

void TFm_ContactEdit::BitBtn2Click() {
    // Cancel keeps registered new child rows; FormDestroy then deletes them unless a stored owner
    // is waiting for them.
    if (editing(ADOQ_Contact))
        ADOQ_Contact->cancel();
    vm::FormDialog::reject();
}

void TFm_ContactEdit::BtnPriorClick() {
    Page(false);
}

void TFm_ContactEdit::BtnNextClick() {
    Page(true);
}

// A new row that holds only what the command put in (its group and the day it was added) is nobody's contact.
bool TFm_ContactEdit::IsUntouchedNewRow() const {
    // A registered child row means the user added something, so the row counts as touched.
    if (ADOQ_Contact->state() != vm::Dataset::State::Insert || HasNewChildRows())
        return false;
    for (int i = 0; i < ADOQ_Contact->fieldCount(); ++i) {
        const vm::Field* f = ADOQ_Contact->field(i);
        // Only data fields are checked, and GroupID and AddTime are skipped; any other field that
        // is non-null and non-empty marks the row as touched.
        if (f->kind() != vm::Field::Kind::Data)
            continue;
        const QString name = f->fieldName();
        if (!name.compare(QLatin1String("GroupID"), Qt::CaseInsensitive) ||
            !name.compare(QLatin1String("AddTime"), Qt::CaseInsensitive))
            continue;
        if (!f->isNull() && !f->asString().isEmpty())
            return false;
    }
    return true;
}

void TFm_ContactEdit::LeaveRow() {
    // A stored new contact whose rows could not be given its key yet: they go to it before the dialog moves on.
    if (m_savedOwner > 0)
        RehomeNewChildRows(m_savedOwner);
    if (!editing(ADOQ_Contact))
        return;
    // Without edit right, pending changes are dropped instead of posted.
    if (!m_canEdit) {
        ADOQ_Contact->cancel();
        return;
    }
    if (ADOQ_Contact->state() == vm::Dataset::State::Insert) {
        ADOQ_Contact->post();
        // The key of the row just posted becomes the owner of the rows stored while it was new.
        const int key = ADOQ_Contact->fieldByName(ContactKey)->asInteger();
        // The owner is noted first, so a throwing move is retried later.
        if (HasNewChildRows())
            m_savedOwner = key;
        RehomeNewChildRows(key);
        return;
    }
    ADOQ_Contact->post();
}

void TFm_ContactEdit::Page(bool forward) {
    const bool moved = reportingErrors([this, forward] {
        if (IsUntouchedNewRow()) {
            // Example: with five rows and an untouched row inserted at 2, cancel leaves the cursor
            // on the old row 2. Going back, 2 < 5, so prior reaches row 1. For a row appended at
            // 5, the cursor is already on row 4 and stays there.
            const int at = ADOQ_Contact->currentRow();
            ADOQ_Contact->cancel();
            // The cursor is now on the row after the dropped one, or on the last row when none followed.
            if (!forward && at < ADOQ_Contact->recordCount())
                ADOQ_Contact->prior();
        } else {
            LeaveRow();
            if (forward)
                ADOQ_Contact->next();
            else
                ADOQ_Contact->prior();
        }
        RememberLoadedName();
        // The next row's name and child rows are reloaded even when the new row was dropped rather
        // than posted.
        LoadContactChildren();
    });
    if (moved)
        UpdatePagingButtons(forward);
}

void TFm_ContactEdit::UpdatePagingButtons(bool movedForward) {
    const int rows = ADOQ_Contact->recordCount();
    const int row = ADOQ_Contact->currentRow();
    // Only the button in the direction moved is worked out from the position; the other is enabled
    // because a row now lies behind. With 5 rows, moving forward to row 4 disables Next (4 < 4
    // fails) and enables Prior.
    if (movedForward) {
        BtnNext->setEnabled(row < rows - 1);
        if (rows > 0)
            BtnPrior->setEnabled(true);
    } else {
        BtnPrior->setEnabled(row > 0);
        if (rows > 0)
            BtnNext->setEnabled(true);
    }
}

void TFm_ContactEdit::BitBtn4Click() {
    const QString url = DBEdit_Url->text();
    // An empty address opens nothing.
    if (!url.isEmpty())
        vm::Shell::openUrl(url);
}

void TFm_ContactEdit::SpeedButton1Click() {
    const QString address = DBEdit_Email->text();
    if (!address.isEmpty())
        vm::Shell::openMail(address);
}

void TFm_ContactEdit::SpeedButton2Click() {
    // The edit hands its text to the field when it loses the focus.
    focusNextChild();
    // The address window edits the same source's Address field, so the line shows its text when
    // the window closes.
    reportingErrors([this] { ShowAddressEditor(this, m_sources.contact); });
    DBEdit_Address->setFocus();
}

void ShowContactEdit(QWidget* owner, const ContactEditSources& sources) {
    // The dialog lives on the stack of this call; the global is set only for the length of exec.
    TFm_ContactEdit dialog(owner, sources);
    Fm_ContactEdit = &dialog;
    try {
        dialog.exec();
    } catch (...) {
        // The global is cleared before the exception goes on, so it never points at a destroyed
        // dialog.
        Fm_ContactEdit = nullptr;
        throw;
    }
    Fm_ContactEdit = nullptr;
}

} // namespace client
