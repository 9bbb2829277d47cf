// Opening 100,000 contacts into a dataset and into the grid model, beside the sqlite3 shell reading the same rows.
// Run by hand: build/bench/BenchDataset
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

namespace {

constexpr int Rows = 100000;

double sqliteShellMs(const QString& db, const QString& sql) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), {db, sql});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// Resident memory of the process in MB (Linux).
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    vm::test::AppFixture fx;
    QString error = fx.error();
    if (!fx.isValid() || !tools::addSampleData(fx.database(), Rows, &error)) {
        out << "cannot make the database: " << error << "\n";
        return 1;
    }
    client::TDM_Main dm;
    dm.ADOC_NSM->setConnectionString(fx.connectionString());
    dm.ADOC_NSM->open();
    // The columns a prepared database has (CustomField21-50), as the client sees it.
    dm.PrepareDatabase();

    out << "what                                        rows    ours ms  sqlite3 ms\n";
    auto line = [&](const char* what, int rows, double ours, double shell) {
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QString::fromLatin1(what), -40)
                   .arg(rows, 8)
                   .arg(ours, 10, 'f', 1)
                   .arg(shell < 0 ? QStringLiteral("-") : QString::number(shell, 'f', 1), 11);
        out.flush();
    };
    const QString byKey = QStringLiteral("Select * from ContactManInfo Order By ContactManID");
    const QString byName = QStringLiteral("Select * from ContactManInfo Order By Name");
    for (int round = 0; round < 3; ++round) {
        const double shell = sqliteShellMs(fx.databasePath(), byKey);
        vm::Dataset ds;
        ds.setConnection(dm.ADOC_NSM);
        ds.setSql(byKey);
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        ds.open();
        line("dataset, order by key", ds.recordCount(), double(t.nsecsElapsed()) / 1e6, shell);
        if (round == 0) // later rounds reuse memory the allocator kept
            out << QStringLiteral("  memory held by its rows: %1 MB\n").arg(residentMb() - before, 0, 'f', 1);

        vm::Dataset grid;
        grid.setConnection(dm.ADOC_NSM);
        grid.setSql(byKey);
        vm::DatasetModel model(&grid);
        t.restart();
        grid.open();
        // What the grid asks for its first screen.
        for (int row = 0; row < 40; ++row)
            for (int col = 0; col < model.columnCount(); ++col)
                model.data(model.index(row, col));
        line("grid model, order by key, first screen", model.rowCount(), double(t.nsecsElapsed()) / 1e6, shell);

        vm::Dataset named;
        named.setConnection(dm.ADOC_NSM);
        named.setSql(byName);
        t.restart();
        named.open();
        line("dataset, order by Name (GBK collation)", named.recordCount(), double(t.nsecsElapsed()) / 1e6, -1);
    }
    out << "target: 100,000 rows in under 1500 ms\n";
    return 0;
}
