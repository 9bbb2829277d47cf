/*
 * Drives the user administration screens against the fixture's database: the user list, its add
 * and change dialog, and the password change dialog. Each test gets a fresh AdminFixture from init
 * and starts with CurUserType 0; cleanup drops the fixture so no rows carry over. Dialogs are
 * reached through the list's own slots via withUserInfo, which acts once the dialog shows. Results
 * are read back from the list's dataset and from database dumps, and the messages shown are
 * collected by shownTexts. Stored passwords are checked through PasswordHash, not compared as
 * text.
 */
#include "AdminFixture.h"
#include "client/admin/U_EditPass.h"
#include "client/admin/U_User.h"
#include "client/admin/U_UserInfo.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBCheckBox.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/grid/GridView.h"
#include "platform/settings/IniFile.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QAccessible>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace client;
using client::PasswordHash;
using vm::test::setAccessibleText;

namespace {

// Replaces the box's text the way input through an input method would. It selects all and removes
// it with a real Delete key, then commits the new text in one input method event, which carries
// non-ASCII text that key clicks could not. An empty string leaves the box cleared.
void type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

} // namespace

class TestUsers : public QObject {
    Q_OBJECT
private:
    // Rebuilt in init for every test function and every data row and dropped in cleanup, so each
    // case starts from the fixture's rows.
    std::unique_ptr<AdminFixture> f;

    // Dumps every user row, valid or not, in ID order. Tests take it before and after an action to
    // prove that a cancelled or refused action wrote nothing.
    QString users() const {
        return f->fx.dump("select UserID, UserName, LoginName, IsValid, UserType, EditRight "
                          "from UserInfo order by UserID");
    }
    // Opens the edit dialog through the list's command, lets the action fill it and press a button.
    void withUserInfo(TFm_User& list, void (TFm_User::*command)(), std::function<void(TFm_UserInfo*)> action) {
        bool shown = false;
        // The callback must have run by the time the command returns; a command that opens no
        // TFm_UserInfo leaves shown false and fails the check below.
        const auto watch = whenShown<TFm_UserInfo>([&](TFm_UserInfo* w) {
            shown = true;
            action(w);
            // A refusal keeps it open: leave it then.
            if (w->isVisible())
                w->BitBtn2->click();
        });
        (list.*command)();
        QVERIFY(shown);
    }
    // Moves the list's dataset to the row with this login name and returns false when no listed
    // row has it; removal relies on that to prove a removed user has left the list.
    bool locate(TFm_User& list, const QString& login) {
        return list.ADOQ_User->locate(QStringLiteral("LoginName"), {login});
    }

private Q_SLOTS:
    void init() {
        f = std::make_unique<AdminFixture>();
        // User type 0 lets the list open; onlyAdministratorsOpenTheList sets 1 instead and expects
        // no list to come up.
        CurUserType = 0;
    }
    void cleanup() { f.reset(); }

    void listShowsValidUsers() {
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QCOMPARE(list.windowTitle(), QStringLiteral("员工信息"));
        QCOMPARE(list.size(), QSize(590, 403));
        QCOMPARE(list.ToolButton1->text(), QStringLiteral(" 添加(&A) "));
        // The fixture holds four users but only three are valid; the removed one, login ww, is not
        // listed.
        QCOMPARE(list.ADOQ_User->recordCount(), 3);
        TdxDBGrid* grid = list.dxDBGrid1;
        QStringList shown;
        for (vm::GridColumn* c : grid->shownColumns())
            shown << c->caption();
        QCOMPARE(shown, QStringList({"序号", "用户名", "登录名", "修改权限"}));
        QVERIFY(grid->column("EditRight")->isCheckBox());
        // Internal columns must be hidden, kept out of column customisation and barred from
        // grouping, so a user cannot bring them back on screen.
        for (const char* internal : {"UserID", "PassWord", "IsValid"}) {
            vm::GridColumn* c = grid->column(QString::fromLatin1(internal));
            QVERIFY2(!c->isVisible() && !c->isCustomizable() && !grid->canGroupBy(c), internal);
        }
        QCOMPARE(grid->UserPopupMenu(), list.PopupMenu2);
        // RecID numbers the rows in list order from 1, so the last of the three rows is 3.
        QCOMPARE(list.ADOQ_User->fieldByName("RecID")->value().toInt(), 1);
        list.ADOQ_User->last();
        QCOMPARE(list.ADOQ_User->fieldByName("RecID")->value().toInt(), 3);
        shoot(&list, QStringLiteral("user-list"));
    }

    // Saved at every closing, also of a list only looked at; a layout file cannot bring the password to view.
    void layoutFile() {
        const QString file = TFm_User::LayoutFile();
        QCOMPARE(file, CfgPath + QStringLiteral("Fm_UserMainCfg.Ini"));
        {
            TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
            list.show();
            // The list is closed through its own command, and leaving the block destroys it; only
            // then must the layout file exist.
            list.ToolButton5Click();
        }
        QVERIFY(QFile::exists(file));
        // The password column saved as shown and grouped.
        vm::IniFile ini(file);
        QVERIFY(ini.readString("DataGrid.Columns", "PassWord", QString()).startsWith(QStringLiteral("0|")));
        // A list built after this edit reads the changed file; the checks that follow prove that
        // loading keeps PassWord hidden and ungrouped whatever the file says.
        ini.writeString("DataGrid.Columns", "PassWord", QStringLiteral("1|80|0|0|Left|0|0|"));
        TFm_User again(f->owner.get(), f->dm->ADOC_NSM);
        QVERIFY(!again.dxDBGrid1->column("PassWord")->isVisible());
        QVERIFY(!again.dxDBGrid1->column("PassWord")->isGrouped());
    }

    void addUser_data() {
        // typed is what goes into the password box and signsInWith is what the stored hash must
        // accept. Blanks around the entry are dropped, and a blank-only entry counts as no
        // password but still stores a hash, one of the empty string.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("signsInWith");
        QTest::addColumn<bool>("editRight");
        QTest::newRow("password") << "secret"
                                  << "secret" << true;
        QTest::newRow("blanks around it are dropped") << "  secret "
                                                      << "secret" << false;
        QTest::newRow("no password") << ""
                                     << "" << false;
        QTest::newRow("blanks only are no password") << "   "
                                                     << "" << true;
    }
    void addUser() {
        QFETCH(QString, typed);
        QFETCH(QString, signsInWith);
        QFETCH(bool, editRight);
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        withUserInfo(list, &TFm_User::ToolButton1Click, [&](TFm_UserInfo* w) {
            type(w->DBEdit1, QStringLiteral("赵六"));
            type(w->DBEdit2, QStringLiteral("zl"));
            type(w->Edt_Pass, typed);
            if (editRight)
                w->DBCheckBox1->click();
            w->BitBtn1->click();
        });
        // Any message box here would mean the save was refused.
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(list.ADOQ_User->recordCount(), 4);
        // The new row is expected under UserID 5 because the fixture already holds four rows. An
        // unticked EditRight box leaves the column null rather than 0, which the dump prints as
        // <null>.
        QCOMPARE(f->fx.dump("select UserName, LoginName, IsValid, UserType, EditRight from UserInfo where UserID=5"),
                 QStringLiteral("赵六:zl:1:1:") + (editRight ? QStringLiteral("1") : QStringLiteral("<null>")));
        const QString stored = f->password(5);
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(PasswordHash::verifyHash(signsInWith, stored));
    }

    // After an add every row is still shown with its own texts, the administrator's included.
    void addedUserLeavesTheRowsShown() {
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        withUserInfo(list, &TFm_User::ToolButton1Click, [&](TFm_UserInfo* w) {
            type(w->DBEdit1, QStringLiteral("赵六"));
            type(w->DBEdit2, QStringLiteral("zl"));
            w->BitBtn1->click();
        });
        // Reads the texts from the grid view's model, which is what the screen draws, not from the
        // dataset.
        QAbstractItemModel* shown = list.dxDBGrid1->view()->model();
        QStringList rows;
        for (int r = 0; r < shown->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < shown->columnCount(); ++c)
                cells << shown->index(r, c).data().toString();
            rows << cells.join(QLatin1Char('|'));
        }
        shoot(&list, QStringLiteral("user-list-after-add"));
        QCOMPARE(rows.size(), 4);
        // Each expected text must match exactly one row. Because filter matches substrings, the
        // check holds even with further columns after the login.
        for (const char* expected : {"1|系统管理员|Admin", "2|张三|zs", "3|李四|ls", "4|赵六|zl"})
            QVERIFY2(rows.filter(QString::fromUtf8(expected)).size() == 1, qPrintable(rows.join(QLatin1Char('\n'))));
        // The list's own row of the administrator is still refused.
        QVERIFY(locate(list, "Admin"));
        // Clears earlier messages so the comparison sees only the refusal from the change command.
        vm::Dialogs::clearShown();
        list.ToolButton2Click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("系统管理员记录不能被修改!")});
    }

    void changeUser_data() {
        // In the change dialog an empty or blank password box leaves the stored value as it was. A
        // new password is trimmed before hashing, so " neu " must verify as neu.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("keepsPassword");
        QTest::newRow("empty box keeps the password") << "" << true;
        QTest::newRow("blanks keep the password") << "  " << true;
        QTest::newRow("new password") << " neu " << false;
    }
    void changeUser() {
        QFETCH(QString, typed);
        QFETCH(bool, keepsPassword);
        const QString before = f->password(3);
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(locate(list, "ls"));
        withUserInfo(list, &TFm_User::ToolButton2Click, [&](TFm_UserInfo* w) {
            QCOMPARE(w->DBEdit1->text(), QStringLiteral("李四"));
            // User 3, ls, is stored with edit right, so the dialog opens with the box ticked.
            QVERIFY(w->DBCheckBox1->isChecked());
            type(w->DBEdit1, QStringLiteral("李四四"));
            type(w->Edt_Pass, typed);
            w->BitBtn1->click();
        });
        QCOMPARE(f->fx.dump("select UserName from UserInfo where UserID=3"), QStringLiteral("李四四"));
        if (keepsPassword) {
            QCOMPARE(f->password(3), before);
        } else {
            QVERIFY(PasswordHash::verifyHash(QStringLiteral("neu"), f->password(3)));
        }
    }

    // Name and login put in by a screen reader are stored as shown, and the checks see them.
    void addUserThroughAccessibility() {
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        withUserInfo(list, &TFm_User::ToolButton1Click, [&](TFm_UserInfo* w) {
            // The text arrives through the accessibility helper and not through key or input
            // method events, so the save and its checks must read the boxes' current text.
            setAccessibleText(w->DBEdit1, QStringLiteral("赵六"));
            setAccessibleText(w->DBEdit2, QStringLiteral("zl"));
            w->BitBtn1->click();
        });
        QVERIFY(shownTexts().isEmpty());
        QCOMPARE(f->fx.dump("select UserName, LoginName, IsValid from UserInfo where UserID=5"),
                 QStringLiteral("赵六:zl:1"));
        // A name emptied that way is refused, as an empty typed one is.
        QVERIFY(locate(list, "zl"));
        withUserInfo(list, &TFm_User::ToolButton2Click, [&](TFm_UserInfo* w) {
            setAccessibleText(w->DBEdit1, QString());
            w->BitBtn1->click();
        });
        QCOMPARE(shownTexts(), QStringList({QStringLiteral("请输入姓名!")}));
        // The refused change leaves the stored name as it was added.
        QCOMPARE(f->fx.dump("select UserName from UserInfo where UserID=5"), QStringLiteral("赵六"));
    }

    void cancelLeavesTheRows() {
        const QString before = users();
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        withUserInfo(list, &TFm_User::ToolButton1Click, [](TFm_UserInfo* w) {
            type(w->DBEdit1, QStringLiteral("赵六"));
            type(w->DBEdit2, QStringLiteral("zl"));
            w->BitBtn2->click();
        });
        // Cancel on a new row must discard the appended record, so the count stays at 3.
        QCOMPARE(list.ADOQ_User->recordCount(), 3);
        QVERIFY(locate(list, "ls"));
        withUserInfo(list, &TFm_User::dxDBGrid1DblClick, [](TFm_UserInfo* w) {
            type(w->DBEdit1, QStringLiteral("改名"));
            w->reject(); // Esc or the close box
        });
        QCOMPARE(list.ADOQ_User->fieldByName("UserName")->asString(), QStringLiteral("李四"));
        // After reject the dataset must be back in browse state, not left editing with the changed
        // name pending.
        QCOMPARE(list.ADOQ_User->state(), vm::Dataset::State::Browse);
        QCOMPARE(users(), before);
    }

    // The dialog refuses a row the sign-in could not use; the row stays being edited until the dialog is left.
    void userInfoRefusals_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << ""
                                 << "zl"
                                 << "请输入姓名!";
        QTest::newRow("no login name") << "赵六"
                                       << ""
                                       << "请输入登录名!";
        QTest::newRow("blank login name") << "赵六"
                                          << "  "
                                          << "请输入登录名!";
        // Clashes are checked against the stored users, including the administrator.
        QTest::newRow("login name of another user") << "赵六"
                                                    << "ls"
                                                    << "该登录名已存在!";
        QTest::newRow("login name of the administrator") << "赵六"
                                                         << "Admin"
                                                         << "该登录名已存在!";
        // These last two rows expect no message and a saved row. The login of a removed user may
        // be taken again, and a login that differs only in letter case is no clash.
        QTest::newRow("login name of a removed user") << "赵六"
                                                      << "ww"
                                                      << "";
        QTest::newRow("same letters, other case") << "赵六"
                                                  << "LS"
                                                  << "";
    }
    void userInfoRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, login);
        QFETCH(QString, message);
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        bool stayedOpen = false;
        withUserInfo(list, &TFm_User::N1Click, [&](TFm_UserInfo* w) {
            type(w->DBEdit1, name);
            type(w->DBEdit2, login);
            w->BitBtn1->click();
            stayedOpen = w->isVisible();
        });
        // On a message the dialog stays open and withUserInfo cancels it, so the count stays at
        // the fixture's 4. With no message the row is saved and the count becomes 5.
        QCOMPARE(shownTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(f->fx.dump("select count(*) from UserInfo"),
                 message.isEmpty() ? QStringLiteral("5") : QStringLiteral("4"));
    }

    // A user keeps their own login name when changed.
    void ownLoginNameIsNoClash() {
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(locate(list, "zs"));
        // The dialog opens on zs, and pressing OK without edits must not count the row's own login
        // as taken.
        withUserInfo(list, &TFm_User::N5Click, [](TFm_UserInfo* w) { w->BitBtn1->click(); });
        QVERIFY(shownTexts().isEmpty());
    }

    void administratorRowsRefused_data() {
        // Each command is named as a slot and called through the meta-object system, so it must be
        // an invokable member of TFm_User; a false return from invokeMethod fails the test.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("change") << "ToolButton2Click"
                                << "系统管理员记录不能被修改!";
        QTest::newRow("double click") << "dxDBGrid1DblClick"
                                      << "系统管理员记录不能被修改!";
        QTest::newRow("remove") << "ToolButton3Click"
                                << "系统管理员记录不能被删除!";
        QTest::newRow("popup remove") << "N2Click"
                                      << "系统管理员记录不能被删除!";
    }
    void administratorRowsRefused() {
        QFETCH(QString, command);
        QFETCH(QString, message);
        const QString before = users();
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(locate(list, "Admin"));
        QVERIFY(QMetaObject::invokeMethod(&list, qPrintable(command)));
        QCOMPARE(shownTexts(), QStringList{message});
        // The refusal comes before the dataset enters edit or delete, so it stays in browse and
        // every row is unchanged.
        QCOMPARE(list.ADOQ_User->state(), vm::Dataset::State::Browse);
        QCOMPARE(users(), before);
    }

    void removal_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void removal() {
        QFETCH(bool, yes);
        const QString before = users();
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(locate(list, "ls"));
        // Queues the answer the scripted confirmation returns. The question text and its
        // Confirmation kind are checked for both answers.
        vm::Dialogs::pushAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        list.ToolButton3Click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("您确认要删除当前记录吗?")});
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Confirmation);
        if (!yes) {
            QCOMPARE(users(), before);
            return;
        }
        // The row stays, marked invalid; the list no longer shows it.
        QCOMPARE(f->fx.dump("select LoginName, IsValid from UserInfo where UserID=3"), QStringLiteral("ls:0"));
        // The list shows only valid users, so its count drops from 3 to 2, while count(*) stays 4
        // because nothing was deleted.
        QCOMPARE(list.ADOQ_User->recordCount(), 2);
        QVERIFY(!locate(list, "ls"));
        QCOMPARE(f->fx.dump("select count(*) from UserInfo"), QStringLiteral("4"));
    }

    void onlyAdministratorsOpenTheList() {
        CurUserType = 1;
        // The watch closes any list that appears, and closing would write the layout file. The
        // file's absence therefore shows that ShowUserManager opened no list for user type 1.
        const auto watch = whenShown<TFm_User>([](TFm_User* w) { w->close(); });
        ShowUserManager(f->owner.get());
        QVERIFY(!QFile::exists(TFm_User::LayoutFile()));
    }

    // Password change.
    void changePassword_data() {
        // user becomes CurUserID. nowVerifies is the password the stored value must still match
        // afterwards; it is the old one, abc, whenever the change is refused.
        QTest::addColumn<int>("user");
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("nowVerifies");
        QTest::newRow("hash") << 2 << "abc"
                              << "xyz"
                              << "xyz"
                              << "密码修改成功！"
                              << "xyz";
        QTest::newRow("blanks around every box") << 2 << " abc  "
                                                 << " xyz"
                                                 << "xyz "
                                                 << "密码修改成功！"
                                                 << "xyz";
        // User 3's stored value is one that matches accepts but isHash may not. A successful
        // change must leave a real hash.
        QTest::newRow("old scrambled form, replaced") << 3 << "abc"
                                                      << "new"
                                                      << "new"
                                                      << "密码修改成功！"
                                                      << "new";
        QTest::newRow("empty new password") << 2 << "abc"
                                            << ""
                                            << ""
                                            << "密码修改成功！"
                                            << "";
        QTest::newRow("wrong old password") << 2 << "abd"
                                            << "xyz"
                                            << "xyz"
                                            << "旧密码输入有误，请重新输入！"
                                            << "abc";
        // The old password is compared case-sensitively.
        QTest::newRow("old password case") << 2 << "ABC"
                                           << "xyz"
                                           << "xyz"
                                           << "旧密码输入有误，请重新输入！"
                                           << "abc";
        QTest::newRow("confirmation differs") << 2 << "abc"
                                              << "xyz"
                                              << "xy"
                                              << "新密码与确认新密码不一致，请重新输入！"
                                              << "abc";
        // The administrator's stored password is empty, so an empty old-password box is accepted.
        QTest::newRow("empty password of the administrator") << 1 << ""
                                                             << "root"
                                                             << "root"
                                                             << "密码修改成功！"
                                                             << "root";
    }
    void changePassword() {
        QFETCH(int, user);
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(QString, nowVerifies);
        CurUserID = user;
        // Dumps every other user's row before the change, so the comparison at the end proves the
        // dialog touched only the current user.
        const QString others = f->fx.dump(QStringLiteral("select * from UserInfo where UserID<>%1").arg(user));
        TFm_EditPass dialog(f->owner.get(), f->dm->ADOC_NSM);
        dialog.show();
        QCOMPARE(dialog.Edt_User->text(), QStringLiteral("张三"));
        QVERIFY(dialog.Edt_User->isReadOnly());
        type(dialog.Edt_Pass, oldPass);
        type(dialog.Edt_NewPass, newPass);
        type(dialog.Edt_ReNewPass, again);
        dialog.Btn_Ok->click();
        QCOMPARE(shownTexts(), QStringList{message});
        // Only success closes the dialog; each refusal leaves it open for another try.
        QCOMPARE(dialog.isVisible(), message != QStringLiteral("密码修改成功！"));
        const QString stored = f->password(user);
        // matches accepts both stored forms, so a refused change is checked the same way for any
        // user; a success must also leave a hash.
        QVERIFY(PasswordHash::matches(nowVerifies, stored));
        if (message == QStringLiteral("密码修改成功！"))
            QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(f->fx.dump(QStringLiteral("select * from UserInfo where UserID<>%1").arg(user)), others);
    }

    // Removed by an administrator while signed in: no row changes, before or after the dialog opened.
    void removedWhileSignedIn_data() {
        QTest::addColumn<bool>("beforeOpening");
        QTest::newRow("before opening") << true;
        QTest::newRow("while open") << false;
    }
    void removedWhileSignedIn() {
        QFETCH(bool, beforeOpening);
        // The user is made invalid either before the dialog is built or after it is shown, and
        // both must give the same refusal at OK.
        if (beforeOpening)
            f->run(QStringLiteral("update UserInfo set IsValid=0 where UserID=2"));
        TFm_EditPass dialog(f->owner.get(), f->dm->ADOC_NSM);
        dialog.show();
        if (!beforeOpening)
            f->run(QStringLiteral("update UserInfo set IsValid=0 where UserID=2"));
        // The snapshot is taken after the row was made invalid, so the comparison proves that the
        // refused change wrote nothing.
        const QString before = f->fx.dump("select * from UserInfo order by UserID");
        type(dialog.Edt_Pass, QStringLiteral("abc"));
        type(dialog.Edt_NewPass, QStringLiteral("xyz"));
        type(dialog.Edt_ReNewPass, QStringLiteral("xyz"));
        dialog.Btn_Ok->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("当前用户已不存在，无法修改密码！")});
        QCOMPARE(f->fx.dump("select * from UserInfo order by UserID"), before);
    }

    // Pictures for a person to look at.
    void pictures() {
        TFm_User list(f->owner.get(), f->dm->ADOC_NSM);
        list.show();
        QVERIFY(locate(list, "ls"));
        withUserInfo(list, &TFm_User::ToolButton2Click, [](TFm_UserInfo* w) {
            QVERIFY(w->Label4->isVisible());
            QCOMPARE(w->size(), QSize(344, 364));
            // The shot is taken inside the watch while the dialog is up; withUserInfo then cancels
            // it.
            shoot(w, QStringLiteral("user-info"));
        });
        TFm_EditPass dialog(f->owner.get(), f->dm->ADOC_NSM);
        dialog.show();
        QCOMPARE(dialog.size(), QSize(334, 169));
        type(dialog.Edt_Pass, QStringLiteral("abc"));
        shoot(&dialog, QStringLiteral("edit-password"));
    }
};

QTEST_MAIN(TestUsers)
#include "TestUsers.moc"
