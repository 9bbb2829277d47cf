/*
 * Tests the connection layer: parsing the semicolon-separated connection string, translating it
 * into a FreeTDS ODBC string, open failures, real FreeTDS logins against a local fake server, the
 * SQLite engine, reused prepared statements, and how engine errors are sorted into failure kinds.
 * FakeSqlServer runs on its own thread so that a blocking open on the test thread has something to
 * talk to. It hands back the fields of the login it decoded, and with a delay it completes the
 * login and slows one statement. The SQLite tests reach into the driver's raw handle to count
 * prepared statements and to hold locks from a second connection.
 */
#include "platform/data/Connection.h"
#include "platform/data/ConnectionString.h"
#include "platform/data/DbError.h"
#include "platform/data/DbFailure.h"
#include "tests/support/AppFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <future>
#include <sqlite3.h>
#include <thread>

namespace {

// The user, password and database names as the fake server decoded them from the login packet.
struct Login {
    QString user;
    QString password;
    QString database;
};

// Plays a SQL Server for one connection on loopback: answers the pre-login without encryption and reads what the
// login carries. Given a delay it also takes the login and answers every statement with "done", the one holding
// "TEXTSIZE" only after the delay. Runs on a thread of its own because connecting blocks the test's thread.
class FakeSqlServer {
public:
    // A negative delay means the server only reads the login and never answers it. The promise is
    // moved into the thread and fulfilled once the listener is bound, so port() blocks until a
    // client can connect.
    explicit FakeSqlServer(int statementDelayMs = -1) : m_delayMs(statementDelayMs) {
        std::promise<quint16> port;
        m_port = port.get_future();
        m_thread = std::thread([this, p = std::move(port)]() mutable { serve(p); });
    }
    ~FakeSqlServer() { finish(); }
    // Can be called only once, because std::future::get leaves the future without a value.
    quint16 port() { return m_port.get(); }
    // Joining the thread first makes the fields it wrote visible here, and means the client's
    // connection attempt has already ended.
    Login login() {
        finish();
        return m_login;
    }

private:
    void finish() {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Listens on any free loopback port and waits up to 10 seconds for one connection. Returning
    // from this function destroys the listener and its socket, and that closes the connection.
    void serve(std::promise<quint16>& port) {
        QTcpServer listener;
        listener.listen(QHostAddress::LocalHost);
        port.set_value(listener.serverPort());
        if (!listener.waitForNewConnection(10000))
            return;
        QTcpSocket* s = listener.nextPendingConnection();
        quint8 type = 0;
        QByteArray body = packet(s, &type);
        // The pre-login is optional. When it comes first it is answered, and the next packet must
        // then be the login.
        if (type == 0x12) {
            // VERSION and ENCRYPTION (2: not supported), then the terminator; offsets count from the payload.
            send(s, QByteArray::fromHex("00000b0006"
                                        "0100110001"
                                        "ff"
                                        "0e0007d00000"
                                        "02"));
            body = packet(s, &type);
        }
        // The fields read below include a four-byte offset-and-length pair at 68, so anything
        // shorter than that, or a packet that is not a login, ends the session.
        if (type != 0x10 || body.size() <= 72)
            return;
        m_login.user = text(body, 40, false);
        m_login.password = text(body, 44, true);
        m_login.database = text(body, 68, false);
        // Without a delay the login is never acknowledged, so the client's open fails once the
        // connection closes.
        if (m_delayMs < 0)
            return;
        // LOGINACK: interface 1, TDS 7.4, program name "fake", version; then DONE.
        const QByteArray done = QByteArray::fromHex("fd"
                                                    "0000"
                                                    "0000"
                                                    "0000000000000000");
        const QByteArray ack = QByteArray::fromHex("01"
                                                   "74000004"
                                                   "04") +
                               QByteArray("f\0a\0k\0e\0", 8) + QByteArray::fromHex("0e0007d0");
        send(s, QByteArray::fromHex("ad") + char(ack.size()) + char(0) + ack + done);
        // Every statement is answered with the same DONE token until the client closes the
        // connection or stays silent for 5 seconds.
        for (;;) {
            body = packet(s, &type);
            if (!type)
                return;
            // Statement text arrives as UTF-16LE, so the word is matched with a zero byte after
            // each letter.
            if (body.contains(QByteArray("T\0E\0X\0T\0S\0I\0Z\0E\0", 16)))
                QThread::msleep(m_delayMs);
            send(s, done);
        }
    }
    // Prefixes an 8-byte header whose bytes 2 and 3 hold the big-endian total length, header
    // included. For example, 13 bytes of data give 21, written as 0x00 0x15. The data must stay
    // under 65528 bytes to fit in two bytes.
    static void send(QTcpSocket* s, const QByteArray& data) {
        QByteArray reply = QByteArray::fromHex("0401");
        reply += char((8 + data.size()) >> 8);
        reply += char((8 + data.size()) & 0xff);
        reply += QByteArray::fromHex("00000100") + data;
        s->write(reply);
        s->waitForBytesWritten(5000);
    }
    // One packet's body; *type is 0 when none came.
    static QByteArray packet(QTcpSocket* s, quint8* type) {
        *type = 0;
        QByteArray data;
        // Reads until n bytes have gathered, waiting up to 5 seconds each time nothing is
        // buffered. It returns false when the peer goes quiet or closes first.
        auto need = [&](qsizetype n) {
            while (data.size() < n && (s->bytesAvailable() || s->waitForReadyRead(5000)))
                data += s->read(n - data.size());
            return data.size() >= n;
        };
        if (!need(8))
            return {};
        // The length counts the header too, so the body is whatever follows the first 8 bytes.
        // Only one packet is read, so a message spread over several packets yields only its first
        // part.
        const int length = qFromBigEndian<quint16>(data.constData() + 2);
        if (!need(length))
            return {};
        *type = quint8(data[0]);
        return data.mid(8, length - 8);
    }
    // A UCS-2 text the login points at; the password's bytes are nibble-swapped and xor-ed with 0xA5.
    static QString text(const QByteArray& body, int at, bool scrambled) {
        // Offsets in the login are little-endian 16-bit values counted from the start of the body,
        // and the length is in characters, so it is doubled to get bytes.
        const int offset = qFromLittleEndian<quint16>(body.constData() + at);
        const int chars = qFromLittleEndian<quint16>(body.constData() + at + 2);
        QByteArray bytes = body.mid(offset, chars * 2);
        // Undoes the client's scrambling by XOR first, then swapping nibbles. For example, 0xB3
        // XOR 0xA5 is 0x16, and swapping its nibbles gives 0x61, the letter a.
        if (scrambled) {
            for (char& c : bytes) {
                const quint8 x = quint8(c) ^ 0xA5;
                c = char(quint8((x << 4) | (x >> 4)));
            }
        }
        // An odd trailing byte, or a field cut short by the body's end, gives only the whole
        // characters that are present.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    int m_delayMs;
    // Fulfilled by the server thread once it listens.
    std::future<quint16> m_port;
    std::thread m_thread;
    // Written only by the server thread; read only after the join in login().
    Login m_login;
};

} // namespace

// The OLE DB-style string, its translation for FreeTDS, and how connecting fails.
class TestConnection : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void malformed_data();
    void malformed();
    void odbcString_data();
    void odbcString();
    void openFails_data();
    void openFails();
    void sqlServerUnreachable_data();
    void sqlServerUnreachable();
    void sqlServerLogin_data();
    void sqlServerLogin();
    void slowStatementOutlastsLoginTimeout();
    void sqliteOpens();
    void keptStatements();
    void failureKinds_data();
    void failureKinds();
    void sqliteFailuresInPlainWords_data();
    void sqliteFailuresInPlainWords();
};

// The rows cover quoted values that keep their semicolons, case-insensitive names, blanks around
// names and values that are trimmed, and quotes doubled or mixed inside a value. They also check
// that value falls back to its default only when the name is missing entirely.
void TestConnection::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    const QString server = QStringLiteral("Provider=SQLOLEDB.1;Password=\"a;b\";Persist Security Info=True;"
                                          "User ID=sa;Initial Catalog=VmAddress;Data Source=db1\\SQL2005");
    QTest::newRow("quoted value keeps ;") << server << "Password"
                                          << "a;b";
    QTest::newRow("name ignores case") << server << "user id"
                                       << "sa";
    QTest::newRow("backslash kept") << server << "Data Source"
                                    << "db1\\SQL2005";
    QTest::newRow("blanks around") << " Provider = SQLite ; Data Source = /tmp/x.db ;"
                                   << "data source"
                                   << "/tmp/x.db";
    QTest::newRow("doubled quote") << "Password='it''s';User ID=u"
                                   << "Password"
                                   << "it's";
    QTest::newRow("other quote inside") << "Password=\"say 'hi'\""
                                        << "Password"
                                        << "say 'hi'";
    // A doubled "=" stands for one "=" inside a name, and the first single "=" ends the name.
    QTest::newRow("== in a name") << "a==b=c"
                                  << "a=b"
                                  << "c";
    // When a name appears twice with different case, the later value wins.
    QTest::newRow("last wins") << "User ID=a;USER ID=b"
                               << "User ID"
                               << "b";
    // An empty value is kept as an empty string, not treated as missing.
    QTest::newRow("empty value") << "Password=;User ID=sa"
                                 << "Password"
                                 << "";
    QTest::newRow("missing name") << "User ID=sa"
                                  << "Password"
                                  << "<none>";
}

void TestConnection::parse() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    const vm::ConnectionString cs = vm::ConnectionString::parse(text);
    QCOMPARE(cs.value(name, "<none>"), value);
}

void TestConnection::malformed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no =") << "Provider=SQLite;Data Source"
                          << "\"=\" missing";
    QTest::newRow("unterminated quote") << "Password=\"abc;User ID=sa"
                                        << "unterminated quote";
    QTest::newRow("text after quote") << "Password=\"abc\"def;User ID=sa"
                                      << "text after a quoted value";
    QTest::newRow("empty name") << "=x"
                                << "empty name";
}

// The message is checked for the common prefix and the specific reason; if parse does not throw,
// the message stays empty and the check fails.
void TestConnection::malformed() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QString message;
    try {
        vm::ConnectionString::parse(text);
    } catch (const vm::DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith("malformed connection string") && message.contains(reason), qPrintable(message));
}

void TestConnection::odbcString_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("odbc");
    // The 5 passed as the second argument to odbcConnectString appears as Timeout=5. The TDS
    // version and charset are appended to every translation.
    const QString tail = QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8;Timeout=5");
    QTest::newRow("host") << "Provider=SQLOLEDB.1;Password=pw;User ID=sa;Initial Catalog=VmAddress;Data Source=db1"
                          << "DRIVER={FreeTDS};SERVER=db1;DATABASE=VmAddress;UID=sa;PWD=pw" + tail;
    // The output fields come in a fixed order whatever order the input used. A "host,port" data
    // source is split into SERVER and PORT, while an instance name after a backslash stays in
    // SERVER.
    QTest::newRow("host and port") << "Provider=SQLOLEDB;User ID=sa;Password=pw;Data Source=10.0.0.5,1433"
                                   << "DRIVER={FreeTDS};SERVER=10.0.0.5;PORT=1433;UID=sa;PWD=pw" + tail;
    QTest::newRow("instance") << "Provider=SQLOLEDB.1;User ID=sa;Password=pw;Data Source=db1\\SQL2005"
                              << "DRIVER={FreeTDS};SERVER=db1\\SQL2005;UID=sa;PWD=pw" + tail;
    // A password holding ";" or "}" is wrapped in braces without doubling its "}". An empty
    // password becomes an empty pair of braces.
    QTest::newRow("password with ; and }") << "Provider=SQLOLEDB.1;User ID=sa;Password=\"a;b}c\";Data Source=db1"
                                           << "DRIVER={FreeTDS};SERVER=db1;UID=sa;PWD={a;b}c}" + tail;
    QTest::newRow("empty password") << "Provider=SQLOLEDB.1;User ID=sa;Password=;Data Source=db1"
                                    << "DRIVER={FreeTDS};SERVER=db1;UID=sa;PWD={}" + tail;
}

void TestConnection::odbcString() {
    QFETCH(QString, text);
    QFETCH(QString, odbc);
    QCOMPARE(vm::Connection::odbcConnectString(text, 5), odbc);
}

void TestConnection::openFails_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown provider") << "Provider=MSDASQL;Data Source=x"
                                      << "unknown provider: MSDASQL";
    QTest::newRow("no provider") << "Data Source=x"
                                 << "no provider";
    QTest::newRow("missing file") << "Provider=SQLite;Data Source=/nonexistent/VmAddress.db"
                                  << "database file not found: /nonexistent/VmAddress.db";
    QTest::newRow("no file named") << "Provider=SQLite"
                                   << "no database file";
    QTest::newRow("malformed") << "Provider=SQLite;Data Source=\"x"
                               << "malformed connection string";
    // Inside braces, "};" would read as the end of the value, so open refuses such a password
    // rather than translate it.
    QTest::newRow("}; in the password") << "Provider=SQLOLEDB.1;Password=\"a};SERVER=evil\";User ID=sa;Data Source=db1"
                                        << "cannot take \"};\" in Password";
}

void TestConnection::openFails() {
    QFETCH(QString, text);
    QFETCH(QString, reason);
    vm::Connection c;
    c.setConnectionString(text);
    QString message;
    try {
        c.open();
    } catch (const vm::DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(!c.isConnected());
}

void TestConnection::sqlServerUnreachable_data() {
    QTest::addColumn<bool>("listening");
    QTest::newRow("closed port") << false;
    QTest::newRow("port that never answers") << true;
}

// The closed port makes the connection fail at once. The silent listener accepts at the socket
// level and never replies, so only the 2-second login timeout can end the attempt; the 60-second
// bound catches a hang.
void TestConnection::sqlServerUnreachable() {
    QFETCH(bool, listening);
    // A listening socket nobody reads accepts the connection and then stays silent.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    if (!listening)
        server.close();
    vm::Connection c;
    c.setLoginTimeout(2);
    c.setConnectionString(QStringLiteral("Provider=SQLOLEDB.1;User ID=sa;Password=x;Initial Catalog=VmAddress;"
                                         "Data Source=127.0.0.1,%1")
                              .arg(port));
    QElapsedTimer timer;
    timer.start();
    QString message;
    try {
        c.open();
    } catch (const vm::DbError& e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith("cannot connect to SQL Server 127.0.0.1,"), qPrintable(message));
    QVERIFY(!c.isConnected());
    QVERIFY2(timer.elapsed() < 60000, "connecting must give up, not hang");
}

void TestConnection::sqlServerLogin_data() {
    QTest::addColumn<QString>("quotedPassword"); // as the connection server writes it between the quotes
    QTest::addColumn<QString>("password");
    QTest::newRow("plain") << "s3cret"
                           << "s3cret";
    QTest::newRow("semicolon") << "a;Data Source=evil"
                               << "a;Data Source=evil";
    QTest::newRow("doubled quote") << "p\"\";x"
                                   << "p\";x";
    QTest::newRow("braces") << "{a}b;c}"
                            << "{a}b;c}";
    QTest::newRow("blanks and equals") << " a = b "
                                       << " a = b ";
    QTest::newRow("chinese") << "密码"
                             << "密码";
    QTest::newRow("empty") << ""
                           << "";
}

// What the FreeTDS driver really sends at login for the string the connection server hands out.
void TestConnection::sqlServerLogin() {
    // quotedPassword is placed between double quotes in the connection string, so a doubled quote
    // inside it must arrive as a single one.
    QFETCH(QString, quotedPassword);
    QFETCH(QString, password);
    FakeSqlServer server;
    vm::Connection c;
    c.setLoginTimeout(3);
    // User and database names outside ASCII check that they travel as UTF-16 in the login.
    c.setConnectionString(
        QStringLiteral("Provider=SQLOLEDB.1;Password=\"%1\";Persist Security Info=True;User ID=管理员;"
                       "Initial Catalog=通讯录;Data Source=127.0.0.1,%2")
            .arg(quotedPassword)
            .arg(server.port()));
    // The fake server never acknowledges the login, so open must throw; the login it decoded is
    // still available afterwards.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, c.open());
    const Login login = server.login();
    QCOMPARE(login.user, QStringLiteral("管理员"));
    QCOMPARE(login.database, QStringLiteral("通讯录"));
    QCOMPARE(login.password, password);
}

// The login time-out does not limit the statements of an open connection.
void TestConnection::slowStatementOutlastsLoginTimeout() {
    // The statement holding TEXTSIZE is held back for 2.5 seconds after the login succeeds.
    FakeSqlServer server(2500);
    vm::Connection c;
    c.setLoginTimeout(1);
    c.setConnectionString(
        QStringLiteral(
            "Provider=SQLOLEDB.1;Password=\"pw\";User ID=sa;Initial Catalog=VmAddress;Data Source=127.0.0.1,%1")
            .arg(server.port()));
    QElapsedTimer timer;
    timer.start();
    try {
        c.open();
    } catch (const vm::DbError& e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(c.isConnected());
    // open took at least the delay and still succeeded, so the 1-second login timeout did not cut
    // off the statement that open sends after the login.
    QVERIFY(timer.elapsed() >= 2500);
}

void TestConnection::sqliteOpens() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    QVERIFY(c.isConnected());
    QCOMPARE(c.engine(), vm::Dialect::Engine::Sqlite);
    QSqlQuery q(c.database());
    QVERIFY(q.exec("select Name from ContactManInfo order by Name"));
    // Foreign key enforcement is reported as off on a connection opened this way.
    QVERIFY(q.exec("PRAGMA foreign_keys"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QVERIFY(c.userTables().contains("ContactManInfo"));
    // Values bind by name when a name is given and by position when the name is empty; execute
    // returns the number of rows changed.
    c.execute("insert into SysParam values (:n, :v)", {{"n", "A"}, {"v", "1"}});
    QCOMPARE(c.execute("update SysParam set ParamValue = ? where ParamName = ?", {{{}, "2"}, {{}, "A"}}), 1);
    // Engine errors and statements run after close both reach the caller as DbError.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, c.execute("update NoSuchTable set a = 1"));
    c.close();
    QVERIFY(!c.isConnected());
    QVERIFY_THROWS_EXCEPTION(vm::DbError, c.execute("select 1"));
}

// A statement run again is prepared once and kept; each run starts as a fresh statement would.
void TestConnection::keptStatements() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    c.execute("create table K (a integer primary key, b text unique, c text)");
    const QString insert = QStringLiteral("insert into K (b, c) values (?, ?)");
    auto rows = [&c] {
        QSqlQuery q(c.database());
        q.exec("select a, b, coalesce(c, '-') from K order by a");
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2:%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join('|');
    };
    c.execute(insert, {{{}, "x"}, {{}, "1"}});
    // Leaving a value out binds NULL rather than the value from the previous run of the same
    // statement.
    c.execute(insert, {{{}, "y"}}); // the value left out is NULL, not the last run's
    // Violates the unique b, because "x" is already present; the failed run still counts as a run
    // of the same statement.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, c.execute(insert, {{{}, "x"}, {{}, "2"}}));
    // The key returned is the new row's integer primary key: 3, after rows 1 and 2.
    QCOMPARE(c.insertReturningKey(insert, {{{}, "z"}, {{}, "3"}}), QVariant(qint64(3)));
    QCOMPARE(rows(), QStringLiteral("1:x:1|2:y:-|3:z:3"));
    // The SQLite driver's handle holds a pointer to the sqlite3 connection. It is used to list
    // every prepared statement still alive on that connection.
    sqlite3* db = *static_cast<sqlite3* const*>(c.database().driver()->handle().data());
    int kept = 0;
    int runs = 0;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
        if (QByteArray(sqlite3_sql(st)) == insert.toUtf8()) {
            ++kept;
            runs = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_RUN, 0);
        }
    }
    QCOMPARE(kept, 1);
    // Exactly one statement has the insert's text, and it has run four times: three executes, one
    // of which failed, plus insertReturningKey.
    QCOMPARE(runs, 4);

    // The table made anew in another shape: the kept statement follows it.
    c.execute("drop table K");
    // The columns come back in a different order; the kept insert must still put b and c into the
    // right columns, as the row 1:w:4 shows.
    c.execute("create table K (c text, b text, a integer primary key)");
    c.execute(insert, {{{}, "w"}, {{}, "4"}});
    QCOMPARE(rows(), QStringLiteral("1:w:4"));
    // A text of several statements runs them all.
    c.execute("insert into K (b) values ('m'); insert into K (b) values ('n')");
    QCOMPARE(rows(), QStringLiteral("1:w:4|2:m:-|3:n:-"));
    // Closing lets the statements go; the connection opened again prepares them anew.
    c.close();
    // Reopening starts with no kept statements, and the insert is prepared again on the new
    // handle.
    c.open();
    c.execute(insert, {{{}, "p"}, {{}, "5"}});
    QCOMPARE(rows(), QStringLiteral("1:w:4|2:m:-|3:n:-|4:p:5"));
}

// Each row gives an SQLite result code or 0, a native code as the driver reports it, and the
// engine's text. Together these must yield the expected failure kind.
void TestConnection::failureKinds_data() {
    QTest::addColumn<int>("sqliteCode");
    QTest::addColumn<QString>("nativeCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<vm::DbFailure>("kind");
    QTest::newRow("sqlite busy") << SQLITE_BUSY << ""
                                 << "database is locked" << vm::DbFailure::Busy;
    // Extended codes are grouped with their primary code, and these rows give empty text, so the
    // code alone must decide.
    QTest::newRow("sqlite locked, extended") << SQLITE_LOCKED_SHAREDCACHE << ""
                                             << "" << vm::DbFailure::Busy;
    QTest::newRow("sqlite full") << SQLITE_FULL << ""
                                 << "database or disk is full" << vm::DbFailure::Full;
    QTest::newRow("sqlite read-only, extended") << SQLITE_READONLY_DBMOVED << ""
                                                << "" << vm::DbFailure::ReadOnly;
    QTest::newRow("sqlite I/O, extended") << SQLITE_IOERR_FSYNC << ""
                                          << "disk I/O error" << vm::DbFailure::Io;
    QTest::newRow("sqlite not a database") << SQLITE_NOTADB << ""
                                           << "file is not a database" << vm::DbFailure::Corrupt;
    QTest::newRow("sqlite malformed") << SQLITE_CORRUPT << ""
                                      << "" << vm::DbFailure::Corrupt;
    QTest::newRow("sqlite cannot open") << SQLITE_CANTOPEN << ""
                                        << "unable to open database file" << vm::DbFailure::CannotOpen;
    // With no SQLite code, a driver code given as text is read as one; 13 is SQLITE_FULL.
    QTest::newRow("sqlite code as driver text") << 0 << "13"
                                                << "" << vm::DbFailure::Full;
    QTest::newRow("sqlite text only") << 0 << ""
                                      << "attempt to write a readonly database" << vm::DbFailure::ReadOnly;
    QTest::newRow("odbc time-out") << 0 << "HYT00"
                                   << "[FreeTDS][SQL Server]Query timeout expired" << vm::DbFailure::Busy;
    // ODBC state 42000 covers lock timeouts, a full log, lack of space and plain syntax errors, so
    // the engine's words must decide among them.
    QTest::newRow("odbc lock time-out") << 0 << "42000"
                                        << "[FreeTDS][SQL Server]Lock request time out period exceeded."
                                        << vm::DbFailure::Busy;
    QTest::newRow("odbc log full") << 0 << "42000"
                                   << "The transaction log for database 'VmAddress' is full due to 'LOG_BACKUP'."
                                   << vm::DbFailure::Full;
    QTest::newRow("odbc no space") << 0 << "42000"
                                   << "Could not allocate space for object 'dbo.Pic' in database 'VmAddress'"
                                   << vm::DbFailure::Full;
    QTest::newRow("odbc read-only") << 0 << "25000"
                                    << "Failed to update database \"VmAddress\" because the database is read-only."
                                    << vm::DbFailure::ReadOnly;
    QTest::newRow("odbc link lost") << 0 << "08S01"
                                    << "[FreeTDS][SQL Server]Communication link failure" << vm::DbFailure::CannotOpen;
    QTest::newRow("constraint stays as it is") << SQLITE_CONSTRAINT << ""
                                               << "UNIQUE constraint failed: Sex.SexID" << vm::DbFailure::Other;
    QTest::newRow("syntax stays as it is") << 0 << "42000"
                                           << "Incorrect syntax near 'form'." << vm::DbFailure::Other;
}

// The common failures of both engines are told apart by code where there is one, by their words where not.
void TestConnection::failureKinds() {
    QFETCH(int, sqliteCode);
    QFETCH(QString, nativeCode);
    QFETCH(QString, text);
    QFETCH(vm::DbFailure, kind);
    QCOMPARE(vm::classifyDbFailure(sqliteCode, nativeCode, text), kind);
    // A known kind gets the fixed plain text as its message and keeps the engine's text in
    // details. Other keeps the engine's text as the message and has no details.
    const vm::DbError e = vm::makeDbError(sqliteCode, nativeCode, text);
    if (kind == vm::DbFailure::Other) {
        QCOMPARE(e.message(), text);
        QVERIFY(e.details().isEmpty());
    } else {
        QCOMPARE(e.message(), vm::plainDbFailureText(kind));
        QCOMPARE(e.details(), text);
    }
}

void TestConnection::sqliteFailuresInPlainWords_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<vm::DbFailure>("kind");
    QTest::addColumn<QString>("engineText");
    QTest::newRow("locked by another writer") << "locked" << vm::DbFailure::Busy << "database is locked";
    QTest::newRow("cannot grow") << "full" << vm::DbFailure::Full << "database or disk is full";
    QTest::newRow("read-only") << "read-only" << vm::DbFailure::ReadOnly << "attempt to write a readonly database";
    QTest::newRow("not a database") << "garbage" << vm::DbFailure::Corrupt << "file is not a database";
}

// Real failures of the embedded database reach the caller in plain words, the engine's text kept as details.
void TestConnection::sqliteFailuresInPlainWords() {
    QFETCH(QString, situation);
    QFETCH(vm::DbFailure, kind);
    QFETCH(QString, engineText);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    // The database file is overwritten with 4096 bytes that are not an SQLite file. open still
    // succeeds, and the failure only appears at the insert.
    if (situation == "garbage") {
        QFile file(fx.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(4096, 'x'));
    }
    vm::Connection c;
    c.setConnectionString(fx.connectionString());
    c.open();
    sqlite3* other = nullptr;
    if (situation == "locked") {
        QCOMPARE(sqlite3_open(QFile::encodeName(fx.databasePath()).constData(), &other), SQLITE_OK);
        // A second connection holds an exclusive transaction. With a busy timeout of 0, the insert
        // fails at once instead of waiting for the lock.
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        c.execute("PRAGMA busy_timeout = 0");
    } else if (situation == "full") {
        // A one-page limit leaves no room for the 20,000-character value.
        c.execute("PRAGMA max_page_count = 1");
    } else if (situation == "read-only") {
        // query_only makes the connection refuse every write, so the insert is reported as a
        // read-only failure.
        c.execute("PRAGMA query_only = 1");
    }
    QString message;
    QString details;
    try {
        // The same large insert triggers every situation; only the setup above differs.
        c.execute("insert into SysParam values (?, ?)", {{{}, QString(20000, QLatin1Char('a'))}, {{}, "1"}});
    } catch (const vm::DbError& e) {
        message = e.message();
        details = e.details();
    }
    // Passing a null pointer to sqlite3_close does nothing. Closing the second connection here
    // releases its lock before the checks run.
    sqlite3_close(other);
    QCOMPARE(message, vm::plainDbFailureText(kind));
    QCOMPARE(details, engineText);
}

QTEST_GUILESS_MAIN(TestConnection)
#include "TestConnection.moc"
