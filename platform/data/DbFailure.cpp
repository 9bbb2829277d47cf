/*
 * Turns a database failure, given as a SQLite result code, a driver code and the engine's message,
 * into one DbFailure kind and then into the DbError the program throws. classifyDbFailure tries
 * its clues from the most exact to the least: the numeric SQLite code, the driver code read as a
 * SQLite number, the driver code as an ODBC SQLSTATE, and last the message text. makeDbError
 * chains classification and plainDbFailureText, so only a recognised kind replaces the engine's
 * wording.
 */
#include "platform/data/DbFailure.h"

#include "platform/data/DataLog.h"

#include <sqlite3.h>

namespace vm {

namespace {

// Masking with 0xff reduces an extended result code to its primary one: 517 & 0xff is 5,
// SQLITE_BUSY, so every busy variant lands on Busy. Any code not named here, 0 included, gives
// Other, which the caller reads as "try the next clue".
DbFailure ofSqliteCode(int code) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbFailure::Busy;
    case SQLITE_FULL:
        return DbFailure::Full;
    case SQLITE_READONLY:
        return DbFailure::ReadOnly;
    case SQLITE_IOERR:
        return DbFailure::Io;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbFailure::Corrupt;
    case SQLITE_CANTOPEN:
        return DbFailure::CannotOpen;
    default:
        return DbFailure::Other;
    }
}

// One phrase and the kind it marks; phrases must stay lower-case because they are matched against
// the lower-cased message.
struct TextMark {
    const char* words;
    DbFailure failure;
};

// SQLite's own texts (where only the text came through a driver) and SQL Server's for the same failures.
constexpr TextMark TextMarks[] = {
    {"database is locked", DbFailure::Busy},
    {"database table is locked", DbFailure::Busy},
    {"database schema is locked", DbFailure::Busy},
    {"lock request time out", DbFailure::Busy},
    {"deadlocked on lock", DbFailure::Busy},
    {"database or disk is full", DbFailure::Full},
    {"could not allocate space", DbFailure::Full},
    {"transaction log for database", DbFailure::Full},
    {"readonly database", DbFailure::ReadOnly},
    {"database is read-only", DbFailure::ReadOnly},
    {"disk i/o error", DbFailure::Io},
    {"database disk image is malformed", DbFailure::Corrupt},
    {"file is not a database", DbFailure::Corrupt},
    {"unable to open database file", DbFailure::CannotOpen},
};

} // namespace

DbFailure classifyDbFailure(int sqliteCode, const QString& nativeCode, const QString& text) {
    if (const DbFailure byCode = ofSqliteCode(sqliteCode); byCode != DbFailure::Other)
        return byCode;
    // A driver that passes SQLite's number as text, such as "5", is classified like the numeric
    // code; text that is not a whole number, an SQLSTATE like HYT00 included, skips this step.
    bool isNumber = false;
    const int number = nativeCode.toInt(&isNumber);
    if (isNumber) {
        if (const DbFailure byCode = ofSqliteCode(number); byCode != DbFailure::Other)
            return byCode;
    }
    const QString state = nativeCode.trimmed().toUpper();
    // ODBC: a time-out on a statement is a lock held elsewhere far more often than a slow disk.
    if (state == QLatin1String("HYT00") || state == QLatin1String("HYT01"))
        return DbFailure::Busy;
    // These SQLSTATEs are ODBC's connection class 08: a dropped link, or a connection that could
    // not be made or was refused.
    if (state == QLatin1String("08S01") || state == QLatin1String("08001") || state == QLatin1String("08004"))
        return DbFailure::CannotOpen;
    const QString lower = text.toLower();
    // Substring match on the lower-cased text; the first phrase in table order wins, and no match
    // leaves Other.
    for (const TextMark& mark : TextMarks) {
        if (lower.contains(QLatin1String(mark.words)))
            return mark.failure;
    }
    return DbFailure::Other;
}

QString plainDbFailureText(DbFailure failure) {
    switch (failure) {
    case DbFailure::Busy:
        return QStringLiteral("数据库正被其他用户或程序占用（已锁定），本次操作没有完成。"
                              "请稍候再试；若一直如此，请等其他工作站完成正在进行的操作（如导入、恢复）。");
    case DbFailure::Full:
        return QStringLiteral(
            "数据库所在的磁盘已满，本次操作没有写入。请清理磁盘空间（或请管理员扩大数据库的空间）后再试。");
    case DbFailure::ReadOnly:
        return QStringLiteral("数据库是只读的，无法写入。请检查数据库文件和它所在文件夹的写入权限，"
                              "或请管理员取消数据库的只读设置。");
    case DbFailure::Io:
        return QStringLiteral(
            "读写数据库文件时出错（磁盘或网络读写失败），本次操作没有完成。请检查磁盘和网络连接后再试。");
    case DbFailure::Corrupt:
        return QStringLiteral("数据库文件已损坏，或不是本系统的数据库。请从备份恢复数据库，或与管理员联系。");
    case DbFailure::CannotOpen:
        return QStringLiteral("无法打开或连接数据库（文件不存在、没有访问权限，或数据库服务器无法连接）。"
                              "请检查数据库的位置和连接设置。");
    case DbFailure::Other:
        break;
    }
    return QString();
}

DbError makeDbError(int sqliteCode, const QString& nativeCode, const QString& text) {
    const QString plain = plainDbFailureText(classifyDbFailure(sqliteCode, nativeCode, text));
    // An unrecognised failure keeps the engine's words as its message, with empty details.
    if (plain.isEmpty())
        return DbError(text);
    // A recognised failure is logged because its engine words now survive only in details and in
    // this log line.
    qCWarning(lcData).noquote() << "database error:" << text;
    return DbError(plain, text);
}

} // namespace vm
