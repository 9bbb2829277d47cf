/*
 * Opens the AppFixture's database through a vm::Connection on construction and offers helpers that
 * fill and read back the ContactGroup and ContactManInfo tables. Inserts go through exec, which
 * prepares the statement, binds values in order and fails the running test on error. groups and
 * contacts turn table contents into compact strings, so one QCOMPARE can check a whole table, and
 * addGroups reads the same format that groups writes.
 */
#pragma once

#include "platform/data/Connection.h"
#include "tests/support/AppFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QVariant>

// The test fixture's database with helpers to fill and read the group and contact tables.
class GroupTestDb {
public:
    GroupTestDb() {
        // On failure QVERIFY2 returns from the constructor, so the connection is left unopened.
        QVERIFY2(m_fixture.isValid(), qPrintable(m_fixture.error()));
        m_connection.setConnectionString(m_fixture.connectionString());
        m_connection.open();
    }

    vm::Connection& connection() { return m_connection; }
    QSqlDatabase db() const { return m_connection.database(); }
    const vm::test::AppFixture& fixture() const { return m_fixture; }

    // Placeholders are positional "?" marks, bound in the order of values.
    void exec(const char* sql, const QVariantList& values = {}) {
        QSqlQuery query(db());
        query.prepare(QString::fromUtf8(sql));
        for (const QVariant& v : values) {
            query.addBindValue(v);
        }
        if (!query.exec()) {
            // QFAIL returns only from exec, so the caller keeps running; check
            // QTest::currentTestFailed() when a later step depends on the insert.
            QFAIL(qPrintable(query.lastError().text()));
        }
    }
    void group(int id, const QString& name, int parent, int sortNum) {
        exec("Insert into ContactGroup (GroupID, GroupName, ParentGroupID, SortNum) values (?, ?, ?, ?)",
             {id, name, parent, sortNum});
    }
    // Groups written as groups() gives them: "GroupID:GroupName:ParentGroupID:SortNum", joined by blanks.
    void addGroups(const QString& rows) {
        for (const QString& row : rows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList parts = row.split(QLatin1Char(':'));
            // A row with another count of fields fails the test and returns from addGroups at that
            // row.
            QVERIFY2(parts.size() == 4, qPrintable(row));
            // toInt yields 0 for text that is not a number, so "1:A:x:2" inserts parent 0.
            group(parts[0].toInt(), parts[1], parts[2].toInt(), parts[3].toInt());
        }
    }
    void contact(const QString& name, int groupId) {
        exec("Insert into ContactManInfo (Name, GroupID) values (?, ?)", {name, groupId});
    }
    // "GroupID:GroupName:ParentGroupID:SortNum" of every group by GroupID, joined by blanks.
    QString groups() {
        // Columns are read by position, so the first four must be GroupID, GroupName,
        // ParentGroupID and SortNum in that order.
        QSqlQuery query(QStringLiteral("Select * from ContactGroup Order By GroupID"), db());
        QStringList rows;
        while (query.next()) {
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toString())
                        .arg(query.value(2).toInt())
                        .arg(query.value(3).toInt());
        }
        // group(1, "Friends", 0, 5) reads back as "1:Friends:0:5"; a name holding a blank or a
        // colon cannot pass back through addGroups.
        return rows.join(QLatin1Char(' '));
    }
    // Names of the contacts, by ContactManID.
    QString contacts() {
        QSqlQuery query(QStringLiteral("Select Name from ContactManInfo Order By ContactManID"), db());
        QStringList names;
        while (query.next()) {
            names << query.value(0).toString();
        }
        // Names are joined by single blanks, so a name holding a blank reads as two.
        return names.join(QLatin1Char(' '));
    }

private:
    vm::test::AppFixture m_fixture;
    vm::Connection m_connection;
};
