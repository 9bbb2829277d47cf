/*
 * Checks the month grid widget: how it moves by month and year, how its week layout and click
 * hit-testing work, its signals, and how it reads entries from a dataset it is given. Each test
 * builds its own MonthGrid and sets a date before checking it. The layout numbers follow from a
 * 97-by-55-pixel cell and a header row of the same height above six weeks. Pictures are produced
 * only when VM_SCREENSHOTS is set.
 */
#include "platform/calendar/MonthGrid.h"
#include "platform/data/MemData.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"

#include <QSignalSpy>
#include <QTest>

using vm::MonthGrid;

class TestMonthGrid : public QObject {
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void weeksStartOnSunday_data();
    void weeksStartOnSunday();
    void clickSelectsTheDay();
    void doubleClickSelectsAndSignals();
    void entriesFollowTheDataset();
    void pictures();
};

// Moving by a year or a month keeps the day of the month unless the target month is shorter; then
// the day is clamped to that month's last day. For example, 31 January moves to 29 February in
// 2024 and to 28 February in 2023.
void TestMonthGrid::moves_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QDate>("to");
    QTest::newRow("29 Feb, a year on") << QDate(2024, 2, 29) << "nextYear" << QDate(2025, 2, 28);
    QTest::newRow("29 Feb, a year back") << QDate(2024, 2, 29) << "prevYear" << QDate(2023, 2, 28);
    QTest::newRow("28 Feb into a leap year") << QDate(2023, 2, 28) << "nextYear" << QDate(2024, 2, 28);
    QTest::newRow("31 Jan to a leap February") << QDate(2024, 1, 31) << "nextMonth" << QDate(2024, 2, 29);
    QTest::newRow("31 Jan to a common February") << QDate(2023, 1, 31) << "nextMonth" << QDate(2023, 2, 28);
    QTest::newRow("31 Mar back to February") << QDate(2024, 3, 31) << "prevMonth" << QDate(2024, 2, 29);
    QTest::newRow("December to January") << QDate(2098, 12, 15) << "nextMonth" << QDate(2099, 1, 15);
    QTest::newRow("January to December") << QDate(2099, 1, 15) << "prevMonth" << QDate(2098, 12, 15);
    // Moving past the end of the lunar table still works as a plain Gregorian move.
    QTest::newRow("past the lunar table") << QDate(2100, 12, 31) << "nextYear" << QDate(2101, 12, 31);
}

void TestMonthGrid::moves() {
    QFETCH(QDate, from);
    QFETCH(QString, move);
    QFETCH(QDate, to);
    MonthGrid grid;
    grid.setDate(from);
    QSignalSpy changed(&grid, &MonthGrid::changed);
    // For a functor, the auto connection on the object's own thread calls it at once, so the move
    // has already happened when invokeMethod returns true.
    QVERIFY(QMetaObject::invokeMethod(&grid, [&] {
        if (move == "nextYear")
            grid.nextYear();
        else if (move == "prevYear")
            grid.prevYear();
        else if (move == "nextMonth")
            grid.nextMonth();
        else
            grid.prevMonth();
    }));
    QCOMPARE(grid.date(), to);
    QCOMPARE(grid.year(), to.year());
    QCOMPARE(grid.month(), to.month());
    QCOMPARE(grid.day(), to.day());
    // Each move emits changed exactly once, even when the day is clamped.
    QCOMPARE(changed.count(), 1);
}

void TestMonthGrid::weeksStartOnSunday_data() {
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("first");
    QTest::newRow("1st is a Sunday") << QDate(2024, 9, 20) << QDate(2024, 9, 1);
    QTest::newRow("1st is a Saturday") << QDate(2025, 2, 1) << QDate(2025, 1, 26);
    QTest::newRow("1st is a Monday") << QDate(2024, 7, 31) << QDate(2024, 6, 30);
}

// The first shown date is the Sunday on or before the 1st. For July 2024 the 1st is a Monday, so
// the grid starts on 30 June. The widget is 7 cells of 97 pixels wide and 7 rows of 55 pixels
// tall: one weekday header row above six weeks.
void TestMonthGrid::weeksStartOnSunday() {
    QFETCH(QDate, shown);
    QFETCH(QDate, first);
    MonthGrid grid;
    grid.setDate(shown);
    QCOMPARE(grid.size(), QSize(7 * 97, 7 * 55));
    QCOMPARE(grid.firstShownDate(), first);
    QCOMPARE(grid.cellRect(first), QRect(0, 55, 97, 55));
    // The bottom-right cell is the 42nd shown day, so its date is first plus 41 days.
    QCOMPARE(grid.dateAt(QPoint(97 * 6 + 5, 55 * 6 + 5)), first.addDays(41));
    QVERIFY(!grid.dateAt(QPoint(10, 10)).isValid()); // the weekday header
}

void TestMonthGrid::clickSelectsTheDay() {
    MonthGrid grid;
    grid.setDate(QDate(2024, 9, 20));
    grid.show();
    QSignalSpy changed(&grid, &MonthGrid::changed);
    // A click selects the date under the cell's centre; the widget must be shown to receive the
    // synthetic mouse events.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(QDate(2024, 9, 3)).center());
    QCOMPARE(grid.date(), QDate(2024, 9, 3));
    // A dimmed day of the next month shows that month.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.cellRect(QDate(2024, 10, 2)).center());
    QCOMPARE(grid.date(), QDate(2024, 10, 2));
    QCOMPARE(changed.count(), 2);
    // A click in the weekday header matches no date, so it leaves the selection alone and does not
    // emit changed.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(grid.date(), QDate(2024, 10, 2));
}

void TestMonthGrid::doubleClickSelectsAndSignals() {
    MonthGrid grid;
    grid.setDate(QDate(2024, 9, 20));
    grid.show();
    QSignalSpy doubled(&grid, &MonthGrid::doubleClicked);
    // A double click both selects the day and emits doubleClicked once.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, grid.cellRect(QDate(2024, 9, 11)).center());
    QCOMPARE(grid.date(), QDate(2024, 9, 11));
    QCOMPARE(doubled.count(), 1);
    // A double click on the header emits no doubleClicked signal.
    QTest::mouseDClick(&grid, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(doubled.count(), 1);
}

// The grid reads entries through the dataset it was given, so rows appended, deleted or lost when
// the dataset closes show up without calling setDataset again.
void TestMonthGrid::entriesFollowTheDataset() {
    vm::MemData diary;
    diary.addField(QStringLiteral("DiaryDate"), vm::FieldType::DateTime);
    diary.addField(QStringLiteral("Content"), vm::FieldType::Memo);
    diary.open();
    const auto add = [&](const QVariant& date, const QString& text) {
        diary.append();
        diary.fieldByName(QStringLiteral("DiaryDate"))->setValue(date);
        diary.fieldByName(QStringLiteral("Content"))->setValue(text);
        diary.post();
    };
    add(QDateTime(QDate(2024, 9, 10), QTime()), QStringLiteral("第一条"));
    add(QDateTime(QDate(2024, 9, 10), QTime()), QStringLiteral("第二条"));
    // A row with a NULL date belongs to no day and must not disturb the other lookups.
    add(QVariant(), QStringLiteral("无日期"));

    MonthGrid grid;
    grid.setDataset(&diary, QStringLiteral("DiaryDate"), QStringLiteral("Content"));
    // When two rows share a date, entryText gives the first row's text.
    QCOMPARE(grid.entryText(QDate(2024, 9, 10)), QStringLiteral("第一条"));
    QVERIFY(grid.entryText(QDate(2024, 9, 11)).isEmpty());

    add(QDateTime(QDate(2024, 9, 11), QTime(0, 0)), QStringLiteral("新的"));
    QCOMPARE(grid.entryText(QDate(2024, 9, 11)), QStringLiteral("新的"));
    QVERIFY(diary.locate(QStringLiteral("Content"), {QStringLiteral("第一条")}));
    diary.deleteRecord();
    // Deleting the first row lets the second row's text take its place.
    QCOMPARE(grid.entryText(QDate(2024, 9, 10)), QStringLiteral("第二条"));
    diary.close();
    // Once the dataset is closed, no day has an entry.
    QVERIFY(grid.entryText(QDate(2024, 9, 10)).isEmpty());
}

// Renders two months to images with the clock fixed: September 2024 with one diary entry, and
// March 2023, whose 22nd is the first day of a leap month.
void TestMonthGrid::pictures() {
    if (qEnvironmentVariableIsEmpty("VM_SCREENSHOTS"))
        QSKIP("pictures only on request (VM_SCREENSHOTS)");
    vm::test::FixedClock clock(QDateTime(QDate(2024, 9, 5), QTime(9, 0)));
    vm::MemData diary;
    diary.addField(QStringLiteral("DiaryDate"), vm::FieldType::DateTime);
    diary.addField(QStringLiteral("Content"), vm::FieldType::Memo);
    diary.open();
    diary.append();
    diary.fieldByName(QStringLiteral("DiaryDate"))->setValue(QDateTime(QDate(2024, 9, 17), QTime()));
    diary.fieldByName(QStringLiteral("Content"))->setValue(QStringLiteral("中秋聚餐，给张老师打电话问候一下"));
    diary.post();
    MonthGrid grid;
    grid.setDataset(&diary, QStringLiteral("DiaryDate"), QStringLiteral("Content"));
    grid.setDate(QDate(2024, 9, 12));
    shoot(&grid, QStringLiteral("monthgrid-2024-09"));
    grid.setDate(QDate(2023, 3, 22));
    shoot(&grid, QStringLiteral("monthgrid-2023-03-leap"));
}

QTEST_MAIN(TestMonthGrid)
#include "TestMonthGrid.moc"
