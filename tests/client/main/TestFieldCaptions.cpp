/*
 * Checks which captions the main window's contact grid shows, and where the caption dialogs store
 * them. Per-group caption rows in AddressFieldCustom are used while SingleList is set, and the
 * shared row otherwise. The three custom-field dialogs write to CustomField, and an empty
 * CustomField table is seeded on first show. Another group's grid layout file can be taken over
 * through a group picker. Commands that open a modal window are preceded by onModal, which scripts
 * that window from the event loop once the command's modal loop is running. Each test builds a
 * fresh MainWindowFixture in init, and main is valid only from showMain until cleanup.
 */
#include "client/contacts/CustomFieldDialog.h"
#include "client/contacts/U_FieldNameCustom.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "client/main/U_SelectGroup.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace client;

namespace {

// Focus comes first so the typed keys reach this widget.
void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    // Selecting a line edit's text makes the typed text replace the old caption instead of being
    // appended to it.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    // Typing goes through the key events of the shared test helper rather than setText, so the
    // widget's own edit handling runs.
    vm::test::typeText(w, text);
}

// Runs the steps on the modal window of that type once it is shown (the command may handle events before it
// opens the window, so the check is repeated for a while).
template <typename Window> void onModal(std::function<void(Window*)> steps, int tries = 50) {
    // A zero-delay timer runs once the event loop turns, which a modal window's own loop does. The
    // check therefore sees the window after the triggering call has opened it.
    QTimer::singleShot(0, [steps, tries] {
        // Only a window of the asked type counts. Any other modal window is treated as a miss.
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window) {
            steps(window);
            return;
        }
        if (tries > 0) {
            // Each miss schedules one more zero-delay check, so with the default 50 tries there
            // are at most 51 checks before the test fails.
            onModal<Window>(steps, tries - 1);
            return;
        }
        // Closing the unexpected window lets the blocked command return, so the test can report
        // the failure instead of hanging.
        if (QWidget* other = QApplication::activeModalWidget())
            other->close();
        QFAIL("the expected window is not shown");
    });
}

// Ends a caption dialog the way the row names.
void finish(QDialog* dialog, const QString& how) {
    // Buttons are found by object name, so the caption dialogs must keep the names BitBtn1 for OK
    // and BitBtn2 for Cancel. Any other word closes the window as the title bar's close box does.
    if (how == QLatin1String("ok"))
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    else if (how == QLatin1String("cancel"))
        dialog->findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    else
        dialog->close();
}

} // namespace

class TestFieldCaptions : public QObject {
    Q_OBJECT
private:
    // Owns the database and the main window for one test. It is replaced in init and destroyed in
    // cleanup.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    // Set by showMain. Header and inForce dereference it, so they must not be called before the
    // window is shown.
    TFm_Main* main = nullptr;

    // Shows the window for the first time. Captions and layouts are applied during this call, so
    // each test sets its rows and parameters before calling it.
    void showMain() { main = t->showMain(false); }
    // Looks up the grid column by its field name and returns the header text it shows now.
    QString header(const char* field) const { return main->dxDBGrid1->column(QString::fromLatin1(field))->caption(); }
    QString inForce(const char* column) const {
        // Reads a column of the data module's caption query at its current row, i.e. the caption
        // row the window is using.
        return t->dm->ADOQ_FieldCustom->fieldByName(QString::fromLatin1(column))->asString();
    }

private Q_SLOTS:
    // Every test starts with groups 1 "A" and 2 "B" and no logged-in user.
    void init() {
        t = std::make_unique<vm::test::MainWindowFixture>(
            vm::test::MainWindowOptions().group(1, QStringLiteral("A")).group(2, QStringLiteral("B")).notLoggedIn());
    }
    void cleanup() {
        // The window pointer is dropped before the fixture that holds the window is reset.
        main = nullptr;
        t.reset();
    }

    // The headers follow the caption row in force: a group's own row only while SingleList is set.
    void headersByGroup_data() {
        // Only group 2 gets a caption row of its own, inserted by the test. Group 1 and all rows
        // with SingleList off expect the shared captions.
        QTest::addColumn<bool>("singleList");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::newRow("single list off, group with a row") << false << 2 << "姓名"
                                                           << "性别";
        QTest::newRow("single list on, group with a row") << true << 2 << "客户"
                                                          << "称谓";
        QTest::newRow("single list on, group without a row") << true << 1 << "姓名"
                                                             << "性别";
    }
    void headersByGroup() {
        QFETCH(bool, singleList);
        QFETCH(int, group);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        // Group 2's row gives Name, Sex and Email captions of its own; group 1 has no row.
        t->exec("Insert into AddressFieldCustom (NewGroupID, Name, Sex, Email) values (2, '客户', '称谓', '邮件')");
        // The query is closed and opened again so that it reads the inserted row.
        t->dm->ADOQ_FieldCustom->close();
        t->dm->ADOQ_FieldCustom->open();
        t->dm->SetSysParam(QStringLiteral("SingleList"), QString());
        t->dm->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0"));
        // The row's SingleList value is written after the two calls above and is in force when the
        // window is shown.
        t->dm->SetSysParam(QStringLiteral("SingleList"), singleList ? QStringLiteral("1") : QStringLiteral("0"));
        showMain();
        // Selecting the other group first makes the later select a real change of group, which
        // runs the caption application. Example: for group 1 the test selects 2, then 1.
        t->select(group == 1 ? 2 : 1);
        t->select(group);
        QCOMPARE(header("Name"), name);
        // the sex is shown by its name, captioned as Sex; EMail's caption column is Email
        QCOMPARE(header("SexName"), sex);
        // Only group 2's own row, with SingleList on, captions Email; in the other two rows the
        // header stays "Email".
        QCOMPARE(header("Email"), singleList && group == 2 ? QStringLiteral("邮件") : QStringLiteral("Email"));
        // RecID's caption does not come from the caption row, so it is the same in all three rows.
        QCOMPARE(header("RecID"), QStringLiteral("序号"));
        // The caption query must stand on the same row the headers came from.
        QCOMPARE(inForce("Name"), name);
    }

    // The per-group caption dialog from the tree's popup with SingleList set: a group without a row gets one only
    // by OK; the headers and the row in force follow at once.
    void groupCaptionDialog_data() {
        // rows is the table dump as NewGroupID:Name:Sex, ordered by group. OK adds group 1's row
        // next to the shared row 0, while Cancel and the close box leave row 0 alone.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("name");
        QTest::newRow("ok") << "ok"
                            << "0:姓名:性别|1:名字:性别"
                            << "名字";
        QTest::newRow("cancel") << "cancel"
                                << "0:姓名:性别"
                                << "姓名";
        QTest::newRow("close box") << "close"
                                   << "0:姓名:性别"
                                   << "姓名";
    }
    void groupCaptionDialog() {
        QFETCH(QString, how);
        QFETCH(QString, rows);
        QFETCH(QString, name);
        t->dm->GetSysParam(QStringLiteral("SingleList"), QStringLiteral("0"));
        // SingleList is set so the dialog edits the selected group's captions instead of the
        // shared ones.
        t->dm->SetSysParam(QStringLiteral("SingleList"), QStringLiteral("1"));
        showMain();
        // Group 1 has no caption row, so the dialog starts from the shared row's captions. The Sex
        // check below tests exactly that.
        t->select(1);
        // The script is queued before the trigger because the action does not return until the
        // modal dialog has been ended.
        onModal<TFm_FieldNameCustom>([how](TFm_FieldNameCustom* dialog) {
            QCOMPARE(dialog->CaptionEdit(QStringLiteral("Sex"))->text(), QStringLiteral("性别"));
            typeInto(dialog->CaptionEdit(QStringLiteral("Name")), QStringLiteral("名字"));
            finish(dialog, how);
        });
        // Opens the per-group caption dialog, as the tree's popup does.
        main->Commands().action(QStringLiteral("N53"))->trigger();
        QCOMPARE(t->dump("select NewGroupID, Name, Sex from AddressFieldCustom order by NewGroupID"), rows);
        QCOMPARE(header("Name"), name);
        QCOMPARE(inForce("Name"), name);
        // The caption query must be back in browse state after each way of ending the dialog, with
        // no insert or edit left open.
        QCOMPARE(t->dm->ADOQ_FieldCustom->state(), vm::Dataset::State::Browse);
        // None of the endings may raise a message box.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // From the main menu with SingleList off the shared row is edited, whichever group is selected; the headers
    // wait for the next caption application.
    void sharedCaptionsFromMainMenu() {
        showMain();
        // Group 2 is selected to show that, with SingleList off, the selected group does not
        // decide which row is edited.
        t->select(2);
        onModal<TFm_FieldNameCustom>([](TFm_FieldNameCustom* dialog) {
            typeInto(dialog->CaptionEdit(QStringLiteral("MobilePhone")), QStringLiteral("移动电话"));
            finish(dialog, QStringLiteral("ok"));
        });
        main->Commands().action(QStringLiteral("N_FieldCustom"))->trigger();
        // A single row with NewGroupID 0 means the dialog changed the shared row and created no
        // row for group 2.
        QCOMPARE(t->dump("select NewGroupID, MobilePhone from AddressFieldCustom"), QStringLiteral("0:移动电话"));
        // The header keeps its old caption until the captions are applied again.
        QCOMPARE(header("MobilePhone"), QStringLiteral("手机"));
        main->ApplyColumnCaptions(2);
        QCOMPARE(header("MobilePhone"), QStringLiteral("移动电话"));
    }

    // The three custom-field dialogs: OK stores and the headers follow; Cancel and the close box drop.
    void customFieldDialogs_data() {
        // Each row pairs a command with a custom field number that its dialog has an edit for.
        // stored tells whether "礼物" must reach the table.
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored");
        QTest::newRow("first, ok") << "N_CustomField" << 3 << "ok" << true;
        QTest::newRow("first, cancel") << "N_CustomField" << 20 << "cancel" << false;
        QTest::newRow("second, ok") << "N_CustomField2" << 40 << "ok" << true;
        QTest::newRow("second, close box") << "N_CustomField2" << 21 << "close" << false;
        QTest::newRow("third, ok") << "N_CustomField3" << 41 << "ok" << true;
        QTest::newRow("third, cancel") << "N_CustomField3" << 50 << "cancel" << false;
    }
    void customFieldDialogs() {
        QFETCH(QString, command);
        QFETCH(int, number);
        QFETCH(QString, how);
        QFETCH(bool, stored);
        showMain();
        // The caption the data module reports before the dialog opens. The header and the dialog's
        // edit must both show it.
        const QString before = TDM_Main::CustomFieldCaption(number);
        QCOMPARE(main->dxDBGrid1->column(QStringLiteral("CustomField%1").arg(number))->caption(), before);
        onModal<CustomFieldDialog>([number, how](CustomFieldDialog* dialog) {
            QCOMPARE(dialog->CaptionEdit(number)->text(), TDM_Main::CustomFieldCaption(number));
            typeInto(dialog->CaptionEdit(number), QStringLiteral("礼物"));
            finish(dialog, how);
        });
        main->Commands().action(command)->trigger();
        // If the dialog was cancelled or closed, both the table and the header must still hold the
        // old caption.
        const QString expected = stored ? QStringLiteral("礼物") : before;
        // The caption for field N is stored in column FieldNameN of the single CustomField row.
        QCOMPARE(t->fixture().dump(QStringLiteral("select FieldName%1 from CustomField").arg(number)), expected);
        QCOMPARE(main->dxDBGrid1->column(QStringLiteral("CustomField%1").arg(number))->caption(), expected);
    }

    // An empty caption table is seeded with twenty captions when the window is first shown.
    void emptyCustomFieldTableSeeded() {
        // All rows are removed, so the first show finds the table empty.
        t->exec("Delete From CustomField");
        showMain();
        // Seeding inserts exactly one row.
        QCOMPARE(t->dump("select count(*) from CustomField"), QStringLiteral("1"));
        QCOMPARE(header("CustomField1"), QStringLiteral("自定义字段一"));
        QCOMPARE(header("CustomField20"), QStringLiteral("自定义字段二十"));
        // Only the first twenty columns are filled. FieldName21 stays null, which the dump prints
        // as <null>.
        QCOMPARE(t->dump("select FieldName20, FieldName21 from CustomField"), QStringLiteral("自定义字段二十:<null>"));
    }

    // Taking over another group's layout: loaded when the picked group has a file, and stored as the selected
    // group's file for a user who may edit.
    void otherGroupsLayout_data() {
        // msnShown is the MSN column's visibility after the takeover. Group 2's file hides MSN, so
        // the column is hidden only when that file exists and is loaded. saved says whether group
        // 1 gets a file of its own.
        QTest::addColumn<bool>("pickedHasFile");
        QTest::addColumn<int>("editRight");
        QTest::addColumn<bool>("msnShown");
        QTest::addColumn<bool>("saved");
        QTest::newRow("picked has a file") << true << 1 << false << true;
        QTest::newRow("picked has none") << false << 1 << true << true;
        QTest::newRow("user without edit right") << true << 0 << false << false;
    }
    void otherGroupsLayout() {
        QFETCH(bool, pickedHasFile);
        QFETCH(int, editRight);
        QFETCH(bool, msnShown);
        QFETCH(bool, saved);
        showMain();
        t->select(1);
        // Group 2's file is written with MSN hidden. MSN is then shown again, so only loading the
        // file can hide it.
        if (pickedHasFile) {
            main->dxDBGrid1->column(QStringLiteral("MSN"))->setVisible(false);
            QVERIFY(main->dxDBGrid1->saveLayout(CfgPath + QStringLiteral("List_2_Contact.Ini")));
            main->dxDBGrid1->column(QStringLiteral("MSN"))->setVisible(true);
        }
        // The global edit right decides whether the taken-over layout is written as group 1's
        // file. With 0, nothing is saved even though the layout loads.
        CurEditRight = editRight;
        // The picker is steered to group 2, the group whose layout is taken over.
        onModal<TFm_SelectGroup>([](TFm_SelectGroup* picker) {
            picker->TVGroup->setCurrentItem(FindGroupNode(picker->TVGroup, 2));
            picker->BtnOK->click();
        });
        // Runs the takeover command. It opens the picker modally and returns after the scripted
        // OK.
        main->N52Click();
        QCOMPARE(main->dxDBGrid1->column(QStringLiteral("MSN"))->isVisible(), msnShown);
        // With edit right, group 1's file is written even when group 2 had no file, as the second
        // data row expects.
        QCOMPARE(QFile::exists(CfgPath + QStringLiteral("List_1_Contact.Ini")), saved);

        // cancelling the picker changes nothing
        QFile::remove(CfgPath + QStringLiteral("List_1_Contact.Ini"));
        // Cancel in the picker must neither load nor save a layout.
        onModal<TFm_SelectGroup>([](TFm_SelectGroup* picker) { picker->BtnCancel->click(); });
        main->N52Click();
        QVERIFY(!QFile::exists(CfgPath + QStringLiteral("List_1_Contact.Ini")));
    }
};

QTEST_MAIN(TestFieldCaptions)
#include "TestFieldCaptions.moc"
