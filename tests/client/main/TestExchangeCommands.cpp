/*
 * Tests the main window's exchange commands: export, import, backup and restore, and address-book
 * import, as reached through the named actions of Commands(). Modal windows opened by a command
 * are driven by whenShown watches, which are set up before the action is triggered. Boxes are read
 * back through the recorded Dialogs list, while file dialogs answer with names queued by pushFile.
 * Exported files are written under a temporary directory and read back with XlsReader. Rights,
 * user type and data path are process globals that each test sets and restores around the call it
 * tests.
 */
#include "tests/support/MainWindowFixture.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/exchange/U_ExportAddress.h"
#include "client/exchange/U_MapField.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridView.h"
#include "platform/office/XlsReader.h"
#include "platform/office/XlsWriter.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TableRows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace client;
using vm::test::shownTexts;
using vm::test::Table;
using vm::test::whenShown;

namespace {

// Walks every item in the tree in iterator order and returns their first-column texts; the
// iterator takes a non-const tree, hence the cast.
QStringList treeTexts(const QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

} // namespace

class TestExchangeCommands : public QObject {
    Q_OBJECT
private:
    // Rebuilt for every test by init, so each test starts with group 1 holding contacts 1 to 3.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;
    // Holds the files each test writes; it is created once per test object and kept for all its
    // tests.
    QTemporaryDir files;

    // Runs the export wizard the command opens to its end with the default columns; the rows of the file.
    QStringList exportRows(const char* command, const QString& name) {
        const QString path = files.filePath(name);
        // The watch must exist before the trigger, since the wizard opens modally and the trigger
        // does not return until it closes; two Next clicks take the wizard to its end with the
        // default columns.
        const auto watch = whenShown<TFm_ExportAddress>([&path](TFm_ExportAddress* w) {
            w->MyButtonEdit1->setText(path);
            QTest::mouseClick(w->BtnNextStep, Qt::LeftButton);
            QTest::mouseClick(w->BtnNextStep, Qt::LeftButton);
        });
        main->Commands().action(QString::fromLatin1(command))->trigger();
        QStringList rows;
        vm::XlsReader reader;
        // No file means the export did not run or failed; a marker row lets the caller compare it
        // like any other result.
        if (!reader.open(path))
            return {QStringLiteral("<no file>")};
        // Row 0 holds the headers, so data starts at row 1 and only the first column is collected.
        for (int r = 1; r < reader.rowCount(); ++r)
            rows << reader.text(r, 0);
        return rows;
    }

private Q_SLOTS:
    void init() {
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions()
                                                              .group(1, QStringLiteral("同事"))
                                                              .contact(QStringLiteral("张三"), 1)
                                                              .contact(QStringLiteral("李四"), 1)
                                                              .contact(QStringLiteral("王五"), 1));
        main = t->showMain();
    }
    void cleanup() {
        main = nullptr;
        t.reset();
    }

    // Supplies an editRight column of test rows from the fixture.
    void commandsAreEnabled_data() { vm::test::MainWindowFixture::addEditRightRows(); }
    void commandsAreEnabled() {
        QFETCH(int, editRight);
        // Checks both lists of command names against the row's edit right; the two Excel import
        // items are checked only for being connected.
        QVERIFY(t->commandsFollowTheRight(editRight, {"TB_Export", "N16", "N40", "N41"}, {"TB_Import", "N_Import"}));
        for (const char* name : {"ExcelXls1", "Excel1"})
            QVERIFY2(main->Commands().isConnected(QString::fromLatin1(name)), name);
    }

    // Backup for anyone on the embedded database, restore for an administrator only; nothing on SQL Server.
    void backupCommandsEnabled_data() {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<int>("userType");
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("restore");
        QTest::newRow("embedded, administrator") << true << 0 << true << true;
        QTest::newRow("embedded, ordinary user") << true << 1 << true << false;
        QTest::newRow("SQL Server, administrator") << false << 0 << false << false;
    }
    void backupCommandsEnabled() {
        QFETCH(bool, embedded);
        QFETCH(int, userType);
        QFETCH(bool, backup);
        QFETCH(bool, restore);
        // A non-empty DataPath stands for the embedded database; it is cleared right after
        // ApplyUserRights so later tests do not inherit it.
        DataPath = embedded ? t->fixture().databasePath() : QString();
        // In these rows user type 0 is the administrator and 1 an ordinary user.
        CurUserType = userType;
        main->ApplyUserRights();
        DataPath.clear();
        QCOMPARE(main->Commands().action(QStringLiteral("N25"))->isEnabled(), backup);
        QCOMPARE(main->Commands().action(QStringLiteral("N26"))->isEnabled(), restore);
        for (const char* name : {"N25", "N26", "WabWab1", "Wab1"})
            QVERIFY2(main->Commands().isConnected(QString::fromLatin1(name)), name);
    }

    // Both address-book items reach the import, which says the library is missing and stores nothing.
    void wabImportSaysTheLibraryIsMissing() {
        // Counting contacts before and after shows the failed imports stored nothing.
        const QString before = t->fixture().dump(QStringLiteral("select count(*) from ContactManInfo"));
        for (const char* name : {"WabWab1", "Wab1"}) {
            vm::Dialogs::clearShown();
            // Queues the name the next file dialog returns, so the import gets past choosing a
            // file.
            vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
            main->Commands().action(QString::fromLatin1(name))->trigger();
            QCOMPARE(shownTexts(), QStringList({QStringLiteral("Error loading WAB API")}));
        }
        QCOMPARE(t->fixture().dump(QStringLiteral("select count(*) from ContactManInfo")), before);
    }

    // From the tool button to the stored rows; a new group rebuilds the tree.
    void importFromTheToolBar() {
        Table book;
        // One row names a group that does not exist yet and one an existing group; the new one
        // must be created and added to the tree.
        book.headers = {QStringLiteral("姓名"), QStringLiteral("所在分组")};
        book.rows = {{QStringLiteral("赵六"), QStringLiteral("客户")},
                     {QStringLiteral("钱七"), QStringLiteral("同事")}};
        const QString path = files.filePath(QStringLiteral("in.xls"));
        QVERIFY(vm::XlsWriter::write(path, book));
        vm::Dialogs::pushFile(path);
        bool shown = false;
        const auto watch = whenShown<TFm_MapField>([&shown](TFm_MapField* w) {
            shown = true;
            // Accepts the field mapping as it opens.
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        });
        main->Commands().action(QStringLiteral("TB_Import"))->trigger();
        QVERIFY(shown);
        QCOMPARE(
            t->fixture().dump(QStringLiteral("select c.Name, g.GroupName from ContactManInfo c join ContactGroup g "
                                             "on g.GroupID = c.GroupID where c.ContactManID > 3")),
            QStringLiteral("赵六:客户|钱七:同事"));
        QCOMPARE(treeTexts(main->TVGroup), QStringList({QStringLiteral("同事"), QStringLiteral("客户")}));
        QVERIFY(shownTexts().isEmpty());
    }

    void importRefusals() {
        // A cancelled file dialog opens nothing; a user without edit right gets nothing.
        vm::Dialogs::pushFile(QString());
        main->Commands().action(QStringLiteral("ExcelXls1"))->trigger();
        // The right is a global; it is set back to 1 below so the rest of this test and later
        // tests run with edit right.
        CurEditRight = 0;
        main->Commands().action(QStringLiteral("ExcelXls1"))->trigger();
        QVERIFY(shownTexts().isEmpty());
        CurEditRight = 1;
        // No group: the box and nothing else.
        t->exec("Delete from ContactGroup");
        // Reopening the group query makes the window see the emptied table before the command
        // checks for groups.
        main->ADOQ_Group->close();
        main->ADOQ_Group->open();
        main->Commands().action(QStringLiteral("Excel1"))->trigger();
        QCOMPARE(shownTexts(), QStringList({QStringLiteral("请先添加分组！")}));
    }

    // The current list keeps its current row; the selected rows are exported by their keys; no selection gives
    // the box and no wizard.
    void exports() {
        // Moves to the second row first so the check after the export shows the current row was
        // kept.
        main->ADOQ_Contact->setRecNo(2);
        QCOMPARE(exportRows("TB_Export", QStringLiteral("list.xls")),
                 QStringList({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
        QCOMPARE(main->ADOQ_Contact->recNo(), 2);
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().first().startsWith(QStringLiteral("数据已导出到")));

        vm::Dialogs::clearShown();
        main->dxDBGrid1->view()->clearSelection();
        // With no selection the selected-rows export shows its box, opens no wizard and writes no
        // file.
        QCOMPARE(exportRows("N41", QStringLiteral("none.xls")), QStringList({QStringLiteral("<no file>")}));
        QCOMPARE(shownTexts(), QStringList({QStringLiteral("请先选择要导出的记录！")}));

        // A file that cannot be written: the wizard closes and the general error display names the failure.
        vm::Dialogs::clearShown();
        // The directory does not exist under the temporary folder, so the write fails.
        QCOMPARE(exportRows("N16", QStringLiteral("missing/x.xls")), QStringList({QStringLiteral("<no file>")}));
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
        QVERIFY(shownTexts().first().contains(QStringLiteral("missing")));
        // No modal window may be left open after the failure.
        QVERIFY(!QApplication::activeModalWidget());

        vm::Dialogs::clearShown();
        main->dxDBGrid1->selectAll();
        QCOMPARE(exportRows("N41", QStringLiteral("sel.xls")).size(), 3);
        // The export query selects rows by their contact keys, here all three, listed in order.
        QVERIFY(main->ADOQ_Export->sql().endsWith(QStringLiteral("in (1,2,3)")));
    }
};

QTEST_MAIN(TestExchangeCommands)
#include "TestExchangeCommands.moc"
