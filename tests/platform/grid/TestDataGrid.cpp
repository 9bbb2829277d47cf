/*
 * Tests DataGrid, which binds columns by field name to a source model and shows the rows through a
 * GridModel. The GridModel sorts and groups them: orderedRows maps display order to source rows,
 * and indexOfSourceRow goes the other way. The tests cover sorting, nested grouping with counts,
 * selection kept by a key field across rebuilds and source changes, and the frozen band. They also
 * cover column drags between header, group panel and chooser, layout save and load, XLS export,
 * the cell painter, the lookup editor, Left and Right keys, and hit testing. Most tests use
 * makeModel, whose source row i is People[i], so a display order turns into names and keys.
 */
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupPanel.h"
#include "platform/office/XlsReader.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One source row: the fields line up with the ContactManID, Name, CorpName and GroupID columns of
// makeModel.
struct Person {
    int id;
    QString name;
    QString corp;
    int group;
};

// Mixed letter case and Chinese names exercise the collation; person 8 has an empty company, which
// forms its own group; groups run 1 to 3, and the key is the row index plus one.
const QList<Person> People = {
    {1, QStringLiteral("张三"), QStringLiteral("甲公司"), 2}, {2, QStringLiteral("李四"), QStringLiteral("乙公司"), 1},
    {3, QStringLiteral("王五"), QStringLiteral("甲公司"), 1}, {4, QStringLiteral("阿明"), QStringLiteral("乙公司"), 2},
    {5, QStringLiteral("Abd"), QStringLiteral("甲公司"), 2},  {6, QStringLiteral("abc"), QStringLiteral("丙公司"), 1},
    {7, QStringLiteral("白云"), QStringLiteral("甲公司"), 3}, {8, QStringLiteral("B"), QString(), 3},
};

QStandardItemModel* makeModel(QObject* parent) {
    // Values are set as typed QVariants in EditRole, so ids and groups sort as numbers.
    auto* m = new QStandardItemModel(0, 4, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("ContactManID"), QStringLiteral("Name"), QStringLiteral("CorpName"),
                                  QStringLiteral("GroupID")});
    for (const Person& p : People) {
        QList<QStandardItem*> row;
        for (const QVariant& v : {QVariant(p.id), QVariant(p.name), QVariant(p.corp), QVariant(p.group)}) {
            auto* item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            row.append(item);
        }
        m->appendRow(row);
    }
    return m;
}

// Each column gives a field name, a caption and a width; the fields must match the model's header
// labels to bind.
void addColumns(vm::DataGrid& grid) {
    grid.addColumn(QStringLiteral("ContactManID"), QStringLiteral("编号"), 50);
    grid.addColumn(QStringLiteral("Name"), QStringLiteral("姓名"), 90);
    grid.addColumn(QStringLiteral("CorpName"), QStringLiteral("单位名称"), 120);
    grid.addColumn(QStringLiteral("GroupID"), QStringLiteral("分组"), 60);
}

// Names of the data rows in display order.
QStringList names(const vm::DataGrid& grid) {
    QStringList list;
    // orderedRows gives a source row for each display row, and People[row] is right only because
    // makeModel appends People in order.
    for (int row : grid.gridModel()->orderedRows())
        list.append(People[row].name);
    return list;
}

// Delivers a drag of the column's header to the widget as a drop at pos; true when the widget accepted it.
bool dropColumn(vm::DataGrid& grid, vm::GridColumn* column, QWidget* target, QPoint pos) {
    // The test owns the mime data; both events borrow the pointer, and it is freed after the drop.
    std::unique_ptr<QMimeData> mime(grid.columnMime(column));
    QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // As in a real drag, a widget that refuses the enter event never gets the drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QStringList fields(const QList<vm::GridColumn*>& columns) {
    QStringList list;
    for (const vm::GridColumn* c : columns)
        list.append(c->fieldName());
    return list;
}

// rows rows of (Key, Name, Tens): Name runs against Key, Tens is Key / 10.
QStandardItemModel* makeLargeModel(int rows, QObject* parent) {
    auto* m = new QStandardItemModel(rows, 3, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Name"), QStringLiteral("Tens")});
    for (int r = 0; r < rows; ++r) {
        m->setData(m->index(r, 0), r);
        // Name counts down as Key counts up and is zero-padded to six digits, so text order equals
        // number order; with 600 rows, row 0 is "n000600" and row 599 "n000001". Sorting by Name
        // therefore reverses the rows.
        m->setData(m->index(r, 1), QStringLiteral("n%1").arg(rows - r, 6, 10, QLatin1Char('0')));
        // Tens groups ten consecutive rows: rows 250 to 259 hold 25.
        m->setData(m->index(r, 2), r / 10);
    }
    return m;
}

} // namespace

class TestDataGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns defined while the source has no fields yet (a dataset not opened) show the fields once they come.
    void columnsBindToFieldsThatComeLater() {
        vm::DataGrid grid;
        addColumns(grid);
        auto* source = new QStandardItemModel(&grid);
        grid.setModel(source);
        std::unique_ptr<QStandardItemModel> filled(makeModel(nullptr));
        // The columns were added before the source had any fields; the header labels and rows now
        // arrive afterwards.
        source->setColumnCount(filled->columnCount());
        for (int c = 0; c < filled->columnCount(); ++c)
            source->setHorizontalHeaderItem(c, filled->horizontalHeaderItem(c)->clone());
        while (filled->rowCount() > 0)
            source->appendRow(filled->takeRow(0));
        const QModelIndex first = grid.gridModel()->indexOfSourceRow(0);
        QCOMPARE(grid.gridModel()->data(first.siblingAtColumn(grid.column(QStringLiteral("Name"))->index())).toString(),
                 People[0].name);
    }

    void sorting_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Letters before Chinese, letter case ignored, Chinese in pinyin order (GBK byte order).
        QTest::newRow("name up") << "Name" << false
                                 << QStringList{"abc", "Abd", "B", "阿明", "白云", "李四", "王五", "张三"};
        QTest::newRow("name down") << "Name" << true
                                   << QStringList{"张三", "王五", "李四", "白云", "阿明", "B", "Abd", "abc"};
        // Equal keys keep the loaded order; the empty text sorts first.
        QTest::newRow("number up") << "GroupID" << false
                                   << QStringList{"李四", "王五", "abc", "张三", "阿明", "Abd", "白云", "B"};
        QTest::newRow("corp up") << "CorpName" << false
                                 << QStringList{"B", "abc", "张三", "王五", "Abd", "白云", "李四", "阿明"};
    }
    void sorting() {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        // Setting a column's sort rebuilds the order at once; no header click is needed.
        grid.column(field)->setSorted(descending ? vm::GridColumn::Sort::Down : vm::GridColumn::Sort::Up);
        QCOMPARE(names(grid), expected);
        // The header's sort indicator follows the sorted column.
        QCOMPARE(grid.view()->header()->sortIndicatorSection(), grid.column(field)->index());
        // A header click turns the order round.
        grid.headerClicked(grid.column(field));
        std::reverse(expected.begin(), expected.end());
        // Every Name differs, so a reversed list is the new order. GroupID and CorpName have equal
        // keys that keep their loaded order in both directions, so for them only the flipped
        // direction is checked.
        if (field == QLatin1String("Name"))
            QCOMPARE(names(grid), expected);
        else
            QCOMPARE(grid.column(field)->sorted(), descending ? vm::GridColumn::Sort::Up : vm::GridColumn::Sort::Down);
    }

    void groupingNestsAndCounts() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        // The Name sort is set first, so the rows inside every group come in name order.
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        grid.groupBy(grid.column(QStringLiteral("CorpName")));
        // The second groupBy nests inside the first: CorpName outer, GroupID inner.
        grid.groupBy(grid.column(QStringLiteral("GroupID")));
        vm::GridModel* m = grid.gridModel();
        QCOMPARE(m->rowCount(), 4); // "", 丙, 甲, 乙 in GBK order
        QStringList top;
        for (int r = 0; r < m->rowCount(); ++r) {
            QVERIFY(m->isGroupRow(m->index(r, 0)));
            // Column 2 of a group row holds "caption : value (count)"; the group of the empty
            // company shows an empty value.
            top.append(m->data(m->index(r, 2)).toString());
        }
        QCOMPARE(top, (QStringList{"单位名称 :  (1)", "单位名称 : 丙公司 (1)", "单位名称 : 甲公司 (4)",
                                   "单位名称 : 乙公司 (2)"}));
        // The 甲 group has 张三 (2), 王五 (1), Abd (2) and 白云 (3), so it splits into groups 1, 2 and 3,
        // and its second child is group 2.
        const QModelIndex jia = m->index(2, 0);
        QCOMPARE(m->rowCount(jia), 3); // groups 1, 2, 3
        const QModelIndex jia2 = m->index(1, 0, jia);
        QCOMPARE(m->data(jia2).toString(), QStringLiteral("分组 : 2 (2)"));
        QCOMPARE(m->rowCount(jia2), 2);
        // Within a group the rows follow the sorted column.
        QCOMPARE(m->data(m->index(0, 1, jia2)).toString(), QStringLiteral("Abd"));
        QCOMPARE(m->data(m->index(1, 1, jia2)).toString(), QStringLiteral("张三"));
        // Source row 0 is 张三, so its Name cell is the second child of that group, and parent()
        // leads back to the group row.
        QCOMPARE(m->indexOfSourceRow(0, 1), m->index(1, 1, jia2));
        QCOMPARE(m->parent(m->index(1, 1, jia2)), jia2);
        // Grouped columns leave the header; ungrouping shows the column again, unsorted.
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"ContactManID", "Name"}));
        // Sorting a grouped column orders its groups: descending puts the 乙 group first.
        grid.column(QStringLiteral("CorpName"))->setSorted(vm::GridColumn::Sort::Down);
        QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("单位名称 : 乙公司 (2)"));
        // GroupID moves up to level 0 and its group rows become the top level: groups 1, 2 and 3.
        grid.ungroup(grid.column(QStringLiteral("CorpName")));
        QCOMPARE(grid.groupedColumns().size(), 1);
        QCOMPARE(grid.column(QStringLiteral("GroupID"))->groupIndex(), 0);
        QCOMPARE(grid.column(QStringLiteral("CorpName"))->sorted(), vm::GridColumn::Sort::None);
        QVERIFY(grid.column(QStringLiteral("CorpName"))->isShown());
        QCOMPARE(m->rowCount(), 3);
    }

    void groupingRefusals() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        // A column marked as blob cannot be grouped.
        grid.column(QStringLiteral("CorpName"))->setBlob(true);
        QVERIFY(!grid.canGroupBy(grid.column(QStringLiteral("CorpName"))));
        QVERIFY(grid.canGroupBy(grid.column(QStringLiteral("Name"))));
        // The filter can refuse a column that would otherwise be allowed; an empty filter removes
        // it.
        grid.setGroupFilter([](const vm::GridColumn* c) { return c->fieldName() != QLatin1String("Name"); });
        QVERIFY(!grid.canGroupBy(grid.column(QStringLiteral("Name"))));
        grid.setGroupFilter({});
        for (const char* f : {"ContactManID", "CorpName", "GroupID"})
            grid.column(QString::fromLatin1(f))->setVisible(false);
        // Grouping Name would leave no shown column, so it is refused; GroupID is hidden but
        // groupable.
        QVERIFY(!grid.canGroupBy(grid.column(QStringLiteral("Name")))); // the only shown column
        QVERIFY(grid.canGroupBy(grid.column(QStringLiteral("GroupID"))));
    }

    void selectionOrderAndDrag() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.setMultiSelect(true);
        grid.setKeyField(QStringLiteral("ContactManID"));
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        auto* sel = grid.view()->selectionModel();
        // Rows are picked in an order unlike the display order; the keys come back in picking
        // order: source 6, 0 and 3 give keys 7, 1 and 4.
        for (int source : {6, 0, 3}) {
            sel->select(grid.gridModel()->indexOfSourceRow(source),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCOMPARE(grid.selectedKeys(), (QVariantList{7, 1, 4}));
        // Deselecting takes only that key out and keeps the order of the rest.
        sel->select(grid.gridModel()->indexOfSourceRow(0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedKeys(), (QVariantList{7, 4}));

        grid.groupBy(grid.column(QStringLiteral("GroupID")));
        // After grouping, top-level row 2 is a group row, and it joins the selection as the third
        // pick.
        sel->select(grid.gridModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(grid.gridModel()->indexOfSourceRow(1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Even with an empty index list, the mime data carries the four picks in order, with a
        // flag per entry marking group rows.
        std::unique_ptr<QMimeData> mime(grid.gridModel()->mimeData({}));
        const auto drag = vm::DataGrid::decodeRows(mime.get());
        QCOMPARE(drag.groupRow, (QList<bool>{false, false, true, false}));
        // Key 7 was picked before the regrouping and is still first.
        QCOMPARE(drag.keys.value(0), QVariant(7)); // kept across the regrouping
        QCOMPARE(drag.keys.value(3), QVariant(2));
        // Both views and the grid itself lead back to the grid; an unrelated object gives null.
        QCOMPARE(vm::DataGrid::fromDragSource(grid.view()), &grid);
        QCOMPARE(vm::DataGrid::fromDragSource(grid.frozenView()), &grid);
        QCOMPARE(vm::DataGrid::fromDragSource(&grid), &grid);
        QObject stranger;
        QVERIFY(!vm::DataGrid::fromDragSource(&stranger));
    }

    // Rows picked one by one (the current row moving to each, as Ctrl+click does) keep their order when the
    // rows are sorted or grouped again.
    void selectionOrderSurvivesRebuild() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.setMultiSelect(true);
        grid.setKeyField(QStringLiteral("ContactManID"));
        auto* sel = grid.view()->selectionModel();
        // setCurrentIndex with Select both extends the selection and moves the current row, so the
        // last pick, source row 3, ends as current.
        for (int source : {6, 0, 3})
            sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(source),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedKeys(), (QVariantList{7, 1, 4}));
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        QCOMPARE(grid.selectedKeys(), (QVariantList{7, 1, 4}));
        // The current row is tracked by source row, so re-sorting leaves it on the same record.
        QCOMPARE(grid.currentSourceRow(), 3);
        grid.groupBy(grid.column(QStringLiteral("GroupID")));
        QCOMPARE(grid.selectedKeys(), (QVariantList{7, 1, 4}));
        QCOMPARE(grid.currentSourceRow(), 3);
        // A single selected row follows the current row.
        sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(5),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
        QCOMPARE(grid.selectedKeys(), (QVariantList{6}));
    }

    // Rows added or removed above them do not move the current and the selected rows to other records.
    void rowsKeepTheirRecordsWhenOthersComeAndGo() {
        vm::DataGrid grid;
        addColumns(grid);
        auto* model = makeModel(&grid);
        grid.setModel(model);
        grid.setMultiSelect(true);
        grid.setKeyField(QStringLiteral("ContactManID"));
        auto* sel = grid.view()->selectionModel();
        // Source rows 5, 2 and 6 give keys 6, 3 and 7, and the current row ends on key 7.
        for (int source : {5, 2, 6})
            sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(source),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(grid.selectedKeys(), (QVariantList{6, 3, 7}));
        // Removing keys 1 and 2 shifts every later source row up by two; the grid must follow the
        // records, not the old row numbers.
        model->removeRows(0, 2);
        QCOMPARE(grid.keyValue(grid.currentSourceRow()), QVariant(7));
        QCOMPARE(grid.selectedKeys(), (QVariantList{6, 3, 7}));
        auto* key = new QStandardItem;
        key->setData(99, Qt::EditRole);
        // A row with key 99 comes in at source row 1, above all the picked rows.
        model->insertRow(1, {key, new QStandardItem, new QStandardItem, new QStandardItem});
        QCOMPARE(grid.keyValue(grid.currentSourceRow()), QVariant(7));
        QCOMPARE(grid.selectedKeys(), (QVariantList{6, 3, 7}));
        // A removed selected row leaves the selection; the current row goes with its record.
        model->removeRows(0, 2); // key 3 and the new row
        // Key 3 was picked and removed; the remaining keys keep their picking order.
        QCOMPARE(grid.selectedKeys(), (QVariantList{6, 7}));
        QCOMPARE(grid.keyValue(grid.currentSourceRow()), QVariant(7));
    }

    // Every selected row survives a re-sort and a regrouping, in the order it was selected.
    void everySelectedRowSurvivesRebuild() {
        vm::DataGrid grid;
        grid.setModel(makeLargeModel(3000, &grid));
        grid.setMultiSelect(true);
        grid.setKeyField(QStringLiteral("Key"));
        vm::GridModel* m = grid.gridModel();
        auto* sel = grid.view()->selectionModel();
        QVariantList keys;
        // Rows 2999 down to 500, picked one block after another from the end, then row 7.
        for (int top = 2900; top >= 500; top -= 100) {
            // The selection spans all three columns, so it selects whole rows without the Rows
            // flag.
            sel->select(QItemSelection(m->index(top, 0), m->index(top + 99, 2)), QItemSelectionModel::Select);
            for (int r = top; r < top + 100; ++r)
                keys.append(r);
        }
        sel->select(m->index(7, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        keys.append(7);
        QCOMPARE(grid.selectedKeys().size(), 2501);
        QCOMPARE(grid.selectedKeys(), keys);
        // Sorting by Name reverses the rows, yet the picking order of the keys is unchanged.
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        QCOMPARE(grid.selectedKeys(), keys);
        QCOMPARE(sel->selectedRows().size(), 2501);
        // In the view the selection follows the records: row 7 is selected and its neighbour row 8
        // is not.
        QVERIFY(sel->isRowSelected(m->indexOfSourceRow(7).row(), {}));
        QVERIFY(!sel->isRowSelected(m->indexOfSourceRow(8).row(), {}));
        // Grouping by Tens makes 300 groups; the selection still follows the records.
        grid.groupBy(grid.column(QStringLiteral("Tens")));
        QCOMPARE(grid.selectedKeys(), keys);
        QVERIFY(sel->isSelected(m->indexOfSourceRow(2999)));
        QVERIFY(!sel->isSelected(m->indexOfSourceRow(499)));
    }

    // Grouped by many columns at once: the sort keys of every level stay readable while the rows are ordered.
    void groupingByManyColumns() {
        const int columns = 70;
        auto* source = new QStandardItemModel(64, columns);
        QStringList names;
        for (int c = 0; c < columns; ++c)
            names << QStringLiteral("F%1").arg(c);
        source->setHorizontalHeaderLabels(names);
        // Column c holds bit (c % 6) of the row number, so the innermost groups order the rows by their bits.
        for (int r = 0; r < 64; ++r) {
            for (int c = 0; c < columns; ++c)
                source->setData(source->index(r, c), (r >> (c % 6)) & 1);
        }
        vm::DataGrid grid;
        source->setParent(&grid);
        grid.setModel(source);
        for (int c = columns - 2; c >= 0; --c)
            grid.groupBy(grid.column(names[c]), 0);
        QCOMPARE(grid.groupedColumns().size(), columns - 1);
        // Outermost F0 (bit 0), then F1 (bit 1) ...: the rows come in bit-reversed order.
        QVector<int> expected;
        for (int r = 0; r < 64; ++r) {
            int reversed = 0;
            for (int b = 0; b < 6; ++b)
                reversed |= ((r >> b) & 1) << (5 - b);
            expected.append(reversed);
        }
        QVector<int> order = grid.gridModel()->orderedRows();
        std::vector<int> byKey(64);
        for (int i = 0; i < 64; ++i)
            byKey[size_t(expected[i])] = i;
        QVector<int> sortedByBits(64);
        for (int i = 0; i < 64; ++i)
            sortedByBits[byKey[size_t(i)]] = i;
        QCOMPARE(order, sortedByBits);
    }

    void currentRowStaysInPlace_data() {
        // Offset counts rows between the top of the view and the current row.
        QTest::addColumn<int>("offset"); // rows between the top of the view and the current row
        QTest::addColumn<bool>("regroup");
        QTest::newRow("at the top, sorted") << 0 << false;
        QTest::newRow("fourth row, sorted") << 3 << false;
        QTest::newRow("at the top, grouped") << 0 << true;
        QTest::newRow("sixth row, grouped") << 5 << true;
    }
    // After a sort or a regroup the current row stays where it stood in the view.
    void currentRowStaysInPlace() {
        QFETCH(int, offset);
        QFETCH(bool, regroup);
        vm::DataGrid grid;
        grid.setModel(makeLargeModel(600, &grid));
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        vm::GridView* view = grid.view();
        grid.setCurrentSourceRow(250);
        const QModelIndex before = grid.gridModel()->indexOfSourceRow(250);
        view->scrollTo(before, QAbstractItemView::PositionAtTop);
        const int rowHeight = view->visualRect(before).height();
        // The current row is scrolled to the top and then back by offset rows, so it stands offset
        // rows down. This relies on every row having the same height.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - offset * rowHeight);
        QCOMPARE(view->visualRect(before).top(), offset * rowHeight);
        if (regroup)
            grid.groupBy(grid.column(QStringLiteral("Tens")));
        else
            grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        QCOMPARE(grid.currentSourceRow(), 250);
        const QModelIndex after = grid.gridModel()->indexOfSourceRow(250);
        // After the rebuild the same record stands at the same pixel height in the view.
        QCOMPARE(view->visualRect(after).top(), offset * rowHeight);
    }

    void frozenBandAndColumnMoves() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.addFrozenBand(QStringLiteral("冻结字段"));
        // nullptr with true moves Name to the end of the frozen band; GroupID then moves in front
        // of ContactManID.
        grid.moveColumn(grid.column(QStringLiteral("Name")), nullptr, true);
        grid.moveColumn(grid.column(QStringLiteral("GroupID")), grid.column(QStringLiteral("ContactManID")), false);
        QCOMPARE(fields(grid.columnsInOrder()), (QStringList{"Name", "GroupID", "ContactManID", "CorpName"}));
        QHeaderView* frozen = grid.frozenView()->header();
        QHeaderView* main = grid.view()->header();
        // The frozen view shows only Name (section 1), and the main view hides that section.
        QVERIFY(!frozen->isSectionHidden(1));
        QVERIFY(main->isSectionHidden(1));
        QCOMPARE(frozen->count() - frozen->hiddenSectionCount(), 1);
        // Section 3 is GroupID; it comes second visually, after the hidden Name at the front.
        QCOMPARE(main->visualIndex(3), 1); // GroupID second overall
        // Removing the band unfreezes Name and shows it again in the main view.
        grid.removeFrozenBand();
        QVERIFY(!grid.column(QStringLiteral("Name"))->isFrozen());
        QVERIFY(!main->isSectionHidden(1));
    }

    void columnsDraggedBetweenParts() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.setShowGroupPanel(true);
        grid.resize(1000, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.view()->header();
        QWidget* headerArea = header->viewport();
        auto leftHalf = [header](vm::GridColumn* c) {
            // Three pixels inside a section's left edge count as its left half; three inside its
            // right edge count as its right half.
            return QPoint(header->sectionViewportPosition(c->index()) + 3, 5);
        };
        auto rightHalf = [header](vm::GridColumn* c) {
            return QPoint(header->sectionViewportPosition(c->index()) + header->sectionSize(c->index()) - 3, 5);
        };

        // Within the header: before the left half of a section, after the right half.
        QVERIFY(dropColumn(grid, grid.column("GroupID"), headerArea, leftHalf(grid.column("Name"))));
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"ContactManID", "GroupID", "Name", "CorpName"}));
        QVERIFY(dropColumn(grid, grid.column("ContactManID"), headerArea, rightHalf(grid.column("CorpName"))));
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"GroupID", "Name", "CorpName", "ContactManID"}));

        // Onto the group panel: grouped, out of the header; a second one left of the first becomes the outer level.
        QVERIFY(dropColumn(grid, grid.column("CorpName"), grid.groupPanel(), QPoint(20, 10)));
        QCOMPARE(grid.column("CorpName")->groupIndex(), 0);
        QVERIFY(dropColumn(grid, grid.column("GroupID"), grid.groupPanel(), QPoint(2, 10)));
        QCOMPARE(fields(grid.groupedColumns()), (QStringList{"GroupID", "CorpName"}));
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"Name", "ContactManID"}));

        // Onto the column chooser: hidden and offered there; from there back to the header.
        grid.showColumnChooser();
        auto* list = grid.columnChooser()->findChild<QListWidget*>();
        // A column dropped on the chooser list is hidden and listed there by its caption.
        QVERIFY(dropColumn(grid, grid.column("ContactManID"), list->viewport(), QPoint(10, 10)));
        QVERIFY(!grid.column("ContactManID")->isVisible());
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("编号"));
        // Dragged back to Name's left half, the column is shown again before Name and leaves the
        // list.
        QVERIFY(dropColumn(grid, grid.column("ContactManID"), headerArea, leftHalf(grid.column("Name"))));
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"ContactManID", "Name"}));
        QCOMPARE(list->count(), 0);
        // A group button dragged back to the header ungroups its column.
        QVERIFY(dropColumn(grid, grid.column("GroupID"), headerArea, rightHalf(grid.column("Name"))));
        QCOMPARE(fields(grid.groupedColumns()), (QStringList{"CorpName"}));
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"ContactManID", "Name", "GroupID"}));

        // A column that may not be customized is not taken by the chooser; one of another grid by nobody.
        grid.column("Name")->setCustomizable(false);
        QVERIFY(!dropColumn(grid, grid.column("Name"), list->viewport(), QPoint(10, 10)));
        vm::DataGrid other;
        addColumns(other);
        // Mime data from another grid names no column of this one.
        std::unique_ptr<QMimeData> foreign(other.columnMime(other.column("Name")));
        QVERIFY(!grid.columnFromMime(foreign.get()));
    }

    void layoutRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Contact.Ini"));
        QStringList rows;
        {
            vm::DataGrid grid;
            addColumns(grid);
            grid.setModel(makeModel(&grid));
            grid.column(QStringLiteral("ContactManID"))->setVisible(false);
            grid.column(QStringLiteral("CorpName"))->setWidth(222);
            grid.column(QStringLiteral("CorpName"))->setAlignment(Qt::AlignRight);
            grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
            grid.groupBy(grid.column(QStringLiteral("GroupID")));
            grid.addFrozenBand(QStringLiteral("冻结字段"));
            grid.moveColumn(grid.column(QStringLiteral("CorpName")), nullptr, true);
            grid.setShowGroupPanel(true);
            grid.setShowBands(true);
            grid.column(QStringLiteral("Name"))->setFooterType(vm::GridColumn::Footer::Count);
            grid.column(QStringLiteral("Name"))->setFooterFormat(QStringLiteral("0"));
            QVERIFY(grid.saveLayout(path));
            rows = names(grid);
        }
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        QVERIFY(grid.loadLayout(path));
        // The frozen CorpName comes first; the rest keep their defined order.
        QCOMPARE(fields(grid.columnsInOrder()), (QStringList{"CorpName", "ContactManID", "Name", "GroupID"}));
        // ContactManID is hidden and GroupID grouped, so only CorpName and Name are shown.
        QCOMPARE(fields(grid.shownColumns()), (QStringList{"CorpName", "Name"}));
        QCOMPARE(grid.column(QStringLiteral("CorpName"))->width(), 222);
        QCOMPARE(grid.column(QStringLiteral("CorpName"))->alignment(), Qt::AlignRight);
        QVERIFY(grid.column(QStringLiteral("CorpName"))->isFrozen());
        QVERIFY(grid.hasFrozenBand());
        QCOMPARE(grid.frozenBandCaption(), QStringLiteral("冻结字段"));
        QCOMPARE(grid.column(QStringLiteral("GroupID"))->groupIndex(), 0);
        QCOMPARE(grid.column(QStringLiteral("Name"))->sorted(), vm::GridColumn::Sort::Down);
        QCOMPARE(grid.column(QStringLiteral("Name"))->footerType(), vm::GridColumn::Footer::Count);
        QCOMPARE(grid.column(QStringLiteral("Name"))->footerFormat(), QStringLiteral("0"));
        QVERIFY(grid.showGroupPanel() && grid.showBands() && !grid.showSummaryFooter());
        QCOMPARE(names(grid), rows);
        // Name's section keeps the width of 90 that addColumns gave it.
        QCOMPARE(grid.view()->header()->sectionSize(1), 90);

        // A missing file returns false and leaves the loaded layout as it was.
        QVERIFY(!grid.loadLayout(dir.filePath(QStringLiteral("missing.Ini"))));
        QCOMPARE(grid.column(QStringLiteral("CorpName"))->width(), 222);
    }

    void exportWritesShownColumnsInOrder() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.column(QStringLiteral("ContactManID"))->setVisible(false);
        grid.moveColumn(grid.column(QStringLiteral("GroupID")), grid.column(QStringLiteral("Name")), false);
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        // Hidden ContactManID and the grouped CorpName are left out; GroupID was moved in front of
        // Name. The sheet therefore has two columns in that order.
        grid.groupBy(grid.column(QStringLiteral("CorpName")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Data.xls"));
        QString error;
        QVERIFY2(grid.exportToXls(path, &error), qPrintable(error));
        vm::XlsReader xls;
        QVERIFY(xls.open(path));
        QCOMPARE(xls.columnCount(), 2);
        // One header row plus one row per person; group rows are not written.
        QCOMPARE(xls.rowCount(), int(People.size()) + 1);
        QCOMPARE(xls.text(0, 0), QStringLiteral("分组"));
        QCOMPARE(xls.text(0, 1), QStringLiteral("姓名"));
        const QVector<int>& order = grid.gridModel()->orderedRows();
        for (int r = 0; r < order.size(); ++r) {
            // Rows follow orderedRows, and the integer GroupID comes back from the sheet as a
            // qint64 number.
            QCOMPARE(xls.value(r + 1, 0), QVariant(qint64(People[order[r]].group)));
            QCOMPARE(xls.text(r + 1, 1), People[order[r]].name);
        }
    }

    void followsSourceChanges() {
        vm::DataGrid grid;
        addColumns(grid);
        auto* model = makeModel(&grid);
        grid.setModel(model);
        grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
        grid.column(QStringLiteral("Name"))->setFooterType(vm::GridColumn::Footer::Count);
        auto* item = new QStandardItem;
        item->setData(QStringLiteral("艾"), Qt::EditRole);
        // The new row has only a Name; 艾 follows 阿明 in GBK order, so under the Name sort it is
        // display row 4.
        model->appendRow({new QStandardItem, item, new QStandardItem, new QStandardItem});
        QCOMPARE(grid.dataRowCount(), int(People.size()) + 1);
        QCOMPARE(grid.gridModel()->data(grid.gridModel()->index(4, 1)).toString(), QStringLiteral("艾"));
        // The count footer counts the new row too.
        QCOMPARE(grid.summaryText(grid.column(QStringLiteral("Name"))), QString::number(People.size() + 1));
        // Four of the nine rows are removed, leaving five, which is the size of People minus 3.
        model->removeRows(0, 4);
        QCOMPARE(grid.dataRowCount(), int(People.size()) - 3);
        QCOMPARE(grid.summaryText(grid.column(QStringLiteral("Name"))), QString::number(People.size() - 3));
    }

    void cellPainterColoursRows() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        QList<int> painted;
        // The painter is called for each cell; visibleRow is zero-based, so rows 1, 3, 5 and so on
        // turn grey unless selected.
        grid.setCellPainter([&painted](vm::DataGrid::CellPaint& cell) {
            painted.append(cell.visibleRow);
            if (!cell.selected && (cell.visibleRow + 1) % 2 == 0)
                cell.background = QColor(0xEE, 0xEE, 0xEE);
        });
        grid.resize(400, 300);
        grid.show();
        // Grabbing the viewport forces a paint, so the painter has run before the checks.
        const QImage image = grid.view()->viewport()->grab().toImage();
        QVERIFY(painted.contains(0) && painted.contains(7));
        const QRect second = grid.view()->visualRect(grid.gridModel()->index(1, 1));
        const QRect first = grid.view()->visualRect(grid.gridModel()->index(0, 1));
        // The pixel is taken two pixels inside the right edge of the Name cell, away from its
        // text.
        QCOMPARE(QColor(image.pixel(second.right() - 2, second.center().y())), QColor(0xEE, 0xEE, 0xEE));
        QVERIFY(QColor(image.pixel(first.right() - 2, first.center().y())) != QColor(0xEE, 0xEE, 0xEE));
    }

    // A lookup column: its button, always shown, opens the list at once; the choice writes the key into the row's
    // key field, also when the grid is sorted; without editing the button does nothing.
    void lookupColumnWritesKey() {
        vm::DataGrid grid;
        auto* model = makeModel(&grid);
        grid.setModel(model);
        addColumns(grid);
        // The lookup column shows CorpName's place but writes keys into GroupID through the given
        // key and caption pairs.
        vm::GridColumn* lookup = grid.addColumn(QStringLiteral("CorpName"), QStringLiteral("分组名"), 120);
        lookup->setLookup(QStringLiteral("GroupID"),
                          {{1, QStringLiteral("家人")}, {2, QStringLiteral("同事")}, {3, QStringLiteral("同学")}});
        grid.resize(1000, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.sortBy(grid.column(QStringLiteral("Name")), vm::GridColumn::Sort::Down);
        const int viewRow = 2;
        // The view is sorted by Name descending, so view row 2 is source row 1 (李四), found through
        // orderedRows.
        const int source = grid.gridModel()->orderedRows().at(viewRow);
        const QModelIndex cell = grid.gridModel()->index(viewRow, lookup->index());
        // Without editing the lookup cell is not editable, and a click on its button opens no
        // editor.
        QVERIFY(!(cell.flags() & Qt::ItemIsEditable));

        auto* viewport = grid.view()->viewport();
        const QRect button = vm::GridDelegate::lookupButtonRect(grid.view()->visualRect(cell));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center());
        QVERIFY(!grid.view()->findChild<QComboBox*>(QStringLiteral("LookupEditor")));

        grid.setEditing(true);
        // The cell index was taken before editing was switched on; its flags now include editable.
        QVERIFY(cell.flags() & Qt::ItemIsEditable);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, button.center());
        auto* combo = grid.view()->findChild<QComboBox*>(QStringLiteral("LookupEditor"));
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        // One click opens the list at once, with no second click needed.
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        combo->setCurrentIndex(2);
        // Choosing the third entry emits activated as a user choice would, which writes key 3.
        emit combo->activated(2);
        // Only the key field of the sorted row's source row changes: its CorpName stays, and every
        // other row keeps its group.
        QCOMPARE(model->item(source, 3)->data(Qt::EditRole).toInt(), 3);
        QCOMPARE(model->item(source, 2)->data(Qt::EditRole).toString(), People[source].corp);
        for (int r = 0; r < People.size(); ++r) {
            if (r != source)
                QCOMPARE(model->item(r, 3)->data(Qt::EditRole).toInt(), People[r].group);
        }
    }

    void leftAndRight_data() {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("setup"); // "hide X", "front X" (moved first) or "freeze X", or nothing
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("frozenFocus");
        // Shown in visual order: 编号 姓名 单位名称 分组.
        QTest::newRow("right") << true << ""
                               << "ContactManID" << int(Qt::Key_Right) << "Name" << false;
        QTest::newRow("left") << true << ""
                              << "CorpName" << int(Qt::Key_Left) << "Name" << false;
        QTest::newRow("over a hidden column") << true << "hide CorpName"
                                              << "Name" << int(Qt::Key_Right) << "GroupID" << false;
        QTest::newRow("in visual order") << true << "front GroupID"
                                         << "ContactManID" << int(Qt::Key_Left) << "GroupID" << false;
        QTest::newRow("last column stays") << true << ""
                                           << "GroupID" << int(Qt::Key_Right) << "GroupID" << false;
        QTest::newRow("first column stays") << true << ""
                                            << "ContactManID" << int(Qt::Key_Left) << "ContactManID" << false;
        QTest::newRow("into the frozen band") << true << "freeze CorpName"
                                              << "ContactManID" << int(Qt::Key_Left) << "CorpName" << true;
        QTest::newRow("out of the frozen band") << true << "freeze CorpName"
                                                << "CorpName" << int(Qt::Key_Right) << "ContactManID" << false;
        // A list grid selects rows: the keys scroll sideways as before.
        QTest::newRow("list grid") << false << ""
                                   << "Name" << int(Qt::Key_Right) << "Name" << false;
    }
    // In a grid edited in place Left and Right move the current cell over the shown columns, on the same row.
    void leftAndRight() {
        QFETCH(bool, editing);
        QFETCH(QString, setup);
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, expected);
        QFETCH(bool, frozenFocus);
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.setEditing(editing);
        // The second word of setup is the field; with an empty setup it is empty, and no branch
        // runs.
        const QString field = setup.section(QLatin1Char(' '), 1);
        if (setup.startsWith(QLatin1String("hide")))
            grid.column(field)->setVisible(false);
        if (setup.startsWith(QLatin1String("front")))
            grid.moveColumn(grid.column(field), grid.column(QStringLiteral("ContactManID")), false);
        if (setup.startsWith(QLatin1String("freeze"))) {
            grid.addFrozenBand(QStringLiteral("冻结字段"));
            grid.moveColumn(grid.column(field), nullptr, true);
        }
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        vm::GridColumn* from = grid.column(start);
        // A frozen start column has its cell in the frozen view, so the key goes there.
        vm::GridView* view = from->isFrozen() ? grid.frozenView() : grid.view();
        view->setFocus();
        view->setCurrentIndex(grid.gridModel()->index(2, from->index()));
        QTest::keyClick(view, Qt::Key(key));
        // The main view's current index is checked in every case and must stay on row 2.
        QCOMPARE(grid.view()->currentIndex().row(), 2);
        QCOMPARE(grid.columns().value(grid.view()->currentIndex().column())->fieldName(), expected);
        // Focus moves to the frozen view only when the key moved into the band, and it stays
        // inside the grid.
        QCOMPARE(grid.frozenView()->hasFocus(), frozenFocus);
        QVERIFY(grid.isAncestorOf(QApplication::focusWidget()));
    }

    void hitTestFindsColumns() {
        vm::DataGrid grid;
        addColumns(grid);
        grid.setModel(makeModel(&grid));
        grid.setShowGroupPanel(true);
        grid.groupBy(grid.column(QStringLiteral("GroupID")));
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.view()->header();
        // GroupID is grouped and out of the header, so section 2 is CorpName; 10 pixels in lies
        // within it.
        const int x = header->sectionViewportPosition(2) + 10;
        auto hit = grid.hitTest(header->mapToGlobal(QPoint(x, 5)));
        QCOMPARE(hit.area, vm::DataGrid::HitTest::Header);
        QCOMPARE(hit.column, grid.column(QStringLiteral("CorpName")));
        // Past the last section the area is still Header but no column is hit.
        hit = grid.hitTest(header->mapToGlobal(QPoint(header->length() + 20, 5)));
        QCOMPARE(hit.area, vm::DataGrid::HitTest::Header);
        QVERIFY(!hit.column);
        vm::GroupPanel* panel = grid.groupPanel();
        // The first group button is GroupID; just right of it the panel has no column.
        hit = grid.hitTest(panel->mapToGlobal(panel->buttonRect(0).center()));
        QCOMPARE(hit.area, vm::DataGrid::HitTest::GroupPanel);
        QCOMPARE(hit.column, grid.column(QStringLiteral("GroupID")));
        hit = grid.hitTest(panel->mapToGlobal(panel->buttonRect(0).bottomRight() + QPoint(5, 0)));
        QVERIFY(!hit.column);
        // A point left of the grid is Outside; a point in the cell area is Other.
        hit = grid.hitTest(grid.mapToGlobal(QPoint(-5, 10)));
        QCOMPARE(hit.area, vm::DataGrid::HitTest::Outside);
        hit = grid.hitTest(grid.view()->viewport()->mapToGlobal(QPoint(20, 40)));
        QCOMPARE(hit.area, vm::DataGrid::HitTest::Other);
    }
};

// Widgets are shown, so the test needs a full GUI application.
QTEST_MAIN(TestDataGrid)
#include "TestDataGrid.moc"
