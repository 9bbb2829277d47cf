// Opening 100,000 contacts into a dataset and into the grid model, beside SQLite itself stepping through the same
// statement's rows in this process. The first round runs slower than the rest (the allocator and the page cache
// warm up): it is the warm-up in the note and not counted. Run by hand: build/bench/BenchDataset
#include "bench/BenchSupport.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"

#include <QCoreApplication>

namespace {

constexpr int Rows = 100000;
constexpr int Rounds = 3;

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    bench::Database db(Rows);
    client::TDM_Main dm;
    dm.ADOC_NSM->setConnectionString(db.connectionString());
    dm.ADOC_NSM->open();
    // The columns a prepared database has (CustomField21-50), as the client sees it.
    dm.PrepareDatabase();
    bench::Table table(QStringLiteral("BenchDataset"));

    const QString byKey = QStringLiteral("Select * from ContactManInfo Order By ContactManID");
    const QString byName = QStringLiteral("Select * from ContactManInfo Order By Name");
    int rows = 0;
    double heldMb = 0;
    const bench::Measured open = bench::measure(Rounds, [&] {
        vm::Dataset ds;
        ds.setConnection(dm.ADOC_NSM);
        ds.setSql(byKey);
        const qint64 before = bench::residentBytes();
        const double ours = bench::msOf([&] { ds.open(); });
        heldMb = double(bench::residentBytes() - before) / (1024 * 1024);
        rows = ds.recordCount();
        return bench::Pair{ours, bench::sqliteReadMs(db.path(), byKey)};
    });
    table.row(QStringLiteral("dataset, order by key (reference: SQLite stepping the same statement)"),
              QStringLiteral("%1 rows").arg(rows), open, QStringLiteral("ms"),
              QStringLiteral("resident memory grew %1 MB in the last round").arg(heldMb, 0, 'f', 1));

    const bench::Measured model = bench::measure(Rounds, [&] {
        vm::Dataset ds;
        ds.setConnection(dm.ADOC_NSM);
        ds.setSql(byKey);
        vm::DatasetModel m(&ds);
        const double ours = bench::msOf([&] {
            ds.open();
            // What the grid asks for its first screen.
            for (int row = 0; row < 40; ++row)
                for (int col = 0; col < m.columnCount(); ++col)
                    m.data(m.index(row, col));
        });
        return bench::Pair{ours, bench::sqliteReadMs(db.path(), byKey)};
    });
    table.row(QStringLiteral("grid model, order by key, first screen (reference: SQLite stepping the same statement)"),
              QStringLiteral("%1 rows").arg(rows), model);

    const bench::Measured named = bench::measure(Rounds, [&] {
        vm::Dataset ds;
        ds.setConnection(dm.ADOC_NSM);
        ds.setSql(byName);
        const double ours = bench::msOf([&] { ds.open(); });
        return bench::Pair{ours, bench::sqliteReadMs(db.path(), byName)};
    });
    table.row(QStringLiteral("dataset, order by Name, GBK collation (reference: SQLite stepping the same statement)"),
              QStringLiteral("%1 rows").arg(rows), named);
    return 0;
}
