/*
 * Tests contact quick search in the main window: the statement QuickSearchStatement builds, how
 * each trigger picks the group range and what it writes back to the ini file, how keys with
 * quotes, percent signs and underscores match stored rows, the letter tabs, pinyin editing,
 * command enabling under user rights, the search dialog and the batch company-info command. Before
 * each test function init builds a fresh fixture, and cleanup drops it. Most tests seed groups and
 * contacts with fill, set ini values, call showMain, drive the window through its handlers and
 * compare the listed names. Modal dialogs are answered by callbacks queued before the call that
 * opens them.
 */
#include "client/contacts/U_ContactCompInfo.h"
#include "client/contacts/U_Search.h"
#include "client/core/ContactStatements.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FixedClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace client;
using vm::test::onModal;

namespace {

// Expected start of every quick search statement: seventeen fixed columns, all matched against
// :Key except PY, which uses :KeyU. The parenthesis stays open and customColumns closes it. The
// doubled blanks after most "Or" must stay, since the test compares the whole text for equality.
const QString Columns37 =
    QStringLiteral("Select * from ContactManInfo Where (Name like :Key Or  CorpName like :Key Or  ZipCode like :Key "
                   "Or  CorpPhone like :Key Or  CorpPhone2 like :Key Or  FaxNum like :Key Or  PersonPhone like :Key "
                   "Or  PersonPhone2 like :Key Or  MobilePhone like :Key Or  EMail like :Key Or  Url like :Key Or  "
                   "OICQ like :Key Or  MSN like :Key Or  Remark like :Key Or  Remark2 like :Key Or PY like :KeyU Or "
                   " Address like :Key");

// Builds the twenty CustomField clauses, then the closing parenthesis and CRLF. For n = 1 it adds
// "  Or CustomField1 like :Key". The full expected text is Columns37 + customColumns() + the row's
// tail.
QString customColumns() {
    QString text;
    for (int n = 1; n <= 20; ++n)
        text += QStringLiteral("  Or CustomField%1 like :Key").arg(n);
    return text + QStringLiteral(") \r\n");
}

// Must be called before the call that opens the dialog. The zero-delay timer runs the lambda once
// the dialog's own event loop is running. A null text cancels the dialog, and any non-null text,
// even an empty one, is typed in and accepted. A non-empty picture also checks the title and saves
// a screenshot.
void answerAskText(const QString& text, const QString& picture = QString()) {
    QTimer::singleShot(0, [text, picture] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (!picture.isEmpty()) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("拼音缩写"));
            shoot(dialog, picture);
        }
        // isNull rather than isEmpty is what lets editPinyin tell a cancelled prompt from an
        // accepted empty answer.
        if (text.isNull()) {
            dialog->reject();
            return;
        }
        dialog->findChild<QLineEdit*>()->setText(text);
        dialog->accept();
    });
}

} // namespace

class TestQuickSearch : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    // Set by showMain; cleanup clears it before the fixture goes.
    TFm_Main* main = nullptr;

    void showMain() { main = t->showMain(false); }
    // Groups 1 (2 below it, 3 below 2) and 4; contacts in each.
    void fill() {
        t->addGroups("1:同事:0:1 2:部门:1:2 3:小组:2:3 4:朋友:0:4");
        // The doubled quote stores O'Brien Ltd, which the "quote" key row and searchCommand look
        // for.
        t->exec("Insert into ContactManInfo (Name, GroupID, PY, CorpName) values ('张三', 1, 'ZS', 'O''Brien Ltd')");
        t->exec("Update ContactManInfo Set OICQ='x1' Where Name='张三'");
        t->exec(
            "Insert into ContactManInfo (Name, GroupID, PY, Remark, OICQ) values ('李四', 2, 'LS', '100%满意', 'x2')");
        t->exec("Insert into ContactManInfo (Name, GroupID, PY, CustomField20, OICQ) values ('王五', 3, 'WW', 'a_b', "
                "'x3')");
        t->exec("Insert into ContactManInfo (Name, GroupID, PY, MobilePhone) values ('赵六', 4, 'ZL', '139')");
        // This last contact has neither PY nor OICQ. It is the one letterTabs gives a PY to, and
        // the "x" key never matches it.
        t->exec("Insert into ContactManInfo (Name, GroupID) values ('钱七', 4)");
    }

private Q_SLOTS:
    void init() { t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().notLoggedIn()); }
    void cleanup() {
        main = nullptr;
        t.reset();
    }

    // Worked rows: key "%_" is wrapped as "%%_%" with nothing escaped. Group 5 with displayAll
    // adds the ",7,9," list to give "in (5,7,9,-1)", and sortIndex 3 orders by
    // GroupID,ContactManID. A quote stays unescaped because the key is bound as a parameter. Group
    // 0 adds no GroupID clause even with displayAll. Sort index 9 falls back to ContactManID, as 0
    // does.
    void statement_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("displayAll");
        QTest::addColumn<int>("sortIndex");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<QString>("upperValue");
        QTest::newRow("all groups") << "zs" << 0 << true << 0 << " Order By ContactManID"
                                    << "%zs%"
                                    << "%ZS%";
        QTest::newRow("one group") << "a'b" << 5 << false << 1 << " And GroupID in (5) \r\n Order By Name"
                                   << "%a'b%"
                                   << "%A'B%";
        QTest::newRow("with subgroups") << "%_" << 5 << true << 3
                                        << " And GroupID in (5,7,9,-1) \r\n Order By GroupID,ContactManID"
                                        << "%%_%"
                                        << "%%_%";
        QTest::newRow("blanks and Chinese")
            << " 张z " << 5 << true << 2 << " And GroupID in (5,7,9,-1) \r\n Order By CorpName"
            << "% 张z %"
            << "% 张Z %";
        QTest::newRow("empty key") << "" << 0 << false << 9 << " Order By ContactManID"
                                   << "%%"
                                   << "%%";
    }
    void statement() {
        QFETCH(QString, key);
        QFETCH(int, group);
        QFETCH(bool, displayAll);
        QFETCH(int, sortIndex);
        QFETCH(QString, tail);
        // The subgroup list is passed with a leading and a trailing comma, as the fixture's groups
        // are not used here.
        const BoundStatement s = QuickSearchStatement(key, group, displayAll, QStringLiteral(",7,9,"), sortIndex);
        QCOMPARE(s.sql, Columns37 + customColumns() + tail);
        // Exactly two parameters. KeyU is the upper-cased key, so "zs" gives "%ZS%" while "张"
        // stays as it is.
        QCOMPARE(s.params.size(), 2);
        QCOMPARE(s.params[0].name, QStringLiteral("Key"));
        QTEST(s.params[0].value.toString(), "keyValue");
        QCOMPARE(s.params[1].name, QStringLiteral("KeyU"));
        QTEST(s.params[1].value.toString(), "upperValue");
    }

    // Which group each trigger searches, and what it writes.
    void triggers_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("listedNames");
        QTest::addColumn<QString>("rangeAfter");
        QTest::newRow("Enter, all groups") << "enter"
                                           << "1"
                                           << "0"
                                           << "张三 李四 王五"
                                           << "1";
        QTest::newRow("Enter, selected group and below") << "enter"
                                                         << "2"
                                                         << "0"
                                                         << "李四 王五"
                                                         << "2";
        QTest::newRow("button, selected group") << "button"
                                                << "2"
                                                << "0"
                                                << "李四 王五"
                                                << "2";
        // Starts from range 2 so the write of 1 is visible.
        QTest::newRow("N19") << "N19"
                             << "2"
                             << "0"
                             << "张三 李四 王五"
                             << "1";
        QTest::newRow("N22") << "N22"
                             << "1"
                             << "0"
                             << "李四 王五"
                             << "2";
        QTest::newRow("typing with SearchChange searches all") << "type"
                                                               << "2"
                                                               << "1"
                                                               << "张三 李四 王五"
                                                               << "2";
        // With SearchChange 0 the list is still the group 2 list shown before typing.
        QTest::newRow("typing without SearchChange loads nothing") << "type"
                                                                   << "1"
                                                                   << "0"
                                                                   << "李四 王五"
                                                                   << "1";
        QTest::newRow("hidden button") << "hidden"
                                       << "2"
                                       << "0"
                                       << "张三 李四 王五"
                                       << "2";
    }
    void triggers() {
        QFETCH(QString, trigger);
        QFETCH(QString, range);
        QFETCH(QString, change);
        fill();
        // GroupDisplayAll 1 makes selecting group 2 list its subgroup 3 too, which gives the
        // baseline checked below.
        t->ini("System", "GroupDisplayAll", QStringLiteral("1"));
        t->ini("System", "SearchRange", range);
        t->ini("System", "SearchChange", change);
        showMain();
        t->select(2);
        QCOMPARE(t->listed(), QStringLiteral("李四 王五"));
        // The contacts of groups 1-3 hold "x" in OICQ, those of group 4 do not.
        if (trigger == QLatin1String("type")) {
            main->Edt_Key->setText(QStringLiteral("x"));
        } else {
            // Blocks the text-change signal so that only the trigger under test searches. The
            // blocker ends with this block.
            const QSignalBlocker quiet(main->Edt_Key);
            main->Edt_Key->setText(QStringLiteral("x"));
        }
        // "type" has no branch here: its search comes only from the unblocked setText above.
        if (trigger == QLatin1String("enter"))
            QTest::keyClick(main->Edt_Key, Qt::Key_Return);
        else if (trigger == QLatin1String("button"))
            main->ToolButton2Click();
        else if (trigger == QLatin1String("N19"))
            main->N19Click();
        else if (trigger == QLatin1String("N22"))
            main->N22Click();
        else if (trigger == QLatin1String("hidden"))
            main->BtnQuickSearchClick();
        QTEST(t->listed(), "listedNames");
        // Reads the file itself, so the check sees what was written, not a cached value.
        QTEST(vm::IniFile(IniPath).readString(QStringLiteral("System"), QStringLiteral("SearchRange"), QString()),
              "rangeAfter");
        // The tree and the group's row stay where they were.
        QCOMPARE(NodeGroupID(main->TVGroup->currentItem()), 2);
        // The group dataset row is checked as well as the tree, since a search could move either.
        QCOMPARE(main->ADOQ_Group->fieldByName(QStringLiteral("GroupID"))->asInteger(), 2);
    }

    // Each key is wrapped in % and bound as a parameter. "O'Brien" matches through the parameter,
    // "100%满" still matches with its percent as a wildcard, "a_" matches "a_b" through the
    // underscore, and "zs" matches the upper-case PY through KeyU. The empty key becomes "%%" and
    // lists all five.
    void keysOnRealData_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("names");
        QTest::newRow("quote") << "O'Brien"
                               << "张三";
        QTest::newRow("percent keeps its meaning") << "100%满"
                                                   << "李四";
        QTest::newRow("underscore keeps its meaning") << "a_b"
                                                      << "王五";
        QTest::newRow("underscore matches any") << "a_"
                                                << "王五";
        QTest::newRow("pinyin in lower case") << "zs"
                                              << "张三";
        QTest::newRow("empty key lists rows with a value") << ""
                                                           << "张三 李四 王五 赵六 钱七";
    }
    void keysOnRealData() {
        QFETCH(QString, key);
        fill();
        showMain();
        const QSignalBlocker quiet(main->Edt_Key);
        main->Edt_Key->setText(key);
        // The hidden button searches all groups, as the "hidden button" row shows, so the match
        // does not depend on the selected group.
        main->BtnQuickSearchClick();
        QTEST(t->listed(), "names");
        // A key that broke the statement would show an error dialog. None must appear.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    void noGroupsSearchesAll() {
        // Group 9 is never created, so the contact belongs to no listed group.
        t->exec("Insert into ContactManInfo (Name, GroupID, PY) values ('无组', 9, 'WZ')");
        showMain();
        // The first showing makes the three default groups; remove them so ADOQ_Group has no rows.
        t->exec("Delete from ContactGroup");
        // Reopening reloads ADOQ_Group after the delete, so it has no current row when range 2
        // asks for the selected group.
        main->ADOQ_Group->close();
        main->ADOQ_Group->open();
        t->ini("System", "SearchRange", QStringLiteral("2"));
        const QSignalBlocker quiet(main->Edt_Key);
        main->Edt_Key->setText(QStringLiteral("wz"));
        main->ToolButton2Click();
        QCOMPARE(t->listed(), QStringLiteral("无组"));
    }

    void letterTabs() {
        fill();
        // Sort index 1 would order by Name, yet the tab statements below still order by
        // ContactManID.
        t->ini("Data", "SortIndex", QStringLiteral("1"));
        showMain();
        // 钱七 has no PY: the first tab change gives it one, and the list is by PY over all groups.
        main->TC->setCurrentIndex(int('Q' - 'A') + 1);
        QCOMPARE(main->ADOQ_Contact->sql(),
                 QStringLiteral("Select * from ContactManInfo Where PY like 'Q%' Order by ContactManID "));
        QCOMPARE(t->listed(), QStringLiteral("钱七"));
        QCOMPARE(t->fixture().dump(QStringLiteral("select PY from ContactManInfo where Name='钱七'")),
                 QStringLiteral("QQ"));
        // 'Z' gives 26, and the two contacts whose PY starts with Z are listed.
        main->TC->setCurrentIndex(int('Z' - 'A') + 1);
        QCOMPARE(t->listed(), QStringLiteral("张三 赵六"));
        shoot(main, QStringLiteral("main-letter-tab"));
        main->TC->setCurrentIndex(0);
        QCOMPARE(main->ADOQ_Contact->sql(), QStringLiteral("Select * from ContactManInfo  Order by ContactManID "));
        QCOMPARE(t->listed(), QStringLiteral("张三 李四 王五 赵六 钱七"));
        // Choosing the tab already shown loads nothing.
        t->select(4);
        main->TC->setCurrentIndex(0);
        QCOMPARE(t->listed(), QStringLiteral("钱七 赵六"));
    }

    void failingTabRestoresCursorAndControls() {
        fill();
        showMain();
        // With the table gone, the tab's query fails.
        t->exec("Drop table ContactManInfo");
        main->TC->setCurrentIndex(3);
        // The failure must show a dialog and still undo the wait cursor and the disabled dataset
        // controls.
        QVERIFY(!vm::Dialogs::shown().isEmpty());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    void editPinyin() {
        fill();
        showMain();
        // Selecting group 1 makes its only contact current, which is the one whose PY is edited.
        t->select(1);
        // The answer is stored exactly as typed, not upper-cased.
        answerAskText(QStringLiteral("zs x"), QStringLiteral("py-prompt"));
        main->N_EditPYClick();
        QCOMPARE(t->fixture().dump(QStringLiteral("select PY from ContactManInfo where Name='张三'")),
                 QStringLiteral("zs x"));
        // A cancelled prompt leaves the previous value.
        answerAskText(QString());
        main->N_EditPYClick();
        QCOMPARE(t->fixture().dump(QStringLiteral("select PY from ContactManInfo where Name='张三'")),
                 QStringLiteral("zs x"));
        // An accepted empty answer clears the value.
        answerAskText(QStringLiteral(""));
        main->N_EditPYClick();
        QCOMPARE(t->fixture().dump(QStringLiteral("select PY from ContactManInfo where Name='张三'")), QString());
    }

    // The search commands act for a user without edit right; the PY and batch items are an editor's.
    void commandsEnabled() {
        fill();
        t->ini("System", "GroupDisplayAll", QStringLiteral("1"));
        showMain();
        // Before rights change, both editor items are enabled.
        for (const char* name : {"N_EditPY", "N_BatchUpdateCorpInfo"})
            QVERIFY2(main->Commands().action(QString::fromLatin1(name))->isEnabled(), name);
        // With edit right 0, ApplyUserRights must disable the PY item, while the search commands
        // checked below stay enabled.
        CurEditRight = 0;
        main->ApplyUserRights();
        QVERIFY(!main->Commands().action(QStringLiteral("N_EditPY"))->isEnabled());
        t->select(2);
        const QSignalBlocker quiet(main->Edt_Key);
        main->Edt_Key->setText(QStringLiteral("x"));
        const struct {
            const char* command;
            const char* names;
        } steps[] = {{"N19", "张三 李四 王五"},
                     {"N22", "李四 王五"},
                     {"ToolButton2", "李四 王五"},
                     {"BtnQuickSearch", "张三 李四 王五"}};
        // Each step reselects group 2 so every command starts from the same list. The expected
        // names match the triggers rows for range 2.
        for (const auto& step : steps) {
            t->select(2);
            const QString command = QString::fromLatin1(step.command);
            if (command == QLatin1String("ToolButton2")) {
                QVERIFY(main->ToolButton2->isEnabled());
                main->ToolButton2->click();
            } else if (command == QLatin1String("BtnQuickSearch")) {
                QVERIFY(main->BtnQuickSearch->isEnabled());
                main->BtnQuickSearch->click();
            } else {
                QAction* action = main->Commands().action(command);
                QVERIFY2(action && action->isEnabled(), step.command);
                action->trigger();
            }
            QCOMPARE(t->listed(), QString::fromUtf8(step.names));
        }
        QVERIFY(main->Commands().action(QStringLiteral("TB_Search"))->isEnabled());
        // BitBtn2 cancels the dialog, so the list from the last step must stay.
        onModal<TFm_Search>([](TFm_Search* dialog) { dialog->BitBtn2->click(); });
        main->Commands().action(QStringLiteral("TB_Search"))->trigger();
        QCOMPARE(t->listed(), QStringLiteral("张三 李四 王五"));
    }

    // "查询(&F)": the dialog's statement with its values is loaded; a cancelled dialog leaves the list.
    void searchCommand() {
        fill();
        showMain();
        // Group 4 holds the two contacts listed after the cancel.
        t->select(4);
        onModal<TFm_Search>([](TFm_Search* dialog) { dialog->BitBtn2->click(); });
        main->TB_SearchClick();
        QCOMPARE(t->listed(), QStringLiteral("赵六 钱七"));
        onModal<TFm_Search>([](TFm_Search* dialog) {
            // The quote in the dialog's value must reach the database intact and still match
            // "O'Brien Ltd".
            dialog->Edt_CorpName->setText(QStringLiteral("O'Brien"));
            dialog->BitBtn1->click();
        });
        main->TB_SearchClick();
        QCOMPARE(t->listed(), QStringLiteral("张三"));
        QVERIFY(vm::Dialogs::shown().isEmpty());
        shoot(main, QStringLiteral("main-after-search-dialog"));
        // Signals are live here, and Enter then runs the quick search for "a_".
        main->Edt_Key->setText(QStringLiteral("a_"));
        QTest::keyClick(main->Edt_Key, Qt::Key_Return);
        QCOMPARE(t->listed(), QStringLiteral("王五"));
        shoot(main, QStringLiteral("main-after-quick-search"));
        // The tree and the group's row stay where they were.
        QCOMPARE(NodeGroupID(main->TVGroup->currentItem()), 4);
    }

    // The batch command on rows picked out of order with a group row among them: the ids in that order, the first
    // contact's values (Null as empty), only the ticked column and UpdateTime written, the list read again.
    void batchCommand() {
        fill();
        t->exec("Update ContactManInfo Set CorpName='C3', CorpPhone='1', FaxNum='f3' Where Name='王五'");
        showMain();
        // Lists every contact so all five rows can be picked in the grid.
        main->TB_AllClick();
        QCOMPARE(t->listed(), QStringLiteral("张三 李四 王五 赵六 钱七"));
        vm::DataGrid* grid = main->dxDBGrid1;
        // Grouping by CorpName adds group rows, so a plain proxy index can be a group row instead
        // of a contact.
        grid->groupBy(grid->column(QStringLiteral("CorpName")));
        QItemSelectionModel* selection = grid->view()->selectionModel();
        selection->clearSelection();
        // Picks source row 2, then the first proxy row, then source rows 0 and 1, in that order.
        // The dialog's id list follows this order.
        for (const QModelIndex& index :
             {grid->gridModel()->indexOfSourceRow(2), grid->gridModel()->index(0, 0),
              grid->gridModel()->indexOfSourceRow(0), grid->gridModel()->indexOfSourceRow(1)})
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Pins the clock so the UpdateTime written by the batch can be compared.
        const vm::test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QString ids;
        onModal<TFm_ContactCompInfo>([&ids](TFm_ContactCompInfo* dialog) {
            ids = dialog->FContactIDs;
            // The dialog shows the first selected contact's values, those set on row 2 above. Its
            // Null CorpPhone2 and the empty field after FaxNum show as empty text.
            QCOMPARE(dialog->Edit1->text(), QStringLiteral("C3"));
            QCOMPARE(dialog->Edit2->text(), QStringLiteral("1"));
            QCOMPARE(dialog->Edit3->text(), QString());
            QCOMPARE(dialog->Edit4->text(), QStringLiteral("f3"));
            QCOMPARE(dialog->Edit5->text(), QString());
            // Only CorpPhone2 is ticked, so only that column and UpdateTime may change, and only
            // for the selected contacts. Group 4's contacts stay untouched.
            dialog->Cbx_CorpPhone2->setChecked(true);
            dialog->Edit3->setText(QStringLiteral("0755-1234"));
            dialog->BtnOk->click();
        });
        main->N_BatchUpdateCorpInfoClick();
        QCOMPARE(ids, QStringLiteral("0,3,1,2"));
        QCOMPARE(t->fixture().dump(QStringLiteral("select Name, CorpName, CorpPhone, CorpPhone2, FaxNum, UpdateTime "
                                                  "from ContactManInfo order by ContactManID")),
                 QStringLiteral("张三:O'Brien Ltd:<null>:0755-1234:<null>:2024-03-05|"
                                "李四:<null>:<null>:0755-1234:<null>:2024-03-05|"
                                "王五:C3:1:0755-1234:f3:2024-03-05|"
                                "赵六:<null>:<null>:<null>:<null>:<null>|钱七:<null>:<null>:<null>:<null>:<null>"));
        // The list is read again after the batch, so it still has all five rows.
        QCOMPARE(main->ADOQ_Contact->recordCount(), 5);
        QVERIFY(vm::Dialogs::shown().isEmpty());

        // No selected contact: no dialog.
        grid->view()->selectionModel()->clearSelection();
        bool opened = false;
        // Would record and close any modal window the command opened.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened = true;
                modal->close();
            }
        });
        main->N_BatchUpdateCorpInfoClick();
        // Runs the queued timer in case the command returned without entering an event loop.
        QCoreApplication::processEvents();
        QVERIFY(!opened);
    }
};

// Creates the application, runs each private slot with its data rows, and returns the result. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestQuickSearch)
#include "TestQuickSearch.moc"
