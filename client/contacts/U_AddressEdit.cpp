/*
 * Builds a modal window holding one memo, bound to the contact source's Address field, and a close
 * button. The memo writes into the row through the data source, so closing the window keeps the
 * text without any save step. ShowAddressEditor creates the window on the stack, runs it with exec
 * and frees it on return.
 */
#include "client/contacts/U_AddressEdit.h"

#include "client/core/U_Common.h"
#include "platform/data/widgets/DBMemo.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace client {

TFm_AddressEdit::TFm_AddressEdit(QWidget* parent, vm::DataSource* contact) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_AddressEdit"));
    setWindowTitle(QStringLiteral("地址信息编辑"));
    DBMemo1 = new vm::DBMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("地址"));
    DBMemo1->setDataSource(contact);
    DBMemo1->setDataField(QStringLiteral("Address"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    BitBtn1 = new QPushButton(QStringLiteral("关闭(&C)"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    // Closing hides the window, which ends the exec call in ShowAddressEditor.
    connect(BitBtn1, &QPushButton::clicked, this, &TFm_AddressEdit::close);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 4, 4, 4);
    row->addStretch();
    row->addWidget(BitBtn1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBMemo1, 1);
    layout->addWidget(panel);
    setClientSize(321, 194);
}

void ShowAddressEditor(QWidget* parent, vm::DataSource* contact) {
    TFm_AddressEdit window(parent, contact);
    window.exec();
}

} // namespace client
