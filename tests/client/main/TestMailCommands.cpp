#include "GroupTestDb.h"

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/mail/U_MailCfg.h"
#include "client/mail/U_SendMail.h"
#include "client/main/CommandSet.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace client;

namespace {

// Runs the action on the next modal window of type T once it shows; the watch ends with the returned timer.
template <typename T> std::unique_ptr<QTimer, void (*)(QTimer*)> whenShown(std::function<void(T*)> action) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            action(w);
        }
    });
    poll->start(10);
    return {poll, [](QTimer* timer) { timer->deleteLater(); }};
}

} // namespace

class TestMailCommands : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GroupTestDb> t;
    std::unique_ptr<TDM_Main> dm;
    TFm_Main* main = nullptr;

    // Triggers the command and gives the recipient text of the compose window it opened ("<none>" for none).
    QString composeRecipients(const char* command) {
        QString recipients = QStringLiteral("<none>");
        const auto watch = whenShown<TFm_SendMail>([&recipients](TFm_SendMail* w) {
            recipients = w->M_MailAddress->toPlainText();
            w->TB_ExitClick();
        });
        main->Commands().action(QString::fromLatin1(command))->trigger();
        return recipients;
    }

private Q_SLOTS:
    void init() {
        t = std::make_unique<GroupTestDb>();
        AppPath = t->fixture().appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        CfgPath = AppPath + QStringLiteral("Cfg/");
        QDir().mkpath(CfgPath);
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), QStringLiteral("0"));
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        LoggedIn = true;
        CurUserType = 1;
        CurEditRight = 1;
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        dm = std::make_unique<TDM_Main>();
        DM_Main = dm.get();
        dm->ADOC_NSM->setConnectionString(t->fixture().connectionString());
        dm->ADOC_NSM->open();
        t->group(1, QStringLiteral("同事"), 0, 1);
        t->exec("Insert into ContactManInfo (Name, GroupID, Email) values (?, 1, ?)",
                {QStringLiteral("张三"), QStringLiteral("zs@x.cn")});
        t->exec("Insert into ContactManInfo (Name, GroupID, Email) values (?, 1, '')", {QStringLiteral("李四")});
        main = new TFm_Main(AppPath);
        main->AttachDatasets(dm->ADOC_NSM);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->ApplyUserRights();
    }
    void cleanup() {
        delete main;
        main = nullptr;
        DM_Main = nullptr;
        dm.reset();
        t.reset();
        vm::Dialogs::setScripted(false);
    }

    void commandsAreEnabled_data() {
        QTest::addColumn<int>("editRight");
        QTest::newRow("with edit right") << 1;
        QTest::newRow("without edit right") << 0;
    }
    void commandsAreEnabled() {
        QFETCH(int, editRight);
        CurEditRight = editRight;
        main->ApplyUserRights();
        for (const char* name : {"M_MailCfg", "N11", "N10"})
            QVERIFY2(main->Commands().action(QString::fromLatin1(name))->isEnabled(), name);
    }

    void composeFromTheMenuStartsEmpty() { QCOMPARE(composeRecipients("N11"), QString()); }

    void composeToTheCurrentContact() {
        vm::Dataset* list = main->ADOQ_Contact;
        QCOMPARE(list->recordCount(), 2);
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
