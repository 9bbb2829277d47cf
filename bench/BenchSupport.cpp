/*
 * Helpers shared by the benchmarks: timing (in-process work, the sqlite3 shell, other programs and
 * SQLite's own row stepping), a paint check, Linux memory readings, table printing and database
 * fixtures. measure and measureOurs run one uncounted warm-up and then the counted rounds.
 * Table::row reduces those lists to min / median / max and a per-round ratio, and prints one
 * Markdown row on standard output. Failures go through fail, which ends the process with status 1,
 * so no helper here returns an error to its caller.
 */
#include "bench/BenchSupport.h"

#include "platform/data/GbkCollation.h"
#include "tools/SampleData.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QUuid>

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>

namespace bench {

namespace {

struct Stats {
    double min = 0;
    double median = 0;
    double max = 0;
};

// Takes the list by value, so sorting leaves the caller's order alone; an empty list gives all
// zeros. For an even count the median is the mean of the two middle values: {4, 1, 3, 2} sorts to
// 1 2 3 4 and gives (2 + 3) / 2 = 2.5.
Stats statsOf(QList<double> values) {
    if (values.isEmpty())
        return {};
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.first(), median, values.last()};
}

QString number(double v) {
    if (v >= 1000)
        return QString::number(qRound64(v));
    if (v >= 100)
        return QString::number(v, 'f', 0);
    if (v >= 10)
        return QString::number(v, 'f', 1);
    return QString::number(v, 'f', 2);
}

QString cell(const Stats& s, const QString& unit) {
    return QStringLiteral("%1 / %2 / %3 %4").arg(number(s.min), number(s.median), number(s.max), unit);
}

// Reads a line such as "VmRSS:   5120 kB". The text after the key is trimmed, and its first word
// is taken as kilobytes and multiplied by 1024, here 5242880 bytes. A file that cannot be opened
// or a missing key gives 0.
qint64 statusValue(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

} // namespace

// The warm-up pair is kept apart from the lists, so Table prints it but no statistic includes it.
Measured measure(int rounds, const std::function<Pair()>& round) {
    Measured m;
    m.warmUp = round();
    for (int i = 0; i < rounds; ++i) {
        const Pair p = round();
        m.ours << p.ours;
        m.reference << p.reference;
    }
    return m;
}

Measured measureOurs(int rounds, const std::function<double()>& round) {
    Measured m;
    m.warmUp.ours = round();
    for (int i = 0; i < rounds; ++i)
        m.ours << round();
    return m;
}

// The first argument sets the rounds, at least 1, so "0" or a non-number gives one round. Each
// later argument is a size, and a non-number becomes 0.
RoundsAndSizes roundsAndSizes(const QStringList& arguments, const QList<int>& defaultSizes) {
    RoundsAndSizes r;
    if (!arguments.isEmpty())
        r.rounds = std::max(1, arguments[0].toInt());
    for (int i = 1; i < arguments.size(); ++i)
        r.sizes << arguments[i].toInt();
    if (r.sizes.isEmpty())
        r.sizes = defaultSizes;
    return r;
}

double msOf(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

// The timer starts before the process, so start-up is included. Standard output is discarded. In
// script mode the SQL goes to the shell's input, and the channel is closed so the shell sees end
// of input and exits. A run longer than 600000 ms or a non-zero exit stops the benchmark.
double shellMs(const QString& database, const QString& sql, bool script) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    if (script) {
        shell.start(QStringLiteral("sqlite3"), {database});
        shell.write(sql.toUtf8());
        shell.closeWriteChannel();
    } else {
        shell.start(QStringLiteral("sqlite3"), {database, sql});
    }
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0)
        fail(QStringLiteral("the sqlite3 shell failed: ") + QString::fromLocal8Bit(shell.readAllStandardError()));
    return double(t.nsecsElapsed()) / 1e6;
}

// Follows the same rule as shellMs: start-up is timed, the wait is capped at 600000 ms, and a
// timeout or non-zero exit stops the benchmark.
double programMs(const QString& program, const QStringList& arguments) {
    QProcess process;
    QElapsedTimer t;
    t.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        fail(program + QStringLiteral(" failed"));
    return double(t.nsecsElapsed()) / 1e6;
}

// A connection under a fresh UUID name stays apart from any other connection the process has open.
// Opening it and registering the collation happen before the timer, so only prepare, step and
// finalize are timed.
double sqliteReadMs(const QString& database, const QString& sql) {
    const QString name = QUuid::createUuid().toString();
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        if (!db.open() || !vm::registerGbkCollation(db))
            fail(QStringLiteral("cannot open ") + database);
        // The QSQLITE driver's handle holds a pointer to the sqlite3 connection, which is used
        // here to step with the C API directly.
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().data());
        ms = msOf([&] {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
                fail(QString::fromUtf8(sqlite3_errmsg(handle)));
            const int columns = sqlite3_column_count(st);
            qint64 bytes = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    // Fetching each value as a blob or as text makes SQLite produce it before
                    // sqlite3_column_bytes reports its size, so every cell is really read.
                    if (sqlite3_column_type(st, c) == SQLITE_BLOB)
                        sqlite3_column_blob(st, c);
                    else
                        sqlite3_column_text(st, c);
                    bytes += sqlite3_column_bytes(st, c);
                }
            }
            sqlite3_finalize(st);
            if (bytes < 0)
                fail(QStringLiteral("unreachable"));
        });
    }
    QSqlDatabase::removeDatabase(name);
    return ms;
}

// Scans every second row of the grab and stops once more than 16 distinct colours are seen. Only a
// picture whose sampled rows hold 16 colours or fewer fails.
void requirePainted(QWidget* widget, const QString& what) {
    const QImage picture = widget->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height() && colours.size() <= 16; y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            colours.insert(line[x]);
    }
    // Text is drawn anti-aliased: many shades. A blank view has its background and a few lines.
    if (colours.size() <= 16)
        fail(what + QStringLiteral(": the list painted no text"));
}

qint64 residentBytes() {
    return statusValue("VmRSS:");
}

qint64 peakResidentBytes() {
    return statusValue("VmHWM:");
}

// Does nothing when the file cannot be opened, and the peak then still counts from earlier.
void resetPeakMemory() {
    // "5" resets the peak resident size to the present one.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

Table::Table(QString benchmark) : m_benchmark(std::move(benchmark)) {}

QString Table::header() {
    return QStringLiteral("| operation | size | ours (min / median / max) | reference (min / median / max) | "
                          "ratio ours/reference (min / median / max) | note |\n|---|---|---|---|---|---|");
}

// Ratios pair rounds by index up to the shorter list, and a round whose reference is not above 0
// yields a ratio of 0. Ours at 12 against a reference of 8 gives 1.50. The warm-up text always
// ends the note column.
void Table::row(const QString& operation, const QString& size, const Measured& m, const QString& unit,
                const QString& note) {
    QList<double> ratios;
    for (qsizetype i = 0; i < m.ours.size() && i < m.reference.size(); ++i)
        ratios << (m.reference[i] > 0 ? m.ours[i] / m.reference[i] : 0.0);
    const QString warm =
        QStringLiteral("warm-up %1 / %2 %3 not counted").arg(number(m.warmUp.ours), number(m.warmUp.reference), unit);
    const Stats r = statsOf(ratios);
    // The first arg fills %1 to %5, the second %6 to %8 and the last %9. The row is flushed
    // straight away.
    QTextStream(stdout) << QStringLiteral("| %1: %2 | %3 | %4 | %5 | %6 / %7 / %8 | %9 |\n")
                               .arg(m_benchmark, operation, size, cell(statsOf(m.ours), unit),
                                    cell(statsOf(m.reference), unit))
                               .arg(QString::number(r.min, 'f', 2), QString::number(r.median, 'f', 2),
                                    QString::number(r.max, 'f', 2))
                               .arg(note.isEmpty() ? warm : note + QStringLiteral("; ") + warm)
                        << Qt::flush;
}

void Table::noReference(const QString& operation, const QString& size, const Measured& m, const QString& why,
                        const QString& unit) {
    // The ratio column holds a dash, and only our statistics and our warm-up value are printed.
    QTextStream(stdout) << QStringLiteral("| %1: %2 | %3 | %4 | no reference: %5 | — | warm-up %6 %7 not counted |\n")
                               .arg(m_benchmark, operation, size, cell(statsOf(m.ours), unit), why,
                                    number(m.warmUp.ours), unit)
                        << Qt::flush;
}

// An invalid fixture stops the benchmark before any data is added, and 0 contacts skips the sample
// data.
Database::Database(int contacts) : m_fixture(std::make_unique<vm::test::AppFixture>()) {
    if (!m_fixture->isValid())
        fail(m_fixture->error());
    QString error;
    if (contacts > 0 && !tools::addSampleData(m_fixture->database(), contacts, &error))
        fail(error);
}

// The copy lets the transaction calls run on a non-const handle. The statement is prepared once
// and bound for each row. Contact IDs cycle as i % contacts + 1, so 5 records over 2 contacts go
// to 1, 2, 1, 2, 1.
void addRecords(const QSqlDatabase& connection, int count, int contacts) {
    QSqlDatabase db = connection;
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan, ContactContent) values (?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        q.addBindValue(i % contacts + 1);
        q.addBindValue(QStringLiteral("经理"));
        q.addBindValue(QStringLiteral("谈了合同的事"));
        if (!q.exec())
            fail(q.lastError().text());
    }
    db.commit();
}

// Photo i goes to contact i * step + 1, so step 3 gives 1, 4, 7. Every row carries the same
// picture bytes.
void addPhotos(const QSqlDatabase& connection, int count, int step, const QByteArray& picture) {
    QSqlDatabase db = connection;
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("Insert into Pic (ContactManID, Title, FileName, FileExt, PicType, Picture) values "
                             "(?, 'p.jpg', 'p.jpg', '.jpg', 2, ?)"));
    for (int i = 0; i < count; ++i) {
        q.addBindValue(i * step + 1);
        q.addBindValue(picture);
        if (!q.exec())
            fail(q.lastError().text());
    }
    db.commit();
}

void Database::exec(const QString& statements) {
    if (!m_fixture->exec(statements))
        fail(m_fixture->error());
}

// The fixed seed makes every call with the same size produce the same picture. Each pixel adds a
// random offset to a red and green gradient and takes a random blue, and the image is then saved
// as JPEG at quality 92.
QByteArray noisyJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + int(random.bounded(64))) & 255, (y + int(random.bounded(64))) & 255,
                           int(random.bounded(256)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

// Writes to standard error and exits with status 1 at once, so destructors of objects in the
// caller's scope do not run.
void fail(const QString& why) {
    std::fprintf(stderr, "benchmark stopped: %s\n", qPrintable(why));
    std::exit(1);
}

} // namespace bench
