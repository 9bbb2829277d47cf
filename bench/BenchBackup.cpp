// Backup, check and restore of a 100,000-contact database through the backup API, beside the sqlite3 shell's
// ".backup", "pragma integrity_check" and ".restore" of the same files. Run by hand: build/bench/BenchBackup
#include "bench/BenchSupport.h"
#include "platform/data/SqliteBackup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// bench::Database is built with this many contacts, and the size column shows this count beside
// the live file's size in MB.
constexpr int Contacts = 100000;
constexpr int Rounds = 3;

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Database db(Contacts);
    QTemporaryDir dir;
    const QString live = db.path();
    const QString ours = dir.filePath(QStringLiteral("ours.MDB"));
    const QString shell = dir.filePath(QStringLiteral("shell.MDB"));
    // Shifting right by 20 divides the byte count by 1,048,576 and drops the remainder, so a
    // 45,000,000-byte file shows as 42 MB.
    const QString size = QStringLiteral("%1 contacts, %2 MB").arg(Contacts).arg(QFileInfo(live).size() >> 20);
    bench::Table table(QStringLiteral("BenchBackup"));

    const bench::Measured backup = bench::measure(Rounds, [&] {
        // Both targets are removed before each round so that every backup writes a new file and
        // never copies over the previous round's result.
        QFile::remove(ours);
        QFile::remove(shell);
        const double mine = bench::msOf([&] { vm::SqliteBackup::copyDatabase(live, ours); });
        return bench::Pair{mine, bench::shellMs(live, QStringLiteral(".backup '%1'").arg(shell))};
    });
    table.row(QStringLiteral("backup (reference: the shell's .backup)"), size, backup);

    // Only the last round's check result is kept; it is tested after all rounds are timed, and a
    // non-empty text stops the bench.
    QString reason;
    const bench::Measured check = bench::measure(Rounds, [&] {
        const double mine =
            bench::msOf([&] { reason = vm::SqliteBackup::checkDatabase(ours, {QStringLiteral("ContactManInfo")}); });
        return bench::Pair{mine, bench::shellMs(shell, QStringLiteral("pragma integrity_check"))};
    });
    if (!reason.isEmpty())
        bench::fail(reason);
    table.row(QStringLiteral("check of the copy (reference: the shell's pragma integrity_check)"), size, check);

    // The shell restores into this copy of the live file and not into the live file itself.
    const QString scratch = dir.filePath(QStringLiteral("scratch.MDB"));
    const bench::Measured restore = bench::measure(Rounds, [&] {
        // Our restore writes the backup back over the live file, and only after that is the live
        // file copied to scratch for the shell. QFile::copy does not overwrite an existing file,
        // so scratch is removed first.
        const double mine = bench::msOf([&] { vm::SqliteBackup::restoreDatabase(ours, live); });
        QFile::remove(scratch);
        QFile::copy(live, scratch);
        return bench::Pair{mine, bench::shellMs(scratch, QStringLiteral(".restore '%1'").arg(shell))};
    });
    table.row(QStringLiteral("restore (reference: the shell's .restore)"), size, restore);
    return 0;
}
