// Backup and restore of a 100,000-contact database through the backup API, beside the sqlite3 shell's ".backup"
// and cp of the same file. Run by hand: build/bench/BenchBackup
#include "platform/data/SqliteBackup.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

double runMs(const QString& program, const QStringList& arguments) {
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    vm::test::AppFixture fixture;
    if (!fixture.isValid())
        qFatal("%s", qPrintable(fixture.error()));
    QString error;
    if (!tools::addSampleData(fixture.database(), 100000, &error))
        qFatal("%s", qPrintable(error));
    QTemporaryDir dir;
    const QString live = fixture.databasePath();
    out << "database: " << QFileInfo(live).size() / (1024 * 1024) << " MB\n";

    QElapsedTimer timer;
    timer.start();
    vm::SqliteBackup::copyDatabase(live, dir.filePath(QStringLiteral("ours.MDB")));
    const double backup = msSince(timer);
    const double shell =
        runMs(QStringLiteral("sqlite3"), {live, QStringLiteral(".backup '%1'").arg(dir.filePath("shell.MDB"))});
    const double cp = runMs(QStringLiteral("cp"), {live, dir.filePath(QStringLiteral("cp.MDB"))});

    timer.restart();
    const QString reason =
        vm::SqliteBackup::checkDatabase(dir.filePath(QStringLiteral("ours.MDB")), {QStringLiteral("ContactManInfo")});
    const double check = msSince(timer);
    timer.restart();
    vm::SqliteBackup::restoreDatabase(dir.filePath(QStringLiteral("ours.MDB")), live);
    const double restore = msSince(timer);

    out << "backup (ours)        " << QString::number(backup, 'f', 1) << " ms\n";
    out << "sqlite3 .backup      " << QString::number(shell, 'f', 1) << " ms  (ratio "
        << QString::number(backup / shell, 'f', 2) << ")\n";
    out << "cp                   " << QString::number(cp, 'f', 1) << " ms\n";
    out << "check of the copy    " << QString::number(check, 'f', 1) << " ms " << (reason.isEmpty() ? "ok" : reason)
        << "\n";
    out << "restore (ours)       " << QString::number(restore, 'f', 1) << " ms  (ratio to shell backup "
        << QString::number(restore / shell, 'f', 2) << ")\n";
    return 0;
}
