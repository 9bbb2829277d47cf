#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

// The grid over a real dataset: field names, the key field, selection order and the current row kept in step
// with the dataset's cursor both ways.
class TestGridDataset : public QObject {
    Q_OBJECT
private slots:
    void followsTheDatasetCursor();
    void batchReachesTheGridOnce();
    void reopenedAndPostedRowsStayInSight();
    void editsInPlaceOnlyWhenAsked_data();
    void editsInPlaceOnlyWhenAsked();
    void rowsEditedInPlaceStayPut();
};

namespace {

// Contacts made by the statements, listed by key in a multi-select grid keyed on ContactManID.
struct ContactGrid {
    explicit ContactGrid(const QString& inserts) {
        valid = fx.isValid() && fx.exec(inserts);
        conn.setConnectionString(fx.connectionString());
        conn.open();
        ds.setConnection(&conn);
        ds.setSql("select * from ContactManInfo order by ContactManID");
        ds.open();
        grid.setModel(&model);
        grid.setKeyField(QStringLiteral("ContactManID"));
        grid.setMultiSelect(true);
    }
    vm::test::AppFixture fx;
    bool valid = false;
    vm::Connection conn;
    vm::Dataset ds;
    vm::DatasetModel model{&ds};
    vm::DataGrid grid;
};

} // namespace

void TestGridDataset::followsTheDatasetCursor() {
    ContactGrid t(QStringLiteral("insert into ContactManInfo (Name, CorpName) values ('张三', '乙');"
                                 "insert into ContactManInfo (Name, CorpName) values ('李四', '甲');"
                                 "insert into ContactManInfo (Name, CorpName) values ('王五', '乙');"
                                 "insert into ContactManInfo (Name, CorpName) values ('阿明', '甲')"));
    QVERIFY2(t.valid, qPrintable(t.fx.error()));
    vm::Dataset& ds = t.ds;
    vm::DatasetModel& model = t.model;
    vm::DataGrid& grid = t.grid;
    vm::test::AppFixture& fx = t.fx;
    // As the windows do: the dataset's own move echoes back on its row already, and moving there again would post
    // or drop a row being added.
    QObject::connect(&grid, &vm::DataGrid::currentRowChanged, &ds, [&ds](int row) {
        if (row >= 0 && row != ds.currentRow())
            ds.setRecNo(row + 1);
    });
    QObject::connect(&model, &vm::DatasetModel::currentRowChanged, &grid, &vm::DataGrid::setCurrentSourceRow);
    QVERIFY(grid.column(QStringLiteral("Name")));
    QCOMPARE(grid.dataRowCount(), 4);
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up); // 阿明 李四 王五 张三
    auto keyAt = [&](int shown) { return grid.keyValue(grid.gridModel()->orderedRows()[shown]).toInt(); };
    const QList<int> keys{keyAt(0), keyAt(1), keyAt(2), keyAt(3)};
    QCOMPARE(keys, (QList<int>{4, 2, 3, 1}));

    // Ctrl+click on three rows: the dataset follows each, the grid keeps all three in click order.
    auto* sel = grid.view()->selectionModel();
    for (int shown : {2, 0, 3}) {
        sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(grid.gridModel()->orderedRows()[shown]),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(ds.fieldByName("ContactManID")->value().toInt(), keys[shown]);
    }
    QCOMPARE(grid.selectedKeys(), (QVariantList{3, 4, 1}));
    // A click lands in any column: the dataset's echo of that row still keeps the rows picked before.
    sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(grid.gridModel()->orderedRows()[1], 1),
                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(ds.fieldByName("ContactManID")->value().toInt(), keys[1]);
    QCOMPARE(grid.selectedKeys(), (QVariantList{3, 4, 1, 2}));

    // The dataset moved by code moves the grid's current row.
    ds.last();
    QCOMPARE(grid.keyValue(grid.currentSourceRow()).toInt(), 4);
    QCOMPARE(grid.selectedKeys(), (QVariantList{4}));

    // Sorting again leaves the current record where it is.
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
    QCOMPARE(grid.keyValue(grid.currentSourceRow()).toInt(), 4);

    // A row appended by the dataset becomes the grid's current row; the grid does not pull the dataset back.
    ds.append();
    QCOMPARE(ds.state(), vm::Dataset::State::Insert);
    QCOMPARE(grid.dataRowCount(), 5);
    QCOMPARE(ds.currentRow(), 4);
    QCOMPARE(grid.currentSourceRow(), ds.currentRow());
    ds.fieldByName("Name")->setValue(QStringLiteral("新人"));
    ds.post();
    QCOMPARE(fx.dump("select Name from ContactManInfo where ContactManID = 5"), QStringLiteral("新人"));
    QCOMPARE(grid.keyValue(grid.currentSourceRow()).toInt(), 5);
    // The new contact is the new row: the one that was current keeps its values.
    QCOMPARE(ds.currentRow(), 4);
    QCOMPARE(grid.keyValue(3).toInt(), 4);

    // Reopened with other rows: the grid shows them, sorted as before.
    ds.setSql("select * from ContactManInfo where CorpName = '甲' order by ContactManID");
    ds.open();
    QCOMPARE(grid.dataRowCount(), 2);
    QCOMPARE(grid.keyValue(grid.gridModel()->orderedRows()[0]).toInt(), 2); // 李四 before 阿明, descending
}

// Rows appended, posted, edited and deleted while the dataset's controls are disabled reach the grid as one rebuild
// when they are enabled: sorted anew, the selection kept on the records still there, the dataset's row current.
void TestGridDataset::batchReachesTheGridOnce() {
    ContactGrid t(QStringLiteral("insert into ContactManInfo (Name) values ('丁');"    // 1
                                 "insert into ContactManInfo (Name) values ('乙');"    // 2
                                 "insert into ContactManInfo (Name) values ('甲');"    // 3
                                 "insert into ContactManInfo (Name) values ('丙');"    // 4
                                 "insert into ContactManInfo (Name) values ('戊');")); // 5
    QVERIFY2(t.valid, qPrintable(t.fx.error()));
    vm::Dataset& ds = t.ds;
    vm::DatasetModel& model = t.model;
    vm::DataGrid& grid = t.grid;
    QObject::connect(&model, &vm::DatasetModel::currentRowChanged, &grid, &vm::DataGrid::setCurrentSourceRow);
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Up);
    auto shownKeys = [&] {
        QList<int> keys;
        for (int row : grid.gridModel()->orderedRows())
            keys << grid.keyValue(row).toInt();
        return keys;
    };
    QCOMPARE(shownKeys(), (QList<int>{4, 1, 3, 5, 2})); // 丙 丁 甲 戊 乙: GBK puts them in pinyin order
    auto* sel = grid.view()->selectionModel();
    sel->clearSelection();
    for (int key : {2, 5, 1})
        sel->setCurrentIndex(grid.gridModel()->indexOfSourceRow(key - 1),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(grid.selectedKeys(), (QVariantList{2, 5, 1}));

    int resets = 0;
    QObject::connect(grid.gridModel(), &QAbstractItemModel::modelReset, &grid, [&resets] { ++resets; });
    ds.disableControls();
    for (const char* name : {"阿", "庚"}) {
        ds.append();
        ds.fieldByName("Name")->setValue(QString::fromUtf8(name));
        ds.post();
    }
    ds.setRecNo(5); // 戊, selected
    ds.deleteRecord();
    ds.setRecNo(3); // 甲
    ds.deleteRecord();
    ds.setRecNo(1); // 丁 becomes 癸, sorted last
    ds.edit();
    ds.fieldByName("Name")->setValue(QStringLiteral("癸"));
    ds.post();
    ds.setRecNo(2); // 乙, selected
    QCOMPARE(resets, 0);
    QCOMPARE(grid.dataRowCount(), 5);
    ds.enableControls();
    QCOMPARE(resets, 1);

    QCOMPARE(grid.dataRowCount(), 5);
    QCOMPARE(shownKeys(), (QList<int>{6, 4, 7, 1, 2})); // 阿 丙 庚 癸 乙
    QCOMPARE(grid.selectedKeys(), (QVariantList{2, 1}));
    QCOMPARE(grid.keyValue(grid.currentSourceRow()).toInt(), 2);
    QCOMPARE(grid.currentSourceRow(), ds.currentRow());

    // Enabled again, a single change reaches the grid at once, as before.
    ds.append();
    QCOMPARE(grid.dataRowCount(), 6);
    ds.cancel();
    QCOMPARE(grid.dataRowCount(), 5);
}

// A dataset reopened while its controls are disabled: enabling them makes its current row the grid's current and
// only selected row, scrolled into view, wherever the grid's sort puts it. A posted row takes its sorted place and
// stays current and in view; a value being typed does not move it yet.
void TestGridDataset::reopenedAndPostedRowsStayInSight() {
    ContactGrid t(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300) "
                                 "insert into ContactManInfo (Name) select 'n' || printf('%03d', i) from n"));
    QVERIFY2(t.valid, qPrintable(t.fx.error()));
    vm::Dataset& ds = t.ds;
    vm::DataGrid& grid = t.grid;
    QObject::connect(&t.model, &vm::DatasetModel::currentRowChanged, &grid, &vm::DataGrid::setCurrentSourceRow);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.column(QStringLiteral("Name"))->setSorted(vm::GridColumn::Sort::Down);
    vm::GridView* view = grid.view();
    auto inSight = [view] {
        QApplication::processEvents();
        const QRect row = view->visualRect(view->currentIndex());
        return row.isValid() && view->viewport()->rect().intersected(row).height() >= row.height() - 1;
    };
    view->scrollToTop();

    ds.disableControls();
    ds.close();
    ds.open();
    ds.enableControls();
    QCOMPARE(grid.currentSourceRow(), 0);
    QCOMPARE(grid.selectedKeys(), QVariantList{1});
    QCOMPARE(grid.gridModel()->displayPosition(0), 299); // n001, last in descending order
    QVERIFY(inSight());

    ds.edit();
    ds.fieldByName("Name")->setValue(QStringLiteral("n500"));
    QCOMPARE(grid.gridModel()->displayPosition(0), 299);
    ds.post();
    QCOMPARE(grid.gridModel()->displayPosition(0), 0);
    QCOMPARE(grid.currentSourceRow(), 0);
    QCOMPARE(grid.selectedKeys(), QVariantList{1});
    QVERIFY(inSight());
}

// A list grid selects whole rows and leaves changes to the windows' own commands (and their rights checks): F2 and
// a click on a check box change nothing unless the grid is made editable.
void TestGridDataset::editsInPlaceOnlyWhenAsked_data() {
    QTest::addColumn<bool>("editing");
    QTest::newRow("list grid") << false;
    QTest::newRow("editable grid") << true;
}

void TestGridDataset::editsInPlaceOnlyWhenAsked() {
    QFETCH(bool, editing);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY(
        fx.exec("insert into UserInfo (UserName, LoginName, IsValid, UserType, EditRight) values ('a', 'a', 1, 1, 0)"));
    vm::Connection conn;
    conn.setConnectionString(fx.connectionString());
    conn.open();
    vm::Dataset users;
    users.setConnection(&conn);
    users.setSql("select * from UserInfo");
    users.open();
    vm::DatasetModel model(&users);
    vm::DataGrid grid;
    grid.addColumn(QStringLiteral("UserName"), QStringLiteral("用户名"), 100);
    grid.addColumn(QStringLiteral("EditRight"), QStringLiteral("修改权限"), 60)
        ->setCheckBox(QStringLiteral("1"), QStringLiteral("0"));
    grid.setModel(&model);
    grid.setEditing(editing);
    grid.resize(300, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const QModelIndex name = grid.gridModel()->indexOfSourceRow(0, 0);
    const QModelIndex right = grid.gridModel()->indexOfSourceRow(0, 1);
    grid.setCurrentSourceRow(0);
    grid.view()->setFocus();

    QCOMPARE(bool(grid.gridModel()->flags(name) & Qt::ItemIsEditable), editing);
    QCOMPARE(bool(grid.gridModel()->flags(right) & Qt::ItemIsUserCheckable), editing);
    QTest::keyClick(grid.view(), Qt::Key_F2);
    QLineEdit* editor = grid.view()->viewport()->findChild<QLineEdit*>();
    QCOMPARE(editor != nullptr, editing);
    if (editor)
        QTest::keyClick(editor, Qt::Key_Escape);
    grid.view()->model()->setData(right, Qt::Checked, Qt::CheckStateRole);
    if (!editing) {
        QCOMPARE(users.state(), vm::Dataset::State::Browse);
        QCOMPARE(users.fieldByName("EditRight")->asString(), QStringLiteral("0"));
    }
}

// In a sorted grid edited in place, the row edited before is posted when a cell of the next one is saved: it stays
// where the user saw it, and the editor open on the next row, the current cell and the keyboard stay too. The sort
// order applies again at the next sort.
void TestGridDataset::rowsEditedInPlaceStayPut() {
    ContactGrid t(QStringLiteral("insert into ContactManInfo (Name) values ('a');"
                                 "insert into ContactManInfo (Name) values ('b');"
                                 "insert into ContactManInfo (Name) values ('c')"));
    QVERIFY2(t.valid, qPrintable(t.fx.error()));
    vm::DataGrid& grid = t.grid;
    grid.setMultiSelect(false);
    grid.setEditing(true);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowActive(&grid));
    vm::GridColumn* name = grid.column(QStringLiteral("Name"));
    name->setSorted(vm::GridColumn::Sort::Up);
    vm::GridModel* m = grid.gridModel();
    vm::GridView* view = grid.view();
    const auto shownKeys = [&] {
        QList<int> keys;
        for (int row : m->orderedRows())
            keys << grid.keyValue(row).toInt();
        return keys;
    };
    m->setData(m->index(0, name->index()), QStringLiteral("z")); // a, being edited, becomes z
    QCOMPARE(t.ds.state(), vm::Dataset::State::Edit);
    const QModelIndex next = m->index(1, name->index());
    view->setFocus();
    view->setCurrentIndex(next);
    QTest::keyClick(view, Qt::Key_F2);
    QPointer<QLineEdit> editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    m->setData(next, QStringLiteral("y")); // b becomes y: a is posted
    QCOMPARE(t.fx.dump("select Name from ContactManInfo where ContactManID = 1"), QStringLiteral("z"));
    QCOMPARE(shownKeys(), (QList<int>{1, 2, 3}));
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(view->currentIndex(), next);
    QCOMPARE(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), view);

    t.ds.post();
    QCOMPARE(shownKeys(), (QList<int>{1, 2, 3}));
    name->setSorted(vm::GridColumn::Sort::Up);
    QCOMPARE(shownKeys(), (QList<int>{3, 2, 1}));
}

QTEST_MAIN(TestGridDataset)
#include "TestGridDataset.moc"
