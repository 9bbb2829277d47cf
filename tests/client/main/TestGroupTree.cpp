/*
 * Tests the GroupTree functions against a GroupTestDb. They build a QTreeWidget from ContactGroup
 * rows, find nodes by group id, collect descendant ids, and add, rename, reorder, move and delete
 * groups. Other tests cover seeding default groups, moving tree nodes in place and the
 * TFm_SelectGroup picker. Rows are given and read back as "id:name:parent:SortNum" through
 * t.groups(). treeText writes a node's children in parentheses and marks expanded nodes with "+".
 */
#include "client/main/GroupTree.h"
#include "client/main/U_SelectGroup.h"
#include "platform/data/DbError.h"
#include "tests/support/GroupTestDb.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TreeText.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>

using namespace client;
using vm::test::MarkExpanded;
using vm::test::treeText;

class TestGroupTree : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget m_owner;
private Q_SLOTS:
    void buildsTreeInSortNumOrderAmongSiblings() {
        GroupTestDb t;
        // rows stored out of order; 20 and 21 point at each other and 22 at itself: none is reachable from a root
        t.addGroups("1:A:0:30 2:B:0:10 3:A2:1:9 4:A1:1:2 5:C:0:20 6:A1x:4:6 20:L1:21:1 21:L2:20:1 22:Self:22:1");
        QTreeWidget tree;
        FillGroupTree(&tree, t.connection());
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("B C A+(A1(A1x) A2)"));
        // Filling the tree leaves no current item.
        QCOMPARE(tree.currentItem(), nullptr);
        // NodeGroupID reads back the group id stored on the node that FindGroupNode found.
        QCOMPARE(NodeGroupID(FindGroupNode(&tree, 6)), 6);
        QCOMPARE(FindGroupNode(&tree, 6)->text(0), QStringLiteral("A1x"));

        // a rebuild replaces every node
        t.exec("Delete From ContactGroup Where GroupID = 1");
        // A2, A1 and A1x lose their path to a root with A gone, so they drop out of the rebuilt
        // tree even though their rows remain.
        FillGroupTree(&tree, t.connection());
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("B C+"));
    }

    void emptyTableGivesEmptyTree() {
        GroupTestDb t;
        QTreeWidget tree;
        FillGroupTree(&tree, t.connection());
        QCOMPARE(tree.topLevelItemCount(), 0);
    }

    void descendantWalk_data() {
        // Rows are inserted with SortNum counting up from 100, so stored order equals listed
        // order. The result wraps each id in commas and is empty when there is no descendant.
        QTest::addColumn<QString>("rows"); // id:parent per group, inserted in this order
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("expected");
        // Depth first: 5's children 7 and 8 come in stored order, and 7's child 9 is visited
        // before 8. That gives ",7,9,8,".
        QTest::newRow("depth first in stored order") << "5:0 7:5 8:5 9:7" << 5 << ",7,9,8,";
        QTest::newRow("no children") << "5:0 7:5" << 7 << "";
        QTest::newRow("chain") << "1:0 2:1 3:2 4:3" << 2 << ",3,4,";
        // Starting at 1, the walk goes 1→2→3 and stops at 3's child 1, so each id is reported
        // once.
        QTest::newRow("loop ends") << "1:3 2:1 3:2" << 1 << ",2,3,";
        // A group that is its own parent is not listed as its own descendant.
        QTest::newRow("own parent") << "4:4 5:4" << 4 << ",5,";
    }
    void descendantWalk() {
        QFETCH(QString, rows);
        QFETCH(int, group);
        QFETCH(QString, expected);
        GroupTestDb t;
        int nextId = 100;
        for (const QString& row : rows.split(QLatin1Char(' '))) {
            const QStringList parts = row.split(QLatin1Char(':'));
            // Names are "G" plus the id. Only the parent links and the stored order matter to the
            // walk.
            t.group(parts[0].toInt(), QStringLiteral("G") + parts[0], parts[1].toInt(), nextId++);
        }
        QCOMPARE(CollectDescendantGroupIDs(t.connection(), group), expected);
    }

    void commandsChangeTheTable() {
        GroupTestDb t;
        // AddGroup returns the new id, and the stored SortNum equals that id, as the "%1:家人:0:%1"
        // row shows.
        const int family = AddGroup(t.connection(), QStringLiteral("家人"), 0);
        const int friends = AddGroup(t.connection(), QString(), 0); // an empty name is accepted
        const int cousins = AddGroup(t.connection(), QStringLiteral("表亲"), family);
        QCOMPARE(t.groups(),
                 QStringLiteral("%1:家人:0:%1 %2::0:%2 %3:表亲:%1:%3").arg(family).arg(friends).arg(cousins));

        QVERIFY(RenameGroup(t.connection(), friends, QStringLiteral("朋友")));
        // Renaming a missing group reports false and leaves the table unchanged.
        QVERIFY(!RenameGroup(t.connection(), 999, QStringLiteral("无")));
        QCOMPARE(t.groups(),
                 QStringLiteral("%1:家人:0:%1 %2:朋友:0:%2 %3:表亲:%1:%3").arg(family).arg(friends).arg(cousins));

        // Only the two SortNum values are exchanged; names and parents stay.
        SwapGroupOrder(t.connection(), family, friends);
        QCOMPARE(t.groups(),
                 QStringLiteral("%1:家人:0:%2 %2:朋友:0:%1 %3:表亲:%1:%3").arg(family).arg(friends).arg(cousins));

        // MoveGroupUnder changes only ParentGroupID. Target 0 on the next call makes the group a
        // root again.
        QVERIFY(MoveGroupUnder(t.connection(), family, friends)); // SortNum stays
        QCOMPARE(t.groups(),
                 QStringLiteral("%1:家人:%2:%2 %2:朋友:0:%1 %3:表亲:%1:%3").arg(family).arg(friends).arg(cousins));
        QVERIFY(MoveGroupUnder(t.connection(), family, 0));
        QCOMPARE(t.groups(),
                 QStringLiteral("%1:家人:0:%2 %2:朋友:0:%1 %3:表亲:%1:%3").arg(family).arg(friends).arg(cousins));

        QTreeWidget tree;
        FillGroupTree(&tree, t.connection());
        // After the swap 朋友 holds the smaller SortNum, so it comes first. The "+" again marks the
        // last root.
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("朋友 家人+(表亲)"));
    }

    void swapWithMissingGroupTakesZero() {
        GroupTestDb t;
        t.group(1, "A", 0, 7);
        // The missing group's SortNum is taken as 0, which group 1 receives in the swap.
        SwapGroupOrder(t.connection(), 1, 99);
        QCOMPARE(t.groups(), QStringLiteral("1:A:0:0"));
    }

    void moveRefused_data() {
        // Group layout: 1, 2, 3, 4 form a chain under the root; 5 is a root; 6 and 7 are each
        // other's parent; 8 hangs below a missing 50. A move is refused when the target is the
        // group or one of its descendants, or when the target does not reach a root through
        // existing groups.
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("refused");
        // 1 - 2 - 3 - 4 under root; 5 root; 6 and 7 loop; 8 hangs below missing 50
        QTest::newRow("itself") << 2 << 2 << true;
        QTest::newRow("child") << 2 << 3 << true;
        QTest::newRow("grandchild") << 2 << 4 << true;
        QTest::newRow("into a loop") << 5 << 6 << true;
        QTest::newRow("below a missing group") << 5 << 8 << true;
        QTest::newRow("missing target") << 5 << 50 << true;
        QTest::newRow("parent") << 3 << 1 << false;
        QTest::newRow("other root") << 2 << 5 << false;
        QTest::newRow("root") << 4 << 0 << false;
    }
    void moveRefused() {
        QFETCH(int, group);
        QFETCH(int, target);
        QFETCH(bool, refused);
        GroupTestDb t;
        // Names equal ids here, so the dump shows only the structure.
        t.addGroups("1:1:0:1 2:2:1:2 3:3:2:3 4:4:3:4 5:5:0:5 6:6:7:6 7:7:6:7 8:8:50:8");
        const QString before = t.groups();
        // The refusal check and the move agree: MoveGroupUnder returns true exactly when the move
        // is not refused.
        QCOMPARE(IsMoveRefused(t.connection(), group, target), refused);
        QCOMPARE(MoveGroupUnder(t.connection(), group, target), !refused);
        if (refused) {
            // A refused move must not touch any row.
            QCOMPARE(t.groups(), before);
        } else {
            QSqlQuery query(QStringLiteral("Select ParentGroupID from ContactGroup Where GroupID = %1").arg(group),
                            t.db());
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), target);
        }
    }

    void deleteTakesContactsAndUnseenSubgroups() {
        GroupTestDb t;
        t.addGroups("1:A:0:1 2:B:0:2");
        t.contact(QStringLiteral("a1"), 1);
        t.contact(QStringLiteral("b1"), 2);
        t.contact(QStringLiteral("a2"), 1);
        QTreeWidget tree;
        FillGroupTree(&tree, t.connection());
        // The tree is built before the subgroups exist, so the delete below cannot learn them from
        // the tree.
        QCOMPARE(FindGroupNode(&tree, 1)->childCount(), 0);
        // another client adds a subgroup with a contact after the tree was built
        t.addGroups("3:A-sub:1:3 4:A-sub-sub:3:4");
        t.contact(QStringLiteral("s1"), 3);
        t.contact(QStringLiteral("s2"), 4);
        // The subgroups and their contacts are found from the table, two levels deep here, and all
        // go with group 1.
        DeleteGroup(t.connection(), 1);
        QCOMPARE(t.groups(), QStringLiteral("2:B:0:2"));
        QCOMPARE(t.contacts(), QStringLiteral("b1"));
    }

    void deleteIsAllOrNothing_data() {
        QTest::addColumn<bool>("refuseSubgroup");  // the database refuses to delete the subgroup
        QTest::addColumn<bool>("transactionOpen"); // a transaction is open already: none can begin
        QTest::newRow("a statement fails halfway") << true << false;
        QTest::newRow("no transaction can begin") << false << true;
    }
    // A group, its subgroups and their contacts go together or not at all.
    void deleteIsAllOrNothing() {
        QFETCH(bool, refuseSubgroup);
        QFETCH(bool, transactionOpen);
        GroupTestDb t;
        t.addGroups("1:A:0:1 2:A-sub:1:2 3:B:0:3");
        t.contact(QStringLiteral("a"), 1);
        t.contact(QStringLiteral("s"), 2);
        if (refuseSubgroup)
            t.exec("Create Trigger Refuse Before Delete On ContactGroup When old.GroupID = 2 "
                   "Begin Select Raise(Abort, 'refused'); End");
        if (transactionOpen)
            t.connection().execute(QStringLiteral("BEGIN"));
        QVERIFY_THROWS_EXCEPTION(vm::DbError, DeleteGroup(t.connection(), 1));
        // Both cases require every group and contact to survive the failed delete.
        QCOMPARE(t.groups(), QStringLiteral("1:A:0:1 2:A-sub:1:2 3:B:0:3"));
        QCOMPARE(t.contacts(), QStringLiteral("a s"));
        if (transactionOpen)
            t.connection().execute(QStringLiteral("ROLLBACK"));
    }

    void defaultGroupsOnlyOnEmptyTable() {
        GroupTestDb t;
        // The three default groups are created only when the table is empty. The return value says
        // whether they were created.
        QVERIFY(CreateDefaultGroups(t.connection()));
        QCOMPARE(t.groups(), QStringLiteral("1:我的家人:0:1 2:我的同学:0:2 3:我的同事:0:3"));
        // A second call finds rows, returns false and adds nothing.
        QVERIFY(!CreateDefaultGroups(t.connection()));
        QCOMPARE(t.groups(), QStringLiteral("1:我的家人:0:1 2:我的同学:0:2 3:我的同事:0:3"));
    }

    void nodeMovesKeepExpandedSubtrees() {
        GroupTestDb t;
        t.addGroups("1:A:0:1 2:A1:1:2 3:A11:2:3 4:B:0:4");
        QTreeWidget tree;
        FillGroupTree(&tree, t.connection());
        FindGroupNode(&tree, 1)->setExpanded(true);
        FindGroupNode(&tree, 2)->setExpanded(true);
        FindGroupNode(&tree, 4)->setExpanded(false);
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("A+(A1+(A11)) B"));
        tree.setCurrentItem(FindGroupNode(&tree, 2));
        QSignalSpy selectionMoved(&tree, &QTreeWidget::currentItemChanged);

        // A moves as a whole and keeps A1's subtree and the expanded marks.
        MoveNodeBefore(FindGroupNode(&tree, 4), FindGroupNode(&tree, 1));
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("B A+(A1+(A11))"));
        // A1 takes A11 and its own "+" under B. A keeps its expanded mark though it now has no
        // children.
        MoveNodeUnder(&tree, FindGroupNode(&tree, 2), FindGroupNode(&tree, 4));
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("B(A1+(A11)) A+"));
        // A null target makes the node the last root.
        MoveNodeUnder(&tree, FindGroupNode(&tree, 3), nullptr);
        QCOMPARE(treeText(&tree, MarkExpanded::Yes), QStringLiteral("B(A1+) A+ A11"));
        // IsNodeBelow is true for a descendant and false for the node compared with itself.
        QVERIFY(IsNodeBelow(FindGroupNode(&tree, 2), FindGroupNode(&tree, 4)));
        QVERIFY(!IsNodeBelow(FindGroupNode(&tree, 4), FindGroupNode(&tree, 4)));
        // the moved node stays selected and no selection change reaches the tree's handlers
        QCOMPARE(NodeGroupID(tree.currentItem()), 2);
        QCOMPARE(selectionMoved.count(), 0);
    }

    void pickerReturnsChosenGroup_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok on first node") << "ok" << 2;
        QTest::newRow("ok on chosen node") << "choose 3" << 3;
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("title bar") << "close" << 0;
    }
    void pickerReturnsChosenGroup() {
        QFETCH(QString, action);
        QFETCH(int, expected);
        GroupTestDb t;
        // First has SortNum 1, so it is the first node and the one OK returns without a choice.
        // Later is listed after it with Child below.
        t.addGroups("1:Later:0:9 2:First:0:1 3:Child:1:3");
        QString shape;
        // The script is queued before SelectGroup, whose modal loop runs it.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<TFm_SelectGroup*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shape = treeText(dialog->TVGroup, MarkExpanded::Yes);
            // Each screenshot is named by the first word of the action, for example
            // "picker-choose".
            shoot(dialog, QStringLiteral("picker-") + action.section(QLatin1Char(' '), 0, 0));
            if (action == QLatin1String("ok")) {
                dialog->BtnOK->click();
            } else if (action.startsWith(QLatin1String("choose"))) {
                // mid(7) skips "choose " and leaves the id, for example 3.
                dialog->TVGroup->setCurrentItem(FindGroupNode(dialog->TVGroup, action.mid(7).toInt()));
                dialog->BtnOK->click();
            } else if (action == QLatin1String("cancel")) {
                dialog->BtnCancel->click();
            } else {
                dialog->close();
            }
        });
        // Cancel and the title bar both return 0.
        QCOMPARE(SelectGroup(&m_owner, t.connection()), expected);
        // The picker shows the same order and the same expanded last root as FillGroupTree.
        QCOMPARE(shape, QStringLiteral("First Later+(Child)"));
    }

    void pickerOnEmptyTableGivesZero() {
        GroupTestDb t;
        // The dialog is built without exec, so its buttons can be clicked directly.
        TFm_SelectGroup dialog(t.connection(), &m_owner);
        QCOMPARE(dialog.TVGroup->currentItem(), nullptr);
        dialog.BtnOK->click();
        // With no node current, OK yields 0.
        QCOMPARE(dialog.SelectedGroupID(), 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选择分组"));
        QCOMPARE(dialog.size(), QSize(298, 317));
    }
};

QTEST_MAIN(TestGroupTree)
#include "TestGroupTree.moc"
