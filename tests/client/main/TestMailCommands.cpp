/*
 * Checks the main window's mail commands against one group holding two contacts, one with an email
 * address and one with an empty address. init builds a fresh fixture and shows the main window
 * before each test. cleanup clears the window pointer before it resets the fixture that owns the
 * data. composeRecipients watches for a compose window, triggers a command by its action name and
 * returns the recipient text that window showed. The enabled-state check runs once for each edit
 * right that the fixture's data rows supply.
 */
#include "tests/support/MainWindowFixture.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/mail/U_MailCfg.h"
#include "client/mail/U_SendMail.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/ModalWatch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace client;
using vm::test::whenShown;

class TestMailCommands : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    TFm_Main* main = nullptr;

    // Triggers the command and gives the recipient text of the compose window it opened ("<none>" for none).
    QString composeRecipients(const char* command) {
        QString recipients = QStringLiteral("<none>");
        // The watch lasts only for this call. It reads the recipients first and then closes the
        // window through the window's own exit handler.
        const auto watch = whenShown<TFm_SendMail>([&recipients](TFm_SendMail* w) {
            recipients = w->M_MailAddress->toPlainText();
            w->TB_ExitClick();
        });
        main->Commands().action(QString::fromLatin1(command))->trigger();
        return recipients;
    }

private Q_SLOTS:
    void init() {
        t = std::make_unique<vm::test::MainWindowFixture>(
            vm::test::MainWindowOptions().group(1, QStringLiteral("同事")).unprepared());
        t->exec("Insert into ContactManInfo (Name, GroupID, Email) values (?, 1, ?)",
                {QStringLiteral("张三"), QStringLiteral("zs@x.cn")});
        t->exec("Insert into ContactManInfo (Name, GroupID, Email) values (?, 1, '')", {QStringLiteral("李四")});
        main = t->showMain();
    }
    void cleanup() {
        main = nullptr;
        t.reset();
    }

    void commandsAreEnabled_data() { vm::test::MainWindowFixture::addEditRightRows(); }
    void commandsAreEnabled() {
        QFETCH(int, editRight);
        // M_MailCfg, N11 and N10 are checked against each edit right that comes from the data
        // rows.
        QVERIFY(t->commandsFollowTheRight(editRight, {"M_MailCfg", "N11", "N10"}, {}));
    }

    void composeFromTheMenuStartsEmpty() { QCOMPARE(composeRecipients("N11"), QString()); }

    void composeToTheCurrentContact() {
        vm::Dataset* list = main->ADOQ_Contact;
        QCOMPARE(list->recordCount(), 2);
        // locate moves the list's current record, and N10 takes its recipient from that record.
        QVERIFY(list->locate(QStringLiteral("Name"), {QStringLiteral("张三")}));
        QCOMPARE(composeRecipients("N10"), QStringLiteral("zs@x.cn"));
        // A contact without an address: nothing opens.
        QVERIFY(list->locate(QStringLiteral("Name"), {QStringLiteral("李四")}));
        QCOMPARE(composeRecipients("N10"), QStringLiteral("<none>"));
        // An empty list: nothing opens.
        list->close();
        QCOMPARE(composeRecipients("N10"), QStringLiteral("<none>"));
    }

    void accountFromTheMenu() {
        QString title;
        const auto watch = whenShown<TFm_MailCfg>([&title](TFm_MailCfg* d) {
            title = d->windowTitle();
            d->reject();
        });
        main->Commands().action(QStringLiteral("M_MailCfg"))->trigger();
        QCOMPARE(title, QStringLiteral("邮件帐户设置"));
    }
};

QTEST_MAIN(TestMailCommands)
#include "TestMailCommands.moc"
