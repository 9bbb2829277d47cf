#pragma once

#include "tests/support/AppFixture.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

// What every benchmark shares: one warm-up round that is not counted, then counted rounds in which ours and the
// reference do the same work side by side; one table row per operation; one database set-up.
namespace bench {

// One round's times (or rates) of ours and of the reference, measured one right after the other.
struct Pair {
    double ours = 0;
    double reference = 0;
};

struct Measured {
    Pair warmUp;
    QList<double> ours;
    QList<double> reference; // empty: the operation has no reference
};

// The command line "[rounds [size...]]": the rounds (3 when not given) and the sizes (the defaults when none).
struct RoundsAndSizes {
    int rounds = 3;
    QList<int> sizes;
};
RoundsAndSizes roundsAndSizes(const QStringList& arguments, const QList<int>& defaultSizes);

// The warm-up round, then `rounds` counted ones.
Measured measure(int rounds, const std::function<Pair()>& round);
// For an operation without a reference.
Measured measureOurs(int rounds, const std::function<double()>& round);

// Milliseconds the work took.
double msOf(const std::function<void()>& work);
// Milliseconds the sqlite3 shell takes to run the text (one statement as an argument, a script on its input) on the
// database, process start included; stops the benchmark when the shell fails.
double shellMs(const QString& database, const QString& sql, bool script = false);
// Milliseconds a program takes to run.
double programMs(const QString& program, const QStringList& arguments);
// Milliseconds SQLite itself takes, in this process, to step through the statement's rows reading every cell, with
// the GBK collation registered: the reference for reading rows that sort by name.
double sqliteReadMs(const QString& database, const QString& sql);

// Paints the widget as the screen would (a grab) and stops the benchmark when the picture shows no text: a list
// that paints nothing must never count as fast.
void requirePainted(QWidget* widget, const QString& what);

// Resident memory of this process in bytes, and its peak since the last resetPeakMemory (Linux).
qint64 residentBytes();
qint64 peakResidentBytes();
void resetPeakMemory();

// Prints table rows: operation, size, ours, reference, ratio (min / median / max over the counted rounds), note.
// A rate (higher is better) gives the ratio ours / reference as well; the unit says which it is.
class Table {
public:
    explicit Table(QString benchmark);
    static QString header();
    void row(const QString& operation, const QString& size, const Measured& m, const QString& unit = "ms",
             const QString& note = {});
    void noReference(const QString& operation, const QString& size, const Measured& m, const QString& why,
                     const QString& unit = "ms");

private:
    QString m_benchmark;
};

// `count` contact records spread over the first `contacts` contacts, in one transaction.
void addRecords(const QSqlDatabase& db, int count, int contacts);
// `count` photos of these bytes, on every `step`-th contact from the first (contact 1 + i * step).
void addPhotos(const QSqlDatabase& db, int count, int step, const QByteArray& picture);

// A program folder with a fresh database made from sql/sqlite.sql, holding `contacts` sample contacts (none for 0).
// Every benchmark starts from this one set-up; the helpers add what one of them needs on top.
class Database {
public:
    explicit Database(int contacts);
    vm::test::AppFixture& fixture() { return *m_fixture; }
    QString path() const { return m_fixture->databasePath(); }
    QString connectionString() const { return m_fixture->connectionString(); }
    QString appPath() const { return m_fixture->appPath(); }
    QSqlDatabase sql() const { return m_fixture->database(); }

    void addRecords(int count, int contacts) { bench::addRecords(sql(), count, contacts); }
    void addPhotos(int count, int step, const QByteArray& picture) { bench::addPhotos(sql(), count, step, picture); }
    // Runs statements; stops the benchmark when one fails.
    void exec(const QString& statements);

private:
    std::unique_ptr<vm::test::AppFixture> m_fixture;
};

// A JPEG of the size, noise keeping the encoder from squeezing it.
QByteArray noisyJpeg(int width, int height);

// Stops the benchmark with the reason.
[[noreturn]] void fail(const QString& why);

} // namespace bench
