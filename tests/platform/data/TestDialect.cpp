/*
 * Checks the SQL text that Dialect builds for each engine. The SQL Server forms are compared as
 * literal strings. Each SQLite form is run on the fixture's database and its result is compared,
 * so date arithmetic, month ends, leap days and the anniversary count are checked by value. On a
 * live connection, Connection::dialect supplies the dialect used to build the statements.
 */
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Dialect.h"
#include "tests/support/AppFixture.h"

#include <QTest>

// What differs between the engines: the SQLite forms run here; the SQL Server forms are checked as text.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void sqlServerForms_data();
    void sqlServerForms();
    void sqliteExpressions_data();
    void sqliteExpressions();
    void sqliteAddColumnsAndTop();
    void sqliteAnniversary_data();
    void sqliteAnniversary();
};

void TestDialect::sqlServerForms_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    // A dialect is built from the engine alone, so the SQL Server text needs no server.
    const vm::Dialect d(vm::Dialect::Engine::SqlServer);
    // addColumns returns a list of statements; for SQL Server one statement adds every column,
    // because the joined text holds no separator.
    QTest::newRow("add columns") << d.addColumns("T", {"A VarChar(100)", "B VarChar(100)"}).join("|")
                                 << "alter table T Add A VarChar(100), B VarChar(100)";
    QTest::newRow("user tables") << d.userTables() << "select name from sysobjects where xtype = 'U'";
    QTest::newRow("top") << d.selectTop(5, "* from T order by A") << "select top 5 * from T order by A";
    QTest::newRow("identity") << d.identityColumn("ContactID") << "ContactID Int IDENTITY(1,1)";
    // SET NOCOUNT ON stops the insert's rows-affected count from arriving ahead of the SELECT that
    // returns the new identity value.
    QTest::newRow("new key") << d.insertReturningKey("INSERT INTO T (A) VALUES (?)")
                             << "SET NOCOUNT ON; INSERT INTO T (A) VALUES (?); SELECT CAST(SCOPE_IDENTITY() AS int)";
    QTest::newRow("today") << d.today() << "Convert(DateTime, Convert(Char(10), GetDate(), 120))";
    QTest::newRow("add days") << d.addDays("BirthDay", -3) << "DateAdd(day, -3, BirthDay)";
    QTest::newRow("month") << d.monthOf("BirthDay") << "Month(BirthDay)";
    QTest::newRow("day") << d.dayOf("BirthDay") << "Day(BirthDay)";
    QTest::newRow("year") << d.yearOf("BirthDay") << "Year(BirthDay)";
    // This year's anniversary is tried first; if its day difference is negative, next year's is
    // used, so the result is never negative.
    QTest::newRow("days to anniversary")
        << d.daysToAnniversary("BirthDay", ":Today")
        << "(Case When DateDiff(day, :Today, DateAdd(year, Year(:Today) - Year(BirthDay), BirthDay)) >= 0 "
           "Then DateDiff(day, :Today, DateAdd(year, Year(:Today) - Year(BirthDay), BirthDay)) "
           "Else DateDiff(day, :Today, DateAdd(year, Year(:Today) - Year(BirthDay) + 1, BirthDay)) End)";
    // A half-open range from the given day to the next one includes every time of day on that
    // date.
    QTest::newRow("on day") << d.onDay("DiaryDate", ":Today")
                            << "(DiaryDate >= :Today And DiaryDate < DateAdd(day, 1, :Today))";
    // DataLength counts bytes, so empty text gives false.
    QTest::newRow("has text") << d.hasText("Content") << "(DataLength(Content) > 0)";
}

void TestDialect::sqlServerForms() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(statement, expected);
}

void TestDialect::sqliteExpressions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    const vm::Dialect d(vm::Dialect::Engine::Sqlite);
    const QString birth = QStringLiteral("'1980-03-07 00:00:00'");
    QTest::newRow("month") << d.monthOf(birth) << "3";
    QTest::newRow("day") << d.dayOf(birth) << "7";
    QTest::newRow("year") << d.yearOf(birth) << "1980";
    // 1980 is a leap year, so 27 Feb plus 3 days is 1 Mar, and 1 Mar minus 1 day is 29 Feb.
    QTest::newRow("add days over a month end") << d.addDays("'1980-02-27'", 3) << "1980-03-01";
    QTest::newRow("subtract days") << d.addDays("'1980-03-01'", -1) << "1980-02-29";
    // today yields the date alone, with no time, in yyyy-MM-dd form.
    QTest::newRow("today") << d.today() << QDate::currentDate().toString("yyyy-MM-dd");
}

void TestDialect::sqliteExpressions() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    // Each expression is evaluated on its own in a bare select, and dump gives its single value as
    // text.
    QCOMPARE(fx.dump("select " + expression), value);
}

void TestDialect::sqliteAddColumnsAndTop() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    const vm::Dialect& d = c.dialect();
    // Every statement that addColumns returns is run in turn; together they must append both
    // columns after the existing ones.
    for (const QString& s : d.addColumns("Sex", {"A VarChar(10)", "B VarChar(10)"}))
        c.execute(s);
    QCOMPARE(fx.dump("select group_concat(name) from pragma_table_info('Sex')"), QStringLiteral("SexID,SexName,A,B"));
    vm::Dataset ds;
    ds.setConnection(&c);
    // selectTop takes the query text after "select"; ordering by SexID descending makes the one
    // row SexID 2.
    ds.setSql(d.selectTop(1, "* from Sex order by SexID desc"));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("SexName")->asString(), QStringLiteral("女"));
}

// Each case gives the today date, the stored birthday text and the expected day count, or "<null>"
// when the birthday is null.
void TestDialect::sqliteAnniversary_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<QString>("days");
    QTest::newRow("today") << QDate(2024, 12, 30) << "1990-12-30 00:00:00"
                           << "0";
    QTest::newRow("tomorrow, date alone") << QDate(2024, 12, 30) << "1990-12-31"
                                          << "1";
    QTest::newRow("over the year end") << QDate(2024, 12, 30) << "1990-01-02"
                                       << "3";
    // 29 Dec has passed, so the next one is 29 Dec 2025: 364 days later, since 2025 is not a leap
    // year.
    QTest::newRow("yesterday: next year's") << QDate(2024, 12, 30) << "1990-12-29"
                                            << "364";
    // In a year with no 29 Feb the anniversary falls on 28 Feb, which is 1 day after 27 Feb 2025.
    QTest::newRow("29 Feb in a common year") << QDate(2025, 2, 27) << "2000-02-29"
                                             << "1";
    QTest::newRow("29 Feb passed: next year's 28th") << QDate(2025, 3, 1) << "2000-02-29"
                                                     << "364";
    QTest::newRow("29 Feb in a leap year") << QDate(2024, 2, 28) << "2000-02-29"
                                           << "1";
    // 2100 is divisible by 100 but not by 400, so it has no 29 Feb either.
    QTest::newRow("29 Feb in 2100, no leap year") << QDate(2100, 2, 27) << "2000-02-29"
                                                  << "1";
    QTest::newRow("29 Feb in 2000, a leap year") << QDate(2000, 2, 27) << "1980-02-29"
                                                 << "2";
    // From 31 Dec 2023 the next one is 29 Feb 2024: 31 days of January plus 29 gives 60.
    QTest::newRow("29 Feb seen from the year before a leap year") << QDate(2023, 12, 31) << "1980-02-29"
                                                                  << "60";
    // A time of day on the stored value must not push the same date on to next year.
    QTest::newRow("the day itself, with a time") << QDate(2024, 12, 30) << "2024-12-30 13:45:00"
                                                 << "0";
    QTest::newRow("no birthday") << QDate(2024, 12, 30) << QString() << "<null>";
}

void TestDialect::sqliteAnniversary() {
    QFETCH(QDate, today);
    QFETCH(QString, birthDay);
    QFETCH(QString, days);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    const vm::Dialect& d = c.dialect();
    c.execute("create table T (BirthDay DateTime, Content Text)");
    // A null birthday is bound as a null QVariant; Content is given an empty QString, so HasText
    // must come out 0.
    c.execute("insert into T values (:B, :C)",
              {{"B", birthDay.isNull() ? QVariant() : QVariant(birthDay)}, {"C", QString()}});
    vm::Dataset ds;
    ds.setConnection(&c);
    // All three expressions share the one :Today parameter, which is bound by name below.
    ds.setSql("select " + d.daysToAnniversary("BirthDay", ":Today") + " As Days, " + d.onDay("BirthDay", ":Today") +
              " As OnDay, " + d.hasText("Content") + " As HasText from T");
    ds.setParameter("Today", today);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    const vm::Field* f = ds.fieldByName("Days");
    QCOMPARE(f->isNull() ? QStringLiteral("<null>") : f->asString(), days);
    // OnDay is 1 only when the first ten characters of the stored birthday equal today's ISO date;
    // a null birthday gives 0.
    QCOMPARE(ds.fieldByName("OnDay")->asInteger(), birthDay.left(10) == today.toString(Qt::ISODate) ? 1 : 0);
    QCOMPARE(ds.fieldByName("HasText")->asInteger(), 0);
}

QTEST_GUILESS_MAIN(TestDialect)
#include "TestDialect.moc"
