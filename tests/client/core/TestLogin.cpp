/*
 * Tests the sign-in dialog TFm_Login against a database that init builds anew for each test
 * function through DataModuleFixture and cleanup discards. Each test seeds UserInfo rows through
 * addUser, builds the dialog on m_owner, then clicks its confirm button, types keys or calls
 * AutoLogin. It then checks the global session variables, the dialog result, the stored password
 * and the message boxes that vm::Dialogs records in scripted mode. initTestCase must run first: it
 * turns on scripted dialogs and points VM_USERSTORE_FILE at a file in a temporary directory. init
 * resets the globals and the stored last login name, because the dialog writes them and one test's
 * sign-in would otherwise leak into the next.
 */
#include "tests/support/Screenshot.h"

#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/core/U_Login.h"
#include "platform/data/Connection.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace client;

namespace {

// Seeding record filled by position as {loginName, password, userType, editRight, isValid,
// legacy}, so {name, pw, 1, 1, 0} is an invalid user; the tests show such rows missing from the
// name list and passed over by AutoLogin.
struct User {
    QString loginName;
    QString password; // typed form; stored hashed unless legacy
    int userType;
    int editRight;
    int isValid = 1;
    // When true, addUser stores the old scrambled form instead of a hash; the upgrade tests start
    // from such rows.
    bool legacy = false;
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget m_owner;

private:
    // Created in init and reset in cleanup, so every test function starts from an empty UserInfo
    // table.
    std::unique_ptr<vm::test::DataModuleFixture> t;
    // Holds the user store file for the whole run; the directory is removed when the test object
    // is destroyed.
    QTemporaryDir storeDir;

    // Inserts one row whose UserName is "名" followed by the login name; the confirm and autoLogin
    // tests expect exactly that as CurUserName.
    void addUser(const User& u) {
        QSqlQuery q(t->fx.database());
        q.prepare(QStringLiteral("insert into UserInfo (UserName, LoginName, PassWord, IsValid, UserType, EditRight) "
                                 "values (?, ?, ?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("名") + u.loginName);
        q.addBindValue(u.loginName);
        // One hash per password for the whole program: each takes a noticeable moment on purpose.
        static QHash<QString, QString> hashes;
        // The cache is static, so it outlives each fixture, and rows that share a password also
        // share one hash and salt; this is harmless because each stored hash carries its own salt.
        if (!u.legacy && !hashes.contains(u.password))
            hashes.insert(u.password, PasswordHash::hash(u.password));
        // Legacy rows go through GBK: the text is encoded to bytes, scrambled, then decoded back
        // so it fits the string column.
        q.addBindValue(u.legacy ? vm::fromGbk(ScramblePassword(vm::toGbk(u.password))) : hashes.value(u.password));
        q.addBindValue(u.isValid);
        q.addBindValue(u.userType);
        q.addBindValue(u.editRight);
        // On failure QVERIFY2 returns only from this helper, so the calling test keeps running
        // with the row missing.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QString storedPassword(const QString& loginName) {
        QSqlQuery q(t->fx.database());
        q.prepare(QStringLiteral("select PassWord from UserInfo where LoginName=?"));
        q.addBindValue(loginName);
        q.exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Lists the name box entries in display order, letting tests compare the whole list at once.
    static QStringList items(const TFm_Login& login) {
        QStringList list;
        for (int i = 0; i < login.Edt_User->count(); ++i)
            list << login.Edt_User->itemText(i);
        return list;
    }

private Q_SLOTS:
    void initTestCase() {
        // Scripted dialogs record each box instead of showing it, so tests run unattended and can
        // inspect Dialogs::shown().
        vm::Dialogs::setScripted(true);
        qputenv("VM_USERSTORE_FILE", storeDir.filePath(QStringLiteral("store.ini")).toLocal8Bit());
    }
    void init() {
        t = std::make_unique<vm::test::DataModuleFixture>();
        LoggedIn = false;
        CurLoginName.clear();
        CurUserName.clear();
        CurUserID = 0;
        CurUserType = 0;
        CurEditRight = 0;
        FirstRun = false;
        MainShown = true;
        // Starts each test with no remembered login name; tests that need one write it before
        // building the dialog.
        WriteRegString(QStringLiteral("LoginName"), QString());
        vm::Dialogs::clearShown();
    }
    void cleanup() { t.reset(); }

    // No valid user: the default administrator is added and signs in with an empty password.
    void emptyUserTableGetsTheAdministrator() {
        // The only row is invalid, so the table has no valid user when the dialog is built.
        addUser({QStringLiteral("gone"), QString(), 1, 1, 0});
        TFm_Login login(&m_owner);
        QCOMPARE(items(login), QStringList{QStringLiteral("Admin")});
        QSqlQuery q(t->fx.database());
        q.exec(QStringLiteral("select UserName, UserType, IsValid, EditRight from UserInfo where LoginName='Admin'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("系统管理员"));
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 1);
        // Exactly one administrator row was added.
        QVERIFY(!q.next());

        // The password field is still empty, and that signs the new administrator in.
        login.BitBtn1->click();
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QVERIFY(LoggedIn);
        QCOMPARE(CurLoginName, QStringLiteral("Admin"));
        QCOMPARE(CurUserName, QStringLiteral("系统管理员"));
        QCOMPARE(CurUserType, 0);
        QCOMPARE(CurEditRight, 1);
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // A successful sign-in remembers the login name for the next dialog.
        QCOMPARE(ReadRegString(QStringLiteral("LoginName")), QStringLiteral("Admin"));
        // a second dialog does not add another administrator
        TFm_Login again(&m_owner);
        QCOMPARE(items(again), QStringList{QStringLiteral("Admin")});
    }

    void firstRunTip_data() {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("later run") << false;
    }
    void firstRunTip() {
        QFETCH(bool, firstRun);
        FirstRun = firstRun;
        TFm_Login login(&m_owner);
        if (firstRun)
            shoot(&login, QStringLiteral("login-first-run"));
        // The tip is visible only on a first run; its text is set either way.
        QCOMPARE(login.Lbl_Tip->isVisibleTo(&login), firstRun);
        QCOMPARE(login.Lbl_Tip->text(), QStringLiteral("系统初始密码为空，直接点确定登录！"));
    }

    // Each row gives the valid users in insertion order, the remembered login name and the name
    // box index expected afterwards.
    void preselection_data() {
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        const QStringList three{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("cy")};
        QTest::newRow("last login") << three << "bob" << 1;
        QTest::newRow("unknown name") << three << "zed" << 0;
        QTest::newRow("none yet") << three << "" << 0;
        // The match is case-sensitive: "BOB" matches nothing and the first entry stays selected.
        QTest::newRow("other letter case") << three << "BOB" << 0;
        // With "bob" at indexes 0 and 2, the selection lands on index 2, the last match.
        QTest::newRow("repeated name, the last match")
            << QStringList{QStringLiteral("bob"), QStringLiteral("ann"), QStringLiteral("bob")} << "bob" << 2;
    }
    void preselection() {
        QFETCH(QStringList, users);
        QFETCH(QString, stored);
        QFETCH(int, selected);
        for (const QString& name : users)
            addUser({name, QString(), 1, 1});
        // Added after the listed users and invalid, so the name list must still equal users
        // exactly.
        addUser({QStringLiteral("off"), QString(), 1, 1, 0});
        WriteRegString(QStringLiteral("LoginName"), stored);
        TFm_Login login(&m_owner);
        QCOMPARE(items(login), users);
        QCOMPARE(login.Edt_User->currentIndex(), selected);
        QCOMPARE(login.windowTitle(), QStringLiteral("用户登录"));
    }

    void confirm_data() {
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("editRight");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("expectedEditRight");
        QTest::newRow("right password") << 1 << 1 << "pw 1" << true << 1;
        // Blanks and tabs around the typed text are trimmed before the check; the inner blank of
        // "pw 1" is kept.
        QTest::newRow("blanks around it") << 1 << 1 << "  pw 1\t " << true << 1;
        QTest::newRow("wrong password") << 1 << 1 << "pw1" << false << 0;
        QTest::newRow("other letter case") << 1 << 1 << "PW 1" << false << 0;
        QTest::newRow("empty") << 1 << 1 << "" << false << 0;
        QTest::newRow("ordinary user, read only") << 1 << 0 << "pw 1" << true << 0;
        // An administrator (UserType 0) signs in with edit right 1 even when the EditRight column
        // is 0.
        QTest::newRow("administrator with EditRight 0") << 0 << 0 << "pw 1" << true << 1;
    }
    void confirm() {
        QFETCH(int, userType);
        QFETCH(int, editRight);
        QFETCH(QString, typed);
        QFETCH(bool, signedIn);
        QFETCH(int, expectedEditRight);
        // ann comes first with another password, so bob sits at index 1 and is chosen only through
        // the remembered name.
        addUser({QStringLiteral("ann"), QStringLiteral("other"), 1, 1});
        addUser({QStringLiteral("bob"), QStringLiteral("pw 1"), userType, editRight});
        WriteRegString(QStringLiteral("LoginName"), QStringLiteral("bob"));
        TFm_Login login(&m_owner);
        login.Edt_Pass->setText(typed);
        login.BitBtn1->click();
        QCOMPARE(LoggedIn, signedIn);
        QCOMPARE(CurEditRight, expectedEditRight);
        if (signedIn) {
            QVERIFY(vm::Dialogs::shown().isEmpty());
            QCOMPARE(CurLoginName, QStringLiteral("bob"));
            QCOMPARE(CurUserName, QStringLiteral("名bob"));
            QCOMPARE(CurUserType, userType);
            QVERIFY(CurUserID > 0);
            QCOMPARE(login.result(), int(QDialog::Accepted));
        } else {
            // A refused password shows exactly one information box and leaves the dialog rejected
            // with the remembered name unchanged.
            QCOMPARE(vm::Dialogs::shown().size(), 1);
            QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Information);
            QCOMPARE(vm::Dialogs::shown().first().text, QStringLiteral("密码错误！"));
            QCOMPARE(login.result(), int(QDialog::Rejected));
            QCOMPARE(ReadRegString(QStringLiteral("LoginName")), QStringLiteral("bob"));
        }
    }

    void enterConfirmsAtOnce() {
        addUser({QStringLiteral("ann"), QStringLiteral("x"), 1, 1});
        TFm_Login login(&m_owner);
        login.show();
        // Keyboard tests need a shown, active window, because focus and key events reach only an
        // active window.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        // Focus starts in the password field, so the user can type at once.
        QCOMPARE(QApplication::focusWidget(), login.Edt_Pass);
        QTest::keyClicks(login.Edt_Pass, QStringLiteral("x"));
        // The field echoes one "*" per typed character.
        QCOMPARE(login.Edt_Pass->displayText(), QStringLiteral("*"));
        shoot(&login, QStringLiteral("login-typed"));
        // Return in the password field confirms without a click; ann is the only user and so is
        // selected.
        QTest::keyClick(login.Edt_Pass, Qt::Key_Return);
        QVERIFY(LoggedIn);
        QCOMPARE(CurLoginName, QStringLiteral("ann"));
    }

    // Up and Down move between the controls; in the name box Down does not pick another name.
    void arrowKeysMoveTheFocus() {
        addUser({QStringLiteral("ann"), QString(), 1, 1});
        addUser({QStringLiteral("bob"), QString(), 1, 1});
        TFm_Login login(&m_owner);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QTest::keyClick(login.Edt_Pass, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), login.Edt_User);
        // Down in the name box moves focus instead of choosing the next name; the check two lines
        // on shows ann still selected.
        QTest::keyClick(login.Edt_User, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), login.Edt_Pass);
        QCOMPARE(login.Edt_User->currentText(), QStringLiteral("ann"));
        QTest::keyClick(login.Edt_Pass, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), login.BitBtn1);
        // Reaching the confirm button by keyboard does not press it.
        QVERIFY(!LoggedIn);
    }

    void nothingChosen() {
        addUser({QStringLiteral("ann"), QString(), 1, 1});
        TFm_Login login(&m_owner);
        // Index -1 leaves no user selected, which confirm refuses with a box asking for a user
        // name.
        login.Edt_User->setCurrentIndex(-1);
        login.BitBtn1->click();
        QVERIFY(!LoggedIn);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Information);
        QCOMPARE(vm::Dialogs::shown().first().text, QStringLiteral("请选择用户名！"));
        QCOMPARE(login.result(), int(QDialog::Rejected));
    }

    // A password in the old scrambled form, or hashed in an earlier form or with fewer iterations, signs in and is
    // then stored as a hash with today's count.
    void oldPasswordFormIsUpgraded_data() {
        // Each row replaces the stored value of user "old" (typed password "abc") with one old
        // form.
        QTest::addColumn<QString>("old");
        QTest::newRow("scrambled") << QStringLiteral("ege");
        QTest::newRow("earlier hash form") << QStringLiteral("$1AQIDBAUGlWZjcB2K7L1bc7sNpkDt");
        QTest::newRow("fewer iterations") << QStringLiteral("$2AQECAwQFBnCePa92Fd5KXdKoQHVw");
    }
    void oldPasswordFormIsUpgraded() {
        QFETCH(QString, old);
        addUser({QStringLiteral("old"), QStringLiteral("abc"), 1, 1, 1, true});
        QSqlQuery q(t->fx.database());
        q.prepare(QStringLiteral("update UserInfo set PassWord=? where LoginName='old'"));
        q.addBindValue(old);
        QVERIFY(q.exec());
        {
            TFm_Login login(&m_owner);
            // A wrong password must leave the old stored form untouched.
            login.Edt_Pass->setText(QStringLiteral("abd"));
            login.BitBtn1->click();
            QVERIFY(!LoggedIn);
            QCOMPARE(storedPassword(QStringLiteral("old")), old);
            // The right password with surrounding blanks signs in and triggers the upgrade.
            login.Edt_Pass->setText(QStringLiteral(" abc "));
            login.BitBtn1->click();
            QVERIFY(LoggedIn);
        }
        // Read after the block has destroyed the dialog.
        const QString stored = storedPassword(QStringLiteral("old"));
        QVERIFY(PasswordHash::isHash(stored));
        QCOMPARE(stored.size(), 30);
        QCOMPARE(PasswordHash::iterationsOf(stored), PasswordHash::Iterations);
        QVERIFY(PasswordHash::verifyHash(QStringLiteral("abc"), stored));
        // Reset so the next check proves a fresh sign-in.
        LoggedIn = false;
        TFm_Login again(&m_owner);
        again.Edt_Pass->setText(QStringLiteral("abc"));
        again.BitBtn1->click();
        QVERIFY(LoggedIn);
        // A current hash is not rewritten; a rewrite would carry a new salt and differ from
        // stored.
        QCOMPARE(storedPassword(QStringLiteral("old")), stored);
    }

    // A refused upgrade of an old password still signs in, keeps the old form and leaves a trace in the log.
    void refusedUpgradeIsLogged() {
        addUser({QStringLiteral("old"), QStringLiteral("abc"), 1, 1, 1, true});
        // The trigger aborts every update of UserInfo with the message "read only", so the upgrade
        // write fails.
        QVERIFY(t->fx.exec(QStringLiteral("create trigger Refuse before update on UserInfo "
                                          "begin select raise(abort, 'read only'); end")));
        TFm_Login login(&m_owner);
        login.Edt_Pass->setText(QStringLiteral("abc"));
        // Must be set before the click; the test fails if this warning is never emitted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("password of user \\d+ not upgraded: read only"));
        login.BitBtn1->click();
        QVERIFY(LoggedIn);
        // Still the scrambled form addUser wrote for "abc".
        QCOMPARE(storedPassword(QStringLiteral("old")), QStringLiteral("ege"));
    }

    // PassLogin "0": the first valid user, always with edit right; the last login name stays.
    void autoLogin() {
        // Invalid, so AutoLogin passes it over although it comes first.
        addUser({QStringLiteral("off"), QString(), 0, 1, 0});
        addUser({QStringLiteral("ann"), QStringLiteral("secret"), 1, 0});
        addUser({QStringLiteral("bob"), QString(), 0, 1});
        WriteRegString(QStringLiteral("LoginName"), QStringLiteral("bob"));
        TFm_Login login(&m_owner);
        // ann's password "secret" is never typed; AutoLogin signs in without checking it.
        login.AutoLogin();
        QVERIFY(LoggedIn);
        QCOMPARE(CurLoginName, QStringLiteral("ann"));
        QCOMPARE(CurUserName, QStringLiteral("名ann"));
        QVERIFY(CurUserID > 0);
        QCOMPARE(CurUserType, 1);
        // Edit right is 1 although ann's column is 0.
        QCOMPARE(CurEditRight, 1);
        // AutoLogin leaves the remembered name as it was.
        QCOMPARE(ReadRegString(QStringLiteral("LoginName")), QStringLiteral("bob"));
    }
};

// QTEST_MAIN creates a full application object, which the dialog widgets need.
QTEST_MAIN(TestLogin)
#include "TestLogin.moc"
