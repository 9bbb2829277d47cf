// The group tree of the main window: building it, the group commands, the "移动到" submenus and dropping
// contacts and groups onto it.
#include "client/core/U_Common.h"
#include "client/main/CommandErrors.h"
#include "client/main/GroupMenu.h"
#include "client/main/GroupTree.h"
#include "client/main/TreeDropHandler.h"
#include "client/main/U_Main.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QTreeWidget>

namespace client {

namespace {

// These tree-menu commands need a node under the click. TVGroupMouseDown enables them only when a
// node is hit, and skips any name the command table lacks.
const char* const NodeCommands[] = {"N_MoveUp", "N_MoveDown", "M_Rename", "M_GroupMove", "N_Delete", "N_ChildrenNode"};

} // namespace

// Every group command runs its SQL on the group query's connection, so the query must already have
// one here.
vm::Connection& TFm_Main::GroupConnection() const {
    return *ADOQ_Group->connection();
}

// Wires the right-click, both popups and drops onto the tree's viewport. The first callback
// decides whether a drag over the viewport may drop, and the second performs the drop. Both move
// submenus are created here so they exist before their first popup fills them.
void TFm_Main::ConnectGroupTree() {
    connect(TVGroup, &QTreeWidget::customContextMenuRequested, this, &TFm_Main::TVGroupMouseDown);
    connect(PM_Tree, &QMenu::aboutToShow, this, &TFm_Main::PM_TreePopup);
    connect(PM_Edit, &QMenu::aboutToShow, this, &TFm_Main::PM_EditPopup);
    new TreeDropHandler(
        TVGroup->viewport(), [this](QDropEvent* event) { return TVGroupDragOver(event); },
        [this](QDropEvent* event) { RunReportingErrors([&] { TVGroupDragDrop(event); }); });
    MoveMenu(QStringLiteral("M_GroupMove"));
    MoveMenu(QStringLiteral("N_ContactMove"));
    AttachGroupChange();
}

// Returns the command table's own menu for the name, or else the submenu on its action, creating
// it on the first call. Later calls return that same menu.
QMenu* TFm_Main::MoveMenu(const QString& name) {
    if (QMenu* menu = m_commands.menu(name))
        return menu;
    QAction* item = m_commands.action(name);
    if (!item->menu()) {
        // The command table gives the item no submenu of its own: it gets one, rebuilt on every popup.
        auto* menu = new QMenu(item->text(), this);
        menu->setObjectName(name);
        item->setMenu(menu);
    }
    return item->menu();
}

void TFm_Main::AttachGroupChange() {
    // UniqueConnection lets LoadGroupTree reattach after every rebuild without connecting the slot
    // twice.
    connect(TVGroup, &QTreeWidget::currentItemChanged, this, &TFm_Main::TVGroupSelectionMoved, Qt::UniqueConnection);
}

void TFm_Main::TVGroupSelectionMoved(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The node being left is always passed on, even a null one. Only a real new node has its group
    // loaded.
    TVGroupChanging(previous);
    if (current)
        RunReportingErrors([&] { TVGroupChange(current); });
}

void TFm_Main::CreateDefaultGroups() {
    ADOQ_Group->close();
    ADOQ_Group->setSql(QStringLiteral("Select * from ContactGroup "));
    ADOQ_Group->open();
    // Default groups are created only on an empty table. The query is reopened only when that
    // creation reports success.
    if (ADOQ_Group->isEmpty() && client::CreateDefaultGroups(GroupConnection())) {
        ADOQ_Group->close();
        ADOQ_Group->open();
    }
}

void TFm_Main::BuildGroupTree() {
    LoadGroupTree();
}

void TFm_Main::LoadGroupTree() {
    // Filling the tree moves the current item many times. The slot is detached so no group loads
    // midway, and the Reattach guard reconnects it even if FillGroupTree throws.
    disconnect(TVGroup, &QTreeWidget::currentItemChanged, this, &TFm_Main::TVGroupSelectionMoved);
    struct Reattach {
        TFm_Main* window;
        ~Reattach() { window->AttachGroupChange(); }
    };
    {
        Reattach reattach{this};
        FillGroupTree(TVGroup, GroupConnection(), Img_Tree);
    }
    // Selecting the first top-level node after reattaching loads its group, unless it is current
    // already. An empty tree selects nothing.
    if (TVGroup->topLevelItemCount() > 0)
        TVGroup->setCurrentItem(TVGroup->topLevelItem(0));
}

// Re-reads the group table after a command, keeping the selected group current.
void TFm_Main::ReopenGroups() {
    ADOQ_Group->close();
    ADOQ_Group->open();
    // A zero id skips locate, which leaves the query on whatever row reopening put it.
    if (const int groupId = NodeGroupID(TVGroup->currentItem()))
        ADOQ_Group->locate(QStringLiteral("GroupID"), {groupId});
}

void TFm_Main::AddGroupNode(QTreeWidgetItem* parentNode, int parentGroupId) {
    QString name;
    if (!AskText(this, QStringLiteral("添加分组"), QStringLiteral("请输入新组名"), name))
        return;
    // The row is inserted before the tree changes, so a throwing insert leaves the tree as it was.
    // The new node then becomes current, which loads its group.
    const int groupId = AddGroup(GroupConnection(), name, parentGroupId);
    ReopenGroups();
    QTreeWidgetItem* node = client::AddGroupNode(TVGroup, parentNode, groupId, name, Img_Tree);
    node->setExpanded(true);
    TVGroup->setCurrentItem(node);
}

void TFm_Main::N_SameLevelClick() {
    RunReportingErrors([this] {
        QTreeWidgetItem* selected = TVGroup->currentItem();
        // The parent is 0 when nothing is selected or the selected row can't be found. For
        // example, selected group 7 with ParentGroupID 3 adds a sibling under group 3.
        int parent = 0;
        if (selected && ADOQ_Group->locate(QStringLiteral("GroupID"), {NodeGroupID(selected)}))
            parent = ADOQ_Group->fieldByName(QStringLiteral("ParentGroupID"))->asInteger();
        AddGroupNode(selected ? selected->parent() : nullptr, parent);
    });
}

void TFm_Main::N_ChildrenNodeClick() {
    // A sub-group needs a selected node to go under. Without one the command does nothing.
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    RunReportingErrors([&] { AddGroupNode(selected, NodeGroupID(selected)); });
}

void TFm_Main::M_RenameClick() {
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    // The dialog starts from the current caption. A false AskText changes nothing.
    QString name = selected->text(0);
    if (!AskText(this, QStringLiteral("重命名"), QStringLiteral("请输入新组名"), name))
        return;
    RunReportingErrors([&] {
        RenameGroup(GroupConnection(), NodeGroupID(selected), name);
        // A refused update leaves the node as it was.
        selected->setText(0, name);
        ReopenGroups();
    });
}

// Swaps the stored order of the two groups, then rereads the table with the current group located
// again.
void TFm_Main::SwapGroupOrder(int first, int second) {
    client::SwapGroupOrder(GroupConnection(), first, second);
    ReopenGroups();
}

void TFm_Main::N_MoveUpClick() {
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    QTreeWidgetItem* parent = selected->parent();
    // This is the node's position among its siblings, top level included. At index 0 nothing is
    // above it, so the command stops.
    const int index = parent ? parent->indexOfChild(selected) : TVGroup->indexOfTopLevelItem(selected);
    if (index <= 0)
        return;
    QTreeWidgetItem* previous = parent ? parent->child(index - 1) : TVGroup->topLevelItem(index - 1);
    RunReportingErrors([&] {
        SwapGroupOrder(NodeGroupID(selected), NodeGroupID(previous));
        // The stored swap runs first. If it throws, the lambda stops and the node stays where it
        // was.
        MoveNodeBefore(selected, previous);
    });
}

void TFm_Main::N_MoveDownClick() {
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    QTreeWidgetItem* parent = selected->parent();
    const int index = parent ? parent->indexOfChild(selected) : TVGroup->indexOfTopLevelItem(selected);
    const int count = parent ? parent->childCount() : TVGroup->topLevelItemCount();
    // For example, index 2 among 3 siblings gives 3 >= 3, so the last node never moves down.
    if (index + 1 >= count)
        return;
    QTreeWidgetItem* next = parent ? parent->child(index + 1) : TVGroup->topLevelItem(index + 1);
    RunReportingErrors([&] {
        SwapGroupOrder(NodeGroupID(selected), NodeGroupID(next));
        // Putting the next node before the selected one is the same as moving the selected one
        // down by one.
        MoveNodeBefore(next, selected);
    });
}

void TFm_Main::N_DeleteClick() {
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    // Groups that still have sub-groups are refused, so this handler removes only leaf nodes.
    if (selected->childCount() > 0) {
        vm::Dialogs::information(this, QStringLiteral("该分组下还有其他分组，请先删除子分组后，再删除该分\r\n组！"));
        return;
    }
    if (!vm::Dialogs::confirm(this, QStringLiteral("您确认删除当前分组吗?删除分组会将该分组下的联系人也同时删除")))
        return;
    RunReportingErrors([&] {
        DeleteGroup(GroupConnection(), NodeGroupID(selected));
        ADOQ_Group->close();
        ADOQ_Group->open();
        // Another node becomes current, and its list loads, before this one goes: leaving a group and loading
        // the next never run inside the node's destructor.
        TVGroup->setCurrentItem(NodeAfterRemoval(selected));
        delete selected;
        // With the last group gone nothing loads: read the list again so the deleted contacts leave it.
        if (!TVGroup->currentItem() && ADOQ_Contact->isActive()) {
            ADOQ_Contact->close();
            ADOQ_Contact->open();
        }
    });
}

void TFm_Main::TB_AddGroup1Click() {
    N_SameLevelClick();
}

void TFm_Main::TB_AddGroup2Click() {
    N_ChildrenNodeClick();
}

void TFm_Main::TB_DeleteGroupClick() {
    N_DeleteClick();
}

void TFm_Main::N_AddSameClick() {
    N_SameLevelClick();
}

void TFm_Main::N_AddSubClick() {
    N_ChildrenNodeClick();
}

void TFm_Main::N_EditGroupNameClick() {
    M_RenameClick();
}

void TFm_Main::M_DeleteGroupClick() {
    N_DeleteClick();
}

void TFm_Main::TVGroupMouseDown(const QPoint& pos) {
    // The node commands follow whether the click hit a node. PM_Tree opens at the click point
    // either way.
    QTreeWidgetItem* node = TVGroup->itemAt(pos);
    for (const char* name : NodeCommands) {
        if (QAction* item = m_commands.action(QString::fromLatin1(name)))
            item->setEnabled(node != nullptr);
    }
    if (node) {
        TVGroup->setFocus();
        // Setting the current item to the node that is already current emits no change. Its group
        // is therefore loaded directly here.
        if (TVGroup->currentItem() == node)
            RunReportingErrors([&] { TVGroupChange(node); });
        else
            TVGroup->setCurrentItem(node);
    }
    PM_Tree->popup(TVGroup->viewport()->mapToGlobal(pos));
}

void TFm_Main::PM_TreePopup() {
    RunReportingErrors([this] {
        // Each time PM_Tree is about to show, its move submenu is rebuilt from the groups table.
        // Every entry calls MoveGroupTo.
        BuildGroupMenu(MoveMenu(QStringLiteral("M_GroupMove")), GroupConnection(), true,
                       [this](QAction* item) { MoveGroupTo(item); });
    });
}

void TFm_Main::PM_EditPopup() {
    RunReportingErrors([this] {
        // The contact move submenu is rebuilt on every PM_Edit popup. Its entries act on the
        // grid's selection at the moment one is chosen.
        BuildGroupMenu(MoveMenu(QStringLiteral("N_ContactMove")), GroupConnection(), false,
                       [this](QAction* item) { MoveContactsTo(item); });
    });
}

void TFm_Main::MoveGroupTo(QAction* item) {
    QTreeWidgetItem* selected = TVGroup->currentItem();
    if (!selected)
        return;
    const int groupId = NodeGroupID(selected);
    RunReportingErrors([&] {
        // The action's data carries the target group id. A false result means nothing moved, and
        // the tree is left as it was.
        if (!MoveGroupUnder(GroupConnection(), groupId, item->data().toInt()))
            return;
        // The tree is rebuilt whole because the moved group carries its subtree with it. The group
        // is then found by id and made current again.
        LoadGroupTree();
        // When the moved group is the first node it is selected already and no change positions the query.
        ReopenGroups();
        if (QTreeWidgetItem* node = FindGroupNode(TVGroup, groupId))
            TVGroup->setCurrentItem(node);
        // The action's status tip is put into the message as the target's name.
        vm::Dialogs::information(this, QStringLiteral("该分组已移动到分组") + item->statusTip() + QStringLiteral("下"));
    });
}

void TFm_Main::MoveContactsTo(QAction* item) {
    const int target = item->data().toInt();
    // The keys are copied before the move, because the move reopens the contact list.
    const QVariantList contacts = dxDBGrid1->selectedKeys();
    RunReportingErrors([&] { MoveContactsToGroup(contacts, target); });
}

void TFm_Main::MoveContactToGroup(const QVariant& contactId, int groupId) {
    MoveContactsToGroup({contactId}, groupId);
}

// One transaction and one reload of the list, however many contacts move.
void TFm_Main::MoveContactsToGroup(const QVariantList& contacts, int groupId) {
    // The text given is the message for a failed batch, which says none of the selected contacts
    // moved.
    RunContactBatch(ADOQ_Contact, QStringLiteral("移动联系人时出错，所选联系人一个也没有移动。\n"), [&] {
        MoveContacts(*ADOQ_Contact->connection(), contacts, groupId);
        ADOQ_Contact->close();
        ADOQ_Contact->open();
    });
}

namespace {

// A drag counts as coming from the tree when its source is the tree or a widget inside it, such as
// its viewport. A null or non-widget source doesn't count.
bool fromTree(QDropEvent* event, QTreeWidget* tree) {
    auto* source = qobject_cast<QWidget*>(event->source());
    return source && (source == tree || tree->isAncestorOf(source));
}

} // namespace

bool TFm_Main::TVGroupDragOver(QDropEvent* event) {
    // A group drag may drop unless the node under the cursor lies below the current node. Any
    // other drag needs a grid inside this window.
    if (fromTree(event, TVGroup))
        return GroupDropAccepted(TVGroup->itemAt(event->position().toPoint()));
    return RowsDropAccepted(vm::DataGrid::fromDragSource(event->source()));
}

bool TFm_Main::GroupDropAccepted(QTreeWidgetItem* over) const {
    // The tree's current item stands for the dragged group.
    return !IsNodeBelow(over, TVGroup->currentItem());
}

bool TFm_Main::RowsDropAccepted(vm::DataGrid* grid) const {
    if (!grid || !isAncestorOf(grid))
        return false;
    const QList<vm::DataGrid::SelectedRow> rows = grid->selectedRows();
    // Rows may drop only when at least one is selected and the first selected row is not a group
    // row.
    return !rows.isEmpty() && !rows.first().groupRow;
}

void TFm_Main::TVGroupDragDrop(QDropEvent* event) {
    QTreeWidgetItem* target = TVGroup->itemAt(event->position().toPoint());
    // Tree drags move a group. Rows are dropped only when they come from dxDBGrid1, and any other
    // grid is ignored.
    if (fromTree(event, TVGroup))
        DropGroup(TVGroup->currentItem(), target);
    else if (vm::DataGrid::fromDragSource(event->source()) == dxDBGrid1)
        DropContacts(target);
}

void TFm_Main::DropContacts(QTreeWidgetItem* target) {
    if (!target)
        return;
    // Rows are read before any move and handled from the last to the first; a group row ends the drop there.
    const QList<vm::DataGrid::SelectedRow> rows = dxDBGrid1->selectedRows();
    QVariantList contacts;
    bool stopped = false;
    // For example, rows [c1, group, c2, c3] collect c3 and c2, then stop at the group, so c1 stays
    // where it is.
    for (qsizetype i = rows.size() - 1; i >= 0 && !stopped; --i) {
        if (rows[i].groupRow)
            stopped = true;
        else
            contacts.append(dxDBGrid1->keyValue(rows[i].sourceRow));
    }
    if (!contacts.isEmpty())
        MoveContactsToGroup(contacts, NodeGroupID(target));
    // The target becomes current only when no group row stopped the drop, so the list then shows
    // that group.
    if (!stopped)
        TVGroup->setCurrentItem(target);
}

void TFm_Main::DropGroup(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!dragged)
        return;
    const int groupId = NodeGroupID(dragged);
    // Dropping on empty space, or on the dragged node itself, moves the group to top level, parent
    // 0.
    if (!target || target == dragged) {
        if (MoveGroupUnder(GroupConnection(), groupId, 0))
            MoveNodeUnder(TVGroup, dragged, nullptr);
    } else if (MoveGroupUnder(GroupConnection(), groupId, NodeGroupID(target))) {
        MoveNodeUnder(TVGroup, dragged, target);
    }
    // The table is reread in every case, even when MoveGroupUnder refused the move.
    ReopenGroups();
}

} // namespace client
