/*
 * Fills the user table with 1500 extra staff rows through a recursive SQL query. It then opens the
 * user list on them, checks that the grid holds every row, and hands the grid, its four expected
 * captions and a picture name to the shared painting check.
 */
#include "AdminFixture.h"
#include "client/admin/U_User.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/GridScreen.h"

using namespace client;

// A user list of an organisation with many staff, as the screen shows it.
class TestUserListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        AdminFixture f;
        CurUserType = 0;
        // The recursive query counts i from 1 to 1500, giving names 员工1…员工1500 and logins
        // u1…u1500, with EditRight alternating 1, 0, 1 by i % 2.
        QVERIFY(f.run(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
                                     "insert into UserInfo (UserName, LoginName, PassWord, IsValid, UserType, "
                                     "EditRight) select '员工' || i, 'u' || i, '', 1, 1, i % 2 from n")));
        TFm_User list(f.owner.get(), f.dm->ADOC_NSM);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // 1503 is the 1500 inserted rows plus the three valid users the fixture already holds, the
        // same three the user list tests in this suite count.
        QCOMPARE(list.dxDBGrid1->dataRowCount(), 1503);
        vm::test::checkGridPainted(
            *list.dxDBGrid1,
            {QStringLiteral("序号"), QStringLiteral("用户名"), QStringLiteral("登录名"), QStringLiteral("修改权限")},
            QStringLiteral("user-list-1503"));
    }
};

QTEST_MAIN(TestUserListPaints)
#include "TestUserListPaints.moc"
