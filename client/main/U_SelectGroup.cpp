/*
 * Builds the group picker dialog: a group tree beside OK and Cancel buttons, with a read-only note
 * beneath. The constructor creates the widgets, places them in a grid, fills the tree from the
 * connection and selects the first top-level node. OK stores the current node's group ID in
 * m_result. Cancel or closing the window stores 0. SelectGroup runs the dialog modally on the
 * stack and returns whichever value was stored.
 */
#include "client/main/U_SelectGroup.h"

#include "client/core/U_Common.h"
#include "client/main/GroupTree.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace client {

TFm_SelectGroup::TFm_SelectGroup(vm::Connection& connection, QWidget* parent) : vm::FormDialog(parent, ApplyFontSize) {
    setObjectName(QStringLiteral("Fm_SelectGroup"));
    setWindowTitle(QStringLiteral("选择分组"));
    setClientSize(298, 317);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(6);
    // The three create methods set the member pointers that the following addWidget calls use, so
    // they must run first; BtnOK and BtnCancel come from the base class's button helper.
    createTree();
    createButtons();
    createNote();
    layout->addWidget(TVGroup, 0, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    buttons->addStretch();
    layout->addLayout(buttons, 0, 1);
    // The note takes row 1 and spans both columns, under the tree and the button stack.
    layout->addWidget(Memo1, 1, 0, 1, 2);

    FillGroupTree(TVGroup, connection);
    // With the first node preselected, an immediate OK takes the first group; an empty tree leaves
    // no current item.
    if (TVGroup->topLevelItemCount() > 0) {
        TVGroup->setCurrentItem(TVGroup->topLevelItem(0));
    }
}

void TFm_SelectGroup::createTree() {
    TVGroup = new QTreeWidget(this);
    TVGroup->setObjectName(QStringLiteral("TVGroup"));
    TVGroup->setAccessibleName(QStringLiteral("分组"));
    TVGroup->setHeaderHidden(true);
    TVGroup->setFrameShape(QFrame::NoFrame);
    TVGroup->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVGroup->setFixedHeight(261);
}

void TFm_SelectGroup::createButtons() {
    vm::FormDialog::createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BtnOK = okButton();
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = cancelButton();
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
}

void TFm_SelectGroup::createNote() {
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("说明"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; background: transparent; }"));
    Memo1->setPlainText(QStringLiteral("注：此功能需在选项窗口中选中\"每个分组使用不同分\n组列表\"的状态下有效"));
    // Wrapping and scroll bars are off, so the box shows exactly the text's two explicit lines: a
    // line spacing of 15 gives 15 * 2 + 10 = 40 pixels.
    Memo1->setFixedHeight(Memo1->fontMetrics().lineSpacing() * 2 + 10);
}

// Enter, Escape and the title bar's close all pass through the click handlers, so m_result is set
// on every way out.
void TFm_SelectGroup::accept() {
    BtnOKClick();
}

void TFm_SelectGroup::reject() {
    BtnCancelClick();
}

void TFm_SelectGroup::BtnOKClick() {
    m_result = NodeGroupID(TVGroup->currentItem());
    // The qualified base call ends the dialog without re-entering this class's accept override.
    vm::FormDialog::accept();
}

void TFm_SelectGroup::BtnCancelClick() {
    m_result = 0;
    vm::FormDialog::reject();
}

int SelectGroup(QWidget* owner, vm::Connection& connection) {
    // The dialog lives only for this call; the result is read after exec returns and before it is
    // destroyed.
    TFm_SelectGroup dialog(connection, owner);
    dialog.exec();
    return dialog.SelectedGroupID();
}

} // namespace client
