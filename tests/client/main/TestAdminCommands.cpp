/*
 * Checks the main window's settings, tray, password and user-list commands against the logged-in
 * user's rights. Each test starts from an administrator whose row is in UserInfo and whose globals
 * are set before the window is shown. A test registers a handler with whenShown for the dialog it
 * expects and then triggers the command by its action name. The handler presses a button inside
 * the modal loop, so the trigger returns and the test can read what the handler recorded.
 */
#include "tests/support/MainWindowFixture.h"

#include "client/admin/U_EditPass.h"
#include "client/admin/U_Option.h"
#include "client/admin/U_User.h"
#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SkinEngine.h"
#include "tests/support/ModalWatch.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace client;
using vm::test::whenShown;

namespace {

// Notes whether the password window is put into the maximised state (the platform may answer later that a
// fixed-size window stays normal).
class MaximiseProbe : public QObject {
public:
    // Once set, this stays true, so a later answer that returns the window to normal does not hide
    // the earlier maximise.
    bool maximised = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            if (auto* w = qobject_cast<TFm_EditPass*>(watched))
                maximised = maximised || (w->windowState() & Qt::WindowMaximized);
        }
        // Returning false lets every event go on to its receiver; the probe only watches.
        return false;
    }
};

} // namespace

class TestAdminCommands : public QObject {
    Q_OBJECT
private:
    // Owns the database and the main window for one test; init makes it and cleanup resets it.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;

    bool customFieldMenusVisible() const {
        return main->Commands().action(QStringLiteral("N_CustomField2"))->isVisible() &&
               main->Commands().action(QStringLiteral("N_CustomField3"))->isVisible();
    }
    // Opens the options through the command and cancels them.
    bool cancelOptions(const char* command) {
        bool opened = false;
        // The watch lives until this function returns, so it only catches the dialog opened by the
        // trigger below.
        const auto watch = whenShown<TFm_Option>([&opened](TFm_Option* w) {
            opened = true;
            w->BtnCancel->click();
        });
        main->Commands().action(QString::fromLatin1(command))->trigger();
        // Stays false if the command opened no options dialog, which makes the callers' QVERIFY
        // fail.
        return opened;
    }

private Q_SLOTS:
    void init() {
        // Not logged in and unprepared, so the user row below and the rights globals are the only
        // login state the window sees.
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().notLoggedIn().unprepared());
        // The admin's stored password is the hash of the empty string, so the password dialog can
        // be opened without a prior password.
        t->exec("Insert into UserInfo (UserID, UserName, LoginName, PassWord, IsValid, UserType, EditRight) "
                "values (1, ?, 'Admin', ?, 1, 0, 1)",
                {QStringLiteral("系统管理员"), PasswordHash::hash(QString())});
        // The globals must match the inserted row before showMain, because the window reads them
        // as it is built.
        LoggedIn = true;
        CurUserID = 1;
        CurUserType = 0;
        CurEditRight = 1;
        CurLoginName = QStringLiteral("Admin");
        CurUserName = QStringLiteral("系统管理员");
        main = t->showMain();
    }
    void cleanup() {
        // Cleared before the fixture is reset so no pointer to the destroyed window is left.
        main = nullptr;
        t.reset();
    }

    // The options of the main menu follow the edit right, the tray's item and the password change are for
    // everyone, the user list for administrators.
    void commandsFollowTheRights_data() {
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("editRight");
        QTest::newRow("administrator") << 0 << 1;
        QTest::newRow("user with edit right") << 1 << 1;
        QTest::newRow("user without edit right") << 1 << 0;
    }
    void commandsFollowTheRights() {
        QFETCH(int, userType);
        QFETCH(int, editRight);
        CurUserType = userType;
        CurEditRight = editRight;
        // The globals changed above only take effect on the actions after ApplyUserRights reads
        // them again.
        main->ApplyUserRights();
        CommandSet& commands = main->Commands();
        // For example, in the row "user without edit right" editRight is 0, so the options item
        // must be disabled while the tray and password items stay enabled.
        QCOMPARE(commands.action(QStringLiteral("N_Option"))->isEnabled(), editRight == 1);
        QVERIFY(commands.action(QStringLiteral("MenuItem3"))->isEnabled());
        QVERIFY(commands.action(QStringLiteral("M_EditPass"))->isEnabled());
        // Only userType 0 (administrator) gets the user list.
        QCOMPARE(commands.action(QStringLiteral("N_UserInfo"))->isEnabled(), userType == 0);
    }

    // Only the main menu's item shows or hides the custom-field menus after the dialog.
    void afterStepsOnlyFromTheMainMenu() {
        QVERIFY(customFieldMenusVisible());
        // The tray's options item, cancelled, leaves the custom-field menus as they were.
        QVERIFY(cancelOptions("MenuItem3"));
        QVERIFY(customFieldMenusVisible());
        // Cancelling the main menu's options still re-reads the settings; with ShowCustomField2
        // and 3 not set to "1", both menus hide.
        QVERIFY(cancelOptions("N_Option"));
        QVERIFY(!customFieldMenusVisible());
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("ShowCustomField2"),
                                         QStringLiteral("1"));
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("ShowCustomField3"),
                                         QStringLiteral("1"));
        // With both keys now "1", the same cancel shows the menus again, so the menus follow the
        // ini and not the dialog's buttons.
        QVERIFY(cancelOptions("N_Option"));
        QVERIFY(customFieldMenusVisible());
    }

    // OK puts the chosen style and font size on the main window at once.
    void okAppliesStyleAndFont() {
        const auto watch = whenShown<TFm_Option>([](TFm_Option* w) {
            // Page 3 holds the font choice; the large-font radio must be clicked before the size
            // list applies.
            w->PageControl1->setCurrentIndex(3);
            QTest::mouseClick(w->RB_BigFont, Qt::LeftButton);
            w->cbxFontSize->setCurrentIndex(w->cbxFontSize->findText(QStringLiteral("11")));
            // Page 2 holds the styles; RadioButton3 is the third style, index 2, as the checks
            // below expect.
            w->PageControl1->setCurrentIndex(2);
            QTest::mouseClick(w->RadioButton3, Qt::LeftButton);
            w->BtnOK->click();
        });
        main->Commands().action(QStringLiteral("N_Option"))->trigger();
        QCOMPARE(main->font().pointSize(), 11);
        // The skin engine has loaded and activated style 2, and the global StyleIndex records the
        // same value.
        QCOMPARE(main->sd1->loadedIndex(), 2);
        QVERIFY(main->sd1->isActive());
        QCOMPARE(StyleIndex, 2);
    }

    // From the tray while the window is hidden: the dialog has the window as its parent and the program goes on.
    void trayOpensOverAHiddenWindow() {
        // The window is hidden so the tray command has no visible window to attach the dialog to.
        main->hide();
        QWidget* parent = nullptr;
        const auto watch = whenShown<TFm_Option>([&parent](TFm_Option* w) {
            parent = w->parentWidget();
            w->BtnCancel->click();
        });
        main->Commands().action(QStringLiteral("MenuItem3"))->trigger();
        QCOMPARE(parent, main);
        // No message box was raised along the way.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    void passwordAndUserWindows() {
        MaximiseProbe probe;
        // Installed on the whole application only for the password command, so only that window's
        // state changes are seen.
        qApp->installEventFilter(&probe);
        const auto password = whenShown<TFm_EditPass>([](TFm_EditPass* w) { w->Btn_Cancel->click(); });
        main->Commands().action(QStringLiteral("M_EditPass"))->trigger();
        qApp->removeEventFilter(&probe);
        QVERIFY(probe.maximised);
        int users = -1;
        const auto list = whenShown<TFm_User>([&users](TFm_User* w) {
            // One record: the admin inserted in init is the only user.
            users = w->ADOQ_User->recordCount();
            w->ToolButton5Click();
        });
        main->Commands().action(QStringLiteral("N_UserInfo"))->trigger();
        QCOMPARE(users, 1);
    }
};

QTEST_MAIN(TestAdminCommands)
#include "TestAdminCommands.moc"
