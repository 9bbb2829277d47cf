#include "client/contacts/U_ContactCompInfo.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/exchange/U_ExportAddress.h"
#include "client/main/CommandSet.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/GridScreen.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <numeric>

using namespace client;

// What the user sees of the contact list is what the commands act on: after every way of opening the list, sorted
// by 姓名 or not, the grid highlights the list's current contact, in view, and the detail panel shows the same one.
// A sorted list shows its sort in the header, puts a saved contact where it sorts, and after a deletion stands on
// the row that followed the deleted ones on the screen.
class TestListCurrentRow : public QObject {
    Q_OBJECT
private:
    static constexpr int Listed = 1500;

    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;

    TdxDBGrid* grid() const { return main->dxDBGrid1; }
    vm::Dataset* list() const { return main->ADOQ_Contact; }
    QVariant valueAt(int row, const char* field) const {
        return list()->valueAt(row, list()->fieldByName(QString::fromLatin1(field))->index());
    }
    // The header section of a column, as painted.
    QImage sectionImage(const char* field) const {
        QHeaderView* header = grid()->view()->header();
        const int section = grid()->column(QString::fromLatin1(field))->index();
        const QRect r(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
        return header->viewport()->grab(r).toImage();
    }
    void clickHeader(const char* field) {
        QHeaderView* header = grid()->view()->header();
        const int section = grid()->column(QString::fromLatin1(field))->index();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    // Which way the arrow that sorting added to a header section points: the pixels that differ from the unsorted
    // section form a triangle whose rows widen away from its point.
    static Qt::ArrowType arrowDirection(const QImage& unsorted, const QImage& sorted) {
        QList<int> widths;
        for (int y = 0; y < std::min(unsorted.height(), sorted.height()); ++y) {
            int width = 0;
            for (int x = 0; x < std::min(unsorted.width(), sorted.width()); ++x)
                width += unsorted.pixel(x, y) != sorted.pixel(x, y);
            if (width > 0)
                widths << width;
        }
        if (widths.size() < 3)
            return Qt::NoArrow;
        const int half = int(widths.size()) / 2;
        const int top = std::accumulate(widths.begin(), widths.begin() + half, 0);
        const int bottom = std::accumulate(widths.end() - half, widths.end(), 0);
        return top < bottom ? Qt::UpArrow : (top > bottom ? Qt::DownArrow : Qt::NoArrow);
    }

    // Groups 1 and 2, with Listed and 300 contacts whose pinyin order is far from the order they were added in: the
    // first contact of group 1 sorts about halfway down. The window at a real size, group 1 listed.
    void showList(bool sorted) {
        t = std::make_unique<vm::test::MainWindowFixture>(
            vm::test::MainWindowOptions().group(1, QStringLiteral("同事")).group(2, QStringLiteral("客户")));
        for (const auto& [group, count] : {std::pair{1, Listed}, std::pair{2, 300}}) {
            t->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                    "insert into ContactManInfo (Name, GroupID, CorpName) "
                    "select substr('赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许', (i * 7) % 20 + 1, 1) || "
                    "printf('%04d', i + ? * 10000), ?, '单位' || i from n",
                    {count, group, group});
        }
        main = t->showMain(true, QSize(1200, 800));
        t->select(1);
        if (sorted)
            clickHeader("Name");
        QApplication::processEvents();
    }
    // The rows shown at these places (top to bottom from 0), selected in this order as Ctrl+clicks do.
    void selectShown(const QList<int>& positions) {
        const vm::GridModel* model = grid()->gridModel();
        QItemSelectionModel* selection = grid()->view()->selectionModel();
        selection->clearSelection();
        for (int p : positions) {
            selection->select(model->indexOfSourceRow(model->orderedRows()[p]),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    QVariant shownKey(int position) const { return grid()->keyValue(grid()->gridModel()->orderedRows()[position]); }
    // A real click (with the modifiers) on a row, a group row included, scrolled into view first.
    void clickRow(const QModelIndex& index, Qt::KeyboardModifiers modifiers = {}) {
        vm::GridView* view = grid()->view();
        view->scrollTo(index);
        QApplication::processEvents();
        // Off the first column, where a group row has its expand sign.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                          view->visualRect(index.siblingAtColumn(3)).center());
        QApplication::processEvents();
    }
    void clickShown(int position, Qt::KeyboardModifiers modifiers = {}) {
        const vm::GridModel* model = grid()->gridModel();
        clickRow(model->indexOfSourceRow(model->orderedRows()[position]), modifiers);
    }

    // The row lies whole inside the grid's viewport.
    void checkInSight(const QModelIndex& index) const {
        vm::GridView* view = grid()->view();
        const QRect row = view->visualRect(index);
        const QRect viewport = view->viewport()->rect();
        QVERIFY2(
            row.isValid() && viewport.intersected(row).height() >= row.height() - 1,
            qPrintable(QStringLiteral("current row at y %1, viewport %2 high").arg(row.y()).arg(viewport.height())));
    }

    // The grid's current and only highlighted row, the list's current contact and the detail panel's name are one
    // contact, whose row lies inside the grid's viewport and is painted as selected.
    void checkOneContact(const QString& picture) {
        QApplication::processEvents();
        QVERIFY(list()->isActive() && !list()->isEmpty());
        const int current = list()->currentRow();
        QCOMPARE(grid()->currentSourceRow(), current);
        QCOMPARE(grid()->selectedKeys(), QVariantList{valueAt(current, "ContactManID")});
        QCOMPARE(main->DBEdit1->text(), valueAt(current, "Name").toString());

        vm::GridView* view = grid()->view();
        checkInSight(view->currentIndex());
        // On the screen: the current row's background is the selection's, the rows around it are not.
        const QRect row = view->visualRect(view->currentIndex());
        const QImage image = view->viewport()->grab().toImage();
        shoot(main, picture);
        QVERIFY2(vm::test::paintedSelected(grid()->view(), image, row), "the current row is not painted as selected");
        const QRect other = row.translated(0, row.y() > image.height() / 2 ? -2 * row.height() : 2 * row.height());
        QVERIFY2(!vm::test::paintedSelected(grid()->view(), image, other),
                 "a row beside the current one is painted as selected");
    }

private Q_SLOTS:
    void cleanup() {
        t.reset();
        main = nullptr;
    }

    void openedListShowsItsCurrentRow_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("sorted");
        for (const char* path : {"group switch", "letter tab", "move by menu", "move by drop", "failed delete",
                                 "batch company edit", "show all", "quick search"}) {
            QTest::addRow("%s", path) << QString::fromLatin1(path) << false;
            QTest::addRow("%s, sorted by name", path) << QString::fromLatin1(path) << true;
        }
    }
    void openedListShowsItsCurrentRow() {
        QFETCH(QString, path);
        QFETCH(bool, sorted);
        showList(sorted);
        // Scrolled to the end first: nothing may be left of where the list was.
        grid()->view()->scrollToBottom();
        if (path == QLatin1String("group switch")) {
            t->select(2);
            checkOneContact(QStringLiteral("current-row-group-2"));
            t->select(1);
        } else if (path == QLatin1String("letter tab")) {
            for (int i = 0; i < main->TC->count(); ++i) {
                if (main->TC->tabText(i) == QLatin1String("Z"))
                    main->TC->setCurrentIndex(i);
            }
            QVERIFY(list()->recordCount() > 100);
        } else if (path == QLatin1String("move by menu")) {
            selectShown({5, 6, 7});
            QAction toCustomers;
            toCustomers.setData(2);
            main->MoveContactsTo(&toCustomers);
            QCOMPARE(list()->recordCount(), Listed - 3);
        } else if (path == QLatin1String("move by drop")) {
            selectShown({5, 6, 7});
            main->DropContacts(FindGroupNode(main->TVGroup, 2));
            QCOMPARE(NodeGroupID(main->TVGroup->currentItem()), 2);
            QCOMPARE(list()->recordCount(), 303);
        } else if (path == QLatin1String("failed delete")) {
            t->exec("Create Trigger KeepAll Before Delete On ContactManInfo Begin Select Raise(Abort, 'kept'); End");
            selectShown({5, 6, 7});
            vm::Dialogs::pushAnswer(QMessageBox::Yes);
            main->TB_DeleteClick();
            QCOMPARE(vm::Dialogs::shown().last().kind, vm::Dialogs::Kind::Error);
            QCOMPARE(list()->recordCount(), Listed);
        } else if (path == QLatin1String("batch company edit")) {
            selectShown({5, 6, 7});
            vm::test::onModal<TFm_ContactCompInfo>([](TFm_ContactCompInfo* dialog) {
                dialog->Cbx_CorpPhone->setChecked(true);
                dialog->Edit2->setText(QStringLiteral("0755-1234"));
                dialog->BtnOk->click();
            });
            main->N_BatchUpdateCorpInfoClick();
            QCOMPARE(t->dump("select count(*) from ContactManInfo where CorpPhone = '0755-1234'"), QStringLiteral("3"));
        } else if (path == QLatin1String("show all")) {
            main->TB_AllClick();
        } else if (path == QLatin1String("quick search")) {
            main->Edt_Key->setText(QStringLiteral("单位1"));
            main->BtnQuickSearchClick();
        }
        checkOneContact(QStringLiteral("current-row-%1%2").arg(path, sorted ? QStringLiteral("-sorted") : QString()));
    }

    // A command that leaves the list as it was read leaves the user's selection too. 批量修改单位信息 shows the
    // first selected contact's values and stays on that contact: while the dialog is open and after it is
    // cancelled, the rows picked are all still selected, the first of them current.
    void cancelledBatchEditKeepsTheSelection_data() {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("unsorted") << false;
        QTest::newRow("sorted by name") << true;
    }
    void cancelledBatchEditKeepsTheSelection() {
        QFETCH(bool, sorted);
        showList(sorted);
        grid()->view()->scrollToTop();
        clickShown(7);
        clickShown(5, Qt::ControlModifier);
        clickShown(9, Qt::ControlModifier);
        const QVariantList picked{shownKey(7), shownKey(5), shownKey(9)};
        QCOMPARE(grid()->selectedKeys(), picked);
        QCOMPARE(valueAt(list()->currentRow(), "ContactManID"), picked.last());
        QVariantList whileOpen;
        vm::test::onModal<TFm_ContactCompInfo>([&](TFm_ContactCompInfo* dialog) {
            QApplication::processEvents();
            whileOpen = grid()->selectedKeys();
            shoot(main, QStringLiteral("selection-during-batch-edit"));
            dialog->BitBtn2->click();
        });
        main->N_BatchUpdateCorpInfoClick();
        QCOMPARE(whileOpen, picked);
        QApplication::processEvents();
        QCOMPARE(grid()->selectedKeys(), picked);
        const int current = list()->currentRow();
        QCOMPARE(valueAt(current, "ContactManID"), picked.first());
        QCOMPARE(grid()->currentSourceRow(), current);
        QCOMPARE(main->DBEdit1->text(), valueAt(current, "Name").toString());
        checkInSight(grid()->view()->currentIndex());
        const QImage image = grid()->view()->viewport()->grab().toImage();
        shoot(main, QStringLiteral("selection-after-batch-edit-cancelled"));
        const vm::GridModel* model = grid()->gridModel();
        for (int position : {5, 7, 9}) {
            const QRect row = grid()->view()->visualRect(model->indexOfSourceRow(model->orderedRows()[position]));
            QVERIFY2(vm::test::paintedSelected(grid()->view(), image, row),
                     qPrintable(QStringLiteral("row %1 is not painted as selected").arg(position)));
        }
        const QRect between = grid()->view()->visualRect(model->indexOfSourceRow(model->orderedRows()[6]));
        QVERIFY2(!vm::test::paintedSelected(grid()->view(), image, between), "a row not picked is painted as selected");
    }

    // In a list grouped by a column, a group row the user selected (and made current) stays selected and current
    // through a print or an export of the selection, which read the selected rows without moving the list.
    void groupRowOutlivesAUseOfTheSelection_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("sorted");
        for (const char* command : {"print", "export"}) {
            QTest::addRow("%s", command) << QString::fromLatin1(command) << false;
            QTest::addRow("%s, sorted by name", command) << QString::fromLatin1(command) << true;
        }
    }
    void groupRowOutlivesAUseOfTheSelection() {
        QFETCH(QString, command);
        QFETCH(bool, sorted);
        QTemporaryDir pdf;
        qputenv("VM_REPORT_PDF", pdf.path().toUtf8());
        const auto unset = qScopeGuard([] { qunsetenv("VM_REPORT_PDF"); });
        showList(sorted);
        t->exec("update ContactManInfo set CorpName = '单位' || (ContactManID % 4)");
        t->select(2);
        t->select(1);
        grid()->groupBy(grid()->column(QStringLiteral("CorpName")));
        grid()->expandAll();
        QApplication::processEvents();
        const QVector<QModelIndex> groups = grid()->gridModel()->groupRows(0);
        QCOMPARE(groups.size(), 4);
        // A contact of the second group, then the first group's row.
        clickRow(grid()->gridModel()->index(0, 0, groups[1]));
        const int contact = grid()->currentSourceRow();
        QCOMPARE(list()->currentRow(), contact);
        clickRow(groups[0], Qt::ControlModifier);
        QVERIFY(grid()->gridModel()->isGroupRow(grid()->view()->currentIndex()));
        const QList<vm::DataGrid::SelectedRow> picked = grid()->selectedRows();
        QCOMPARE(picked.size(), 2);
        QVERIFY(picked[1].groupRow);

        if (command == QLatin1String("print")) {
            main->Commands().action(QStringLiteral("N12"))->trigger();
            QVERIFY(QFileInfo::exists(pdf.filePath(QStringLiteral("preview-1.pdf"))));
        } else {
            bool shown = false;
            vm::test::onModal<TFm_ExportAddress>([&shown](TFm_ExportAddress* dialog) {
                shown = true;
                dialog->reject();
            });
            main->N41Click();
            QVERIFY(shown);
        }
        QApplication::processEvents();
        const QModelIndex group = grid()->gridModel()->groupRows(0).value(0);
        QCOMPARE(grid()->view()->currentIndex().siblingAtColumn(0), group);
        QCOMPARE(grid()->selectedRows().size(), 2);
        QCOMPARE(grid()->selectedRows()[0].sourceRow, contact);
        QVERIFY(grid()->selectedRows()[1].groupRow);
        QCOMPARE(list()->currentRow(), contact);
        checkInSight(group);
        const QImage image = grid()->view()->viewport()->grab().toImage();
        shoot(main, QStringLiteral("group-row-after-%1").arg(command));
        QVERIFY2(vm::test::paintedSelected(grid()->view(), image, grid()->view()->visualRect(group)),
                 "the group row is not painted as selected");
    }

    // The sorted column's header shows the sort and its direction; a third state, unsorted, shows none.
    void headerShowsTheSort() {
        showList(false);
        QHeaderView* header = grid()->view()->header();
        const int name = grid()->column(QStringLiteral("Name"))->index();
        const QImage unsorted = sectionImage("Name");
        clickHeader("Name");
        QCOMPARE(header->sortIndicatorSection(), name);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        const QImage up = sectionImage("Name");
        shoot(grid(), QStringLiteral("header-sorted-up"));
        clickHeader("Name");
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        const QImage down = sectionImage("Name");
        shoot(grid(), QStringLiteral("header-sorted-down"));
        QVERIFY2(up != unsorted, "nothing on the header says the list is sorted");
        QVERIFY2(down != up, "nothing on the header says the order was reversed");
        QCOMPARE(arrowDirection(unsorted, up), Qt::UpArrow);
        QCOMPARE(arrowDirection(unsorted, down), Qt::DownArrow);
        // Another column sorted: the name's section is drawn as before any sort.
        clickHeader("MobilePhone");
        QCOMPARE(header->sortIndicatorSection(), grid()->column(QStringLiteral("MobilePhone"))->index());
        QCOMPARE(sectionImage("Name"), unsorted);
    }

    // A contact added or copied in a sorted list takes its sorted place once saved, and is the current, highlighted
    // row in view; the record count keeps the value of the list's opening.
    void savedContactTakesItsSortedPlace_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("add") << QStringLiteral("TB_Add");
        QTest::newRow("copy-add") << QStringLiteral("N50");
    }
    void savedContactTakesItsSortedPlace() {
        QFETCH(QString, command);
        showList(true);
        const QString count = main->Lbl_RecordCount->text();
        vm::test::onModal<TFm_ContactEdit>([](TFm_ContactEdit* dialog) {
            dialog->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("李新来"));
            dialog->BtnOk->click();
        });
        main->Commands().action(command)->trigger();
        const QString key = t->dump("select ContactManID from ContactManInfo where Name = '李新来'");
        QCOMPARE(list()->recordCount(), Listed + 1);
        const int position = grid()->gridModel()->displayPosition(grid()->currentSourceRow());
        QCOMPARE(QString::number(position),
                 t->dump("select count(*) from ContactManInfo where GroupID = 1 and Name < '李新来'"));
        QCOMPARE(shownKey(position).toString(), key);
        QCOMPARE(main->Lbl_RecordCount->text(), count);
        checkOneContact(QStringLiteral("current-row-after-%1").arg(command));
    }

    // 下一条 in the edit dialog of a sorted list saves the contact and goes on in the list's own order, not the
    // grid's; the saved contact takes its sorted place and the grid follows the dialog to the next contact.
    void pagingASortedListKeepsTheListOrder() {
        showList(true);
        QCOMPARE(list()->currentRow(), 0);
        const QVariant second = valueAt(1, "ContactManID");
        vm::test::onModal<TFm_ContactEdit>([](TFm_ContactEdit* dialog) {
            dialog->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("阿改名"));
            dialog->BtnNext->click();
            dialog->BitBtn2->click();
        });
        main->Commands().action(QStringLiteral("TB_Edit"))->trigger();
        QCOMPARE(t->dump("select Name from ContactManInfo where ContactManID = 1"), QStringLiteral("阿改名"));
        QCOMPARE(valueAt(list()->currentRow(), "ContactManID"), second);
        QCOMPARE(grid()->gridModel()->displayPosition(0), 0);
        checkOneContact(QStringLiteral("current-row-after-paging"));
    }

    // After 删除 in a sorted list the current row is the one that followed, on the screen, the last contact
    // selected (the others deleted already), or the one before it when none follows.
    void deletionLeavesTheFollowingShownRow_data() {
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<int>("expected");
        // Clicked at the end of the list, scrolled to the bottom, as a user picks the last rows.
        QTest::addColumn<bool>("clicked");
        QTest::newRow("a block") << QList<int>{700, 701, 702} << 703 << false;
        QTest::newRow("scattered") << QList<int>{900, 100, 500, 501} << 502 << false;
        QTest::newRow("the last rows") << QList<int>{1497, 1499, 1498} << 1496 << false;
        QTest::newRow("the last row, clicked") << QList<int>{1499} << 1498 << true;
        QTest::newRow("the last block, clicked") << QList<int>{1496, 1497, 1498, 1499} << 1495 << true;
    }
    void deletionLeavesTheFollowingShownRow() {
        QFETCH(QList<int>, positions);
        QFETCH(int, expected);
        QFETCH(bool, clicked);
        showList(true);
        const QString count = main->Lbl_RecordCount->text();
        if (clicked) {
            grid()->view()->scrollToBottom();
            for (int p : positions)
                clickShown(p, p == positions.first() ? Qt::NoModifier : Qt::ControlModifier);
            QCOMPARE(grid()->selectedKeys().size(), positions.size());
        } else {
            selectShown(positions);
        }
        const QVariant following = shownKey(expected);
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->Commands().action(QStringLiteral("TB_Delete"))->trigger();
        QCOMPARE(list()->recordCount(), Listed - positions.size());
        QCOMPARE(valueAt(list()->currentRow(), "ContactManID"), following);
        QCOMPARE(main->Lbl_RecordCount->text(), count);
        checkOneContact(QStringLiteral("current-row-after-delete"));
    }
};

QTEST_MAIN(TestListCurrentRow)
#include "TestListCurrentRow.moc"
