/*
 * Gives each test its own SQLite file in a temporary folder, reached through a Qt connection with
 * a name no other instance uses, with the ContactGroup and ContactManInfo tables already made.
 * Tests seed rows with group and contact, which bind their values through exec. They then read
 * each table back as one string through groups and contacts and compare it with the expected text.
 * The connection lives as long as the object, and the folder and file go with it.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

// A fresh SQLite database with the group and contact tables, for one test.
class GroupTestDb {
public:
    GroupTestDb() {
        // The counter gives every instance its own connection name (groups_1, groups_2, ...), so
        // two databases alive at once don't replace each other in Qt's connection registry.
        static int serial = 0;
        m_name = QStringLiteral("groups_%1").arg(++serial);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        // m_dir is built before this body runs, so the file lands in this instance's own temporary
        // folder.
        db.setDatabaseName(m_dir.filePath(QStringLiteral("test.db")));
        db.open();
        exec("CREATE TABLE ContactGroup (GroupID INTEGER PRIMARY KEY AUTOINCREMENT, GroupName VarChar(50), "
             "ParentGroupID Int, SortNum Int)");
        exec("CREATE TABLE ContactManInfo (ContactManID INTEGER PRIMARY KEY AUTOINCREMENT, Name VarChar(50), "
             "CorpName VarChar(120), GroupID Int, BirthDay DateTime)");
    }
    ~GroupTestDb() {
        { QSqlDatabase::database(m_name).close(); }
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }

    void exec(const char* sql, const QVariantList& values = {}) {
        QSqlQuery query(db());
        query.prepare(QString::fromUtf8(sql));
        for (const QVariant& v : values) {
            query.addBindValue(v);
        }
        // A statement that fails stops the running test with the driver's error text.
        if (!query.exec()) {
            QFAIL(qPrintable(query.lastError().text()));
        }
    }
    void group(int id, const QString& name, int parent, int sortNum) {
        exec("Insert into ContactGroup (GroupID, GroupName, ParentGroupID, SortNum) values (?, ?, ?, ?)",
             {id, name, parent, sortNum});
    }
    void contact(const QString& name, int groupId) {
        exec("Insert into ContactManInfo (Name, GroupID) values (?, ?)", {name, groupId});
    }
    // "GroupID:GroupName:ParentGroupID:SortNum" of every group by GroupID, joined by blanks.
    QString groups() {
        QSqlQuery query(QStringLiteral("Select * from ContactGroup Order By GroupID"), db());
        QStringList rows;
        while (query.next()) {
            // A group added as group(3, "Work", 0, 2) reads back as 3:Work:0:2; a NULL
            // ParentGroupID or SortNum reads back as 0 through toInt.
            rows << QStringLiteral("%1:%2:%3:%4")
                        .arg(query.value(0).toInt())
                        .arg(query.value(1).toString())
                        .arg(query.value(2).toInt())
                        .arg(query.value(3).toInt());
        }
        return rows.join(QLatin1Char(' '));
    }
    // Names of the contacts, by ContactManID.
    QString contacts() {
        QSqlQuery query(QStringLiteral("Select Name from ContactManInfo Order By ContactManID"), db());
        QStringList names;
        while (query.next()) {
            names << query.value(0).toString();
        }
        return names.join(QLatin1Char(' '));
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
};
