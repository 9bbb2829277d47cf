// Loads 100,000 rows into a DataGrid, sorts them by a text column and groups them by a column, sorts and groups them
// again with half of them selected; prints the times. Run by hand: build/bench/BenchGrid [rows]
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

class Table : public QAbstractTableModel {
public:
    // The sample directory's contacts: key, name, mobile, company and group.
    explicit Table(int rows) {
        vm::test::AppFixture fixture;
        QString error = fixture.error();
        if (!fixture.isValid() || !tools::addSampleData(fixture.database(), rows, &error))
            qFatal("%s", qPrintable(error));
        QSqlQuery q(QStringLiteral("Select ContactManID, Name, MobilePhone, CorpName, GroupID from ContactManInfo "
                                   "Order By ContactManID"),
                    fixture.database());
        while (q.next()) {
            m_rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
        }
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_rows[i.row()][i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const names[] = {"ContactManID", "Name", "MobilePhone", "CorpName", "GroupID"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(names[s]);
        return {};
    }

private:
    QList<QVariantList> m_rows;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    Table table(rows);
    vm::DataGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    QElapsedTimer t;
    auto lap = [&](const char* what) {
        QApplication::processEvents();
        grid.view()->viewport()->grab();
        out << what << ": " << t.elapsed() << " ms" << Qt::endl;
        t.restart();
    };
    t.start();
    grid.setModel(&table);
    lap("load");
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
    lap("sort by Name");
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
    lap("sort by Name descending");
    grid.groupBy(grid.column(QStringLiteral("CorpName")));
    lap("group by CorpName");
    grid.expandAll();
    lap("expand all groups");
    grid.groupBy(grid.column(QStringLiteral("GroupID")));
    lap("group by GroupID inside");
    grid.ungroup(grid.column(QStringLiteral("CorpName")));
    grid.ungroup(grid.column(QStringLiteral("GroupID")));
    lap("ungroup");
    // Half the rows in one block, so that the new order scatters them.
    grid.setMultiSelect(true);
    vm::GridModel* m = grid.gridModel();
    grid.view()->selectionModel()->select(QItemSelection(m->index(0, 0), m->index(rows / 2 - 1, 0)),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    lap("select half the rows");
    grid.column(QStringLiteral("MobilePhone"))->setSorted(vm::GridColumn::Sort::Up);
    lap("sort the selected rows by MobilePhone");
    grid.groupBy(grid.column(QStringLiteral("GroupID")));
    lap("group the selected rows by GroupID");
    out << grid.selectedRows().size() << " rows selected" << Qt::endl;
    grid.ungroup(grid.column(QStringLiteral("GroupID")));
    grid.bestFit(grid.column(QStringLiteral("Name")));
    lap("best fit Name");
    QTemporaryDir dir;
    grid.exportToXls(dir.filePath(QStringLiteral("x.xls")));
    lap("export .xls");
    out << grid.dataRowCount() << " rows" << Qt::endl;
    return 0;
}
