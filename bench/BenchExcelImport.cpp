// Importing a workbook of contacts through the import dialog alone (no list attached) into a fresh SQLite file,
// side by side with the sqlite3 shell importing the same rows from CSV (bench/ImportBook.h). What the shell leaves
// out: reading the .xls (it reads the CSV instead), matching the headers to fields, cutting texts to the columns'
// byte lengths (no sample text is too long).
//
// Run by hand: build/bench/BenchExcelImport [rounds [rows...]]   (defaults: 3 rounds of 10000 and 50000 rows;
// one round before them warms up and is not counted)
#include "bench/BenchSupport.h"
#include "bench/ImportBook.h"
#include "client/core/U_Common.h"
#include "client/exchange/U_MapField.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

// Holds one round's result: both times in ms, whether the dialog's import reported success, and
// each database's contact count as text so the two can be compared directly.
struct Round {
    double ours = 0;
    double shell = 0;
    bool ok = false;
    QString imported;
    QString shellImported;
};

// Copies the fixture's database twice so both imports start from the same rows. The round number
// keeps the file names of different rounds apart.
Round runRound(const vm::test::AppFixture& fx, const bench::ImportBook& book, const QString& xls, const QString& csv,
               const QTemporaryDir& dir, int round) {
    Round result;
    const QString db = dir.filePath(QStringLiteral("ours%1.db").arg(round));
    const QString shellDb = dir.filePath(QStringLiteral("shell%1.db").arg(round));
    QFile::copy(fx.databasePath(), db);
    QFile::copy(fx.databasePath(), shellDb);
    {
        vm::Connection connection;
        connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
        connection.open();
        vm::Dataset contact;
        vm::Dataset group;
        contact.setConnection(&connection);
        contact.setSql(QStringLiteral("Select * from ContactManInfo Where GroupID = 1"));
        contact.open();
        group.setConnection(&connection);
        group.setSql(QStringLiteral("Select * from ContactGroup"));
        group.open();
        QWidget owner;
        // The timer starts after the connection and datasets are open, so only loading the
        // workbook's columns and importing the rows are timed.
        QElapsedTimer timer;
        timer.start();
        // The lambda closes and reopens the group dataset, which runs its Select again, so the
        // dataset shows rows written after it was first opened.
        client::TFm_MapField dialog(&owner, {&contact, &group, nullptr, [&group] {
                                                 group.close();
                                                 group.open();
                                             }});
        dialog.LoadExcelColumns(xls);
        result.ok = dialog.ImportRows();
        // Nanoseconds divided by 1e6 give ms, so 1,234,000,000 ns becomes 1234.
        result.ours = double(timer.nsecsElapsed()) / 1e6;
        QSqlQuery q(connection.database());
        q.exec(QStringLiteral("select count(*) from ContactManInfo"));
        // If the count query returns no row, the text is empty and will not match the shell's
        // count unless that one is empty too.
        result.imported = q.next() ? q.value(0).toString() : QString();
    }
    QFile scriptFile(dir.filePath(QStringLiteral("import.sql")));
    scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    scriptFile.write(bench::importScript(book, csv, 1).toUtf8());
    scriptFile.close();
    QProcess shell;
    // The script is passed to sqlite3 through standard input.
    shell.setStandardInputFile(scriptFile.fileName());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {shellDb});
    // A timeout of -1 waits with no limit, however large the import is.
    shell.waitForFinished(-1);
    result.shell = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray errors = shell.readAllStandardError();
    // Shell errors are only printed. A failed shell import still shows up in the count comparison
    // in main.
    if (!errors.isEmpty())
        QTextStream(stderr) << "sqlite3: " << errors;
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {shellDb, QStringLiteral("select count(*) from ContactManInfo")});
    count.waitForFinished(-1);
    // trimmed drops the trailing newline, so the output "10000\n" compares equal to "10000".
    result.shellImported = QString::fromUtf8(count.readAllStandardOutput()).trimmed();
    QFile::remove(db);
    QFile::remove(shellDb);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is forced here, even when the caller has set a platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::Dialogs::setScripted(true);
    // When no sizes are given on the command line, the bench uses 10000 and 50000 rows.
    const auto [rounds, sizes] = bench::roundsAndSizes(app.arguments().mid(1), {10000, 50000});

    vm::test::AppFixture fx;
    client::AppPath = fx.appPath();
    client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
    client::CurEditRight = 1;
    fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID, SortNum) values ('我的家人', 0, 1)"));
    QTemporaryDir dir;
    bench::Table table(QStringLiteral("BenchExcelImport"));
    for (const int rows : sizes) {
        // The book and its .xls and CSV files are built once for each size and reused by every
        // round.
        const bench::ImportBook book(rows, true);
        const bench::ImportFiles files = bench::writeImportFiles(book, dir.path());

        int round = 0;
        QString counts;
        const bench::Measured m = bench::measure(rounds, [&] {
            // round++ gives each call, warm-up included, its own pair of database files.
            const Round r = runRound(fx, book, files.xls, files.csv, dir, round++);
            if (!r.ok)
                bench::fail(QStringLiteral("the import of %1 rows failed").arg(rows));
            if (r.imported != r.shellImported)
                bench::fail(
                    QStringLiteral("the import made %1 contacts, the shell %2").arg(r.imported, r.shellImported));
            // Only the last round's count appears in the note; all rounds match the shell because
            // any mismatch stops the bench.
            counts = r.imported;
            return bench::Pair{r.ours, r.shell};
        });
        table.row(QStringLiteral("import of a workbook (reference: the shell's .import of the same rows as CSV and one "
                                 "INSERT ... SELECT, initials worked out beforehand)"),
                  QStringLiteral("%1 rows").arg(rows), m, QStringLiteral("ms"),
                  QStringLiteral("%1 contacts in the database after each; the shell reads CSV, not .xls").arg(counts));
    }
    return 0;
}
