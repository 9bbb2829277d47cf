/*
 * Checks the group menus that BuildGroupMenu fills from the ContactGroup table and the cleanup
 * done by ClearMenuItems. Menus are compared through a text dump and then triggered to see which
 * group id and status tip reach the callback. Groups that cannot be reached from a root must not
 * appear.
 */
#include "client/main/GroupMenu.h"
#include "tests/support/GroupTestDb.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QMenu>

using namespace client;
using vm::test::findEntry;

namespace {

// "Caption=tag" per entry, a submenu's entries in parentheses.
QString dumpMenu(const QMenu* menu) {
    // Recurses into submenus, so a nested group reads as "A(…)". Leaf entries print their data,
    // which holds the group id, after "=".
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (action->menu()) {
            entries << action->text() + QLatin1Char('(') + dumpMenu(action->menu()) + QLatin1Char(')');
        } else {
            entries << action->text() + QLatin1Char('=') + action->data().toString();
        }
    }
    return entries.join(QLatin1Char(' '));
}

} // namespace

class TestGroupMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menusFollowTheStoredTree_data() {
        QTest::addColumn<bool>("groupMenu");
        QTest::addColumn<QString>("expected");
        QTest::newRow("groups") << true << "B=2 A(A1(A11=5 父节点(A1)=4) A2=3 父节点(A)=1) 根节点=0";
        QTest::newRow("contacts") << false << "B=2 A(A1(A11=5 父节点(A1)=4) A2=3 父节点(A)=1)";
    }
    void menusFollowTheStoredTree() {
        QFETCH(bool, groupMenu);
        QFETCH(QString, expected);
        GroupTestDb t;
        // Rows are id:name:parent:SortNum. Siblings are listed by SortNum, so B (1) comes before A
        // (9), and A1 (2) before A2 (8). Each submenu ends with a "父节点(name)" entry that carries
        // the parent group's own id, for example "父节点(A)=1".
        t.addGroups("1:A:0:9 2:B:0:1 3:A2:1:8 4:A1:1:2 5:A11:4:1");
        t.group(6, "L", 7, 1); // 6 and 7 loop away from the roots
        t.group(7, "M", 6, 1);
        QMenu menu;
        QList<QPair<int, QString>> chosen;
        auto record = [&](QAction* action) { chosen.append({action->data().toInt(), action->statusTip()}); };
        // The groups menu adds a final root entry with id 0, and the contacts menu omits it. The
        // two data rows differ only by that entry.
        BuildGroupMenu(&menu, t.connection(), groupMenu, record);
        // Building twice must not duplicate entries, as the single expected dump shows.
        BuildGroupMenu(&menu, t.connection(), groupMenu, record); // a rebuild replaces the entries
        QCOMPARE(dumpMenu(&menu), expected);

        findEntry(&menu, QStringLiteral("父节点(A1)"))->trigger();
        findEntry(&menu, QStringLiteral("A2"))->trigger();
        // The callback gets the group id from the entry's data and the group name as its status
        // tip. The parent entry of A1 reports 4 and "A1".
        QCOMPARE(chosen, (QList<QPair<int, QString>>{{4, QStringLiteral("A1")}, {3, QStringLiteral("A2")}}));
        if (groupMenu) {
            QCOMPARE(findEntry(&menu, QStringLiteral("根节点"))->statusTip(), QStringLiteral("根节点"));
        }
    }

    void clearingFreesSubmenus() {
        GroupTestDb t;
        t.addGroups("1:A:0:1 2:A1:1:1");
        QMenu menu;
        BuildGroupMenu(&menu, t.connection(), true, [](QAction*) {});
        // A QPointer turns null when the submenu is destroyed, which is how the check at the end
        // sees that clearing deleted it.
        QPointer<QMenu> submenu = menu.actions().first()->menu();
        QVERIFY(submenu);
        ClearMenuItems(&menu);
        QVERIFY(menu.actions().isEmpty());
        QVERIFY(submenu.isNull());
    }
};

QTEST_MAIN(TestGroupMenu)
#include "TestGroupMenu.moc"
