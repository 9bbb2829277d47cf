#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/Dialect.h"
#include "tests/support/AppFixture.h"

#include <QTest>

// What differs between the engines: the SQLite forms run here; the SQL Server forms are checked as text.
class TestDialect : public QObject {
    Q_OBJECT
private slots:
    void sqlServerForms();
    void sqliteExpressions_data();
    void sqliteExpressions();
    void sqliteAddColumnsAndTop();
};

void TestDialect::sqlServerForms() {
    const vm::Dialect d(vm::Dialect::Engine::SqlServer);
    QCOMPARE(d.addColumns("T", {"A VarChar(100)", "B VarChar(100)"}),
             QStringList({"alter table T Add A VarChar(100), B VarChar(100)"}));
    QCOMPARE(d.selectTop(5, "* from T order by A"), QStringLiteral("select top 5 * from T order by A"));
    QCOMPARE(d.identityColumn("ContactID"), QStringLiteral("ContactID Int IDENTITY(1,1)"));
    QCOMPARE(d.monthOf("BirthDay"), QStringLiteral("Month(BirthDay)"));
    QCOMPARE(d.addDays("BirthDay", -3), QStringLiteral("DateAdd(day, -3, BirthDay)"));
    QVERIFY(d.insertReturningKey("INSERT INTO T (A) VALUES (?)").endsWith("SELECT CAST(SCOPE_IDENTITY() AS int)"));
}

void TestDialect::sqliteExpressions_data() {
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    const vm::Dialect d(vm::Dialect::Engine::Sqlite);
    const QString birth = QStringLiteral("'1980-03-07 00:00:00'");
    QTest::newRow("month") << d.monthOf(birth) << "3";
    QTest::newRow("day") << d.dayOf(birth) << "7";
    QTest::newRow("year") << d.yearOf(birth) << "1980";
    QTest::newRow("add days over a month end") << d.addDays("'1980-02-27'", 3) << "1980-03-01";
    QTest::newRow("subtract days") << d.addDays("'1980-03-01'", -1) << "1980-02-29";
    QTest::newRow("today") << d.today() << QDate::currentDate().toString("yyyy-MM-dd");
}

void TestDialect::sqliteExpressions() {
    QFETCH(QString, expression);
    QFETCH(QString, value);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QCOMPARE(fx.dump("select " + expression), value);
}

void TestDialect::sqliteAddColumnsAndTop() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    const vm::Dialect& d = c.dialect();
    for (const QString& s : d.addColumns("Sex", {"A VarChar(10)", "B VarChar(10)"}))
        c.execute(s);
    QCOMPARE(fx.dump("select group_concat(name) from pragma_table_info('Sex')"), QStringLiteral("SexID,SexName,A,B"));
    vm::Dataset ds;
    ds.setConnection(&c);
    ds.setSql(d.selectTop(1, "* from Sex order by SexID desc"));
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("SexName")->asString(), QStringLiteral("女"));
}

QTEST_GUILESS_MAIN(TestDialect)
#include "TestDialect.moc"
