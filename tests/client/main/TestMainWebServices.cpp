/*
 * Exercises the main window's web-service commands (online update, the about box and the
 * mobile-number area lookup) against a local fake HTTP server. init() writes that server's
 * addresses into the ini file before the window is made. Modal windows are driven by whenShown,
 * which polls until the window is on screen and then runs a step inside its modal loop. Commands
 * that may ask the application to end run through runInEventLoop so the request is seen. Dialogs
 * are scripted and shell starts recorded, so boxes and program launches are checked rather than
 * shown. cleanup() deletes the window before the data module and the server.
 */
#include "client/contacts/U_MobileArea.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/os/Shell.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tray.h"
#include "shared/TdxDBGrid.h"
#include "shared/U_About.h"
#include "shared/U_OnlineUpdate.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/TestFiles.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace client;
using vm::test::FakeHttpServer;
using vm::test::QuitWatch;

namespace {

// Runs the step on the first visible window of the type under the parent, once it is on screen.
template <typename Window> void whenShown(QWidget* parent, std::function<void(Window*)> step) {
    // The timer is a child of the parent widget, so a window that never appears leaves it polling
    // until that widget is deleted in cleanup. Polling is needed because a modal window's exec
    // blocks the caller, and the step can only run from inside that modal loop.
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, parent, [parent, timer, step] {
        for (Window* w : parent->findChildren<Window*>()) {
            if (w->isVisible()) {
                // Stopped and released before the step runs, so a step that opens another modal
                // loop cannot re-enter this poll and drive the same window twice.
                timer->stop();
                timer->deleteLater();
                step(w);
                return;
            }
        }
    });
    timer->start(10);
}

// Wraps the given body in a SOAP envelope. The inner XML goes in raw, so callers must escape any
// text it carries, as onlineUpdateEndsTheProgram does with toHtmlEscaped.
QByteArray soapAnswer(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

// Runs the command inside the application's event loop, so a request to end the program is seen; the loop ends
// afterwards in any case, and nothing of it is left to fire later.
void runInEventLoop(const std::function<void()>& command) {
    // The ender is started only after the command returns, and it lives on the stack. Its pending
    // timeout therefore dies with this function and cannot end a later test's loop.
    QTimer ender;
    ender.setSingleShot(true);
    QObject::connect(&ender, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    // Queued with zero delay so the command runs only once exec() has started. An exit requested
    // while no loop runs would have no effect.
    QTimer::singleShot(0, qApp, [&] {
        command();
        ender.start(0);
    });
    // Returns on whichever comes first: the command's own request to end or the ender's exit(1).
    QCoreApplication::exec();
    // Closing the last window posts a request to end too; left queued, it would end the next test's loops.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
}

} // namespace

// Each slot gets a fresh data module, fake server and logged-in main window from init(), and
// cleanup() tears them down again.
class TestMainWebServices : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void commandsEnabled();
    void onlineUpdateEndsTheProgram();
    void aboutBoxFromMenuAndTray();
    void mobileLookupOfTheCurrentContact_data();
    void mobileLookupOfTheCurrentContact();
    void mobileLookupDatabaseError();
    void mobileLookupFromTheMenu();

private:
    // Reset only after the window is deleted, so the window never outlives the database it reads.
    std::unique_ptr<vm::test::DataModuleFixture> m_data;
    TFm_Main* m_main = nullptr;
    FakeHttpServer* m_http = nullptr;
};

void TestMainWebServices::init() {
    m_data = std::make_unique<vm::test::DataModuleFixture>();
    m_http = new FakeHttpServer;
    // ExitTip 1 lets onlineUpdateEndsTheProgram show that the update ends the program without the
    // exit question. ProgramName is the title aboutBoxFromMenuAndTray expects.
    const vm::IniFile ini(IniPath);
    ini.writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), QStringLiteral("0"));
    ini.writeString(QStringLiteral("System"), QStringLiteral("ExitTip"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("System"), QStringLiteral("ProgramName"), QStringLiteral("我们的通讯录"));
    ini.writeString(QStringLiteral("System"), QStringLiteral("UpdateServiceURL"),
                    m_http->url(QStringLiteral("/webserver/onlineupdate.asmx")).toString());
    ini.writeString(QStringLiteral("System"), QStringLiteral("MPSearchURL"),
                    m_http->url(QStringLiteral("/webserver/MPSearch.asmx")).toString());
    vm::Dialogs::setScripted(true);
    // Empties the record of earlier boxes, so Dialogs::shown() holds only this test's boxes.
    vm::Dialogs::clearShown();
    vm::Shell::setRecording(true);
    // As the start-up does: the detail panel reads the ContactInfo table it adds.
    m_data->dm->PrepareDatabase();
    // Forced on so the tray icon can be active regardless of the desktop, which
    // aboutBoxFromMenuAndTray checks.
    vm::Tray::setAvailableOverride(true);
    m_main = new TFm_Main(AppPath);
    // An ordinary user (type 1) without the edit right (0), so every test shows these commands do
    // not depend on editing.
    LoggedIn = true;
    CurUserType = 1;
    CurEditRight = 0;
    m_main->ApplyUserRights();
    m_main->show();
}

void TestMainWebServices::cleanup() {
    delete m_main;
    m_main = nullptr;
    m_data.reset();
    delete m_http;
    vm::Tray::setAvailableOverride(std::nullopt);
    vm::Shell::setRecording(false);
    vm::Dialogs::setScripted(false);
}

void TestMainWebServices::commandsEnabled() {
    // Also for a user without the edit right.
    for (const char* name : {"N_UpdateOnline", "M_About", "MenuItem7", "N31", "N32"})
        QVERIFY2(m_main->Commands().action(name)->isEnabled(), name);
}

// The whole update path: fetch the list, download into AppPath/Update, run Update.exe with its
// arguments, and end the program.
void TestMainWebServices::onlineUpdateEndsTheProgram() {
    // The list travels as text inside an UpdateList element, so toHtmlEscaped turns its tags into
    // entities before it is put in the envelope.
    const QString list = QStringLiteral("<UpdateList><FileInfo><FileName>VmAddressClient</FileName><Description>客户端"
                                        "</Description><UpdateDate>2099-01-01</UpdateDate><DownAddress>%1"
                                        "</DownAddress></FileInfo></UpdateList>")
                             .arg(m_http->url(QStringLiteral("/files/VmAddressClient")).toString())
                             .toHtmlEscaped();
    m_http->answer("/webserver/onlineupdate.asmx",
                   soapAnswer("<GetUpdateListResponse xmlns=\"http://www.velmora.example/webserver/\"><UpdateList>" +
                              list.toUtf8() + "</UpdateList></GetUpdateListResponse>"));
    m_http->answer("/files/VmAddressClient", "new client", "application/octet-stream");
    const QString record = AppPath + QStringLiteral("arguments.txt");
    // Update.exe is a shell script that writes its arguments one per line to a .part file and then
    // renames it. The rename makes arguments.txt appear complete at once, so the QTRY_VERIFY below
    // never reads a half-written file.
    vm::test::writeFile(AppPath + QStringLiteral("Update.exe"),
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() +
                            ".part\" \"" + record.toUtf8() + "\"\n",
                        0755);
    QStringList pages;
    whenShown<TFm_OnlineUpdate>(m_main, [&](TFm_OnlineUpdate* wizard) {
        // Records each page name and clicks Next, at most three times, stopping early if the
        // wizard closes.
        for (int step = 0; step < 3 && wizard->isVisible(); ++step) {
            pages << wizard->NB_step->currentWidget()->objectName();
            wizard->btn_next->click();
        }
    });
    QuitWatch quit;
    // Run in a loop because the update ends the program by asking the application to quit, which
    // only a running loop delivers.
    runInEventLoop([this] { m_main->Commands().action("N_UpdateOnline")->trigger(); });
    QCOMPARE(pages, (QStringList{"Step1", "Step2", "Step3"}));
    QVERIFY2(vm::Dialogs::shown().isEmpty(), "no exit question although ExitTip is on");
    QVERIFY(!m_main->isVisible());
    QVERIFY(quit.asked);
    QCOMPARE(vm::test::readFile(AppPath + QStringLiteral("Update/VmAddressClient")), QByteArray("new client"));
    // QTRY because the script is started by the program and may finish after the loop has ended.
    QTRY_VERIFY(QFileInfo::exists(record));
    // Expected arguments in order: the Update folder, the application folder, and the path of the
    // running executable.
    QCOMPARE(vm::test::readFile(record), (AppPath + QStringLiteral("Update/\n") + AppPath + QStringLiteral("\n") +
                                          QCoreApplication::applicationFilePath() + QStringLiteral("\n"))
                                             .toUtf8());
}

void TestMainWebServices::aboutBoxFromMenuAndTray() {
    QStringList seen;
    whenShown<TFm_About>(m_main, [&](TFm_About* box) {
        // Title from ProgramName, the first line of Label1, and Label4's short version text.
        seen << box->windowTitle() + u'|' + box->Label1->text().section(u'\n', 0, 0) + u'|' + box->Label4->text();
        // The tray's item while the box is open only brings that box to the front.
        m_main->Commands().action("MenuItem7")->trigger();
        // After the tray item, still exactly one about box: "1".
        seen << QString::number(m_main->findChildren<TFm_About*>().size());
        box->BitBtn1->click();
    });
    m_main->Commands().action("M_About")->trigger();
    QCOMPARE(seen, (QStringList{QStringLiteral("我们的通讯录|Velmora通讯录管理软件|") + GetShortVersionText(),
                                QStringLiteral("1")}));
    QVERIFY(m_main->findChildren<TFm_About*>().isEmpty());

    // From the tray while the window is hidden there: closing the box leaves the program running.
    QVERIFY(m_main->TrayIcon->isActive());
    // With the tray icon active, minimising hides the window.
    m_main->showMinimized();
    QTRY_VERIFY(!m_main->isVisible());
    bool opened = false;
    whenShown<TFm_About>(m_main, [&](TFm_About* box) {
        opened = true;
        box->BitBtn1->click();
    });
    QuitWatch quit;
    // Closing the box while the main window is hidden closes the last visible window, which posts
    // a quit; the loop lets the test see that the program is not asked to end.
    runInEventLoop([this] { m_main->Commands().action("MenuItem7")->trigger(); });
    QVERIFY(opened);
    QVERIFY(!quit.asked);
}

// Local table row num '1381234' matches the first seven digits of 13812345678. The +86 and 17951
// rows expect the prefix dropped before that match and the area and card type shown. 13912345678
// has no local row, so the web service's "江苏||南京" is shown. A seven-digit number opens no dialog
// and sends no request.
void TestMainWebServices::mobileLookupOfTheCurrentContact_data() {
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("memo"); // empty: no dialog
    QTest::newRow("+86 before the number") << "+8613812345678"
                                           << "所在地区：北京\n卡 类 型：全球通";
    QTest::newRow("17951 before the number") << "1795113812345678"
                                             << "所在地区：北京\n卡 类 型：全球通";
    QTest::newRow("service") << "13912345678"
                             << "江苏||南京";
    QTest::newRow("seven digits") << "1381234"
                                  << "";
}

void TestMainWebServices::mobileLookupOfTheCurrentContact() {
    QFETCH(QString, mobile);
    QFETCH(QString, memo);
    QVERIFY(
        m_data->fx.exec(QStringLiteral("Insert into MobileArea (num, Area, CardType) values ('1381234', '北京', "
                                       "'全球通'); Insert into ContactManInfo (Name, MobilePhone) values ('张三', '") +
                        mobile + QStringLiteral("')")));
    m_http->answer("/webserver/MPSearch.asmx",
                   soapAnswer("<SearchResponse><SearchResult>江苏||南京</SearchResult></SearchResponse>"));
    m_main->ADOQ_Contact->setSql(QStringLiteral("Select * from ContactManInfo"));
    m_main->ADOQ_Contact->open();
    QString shown;
    whenShown<TFm_MobileArea>(m_main, [&](TFm_MobileArea* d) {
        shown = d->RzEdt_MP->text() + u'|' + d->RzMemo1->toPlainText();
        d->close();
    });
    // Triggered without an outer loop: the dialog's own modal loop runs the whenShown timer.
    m_main->Commands().action("N32")->trigger();
    QVERIFY(vm::Dialogs::shown().isEmpty());
    // With no dialog expected, whenShown never fires, so shown keeps its empty initial value.
    if (memo.isEmpty()) {
        QCOMPARE(shown, QString());
        QVERIFY(m_http->requests().isEmpty());
    } else {
        // Compares everything after the first '|' with the expected memo, where the service's "||"
        // separator becomes a line break.
        QCOMPARE(shown.section(u'|', 1), memo.replace(QStringLiteral("||"), QStringLiteral("\n")));
    }
}

void TestMainWebServices::mobileLookupDatabaseError() {
    QVERIFY(m_data->fx.exec(QStringLiteral("Insert into ContactManInfo (Name, MobilePhone) values ('李四', "
                                           "'13812345678')")));
    m_main->ADOQ_Contact->setSql(QStringLiteral("Select * from ContactManInfo"));
    m_main->ADOQ_Contact->open();
    // Dropped after the contact query is open, so the lookup itself fails. The test expects one
    // error box, no lookup window and no web request.
    QVERIFY(m_data->fx.exec(QStringLiteral("drop table MobileArea")));
    m_main->Commands().action("N32")->trigger();
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    QCOMPARE(vm::Dialogs::shown()[0].kind, vm::Dialogs::Kind::Error);
    QVERIFY(m_main->findChildren<TFm_MobileArea*>().isEmpty());
    QVERIFY(m_http->requests().isEmpty());
}

void TestMainWebServices::mobileLookupFromTheMenu() {
    // The sentinel tells "never opened" apart from the empty number and memo that the window is
    // expected to show.
    QString shown = QStringLiteral("<none>");
    whenShown<TFm_MobileArea>(m_main, [&](TFm_MobileArea* d) {
        shown = d->RzEdt_MP->text() + d->RzMemo1->toPlainText();
        d->close();
    });
    // N31 opens the lookup without a contact's number, so nothing is looked up and no request is
    // sent.
    m_main->Commands().action("N31")->trigger();
    QCOMPARE(shown, QString());
    QVERIFY(m_http->requests().isEmpty());
}

QTEST_MAIN(TestMainWebServices)
#include "TestMainWebServices.moc"
