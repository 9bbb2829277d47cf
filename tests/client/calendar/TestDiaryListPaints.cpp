/*
 * Seeds 1500 diary rows into the fixture database, one per day, and opens the calendar form on it.
 * It then clicks through to the list page and checks two things: that the grid holds every row,
 * and that the grid paints them under its three captions. The globals AppPath, IniPath, CurUserID
 * and CurEditRight are set before the form is built. Scripted dialogs are switched on for the run
 * and off again at its end.
 */
#include "client/calendar/U_Calendar.h"
#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/GridScreen.h"

#include <QPushButton>
#include <QStackedWidget>

using namespace client;

// Years of diary entries in the calendar's list.
class TestDiaryListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        AppPath = fx.appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        // The clock is fixed at 2024-09-05 09:30 for as long as this local object lives, so
        // anything the form derives from today is the same on every run.
        const vm::test::FixedClock clock(QDateTime(QDate(2024, 9, 5), QTime(9, 30)));
        CurUserID = 3;
        CurEditRight = 1;
        vm::Dialogs::setScripted(true);
        // The recursive CTE counts i from 1 to 1500, so the dates run from 2020-01-02 (i = 1) to
        // 1500 days after 2020-01-01. Each content ends in its own number.
        QVERIFY(fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
                                       "insert into Diary (DiaryDate, Content) select "
                                       "strftime('%Y-%m-%d 00:00:00', '2020-01-01', '+' || i || ' days'), "
                                       "'日记' || i from n")));
        vm::Connection connection;
        connection.setConnectionString(fx.connectionString());
        connection.open();
        QWidget owner;
        TFm_Calendar calendar(&owner, &connection);
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        // BitBtn7 is what turns Notebook1 to PageList, as the next check shows; the grid is only
        // counted after that switch.
        calendar.BitBtn7->click();
        QCOMPARE(calendar.Notebook1->currentWidget(), calendar.PageList);
        QCOMPARE(calendar.dxDBGrid1->dataRowCount(), 1500);
        // The grid must paint under these three captions, in this order; the last argument names
        // its output.
        vm::test::checkGridPainted(*calendar.dxDBGrid1,
                                   {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("日记内容")},
                                   QStringLiteral("diary-list-1500"));
        vm::Dialogs::setScripted(false);
    }
};

QTEST_MAIN(TestDiaryListPaints)
#include "TestDiaryListPaints.moc"
