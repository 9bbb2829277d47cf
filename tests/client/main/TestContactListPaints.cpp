/*
 * Fills the real main window's contact list by each path a user can take, with 1500 rows and for
 * start-up and show all also 1001 and 30000 rows. The checks cover what the screen shows as well
 * as what the dataset holds. Each test first inserts its rows into an unprepared database and then
 * runs the start-up preparation before the window appears. After each path it checks the row
 * count, then that the grid's current row matches the dataset's and is inside the viewport. It
 * then checks the painting with checkGridPainted and the shown column captions. A second test
 * paints the report manager's template list at 1500 entries.
 */
#include "client/contacts/U_ContactCompInfo.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/contacts/U_Search.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "client/reports/U_ReportDesign.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/GridScreen.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"

#include <QCheckBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <memory>

using namespace client;
using vm::test::onModal;

// The contact list of the real main window, filled by each way a user fills it, at sizes past a thousand rows:
// what the screen shows, not only what the dataset holds.
class TestContactListPaints : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;

    // The start-up's preparation after the test's rows, then the window shown.
    void showMain(QSize size = {}) {
        // Preparation runs here, after the test's inserts, just as start-up would run it on an
        // existing database.
        t->dm->PrepareDatabase();
        main = t->showMain(false, size);
        // Painting checks need the window really exposed, not only shown.
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

private Q_SLOTS:
    void init() { t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().unprepared()); }
    void cleanup() {
        main = nullptr;
        t.reset();
    }

    void fillPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        const QStringList paths{
            QStringLiteral("start-up"),     QStringLiteral("group change"),  QStringLiteral("show all"),
            QStringLiteral("quick search"), QStringLiteral("letter tab"),    QStringLiteral("delete"),
            QStringLiteral("sorted"),       QStringLiteral("grouped"),       QStringLiteral("column chooser"),
            QStringLiteral("saved layout"), QStringLiteral("search dialog"), QStringLiteral("batch edit"),
            QStringLiteral("add"),          QStringLiteral("copy")};
        for (const QString& path : paths)
            QTest::addRow("%s 1500", qPrintable(path)) << path << 1500;
        // A thousand rows and one, where a change used to be announced otherwise, and a large directory.
        for (int rows : {1001, 30000}) {
            for (const char* path : {"start-up", "show all"})
                QTest::addRow("%s %d", path, rows) << QString::fromLatin1(path) << rows;
        }
    }
    void fillPaths() {
        QFETCH(QString, path);
        QFETCH(int, rows);
        // The first group holds the rows (one more for a deletion), the second a few; every name has pinyin.
        t->addGroups("1:同事:0:1 2:朋友:0:2");
        // The delete path makes one extra row so the count after deleting the first one is still
        // rows.
        const int made = path == QLatin1String("delete") ? rows + 1 : rows;
        // The recursive CTE inserts made contacts into group 1, each with PY LXR and one of nine
        // CorpName values taken from i % 9; the grouped path relies on these.
        t->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                "insert into ContactManInfo (Name, GroupID, PY, CorpName, MobilePhone) "
                "select '联系人' || i, 1, 'LXR', '单位' || (i % 9), '139' || i from n",
                {made});
        for (const char* name : {"甲", "乙", "丙"})
            t->contact(QString::fromUtf8(name), 2);
        if (path == QLatin1String("saved layout"))
            t->exec("insert into SysParam (ParamName, ParamValue) values ('SingleList', '1')");

        showMain(QSize(900, 600));
        TdxDBGrid* grid = main->dxDBGrid1;
        // Start-up shows the first group, so all generated rows are listed before any path is
        // taken.
        QCOMPARE(grid->dataRowCount(), made);

        int expected = rows;
        if (path == QLatin1String("group change")) {
            t->select(2);
            QCOMPARE(grid->dataRowCount(), 3);
            // The path goes away to group 2 (three contacts) and back, so the list is filled a
            // second time.
            t->select(1);
        } else if (path == QLatin1String("show all")) {
            main->TB_AllClick();
            // Show all adds the three contacts of group 2.
            expected = rows + 3;
        } else if (path == QLatin1String("quick search")) {
            // An empty key lists every contact, the same as show all.
            main->Edt_Key->setText(QString());
            main->BtnQuickSearchClick();
            expected = rows + 3;
        } else if (path == QLatin1String("letter tab")) {
            t->select(2);
            for (int i = 0; i < main->TC->count(); ++i) {
                // The L tab is chosen after group 2 was selected; the expected count is still
                // rows, the generated contacts with PY LXR.
                if (main->TC->tabText(i) == QLatin1String("L"))
                    main->TC->setCurrentIndex(i);
            }
        } else if (path == QLatin1String("delete")) {
            grid->setCurrentSourceRow(0);
            // Yes is queued for the delete question before the command asks it.
            vm::Dialogs::pushAnswer(QMessageBox::Yes);
            main->TB_DeleteClick();
        } else if (path == QLatin1String("sorted")) {
            grid->sortBy(grid->column(QStringLiteral("Name")), vm::GridColumn::Sort::Down);
        } else if (path == QLatin1String("grouped")) {
            grid->groupBy(grid->column(QStringLiteral("CorpName")));
            // Grouping by CorpName makes nine groups, all expanded so every data row can be shown.
            grid->expandAll();
        } else if (path == QLatin1String("column chooser")) {
            // Dragged to the chooser and back to the header.
            vm::GridColumn* mobile = grid->column(QStringLiteral("MobilePhone"));
            // The column is hidden by dragging it to the chooser and dropped back before Name, so
            // it is expected among the captions again.
            grid->hideColumnByDrag(mobile);
            grid->columnDropped(mobile, grid->column(QStringLiteral("Name")), false);
        } else if (path == QLatin1String("search dialog")) {
            onModal<TFm_Search>([](TFm_Search* dialog) {
                // Every generated contact's CorpName starts with this text, so the search keeps
                // rows rows.
                dialog->Edt_CorpName->setText(QStringLiteral("单位"));
                dialog->BitBtn1->click();
            });
            main->TB_SearchClick();
        } else if (path == QLatin1String("batch edit")) {
            grid->setCurrentSourceRow(0);
            onModal<TFm_ContactCompInfo>([](TFm_ContactCompInfo* dialog) {
                dialog->Cbx_CorpPhone2->setChecked(true);
                dialog->Edit3->setText(QStringLiteral("0755-1234"));
                dialog->BtnOk->click();
            });
            main->N_BatchUpdateCorpInfoClick();
            // Only one row gains a CorpPhone2.
            QCOMPARE(
                t->fixture().dump(QStringLiteral("select count(*) from ContactManInfo where CorpPhone2 is not null")),
                QStringLiteral("1"));
        } else if (path == QLatin1String("add") || path == QLatin1String("copy")) {
            grid->setCurrentSourceRow(0);
            onModal<TFm_ContactEdit>([](TFm_ContactEdit* dialog) {
                dialog->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("新来的"));
                dialog->BtnOk->click();
            });
            if (path == QLatin1String("add"))
                main->TB_AddClick();
            else
                main->N50Click();
            // Add and copy both leave one more row than rows.
            expected = rows + 1;
            // The new contact, last in the list, is the current row (in view: checked below for every path).
            vm::Dataset* list = main->ADOQ_Contact;
            // The name is read at the grid's current row in the dataset, so this checks which row
            // is current, not only that the contact exists.
            QCOMPARE(list->valueAt(grid->currentSourceRow(), list->fieldByName(QStringLiteral("Name"))->index()),
                     QVariant(QStringLiteral("新来的")));
        } else if (path == QLatin1String("saved layout")) {
            // With SingleList set to 1, hiding the column is saved with the group's layout, and
            // leaving the group and coming back loads it hidden.
            grid->column(QStringLiteral("MobilePhone"))->setVisible(false);
            t->select(2);
            t->select(1);
            QVERIFY(!grid->column(QStringLiteral("MobilePhone"))->isVisible());
        }
        QCOMPARE(grid->dataRowCount(), expected);
        // Whichever way it was filled, the list's current contact is the grid's current row, in view (after a
        // sort it keeps its place on the screen, so the first row may be out of view until scrolled to).
        QApplication::processEvents();
        QCOMPARE(grid->currentSourceRow(), main->ADOQ_Contact->currentRow());
        const QRect current = grid->view()->visualRect(grid->view()->currentIndex());
        // One pixel is allowed at the viewport's edge; the message gives the row's y and the
        // viewport's height.
        QVERIFY2(grid->view()->viewport()->rect().intersected(current).height() >= current.height() - 1,
                 qPrintable(QStringLiteral("%1 %2").arg(current.y()).arg(grid->view()->viewport()->height())));
        // Scrolling to the top makes the painting check start from the first row, whichever path
        // moved the view.
        grid->view()->scrollToTop();
        vm::test::checkGridPainted(*grid, {}, QStringLiteral("list-%1-%2").arg(path).arg(rows));
        // After a painting failure the caption checks are skipped.
        if (QTest::currentTestFailed())
            return;
        const QStringList captions = vm::test::shownCaptions(grid->view()->header());
        QVERIFY(captions.contains(QStringLiteral("姓名")));
        // The MobilePhone column's caption is missing only on the saved layout path, where that
        // column was hidden.
        QCOMPARE(captions.contains(QStringLiteral("手机")), path != QLatin1String("saved layout"));
    }

    // The report manager's list of one type's templates, when there are many.
    void reportListIsPainted() {
        t->exec("Insert into ReportType (ReportTypeID, ReportTypeName) values (1, '通讯录列表报表')");
        // 1500 templates of report type 1 are generated the same way as the contacts.
        t->exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1500) "
                "insert into ReportList (ReportTypeID, ReportName, IsDefault, ReportContent, AddDate) "
                "select 1, '报表' || i, 0, '', '2026-01-01 00:00:00' from n");
        showMain();
        TFm_ReportDesign manager(main, t->reportDesignSources());
        manager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&manager));
        // Choosing the type's tree item fills the grid with that type's templates.
        manager.TVGroup->setCurrentItem(manager.TVGroup->topLevelItem(0));
        QCOMPARE(manager.dxDBGrid1->dataRowCount(), 1500);
        vm::test::checkGridPainted(*manager.dxDBGrid1, {}, QStringLiteral("report-list-1500"));
    }
};

QTEST_MAIN(TestContactListPaints)
#include "TestContactListPaints.moc"
