/*
 * Copies, restores and checks SQLite database files. copyDatabase creates an empty temporary file
 * with the wanted mode beside the target, copies every page into it through two raw handles, then
 * puts it in the target's place. The temporary file is removed on failure. restoreDatabase copies
 * the pages straight into the live file. checkHeader reads fields of the fixed 100-byte header.
 * checkDatabase opens the file read-only under a uniquely named Qt connection, runs the integrity
 * check and looks for the tables.
 */
#include "platform/data/SqliteBackup.h"

#include "platform/data/DbError.h"
#include "platform/data/DbFailure.h"
#include "platform/data/GbkCollation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace vm::SqliteBackup {

namespace {

// One raw handle, closed on every path.
class Handle {
public:
    Handle(const QString& file, int flags) {
        const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory");
            // A handle can exist even when opening fails; it is closed here because the destructor
            // does not run when the constructor throws.
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(QStringLiteral("无法打开数据库文件 %1 (%2)").arg(QDir::toNativeSeparators(file), reason));
        }
    }
    ~Handle() { sqlite3_close(m_db); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Copies every page of source into destination in one step, waiting for locks up to the time-out.
void copyPages(sqlite3* destination, sqlite3* source, int busyTimeoutMs) {
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    if (!backup)
        throw makeDbError(sqlite3_extended_errcode(destination), QString(),
                          QString::fromUtf8(sqlite3_errmsg(destination)));
    QElapsedTimer waited;
    waited.start();
    int rc = SQLITE_OK;
    for (;;) {
        // -1 copies all remaining pages in one step; while busy or locked it retries every 20 ms
        // until the time-out has passed.
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited.elapsed() < busyTimeoutMs) {
            QThread::msleep(20);
            continue;
        }
        break;
    }
    // Finishing releases the backup object on every path; the step's code decides what is thrown.
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw DbError(QStringLiteral("数据库正忙，等待超时"));
    if (rc != SQLITE_DONE)
        throw makeDbError(rc, QString(), QString::fromUtf8(sqlite3_errstr(rc)));
}

mode_t modeOf(QFile::Permissions permissions) {
    // Each Qt permission maps to its POSIX mode bit, e.g. owner read and write plus group read
    // give 0640.
    const std::pair<QFile::Permission, mode_t> bits[] = {
        {QFile::ReadOwner, 0400}, {QFile::WriteOwner, 0200}, {QFile::ExeOwner, 0100},
        {QFile::ReadGroup, 0040}, {QFile::WriteGroup, 0020}, {QFile::ExeGroup, 0010},
        {QFile::ReadOther, 0004}, {QFile::WriteOther, 0002}, {QFile::ExeOther, 0001}};
    mode_t mode = 0;
    for (const auto& [permission, bit] : bits) {
        if (permissions.testFlag(permission))
            mode |= bit;
    }
    return mode;
}

// An empty file, made with `mode` (less the umask) and never anything more open; SQLite then writes into it and
// gives its journal the same mode. Not through a link, never over a file that exists.
void createEmpty(const QString& file, mode_t mode) {
    // O_EXCL fails when the name exists and O_NOFOLLOW refuses a symbolic link, so no existing
    // file is ever opened; the descriptor is only closed, and SQLite reopens the file by name.
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        throw DbError(QStringLiteral("无法写入文件 %1 (%2)")
                          .arg(QDir::toNativeSeparators(file), QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
}

quint32 bigEndian(const QByteArray& bytes, int at, int length) {
    quint32 value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    return value;
}

} // namespace

QFile::Permissions copyPermissions(const QString& live) {
    constexpr QFile::Permissions shared = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    return QFile::ReadOwner | QFile::WriteOwner | (QFile::permissions(live) & shared);
}

void copyDatabase(const QString& source, const QString& target, int busyTimeoutMs) {
    copyDatabase(source, target, copyPermissions(source), busyTimeoutMs);
}

void copyDatabase(const QString& source, const QString& target, QFile::Permissions permissions, int busyTimeoutMs) {
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("找不到数据库文件 %1").arg(QDir::toNativeSeparators(source)));
    const QFileInfo targetInfo(target);
    // A leading dot hides the file, the target's folder keeps the rename within one file system,
    // and a fresh UUID keeps concurrent copies apart.
    const QString temporary = targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                              QLatin1Char('.') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp");
    createEmpty(temporary, modeOf(permissions));
    try {
        Handle from(source, SQLITE_OPEN_READONLY);
        // The time-out lets SQLite itself wait for writers on the source; copyPages loops around
        // the step as well.
        sqlite3_busy_timeout(from.get(), busyTimeoutMs);
        {
            // Its scope closes the destination before the file is renamed.
            Handle to(temporary, SQLITE_OPEN_READWRITE);
            copyPages(to.get(), from.get(), busyTimeoutMs);
        }
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
    // rename() does not replace; the old target goes only once the new copy is whole.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temporary);
        throw DbError(QStringLiteral("无法替换文件 %1").arg(QDir::toNativeSeparators(target)));
    }
    if (!QFile::rename(temporary, target)) {
        QFile::remove(temporary);
        throw DbError(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(target)));
    }
}

QString checkHeader(const QByteArray& head, qint64 size) {
    static const QByteArray magic("SQLite format 3\0", 16);
    if (head.size() < HeaderSize || !head.startsWith(magic))
        return QStringLiteral("不是SQLite数据库文件");
    const quint32 stated = bigEndian(head, 16, 2);
    // A stored value of 1 stands for 65536, which two bytes cannot hold.
    const qint64 pageSize = stated == 1 ? 65536 : stated;
    // A power of two from 512 to 65536.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("数据库头中的页大小无效");
    const qint64 pages = bigEndian(head, 28, 4);
    // The page count holds only when the change counter and the "version valid for" number agree (SQLite before
    // 3.7.0 left it as it was); without it the file holds whole pages.
    const bool countHolds = pages > 0 && bigEndian(head, 24, 4) == bigEndian(head, 92, 4);
    // E.g. page size 4096 and 10 pages need exactly 40960 bytes; without a valid count, 12288
    // passes and 12300 does not.
    if (countHolds ? size != pages * pageSize : (size <= 0 || size % pageSize != 0))
        return QStringLiteral("文件大小与数据库头所述不符");
    return {};
}

QString checkDatabase(const QString& file, const QStringList& tables) {
    if (!QFileInfo(file).isFile())
        return QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(file));
    // A unique connection name keeps this check apart from other connections; db leaves its scope
    // before removeDatabase, which must only see no instance still in use.
    const QString name = QStringLiteral("vm_check_") + QUuid::createUuid().toString(QUuid::Id128);
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            reason = db.lastError().text();
        } else {
            // Indexes on the GBK columns are checked through the collation.
            registerGbkCollation(db);
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA integrity_check")) || !query.next()) {
                reason = QStringLiteral("不是数据库文件");
            } else if (query.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("数据库文件已损坏");
            } else {
                query.finish();
                QStringList present;
                if (query.exec(QStringLiteral("Select name from sqlite_master Where type='table'"))) {
                    while (query.next())
                        present << query.value(0).toString().toLower();
                }
                // Names compare lower-cased, so a table matches whatever case it was created with.
                for (const QString& table : tables) {
                    if (!present.contains(table.toLower())) {
                        reason = QStringLiteral("不是本系统的数据库（缺少表 %1）").arg(table);
                        break;
                    }
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return reason;
}

void restoreDatabase(const QString& source, const QString& live, int busyTimeoutMs) {
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("找不到文件 %1").arg(QDir::toNativeSeparators(source)));
    Handle from(source, SQLITE_OPEN_READONLY);
    Handle to(live, SQLITE_OPEN_READWRITE);
    // Here the time-out is set on the destination, whose other connections hold the locks the
    // single write transaction must wait for.
    sqlite3_busy_timeout(to.get(), busyTimeoutMs);
    copyPages(to.get(), from.get(), busyTimeoutMs);
}

} // namespace vm::SqliteBackup
