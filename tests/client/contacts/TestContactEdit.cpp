/*
 * Drives the contact edit dialog through ContactEditFixture. Each test stores contacts and child
 * rows, opens the contact list, leaves its current row in insert or edit state, and opens
 * TFm_ContactEdit over it. It then types, clicks or pages, and reads the stored rows back through
 * dump, whose rows are joined by '|' and columns by ':'. Message-box answers are queued with
 * Dialogs::pushAnswer, the boxes shown are read from Dialogs::shown(), and shell requests are
 * recorded rather than listed by hand. Other tests cover the caption dialogs, the address dialog,
 * the large font, length limits and screenshots.
 */
#include "client/contacts/U_AddressEdit.h"
#include "client/contacts/U_CustomField.h"
#include "client/contacts/U_CustomField2.h"
#include "client/contacts/U_CustomField3.h"
#include "client/contacts/U_FieldNameCustom.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBLookupComboBox.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/os/Shell.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Skin.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

using namespace client;
using vm::test::typeText;

namespace {

// Finds the edit by the object name DBEdit_ plus the field, and returns null when no child has
// that name.
vm::DBEdit* edit(TFm_ContactEdit* dialog, const QString& field) {
    return dialog->findChild<vm::DBEdit*>(QStringLiteral("DBEdit_") + field);
}

// Selecting all first makes typed text replace what the edit held instead of adding to it.
void type(TFm_ContactEdit* dialog, const QString& field, const QString& text) {
    vm::DBEdit* e = edit(dialog, field);
    // The field name is the failure message, so a missing edit is named.
    QVERIFY2(e, qPrintable(field));
    e->setFocus();
    e->selectAll();
    typeText(e, text);
}

} // namespace

class TestContactEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows stored with owner -1 while the contact is new: the dialog's own are shown, given the new key or
    // removed; another client's -1 rows are never touched.
    void childRowsOfNewContact_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("ownRowsKept");
        // ok, prior and next store the contact, so the dialog's rows get its key; cancel and the
        // close box drop the contact together with those rows.
        QTest::newRow("ok") << "ok" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("page back") << "prior" << true;
        QTest::newRow("page forward") << "next" << true;
    }
    void childRowsOfNewContact() {
        QFETCH(QString, action);
        QFETCH(bool, ownRowsKept);
        ContactEditFixture f;
        // A stored contact whose key must come through every action unchanged.
        const int existing = f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        // Key 1 in each table belongs to no dialog: it is owned by -1 and must still be -1 at the
        // end.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID, Title) values (1, -1, 'other');"
                                         "Insert into Accessories (AccessoriesID, ContactManID, FileName) values "
                                         "(1, -1, 'other');"
                                         "Insert into ContactInfo (ContactID, ContactManID, ContactMan) values "
                                         "(1, -1, 'other')")));
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        // A new contact's key is -1, yet the child datasets load nothing, although -1 rows exist;
        // only registered rows are shown.
        QCOMPARE(dialog->FContactManID, -1);
        QCOMPARE(dialog->ADOQ_Pic->recordCount(), 0);
        QCOMPARE(dialog->ADOQ_Accessories->recordCount(), 0);
        QCOMPARE(dialog->ADOQ_ContactInfo->recordCount(), 0);

        // The pages store their rows at once and hand the keys over.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID, Title) values (2, -1, 'mine');"
                                         "Insert into Accessories (AccessoriesID, ContactManID, FileName) values "
                                         "(2, -1, 'mine');"
                                         "Insert into ContactInfo (ContactID, ContactManID, ContactMan) values "
                                         "(2, -1, 'mine')")));
        // Key 2 in each table is registered as the dialog's own, and LoadContactChildren then
        // shows exactly one row per table.
        dialog->RegisterNewChildRow(ChildTable::Pic, 2);
        dialog->RegisterNewChildRow(ChildTable::Accessories, 2);
        dialog->RegisterNewChildRow(ChildTable::ContactInfo, 2);
        dialog->LoadContactChildren();
        QCOMPARE(dialog->ADOQ_Pic->recordCount(), 1);
        QCOMPARE(dialog->ADOQ_Accessories->recordCount(), 1);
        QCOMPARE(dialog->ADOQ_ContactInfo->recordCount(), 1);
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("乙"));

        ContactEditFixture::finish(*dialog, action);
        // Paging stores the contact and stays open, and the registered list is emptied once the
        // rows carry the key.
        if (action == QLatin1String("prior") || action == QLatin1String("next")) {
            QVERIFY(dialog->isVisible());
            QVERIFY(dialog->NewChildRows(ChildTable::Pic).isEmpty());
        } else {
            QVERIFY(!dialog->isVisible());
        }
        dialog.reset();

        // Empty when the contact was not stored; otherwise the key that the dialog's rows must now
        // carry.
        const QString newKey = f.fx.dump(QStringLiteral("select ContactManID from ContactManInfo where Name='乙'"));
        QCOMPARE(newKey.isEmpty(), !ownRowsKept);
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID from ContactManInfo where Name='甲'")),
                 QString::number(existing));
        // Ordered by owner, each table holds the other -1 row and then the dialog's row with the
        // new key, e.g. "-1|3". Cancel and close delete the dialog's row instead of leaving it at
        // -1.
        for (const char* table : {"Pic", "Accessories", "ContactInfo"}) {
            const QString rows = f.fx.dump(
                QStringLiteral("select ContactManID from %1 order by ContactManID").arg(QString::fromLatin1(table)));
            QCOMPARE(rows, ownRowsKept ? QStringLiteral("-1|") + newKey : QStringLiteral("-1"));
        }
    }

    // A new contact matching another: the kind of the first byte-equal value, its question, No keeps the dialog
    // open with the input, Yes saves. A name that matches only by the collation's letter case asks nothing.
    void duplicateKinds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("fax");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("kind");
        // Kinds 1 to 4 are name, mobile, phone and fax, matching the texts of
        // DuplicateQuestion(1..4).
        QTest::newRow("name") << "张三"
                              << ""
                              << ""
                              << "" << true << 1;
        QTest::newRow("mobile") << "李四"
                                << "13900000000"
                                << ""
                                << "" << true << 2;
        QTest::newRow("phone") << "李四"
                               << ""
                               << "010-1"
                               << "" << true << 3;
        QTest::newRow("fax") << "李四"
                             << ""
                             << ""
                             << "010-2" << true << 4;
        // Name and mobile both match, and the name's kind 1 is reported.
        QTest::newRow("name and mobile") << "张三"
                                         << "13900000000"
                                         << ""
                                         << "" << true << 1;
        // 'ABC' meets the stored 'abc': FindDuplicateContact returns true but kind 0, so no
        // question is asked and OK saves at once.
        QTest::newRow("name by letter case only") << "ABC"
                                                  << ""
                                                  << ""
                                                  << "" << true << 0;
        // Empty values never count as matches, though the stored 'abc' contact has empty numbers.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "" << false << 0;
        QTest::newRow("nothing alike") << "王五"
                                       << "138"
                                       << "020-1"
                                       << "020-2" << false << 0;
    }
    void duplicateKinds() {
        QFETCH(QString, name);
        QFETCH(QString, mobile);
        QFETCH(QString, phone);
        QFETCH(QString, fax);
        QFETCH(bool, found);
        QFETCH(int, kind);
        ContactEditFixture f;
        // 张三 holds all three numbers; 'abc' has empty ones, so empty input must not match it.
        f.contact(QStringLiteral("Name, MobilePhone, PersonPhone, FaxNum, GroupID"),
                  QStringLiteral("'张三', '13900000000', '010-1', '010-2', 1"));
        f.contact(QStringLiteral("Name, MobilePhone, PersonPhone, FaxNum, GroupID"),
                  QStringLiteral("'abc', '', '', '', 1"));
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        // Starts at -1, so each row proves that FindDuplicateContact writes a kind from 0 to 4.
        int foundKind = -1;
        QCOMPARE(dialog->FindDuplicateContact(0, name, mobile, phone, fax, foundKind), found);
        QCOMPARE(foundKind, kind);

        type(dialog.get(), QStringLiteral("Name"), name);
        type(dialog.get(), QStringLiteral("MobilePhone"), mobile);
        type(dialog.get(), QStringLiteral("PersonPhone"), phone);
        type(dialog.get(), QStringLiteral("FaxNum"), fax);
        // The first OK is answered No: the row stays in insert state with the typed name, and the
        // file still has 2 contacts. The queued Yes then lets the second OK save.
        if (kind > 0) {
            vm::Dialogs::pushAnswer(QMessageBox::No);
            dialog->BtnOk->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(f.contacts.state(), vm::Dataset::State::Insert);
            QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), name);
            QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("2"));
            vm::Dialogs::pushAnswer(QMessageBox::Yes);
        }
        dialog->BtnOk->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("3"));
        // Each box shown must be a confirmation. A duplicate asks the same question twice, once
        // per OK; any other row asks none.
        QStringList asked;
        for (const vm::Dialogs::Shown& box : vm::Dialogs::shown()) {
            QCOMPARE(box.kind, vm::Dialogs::Kind::Confirmation);
            asked << box.text;
        }
        const QString question = TFm_ContactEdit::DuplicateQuestion(kind);
        QCOMPARE(asked, kind > 0 ? (QStringList{question, question}) : QStringList());
    }

    void duplicateQuestions() {
        // Each text breaks with CR LF before the request to confirm saving.
        QCOMPARE(TFm_ContactEdit::DuplicateQuestion(1),
                 QStringLiteral("已存在相同姓名的联系人，\r\n确认是否继续保存?"));
        QCOMPARE(TFm_ContactEdit::DuplicateQuestion(2),
                 QStringLiteral("已存在相同手机号的联系人，\r\n确认是否继续保存?"));
        QCOMPARE(TFm_ContactEdit::DuplicateQuestion(3),
                 QStringLiteral("已存在相同电话的联系人，\r\n确认是否继续保存?"));
        QCOMPARE(TFm_ContactEdit::DuplicateQuestion(4),
                 QStringLiteral("已存在相同传真号的联系人，\r\n确认是否继续保存?"));
    }

    // OK completes the row: PY from the name when empty, or when the name was changed and PY still holds the old
    // name's initials (a PY set by hand stays), CustomField4 and 6 Null when empty (others as they are),
    // UpdateTime today; editing asks no duplicate question. A new row with a stored PY is a copy of 李四.
    void okCompletesRow_data() {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("storedPy");
        QTest::addColumn<QString>("expected");
        // Each expected value is PY, CustomField4, CustomField6, CustomField5 and UpdateTime
        // joined by ':'. 4 and 6 become NULL, 5 stays an empty string, and the date is the fixed
        // clock's day.
        QTest::newRow("new") << true << ""
                             << "ZS:<null>:<null>::2026-12-12";
        QTest::newRow("edit, PY empty") << false << ""
                                        << "ZS:<null>:<null>::2026-12-12";
        // LS are the initials of 李四, so they follow the rename to ZS.
        QTest::newRow("edit, PY of the old name follows") << false << "LS"
                                                          << "ZS:<null>:<null>::2026-12-12";
        // LX isn't the old name's initials, so it counts as set by hand and is kept.
        QTest::newRow("edit, PY set by hand kept") << false << "LX"
                                                   << "LX:<null>:<null>::2026-12-12";
        QTest::newRow("copy renamed, PY follows") << true << "LS"
                                                  << "ZS:<null>:<null>::2026-12-12";
        QTest::newRow("copy renamed, PY set by hand kept") << true << "LX"
                                                           << "LX:<null>:<null>::2026-12-12";
    }
    void okCompletesRow() {
        QFETCH(bool, isNew);
        QFETCH(QString, storedPy);
        QFETCH(QString, expected);
        // Fixed at 23:59 on 2026-12-12, the last minute of the day, and UpdateTime must still
        // carry that date.
        vm::test::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(23, 59)));
        ContactEditFixture f;
        // 张三 is already stored, so a new row renamed to 张三 raises the duplicate question checked
        // below.
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'张三', 1"));
        if (!isNew)
            f.contact(QStringLiteral("Name, PY, GroupID, CustomField4, CustomField5, CustomField6, UpdateTime"),
                      QStringLiteral("'李四', '%1', 1, 'x', 'y', 'z', '2020-01-01'").arg(storedPy));
        f.openContacts();
        if (isNew) {
            f.appendNew();
            if (!storedPy.isEmpty()) {
                // Setting 李四 and a PY on the new row before the dialog opens makes it the copy
                // described above.
                f.contacts.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("李四"));
                f.contacts.fieldByName(QStringLiteral("PY"))->setValue(storedPy);
            }
        } else {
            // last() is the 李四 row, the second one stored.
            f.contacts.last();
            f.contacts.edit();
        }
        auto dialog = f.openDialog();
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("张三"));
        // Typing q and erasing it leaves each custom field an empty string rather than untouched,
        // so OK's Null rule decides what is stored.
        for (const char* field : {"CustomField4", "CustomField5", "CustomField6"}) {
            type(dialog.get(), QString::fromLatin1(field), QStringLiteral("q"));
            QTest::keyClick(edit(dialog.get(), QString::fromLatin1(field)), Qt::Key_Backspace);
        }
        dialog->BtnOk->click();
        QVERIFY(!dialog->isVisible());
        // A new row shows the duplicate question for 张三; an edit shows no box at all.
        QVERIFY(vm::Dialogs::shown().isEmpty() == !isNew);
        // max(ContactManID) picks the row just saved, whether it was new or edited.
        QCOMPARE(f.fx.dump(QStringLiteral("select PY, CustomField4, CustomField6, CustomField5, UpdateTime from "
                                          "ContactManInfo where ContactManID=(select max(ContactManID) from "
                                          "ContactManInfo)")),
                 expected);
    }

    // Paging follows the dataset's order and ends the row left; the buttons stop at the ends. A new row holding
    // only what the add command put in is dropped, not stored as a blank contact.
    void paging() {
        ContactEditFixture f;
        for (const char* name : {"a", "b", "c"})
            f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'%1', 1").arg(QString::fromLatin1(name)));
        f.openContacts();
        // Record 2 is b, key 2, with a before it and c after it.
        f.contacts.setRecNo(2);
        f.contacts.edit();
        auto dialog = f.openDialog();
        QCOMPARE(dialog->FContactManID, 2);
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("b2"));
        // Prior posts b2 before moving to a. At the first row, Prior is disabled and Next enabled.
        dialog->BtnPrior->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select Name from ContactManInfo order by ContactManID")),
                 QStringLiteral("a|b2|c"));
        QCOMPARE(dialog->FContactManID, 1);
        QVERIFY(!dialog->BtnPrior->isEnabled());
        QVERIFY(dialog->BtnNext->isEnabled());
        QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), QStringLiteral("a"));
        // Two Next clicks reach c, the last of three, which disables Next.
        dialog->BtnNext->click();
        dialog->BtnNext->click();
        QCOMPARE(dialog->FContactManID, 3);
        QVERIFY(!dialog->BtnNext->isEnabled());
        QVERIFY(dialog->BtnPrior->isEnabled());
        // BitBtn2 leaves the dialog before the next part reopens it on a new row.
        dialog->BitBtn2->click();
        dialog.reset();

        f.appendNew();
        dialog = f.openDialog();
        // An untouched new row is dropped by Prior: still 3 rows in the file and the dataset, and
        // the dialog lands on key 3.
        dialog->BtnPrior->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("3"));
        QCOMPARE(f.contacts.recordCount(), 3);
        QCOMPARE(dialog->FContactManID, 3);
        dialog->BitBtn2->click();
        dialog.reset();

        // typed into, the new row is stored by the move like any other
        f.appendNew();
        dialog = f.openDialog();
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("d"));
        dialog->BtnPrior->click();
        // The typed row gets the next key, 4, with the group and AddTime the add command set.
        QCOMPARE(f.fx.dump(QStringLiteral("select Name, GroupID, AddTime from ContactManInfo where ContactManID=4")),
                 QStringLiteral("d:1:2026-12-01"));
    }

    // Paging through a list of thousands ends each row it leaves, at the far end as at the start.
    void pagingThousands() {
        // Built with 2000 contacts, the last of which has key 2000.
        ContactEditFixture f(2000);
        f.openContacts();
        QCOMPARE(f.contacts.recordCount(), 2000);
        f.contacts.last();
        f.contacts.edit();
        auto dialog = f.openDialog();
        QCOMPARE(dialog->FContactManID, 2000);
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("末"));
        // Prior from the far end posts 末 to key 2000, moves to 1999, adds no row and shows no box.
        dialog->BtnPrior->click();
        QCOMPARE(dialog->FContactManID, 1999);
        QCOMPARE(f.fx.dump(QStringLiteral("select Name from ContactManInfo where ContactManID=2000")),
                 QStringLiteral("末"));
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("2000"));
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // Another client deleted the contact after the list was read: the dialog opens on what the list holds, with no
    // records; saving it, by OK or by paging, says so and keeps the dialog and the typed text, and never brings the
    // contact back.
    void contactDeletedMeanwhile_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("paging") << "page";
    }
    void contactDeletedMeanwhile() {
        QFETCH(QString, how);
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'张三', 1"));
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'李四', 1"));
        QVERIFY(f.fx.exec(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan) values (1, '甲')")));
        f.openContacts();
        f.contacts.first();
        // The delete runs after the list was read, so the dataset still holds 张三 and key 1 while
        // the file has neither.
        QVERIFY(f.fx.exec(QStringLiteral("delete from ContactInfo where ContactManID=1; delete from ContactManInfo "
                                         "where ContactManID=1")));
        f.contacts.edit();
        auto dialog = f.openDialog();
        QCOMPARE(dialog->FContactManID, 1);
        QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), QStringLiteral("张三"));
        // Opening over the vanished row shows no box.
        QVERIFY(vm::Dialogs::shown().isEmpty());
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("张三丰"));
        if (how == QLatin1String("ok"))
            dialog->BtnOk->click();
        else
            dialog->BtnNext->click();
        // Exactly one error box. The dialog keeps key 1 and the typed 张三丰, and only 李四 is stored,
        // with ContactInfo still empty, so neither the contact nor its child row was written back.
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Error);
        QVERIFY(!shown[0].text.isEmpty());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->FContactManID, 1);
        QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), QStringLiteral("张三丰"));
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID, Name from ContactManInfo")), QStringLiteral("2:李四"));
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactInfo")), QStringLiteral("0"));
        // Cancelling afterwards stores nothing either.
        dialog->BitBtn2->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID, Name from ContactManInfo")), QStringLiteral("2:李四"));
    }

    // A user without edit right types into every control, clears the sex, picks a group, pages and closes: the
    // file stays as it was.
    void readOnlyUserWritesNothing_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel") << false;
        QTest::newRow("close box") << true;
    }
    void readOnlyUserWritesNothing() {
        QFETCH(bool, closeBox);
        ContactEditFixture f;
        for (const char* name : {"a", "b"})
            f.contact(QStringLiteral("Name, GroupID, Sex, BirthDay, Remark2, CustomField40"),
                      QStringLiteral("'%1', 1, 1, '1980-03-07 00:00:00', 'r', 'm'").arg(QString::fromLatin1(name)));
        // Whole-table dump taken before, compared with the dump taken after the dialog is gone.
        const QString before = f.fx.dump(QStringLiteral("select * from ContactManInfo"));
        // Set before the list opens and the dialog is built; BtnOk is disabled as a result.
        client::CurEditRight = 0;
        f.openContacts();
        auto dialog = f.openDialog();
        QVERIFY(!dialog->BtnOk->isEnabled());
        for (int page = 0; page < dialog->PageControl1->count(); ++page) {
            dialog->PageControl1->setCurrentIndex(page);
            // One screenshot per page, named from 1.
            shoot(dialog.get(), QStringLiteral("contact-edit-readonly-page%1").arg(page + 1));
        }
        dialog->PageControl1->setCurrentIndex(0);
        const auto edits = dialog->findChildren<vm::DBEdit*>();
        // All 63 DBEdits must be read-only, each named in its failure message; each still gets a
        // keystroke to show it is ignored.
        QCOMPARE(edits.size(), 63);
        for (vm::DBEdit* e : edits) {
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
            e->setFocus();
            typeText(e, QStringLiteral("x"));
        }
        for (vm::DBMemo* m : dialog->findChildren<vm::DBMemo*>()) {
            QVERIFY(m->isReadOnly());
            typeText(m, QStringLiteral("x"));
        }
        // Up and Delete on the date, Esc on the sex box and activating item 1 of the group box
        // would each edit a writable row; here the dataset must stay in Browse.
        QTest::keyClick(dialog->DBDateEdit1, Qt::Key_Up);
        QTest::keyClick(dialog->DBDateEdit1, Qt::Key_Delete);
        QTest::keyClick(dialog->DBLookupComboBox1, Qt::Key_Escape);
        emit dialog->DBLookupComboBox2->activated(1);
        QCOMPARE(f.contacts.state(), vm::Dataset::State::Browse);
        // Paging both ways must post nothing.
        dialog->BtnNext->click();
        dialog->BtnPrior->click();
        {
            // The address dialog over the same contact source is read-only too.
            TFm_AddressEdit address(dialog.get(), f.sources().contact);
            address.show();
            QVERIFY(address.DBMemo1->isReadOnly());
            shoot(&address, QStringLiteral("address-edit-readonly"));
            address.close();
        }
        // Both ways out are covered, then the dialog is destroyed before the file is compared.
        if (closeBox)
            dialog->close();
        else
            dialog->BitBtn2->click();
        dialog.reset();
        QCOMPARE(f.fx.dump(QStringLiteral("select * from ContactManInfo")), before);
        // the list's source lets the main window edit again
        QVERIFY(f.contactSource.autoEdit());
    }

    // The dates keep a stored time when the day changes or nothing changes; Esc in the sex box empties it.
    void datesAndSex() {
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID, Sex, BirthDay, LastContactDate"),
                  QStringLiteral("'a', 1, 1, '1980-03-07 10:30:00', '2024-01-02 10:11:12'"));
        f.openContacts();
        f.contacts.edit();
        auto dialog = f.openDialog();
        // Only the day is changed through the edit, so the stored 10:30 stays; LastContactDate
        // isn't touched and keeps its seconds.
        QCOMPARE(dialog->DBDateEdit1->date(), QDate(1980, 3, 7));
        dialog->DBDateEdit1->setFocus();
        dialog->DBDateEdit1->setDate(QDate(1980, 3, 8));
        dialog->DBLookupComboBox1->setFocus();
        // Esc in the sex box empties it instead of closing the dialog, as the next check shows.
        QTest::keyClick(dialog->DBLookupComboBox1, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        dialog->BtnOk->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select Sex, BirthDay, LastContactDate from ContactManInfo")),
                 QStringLiteral("<null>:1980-03-08 10:30:00:2024-01-02 10:11:12"));
    }

    // Edits hold the column's GBK length; the memo of CustomField40 holds 50 bytes.
    void lengthLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("chars");
        // 70 two-byte characters are typed, more than any limit, so the stored length in
        // characters is half the byte limit: Name 25 (50 bytes), CustomField1 60 (120),
        // CustomField21 50 (100), and the memo 25 (50).
        QTest::newRow("Name") << "Name" << 25;
        QTest::newRow("CustomField1") << "CustomField1" << 60;
        QTest::newRow("CustomField21") << "CustomField21" << 50;
        QTest::newRow("CustomField40") << "CustomField40" << 25;
    }
    void lengthLimits() {
        QFETCH(QString, field);
        QFETCH(int, chars);
        ContactEditFixture f;
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        const QString typed(70, QChar(0x7532)); // 甲, two GBK bytes
        // CustomField40 is a memo, not a DBEdit, so it is typed into directly.
        if (field == QLatin1String("CustomField40")) {
            dialog->DBMemo_CustomField40->setFocus();
            typeText(dialog->DBMemo_CustomField40, typed);
        } else {
            type(dialog.get(), field, typed);
        }
        QCOMPARE(f.contacts.fieldByName(field)->asString().size(), chars);
    }

    // The "…" buttons hand the address to the shell only when it is a web or mail address; a mail link holds
    // the address alone.
    void links_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("plain") << "www.example.com"
                               << "a@example.com" << QStringList{"http://www.example.com", "mailto:a@example.com"};
        QTest::newRow("empty") << ""
                               << "" << QStringList{};
        // Neither a file URL nor a mail address with a query part reaches the shell.
        QTest::newRow("hostile") << "file:///etc/passwd"
                                 << "a@example.com?bcc=b@example.com" << QStringList{};
        // A script URL and a list of two recipients open nothing.
        QTest::newRow("script and two recipients") << "javascript:alert(1)"
                                                   << "a@example.com,b@example.com" << QStringList{};
    }
    void links() {
        QFETCH(QString, url);
        QFETCH(QString, mail);
        QFETCH(QStringList, opened);
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID, Url, Email"), QStringLiteral("'a', 1, '%1', '%2'").arg(url, mail));
        f.openContacts();
        // Requests are collected in a list read back below; clearRequests drops any left from
        // earlier tests.
        vm::Shell::setRecording(true);
        vm::Shell::clearRequests();
        auto dialog = f.openDialog();
        // Clicked in this order, so the web request comes before the mail one.
        dialog->BitBtn4->click();
        dialog->SpeedButton1->click();
        QStringList targets;
        for (const vm::Shell::Request& request : vm::Shell::requests())
            targets << request.target;
        vm::Shell::setRecording(false);
        QCOMPARE(targets, opened);
    }

    // The captions are the rows in force: a fixed field's from the caption row, a custom field's from FieldName.
    void captionsFollowTheRows() {
        ContactEditFixture f;
        // Group 2's caption row names the name field 客户; the dataset is reopened so it holds the
        // new row.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into AddressFieldCustom (NewGroupID, Name) values (2, '客户')")));
        f.dm->ADOQ_FieldCustom->close();
        f.dm->ADOQ_FieldCustom->open();
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        auto* name = dialog->findChild<QLabel*>(QStringLiteral("Lbl_Name"));
        // Before the move, the default caption shows, right-aligned.
        QCOMPARE(name->text(), QStringLiteral("姓名"));
        QCOMPARE(name->alignment() & Qt::AlignRight, Qt::AlignRight);
        // Locating group 2's row changes the label at once, without reopening the dialog.
        QVERIFY(f.dm->ADOQ_FieldCustom->locate(QStringLiteral("NewGroupID"), {2}));
        QCOMPARE(name->text(), QStringLiteral("客户"));
        // Posting a new FieldName7 in the custom field dataset relabels Lbl_CustomField7 the same
        // way.
        f.customField.edit();
        f.customField.fieldByName(QStringLiteral("FieldName7"))->setValue(QStringLiteral("爱好"));
        f.customField.post();
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Lbl_CustomField7"))->text(), QStringLiteral("爱好"));
    }

    // The caption dialogs: labels by number with odd numbers on the left, captions of 50 bytes also where the
    // column is wider, Enter moving to the next caption; a group's new row carries every default caption.
    void captionDialogs() {
        ContactEditFixture f;
        {
            TFm_CustomField first(&f.owner, f.dm->ADOC_NSM);
            TFm_CustomerField2 second(&f.owner, f.dm->ADOC_NSM);
            TFm_CustomField3 third(&f.owner, f.dm->ADOC_NSM);
            // Each dialog with the first and last caption numbers it shows and its title: 1 to 20,
            // 21 to 40 and 41 to 50.
            const std::tuple<CustomFieldDialog*, int, int, QString> dialogs[] = {
                {&first, 1, 20, QStringLiteral("自定义字段设置")},
                {&second, 21, 40, QStringLiteral("自定义II字段设置")},
                {&third, 41, 50, QStringLiteral("自定义III字段设置")},
            };
            for (const auto& [dialog, from, to, title] : dialogs) {
                dialog->show();
                QCOMPARE(dialog->windowTitle(), title);
                shoot(dialog, QStringLiteral("custom-field-%1-%2").arg(from).arg(to));
                for (int n = from; n <= to; ++n) {
                    vm::DBEdit* e = dialog->CaptionEdit(n);
                    QVERIFY(e);
                    // Labels in the edit's parent are matched in child order at index n - from,
                    // and each must be the buddy of its own edit.
                    auto* label = qobject_cast<QLabel*>(e->parentWidget()->findChildren<QLabel*>().value(n - from));
                    QCOMPARE(label->text(), CustomFieldDialog::CaptionLabel(n));
                    QCOMPARE(label->buddy(), e);
                    // Even offsets (n - from = 0, 2, …) sit in the left half, so 1, 3, … are on
                    // the left in the first dialog, and 21, 23, … in the second.
                    QCOMPARE(e->x() < dialog->width() / 2, (n - from) % 2 == 0);
                }
                // The window is made active first so the Return key really moves focus.
                dialog->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(dialog));
                dialog->CaptionEdit(from)->setFocus();
                QTest::keyClick(dialog->CaptionEdit(from), Qt::Key_Return);
                QCOMPARE(QApplication::focusWidget(), dialog->CaptionEdit(from + 1));
                dialog->close();
            }
            QCOMPARE(CustomFieldDialog::CaptionLabel(1), QStringLiteral("自定义字段一名称"));
            QCOMPARE(CustomFieldDialog::CaptionLabel(50), QStringLiteral("自定义字段五十名称"));
            second.show();
            second.CaptionEdit(21)->setFocus();
            second.CaptionEdit(21)->selectAll();
            // 60 two-byte characters are cut to 25, which is 50 bytes, although FieldName21's
            // column is wider; BitBtn1 stores them.
            typeText(second.CaptionEdit(21), QString(60, QChar(0x7532)));
            QCOMPARE(second.ADOQ_CustomField->fieldByName(QStringLiteral("FieldName21"))->asString().size(), 25);
            second.BitBtn1->click();
            QCOMPARE(f.fx.dump(QStringLiteral("select FieldName21 from CustomField")), QString(25, QChar(0x7532)));
        }

        TFm_FieldNameCustom perGroup(&f.owner, f.dm->DS_FieldCustom);
        // SetNewGroupID(7) before show puts the per-group dataset into insert for group 7, with
        // its 17 edits.
        perGroup.SetNewGroupID(7);
        perGroup.show();
        shoot(&perGroup, QStringLiteral("field-name-custom"));
        QCOMPARE(perGroup.windowTitle(), QStringLiteral("字段名称自定义"));
        QCOMPARE(perGroup.findChildren<vm::DBEdit*>().size(), 17);
        QCOMPARE(f.dm->ADOQ_FieldCustom->state(), vm::Dataset::State::Insert);
        perGroup.BitBtn1->click();
        // The stored row must carry every default caption. The columns are selected in the order
        // DefaultFieldCaptions lists them and compared with the captions joined by ':', as dump
        // joins columns.
        const auto defaults = TDM_Main::DefaultFieldCaptions();
        QStringList columns;
        QStringList captions;
        for (const auto& [column, caption] : defaults) {
            columns << column;
            captions << caption;
        }
        QCOMPARE(f.fx.dump(QStringLiteral("select %1 from AddressFieldCustom where NewGroupID=7")
                               .arg(columns.join(QLatin1Char(',')))),
                 captions.join(QLatin1Char(':')));
    }

    // The new contact is stored but its rows cannot be given the key: the dialog stays open with the rows in its
    // charge, and the next OK, a move or closing gives them the key; nothing is removed.
    void failedRehoming_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("ok again") << "ok";
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("page") << "prior";
    }
    void failedRehoming() {
        QFETCH(QString, then);
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'a', 1"));
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        // A -1 picture row registered as the dialog's own.
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID) values (5, -1)")));
        dialog->RegisterNewChildRow(ChildTable::Pic, 5);
        // The trigger aborts any update of Pic, so giving the row its key fails after the contact
        // itself is already stored.
        QVERIFY(f.fx.exec(QStringLiteral(
            "Create Trigger PicLocked Before Update On Pic Begin Select Raise(Abort, 'Pic is locked'); End")));
        type(dialog.get(), QStringLiteral("Name"), QStringLiteral("b"));
        dialog->BtnOk->click();
        // One error box; the dialog stays open, b is stored with key 2, and the picture is still
        // -1 and still registered.
        QVERIFY(dialog->isVisible());
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID from ContactManInfo where Name='b'")),
                 QStringLiteral("2"));
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID from Pic")), QStringLiteral("-1"));
        QCOMPARE(dialog->NewChildRows(ChildTable::Pic), QList<qint64>{5});

        // With the trigger gone, each way out gives the row key 2 and adds no second contact; only
        // prior leaves the dialog open.
        QVERIFY(f.fx.exec(QStringLiteral("Drop Trigger PicLocked")));
        ContactEditFixture::finish(*dialog, then);
        QCOMPARE(dialog->isVisible(), then == QLatin1String("prior"));
        dialog.reset();
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID from Pic")), QStringLiteral("2"));
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("2"));
    }

    // "大字体" under a skin reaches the dialog's edits, lists and memos as well as its labels.
    void largeFontUnderSkin() {
        // Built-in skin 1's stylesheet is set app-wide, and the scope guard clears it when the
        // test returns, so later tests are unstyled.
        qApp->setStyleSheet(vm::SkinStore::builtIn().skin(1).styleSheet);
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        ContactEditFixture f;
        vm::IniFile ini(IniPath);
        // FontSizeStyle 1 and FontSize 13 are written to the ini file before the dialog is opened,
        // so the dialog reads them when built.
        ini.writeString(QStringLiteral("System"), QStringLiteral("FontSizeStyle"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("System"), QStringLiteral("FontSize"), QStringLiteral("13"));
        f.contact(QStringLiteral("Name, Sex, GroupID, MobilePhone, Address, BirthDay"),
                  QStringLiteral("'张三', 1, 1, '13800000000', '北京市海淀区', '1980-03-07 00:00:00'"));
        f.openContacts();
        f.contacts.edit();
        auto dialog = f.openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QList<QWidget*> controls{dialog->findChild<QLabel*>(QStringLiteral("Lbl_Name")),
                                       edit(dialog.get(), QStringLiteral("Name")),
                                       dialog->DBEdit_Address,
                                       dialog->DBLookupComboBox1,
                                       dialog->DBLookupComboBox2,
                                       dialog->DBDateEdit1,
                                       dialog->DBMemo_Remark2,
                                       dialog->DBMemo_CustomField40,
                                       dialog->BtnOk};
        // A label, edits, both lookup boxes, the date, both memos and a button must all end at 13
        // points; a failure names the control and its size.
        for (QWidget* control : controls) {
            QVERIFY(control);
            QVERIFY2(
                control->font().pointSize() == 13,
                qPrintable(QStringLiteral("%1 has %2 pt").arg(control->objectName()).arg(control->font().pointSize())));
        }
        for (int page = 0; page < 2; ++page) {
            dialog->PageControl1->setCurrentIndex(page);
            shoot(dialog.get(), QStringLiteral("contact-edit-13pt-page%1").arg(page + 1));
        }
    }

    // Screenshots every page, then checks the dialog's fixed size, title and captions, including
    // the fiftieth custom field, and that the address dialog shows the stored address at its own
    // size.
    void pictures() {
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, Sex, GroupID, MobilePhone, Address, BirthDay"),
                  QStringLiteral("'张三', 1, 1, '13800000000', '北京市海淀区', '1980-03-07 00:00:00'"));
        f.openContacts();
        f.contacts.edit();
        auto dialog = f.openDialog();
        for (int page = 0; page < dialog->PageControl1->count(); ++page) {
            dialog->PageControl1->setCurrentIndex(page);
            shoot(dialog.get(), QStringLiteral("contact-edit-page%1").arg(page + 1));
        }
        QCOMPARE(dialog->size(), QSize(593, 482));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("联系人信息"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Lbl_Name"))->text(), QStringLiteral("姓名"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Lbl_CustomField50"))->text(),
                 QStringLiteral("自定义字段五十"));
        QCOMPARE(edit(dialog.get(), QStringLiteral("Name"))->text(), QStringLiteral("张三"));
        TFm_AddressEdit address(&f.owner, f.sources().contact);
        address.show();
        QCOMPARE(address.size(), QSize(321, 194));
        QCOMPARE(address.DBMemo1->toPlainText(), QStringLiteral("北京市海淀区"));
        shoot(&address, QStringLiteral("address-edit"));
    }
};

QTEST_MAIN(TestContactEdit)
#include "TestContactEdit.moc"
