/*
 * Qt Test suite for the records page of the contact edit dialog, which opens through
 * ContactEditFixture. Each test clicks a page toolbar button that raises the modal
 * TFm_ContactInfoEdit, then checks the ContactInfo table through the fixture's dump. The editor
 * runs its own event loop, so a test queues its steps with onRecordDialog before the click, and
 * those steps must end by closing the editor. Message boxes are recorded by vm::Dialogs, and any
 * answer a test needs is queued with pushAnswer before the click that asks.
 */
#include "client/contacts/ContactRecordsPage.h"
#include "client/contacts/U_ContactInfoEdit.h"
#include "platform/data/widgets/DBComboBox.h"
#include "platform/data/widgets/DBEdit.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace client;
using vm::test::shownTexts;

namespace {

// Runs the steps on the record dialog once it is up; the steps close it. Reports whether it came up.
void onRecordDialog(std::function<void(TFm_ContactInfoEdit*)> steps, bool* shown) {
    *shown = false;
    // A zero-delay timer only fires once an event loop runs. If the click opened the editor, that
    // loop is the editor's modal one, so the active modal widget is the editor.
    QTimer::singleShot(0, [steps, shown] {
        // This is null when nothing modal is up, or when the modal is some other widget. The
        // callback then returns and shown stays false.
        auto* dialog = qobject_cast<TFm_ContactInfoEdit*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        *shown = true;
        steps(dialog);
    });
}

// The widget gets focus first, so the typed keys land in it rather than in whatever widget held
// focus.
void type(QWidget* w, const QString& text) {
    w->setFocus();
    vm::test::typeText(w, text);
}

} // namespace

class TestContactRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Adding: OK stores the row with the contact's key, today's dates and the typed values (a method typed as it
    // was, not one of the offered); Cancel, Esc and the close box store nothing.
    void addRecord_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stored");
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("close box") << "close" << false;
    }
    void addRecord() {
        QFETCH(QString, how);
        QFETCH(bool, stored);
        // The clock is pinned so that the ContactDate and RecordDate values in the expected dump
        // are fixed strings.
        vm::test::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
        ContactEditFixture f;
        const int id = f.editContact();
        // The pre-existing record gives the grid one row, so the test can show the new record is
        // added beside it rather than over it.
        QVERIFY(
            f.fx.exec(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan) values (%1, '旧')").arg(id)));
        auto dialog = f.openDialog();
        ContactRecordsPage* page = dialog->RecordsSheet;
        QCOMPARE(dialog->PageControl1->tabText(6), QStringLiteral("联系记录"));
        QCOMPARE(page->dxDBGrid1->model()->rowCount(), 1);
        dialog->PageControl1->setCurrentWidget(page);
        // The old row is made current so that adding can be checked not to overwrite it.
        page->dxDBGrid1->setCurrentSourceRow(0);
        bool shown = false;
        int recId = 0;
        onRecordDialog(
            [&](TFm_ContactInfoEdit* editor) {
                // RecID is read while the editor is still open and is expected to be 1 further
                // down.
                recId = dialog->ADOQ_ContactInfo->fieldByName(QStringLiteral("RecID"))->asInteger();
                type(editor->Edt_ContactMan, QStringLiteral("王经理"));
                // Typing goes into the combo's line edit, so the stored method is the free text,
                // not a list entry.
                type(editor->DBComboBox1->lineEdit(), QStringLiteral("微信"));
                type(editor->DBEdit3, QStringLiteral("北京"));
                shoot(editor, QStringLiteral("ContactInfoEdit"));
                if (how == QLatin1String("ok"))
                    editor->BitBtn1->click();
                else if (how == QLatin1String("cancel"))
                    editor->BitBtn2->click();
                else if (how == QLatin1String("escape"))
                    QTest::keyClick(editor, Qt::Key_Escape);
                else
                    editor->close();
            },
            &shown);
        // This click returns only after the queued steps have closed the editor, so every check
        // below sees the final state.
        page->ToolButton3->click();
        QVERIFY(shown);
        QCOMPARE(recId, 1);
        // The dump joins fields with ':' and rows with '|', and shows NULL as <null>. For example,
        // with contact id 5 and "ok", the result is the old row "5:旧:<null>:…" followed by
        // "|5:王经理:微信:北京:…".
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID, ContactMan, ContactMethod, ContactAddress, "
                                          "date(ContactDate), date(RecordDate) from ContactInfo order by ContactID")),
                 QStringLiteral("%1:旧:<null>:<null>:<null>:<null>").arg(id) +
                     (stored ? QStringLiteral("|%1:王经理:微信:北京:2026-12-12:2026-12-12").arg(id) : QString()));
        // The dataset must be back in Browse whichever way the editor was closed.
        QCOMPARE(dialog->ADOQ_ContactInfo->state(), vm::Dataset::State::Browse);
        QCOMPARE(page->dxDBGrid1->model()->rowCount(), stored ? 2 : 1);
        // The list keeps the old record on its row beside the new one.
        QStringList people;
        for (int r = 0; r < dialog->ADOQ_ContactInfo->rowCount(); ++r)
            people << dialog->ADOQ_ContactInfo->valueAt(r, dialog->ADOQ_ContactInfo->fieldByName("ContactMan")->index())
                          .toString();
        QCOMPARE(people, stored ? QStringList({"旧", "王经理"}) : QStringList({"旧"}));
        // No close path may raise a message box.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // A blank person, or blanks only: the box, and the dialog stays with what was typed.
    void blankPersonRefused_data() {
        QTest::addColumn<QString>("person");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }
    void blankPersonRefused() {
        QFETCH(QString, person);
        ContactEditFixture f;
        f.editContact();
        auto dialog = f.openDialog();
        bool shown = false;
        bool stayed = false;
        QString kept;
        onRecordDialog(
            [&](TFm_ContactInfoEdit* editor) {
                // Another field is filled first so the test can show that a refused OK keeps what
                // was typed.
                type(editor->DBEdit2, QStringLiteral("回访"));
                type(editor->Edt_ContactMan, person);
                editor->BitBtn1->click();
                // Visibility is read right after OK: the refusal must leave the editor open.
                stayed = editor->isVisible();
                kept = editor->DBEdit2->text();
                // Cancel ends the editor's loop so the click at the outer level can return.
                editor->BitBtn2->click();
            },
            &shown);
        dialog->RecordsSheet->ToolButton3->click();
        QVERIFY(shown);
        QVERIFY(stayed);
        QCOMPARE(kept, QStringLiteral("回访"));
        QCOMPARE(shownTexts(), QStringList{TFm_ContactInfoEdit::PersonMissing});
        // The refusal is recorded with the Confirmation kind.
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Confirmation);
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactInfo")), QStringLiteral("0"));
    }

    // Changing and deleting the current record; on an empty list both do nothing.
    void changeAndDelete() {
        ContactEditFixture f;
        const int id = f.editContact();
        auto dialog = f.openDialog();
        ContactRecordsPage* page = dialog->RecordsSheet;
        // shown starts true, so the check below proves onRecordDialog reset it and that no editor
        // came up.
        bool shown = true;
        onRecordDialog([](TFm_ContactInfoEdit* editor) { editor->BitBtn2->click(); }, &shown);
        page->ToolButton9->click();
        QVERIFY(!shown);
        page->ToolButton14->click();
        QVERIFY(vm::Dialogs::shown().isEmpty());
        // This drains the callback still queued from the empty-list click. Left pending, it would
        // fire inside the next editor and click its Cancel first.
        QApplication::processEvents();

        QVERIFY(f.fx.exec(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan) values (%1, '甲'); "
                                         "Insert into ContactInfo (ContactManID, ContactMan) values (%1, '乙')")
                              .arg(id)));
        // The list is reloaded so it holds the two rows just inserted. last() makes 乙 current, so
        // the change acts on it.
        dialog->LoadContactChildren();
        dialog->ADOQ_ContactInfo->last();
        onRecordDialog(
            [](TFm_ContactInfoEdit* editor) {
                QCOMPARE(editor->Edt_ContactMan->text(), QStringLiteral("乙"));
                type(editor->Edt_ContactMan, QStringLiteral("丙"));
                editor->BitBtn1->click();
            },
            &shown);
        page->ToolButton9->click();
        QVERIFY(shown);
        // type does not clear the edit, so 丙 is appended to 乙, giving 乙丙.
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactMan from ContactInfo order by ContactID")),
                 QStringLiteral("甲|乙丙"));

        // With No the delete is refused and both rows stay. The question is still shown, which is
        // why two texts are expected after the Yes.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        page->ToolButton14->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactInfo")), QStringLiteral("2"));
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        page->ToolButton14->click();
        QCOMPARE(shownTexts(), QStringList(2, ContactRecordsPage::DeleteQuestion));
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactMan from ContactInfo")), QStringLiteral("甲"));
        dialog->PageControl1->setCurrentWidget(page);
        shoot(dialog.get(), QStringLiteral("ContactEdit_records"));
    }

    // A record of a new contact goes in with owner -1 and gets the new key on OK or when paging off; removed when
    // the contact is not saved. Another client's -1 record is never shown or touched.
    void newContactRecords_data() { ContactEditFixture::addNewContactEndRows(); }
    void newContactRecords() {
        QFETCH(QString, action);
        QFETCH(bool, kept);
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        // Row 50 is owned by -1, as an unsaved contact's record would be. It must neither appear
        // in this dialog nor be changed or removed by it.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into ContactInfo (ContactID, ContactManID, ContactMan) values "
                                         "(50, -1, 'other')")));
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        // The grid is empty even though a -1 row exists in the table.
        QCOMPARE(dialog->RecordsSheet->dxDBGrid1->model()->rowCount(), 0);
        bool shown = false;
        onRecordDialog(
            [](TFm_ContactInfoEdit* editor) {
                type(editor->Edt_ContactMan, QStringLiteral("新"));
                editor->BitBtn1->click();
            },
            &shown);
        dialog->RecordsSheet->ToolButton3->click();
        QVERIFY(shown);
        // The added record is tracked as a new child row until the contact gets its key.
        QCOMPARE(dialog->NewChildRows(ChildTable::ContactInfo).size(), 1);
        QCOMPARE(dialog->RecordsSheet->dxDBGrid1->model()->rowCount(), 1);
        f.contacts.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("乙"));
        // action comes from the shared end rows, and kept says whether that path saves the
        // contact.
        ContactEditFixture::finish(*dialog, action);
        // The dialog is destroyed before the table is read.
        dialog.reset();
        // The new contact's key is taken as the highest ContactManID.
        const QString newId = f.fx.dump(QStringLiteral("select max(ContactManID) from ContactManInfo"));
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactMan, ContactManID from ContactInfo order by ContactID")),
                 kept ? QStringLiteral("other:-1|新:") + newId : QStringLiteral("other:-1"));
    }

    // A user without edit right: the toolbar is off and its commands change nothing.
    void readOnlyUser() {
        ContactEditFixture f;
        const int id = f.editContact();
        QVERIFY(
            f.fx.exec(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan) values (%1, '甲')").arg(id)));
        // Edit right is cleared before the dialog opens.
        CurEditRight = 0;
        auto dialog = f.openDialog();
        ContactRecordsPage* page = dialog->RecordsSheet;
        QVERIFY(!page->ToolBar1->isEnabled());
        bool shown = true;
        onRecordDialog([](TFm_ContactInfoEdit* editor) { editor->BitBtn2->click(); }, &shown);
        // The handlers are called directly, bypassing the disabled toolbar, to show they refuse on
        // their own.
        page->ToolButton3Click();
        page->ToolButton9Click();
        page->ToolButton14Click();
        // This flushes the queued callback. With no editor up it finds no modal widget, so shown
        // stays false.
        QApplication::processEvents();
        QVERIFY(!shown);
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactMan from ContactInfo")), QStringLiteral("甲"));
        QVERIFY(!page->dxDBGrid1->editing());
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot, once per row of its _data
// function.
QTEST_MAIN(TestContactRecords)
#include "TestContactRecords.moc"
