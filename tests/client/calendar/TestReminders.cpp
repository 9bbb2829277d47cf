/*
 * Tests three things: the reminder text built from contacts' birthdays and today's diary, the SQL
 * Server form of the two reminder statements, and the alert window that shows the text.
 * reminderText fills an AppFixture database through fill() with each data row's contacts and
 * diary, then compares BuildReminderText, given the day explicitly, with the expected lines. A
 * separate test drops tables to see which statement's failure empties the result and which one
 * throws. The alert tests build TFm_Alert straight from a string and check its size, line breaks,
 * scroll bar, key and wheel scrolling, and how its content area grows with the window.
 */
#include "client/calendar/Reminders.h"
#include "client/calendar/U_Alert.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Dialect.h"
#include "tests/support/AppFixture.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace client;

using Rows = QList<QStringList>;

class TestReminders : public QObject {
    Q_OBJECT
private slots:
    void reminderText_data();
    void reminderText();
    void brokenBirthdayStatementEndsTheReminder();
    void sqlServerStatements();
    void alertWindow();
    void longAlertShowsItsBarAndGrows();
};

void TestReminders::reminderText_data() {
    // today is passed to BuildReminderText, so no row depends on the real clock; lookAhead is the
    // widest gap in days that still counts.
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("lookAhead");
    QTest::addColumn<Rows>("contacts"); // name, birthday
    QTest::addColumn<Rows>("diary");    // date, content ("<null>" for NULL)
    QTest::addColumn<QString>("text");

    // With look-ahead 0, only a birthday that falls on today counts; 李四's, one day later, is left
    // out.
    QTest::newRow("look-ahead 0: today's birthdays only")
        << QDate(2024, 5, 10) << 0 << Rows{{"张三", "1980-05-10"}, {"李四", "1980-05-11"}} << Rows{}
        << "1.张三今天过生日.\r\n";
    // Today 2024-05-10, look-ahead 3: 张三 is 0 days away, 李四 on the 12th is 2 days away even though
    // stored with a time part, and 王五 on the 20th is 10 days away, so out. Lines are numbered by
    // days, and the diary line comes after the birthdays.
    QTest::newRow("two birthdays and the diary last")
        << QDate(2024, 5, 10) << 3
        << Rows{{"王五", "1990-05-20"}, {"李四", "1985-05-12 00:00:00"}, {"张三", "1980-05-10"}}
        << Rows{{"2024-05-10 00:00:00", "开会"}} << "1.张三今天过生日.\r\n2.李四还有2天过生日.\r\n3.开会\r\n";
    // On 2024-12-30, 2 January falls in the next year, 3 days on. 29 December has passed (-1), so
    // it moves to next year, 364 days away and beyond 5.
    QTest::newRow("over the year end") << QDate(2024, 12, 30) << 5
                                       << Rows{{"赵六", "1970-01-02"}, {"钱八", "1970-12-29"}} << Rows{}
                                       << "1.赵六还有3天过生日.\r\n";
    // In 2025, 29 February lands on 28 February, 1 day from the 27th, like 周九's birthday; the tie
    // is ordered by name.
    QTest::newRow("29 February in a common year")
        << QDate(2025, 2, 27) << 2 << Rows{{"孙七", "2000-02-29"}, {"周九", "1999-02-28"}} << Rows{}
        << "1.孙七还有1天过生日.\r\n2.周九还有1天过生日.\r\n";
    // In a leap year, 29 February is kept, 1 day after 2024-02-28.
    QTest::newRow("29 February in a leap year")
        << QDate(2024, 2, 28) << 1 << Rows{{"孙七", "2000-02-29"}} << Rows{} << "1.孙七还有1天过生日.\r\n";
    QTest::newRow("same day: by name in pinyin order")
        << QDate(2024, 5, 10) << 1 << Rows{{"王五", "1990-05-11"}, {"李四", "1985-05-11"}, {"张三", "1980-05-10"}}
        << Rows{} << "1.张三今天过生日.\r\n2.李四还有1天过生日.\r\n3.王五还有1天过生日.\r\n";
    // Empty and NULL content are skipped, and the lowest remaining key gives the only diary line;
    // yesterday's entry never counts.
    QTest::newRow("diary: first with text, by key") << QDate(2024, 5, 10) << 0 << Rows{}
                                                    << Rows{{"2024-05-10 00:00:00", ""},
                                                            {"2024-05-10 00:00:00", "<null>"},
                                                            {"2024-05-10 00:00:00", "第一条"},
                                                            {"2024-05-10 00:00:00", "第二条"},
                                                            {"2024-05-09 00:00:00", "昨天"}}
                                                    << "1.第一条\r\n";
    // A diary date stored without a time still falls inside today's range.
    QTest::newRow("diary stored as a date alone")
        << QDate(2024, 5, 10) << 0 << Rows{} << Rows{{"2024-05-10", "只有日期"}} << "1.只有日期\r\n";
    // 张三's birthday was yesterday, so it moves to next year, far beyond 10 days; a NULL birthday
    // is excluded; tomorrow's diary isn't today's. Nothing due gives an empty string, not a
    // header.
    QTest::newRow("nothing due") << QDate(2024, 5, 10) << 10 << Rows{{"张三", "1980-05-09"}, {"无生日", "<null>"}}
                                 << Rows{{"2024-05-11 00:00:00", "明天"}} << "";
}

namespace {

// Inserts through named parameters. The marker "<null>" becomes a null QVariant, so a column is
// stored as NULL rather than as that text.
void fill(vm::Connection& c, const Rows& contacts, const Rows& diary) {
    const auto value = [](const QString& s) { return s == "<null>" ? QVariant() : QVariant(s); };
    for (const QStringList& r : contacts)
        c.execute("insert into ContactManInfo (Name, BirthDay) values (:N, :B)", {{"N", r[0]}, {"B", value(r[1])}});
    for (const QStringList& r : diary)
        c.execute("insert into Diary (DiaryDate, Content) values (:D, :C)", {{"D", r[0]}, {"C", value(r[1])}});
}

} // namespace

void TestReminders::reminderText() {
    QFETCH(QDate, today);
    QFETCH(int, lookAhead);
    QFETCH(Rows, contacts);
    QFETCH(Rows, diary);
    QFETCH(QString, text);
    // Each data row builds its own AppFixture and connection before inserting its rows.
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    fill(c, contacts, diary);
    // BuildReminderText only gets the dataset; its connection is the one the rows were written
    // through.
    vm::Dataset ADOQ_Alert;
    ADOQ_Alert.setConnection(&c);
    QCOMPARE(BuildReminderText(&ADOQ_Alert, lookAhead, today), text);
}

// Today has a diary entry due, yet dropping ContactManInfo makes the birthday statement fail, and
// the whole result comes back empty rather than holding only the diary line.
void TestReminders::brokenBirthdayStatementEndsTheReminder() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    fill(c, {}, {{"2024-05-10 00:00:00", "开会"}});
    c.execute("drop table ContactManInfo");
    vm::Dataset ADOQ_Alert;
    ADOQ_Alert.setConnection(&c);
    QCOMPARE(BuildReminderText(&ADOQ_Alert, 3, QDate(2024, 5, 10)), QString());

    // The diary statement's failure is not swallowed.
    c.execute("drop table Diary");
    // ContactManInfo is recreated with the three columns the statements use, so only the diary
    // statement fails now, and that failure must surface as an exception.
    c.execute("create table ContactManInfo (ContactManID integer primary key, Name text, BirthDay text)");
    QVERIFY_THROWS_EXCEPTION(std::exception, BuildReminderText(&ADOQ_Alert, 3, QDate(2024, 5, 10)));
}

void TestReminders::sqlServerStatements() {
    const vm::Dialect d(vm::Dialect::Engine::SqlServer);
    // Only the text is compared. The birthday is moved into :Today's year, or into the next year
    // when that date has passed, and kept when 0 to 5 days away. Ordering by days, then name, then
    // key makes ties stable.
    QCOMPARE(BirthdayReminderSql(d, 5),
             QStringLiteral(
                 "Select A.Name,B.Days From ContactManInfo A, (Select ContactManID,(Case When DateDiff(day, :Today, "
                 "DateAdd(year, Year(:Today) - Year(BirthDay), BirthDay)) >= 0 Then DateDiff(day, :Today, "
                 "DateAdd(year, Year(:Today) - Year(BirthDay), BirthDay)) Else DateDiff(day, :Today, DateAdd(year, "
                 "Year(:Today) - Year(BirthDay) + 1, BirthDay)) End) As Days from ContactManInfo Where (BirthDay Is "
                 "Not Null)) B Where A.ContactManID=B.ContactManID And B.Days>=0 And B.Days<=5 Order By B.Days, "
                 "A.Name, A.ContactManID"));
    // Today's entries are found by a half-open range on DiaryDate, so any time of day matches.
    // Null or zero-length content is dropped, and ordering by DiaryID makes the first line the
    // lowest key.
    QCOMPARE(DiaryReminderSql(d),
             QStringLiteral("Select * from Diary Where (DiaryDate >= :Today And DiaryDate < DateAdd(day, 1, :Today)) "
                            "And ( Content Is Not Null) And (DataLength(Content) > 0) Order By DiaryID"));
}

void TestReminders::alertWindow() {
    QWidget owner;
    const QString text =
        QStringLiteral("1.张三今天过生日.\r\n2.李四还有2天过生日.\r\n3.下午三点开会，带上季度报表\r\n");
    TFm_Alert alert(&owner, text);
    alert.show();
    QCOMPARE(alert.windowTitle(), QStringLiteral("提醒"));
    // The alert opens at 486 by 249 whatever the text.
    QCOMPARE(alert.size(), QSize(486, 249));
    QCOMPARE(alert.Lbl_Title->toPlainText(), QStringLiteral("提醒"));
    // Each \r\n arrives as one plain line break, and the trailing one adds no empty last line.
    QCOMPARE(alert.Lbl_Content->toPlainText(),
             QStringLiteral("1.张三今天过生日.\n2.李四还有2天过生日.\n3.下午三点开会，带上季度报表"));
    // The content area is 45 pixels narrower than the window (486 - 45 = 441); the larger test
    // relies on that margin.
    QCOMPARE(alert.Lbl_Content->size(), QSize(441, 108));
    // Three lines fit: no bar.
    QVERIFY(!alert.Lbl_Content->verticalScrollBar()->isVisible());
    shoot(&alert, QStringLiteral("alert"));

    // The text scrolls by the keys and by the wheel.
    QString many;
    // Twenty lines are more than the 108-pixel area shows, so the bar has room to move.
    for (int i = 1; i <= 20; ++i)
        many += QStringLiteral("%1.第%1行\r\n").arg(i);
    TFm_Alert longAlert(&owner, many);
    longAlert.show();
    QScrollBar* bar = longAlert.Lbl_Content->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    longAlert.Lbl_Content->setFocus();
    // Ctrl+End goes to the end of the text and Ctrl+Home back to the start, moving the bar both
    // ways.
    QTest::keyClick(longAlert.Lbl_Content, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(bar->value() > 0);
    QTest::keyClick(longAlert.Lbl_Content, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    // A wheel delta of -120, one notch toward the user, sent to the viewport, where a scroll area
    // takes its wheel events.
    QWheelEvent wheel(QPointF(20, 20), longAlert.Lbl_Content->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(longAlert.Lbl_Content->viewport(), &wheel);
    QVERIFY(bar->value() > 0);

    // BitBtn1 of the first alert closes it.
    QTest::mouseClick(alert.BitBtn1, Qt::LeftButton);
    QVERIFY(!alert.isVisible());
}

// Lines that do not fit get a bar, and the window can be enlarged (never below its size) to show more of them.
void TestReminders::longAlertShowsItsBarAndGrows() {
    QWidget owner;
    QString text;
    // i % 4 gives day counts 1, 2, 3, 0 repeating; the 25 birthday lines plus the meeting line
    // make 26.
    for (int i = 1; i <= 25; ++i)
        text += QStringLiteral("%1.联系人%1还有%2天过生日.\r\n").arg(i).arg(i % 4);
    text += QStringLiteral("26.下午三点开会\r\n");
    TFm_Alert alert(&owner, text);
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));
    QCOMPARE(alert.size(), QSize(486, 249));
    QScrollBar* bar = alert.Lbl_Content->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->maximum() > 0);
    QVERIFY(!alert.Lbl_Title->verticalScrollBar()->isVisible());
    shoot(&alert, QStringLiteral("alert-long"));

    // The minimum equals the opening size, so the window can only be made larger.
    QVERIFY(alert.minimumSize() == QSize(486, 249));
    QVERIFY(alert.maximumSize().width() > 486 && alert.maximumSize().height() > 249);
    const int shownLines = alert.Lbl_Content->height();
    alert.resize(700, 650);
    // The content area takes all of the growth: 650 - 249 = 401 pixels taller, and 700 - 45 = 655
    // wide, the same margin as at 486 wide.
    QCOMPARE(alert.Lbl_Content->height(), shownLines + 650 - 249);
    QCOMPARE(alert.Lbl_Content->width(), 700 - 45);
    // BitBtn1 stays pinned 13 pixels from the right edge and 12 from the bottom.
    QCOMPARE(alert.BitBtn1->geometry().bottomRight(), QPoint(700 - 13, 650 - 12));
    QVERIFY(alert.ScrollBox1->geometry().contains(alert.Lbl_Content->geometry()));
    // Now all 26 lines fit.
    QTRY_VERIFY(!bar->isVisible());
    shoot(&alert, QStringLiteral("alert-long-enlarged"));
}

QTEST_MAIN(TestReminders)
#include "TestReminders.moc"
