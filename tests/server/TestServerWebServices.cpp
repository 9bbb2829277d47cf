/*
 * Tests the server's web-service features through its main window, TFm_Main, as started by
 * ServerFixture: the update service address read from the ini file, the online update wizard from
 * download to updater launch, and the About boxes. The actions that open a modal window only
 * return once that window closes. Each test therefore posts a zero-delay timer first, and the
 * timer's lambda runs inside the window's event loop and drives it from there. init scripts the
 * dialogs and clears their record, so the empty-list check in the update test sees only its own
 * boxes.
 */
#include "ServerFixture.h"

#include "platform/os/Shell.h"
#include "shared/U_About.h"
#include "shared/U_OnlineUpdate.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/TestFiles.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

using servertest::ServerFixture;
using vm::test::FakeHttpServer;

namespace {

// Builds the update service's SOAP reply with one file entry whose download address is fileUrl.
// The inner list is HTML-escaped so that it travels as text inside the outer UpdateList element
// rather than as nested XML.
QByteArray updateAnswer(const QString& fileUrl) {
    const QString list = QStringLiteral("<UpdateList><FileInfo><FileName>VmAddressServer</FileName>"
                                        "<Description>服务器程序</Description><UpdateDate>2099-01-01</UpdateDate>"
                                        "<DownAddress>%1</DownAddress></FileInfo></UpdateList>")
                             .arg(fileUrl)
                             .toHtmlEscaped();
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetUpdateListResponse "
           "xmlns=\"http://www.velmora.example/webserver/\"><GetUpdateListResult>0</GetUpdateListResult><UpdateList>" +
           list.toUtf8() + "</UpdateList></GetUpdateListResponse></soap:Body></soap:Envelope>";
}

} // namespace

class TestServerWebServices : public QObject {
    Q_OBJECT
private slots:
    void init() {
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
    }
    void updateServiceAddress();
    void onlineUpdateEndToEnd();
    void aboutBoxes();
};

void TestServerWebServices::updateServiceAddress() {
    ServerFixture fx;
    // With no ini setting the getter returns the built-in address, and the UpdateServiceURL
    // variable holds the same value. A value written under System/UpdateServiceURL then replaces
    // it verbatim.
    QCOMPARE(server::GetUpdateServiceURL(), QStringLiteral("http://www.velmora.example/webserver/onlineupdate.asmx"));
    QCOMPARE(server::UpdateServiceURL, server::GetUpdateServiceURL());
    fx.write(QStringLiteral("System"), QStringLiteral("UpdateServiceURL"), QStringLiteral("http://127.0.0.1:1/x"));
    QCOMPARE(server::GetUpdateServiceURL(), QStringLiteral("http://127.0.0.1:1/x"));
}

void TestServerWebServices::onlineUpdateEndToEnd() {
    ServerFixture fx;
    FakeHttpServer http;
    // The service path answers with a list pointing at the second path, which serves the new
    // program's bytes. The ini entry sends the server's update requests to this local
    // FakeHttpServer.
    http.answer("/webserver/onlineupdate.asmx",
                updateAnswer(http.url(QStringLiteral("/files/VmAddressServer")).toString()));
    http.answer("/files/VmAddressServer", "new server", "application/octet-stream");
    fx.write(QStringLiteral("System"), QStringLiteral("UpdateServiceURL"),
             http.url(QStringLiteral("/webserver/onlineupdate.asmx")).toString());
    auto fm = fx.start();
    fm->RestoreApplication();
    // The updater stands in as a script that writes down its arguments.
    const QString appPath = server::AppPath;
    const QString record = appPath + QStringLiteral("arguments.txt");
    // The script writes to a .part file and then renames it, so the record appears complete in one
    // step and the QTRY_VERIFY below cannot read it half written.
    vm::test::writeFile(appPath + QStringLiteral("Update.exe"),
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() +
                            ".part\" \"" + record.toUtf8() + "\"\n",
                        0755);
    QSignalSpy exits(fm.get(), &server::TFm_Main::exitConfirmed);
    QStringList pages;
    QTimer::singleShot(0, fm.get(), [&] {
        auto* wizard = fm->findChild<TFm_OnlineUpdate*>();
        QVERIFY(wizard);
        QCOMPARE(wizard->windowTitle(), QStringLiteral("在线升级"));
        // At most three Next clicks, stopping early if the wizard closes; before each click the
        // visible page's object name is recorded.
        for (int step = 0; step < 3 && wizard->isVisible(); ++step) {
            pages << wizard->NB_step->currentWidget()->objectName();
            wizard->btn_next->click();
        }
    });
    fm->N13->trigger();
    QCOMPARE(pages, (QStringList{"Step1", "Step2", "Step3"}));
    // The update ends the program without the exit question: no dialog is shown, exitConfirmed
    // fires once, and the download lands in the Update folder under the program folder.
    QVERIFY2(vm::Dialogs::shown().isEmpty(), "no exit question, no box");
    QCOMPARE(exits.count(), 1);
    QCOMPARE(vm::test::readFile(appPath + QStringLiteral("Update/VmAddressServer")), QByteArray("new server"));
    QTRY_VERIFY(QFileInfo::exists(record));
    // printf writes one argument per line: the Update folder, the program folder and this
    // executable's path.
    QCOMPARE(vm::test::readFile(record), (appPath + QStringLiteral("Update/\n") + appPath + QStringLiteral("\n") +
                                          QCoreApplication::applicationFilePath() + QStringLiteral("\n"))
                                             .toUtf8());
}

void TestServerWebServices::aboutBoxes() {
    ServerFixture fx;
    auto fm = fx.start();
    fm->StartMinimised();
    QStringList seen;
    int open = 0;
    // The outer timer fires inside the box opened from the tray and opens a second box from the
    // help menu. The inner timer, queued before that, then fires inside the second box while both
    // are open, and it closes each one with its OK button.
    QTimer::singleShot(0, fm.get(), [&] {
        QTimer::singleShot(0, fm.get(), [&] {
            const auto boxes = fm->findChildren<TFm_About*>();
            open = int(boxes.size());
            for (TFm_About* box : boxes) {
                seen << box->windowTitle() + u'|' + box->Label1->text().section(u'\n', 0, 0) + u'|' +
                            box->Label4->text();
                box->BitBtn1->click();
            }
        });
        // The server opens another box even while one is open.
        fm->N8->trigger();
    });
    fm->MenuItem7->trigger();
    QCOMPARE(open, 2);
    QCOMPARE(seen.size(), 2);
    // Each entry joins the title, the first line of Label1 and the version label with bars. The
    // last check shows that no box stays a child of the window once closed.
    QCOMPARE(seen[0], QStringLiteral("Velmora通讯录SQL网络版|Velmora通讯录SQL网络版|") + server::GetShortVersionText());
    QVERIFY(fm->findChildren<TFm_About*>().isEmpty());
}

QTEST_MAIN(TestServerWebServices)
#include "TestServerWebServices.moc"
