/*
 * Checks that a DataGrid paints its rows and the captions of its visible columns after each way
 * rows can reach it: a model set or reset, a whole-table dataChanged, sorting, grouping, a saved
 * layout loaded again, rows appended, and a column hidden and shown again. Each path runs at 1001
 * and 1500 rows, with the grid shown before the model arrives and with it shown only after all
 * changes, plus two 30000-row cases. Rows supplies the data and the change signals, and
 * checkGridPainted gets the captions expected on screen and a name built from the case.
 */
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "tests/support/GridScreen.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A table of rows (Key, Name, Corp) whose changes come as a dataset's do: reset on open, one row at a time, and
// the whole table announced as changed when controls are enabled again.
class Rows : public QAbstractTableModel {
public:
    // m_rows is the model's only state: every cell is computed from its row number, so large
    // tables cost no storage.
    explicit Rows(int rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    // Worked example at 1001 rows: row 0 gives Key 1, Name with 1001 padded to six digits, Corp
    // group 0; row 1000 gives Key 1001 and Name with 1. Names fall as rows rise, so an ascending
    // Name sort reverses the order, and r % 7 gives seven Corp groups.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
        case 0:
            return r + 1;
        case 1:
            return QStringLiteral("姓名%1").arg(m_rows - r, 6, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("单位%1").arg(r % 7);
        }
    }
    // Also answers FieldNameRole, so the grid can match its columns to the fields "Key", "Name"
    // and "Corp"; section is taken to lie in 0..2, matching columnCount.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != vm::GridModel::FieldNameRole))
            return {};
        static const char* const names[] = {"Key", "Name", "Corp"};
        return QString::fromLatin1(names[section]);
    }
    // Changing the count between beginResetModel and endResetModel makes attached views drop
    // everything and ask again.
    void reset(int rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    void refreshAll() { emit dataChanged(index(0, 0), index(m_rows - 1, 2)); }
    // Inserted rows run from m_rows to m_rows + count - 1, e.g. 0..1000 when 1001 rows are
    // appended to an empty table.
    void append(int count) {
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }

private:
    int m_rows;
};

// Captions in column order; cases drop the entries of columns expected not to be on screen.
const QStringList Captions{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("单位名称")};

// Widths 60 + 110 + 110 = 280 fit inside the 420-pixel grid.
void addColumns(vm::DataGrid& grid) {
    grid.addColumn(QStringLiteral("Key"), Captions[0], 60);
    grid.addColumn(QStringLiteral("Name"), Captions[1], 110);
    grid.addColumn(QStringLiteral("Corp"), Captions[2], 110);
}

} // namespace

class TestGridPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every way rows reach the grid, at sizes around where a view used to give up, before the grid is first shown
    // (as a window fills its lists) and while it is on screen.
    void fillPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("beforeShown");
        const QStringList paths{QStringLiteral("model set"),  QStringLiteral("reset"),
                                QStringLiteral("refresh"),    QStringLiteral("sorted"),
                                QStringLiteral("grouped"),    QStringLiteral("layout loaded"),
                                QStringLiteral("rows added"), QStringLiteral("column shown again")};
        // 2 sizes × 8 paths × 2 timings give 32 rows, plus 2 rows at 30000.
        for (int rows : {1001, 1500}) {
            for (const QString& path : paths) {
                QTest::addRow("%s %d", qPrintable(path), rows) << path << rows << false;
                QTest::addRow("%s %d before shown", qPrintable(path), rows) << path << rows << true;
            }
        }
        for (const char* path : {"refresh", "grouped"})
            QTest::addRow("%s 30000 before shown", path) << QString::fromLatin1(path) << 30000 << true;
    }
    void fillPaths() {
        QFETCH(QString, path);
        QFETCH(int, rows);
        QFETCH(bool, beforeShown);
        QTemporaryDir dir;
        vm::DataGrid grid;
        grid.resize(420, 300);
        addColumns(grid);
        if (!beforeShown) {
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
        // "reset" and "rows added" start empty so their rows come only through a reset or an
        // insert signal.
        Rows model(path == QLatin1String("reset") || path == QLatin1String("rows added") ? 0 : rows);
        grid.setModel(&model);
        QStringList captions = Captions;
        if (path == QLatin1String("reset")) {
            model.reset(rows);
        } else if (path == QLatin1String("refresh")) {
            model.refreshAll();
        } else if (path == QLatin1String("sorted")) {
            grid.sortBy(grid.column(QStringLiteral("Name")), vm::GridColumn::Sort::Up);
            model.refreshAll();
        } else if (path == QLatin1String("grouped")) {
            // The grouped Corp column is expected off the column captions, hence removeLast below.
            grid.groupBy(grid.column(QStringLiteral("Corp")));
            grid.expandAll();
            model.refreshAll();
            captions.removeLast();
        } else if (path == QLatin1String("layout loaded")) {
            // The layout is saved with Key hidden, then Key is shown again, so only loadLayout can
            // hide it; its caption is then dropped.
            const QString file = dir.filePath(QStringLiteral("grid.ini"));
            grid.column(QStringLiteral("Key"))->setVisible(false);
            QVERIFY(grid.saveLayout(file));
            grid.column(QStringLiteral("Key"))->setVisible(true);
            QVERIFY(grid.loadLayout(file));
            model.refreshAll();
            captions.removeFirst();
        } else if (path == QLatin1String("rows added")) {
            model.append(rows);
            model.refreshAll();
        } else if (path == QLatin1String("column shown again")) {
            // Corp is refreshed while hidden and then shown again, so all three captions are
            // expected.
            grid.column(QStringLiteral("Corp"))->setVisible(false);
            model.refreshAll();
            grid.column(QStringLiteral("Corp"))->setVisible(true);
        }
        if (beforeShown) {
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
        // Produces names such as "grid-reset-1001-early" for cases shown late.
        vm::test::checkGridPainted(grid, captions,
                                   QStringLiteral("grid-%1-%2%3").arg(path).arg(rows).arg(beforeShown ? "-early" : ""));
    }
};

QTEST_MAIN(TestGridPaints)
#include "TestGridPaints.moc"
