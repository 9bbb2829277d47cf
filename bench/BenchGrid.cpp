// 100,000 sample contacts in a DataGrid: loading, sorting by a text column and grouping, each step timed until the
// grid has painted (a grab of its rows, refused when it shows no text), beside Qt's own QTableView over the same
// model (sorted through a QSortFilterProxyModel) doing the same steps where it can. Run by hand:
// build/bench/BenchGrid [rows]
#include "bench/BenchSupport.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// The round loop runs Rounds + 1 times, and round 0 is the uncounted warm-up.
constexpr int Rounds = 3;

// Loads every row into memory once, so both grids read the same data and neither one's time
// includes a query.
class Table : public QAbstractTableModel {
public:
    // The sample directory's contacts: key, name, mobile, company and group.
    explicit Table(const QSqlDatabase& db) {
        QSqlQuery q(QStringLiteral("Select ContactManID, Name, MobilePhone, CorpName, GroupID from ContactManInfo "
                                   "Order By ContactManID"),
                    db);
        while (q.next())
            m_rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    }
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& i, int role) const override {
        // Every role other than display and edit returns an empty value.
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return m_rows[i.row()][i.column()];
    }
    QVariant headerData(int s, Qt::Orientation o, int role) const override {
        // The captions follow the SELECT's order, so the reference's sortByColumn(1, ...) sorts
        // the Name column.
        static const char* const names[] = {"ContactManID", "Name", "MobilePhone", "CorpName", "GroupID"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromLatin1(names[s]);
        return {};
    }

private:
    QList<QVariantList> m_rows;
};

struct Step {
    QString what;
    bool hasReference;
    // When hasReference is false, the output row is written through noReference with this text
    // instead of a reference time.
    QString why; // without a reference: why not
    // What the time runs until: the export paints nothing, it is timed until its file is written.
    QString until = QStringLiteral(", until painted");
};

// Entry s is paired with ours[s] and reference[s], so this order must match the order the loop
// appends its timings.
const Step Steps[] = {
    {QStringLiteral("load"), true, {}},
    {QStringLiteral("sort by Name"), true, {}},
    {QStringLiteral("sort by Name descending"), true, {}},
    {QStringLiteral("group by CorpName"), false, QStringLiteral("Qt's item views do not group rows")},
    {QStringLiteral("expand all groups"), false, QStringLiteral("Qt's item views do not group rows")},
    {QStringLiteral("export .xls"), false, QStringLiteral("no other .xls writer here"),
     QStringLiteral(", until written")},
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument sets the row count. Text that is not a number gives 0 rows.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    bench::Database db(rows);
    Table table(db.sql());
    QTemporaryDir dir;

    // There is one Measured per Step, filled across all rounds.
    QList<bench::Measured> measured(std::size(Steps));
    for (int round = 0; round <= Rounds; ++round) {
        QList<double> ours;
        {
            // A new grid each round makes load start from an empty grid. The block destroys it
            // before the reference view is built.
            vm::DataGrid grid;
            grid.resize(1000, 700);
            grid.show();
            QApplication::processEvents();
            QWidget* viewport = grid.view()->viewport();
            // Runs the work, lets pending events run, and checks that the viewport shows text, so
            // the time includes painting.
            const auto painted = [&](const std::function<void()>& work, const QString& what) {
                return bench::msOf([&] {
                    work();
                    QApplication::processEvents();
                    bench::requirePainted(viewport, what);
                });
            };
            ours << painted([&] { grid.setModel(&table); }, QStringLiteral("load"));
            ours << painted([&] { grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up); },
                            QStringLiteral("sort"));
            ours << painted([&] { grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down); },
                            QStringLiteral("sort descending"));
            ours << painted([&] { grid.groupBy(grid.column(QStringLiteral("CorpName"))); }, QStringLiteral("group"));
            ours << painted([&] { grid.expandAll(); }, QStringLiteral("expand"));
            // The export is timed without the paint check because it paints nothing.
            ours << bench::msOf([&] { grid.exportToXls(dir.filePath(QStringLiteral("x.xls"))); });
        }
        QList<double> reference;
        {
            QTableView view;
            QSortFilterProxyModel proxy;
            view.resize(1000, 700);
            view.show();
            QApplication::processEvents();
            QWidget* viewport = view.viewport();
            const auto painted = [&](const std::function<void()>& work, const QString& what) {
                return bench::msOf([&] {
                    work();
                    QApplication::processEvents();
                    bench::requirePainted(viewport, what);
                });
            };
            reference << painted(
                [&] {
                    // Setting the proxy's source before the view's model means sorting in the
                    // reference goes through the proxy.
                    proxy.setSourceModel(&table);
                    view.setModel(&proxy);
                },
                QStringLiteral("reference load"));
            reference << painted([&] { view.sortByColumn(1, Qt::AscendingOrder); }, QStringLiteral("reference sort"));
            reference << painted([&] { view.sortByColumn(1, Qt::DescendingOrder); },
                                 QStringLiteral("reference sort descending"));
        }
        for (size_t s = 0; s < std::size(Steps); ++s) {
            // The reference has only three timings, so steps 3 to 5 get 0 here.
            const double r = s < size_t(reference.size()) ? reference[s] : 0;
            // Round 0 fills every step's warm-up, including a 0 reference for steps that have
            // none.
            if (round == 0)
                measured[s].warmUp = {ours[s], r};
            else {
                measured[s].ours << ours[s];
                // Steps without a reference get no reference entries in the counted rounds.
                if (Steps[s].hasReference)
                    measured[s].reference << r;
            }
        }
    }
    bench::Table out(QStringLiteral("BenchGrid"));
    for (size_t s = 0; s < std::size(Steps); ++s) {
        const QString size = QStringLiteral("%1 rows").arg(rows);
        // Each step's row uses either the QTableView comparison or the step's stated reason for
        // having none.
        if (Steps[s].hasReference)
            out.row(Steps[s].what + Steps[s].until + QStringLiteral(" (reference: QTableView, same model)"), size,
                    measured[s]);
        else
            out.noReference(Steps[s].what + Steps[s].until, size, measured[s], Steps[s].why);
    }
    return 0;
}
