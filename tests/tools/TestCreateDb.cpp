/*
 * Runs the database tool as a separate process through runTool and checks what it leaves behind.
 * It checks a new database with its seed rows, refusal to touch an existing file, no leftover file
 * when the script fails, and the counts and usage errors of the --sample option. Each check opens
 * the result on a named SQLite connection inside an inner block, so the handle and query are
 * destroyed before removeDatabase drops that name.
 */
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The database tool as the demo script runs it.
class TestCreateDb : public QObject {
    Q_OBJECT
private slots:
    void makesDatabaseAndRefusesExistingFile();
    void sampleOption_data();
    void sampleOption();
};

// Starts the tool at the build-time path CREATEDB_PATH and waits up to 30 seconds. A run that does
// not finish in time yields -1, which matches no expected exit code. Standard error is read only
// when the caller passes a buffer for it.
static int runTool(const QStringList& args, QByteArray* err = nullptr) {
    QProcess p;
    p.start(QStringLiteral(CREATEDB_PATH), args);
    if (!p.waitForFinished(30000))
        return -1;
    if (err)
        *err = p.readAllStandardError();
    return p.exitCode();
}

void TestCreateDb::makesDatabaseAndRefusesExistingFile() {
    QTemporaryDir dir;
    const QString file = dir.filePath("new.db");
    QCOMPARE(runTool({file}), 0);
    {
        // The block scope matters: db and q must be gone before removeDatabase, or Qt reports the
        // connection as still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("select count(*) from Sex"));
        QVERIFY(q.next());
        // Two rows in Sex show that the seed rows were written, not only the tables.
        QCOMPARE(q.value(0).toInt(), 2);
        // Without the collation registered, the name columns cannot be sorted: proof they carry it.
        QVERIFY(!q.exec("select Name from ContactManInfo order by Name"));
    }
    QSqlDatabase::removeDatabase("check");

    QByteArray err;
    // A second run on the same path must fail with exit code 1 and say the file already exists.
    QCOMPARE(runTool({file}, &err), 1);
    QVERIFY2(err.contains("already exists"), err.constData());

    // The optional second argument is a SQL script; this one has a valid first statement followed
    // by text that is not SQL, so the tool fails partway through.
    const QString bad = dir.filePath("bad.sql");
    QFile script(bad);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("create table T (a int); this is not sql;");
    script.close();
    QCOMPARE(runTool({dir.filePath("bad.db"), bad}, &err), 1);
    QVERIFY2(err.contains("syntax error"), err.constData());
    // The partly built database must not survive a failed script.
    QVERIFY(!QFile::exists(dir.filePath("bad.db")));
}

// A contacts value of -1 marks rows where the tool must refuse the options, so no database exists
// to count.
void TestCreateDb::sampleOption_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("contacts");
    QTest::newRow("sample of 25") << QStringList{"--sample", "25"} << 0 << 25;
    QTest::newRow("empty sample") << QStringList{"--sample", "0"} << 0 << 0;
    QTest::newRow("count missing") << QStringList{"--sample"} << 2 << -1;
    QTest::newRow("count negative") << QStringList{"--sample", "-3"} << 2 << -1;
    QTest::newRow("count not a number") << QStringList{"--sample", "many"} << 2 << -1;
}

void TestCreateDb::sampleOption() {
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(int, contacts);
    QTemporaryDir dir;
    const QString file = dir.filePath("sample.db");
    QByteArray err;
    QCOMPARE(runTool(options + QStringList{file}, &err), exitCode);
    // Every nonzero exit in this table is a usage error: a usage line on standard error and no
    // file created.
    if (exitCode != 0) {
        QVERIFY2(err.contains("usage:"), err.constData());
        QVERIFY(!QFile::exists(file));
        return;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sample");
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("select (select count(*) from ContactManInfo), (select count(*) from ContactGroup), "
                       "(select count(*) from Diary)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), contacts);
        // The ten groups and the one diary entry come with the sample whatever the contact count,
        // zero included.
        QCOMPARE(q.value(1).toInt(), 10);
        QCOMPARE(q.value(2).toInt(), 1);
    }
    QSqlDatabase::removeDatabase("sample");
}

QTEST_GUILESS_MAIN(TestCreateDb)
#include "TestCreateDb.moc"
