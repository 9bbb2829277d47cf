/*
 * Drives the contact commands of the real main window the way a user does, then checks the
 * ContactManInfo, Pic and Accessories tables. Each command that opens the contact dialog first
 * queues steps with onContactDialog, which polls through the event loop until the dialog is
 * visible and then runs the steps inside its modal loop. Answers to message boxes and file dialogs
 * are queued beforehand with Dialogs::pushAnswer and pushFile, and the texts shown are read back
 * afterwards. Shell requests are recorded instead of carried out, so the website command can be
 * checked by its targets.
 */
#include "client/contacts/AttachmentPage.h"
#include "client/contacts/PhotoPage.h"
#include "client/contacts/U_ContactEdit.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/os/Shell.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FixedClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace client;
using vm::test::shownTexts;
using vm::test::typeText;

namespace {

// Runs the steps on the contact dialog once it is shown modally (checked again while the command still handles
// events before opening it); without one, whatever modal window is up closes.
void onContactDialog(std::function<void(TFm_ContactEdit*)> steps, int tries = 50) {
    // A zero-delay timer runs the check after the command's current event handling; each miss
    // schedules one more try, up to tries times.
    QTimer::singleShot(0, [steps, tries] {
        // Fm_ContactEdit is the global dialog pointer; it must exist and be visible, so steps
        // never run on a half-built dialog.
        if (Fm_ContactEdit && Fm_ContactEdit->isVisible()) {
            steps(Fm_ContactEdit);
            return;
        }
        if (tries > 0) {
            onContactDialog(steps, tries - 1);
            return;
        }
        // After the last try, any modal window still up is closed so the trigger returns and the
        // failure below can be reported instead of the test hanging.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        QFAIL("the contact dialog is not shown");
    });
}

void typeField(TFm_ContactEdit* dialog, const char* field, const QString& text) {
    // The edit is found by its object name, "DBEdit_" plus the field, so field must match the
    // dataset field the edit is bound to.
    auto* edit = dialog->findChild<vm::DBEdit*>(QStringLiteral("DBEdit_") + QString::fromLatin1(field));
    // A missing edit fails the test with the field name as its message.
    QVERIFY2(edit, field);
    edit->setFocus();
    // Selecting all first makes the typed text replace the current value instead of adding to it.
    edit->selectAll();
    typeText(edit, text);
}

} // namespace

class TestContactCommands : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;

    // The false argument is passed to the fixture's showMain; the tests here then pick groups and
    // rows themselves.
    void showMain() { main = t->showMain(false); }

private Q_SLOTS:
    void init() {
        t = std::make_unique<vm::test::MainWindowFixture>();
        // Recording makes Shell note each open request instead of launching anything; the list is
        // emptied so only this test's requests count.
        vm::Shell::setRecording(true);
        vm::Shell::clearRequests();
    }
    void cleanup() {
        main = nullptr;
        t.reset();
        // Recording is switched off after the fixture is gone, so later tests get the normal
        // Shell.
        vm::Shell::setRecording(false);
    }

    // Add, edit, copy and delete as a user does them, the table checked after each.
    void addEditCopyDelete() {
        // The fixed clock makes today 2026-12-12, which is the date expected below in AddTime and
        // UpdateTime.
        vm::test::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        t->addGroups("1:A:0:1 2:B:0:2");
        t->exec("Insert into ContactManInfo (Name, GroupID, PY, AddTime, UpdateTime, BirthDay, LastContactDate, "
                "CustomField5) values ('李四', 1, 'XX', '2020-05-05', '2020-05-06', '1980-03-07 08:09:10', "
                "'2024-01-02 10:11:12', 'c5')");
        showMain();
        // Group B is selected, so the added contact is expected in GroupID 2.
        t->select(2);

        onContactDialog([](TFm_ContactEdit* dialog) {
            // FContactManID is -1 when the dialog is adding a new contact.
            QCOMPARE(dialog->FContactManID, -1);
            typeField(dialog, "Name", QStringLiteral("张三"));
            typeField(dialog, "CustomField5", QString());
            dialog->BtnOk->click();
        });
        main->Commands().action(QStringLiteral("TB_Add"))->trigger();
        // PY is filled as ZS from the new name, both time stamps are today, and the custom fields
        // not typed stay null.
        QCOMPARE(
            t->dump("select Name, GroupID, PY, AddTime, UpdateTime, CustomField4, CustomField6 from ContactManInfo "
                    "where Name='张三'"),
            QStringLiteral("张三:2:ZS:2026-12-12:2026-12-12:<null>:<null>"));

        // Editing keeps PY and the stored times of the dates; UpdateTime becomes today.
        t->select(1);
        onContactDialog([](TFm_ContactEdit* dialog) {
            // The edit command puts the dialog's dataset in Edit on the existing row instead of
            // inserting.
            QCOMPARE(dialog->ADOQ_Contact->state(), vm::Dataset::State::Edit);
            typeField(dialog, "Name", QStringLiteral("王五"));
            typeField(dialog, "MobilePhone", QStringLiteral("139"));
            dialog->BtnOk->click();
        });
        main->Commands().action(QStringLiteral("TB_Edit"))->trigger();
        // PY stays XX although the name changed, AddTime and the times inside BirthDay and
        // LastContactDate are kept, and only UpdateTime moves to today.
        QCOMPARE(t->dump("select Name, PY, MobilePhone, AddTime, UpdateTime, BirthDay, LastContactDate, CustomField5 "
                         "from ContactManInfo where ContactManID=1"),
                 QStringLiteral("王五:XX:139:2020-05-05:2026-12-12:1980-03-07 08:09:10:2024-01-02 10:11:12:c5"));
        QVERIFY(vm::Dialogs::shown().isEmpty());

        // A copy after show all, with group B selected in the tree, stays in the source's group and keeps its
        // AddTime; OK asks the same-name question.
        main->TB_AllClick();
        // Show all, then selecting group B, then show all again leaves the list showing every
        // contact while the tree points at B.
        t->select(2);
        main->TB_AllClick();
        // Contact 1 is made current, so the copy command copies it.
        QVERIFY(main->ADOQ_Contact->locate(QStringLiteral("ContactManID"), {1}));
        // The answer is queued before OK raises the same-name question; Yes lets the copy be
        // saved.
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        onContactDialog([](TFm_ContactEdit* dialog) {
            // The copy opens as an insert, filled from the source row.
            QCOMPARE(dialog->ADOQ_Contact->state(), vm::Dataset::State::Insert);
            dialog->BtnOk->click();
        });
        main->Commands().action(QStringLiteral("N50"))->trigger();
        // DuplicateQuestion(1) is the question text for the one existing contact with that name.
        QCOMPARE(shownTexts(), QStringList{TFm_ContactEdit::DuplicateQuestion(1)});
        // The copy is ID 3 in group 1, the source's group, not B, and it keeps the source's
        // AddTime and PY.
        QCOMPARE(t->dump("select ContactManID, Name, GroupID, PY, AddTime, UpdateTime, BirthDay, LastContactDate from "
                         "ContactManInfo where Name='王五' order by ContactManID"),
                 QStringLiteral("1:王五:1:XX:2020-05-05:2026-12-12:1980-03-07 08:09:10:2024-01-02 10:11:12|"
                                "3:王五:1:XX:2020-05-05:2026-12-12:1980-03-07 08:09:10:2024-01-02 10:11:12"));
        // The row the dialog left is the only selected one.
        QCOMPARE(main->dxDBGrid1->selectedKeys(), QVariantList{3});

        // Delete: the selected rows, after Yes.
        vm::Dialogs::clearShown();
        main->TB_AllClick();
        // Rows 0 and 2 of the full list are contacts 1 and 3.
        t->selectRows({0, 2});
        // No to the first question leaves all three rows; the dump below checks that.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        main->Commands().action(QStringLiteral("TB_Delete"))->trigger();
        QCOMPARE(t->dump("select ContactManID from ContactManInfo order by ContactManID"), QStringLiteral("1|2|3"));
        t->selectRows({0, 2});
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        // D1 is another delete command and deletes the same selection after Yes, leaving only
        // contact 2.
        main->Commands().action(QStringLiteral("D1"))->trigger();
        // Each delete command asked the same question once, so the text appears twice.
        QCOMPARE(shownTexts(),
                 (QStringList{QStringLiteral("您确信要删除所选记录吗？"), QStringLiteral("您确信要删除所选记录吗？")}));
        QCOMPARE(t->dump("select ContactManID from ContactManInfo order by ContactManID"), QStringLiteral("2"));
        // The deletion is followed by a check that the list's bound controls were enabled again.
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // A new contact's photo and attachment, added in the dialog of the add command, belong to it after OK and show
    // in the edit command's dialog; the thumbnails lie on the skin's colour 3.
    void photosAndAttachmentsThroughCommands() {
        t->group(1, QStringLiteral("A"), 0, 1);
        showMain();
        t->select(1);
        // A 40 by 20 GIF and a text file are written next to the program for the queued file
        // dialog answers to point at.
        vm::test::writeFile(AppPath + QStringLiteral("p.gif"), picturebytes::gif(40, 20));
        vm::test::writeFile(AppPath + QStringLiteral("f.txt"), "text");
        // The skin colour is read before the dialog opens, so the thumbnail list's background can
        // be compared with it.
        const QColor skin = main->GetSkinColor(3);
        onContactDialog([skin](TFm_ContactEdit* dialog) {
            QCOMPARE(dialog->PhotoSheet->ListView1->palette().color(QPalette::Base), skin);
            typeField(dialog, "Name", QStringLiteral("张三"));
            vm::Dialogs::pushFile(AppPath + QStringLiteral("p.gif"));
            // pushFile answers the file dialog that the photo page's button opens.
            dialog->PhotoSheet->ToolButton2->click();
            vm::Dialogs::pushFile(AppPath + QStringLiteral("f.txt"));
            dialog->AttachmentSheet->MenuItem1Click();
            dialog->BtnOk->click();
        });
        main->Commands().action(QStringLiteral("TB_Add"))->trigger();
        // The new contact's ID is taken from the table so the Pic and Accessories rows can be
        // checked against it.
        const QString id = t->dump("select ContactManID from ContactManInfo where Name='张三'");
        // The photo row holds the file name as its Title, and the attachment row holds it as
        // FileName.
        QCOMPARE(t->dump("select ContactManID, Title from Pic"), id + QStringLiteral(":p.gif"));
        QCOMPARE(t->dump("select ContactManID, FileName from Accessories"), id + QStringLiteral(":f.txt"));

        int photos = -1;
        int files = -1;
        onContactDialog([&photos, &files](TFm_ContactEdit* dialog) {
            photos = dialog->PhotoSheet->ListView1->count();
            files = dialog->AttachmentSheet->LV_File->model()->rowCount();
            // BitBtn2 leaves the dialog; the counts were read first, so nothing needs saving.
            dialog->BitBtn2->click();
        });
        main->Commands().action(QStringLiteral("TB_Edit"))->trigger();
        QCOMPARE(photos, 1);
        QCOMPARE(files, 1);
    }

    // Adding while another row than the first is current: the grid keeps every contact in its place, the new one
    // is the only row in insert state and lands at the end of the list.
    void addWithALaterRowCurrent() {
        t->group(1, QStringLiteral("A"), 0, 1);
        for (const char* n : {"a", "b", "c"})
            t->contact(QString::fromLatin1(n), 1);
        showMain();
        // Row 1 (contact b) is current, not the first row.
        main->dxDBGrid1->setCurrentSourceRow(1);
        QCOMPARE(main->ADOQ_Contact->currentRow(), 1);
        onContactDialog([&](TFm_ContactEdit* dialog) {
            // Inside the dialog the new row is row 3, after a, b and c, and the list's last name
            // is still empty, so the listing ends in a space.
            QCOMPARE(dialog->ADOQ_Contact->currentRow(), 3);
            QCOMPARE(t->listed(), QStringLiteral("a b c "));
            typeField(dialog, "Name", QStringLiteral("d"));
            dialog->BtnOk->click();
        });
        main->TB_AddClick();
        // After OK the new contact is listed last and saved, and it is the one selected row (ID
        // 4).
        QCOMPARE(t->listed(), QStringLiteral("a b c d"));
        QCOMPARE(t->contacts(), QStringLiteral("a b c d"));
        QCOMPARE(main->dxDBGrid1->selectedKeys(), QVariantList{4});
    }

    // A deletion the database refuses: the error box, no selected contact deleted, the list's controls enabled
    // again.
    void failedDeletion() {
        t->group(1, QStringLiteral("A"), 0, 1);
        for (const char* n : {"a", "b", "c"})
            t->contact(QString::fromLatin1(n), 1);
        // The SQLite trigger aborts any delete of the row named b with the message "b is kept".
        t->exec("Create Trigger KeepB Before Delete On ContactManInfo When old.Name='b' Begin "
                "Select Raise(Abort, 'b is kept'); End");
        showMain();
        // All three rows are selected, so the delete touches a, c and the refused b.
        t->selectRows({0, 1, 2});
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        main->TB_DeleteClick();
        // Not even a or c is gone: the refused row takes the whole deletion back.
        QCOMPARE(t->contacts(), QStringLiteral("a b c"));
        QCOMPARE(t->listed(), QStringLiteral("a b c"));
        // Two boxes: the delete question, then an error carrying the trigger's message.
        QCOMPARE(vm::Dialogs::shown().size(), 2);
        QCOMPARE(vm::Dialogs::shown().last().kind, vm::Dialogs::Kind::Error);
        QVERIFY(vm::Dialogs::shown().last().text.contains(QStringLiteral("b is kept")));
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // The commands' own boxes, and commands that do nothing.
    void refusals() {
        t->group(1, QStringLiteral("A"), 0, 1);
        t->contact(QStringLiteral("a"), 1);
        t->contact(QStringLiteral("b"), 1);
        showMain();
        t->selectRows({0, 1});
        // With two rows selected, edit and copy each refuse with a warning and open no dialog.
        main->Commands().action(QStringLiteral("TB_Edit"))->trigger();
        main->Commands().action(QStringLiteral("N50"))->trigger();
        QCOMPARE(shownTexts(),
                 (QStringList{QStringLiteral("请选择单条记录进行修改!"), QStringLiteral("请选择单条记录复制添加!")}));
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Warning);

        // Nothing selected: delete asks nothing.
        vm::Dialogs::clearShown();
        main->dxDBGrid1->view()->selectionModel()->clearSelection();
        // With nothing selected the delete command returns without asking.
        main->TB_DeleteClick();
        QVERIFY(vm::Dialogs::shown().isEmpty());

        // No group at all: add and copy-add refuse before touching the list.
        t->exec("Delete From ContactGroup");
        // The group dataset is closed and reopened so the main window sees the empty ContactGroup
        // table.
        main->ADOQ_Group->close();
        main->ADOQ_Group->open();
        t->selectRows({0});
        main->TB_AddClick();
        main->N50Click();
        // Add and copy each show the same information box when there is no group.
        QCOMPARE(shownTexts(), (QStringList{QStringLiteral("请先添加分组！"), QStringLiteral("请先添加分组！")}));
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Information);
        // The contact list stays in Browse with its two rows, so neither command started an
        // insert.
        QCOMPARE(main->ADOQ_Contact->state(), vm::Dataset::State::Browse);
        QCOMPARE(main->ADOQ_Contact->recordCount(), 2);
    }

    void openWebSite_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");
        // A URL without a scheme is opened as http.
        QTest::newRow("no scheme") << "www.example.com/a"
                                   << "http://www.example.com/a";
        QTest::newRow("https") << "https://example.com"
                               << "https://example.com";
        QTest::newRow("empty") << ""
                               << "";
        // The file scheme, the javascript scheme and an empty URL are not opened at all; an empty
        // expected value means no request.
        QTest::newRow("program") << "file:///usr/bin/xterm"
                                 << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
    }
    void openWebSite() {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        t->group(1, QStringLiteral("A"), 0, 1);
        t->exec("Insert into ContactManInfo (Name, GroupID, Url) values ('a', 1, ?)", {url});
        showMain();
        // N9 opens the current contact's Url; the only contact is the one inserted above.
        main->Commands().action(QStringLiteral("N9"))->trigger();
        QStringList targets;
        for (const vm::Shell::Request& request : vm::Shell::requests())
            targets << request.target;
        // At most one request is expected, so a second one would also fail the comparison.
        QCOMPARE(targets, opened.isEmpty() ? QStringList() : QStringList{opened});
    }

    // Enabled for an editor; the grid's double-click opens the dialog also for a user who may not edit.
    void commandsAndDoubleClick() {
        t->group(1, QStringLiteral("A"), 0, 1);
        t->contact(QStringLiteral("a"), 1);
        showMain();
        // The fixture's default user has the edit right, so every listed command is expected
        // enabled after the rights are applied.
        main->ApplyUserRights();
        for (const char* name :
             {"TB_Add", "TB_Edit", "TB_Delete", "N_AddContact", "N_EditContact", "N_DeleteContact", "A1", "E1", "D1",
              "N50", "N9", "N_FieldCustom", "N_CustomField", "N_CustomField2", "N_CustomField3", "N53", "N52"}) {
            QAction* action = main->Commands().action(QString::fromLatin1(name));
            QVERIFY2(action && action->isEnabled(), name);
        }
        // Taking away the edit right disables editing, but the grid's double-click still opens the
        // dialog.
        CurEditRight = 0;
        main->ApplyUserRights();
        QVERIFY(!main->Commands().action(QStringLiteral("TB_Edit"))->isEnabled());
        bool shown = false;
        onContactDialog([&shown](TFm_ContactEdit* dialog) {
            shown = true;
            // Without the edit right the dialog opens in Browse with OK disabled.
            QCOMPARE(dialog->ADOQ_Contact->state(), vm::Dataset::State::Browse);
            QVERIFY(!dialog->BtnOk->isEnabled());
            // Typing into the read-only dialog and leaving through BitBtn2 must not change the
            // stored name.
            typeField(dialog, "Name", QStringLiteral("x"));
            dialog->BitBtn2->click();
        });
        // The grid's signal is emitted directly, as a double-click on row 0 would emit it.
        emit main->dxDBGrid1->rowDoubleClicked(0);
        QVERIFY(shown);
        QCOMPARE(t->contacts(), QStringLiteral("a"));
    }
};

QTEST_MAIN(TestContactCommands)
#include "TestContactCommands.moc"
