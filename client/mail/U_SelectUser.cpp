/*
 * A modal dialog that lists each ContactManInfo row with a non-empty EMail on the left and lets
 * the user copy contacts into a recipient list on the right. Contacts are added with the arrow
 * button, the add-all button or a double click. The constructor builds both lists and wires the
 * buttons, then runs FormCreate to fill the candidates from the connection. Every add path ends in
 * AddRecipient, which skips an address already chosen. On OK, accept joins the chosen addresses
 * with ';' into FChosenAddresses, and SelectRecipients returns that string once exec reports the
 * dialog was accepted.
 */
#include "client/mail/U_SelectUser.h"

#include "client/core/U_Common.h"
#include "platform/data/Dataset.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace client {

namespace {

// Column indexes shared by both lists; KeyColumn carries the contact key in the candidate list
// only.
enum Column { NameColumn, AddressColumn, KeyColumn };

} // namespace

TFm_SelectUser::TFm_SelectUser(QWidget* parent, vm::Connection* connection) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_SelectUser"));
    setWindowTitle(QStringLiteral("收件人选择"));

    Label1 = new QLabel(QStringLiteral("收件人选择:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ListView1 = createList(QStringLiteral("ListView1"), QStringLiteral("候选联系人"));
    ListView1->setColumnCount(3);
    // The third column has no header label from createList; it holds ContactManID and is never
    // shown.
    ListView1->hideColumn(KeyColumn);
    Label1->setBuddy(ListView1);
    ListView2 = createList(QStringLiteral("ListView2"), QStringLiteral("已选收件人"));

    Btn_Add = new QPushButton(QStringLiteral("->"), this);
    Btn_Add->setObjectName(QStringLiteral("Btn_Add"));
    Btn_Add->setAccessibleName(QStringLiteral("添加所选联系人"));
    Btn_AddAll = new QPushButton(QStringLiteral("->>>"), this);
    Btn_AddAll->setObjectName(QStringLiteral("Btn_AddAll"));
    Btn_AddAll->setAccessibleName(QStringLiteral("添加全部联系人"));
    // With autoDefault off, a focused arrow button does not become the dialog's default button and
    // take the Enter key.
    for (QPushButton* b : {Btn_Add, Btn_AddAll})
        b->setAutoDefault(false);
    connect(Btn_Add, &QPushButton::clicked, this, &TFm_SelectUser::Btn_AddClick);
    connect(Btn_AddAll, &QPushButton::clicked, this, &TFm_SelectUser::Btn_AddAllClick);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFm_SelectUser::ListView1DblClick);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(Btn_Add);
    middle->addWidget(Btn_AddAll);
    middle->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(Label1, 0, 0, 1, 3);
    layout->addWidget(ListView1, 1, 0);
    layout->addLayout(middle, 1, 1);
    layout->addWidget(ListView2, 1, 2);
    layout->addLayout(buttonRow(), 2, 0, 1, 3);
    okButton()->setObjectName(QStringLiteral("Btn_Ok"));
    cancelButton()->setObjectName(QStringLiteral("Btn_Cancel"));
    setClientSize(560, 360);

    // FormCreate runs last because it fills ListView1, which must exist by then.
    FormCreate(connection);
}

// Both lists share this setup: flat rows, two header labels, an 80-pixel name column, unclickable
// headers and no in-place editing.
QTreeWidget* TFm_SelectUser::createList(const QString& name, const QString& accessibleName) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("姓名"), QStringLiteral("邮件地址")});
    list->setColumnWidth(NameColumn, 80);
    list->header()->setSectionsClickable(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

void TFm_SelectUser::FormCreate(vm::Connection* connection) {
    vm::Dataset query;
    query.setConnection(connection);
    // Rows whose EMail is the empty string are excluded, and under SQL comparison rules rows whose
    // EMail is NULL are excluded too.
    query.setSql(QStringLiteral("Select * from ContactManInfo WHere EMail <>''"));
    query.open();
    // Each record becomes one top-level item parented to ListView1, so the tree owns it; an empty
    // result leaves the list empty.
    for (query.first(); !query.eof(); query.next()) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(NameColumn, query.fieldByName(QStringLiteral("Name"))->asString());
        item->setText(AddressColumn, query.fieldByName(QStringLiteral("Email"))->asString());
        item->setText(KeyColumn, query.fieldByName(QStringLiteral("ContactManID"))->asString());
    }
}

// Linear scan comparing the address text exactly, so the same address typed with different case
// counts as a different recipient.
bool TFm_SelectUser::IsRecipientListed(const QString& address) const {
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        if (ListView2->topLevelItem(i)->text(AddressColumn) == address)
            return true;
    }
    return false;
}

void TFm_SelectUser::AddRecipient(const QTreeWidgetItem* candidate) {
    // A null candidate and an address already chosen are both ignored, so pressing add-all twice
    // still leaves each address once. The hidden key is not copied to the chosen list.
    if (!candidate || IsRecipientListed(candidate->text(AddressColumn)))
        return;
    auto* chosen = new QTreeWidgetItem(ListView2);
    chosen->setText(NameColumn, candidate->text(NameColumn));
    chosen->setText(AddressColumn, candidate->text(AddressColumn));
}

void TFm_SelectUser::AddSelectedRecipient() {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    // Only the first selected item is added; with nothing selected a null goes to AddRecipient,
    // which then does nothing.
    AddRecipient(selected.isEmpty() ? nullptr : selected.first());
}

void TFm_SelectUser::Btn_AddClick() {
    AddSelectedRecipient();
}

void TFm_SelectUser::Btn_AddAllClick() {
    // Walks every candidate in list order; candidates sharing an address produce a single chosen
    // row.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        AddRecipient(ListView1->topLevelItem(i));
}

void TFm_SelectUser::ListView1DblClick() {
    AddSelectedRecipient();
}

// The result is built before the base accept, so FChosenAddresses is set by the time exec returns.
// Two chosen rows give "a@x;b@y", and no rows give an empty string.
void TFm_SelectUser::accept() {
    QStringList addresses;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        addresses.append(ListView2->topLevelItem(i)->text(AddressColumn));
    FChosenAddresses = addresses.join(QLatin1Char(';'));
    vm::FormDialog::accept();
}

QString SelectRecipients(QWidget* parent, vm::Connection* connection, bool* chosen) {
    // The picker lives on the stack, and FChosenAddresses is read before it goes out of scope. A
    // cancel sets *chosen to false and returns an empty string, so callers can tell a cancel from
    // an accepted empty list.
    TFm_SelectUser picker(parent, connection);
    const bool accepted = picker.exec() == QDialog::Accepted;
    if (chosen)
        *chosen = accepted;
    return accepted ? picker.FChosenAddresses : QString();
}

} // namespace client
