/*
 * Checks the database that AppFixture builds: the table list, the column counts of the wide
 * contact and custom-field tables, seeded rows, defaults, key allocation and name order. The SQL
 * Server script is split into its CREATE TABLE blocks with a regular expression. Each block's
 * column lines are compared with what SQLite reports for the same table, after SQLite types are
 * mapped to their SQL Server forms. compareGbk is tested directly for a sign that is opposite when
 * the arguments are swapped, and again through ORDER BY Name.
 */
#include "platform/data/GbkCollation.h"
#include "tests/support/AppFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

// The fixture's database made from sql/sqlite.sql, and the GBK collation its name columns sort by.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void tablesAsBeforePreparation();
    void sqlServerScriptMatches();
    void sexSeededAndDefaults();
    void deletedKeyNotReused();
    void compareGbk_data();
    void compareGbk();
    void orderByNameUsesCollation();
};

static QStringList columns(const QSqlDatabase& db, const QString& table) {
    QStringList names;
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        names << q.value(1).toString();
    return names;
}

void TestSchema::tablesAsBeforePreparation() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QSqlDatabase db = fx.database();
    QStringList tables = db.tables();
    // sqlite_sequence is SQLite's own table of AUTOINCREMENT counters, not part of the schema.
    tables.removeAll(QStringLiteral("sqlite_sequence"));
    tables.sort();
    QCOMPARE(tables,
             QStringList({"Accessories", "AddressFieldCustom", "ContactGroup", "ContactManInfo", "CustomField", "Diary",
                          "MailCfg", "MobileArea", "Pic", "ReportList", "ReportType", "Sex", "SysParam", "UserInfo"}));
    const QStringList contact = columns(db, "ContactManInfo");
    QCOMPARE(contact.first(), QStringLiteral("ContactManID"));
    QVERIFY(contact.contains("CustomField20"));
    QVERIFY(!contact.contains("CustomField21"));
    // One key, 44 fixed fields and 20 custom fields.
    QCOMPARE(contact.size(), 1 + 44 + 20);
    const QStringList captions = columns(db, "CustomField");
    QCOMPARE(captions.size(), 1 + 20);
    QCOMPARE(captions.last(), QStringLiteral("FieldName20"));
    QCOMPARE(columns(db, "AddressFieldCustom").size(), 1 + 36);
}

// sql/mssql.sql declares the same tables and columns as the SQLite script, in the SQL Server types (any case).
void TestSchema::sqlServerScriptMatches() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QFile file(QStringLiteral(VM_SOURCE_DIR "/sql/mssql.sql"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(file.readAll());
    // Neither SQLite-only keyword may appear in the SQL Server script.
    QVERIFY(!script.contains("AUTOINCREMENT", Qt::CaseInsensitive));
    QVERIFY(!script.contains("COLLATE", Qt::CaseInsensitive));
    // A table is matched only as "CREATE TABLE name (", one column per line, then ");" and GO on
    // lines of their own; a table in any other layout is caught only by the table-list comparison.
    static const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+) \\((.*?)\\n\\);\\nGO\\n"),
                                           QRegularExpression::DotMatchesEverythingOption);
    QStringList tables;
    for (const auto& m : create.globalMatch(script)) {
        const QString table = m.captured(1);
        tables << table;
        QStringList declared;
        for (const QString& line : m.captured(2).split('\n', Qt::SkipEmptyParts)) {
            QString d = line.trimmed();
            if (d.endsWith(','))
                d.chop(1);
            // The column name is kept as written and the rest is lowercased, so the case of types
            // and keywords does not matter.
            declared << d.section(' ', 0, 0) + ' ' + d.section(' ', 1).toLower();
        }
        QStringList expected;
        QSqlQuery q(fx.database());
        QVERIFY(q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)));
        while (q.next()) {
            // The table_info fields read are 1 name, 2 type, 3 notnull, 4 default value and 5
            // primary key.
            QString type = q.value(2).toString().toLower();
            // A primary key column must be declared as an identity key; date and blob map to
            // datetime and image.
            if (q.value(5).toInt())
                type = "Int IDENTITY(1,1) PRIMARY KEY";
            else if (type == "date")
                type = "datetime";
            else if (type == "blob")
                type = "image";
            if (q.value(3).toInt())
                type += " NOT NULL";
            if (!q.value(4).isNull())
                type += " DEFAULT " + q.value(4).toString();
            expected << q.value(1).toString() + ' ' + type.toLower();
        }
        QCOMPARE(declared, expected);
    }
    QStringList sqliteTables = fx.database().tables();
    sqliteTables.removeAll(QStringLiteral("sqlite_sequence"));
    sqliteTables.sort();
    tables.sort();
    // Both scripts must define the same set of tables.
    QCOMPARE(tables, sqliteTables);
    QVERIFY(script.contains(QStringLiteral("INSERT INTO Sex (SexID, SexName) VALUES (1, N'男');\n"
                                           "INSERT INTO Sex (SexID, SexName) VALUES (2, N'女');\nGO")));
}

void TestSchema::sexSeededAndDefaults() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QSqlQuery q(fx.database());
    QVERIFY(q.exec("select SexID, SexName from Sex order by SexID"));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + q.value(1).toString();
    QCOMPARE(rows, QStringList({QStringLiteral("1男"), QStringLiteral("2女")}));
    // Only Name is given, so NewGroupID shows the column default: 0 and not null.
    QVERIFY(fx.exec(QStringLiteral("insert into AddressFieldCustom (Name) values ('姓名')")));
    QVERIFY(q.exec("select NewGroupID from AddressFieldCustom"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(!q.value(0).isNull());
}

void TestSchema::deletedKeyNotReused() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    // Keys 1 and 2 are used, 2 is deleted, and the next insert must still get 3.
    QVERIFY(fx.exec("insert into ContactManInfo (Name) values ('a'); insert into ContactManInfo (Name) values ('b');"
                    "delete from ContactManInfo where ContactManID = 2;"
                    "insert into ContactManInfo (Name) values ('c')"));
    QSqlQuery q(fx.database());
    QVERIFY(q.exec("select ContactManID from ContactManInfo where Name = 'c'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

// sign is the expected sign of compareGbk(a, b); the swapped call must give the opposite sign.
void TestSchema::compareGbk_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("letters fold") << "Abc"
                                  << "aBC" << 0;
    QTest::newRow("case ignored in order") << "apple"
                                           << "Banana" << -1;
    QTest::newRow("prefix first") << "ab"
                                  << "abc" << -1;
    QTest::newRow("empty first") << ""
                                 << "a" << -1;
    QTest::newRow("ascii before hanzi") << "zzz" << QStringLiteral("阿") << -1;
    QTest::newRow("pinyin li before wang") << QStringLiteral("李四") << QStringLiteral("王五") << -1;
    QTest::newRow("pinyin wang before zhang") << QStringLiteral("王五") << QStringLiteral("张三") << -1;
    QTest::newRow("same hanzi") << QStringLiteral("张三") << QStringLiteral("张三") << 0;
    // Case folding applies to single-byte letters only, not to the second byte of a double-byte
    // character.
    QTest::newRow("trail byte not folded") << QStringLiteral("丄") << QStringLiteral("乤") << -1;
}

void TestSchema::compareGbk() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    // compareGbk works on UTF-8 bytes, so both strings are encoded first.
    const int ab = vm::compareGbk(a.toUtf8(), b.toUtf8());
    const int ba = vm::compareGbk(b.toUtf8(), a.toUtf8());
    // Only the sign is checked, so the magnitude of the result may be anything.
    QCOMPARE((ab > 0) - (ab < 0), sign);
    QCOMPARE((ba > 0) - (ba < 0), -sign);
}

void TestSchema::orderByNameUsesCollation() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY(fx.exec(QStringLiteral("insert into ContactManInfo (Name) values ('张三');"
                                   "insert into ContactManInfo (Name) values ('bob');"
                                   "insert into ContactManInfo (Name) values ('李四');"
                                   "insert into ContactManInfo (Name) values ('Alice');"
                                   "insert into ContactManInfo (Name) values ('王五')")));
    QSqlQuery q(fx.database());
    // There is no COLLATE clause, so the case-insensitive order with ASCII ahead of hanzi must
    // come from the collation declared on the Name column.
    QVERIFY(q.exec("select Name from ContactManInfo order by Name"));
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    QCOMPARE(names,
             QStringList({"Alice", "bob", QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));
}

QTEST_GUILESS_MAIN(TestSchema)
#include "TestSchema.moc"
