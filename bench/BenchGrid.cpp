// Loads 100,000 rows into a DataGrid, sorts them by a text column and groups them by a column; prints the times.
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char* const Surnames[] = {"张", "李", "王", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐", "孙", "马", "朱"};
const char* const Given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛"};

class Table : public QAbstractTableModel {
public:
    explicit Table(int rows) {
        for (int r = 0; r < rows; ++r) {
            m_name.append(QString::fromUtf8(Surnames[(r * 7) % 14]) + QString::fromUtf8(Given[(r * 13) % 14]) +
                          QString::fromUtf8(Given[(r / 14) % 14]));
            m_corp.append(QStringLiteral("单位%1").arg((r * 31) % 1000));
            m_phone.append(QStringLiteral("138%1").arg(r, 8, 10, QLatin1Char('0')));
        }
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_name.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        switch (i.column()) {
        case 0:
            return i.row() + 1;
        case 1:
            return m_name[i.row()];
        case 2:
            return m_phone[i.row()];
        case 3:
            return m_corp[i.row()];
        default:
            return i.row() % 17;
        }
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        static const char* const names[] = {"ContactManID", "Name", "MobilePhone", "CorpName", "GroupID"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(names[s]);
        return {};
    }

private:
    QStringList m_name, m_corp, m_phone;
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
    grid.bestFit(grid.column(QStringLiteral("Name")));
    lap("best fit Name");
    QTemporaryDir dir;
    grid.exportToXls(dir.filePath(QStringLiteral("x.xls")));
    lap("export .xls");
    out << grid.dataRowCount() << " rows" << Qt::endl;
    return 0;
}
