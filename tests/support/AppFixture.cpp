/*
 * Builds a throwaway test environment in steps: a temporary folder, a database created there from
 * the schema script, a named QSQLITE connection to it, and the GBK collation on that connection.
 * Any failing step stores its message in m_error and returns early, leaving m_valid false. The
 * destructor closes and unregisters the connection before the folder goes.
 */
#include "tests/support/AppFixture.h"

#include "platform/data/GbkCollation.h"
#include "platform/data/SqliteScript.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace vm::test {

AppFixture::AppFixture()
    : m_connectionName(QStringLiteral("vm-fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    if (!m_dir.isValid()) {
        m_error = m_dir.errorString();
        return;
    }
    const QByteArray script = schemaScript();
    if (script.isEmpty()) {
        m_error = QStringLiteral("cannot read sql/sqlite.sql");
        return;
    }
    if (!createSqliteDatabase(databasePath(), script, &m_error))
        return;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(databasePath());
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    // m_valid becomes true only here, and only if the collation registers.
    m_valid = registerGbkCollation(db, &m_error);
}

AppFixture::~AppFixture() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QString AppFixture::appPath() const {
    return m_dir.path() + QLatin1Char('/');
}

QString AppFixture::databasePath() const {
    return appPath() + QStringLiteral("VmAddress.db");
}

QString AppFixture::connectionString() const {
    return QStringLiteral("Provider=SQLite;Data Source=") + databasePath();
}

QSqlDatabase AppFixture::database() const {
    return QSqlDatabase::database(m_connectionName, false);
}

bool AppFixture::exec(const QString& statements) {
    return runSqliteScript(database(), statements.toUtf8(), &m_error);
}

// Rows (1,'x') and (2,NULL) give "1:x|2:<null>". A query with no rows gives an empty string.
QString AppFixture::dump(const QString& sql) const {
    QSqlQuery q(database());
    if (!q.exec(sql))
        return QStringLiteral("error: ") + q.lastError().text();
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << cells.join(QLatin1Char(':'));
    }
    return rows.join(QLatin1Char('|'));
}

QByteArray AppFixture::schemaScript() {
    QFile file(QStringLiteral(VM_SOURCE_DIR "/sql/sqlite.sql"));
    // An unreadable file yields an empty array, which the constructor reports as a failure; an
    // empty file does too.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vm::test
