#include "platform/data/DatasetModel.h"
#include "platform/data/MemData.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// A row written (or added) in a sorted or grouped grid takes the place a sort of all the rows would give it, found
// by that row's own keys: a write that changes no key moves nothing (the views keep their rows, selection and
// scroll), one that changes a sort key moves that row alone, one that changes a group key groups the rows again.
// The order is always the one of a grid model built from scratch on the same rows.
class TestGridPostedRow : public QObject {
    Q_OBJECT
public:
    enum class Effect { Stays, Moves, Regroups };
    Q_ENUM(Effect)

private slots:
    void postedRowTakesItsPlace_data();
    void postedRowTakesItsPlace();
    void addedRowTakesItsPlace_data();
    void addedRowTakesItsPlace();
};

namespace {

struct Person {
    const char* name; // nullptr: NULL
    QVariant score;
    const char* corp;
};

// Ties on the name (李四 three times, NULL twice), on the score (80 three times, 95 twice, NULL twice); group 丁 has
// one row.
const QList<Person> People{
    {"张三", 80, "甲"}, {"李四", 95, "乙"}, {"王五", 80, "甲"},  {nullptr, 70, "乙"},
    {"阿明", {}, "丙"}, {"李四", 60, "甲"}, {"白云", 95, "乙"},  {"赵六", 80, "丙"},
    {"abc", {}, "甲"},  {"李四", 88, "丁"}, {nullptr, 75, "乙"}, {"钱七", 75, "乙"},
};

// People in a grid over a dataset, keyed on Id (the source row + 1), several rows selected.
struct PeopleGrid {
    PeopleGrid() {
        data.addField("Id", vm::FieldType::Integer);
        data.addField("Name", vm::FieldType::Text, 20);
        data.addField("Score", vm::FieldType::Float);
        data.addField("Corp", vm::FieldType::Text, 20);
        data.addField("Note", vm::FieldType::Text, 20);
        data.open();
        for (int i = 0; i < People.size(); ++i) {
            data.append();
            data.fieldByName("Id")->setValue(i + 1);
            if (People[i].name)
                data.fieldByName("Name")->setValue(QString::fromUtf8(People[i].name));
            if (People[i].score.isValid())
                data.fieldByName("Score")->setValue(People[i].score);
            data.fieldByName("Corp")->setValue(QString::fromUtf8(People[i].corp));
            data.post();
        }
        for (const char* field : {"Id", "Name", "Score", "Corp", "Note"})
            grid.addColumn(QString::fromLatin1(field));
        grid.setModel(&model);
        grid.setKeyField(QStringLiteral("Id"));
        grid.setMultiSelect(true);
        // Fewer rows fit than there are: the view scrolls.
        grid.resize(500, 140);
        grid.show();
    }
    void arrange(const QString& sort, bool descending, const QString& group) {
        if (!group.isEmpty())
            grid.groupBy(grid.column(group));
        if (!sort.isEmpty())
            grid.sortBy(grid.column(sort), descending ? vm::GridColumn::Sort::Down : vm::GridColumn::Sort::Up);
        grid.expandAll();
    }
    vm::GridModel* gridModel() const { return grid.gridModel(); }
    // The grid's rows top to bottom: group rows by their text, data rows by their source row.
    static QStringList rowsOf(const vm::GridModel& m, const QModelIndex& parent = {}) {
        QStringList rows;
        for (int r = 0; r < m.rowCount(parent); ++r) {
            const QModelIndex i = m.index(r, 0, parent);
            if (m.isGroupRow(i))
                rows << m.data(i).toString() << rowsOf(m, i);
            else
                rows << QString::number(m.sourceRow(i));
        }
        return rows;
    }
    // The rows a grid model built from scratch on the same rows shows, sorted and grouped as this grid.
    QStringList freshRows() const {
        QVector<vm::GridModel::SortKey> groupKeys;
        for (vm::GridColumn* c : grid.groupedColumns())
            groupKeys.append({c->index(), c->sorted() == vm::GridColumn::Sort::Down});
        QVector<vm::GridModel::SortKey> sortKeys;
        for (vm::GridColumn* c : grid.columns()) {
            if (!c->isGrouped() && c->sorted() != vm::GridColumn::Sort::None)
                sortKeys.append({c->index(), c->sorted() == vm::GridColumn::Sort::Down});
        }
        vm::GridModel fresh(&grid.columns());
        fresh.setSourceModel(const_cast<vm::DatasetModel*>(&model));
        fresh.rebuild(groupKeys, sortKeys);
        return rowsOf(fresh);
    }
    // Selects the source rows in this order, the last one current.
    void select(const QList<int>& rows) {
        QItemSelectionModel* selection = grid.view()->selectionModel();
        selection->clearSelection();
        for (int r : rows)
            selection->setCurrentIndex(gridModel()->indexOfSourceRow(r),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QList<int> selectedSourceRows() const {
        QList<int> rows;
        for (const QModelIndex& i : grid.view()->selectionModel()->selectedRows())
            rows << gridModel()->sourceRow(i);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool inSight(const QModelIndex& index) const {
        QApplication::processEvents();
        const QRect row = grid.view()->visualRect(index);
        return row.isValid() && grid.view()->viewport()->rect().intersected(row).height() >= row.height() - 1;
    }
    int scroll() const { return grid.view()->verticalScrollBar()->value(); }

    vm::MemData data;
    vm::DatasetModel model{&data};
    vm::DataGrid grid;
};

QVariant text(const char* s) {
    return QString::fromUtf8(s);
}

} // namespace

void TestGridPostedRow::postedRowTakesItsPlace_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value"); // null: NULL
    QTest::addColumn<Effect>("effect");
    // How many more group rows the outer level has afterwards.
    QTest::addColumn<int>("groupsAdded");
    const QVariant null;
    const auto stays = Effect::Stays;
    const auto moves = Effect::Moves;
    const auto regroups = Effect::Regroups;

    QTest::newRow("name up, a field not sorted on")
        << "Name" << false << "" << 2 << "Note" << text("备注") << stays << 0;
    QTest::newRow("name up, letter case only") << "Name" << false << "" << 8 << "Name" << text("ABC") << stays << 0;
    QTest::newRow("name up, down the list") << "Name" << false << "" << 4 << "Name" << text("钱八") << moves << 0;
    QTest::newRow("name up, up the list") << "Name" << false << "" << 11 << "Name" << text("白白") << moves << 0;
    QTest::newRow("name up, to the nulls, after an equal")
        << "Name" << false << "" << 7 << "Name" << null << moves << 0;
    QTest::newRow("name up, to the end") << "Name" << false << "" << 0 << "Name" << text("做做") << moves << 0;
    QTest::newRow("name up, before equals") << "Name" << false << "" << 0 << "Name" << text("李四") << moves << 0;
    QTest::newRow("name up, after equals") << "Name" << false << "" << 10 << "Name" << text("李四") << moves << 0;
    QTest::newRow("name up, changed in place") << "Name" << false << "" << 11 << "Name" << text("李四") << stays << 0;
    QTest::newRow("name up, between equals") << "Name" << false << "" << 7 << "Name" << text("李四") << moves << 0;
    QTest::newRow("name up, out of equals") << "Name" << false << "" << 5 << "Name" << text("阿阿") << moves << 0;
    QTest::newRow("name down, between equals") << "Name" << true << "" << 7 << "Name" << text("李四") << moves << 0;
    QTest::newRow("name down, to the end") << "Name" << true << "" << 2 << "Name" << null << moves << 0;
    QTest::newRow("name down, to the top") << "Name" << true << "" << 3 << "Name" << text("做做") << moves << 0;
    QTest::newRow("name down, a field not sorted on")
        << "Name" << true << "" << 1 << "Score" << QVariant(1) << stays << 0;
    QTest::newRow("score up, between equals") << "Score" << false << "" << 3 << "Score" << QVariant(80) << moves << 0;
    QTest::newRow("score up, to the nulls") << "Score" << false << "" << 1 << "Score" << null << moves << 0;
    QTest::newRow("score up, from the nulls") << "Score" << false << "" << 4 << "Score" << QVariant(200) << moves << 0;
    QTest::newRow("score up, the same number")
        << "Score" << false << "" << 0 << "Score" << QVariant(80.0) << stays << 0;
    QTest::newRow("score down, up the list") << "Score" << true << "" << 5 << "Score" << QVariant(90) << moves << 0;
    QTest::newRow("score down, fraction") << "Score" << true << "" << 10 << "Score" << QVariant(74.5) << moves << 0;
    QTest::newRow("grouped, a field not sorted on")
        << "Name" << false << "Corp" << 0 << "Note" << text("备注") << stays << 0;
    QTest::newRow("grouped, within the group")
        << "Name" << false << "Corp" << 0 << "Name" << text("阿三") << moves << 0;
    QTest::newRow("grouped down, within the group")
        << "Name" << false << "Corp!" << 1 << "Name" << text("做做") << moves << 0;
    QTest::newRow("grouped, to another group")
        << "Name" << false << "Corp" << 1 << "Corp" << text("甲") << regroups << 0;
    QTest::newRow("grouped, a new group") << "Name" << false << "Corp" << 2 << "Corp" << text("戊") << regroups << 1;
    QTest::newRow("grouped, a group emptied")
        << "Name" << false << "Corp" << 9 << "Corp" << text("甲") << regroups << -1;
    QTest::newRow("grouped unsorted, to another group")
        << "" << false << "Corp" << 4 << "Corp" << null << regroups << 1;
}

void TestGridPostedRow::postedRowTakesItsPlace() {
    QFETCH(QString, sort);
    QFETCH(bool, descending);
    QFETCH(QString, group);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(Effect, effect);
    QFETCH(int, groupsAdded);
    PeopleGrid t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.grid));
    // "Corp!": grouped, the groups in descending order.
    const bool groupsDown = group.endsWith(QLatin1Char('!'));
    group.remove(QLatin1Char('!'));
    t.arrange(sort, descending, group);
    if (groupsDown)
        t.grid.sortBy(t.grid.column(group), vm::GridColumn::Sort::Down);
    QCOMPARE(PeopleGrid::rowsOf(*t.gridModel()), t.freshRows());

    // The written row current among other selected rows, the view scrolled to it.
    const QList<int> picked{(row + 3) % int(People.size()), (row + 8) % int(People.size()), row};
    t.select(picked);
    const QVariantList keys = t.grid.selectedKeys();
    t.grid.view()->scrollTo(t.gridModel()->indexOfSourceRow(row), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    const int scroll = t.scroll();
    const QStringList before = PeopleGrid::rowsOf(*t.gridModel());
    const QVector<int> order = t.gridModel()->orderedRows();
    const int groups = int(t.gridModel()->groupRows(0).size());
    QList<QPersistentModelIndex> persistent;
    for (int r = 0; r < People.size(); ++r)
        persistent << QPersistentModelIndex(t.gridModel()->indexOfSourceRow(r, 1));
    const QAbstractItemModelTester tester(t.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(t.gridModel(), &QAbstractItemModel::modelReset);
    QSignalSpy layouts(t.gridModel(), &QAbstractItemModel::layoutChanged);
    QSignalSpy moves(t.gridModel(), &QAbstractItemModel::rowsMoved);

    t.data.setRecNo(row + 1);
    t.data.edit();
    if (value.isNull())
        t.data.fieldByName(field)->clear();
    else
        t.data.fieldByName(field)->setValue(value);
    // Typed, not written yet: nothing moves.
    QCOMPARE(t.gridModel()->orderedRows(), order);
    t.data.post();
    QApplication::processEvents();

    const QStringList after = PeopleGrid::rowsOf(*t.gridModel());
    QCOMPARE(after, t.freshRows());
    QCOMPARE(int(t.gridModel()->groupRows(0).size()), groups + groupsAdded);
    QCOMPARE(t.grid.selectedKeys(), keys);
    QCOMPARE(t.grid.currentSourceRow(), row);
    if (effect == Effect::Regroups) {
        QVERIFY(after != before);
        QCOMPARE(t.selectedSourceRows(), [&] {
            QList<int> rows = picked;
            std::sort(rows.begin(), rows.end());
            return rows;
        }());
        return;
    }
    // No rebuild: the views keep their indexes, each still on its row.
    QCOMPARE(resets.count(), 0);
    for (int r = 0; r < People.size(); ++r) {
        QVERIFY2(persistent[r].isValid(), qPrintable(QStringLiteral("row %1 lost").arg(r)));
        QCOMPARE(t.gridModel()->sourceRow(persistent[r]), r);
    }
    QCOMPARE(t.selectedSourceRows(), [&] {
        QList<int> rows = picked;
        std::sort(rows.begin(), rows.end());
        return rows;
    }());
    if (effect == Effect::Stays) {
        QCOMPARE(after, before);
        QCOMPARE(layouts.count() + moves.count(), 0);
        QCOMPARE(t.scroll(), scroll);
    } else {
        QVERIFY(after != before);
        QCOMPARE(layouts.count() + moves.count(), 1);
        QVERIFY(t.inSight(t.grid.view()->currentIndex()));
    }
}

void TestGridPostedRow::addedRowTakesItsPlace_data() {
    QTest::addColumn<QString>("sort");
    QTest::addColumn<bool>("descending");
    // Appended at the end of the source, or inserted before its third row.
    QTest::addColumn<bool>("append");
    for (const bool append : {true, false}) {
        const char* how = append ? "appended" : "inserted";
        QTest::addRow("%s, name up", how) << "Name" << false << append;
        QTest::addRow("%s, name down", how) << "Name" << true << append;
        QTest::addRow("%s, score up", how) << "Score" << false << append;
        QTest::addRow("%s, unsorted", how) << "" << false << append;
    }
}

// A new row comes into its place once, where a blank row sorts, and goes to its own place when written: no rebuild
// either time. The rows selected before stay selected, the new one is not; the grid then follows the dataset onto it.
void TestGridPostedRow::addedRowTakesItsPlace() {
    QFETCH(QString, sort);
    QFETCH(bool, descending);
    QFETCH(bool, append);
    PeopleGrid t;
    QVERIFY(QTest::qWaitForWindowExposed(&t.grid));
    t.arrange(sort, descending, QString());
    // All rows but the first and the last selected as one block: a new row that comes inside it must not join it.
    t.data.setRecNo(3);
    const int at = append ? int(People.size()) : 2;
    const int last = int(People.size()) - 2;
    QItemSelectionModel* selection = t.grid.view()->selectionModel();
    selection->select(QItemSelection(t.gridModel()->index(1, 0), t.gridModel()->index(last, 0)),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QList<int> block = t.gridModel()->orderedRows().mid(1, last);
    const QVariantList keys = t.grid.selectedKeys();
    QCOMPARE(keys.size(), block.size());
    const QAbstractItemModelTester tester(t.gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(t.gridModel(), &QAbstractItemModel::modelReset);

    if (append)
        t.data.append();
    else
        t.data.insert();
    QCOMPARE(t.data.currentRow(), at);
    QCOMPARE(t.grid.dataRowCount(), int(People.size()) + 1);
    QCOMPARE(PeopleGrid::rowsOf(*t.gridModel()), t.freshRows());
    QCOMPARE(t.grid.selectedKeys(), keys);
    QCOMPARE(t.selectedSourceRows().size(), block.size());
    QVERIFY(!t.selectedSourceRows().contains(at));
    QCOMPARE(resets.count(), 0);

    t.grid.setCurrentSourceRow(at);
    t.data.fieldByName("Id")->setValue(100);
    t.data.fieldByName("Name")->setValue(QStringLiteral("李四"));
    t.data.fieldByName("Score")->setValue(80);
    t.data.post();
    QApplication::processEvents();
    QCOMPARE(PeopleGrid::rowsOf(*t.gridModel()), t.freshRows());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(t.grid.currentSourceRow(), at);
    QCOMPARE(t.grid.selectedKeys(), QVariantList{100});
    QVERIFY(t.inSight(t.grid.view()->currentIndex()));
}

QTEST_MAIN(TestGridPostedRow)
#include "TestGridPostedRow.moc"
