/*
 * Drives the main window's group tree and contact list through MainWindowFixture. It covers the
 * first show with default groups and the contact query built from the GroupDisplayAll and
 * SortIndex settings. It also covers the tree commands and their failures, moving groups and
 * contacts by menu and by drop, and per-group grid layout files under SingleList. The grid's link
 * to the list dataset is tested too. Questions are answered ahead of time with answerAskText,
 * Dialogs::pushAnswer or zero-delay timers, and message boxes are read back from Dialogs::shown.
 * Each test gets a fresh fixture in init.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TreeText.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace client;
using vm::test::answerAskText;
using vm::test::findEntry;
using vm::test::treeText;

class TestGroupWindow : public QObject {
    Q_OBJECT
private:
    // Holds the database and the window for one test, replaced in init and destroyed in cleanup.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    // Valid only after showMain.
    TFm_Main* main = nullptr;

    // The window shown for the first time: default groups, tree and the first group's list.
    void showMain() { main = t->showMain(false); }
    // The group tree of the shown window.
    QTreeWidget* tree() const { return main->TVGroup; }
    // The group command of the row's name, as its menu entry runs it.
    void runGroupCommand(const QString& command) {
        // Runs the window's click handler directly, so no menu has to be opened. An unknown word
        // fails the test.
        if (command == QLatin1String("sibling"))
            main->N_SameLevelClick();
        else if (command == QLatin1String("child"))
            main->N_ChildrenNodeClick();
        else if (command == QLatin1String("rename"))
            main->M_RenameClick();
        else if (command == QLatin1String("up"))
            main->N_MoveUpClick();
        else if (command == QLatin1String("down"))
            main->N_MoveDownClick();
        else if (command == QLatin1String("delete"))
            main->N_DeleteClick();
        else
            QFAIL(qPrintable(QStringLiteral("no such command: ") + command));
    }

private Q_SLOTS:
    // No groups are preset, so the first show finds an empty group table.
    void init() { t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().notLoggedIn()); }
    void cleanup() {
        main = nullptr;
        t.reset();
    }

    void firstShowMakesDefaultGroupsAndListsTheFirst() {
        showMain();
        // The empty table is seeded with three groups, ids 1 to 3, each with its id as SortNum.
        QCOMPARE(t->groups(), QStringLiteral("1:我的家人:0:1 2:我的同学:0:2 3:我的同事:0:3"));
        QCOMPARE(treeText(tree()), QStringLiteral("我的家人 我的同学 我的同事"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), 1);
        // The statement is compared as text, double space included. Without SortIndex set, the
        // order is by ContactManID.
        QCOMPARE(main->ADOQ_Contact->sql(),
                 QStringLiteral("Select * from ContactManInfo  Where GroupID=1 order by ContactManID"));
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共0条记录"));
        // The group query stands on the selected group.
        QCOMPARE(main->ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger(), 1);
    }

    void loadingAGroup_data() {
        // displayAll "1" lists the subgroups' contacts too. sortIndex picks the ORDER BY, in the
        // mapping at the show-all check below.
        QTest::addColumn<QString>("displayAll");
        QTest::addColumn<QString>("sortIndex");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("names");
        QTest::newRow("own group") << "0"
                                   << "1" << 5 << "Select * from ContactManInfo  Where GroupID=5 order by Name"
                                   << "e5";
        QTest::newRow("with subgroups")
            << "1"
            << "3" << 5 << "Select * from ContactManInfo  Where GroupID in (5,7,9,8,-1) order by  GroupID,Name"
            << "e5 g7 h8 i9";
        QTest::newRow("display all without subgroups")
            << "1"
            << "7" << 8 << "Select * from ContactManInfo  Where GroupID in (8) order by  ContactManID"
            << "h8";
    }
    void loadingAGroup() {
        QFETCH(QString, displayAll);
        QFETCH(QString, sortIndex);
        QFETCH(int, group);
        QFETCH(QString, statement);
        QFETCH(QString, names);
        // 7 and 8 sit under root 5, and 9 under 7. Inside 5, group 7 comes first because of its
        // smaller SortNum.
        t->addGroups("5:G5:0:1 7:G7:5:1 8:G8:5:2 9:G9:7:1");
        for (const char* row : {"i9", "g7", "h8", "e5"}) {
            // Each name's second character is its group's digit, so "i9" goes to group 9.
            // Insertion order fixes the ContactManIDs.
            t->contact(QString::fromLatin1(row), row[1] - '0');
        }
        t->ini("System", "GroupDisplayAll", displayAll);
        t->ini("Data", "SortIndex", sortIndex);
        showMain();
        t->select(group);
        QCOMPARE(main->ADOQ_Contact->sql(), statement);
        QCOMPARE(t->listed(), names);
        // The label counts one more row than the spaces between names, for example 4 for "e5 g7 h8
        // i9".
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共%1条记录").arg(names.count(QLatin1Char(' ')) + 1));
        QCOMPARE(main->ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger(), group);

        // show all leaves the tree alone
        main->SpeedButton1->click();
        QCOMPARE(main->ADOQ_Contact->sql(),
                 QStringLiteral("Select * from ContactManInfo Order By ") +
                     (sortIndex == QLatin1String("3")   ? QStringLiteral("GroupID,ContactManID")
                      : sortIndex == QLatin1String("1") ? QStringLiteral("Name")
                                                        : QStringLiteral("ContactManID")));
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共4条记录"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), group);
    }

    // A sort option that is not a number or a statement the database refuses: the error box, the list closed
    // and its controls enabled again.
    void failedGroupLoad_data() {
        QTest::addColumn<QString>("sortIndex");
        QTest::addColumn<bool>("dropList");
        QTest::newRow("sort option not a number") << "abc" << false;
        QTest::newRow("statement refused") << "0" << true;
    }
    void failedGroupLoad() {
        QFETCH(QString, sortIndex);
        QFETCH(bool, dropList);
        t->addGroups("1:A:0:1 2:B:0:2");
        t->contact(QStringLiteral("a"), 1);
        showMain();
        // The first group's load succeeds before the sort option is broken.
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共1条记录"));
        t->ini("Data", "SortIndex", sortIndex);
        if (dropList)
            t->exec("Drop Table ContactManInfo");
        // Older boxes are cleared so exactly one error box can be counted.
        vm::Dialogs::clearShown();
        t->select(2);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
        // After the failure the list is closed and its controls are enabled again.
        QVERIFY(!main->ADOQ_Contact->isActive());
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
        // The tree keeps the newly selected group although its list did not load.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 2);
        // The record count label still shows the previous group's count.
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共1条记录"));
    }

    void groupCommandsChangeTableAndTree() {
        t->addGroups("1:A:0:1 2:B:0:2");
        showMain();
        t->select(2);

        // Queues the answer to the next name question; the command asks when it runs.
        answerAskText(QStringLiteral("C"));
        main->N_SameLevelClick();
        // A sibling of a root is a root. It gets the next id, 3, and that id as SortNum.
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:2 3:C:0:3"));
        QCOMPARE(treeText(tree()), QStringLiteral("A B C"));
        // The new group becomes the current node.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 3);

        answerAskText(QStringLiteral("C1"));
        // The child goes under the current node C, which the sibling command selected.
        main->N_ChildrenNodeClick();
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:2 3:C:0:3 4:C1:3:4"));
        QCOMPARE(treeText(tree()), QStringLiteral("A B C(C1)"));

        answerAskText(QString()); // cancelled: nothing changes
        main->N_SameLevelClick();
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:2 3:C:0:3 4:C1:3:4"));

        // Renames the current node, the child C1 that was just added.
        answerAskText(QStringLiteral("甲"));
        main->M_RenameClick();
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:2 3:C:0:3 4:甲:3:4"));
        QCOMPARE(tree()->currentItem()->text(0), QStringLiteral("甲"));

        t->select(3);
        // Moving C up swaps SortNums with B: B 2→3, C 3→2. C moves with its child.
        main->N_MoveUpClick();
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:3 3:C:0:2 4:甲:3:4"));
        QCOMPARE(treeText(tree()), QStringLiteral("A C(甲) B"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), 3);
        t->select(1);
        main->N_MoveDownClick(); // a root with children trades places with the next root only
        QCOMPARE(treeText(tree()), QStringLiteral("C(甲) A B"));
        // A and C swapped SortNums 1 and 2. B keeps 3.
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:2 2:B:0:3 3:C:0:1 4:甲:3:4"));
        t->select(2);
        main->N_MoveDownClick(); // the last root does not move
        QCOMPARE(treeText(tree()), QStringLiteral("C(甲) A B"));

        // a rebuild shows the stored order
        main->LoadGroupTree();
        QCOMPARE(treeText(tree()), QStringLiteral("C(甲) A B"));
    }

    // Without a selected node only "添加同级分组" acts: it adds a root group as the last root.
    void commandsWithoutSelection_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("shape");
        QTest::newRow("sibling") << "sibling"
                                 << "1:A:0:1 2:B:1:2 3:C:0:3"
                                 << "A(B) C";
        QTest::newRow("child") << "child"
                               << "1:A:0:1 2:B:1:2"
                               << "A(B)";
        QTest::newRow("rename") << "rename"
                                << "1:A:0:1 2:B:1:2"
                                << "A(B)";
        QTest::newRow("move up") << "up"
                                 << "1:A:0:1 2:B:1:2"
                                 << "A(B)";
        QTest::newRow("move down") << "down"
                                   << "1:A:0:1 2:B:1:2"
                                   << "A(B)";
        QTest::newRow("delete") << "delete"
                                << "1:A:0:1 2:B:1:2"
                                << "A(B)";
    }
    void commandsWithoutSelection() {
        QFETCH(QString, command);
        QFETCH(QString, groups);
        QFETCH(QString, shape);
        t->addGroups("1:A:0:1 2:B:1:2");
        showMain();
        // With no current node, the commands have no group to act on.
        tree()->setCurrentItem(nullptr);
        QVERIFY(!tree()->currentItem());
        vm::Dialogs::clearShown();
        // Answers "C" to a question that comes up, and remembers that one did.
        bool asked = false;
        QTimer answer;
        answer.setSingleShot(true);
        // The timer answers only if a modal dialog is up when it fires. Asked records whether a
        // command asked anything.
        connect(&answer, &QTimer::timeout, this, [&asked] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                asked = true;
                dialog->findChild<QLineEdit*>()->setText(QStringLiteral("C"));
                dialog->accept();
            }
        });
        // Started before the command, so it fires inside the command's modal loop if the command
        // opens one.
        answer.start(0);
        runGroupCommand(command);
        // Only the sibling command asks for a name.
        QCOMPARE(asked, command == QLatin1String("sibling"));
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(t->groups(), groups);
        QCOMPARE(treeText(tree()), shape);
        // The sibling command selects its new group 3. Every other row keeps no current node,
        // which NodeGroupID is expected to report as 0.
        QCOMPARE(NodeGroupID(tree()->currentItem()), command == QLatin1String("sibling") ? 3 : 0);
    }

    void deletingAGroup() {
        t->addGroups("1:A:0:1 2:A1:1:2 3:B:0:3");
        t->contact(QStringLiteral("a"), 1);
        t->contact(QStringLiteral("a1"), 2);
        t->contact(QStringLiteral("b"), 3);
        showMain();
        t->select(1);
        // A still has A1 below it, so the delete stops at the message and deletes no contact.
        main->N_DeleteClick();
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().text,
                 QStringLiteral("该分组下还有其他分组，请先删除子分组后，再删除该分\r\n组！"));
        QCOMPARE(t->contacts(), QStringLiteral("a a1 b"));

        vm::Dialogs::clearShown();
        t->select(3);
        // Answering No to the confirmation leaves B and its contact.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        main->N_DeleteClick();
        QCOMPARE(t->contacts(), QStringLiteral("a a1 b"));
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->N_DeleteClick();
        // The last box shown is the confirmation that preceded the delete.
        QCOMPARE(vm::Dialogs::shown().last().text,
                 QStringLiteral("您确认删除当前分组吗?删除分组会将该分组下的联系人也同时删除"));
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:A1:1:2"));
        QCOMPARE(t->contacts(), QStringLiteral("a a1"));
        QCOMPARE(treeText(tree()), QStringLiteral("A(A1)"));
        // another node is selected and its list loaded
        QCOMPARE(main->ADOQ_Contact->sql(),
                 QStringLiteral("Select * from ContactManInfo  Where GroupID=%1 order by ContactManID")
                     .arg(NodeGroupID(tree()->currentItem())));
    }

    void deleteMovesTheSelectionFirst_data() {
        QTest::addColumn<int>("deleted");
        // Deleting 3 moves to the next sibling 4. Deleting the last root 4 moves back to 3.
        // Deleting A1 moves up to its parent A.
        QTest::addColumn<int>("next"); // the group current afterwards, 0 for none
        QTest::newRow("next sibling") << 3 << 4;
        QTest::newRow("previous sibling") << 4 << 3;
        QTest::newRow("parent") << 2 << 1;
    }
    // The selection moves, and the next group loads, before the node is deleted: never from inside the node's
    // destructor, while the tree is removing the node.
    void deleteMovesTheSelectionFirst() {
        QFETCH(int, deleted);
        QFETCH(int, next);
        t->addGroups("1:A:0:1 2:A1:1:2 3:B:0:3 4:C:0:4");
        t->contact(QStringLiteral("a"), 1);
        t->contact(QStringLiteral("b"), 3);
        t->contact(QStringLiteral("c"), 4);
        showMain();
        // Expanded so A1 can be selected.
        tree()->expandAll();
        t->select(deleted);
        bool removing = false;
        bool movedWhileRemoving = false;
        int moves = 0;
        QAbstractItemModel* model = tree()->model();
        // removing is true only between the model's announcement of the removal and its end.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] { removing = true; });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [&] { removing = false; });
        // Counts every change of current node during the delete and records whether one came
        // during a removal.
        connect(tree(), &QTreeWidget::currentItemChanged, this, [&] {
            ++moves;
            movedWhileRemoving = movedWhileRemoving || removing;
        });
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->N_DeleteClick();
        // Exactly one change: the move to the next group.
        QCOMPARE(moves, 1);
        QVERIFY(!movedWhileRemoving);
        QCOMPARE(NodeGroupID(tree()->currentItem()), next);
        // The list index is the group id: group 1 lists "a", 3 lists "b", 4 lists "c".
        QCOMPARE(t->listed(), QStringList({"", "a", "", "b", "c"}).value(next));
    }

    // Deleting the only group leaves no node to load: its contacts, deleted with it, leave the list too.
    void deletingTheLastGroupEmptiesTheList() {
        // With one group present, the first show adds no default groups.
        t->group(1, "A", 0, 1);
        t->contact(QStringLiteral("a"), 1);
        t->contact(QStringLiteral("b"), 1);
        showMain();
        QCOMPARE(t->listed(), QStringLiteral("a b"));
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->N_DeleteClick();
        // The group's two contacts are deleted from the table, not just hidden from the list.
        QCOMPARE(t->contacts(), QString());
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(t->listed(), QString());
        // The grid must drop its rows along with the dataset.
        QCOMPARE(main->dxDBGrid1->dataRowCount(), 0);
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共0条记录"));
        shoot(main, QStringLiteral("main-last-group-deleted"));
    }

    // A command the database refuses shows the error and leaves the table, the contacts and the tree as they were.
    void refusedCommandLeavesTheTree_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("rename") << "rename";
        QTest::newRow("move up") << "up";
        QTest::newRow("move down") << "down";
        QTest::newRow("delete") << "delete";
    }
    void refusedCommandLeavesTheTree() {
        QFETCH(QString, command);
        t->addGroups("1:A:0:1 2:B:0:2 3:C:0:3");
        t->contact(QStringLiteral("b"), 2);
        showMain();
        t->select(2);
        // The triggers make every update and delete on ContactGroup fail in the database. That
        // covers rename, both moves, which rewrite SortNum, and delete.
        t->exec("Create Trigger RefuseUpdate Before Update On ContactGroup Begin Select Raise(Abort, 'refused'); End");
        t->exec("Create Trigger RefuseDelete Before Delete On ContactGroup Begin Select Raise(Abort, 'refused'); End");
        vm::Dialogs::clearShown();
        // Rename needs a name and delete needs a Yes. The moves ask nothing.
        if (command == QLatin1String("rename"))
            answerAskText(QStringLiteral("X"));
        else if (command == QLatin1String("delete"))
            vm::Dialogs::pushAnswer(QMessageBox::Yes);
        runGroupCommand(command);
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:B:0:2 3:C:0:3"));
        QCOMPARE(t->contacts(), QStringLiteral("b"));
        QCOMPARE(treeText(tree()), QStringLiteral("A B C"));
        // The selection stays on B after the refusal.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 2);
        QCOMPARE(vm::Dialogs::shown().last().kind, vm::Dialogs::Kind::Error);
        // The error box carries the database's own message.
        QVERIFY2(vm::Dialogs::shown().last().text.contains(QStringLiteral("refused")),
                 qPrintable(vm::Dialogs::shown().last().text));
    }

    void moveToMenus() {
        t->addGroups("1:A:0:1 2:A1:1:2 3:B:0:3");
        t->contact(QStringLiteral("x"), 1);
        t->contact(QStringLiteral("y"), 1);
        showMain();
        t->select(1);
        // The group-move submenu hangs on the M_GroupMove action.
        QMenu* groupMenu = main->Commands().action(QStringLiteral("M_GroupMove"))->menu();
        QVERIFY(groupMenu);
        QVERIFY(main->Commands().action(QStringLiteral("M_GroupMove"))->isEnabled());
        // The popup handler runs first, as it does before the user reaches the submenu.
        main->PM_TreePopup();
        findEntry(groupMenu, QStringLiteral("A1"))->trigger(); // below itself: refused silently
        // The entry for A itself is refused silently as well.
        findEntry(groupMenu, QStringLiteral("父节点(A)"))->trigger();
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:A1:1:2 3:B:0:3"));
        findEntry(groupMenu, QStringLiteral("B"))->trigger();
        // A is now under B and keeps SortNum 1.
        QCOMPARE(t->groups(), QStringLiteral("1:A:3:1 2:A1:1:2 3:B:0:3"));
        QCOMPARE(treeText(tree()), QStringLiteral("B(A(A1))"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), 1);
        QCOMPARE(vm::Dialogs::shown().last().text, QStringLiteral("该分组已移动到分组B下"));
        main->PM_TreePopup();
        // The root entry moves A back to the root.
        findEntry(groupMenu, QStringLiteral("根节点"))->trigger();
        QCOMPARE(vm::Dialogs::shown().last().text, QStringLiteral("该分组已移动到分组根节点下"));
        // The rebuild orders roots by SortNum, A 1 before B 3.
        QCOMPARE(treeText(tree()), QStringLiteral("A(A1) B"));

        // the contacts' menu moves the selected rows and has no root entry
        t->select(1);
        QMenu* contactMenu = main->Commands().action(QStringLiteral("N_ContactMove"))->menu();
        QVERIFY(contactMenu);
        // the item opens its submenu for a user with edit right
        QVERIFY(main->Commands().action(QStringLiteral("N_ContactMove"))->isEnabled());
        // The list's popup handler runs before its submenu is searched.
        main->PM_EditPopup();
        QVERIFY(!findEntry(contactMenu, QStringLiteral("根节点")));
        // Both listed contacts are selected.
        t->selectRows({1, 0});
        // Both contacts move to A1, so A's list becomes empty and group 2 holds two.
        findEntry(contactMenu, QStringLiteral("A1"))->trigger();
        QCOMPARE(t->listed(), QString());
        QSqlQuery moved(QStringLiteral("Select count(*) from ContactManInfo Where GroupID = 2"), t->db());
        QVERIFY(moved.next());
        QCOMPARE(moved.value(0).toInt(), 2);
    }

    // The moved group becomes the first node, which the rebuild has selected already: the group query still
    // stands on it after being opened again.
    void movedGroupStaysTheCurrentGroup() {
        t->addGroups("1:A:0:5 2:X:1:1 3:B:0:9");
        showMain();
        t->select(2);
        main->PM_TreePopup();
        findEntry(main->Commands().action(QStringLiteral("M_GroupMove"))->menu(), QStringLiteral("根节点"))->trigger();
        QCOMPARE(treeText(tree()), QStringLiteral("X A B"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), 2);
        QCOMPARE(main->ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger(), 2);
    }

    void droppingOntoTheTree() {
        t->addGroups("1:A:0:1 2:A1:1:2 3:B:0:3");
        t->contact(QStringLiteral("x"), 1);
        t->contact(QStringLiteral("y"), 1);
        showMain();
        t->select(1);
        QTreeWidgetItem* a = FindGroupNode(tree(), 1);
        QTreeWidgetItem* a1 = FindGroupNode(tree(), 2);
        QTreeWidgetItem* b = FindGroupNode(tree(), 3);

        // contacts: from the contact grid with a data row selected (the group's load highlights its first contact)
        QCOMPARE(main->dxDBGrid1->selectedKeys(), QVariantList{1});
        // A contact drop is accepted only while a data row is selected in the grid.
        QVERIFY(main->RowsDropAccepted(main->dxDBGrid1));
        main->dxDBGrid1->view()->selectionModel()->clearSelection();
        QVERIFY(!main->RowsDropAccepted(main->dxDBGrid1));
        t->selectRows({1, 0});
        QVERIFY(main->RowsDropAccepted(main->dxDBGrid1));
        // The contacts go to B, the tree moves to B, and B's list shows them.
        main->DropContacts(b);
        QCOMPARE(NodeGroupID(tree()->currentItem()), 3);
        QCOMPARE(t->listed(), QStringLiteral("x y"));

        // a grouping row first refuses the drop; handled from the last row, a grouping row ends it there
        t->select(3);
        // Grouping by GroupName puts a grouping row at the top of the shown rows.
        main->dxDBGrid1->groupBy(main->dxDBGrid1->column(QStringLiteral("GroupName")));
        QItemSelectionModel* selection = main->dxDBGrid1->view()->selectionModel();
        selection->clearSelection();
        selection->select(main->dxDBGrid1->gridModel()->index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // A selected grouping row alone refuses the drop.
        QVERIFY(!main->RowsDropAccepted(main->dxDBGrid1));
        // Adds the first source row's data row to the selection, after the grouping row.
        selection->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        main->DropContacts(a1);
        // After this drop the tree stays on B.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 3);
        // The table still holds both contacts, so none was lost.
        QCOMPARE(t->contacts(), QStringLiteral("x y"));
        {
            QSqlQuery inA1(QStringLiteral("Select Name from ContactManInfo Where GroupID = 2"), t->db());
            QVERIFY(inA1.next());
        }
        main->dxDBGrid1->ungroup(main->dxDBGrid1->column(QStringLiteral("GroupName")));

        // groups: refused over a descendant; dropped on a group it becomes its last child, SortNum kept
        t->select(1);
        // A1 is below the selected group A, so the drop over it is refused.
        QVERIFY(!main->GroupDropAccepted(a1));
        // Dropping on itself and on empty space are both accepted and make the group a root.
        QVERIFY(main->GroupDropAccepted(a));
        QVERIFY(main->GroupDropAccepted(nullptr));
        QVERIFY(main->GroupDropAccepted(b));
        // A becomes B's last child with its SortNum 1 kept. A1 moves with it.
        main->DropGroup(a, b);
        QCOMPARE(t->groups(), QStringLiteral("1:A:3:1 2:A1:1:2 3:B:0:3"));
        QCOMPARE(treeText(tree()), QStringLiteral("B(A(A1))"));
        QCOMPARE(NodeGroupID(tree()->currentItem()), 1);
        // on itself or on empty space it becomes a root
        main->DropGroup(a, a);
        QCOMPARE(t->groups(), QStringLiteral("1:A:0:1 2:A1:1:2 3:B:0:3"));
        QCOMPARE(treeText(tree()), QStringLiteral("B A(A1)"));
        // A1 is placed as the last root in the tree, although its SortNum 2 sorts it before B.
        main->DropGroup(a1, nullptr);
        QCOMPARE(treeText(tree()), QStringLiteral("B A A1"));
        main->LoadGroupTree();
        // The rebuild orders by SortNum: A 1, A1 2, B 3.
        QCOMPARE(treeText(tree()), QStringLiteral("A A1 B"));
    }

    void layoutFilesPerGroup_data() {
        QTest::addColumn<int>("editRight");
        QTest::newRow("edit right") << 1;
        QTest::newRow("read only") << 0;
    }
    void layoutFilesPerGroup() {
        QFETCH(int, editRight);
        t->addGroups("1:A:0:1 2:B:0:2");
        // SingleList on gives each group its own layout file.
        t->exec("insert into SysParam (ParamName, ParamValue) values ('SingleList', '1')");
        CurEditRight = editRight;
        showMain();
        t->select(2);
        // Leaving group 1 writes List_1 and leaving group 2 writes List_2, but only for a user
        // with edit right.
        t->select(1);
        QCOMPARE(QFile::exists(CfgPath + QStringLiteral("List_1_Contact.Ini")), editRight == 1);
        QCOMPARE(QFile::exists(CfgPath + QStringLiteral("List_2_Contact.Ini")), editRight == 1);
    }

    // A group's layout that cannot be saved does not stop the move to another group, and leaves a trace in the log.
    void unsavedLayoutIsLogged() {
        t->addGroups("1:A:0:1 2:B:0:2");
        t->exec("insert into SysParam (ParamName, ParamValue) values ('SingleList', '1')");
        CurEditRight = 1;
        showMain();
        t->select(2);
        QVERIFY(QDir().mkpath(CfgPath + QStringLiteral("List_2_Contact.Ini"))); // a folder where the file goes
        // The failed save must only log this warning. The test fails on any other unexpected
        // warning.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("layout of the group not saved to .*List_2_Contact.Ini"));
        t->select(1);
        // The move to group 1 still completes: the tree and the group query both stand on 1.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 1);
        QCOMPARE(main->ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger(), 1);
    }

    // While SingleList is on each group shows the layout it was left with; a group without a file of its own
    // shows the main layout.
    void layoutFollowsTheGroup() {
        t->addGroups("1:A:0:1 2:B:0:2");
        t->exec("insert into SysParam (ParamName, ParamValue) values ('SingleList', '1')");
        showMain();
        // Saves the current layout as the main file that groups without a file fall back to.
        QVERIFY(main->dxDBGrid1->saveLayout(CfgPath + QStringLiteral("Contact.Ini")));
        vm::GridColumn* address = main->dxDBGrid1->column(QStringLiteral("Address"));
        // Group 1 is shown, so leaving it stores this hidden Address in group 1's layout.
        address->setVisible(false);
        t->select(2);
        // Group 2 has no file of its own and shows the main layout, where Address is visible.
        QVERIFY(main->dxDBGrid1->column(QStringLiteral("Address"))->isVisible());
        t->select(1);
        QVERIFY(!main->dxDBGrid1->column(QStringLiteral("Address"))->isVisible());
        t->select(2);
        QVERIFY(main->dxDBGrid1->column(QStringLiteral("Address"))->isVisible());
    }

    void severalHundredContacts() {
        const QStringList families{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
                                   QStringLiteral("刘"), QStringLiteral("陈")};
        const QStringList given{QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"),
                                QStringLiteral("敏"), QStringLiteral("静"), QStringLiteral("强")};
        t->addGroups("1:我的家人:0:1 2:我的同学:0:2 3:大学同学:2:3 4:高中同学:2:4 5:我的同事:0:5");
        // One transaction around the 300 inserts keeps the loop short.
        t->db().transaction();
        for (int i = 0; i < 300; ++i) {
            t->exec("Insert into ContactManInfo (Name, MobilePhone, BirthDay, Address, CorpName, GroupID) values "
                    "(?, ?, ?, ?, ?, ?)",
                    {families[i % 5] + given[(i / 5) % 6] + given[i % 6],
                     QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')),
                     QStringLiteral("19%1-%2-07").arg(60 + i % 40).arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                     QStringLiteral("北京市海淀区%1号").arg(i), QStringLiteral("第%1公司").arg(i % 7), 1 + i % 5});
        }
        t->db().commit();
        t->ini("Data", "SortIndex", QStringLiteral("1"));
        showMain();
        // A fixed window size keeps the screenshots below comparable.
        main->resize(1025, 661);
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共60条记录"));
        main->TVGroup->expandAll();
        // Group 3 is a subgroup and lists only its own 60 contacts.
        t->select(3);
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共60条记录"));
        const QString birth = main->ADOQ_Contact->fieldByName(QStringLiteral("PersonBirth2"))->asString();
        // PersonBirth2 gives the birthday as month-day, which always ends in "-07" here.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d-07$")).match(birth).hasMatch(), qPrintable(birth));
        shoot(main, QStringLiteral("groups-main"));
        main->TB_AllClick();
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共300条记录"));
        shoot(main, QStringLiteral("groups-all"));
    }

    void rightClickOnTheTree() {
        t->addGroups("1:A:0:1 2:B:0:2");
        showMain();
        // These commands need a node and are expected to be disabled over empty space.
        const QStringList nodeItems{"N_MoveUp", "N_MoveDown", "M_Rename", "M_GroupMove", "N_Delete", "N_ChildrenNode"};
        auto enabled = [&](const QString& name) { return main->Commands().action(name)->isEnabled(); };
        // Counts each opening of the contact list.
        QSignalSpy opened(main->ADOQ_Contact, &vm::Dataset::afterOpen);

        // A press on a node selects it and shows the tree's popup menu.
        main->TVGroupMouseDown(tree()->visualItemRect(FindGroupNode(tree(), 2)).center());
        QCOMPARE(NodeGroupID(tree()->currentItem()), 2);
        QVERIFY(main->PM_Tree->isVisible());
        main->PM_Tree->hide();
        for (const QString& name : nodeItems)
            QVERIFY2(enabled(name), qPrintable(name));
        // the selected node's list is loaded again
        main->TVGroupMouseDown(tree()->visualItemRect(FindGroupNode(tree(), 2)).center());
        main->PM_Tree->hide();
        // One open for the change to node 2 and one for the press on the already selected node.
        QCOMPARE(opened.count(), 2);

        // A point near the bottom of the viewport, below both nodes.
        main->TVGroupMouseDown(QPoint(5, tree()->viewport()->height() - 5)); // empty space
        main->PM_Tree->hide();
        for (const QString& name : nodeItems)
            QVERIFY2(!enabled(name), qPrintable(name));
        QVERIFY(enabled(QStringLiteral("N_SameLevel")));
        // A press on empty space disables the node commands but keeps the selected node.
        QCOMPARE(NodeGroupID(tree()->currentItem()), 2);
    }

    // The list and the selected-rows query both number their rows and give the birthday's month and day.
    void calculatedFieldsInListAndSelection() {
        t->group(1, "A", 0, 1);
        t->exec("Insert into ContactManInfo (Name, BirthDay, GroupID) values ('a', '1980-03-07', 1)");
        // The second contact has no birthday, so its PersonBirth2 is empty.
        t->exec("Insert into ContactManInfo (Name, BirthDay, GroupID) values ('b', NULL, 1)");
        showMain();
        auto calculated = [](vm::Dataset* dataset) {
            QStringList rows;
            for (dataset->first(); !dataset->eof(); dataset->next()) {
                rows << dataset->fieldByName(QStringLiteral("RecID"))->asString() + QLatin1Char(':') +
                            dataset->fieldByName(QStringLiteral("PersonBirth2"))->asString();
            }
            return rows.join(QLatin1Char(' '));
        };
        // RecID numbers rows from 1 in list order.
        QCOMPARE(calculated(main->ADOQ_Contact), QStringLiteral("1:03-07 2:"));
        main->ADOQ_Contact->append(); // a row being appended has no record number yet
        QCOMPARE(main->ADOQ_Contact->fieldByName(QStringLiteral("RecID"))->asInteger(), 1);
        main->ADOQ_Contact->cancel();

        // The export dataset serves as the selected-rows query.
        vm::Dataset* selection = main->ADOQ_Export;
        selection->close();
        // In descending order b comes first. RecID follows row position, not ContactManID, so b
        // gets 1.
        selection->setSql(QStringLiteral("Select * from ContactManInfo Order By ContactManID Desc"));
        selection->open();
        QCOMPARE(calculated(selection), QStringLiteral("1: 2:03-07"));
    }

    // The grid's current row is the list's current row, whichever of the two moves.
    void gridAndListShareTheCurrentRow() {
        t->group(1, "A", 0, 1);
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            t->contact(QString::fromLatin1(name), 1);
        }
        showMain();
        TdxDBGrid* grid = main->dxDBGrid1;
        vm::Dataset* list = main->ADOQ_Contact;
        auto name = [list] { return list->fieldByName(QStringLiteral("Name"))->asString(); };
        auto gridName = [grid] {
            // A negative row means the grid has no current row.
            const int row = grid->currentSourceRow();
            // Column 1 is the Name column, which the click below also aims at.
            return row < 0 ? QString() : grid->gridModel()->displayText(row, 1);
        };
        // Shown order e d c b a: the third row shown is c, not the dataset's third row.
        grid->column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
        auto click = [grid](int shown, Qt::KeyboardModifiers modifiers = {}) {
            // orderedRows maps a shown position to the source row, so clicks follow the sorted
            // order: shown 2 is c.
            const QModelIndex index = grid->gridModel()->indexOfSourceRow(grid->gridModel()->orderedRows()[shown], 1);
            const QRect cell = grid->view()->visualRect(index);
            QVERIFY(!cell.isEmpty());
            QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        click(2);
        QCOMPARE(name(), QStringLiteral("c"));
        QCOMPARE(gridName(), QStringLiteral("c"));

        // Moved by code, after a reload too: the grid follows.
        QVERIFY(list->locate(QStringLiteral("Name"), {QStringLiteral("e")}));
        QCOMPARE(gridName(), QStringLiteral("e"));
        // Show all reloads the list, and the grid must still follow the next locate.
        main->SpeedButton1->click();
        QVERIFY(list->locate(QStringLiteral("Name"), {QStringLiteral("b")}));
        QCOMPARE(gridName(), QStringLiteral("b"));
        QCOMPARE(name(), QStringLiteral("b"));

        // Several rows picked with Ctrl: all stay selected, the list stands on the last one.
        click(0);
        click(3, Qt::ControlModifier);
        click(1, Qt::ControlModifier);
        QCOMPARE(name(), QStringLiteral("d"));
        QCOMPARE(grid->selectedRows().size(), 3);
        QStringList selected;
        for (const QVariant& key : grid->selectedKeys()) {
            selected << QString::number(key.toInt());
        }
        // Keys come in selection order: e is ContactManID 5, b is 2, d is 4.
        QCOMPARE(selected.join(QLatin1Char(' ')), QStringLiteral("5 2 4"));
        shoot(main, QStringLiteral("main-grid-rows-picked"));
    }

    void everySecondRowIsShaded() {
        showMain();
        QList<QColor> painted;
        for (int row = 0; row < 5; ++row) {
            // The third field is set only for row 3.
            vm::DataGrid::CellPaint cell{row, false, row == 3, row, nullptr, Qt::white, Qt::black};
            main->dxDBGrid1CustomDrawCell(cell);
            painted << cell.background;
        }
        const QColor shade(0xEE, 0xEE, 0xEE);
        // Only row 1 gets the shade. Rows 0, 2 and 4 stay white, and so does row 3 with its flag
        // set.
        QCOMPARE(painted, (QList<QColor>{Qt::white, shade, Qt::white, Qt::white, Qt::white}));
    }
};

QTEST_MAIN(TestGroupWindow)
#include "TestGroupWindow.moc"
