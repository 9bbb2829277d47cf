/*
 * Runs a SQL script of several statements through the raw SQLite handle behind a Qt connection,
 * and builds a new database file from such a script. createSqliteDatabase opens its own uniquely
 * named QSQLITE connection, registers the GBK collation, then passes the connection to
 * runSqliteScript. If any step fails, the half-made file is removed. Errors go to the optional
 * error string.
 */
#include "platform/data/SqliteScript.h"

#include "platform/data/GbkCollation.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

namespace vm {

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

bool runSqliteScript(const QSqlDatabase& db, const QByteArray& script, QString* error) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The handle's type name is checked before the cast below, so a connection from another driver
    // is refused rather than misread.
    if (!db.isOpen() || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        setError(error, QStringLiteral("not an open SQLite connection"));
        return false;
    }
    sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.data());
    char* message = nullptr;
    if (sqlite3_exec(sqlite, script.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        setError(error, QString::fromUtf8(message ? message : sqlite3_errmsg(sqlite)));
        // sqlite3_free accepts null, so this is correct whether or not sqlite3_exec filled in
        // message.
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool createSqliteDatabase(const QString& fileName, const QByteArray& script, QString* error) {
    if (QFileInfo::exists(fileName)) {
        setError(error, QStringLiteral("%1 already exists").arg(fileName));
        return false;
    }
    // A fresh UUID in the connection name keeps it from replacing any other named connection.
    const QString name = QStringLiteral("vm-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(fileName);
        if (!db.open())
            setError(error, db.lastError().text());
        else
            ok = registerGbkCollation(db, error) && runSqliteScript(db, script, error);
        db.close();
    }
    // db has left its scope by now, as Qt requires before a connection is removed.
    QSqlDatabase::removeDatabase(name);
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

} // namespace vm
