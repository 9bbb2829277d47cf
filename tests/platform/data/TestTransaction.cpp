/*
 * Tests vm::Transaction on a vm::Connection. Statements made inside a Transaction stay only when
 * commit() is called, and vanish when the scope ends through a DbError, another exception or a
 * plain exit. Beginning one fails with DbError when the caller already has a transaction open or
 * the connection is closed. init gives every test a fresh fixture database and an open connection
 * to it, and cleanup drops them again.
 */
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "platform/data/Transaction.h"
#include "tests/support/AppFixture.h"

#include <QTest>

#include <stdexcept>

// Several statements written as one: kept together on commit, gone together however else the scope ends.
class TestTransaction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        m_fx = std::make_unique<vm::test::AppFixture>();
        QVERIFY2(m_fx->isValid(), qPrintable(m_fx->error()));
        m_conn = std::make_unique<vm::Connection>();
        m_conn->setConnectionString(m_fx->connectionString());
        m_conn->open();
    }
    void cleanup() {
        // The connection goes before the fixture whose database it has open.
        m_conn.reset();
        m_fx.reset();
    }

    void scopeEnds_data() {
        // 0 commits, 1 fails on a missing table, 2 throws a non-database exception, 3 just leaves
        // the scope.
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("rows");
        QTest::newRow("committed") << 0 << "A:1|B:2";
        QTest::newRow("database error") << 1 << "";
        QTest::newRow("other exception") << 2 << "";
        QTest::newRow("left without commit") << 3 << "";
    }
    void scopeEnds() {
        QFETCH(int, ending);
        QFETCH(QString, rows);
        // Both kinds of exception derive from std::exception and are swallowed here, so the check
        // below sees what the Transaction's destructor left.
        try {
            vm::Transaction t(*m_conn);
            m_conn->execute("insert into SysParam values ('A', '1')");
            m_conn->execute("insert into SysParam values ('B', '2')");
            if (ending == 1)
                m_conn->execute("insert into NoSuchTable values (1)");
            if (ending == 2)
                throw std::logic_error("not a database error");
            if (ending == 0)
                t.commit();
        } catch (const std::exception&) {
        }
        // dump joins the fields of a row with ':' and the rows with '|'; after any ending but a
        // commit, both inserts are gone.
        QCOMPARE(m_fx->dump("select ParamName, ParamValue from SysParam order by ParamName"), rows);
        // Nothing is left open: another transaction begins.
        vm::Transaction next(*m_conn);
        next.commit();
    }

    void beginFailsAndWritesNothing() {
        m_conn->execute("BEGIN");
        m_conn->execute("insert into SysParam values ('A', '1')");
        // The caller's BEGIN is still open, so the constructor throws instead of nesting.
        QVERIFY_THROWS_EXCEPTION(vm::DbError, vm::Transaction{*m_conn});
        // The outer transaction is the caller's and stays open.
        m_conn->execute("COMMIT");
        // Committing the caller's transaction keeps the insert made before the failed begin.
        QCOMPARE(m_fx->dump("select ParamName from SysParam"), QStringLiteral("A"));

        m_conn->close();
        // A closed connection also makes the constructor throw DbError.
        QVERIFY_THROWS_EXCEPTION(vm::DbError, vm::Transaction{*m_conn});
    }

private:
    std::unique_ptr<vm::test::AppFixture> m_fx;
    std::unique_ptr<vm::Connection> m_conn;
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "TestTransaction.moc"
