// Switching between groups of 10,000 contacts and showing all 100,000 in a dataset shown by the grid, until the grid
// has painted them, beside SQLite itself stepping through the same statement's rows (GBK collation registered, so
// "by Name" sorts as ours does). Then the same group switch as the user does it: a click on each group in the real
// main window's tree, its list unsorted or sorted by 姓名 (a click on the caption, so the current contact stands
// somewhere in the middle and is scrolled to), nested groups included, until the list is painted; beside it SQLite
// stepping the group's statement in the order shown. Run by hand: build/bench/BenchGroupSwitch
#include "bench/BenchSupport.h"
#include "bench/ClientFolder.h"
#include "bench/MainWindow.h"
#include "client/core/ContactStatements.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "tools/SampleData.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int PerGroup = 10000;
constexpr int Rounds = 3;
const int Groups = int(tools::sampleGroups().size());

// The sample's group keys, in the order they were added.
QList<int> groupIds(QSqlDatabase db) {
    QList<int> ids;
    QSqlQuery q(QStringLiteral("Select GroupID from ContactGroup Order By SortNum"), db);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The list as the main window holds it: a dataset on the connection shown in a grid with the usual columns.
struct ContactList {
    vm::Connection connection;
    vm::Dataset dataset;
    vm::DataGrid grid;

    explicit ContactList(const QString& connectionString) {
        connection.setConnectionString(connectionString);
        connection.open();
        dataset.setConnection(&connection);
        for (const char* field :
             {"Name", "MobilePhone", "Sex", "BirthDay", "Address", "ZipCode", "CorpName", "CorpPhone", "FaxNum",
              "PersonPhone", "Email", "Url", "OICQ", "Remark2", "PY", "CustomField1", "AddTime", "UpdateTime"}) {
            grid.addColumn(QString::fromLatin1(field));
        }
        grid.setModel(new vm::DatasetModel(&dataset, &grid));
        grid.setKeyField(QStringLiteral("ContactManID"));
        grid.resize(1000, 700);
        grid.show();
    }
    // Opens the statement as a group change does and paints the list; the row count.
    qint64 open(const QString& sql) {
        dataset.disableControls();
        dataset.close();
        dataset.setSql(sql);
        dataset.open();
        dataset.enableControls();
        QApplication::processEvents();
        bench::requirePainted(grid.view()->viewport(), sql);
        return grid.dataRowCount();
    }
};

// A click on each group of the main window's tree in turn, the list painted after each.
void mainWindowRows(bench::Database& db, const QList<int>& groups, bench::Table& table) {
    bench::useClientFolder(db.appPath());
    {
        // The tables the client adds when it first connects.
        const bench::ClientData prepared(db.connectionString());
    }
    for (const bool sorted : {false, true}) {
        bench::MainWindow w(db.path(), sorted, PerGroup);
        QTreeWidget* tree = w.main->TVGroup;
        // Every group of the tree, the nested ones too, in the order they are shown.
        QList<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            nodes << *it;
        if (nodes.size() != groups.size())
            bench::fail(QStringLiteral("the tree shows %1 of %2 groups").arg(nodes.size()).arg(groups.size()));
        qint64 rows = 0;
        const bench::Measured m = bench::measure(Rounds, [&] {
            bench::Pair p;
            // From the second group on, the first last: every click changes the group.
            for (int i = 1; i <= nodes.size(); ++i) {
                QTreeWidgetItem* node = nodes[i % nodes.size()];
                p.ours += w.timed([&] { tree->setCurrentItem(node); }, QStringLiteral("the group"));
                rows = w.main->ADOQ_Contact->recordCount();
                if (w.main->dxDBGrid1->currentSourceRow() != w.main->ADOQ_Contact->currentRow())
                    bench::fail(QStringLiteral("the grid's current row is not the list's"));
                const QString sql =
                    client::GroupContactsStatement(client::NodeGroupID(node), false, QString(), sorted ? 1 : 0);
                p.reference += bench::sqliteReadMs(db.path(), sql);
            }
            p.ours /= nodes.size();
            p.reference /= nodes.size();
            return p;
        });
        table.row(QStringLiteral("group switch through the main window, list %1 (reference: SQLite stepping the "
                                 "group's statement, ordered %2)")
                      .arg(sorted ? QStringLiteral("sorted by 姓名") : QStringLiteral("unsorted"),
                           sorted ? QStringLiteral("by Name") : QStringLiteral("by ContactManID")),
                  QStringLiteral("%1 rows").arg(rows), m, QStringLiteral("ms"),
                  QStringLiteral("per click, a click on each of the tree's %1 groups (nested ones too) a round")
                      .arg(nodes.size()));
    }
    client::DM_Main = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Database db(Groups * PerGroup);
    const QList<int> groups = groupIds(db.sql());
    bench::Table table(QStringLiteral("BenchGroupSwitch"));
    mainWindowRows(db, groups, table);
    ContactList list(db.connectionString());

    for (int sortIndex : {0, 1}) {
        qint64 rows = 0;
        // A round visits every group.
        const bench::Measured m = bench::measure(Rounds, [&] {
            bench::Pair p;
            for (int g : groups) {
                const QString sql = client::GroupContactsStatement(g, false, QString(), sortIndex);
                p.ours += bench::msOf([&] { rows = list.open(sql); });
                p.reference += bench::sqliteReadMs(db.path(), sql);
            }
            p.ours /= groups.size();
            p.reference /= groups.size();
            return p;
        });
        table.row(QStringLiteral("group switch, order by %1 (reference: SQLite stepping the same statement)")
                      .arg(client::ContactOrderClause(sortIndex, false)),
                  QStringLiteral("%1 rows").arg(rows), m, QStringLiteral("ms"),
                  QStringLiteral("per group, %1 groups a round").arg(groups.size()));
    }
    for (int sortIndex : {0, 1}) {
        qint64 rows = 0;
        const QString sql = client::ShowAllStatement(sortIndex);
        const bench::Measured m = bench::measure(Rounds, [&] {
            const double ours = bench::msOf([&] { rows = list.open(sql); });
            return bench::Pair{ours, bench::sqliteReadMs(db.path(), sql)};
        });
        table.row(QStringLiteral("show all, order by %1 (reference: SQLite stepping the same statement)")
                      .arg(client::ContactOrderClause(sortIndex, true)),
                  QStringLiteral("%1 rows").arg(rows), m);
    }
    return 0;
}
