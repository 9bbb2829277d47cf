#include "client/exchange/U_MapField.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/office/XlsWriter.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TableRows.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace client;

// Many contacts imported, deleted or moved through the main window with its list shown and sorted: the grid is
// rebuilt once for the whole run, not once per row, and then shows the database's rows in its order.
class TestListBatches : public QObject {
    Q_OBJECT
private:
    static constexpr int Listed = 1500;
    static constexpr int Batch = 2000;

    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;
    int rebuilds = 0;

    // A group of `Listed` contacts shown, sorted by name as a click on the caption 姓名 does.
    void showSorted(int contacts, vm::GridColumn::Sort sort) {
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions()
                                                              .group(1, QStringLiteral("同事"))
                                                              .group(2, QStringLiteral("客户"))
                                                              .generated(contacts));
        main = t->showMain();
        t->select(1);
        main->dxDBGrid1->sortBy(main->dxDBGrid1->column(QStringLiteral("Name")), sort);
        rebuilds = 0;
        connect(main->dxDBGrid1->gridModel(), &QAbstractItemModel::modelReset, this, [this] { ++rebuilds; });
    }
    // The names the grid shows, top to bottom.
    QString shownNames() const {
        const vm::GridModel* grid = main->dxDBGrid1->gridModel();
        const int column = main->dxDBGrid1->column(QStringLiteral("Name"))->index();
        QStringList names;
        for (int row : grid->orderedRows())
            names << grid->displayText(row, column);
        return names.join(QLatin1Char('|'));
    }
    QString storedNames(const char* order) const {
        return t->dump((QByteArray("select Name from ContactManInfo where GroupID = 1 order by ") + order).constData());
    }
    int currentKey() const { return main->dxDBGrid1->keyValue(main->dxDBGrid1->currentSourceRow()).toInt(); }
    int datasetKey() const { return main->ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"))->asInteger(); }
    // The first `count` rows the grid shows, selected top to bottom as a shift-click does.
    void selectShown(int count) {
        const vm::GridModel* grid = main->dxDBGrid1->gridModel();
        const QModelIndex first = grid->indexOfSourceRow(grid->orderedRows().first());
        const QModelIndex last = grid->indexOfSourceRow(grid->orderedRows()[count - 1]);
        main->dxDBGrid1->view()->selectionModel()->select(
            QItemSelection(first, last), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private Q_SLOTS:
    void cleanup() {
        t.reset();
        main = nullptr;
    }

    void sortedImportRebuildsOnce() {
        showSorted(Listed, vm::GridColumn::Sort::Up);
        static const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许");
        vm::test::Table book;
        book.headers = {QStringLiteral("姓名"), QStringLiteral("手机")};
        for (int i = 0; i < Batch; ++i)
            book.rows.append(
                {family[i % 20] + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), 13800000000.0 + i});
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("in.xls"));
        QVERIFY(vm::XlsWriter::write(path, book));
        vm::Dialogs::pushFile(path);
        const auto watch =
            vm::test::whenShown<TFm_MapField>([](TFm_MapField* w) { QTest::mouseClick(w->BitBtn1, Qt::LeftButton); });
        main->Commands().action(QStringLiteral("TB_Import"))->trigger();

        QCOMPARE(rebuilds, 1);
        QCOMPARE(t->dump("select count(*) from ContactManInfo"), QString::number(Listed + Batch));
        QCOMPARE(main->dxDBGrid1->dataRowCount(), Listed + Batch);
        QCOMPARE(shownNames(), storedNames("Name"));
        // The list stands on the last row imported, as the dataset does.
        QCOMPARE(main->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->asString(), book.rows.last().first());
        QCOMPARE(currentKey(), datasetKey());
        QCOMPARE(main->dxDBGrid1->selectedKeys(), QVariantList{datasetKey()});
    }

    void sortedDeleteRebuildsOnce() {
        showSorted(Listed + Batch, vm::GridColumn::Sort::Down);
        selectShown(Batch);
        QCOMPARE(main->dxDBGrid1->selectedKeys().size(), Batch);
        // The first rows shown were deleted: the list stands on the row that followed them on the screen.
        const vm::GridModel* grid = main->dxDBGrid1->gridModel();
        const int expected = main->dxDBGrid1->keyValue(grid->orderedRows()[Batch]).toInt();

        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->Commands().action(QStringLiteral("TB_Delete"))->trigger();

        QCOMPARE(rebuilds, 1);
        QCOMPARE(t->dump("select count(*) from ContactManInfo"), QString::number(Listed));
        QCOMPARE(main->dxDBGrid1->dataRowCount(), Listed);
        QCOMPARE(shownNames(), storedNames("Name desc"));
        QCOMPARE(datasetKey(), expected);
        QCOMPARE(currentKey(), expected);
        QCOMPARE(vm::Dialogs::shown().size(), 1); // the question only
    }

    // Moving by the menu and by a drop: one transaction and one reading of the list, not one per contact.
    void movesReadTheListOnce() {
        showSorted(Batch, vm::GridColumn::Sort::Up);
        selectShown(Batch / 2);
        QAction toCustomers;
        toCustomers.setData(2);
        main->MoveContactsTo(&toCustomers);
        // Closing the list empties the grid, opening it fills it once.
        QVERIFY2(rebuilds <= 2, qPrintable(QString::number(rebuilds)));
        QCOMPARE(t->dump("select count(*) from ContactManInfo where GroupID = 2"), QString::number(Batch / 2));
        QCOMPARE(shownNames(), storedNames("Name"));

        rebuilds = 0;
        main->dxDBGrid1->selectAll();
        main->DropContacts(FindGroupNode(main->TVGroup, 2));
        // The reopen after the move, then the target group loaded.
        QVERIFY2(rebuilds <= 4, qPrintable(QString::number(rebuilds)));
        QCOMPARE(t->dump("select count(*) from ContactManInfo where GroupID = 2"), QString::number(Batch));
        QCOMPARE(NodeGroupID(main->TVGroup->currentItem()), 2);
        QCOMPARE(main->dxDBGrid1->dataRowCount(), Batch);
    }

    // All or nothing: a contact the database refuses to delete keeps every selected one, says so, and the list
    // shows the database as it is.
    void failedDeleteKeepsAll() {
        showSorted(5, vm::GridColumn::Sort::Up);
        t->exec("Create Trigger KeepThree Before Delete On ContactManInfo When old.ContactManID = 3 Begin "
                "Select Raise(Abort, 'contact 3 is kept'); End");
        main->dxDBGrid1->selectAll();
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->Commands().action(QStringLiteral("TB_Delete"))->trigger();
        QCOMPARE(t->dump("select count(*) from ContactManInfo"), QStringLiteral("5"));
        QCOMPARE(main->dxDBGrid1->dataRowCount(), 5);
        QCOMPARE(shownNames(), storedNames("Name"));
        QCOMPARE(vm::Dialogs::shown().size(), 2);
        const vm::Dialogs::Shown box = vm::Dialogs::shown().last();
        QCOMPARE(box.kind, vm::Dialogs::Kind::Error);
        QVERIFY2(box.text.startsWith(QStringLiteral("删除联系人时出错，所选联系人一个也没有删除。")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("contact 3 is kept")), qPrintable(box.text));
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }
};

QTEST_MAIN(TestListBatches)
#include "TestListBatches.moc"
