#include "client/core/ContactStatements.h"
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "tests/support/AppFixture.h"

#include <QTest>

// Contacts without PY get the initials of their names in one pass; others are left alone.
class TestFillPinyin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsOnlyTheMissing() {
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec("Insert into ContactManInfo (Name, PY) values ('张三', NULL);"
                        "Insert into ContactManInfo (Name, PY) values ('李四', 'KEEP');"
                        "Insert into ContactManInfo (Name, PY) values ('王 五', '');"
                        "Insert into ContactManInfo (Name, PY) values (NULL, NULL);"
                        "Insert into ContactManInfo (Name, PY) values ('Abc', '')"));
        vm::Connection connection;
        connection.setConnectionString(fx.connectionString());
        connection.open();
        client::FillMissingPinyin(connection);
        QCOMPARE(fx.dump("select ContactManID, coalesce(PY, '<null>') from ContactManInfo order by ContactManID"),
                 QStringLiteral("1:ZS|2:KEEP|3:W W|4:|5:Abc"));
        // Nothing left to fill: a second pass changes nothing.
        client::FillMissingPinyin(connection);
        QCOMPARE(fx.dump("select count(*) from ContactManInfo where PY is null"), QStringLiteral("0"));
    }

    // A row the database refuses stops the pass; the rows before it keep their PY and the error reaches the caller.
    void aRefusedRowStopsThePass() {
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec("Insert into ContactManInfo (Name) values ('张三');"
                        "Insert into ContactManInfo (Name) values ('李四');"
                        "Insert into ContactManInfo (Name) values ('王五');"
                        "Insert into ContactManInfo (Name) values ('赵六');"
                        "create trigger refuse before update on ContactManInfo when new.ContactManID = 3 "
                        "begin select raise(abort, 'refused'); end"));
        vm::Connection connection;
        connection.setConnectionString(fx.connectionString());
        connection.open();
        QVERIFY_THROWS_EXCEPTION(vm::DbError, client::FillMissingPinyin(connection));
        QCOMPARE(fx.dump("select coalesce(PY, '<null>') from ContactManInfo order by ContactManID"),
                 QStringLiteral("ZS|LS|<null>|<null>"));
    }
};

QTEST_GUILESS_MAIN(TestFillPinyin)
#include "TestFillPinyin.moc"
