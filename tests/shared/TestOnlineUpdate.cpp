/*
 * Runs the update wizard TFm_OnlineUpdate against FakeHttpServer. On Step1, Next fetches the file
 * list through a SOAP call. On Step2, it shows which files need updating and downloads them into
 * the Update folder. On Step3, it starts Update.exe. Wizard builds a temporary program folder, the
 * server and the dialog, and serve installs the list answer. Tests click btn_next to advance, then
 * check the page name, list rows, boxes recorded by Dialogs, files on disk and requests the server
 * saw. ParseUpdateDate and BaseFileName are also checked on their own with data rows.
 */
#include "shared/U_OnlineUpdate.h"

#include "platform/data/MemData.h"
#include "platform/net/HttpDownload.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateService.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamWriter>
#include <memory>

using vm::Dialogs;
using vm::test::FakeHttpServer;
using vm::test::listText;
using vm::test::OfferedFile;
using vm::test::serviceAnswer;

namespace {

// setFileTime needs an open file, hence ReadWrite.
void setModified(const QString& path, const QDateTime& when) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

QDateTime at(const QString& text) {
    // Any other text gives an invalid QDateTime.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A program folder, a fake service and the wizard on it.
struct Wizard {
    // Members are built in declaration order. dir must come before appPath, which reads its path.
    // w, declared last, is destroyed first, before its parent widget and the server.
    QTemporaryDir dir;
    // One level down, so that a name escaping the program folder lands in this test's own folder, not in /tmp.
    QString appPath = dir.path() + QStringLiteral("/app/");
    // Serves only the paths a test registers through answer or serve.
    FakeHttpServer http;
    QWidget parent;
    std::unique_ptr<TFm_OnlineUpdate> w;

    // Failure tests pass 300 ms so the silent-server rows time out quickly.
    explicit Wizard(int timeoutMs = 30000) {
        QDir().mkpath(appPath);
        TFm_OnlineUpdate::Options options;
        options.appPath = appPath;
        // The service address is the path that serve answers.
        options.serviceUrl = http.url(QStringLiteral("/webserver/onlineupdate.asmx")).toString();
        // Passed on to the updater as its third argument.
        options.programPath = appPath + QStringLiteral("VmAddressClient");
        options.timeoutMs = timeoutMs;
        w = std::make_unique<TFm_OnlineUpdate>(&parent, options);
        w->show();
    }
    void serve(const QList<OfferedFile>& files, const QString& extra = QString()) {
        // Wraps listText of the files, plus any extra XML, in a SOAP answer on the service path.
        http.answer("/webserver/onlineupdate.asmx", serviceAnswer(listText(files, extra)));
    }
    QString address(const QString& path) const { return http.url(path).toString(); }
    // Object name of the current stacked page: "Step1", "Step2" or "Step3".
    QString page() const { return w->NB_step->currentWidget()->objectName(); }
    // Column texts of the list, one "name|UpdateName|date" per row.
    QStringList rows() const {
        // Walks the wizard's in-memory list from first to eof.
        QStringList out;
        vm::MemData* list = w->dxMFileList;
        for (list->first(); !list->eof(); list->next())
            out << list->fieldByName(QStringLiteral("FileName"))->asString() + u'|' +
                       list->fieldByName(QStringLiteral("UpdateName"))->asString() + u'|' +
                       list->fieldByName(QStringLiteral("UpdateDate"))->asString();
        return out;
    }
};

} // namespace

// QtTest runs these private slots in declaration order, calling init before and cleanup after each
// one.
class TestOnlineUpdate : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listMarksFilesByDate();
    void parseUpdateDate_data();
    void parseUpdateDate();
    void baseFileName_data();
    void baseFileName();
    void listFailures_data();
    void listFailures();
    void nothingToUpdate();
    void downloadsIntoUpdateFolder();
    void downloadFailures_data();
    void downloadFailures();
    void namesStayInUpdateFolder();
    void updateNotAFolder();
    void closeDuringDownload();
    void startUpdater();
    void updaterMissingOrNotStartable_data();
    void updaterMissingOrNotStartable();
};

// Scripts dialogs and clears recorded boxes so counts start at zero.
void TestOnlineUpdate::init() {
    Dialogs::setScripted(true);
    Dialogs::clearShown();
}

void TestOnlineUpdate::cleanup() {
    Dialogs::clearShown();
}

// Checks how each listed file is marked. A local file needs updating only when its modification
// day is before the listed date; time of day is ignored. A file with no local copy always needs
// updating. An entry without a date takes the previous entry's date.
void TestOnlineUpdate::listMarksFilesByDate() {
    Wizard wz;
    const struct {
        const char* name;
        const char* local; // null: no such file
    } locals[] = {{"first.dll", "1999-01-01 08:00"},   {"old.dll", "2024-05-09 23:59"},
                  {"sameday.dll", "2024-05-10 00:01"}, {"late.dll", "2024-05-10 23:59"},
                  {"newer.exe", "2024-06-01 10:00"},   {"carried.dat", "2024-06-01 09:00"}};
    // Each local file gets the same placeholder content and a chosen modification time.
    for (const auto& l : locals) {
        vm::test::writeFile(wz.appPath + QString::fromLatin1(l.name), "x");
        setModified(wz.appPath + QString::fromLatin1(l.name), at(QString::fromLatin1(l.local)));
    }
    wz.serve({{QStringLiteral("first.dll"), QString(), QStringLiteral("http://h/1")},
              {QStringLiteral("old.dll"), QStringLiteral("2024-05-10"), QStringLiteral("http://h/2")},
              {QStringLiteral("sameday.dll"), QStringLiteral("2024-05-10"), QStringLiteral("http://h/3")},
              {QStringLiteral("late.dll"), QStringLiteral("2024-05-10"), QStringLiteral("http://h/4")},
              {QStringLiteral("missing.dll"), QStringLiteral("2000-01-01"), QStringLiteral("http://h/5")},
              {QStringLiteral("newer.exe"), QStringLiteral("2024/06/01 12:30:00"), QStringLiteral("http://h/6")},
              // No date of its own: compared with 2024-06-02, the one before it.
              {QStringLiteral("carried.dat"), QStringLiteral("2024-06-02"), QStringLiteral("http://h/7")},
              {QStringLiteral("carried2.dat"), QString(), QStringLiteral("http://h/8")}},
             QStringLiteral("<Note>skipped</Note>"));
    // Written after serve but before Next, since times are read when the list is fetched.
    vm::test::writeFile(wz.appPath + QStringLiteral("carried2.dat"), "x");
    setModified(wz.appPath + QStringLiteral("carried2.dat"), at(QStringLiteral("2024-06-01 23:00")));

    QCOMPARE(wz.page(), QStringLiteral("Step1"));
    shoot(wz.w.get(), QStringLiteral("online-update-step1"));
    wz.w->btn_next->click();
    // The message shows the first recorded box's text if one appeared.
    QVERIFY2(Dialogs::shown().isEmpty(), Dialogs::shown().isEmpty() ? "" : qPrintable(Dialogs::shown()[0].text));
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    QVERIFY(wz.w->LblGetFileTip->isHidden());
    // For example, old.dll (23:59 on 05-09) is before 05-10 and needs updating, while sameday.dll
    // at 00:01 on 05-10 does not. newer.exe at 10:00 matches the listed day despite its 12:30
    // time. carried2.dat (06-01) is compared with the carried 06-02 and needs updating, but shows
    // an empty date. first.dll has nothing to carry and is not marked.
    QCOMPARE(wz.rows(), (QStringList{
                            QStringLiteral("first.dll|不需更新|"),
                            QStringLiteral("old.dll|需要更新|2024-05-10"),
                            QStringLiteral("sameday.dll|不需更新|2024-05-10"),
                            QStringLiteral("late.dll|不需更新|2024-05-10"),
                            QStringLiteral("missing.dll|需要更新|2000-01-01"),
                            QStringLiteral("newer.exe|不需更新|2024-06-01"),
                            QStringLiteral("carried.dat|需要更新|2024-06-02"),
                            QStringLiteral("carried2.dat|需要更新|"),
                        }));
    QVERIFY(wz.w->dxMFileList->fieldByName(QStringLiteral("Status"))->isNull());
    // The grid shows all eight rows, including those not needing updates.
    QCOMPARE(wz.w->dxDBGrid1->model()->rowCount(), 8);

    // Listing takes exactly one request, with the GetUpdateList SOAP action and a body carrying a
    // fixed product ID and empty codes.
    QCOMPARE(wz.http.requests().size(), 1);
    const FakeHttpServer::Request& request = wz.http.requests().first();
    QCOMPARE(request.headers.value("soapaction"), QByteArray("\"http://www.velmora.example/webserver/GetUpdateList\""));
    QVERIFY(request.body.contains("<ProductID>1014</ProductID><MachineCode></MachineCode><VerifyCode></VerifyCode>"));
    shoot(wz.w.get(), QStringLiteral("online-update-step2"));
}

// Year-first dates with dashes, slashes or T, with or without a time and with one-digit parts,
// parse to the day. Day-first, impossible days, empty text and non-dates give a null QDate.
void TestOnlineUpdate::parseUpdateDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("dashes") << QStringLiteral("2024-05-10") << QDate(2024, 5, 10);
    QTest::newRow("slashes and a time") << QStringLiteral("2024/05/10 08:15:00") << QDate(2024, 5, 10);
    QTest::newRow("T and a time") << QStringLiteral("2024-05-10T08:15:00") << QDate(2024, 5, 10);
    QTest::newRow("single digits") << QStringLiteral("2024-5-9") << QDate(2024, 5, 9);
    QTest::newRow("abc") << QStringLiteral("abc") << QDate();
    QTest::newRow("empty") << QString() << QDate();
    QTest::newRow("no such day") << QStringLiteral("2024-02-30") << QDate();
    QTest::newRow("day first") << QStringLiteral("10-05-2024") << QDate();
}

void TestOnlineUpdate::parseUpdateDate() {
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(TFm_OnlineUpdate::ParseUpdateDate(text), date);
}

void TestOnlineUpdate::baseFileName_data() {
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("base");
    QTest::newRow("plain") << QStringLiteral(" VmAddressClient ") << QStringLiteral("VmAddressClient");
    QTest::newRow("backslash folder") << QStringLiteral("Skin\\blue.skn") << QStringLiteral("blue.skn");
    QTest::newRow("parent folders") << QStringLiteral("../../x") << QStringLiteral("x");
    QTest::newRow("absolute") << QStringLiteral("/etc/x") << QStringLiteral("x");
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("folder only") << QStringLiteral("sub/") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestOnlineUpdate::baseFileName() {
    QFETCH(QString, listed);
    QFETCH(QString, base);
    QCOMPARE(TFm_OnlineUpdate::BaseFileName(listed), base);
}

// Transport failures give an Information box with FetchFailedText: silence, a 404, a SOAP fault
// with status 500, or a non-SOAP body. An answer whose list is broken or empty XML, or holds an
// unparsable date, gives an Error box. r is reused between rows, so r = {} resets the fields the
// next row must not inherit.
void TestOnlineUpdate::listFailures_data() {
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    const int info = int(Dialogs::Kind::Information);
    const int error = int(Dialogs::Kind::Error);
    FakeHttpServer::Response r;
    r.silent = true;
    QTest::newRow("silence") << r << info << TFm_OnlineUpdate::FetchFailedText;
    r = {};
    r.status = 404;
    QTest::newRow("404") << r << info << TFm_OnlineUpdate::FetchFailedText;
    // Replaces the 404 status; the fault body is added to this same response.
    r.status = 500;
    r.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
             "<faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault></soap:Body>"
             "</soap:Envelope>";
    QTest::newRow("fault") << r << info << TFm_OnlineUpdate::FetchFailedText;
    r = {};
    r.body = "<html>proxy says no</html>";
    QTest::newRow("answer no SOAP") << r << info << TFm_OnlineUpdate::FetchFailedText;
    r.body = serviceAnswer(QStringLiteral("<UpdateList><FileInfo>"));
    QTest::newRow("list no XML") << r << error << QStringLiteral("XML");
    r.body = serviceAnswer(QString());
    QTest::newRow("list empty") << r << error << QStringLiteral("XML");
    r.body = serviceAnswer(listText({{QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("http://h/a")}}));
    QTest::newRow("date abc") << r << error << QStringLiteral("\"abc\" 不是有效的日期");
}

void TestOnlineUpdate::listFailures() {
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(int, kind);
    QFETCH(QString, text);
    // With a 300 ms timeout, the silent row fails quickly.
    Wizard wz(300);
    wz.http.answer("/webserver/onlineupdate.asmx", response);
    wz.w->btn_next->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(int(Dialogs::shown()[0].kind), kind);
    QVERIFY2(Dialogs::shown()[0].text.contains(text), qPrintable(Dialogs::shown()[0].text));
    // After a failure, the wizard stays on Step1, shows the tip label and keeps the list empty.
    QCOMPARE(wz.page(), QStringLiteral("Step1"));
    QVERIFY(!wz.w->LblGetFileTip->isHidden());
    QVERIFY(wz.w->dxMFileList->isEmpty());

    // The step can be tried again and then succeeds.
    Dialogs::clearShown();
    // The same wizard retries after a failure and succeeds.
    wz.serve({{QStringLiteral("a"), QStringLiteral("2024-01-01"), QStringLiteral("http://h/a")}});
    wz.w->btn_next->click();
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    QVERIFY(Dialogs::shown().isEmpty());
}

// a.dll is written now, after its listed day, so nothing needs updating. Next shows NoUpdatesText,
// stays on Step2, requests no file and creates no Update folder.
void TestOnlineUpdate::nothingToUpdate() {
    Wizard wz;
    vm::test::writeFile(wz.appPath + QStringLiteral("a.dll"), "x");
    wz.serve({{QStringLiteral("a.dll"), QStringLiteral("2000-01-01"), wz.address(QStringLiteral("/a.dll"))}});
    wz.w->btn_next->click();
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    wz.w->btn_next->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].kind, Dialogs::Kind::Information);
    QCOMPARE(Dialogs::shown()[0].text, TFm_OnlineUpdate::NoUpdatesText);
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    QCOMPARE(wz.http.requests().size(), 1);
    QVERIFY(!QFileInfo::exists(wz.appPath + QStringLiteral("Update")));
}

// Downloads the files that need updating into Update, after clearing what an earlier run left
// there. The stale file and the link go, the subfolder and its file stay, and the link's target is
// untouched. current.dll is up to date, so its address is never requested.
void TestOnlineUpdate::downloadsIntoUpdateFolder() {
    Wizard wz;
    // What an earlier run left: a file, a subfolder and a link pointing out of the folder.
    QVERIFY(QDir(wz.appPath).mkpath(QStringLiteral("Update/keep")));
    // Paired with the checks below: stale.dll must be gone afterwards, while keep/inner.txt must
    // survive.
    vm::test::writeFile(wz.appPath + QStringLiteral("Update/stale.dll"), "old");
    vm::test::writeFile(wz.appPath + QStringLiteral("Update/keep/inner.txt"), "inner");
    vm::test::writeFile(wz.appPath + QStringLiteral("outside.txt"), "outside");
    QVERIFY(QFile::link(wz.appPath + QStringLiteral("outside.txt"), wz.appPath + QStringLiteral("Update/link")));
    vm::test::writeFile(wz.appPath + QStringLiteral("current.dll"), "current");

    // 60000 bytes sent in 4000-byte chunks give several progress signals, with 60000 as the gauge
    // maximum.
    FakeHttpServer::Response big;
    big.body = QByteArray(60000, 'b');
    big.chunkBytes = 4000;
    wz.http.answer("/files/big.bin", big);
    FakeHttpServer::Response moved;
    // A 302 to real.dll; the body is saved under the listed name moved.dll.
    moved.status = 302;
    moved.headers = {{"Location", wz.http.url(QStringLiteral("/files/real.dll")).toEncoded()}};
    wz.http.answer("/files/moved.dll", moved);
    wz.http.answer("/files/real.dll", "new dll", "application/octet-stream");
    // Spaces around the name and the address are trimmed, so the file is saved and shown as
    // 程序.bin.
    wz.serve(
        {{QStringLiteral(" 程序.bin "), QStringLiteral("2024-01-01"),
          QStringLiteral(" ") + wz.address(QStringLiteral("/files/big.bin")) + QStringLiteral(" ")},
         {QStringLiteral("current.dll"), QStringLiteral("2000-01-01"), wz.address(QStringLiteral("/nothing"))},
         {QStringLiteral("moved.dll"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/files/moved.dll"))}});
    wz.w->btn_next->click();
    QCOMPARE(wz.page(), QStringLiteral("Step2"));

    QStringList tips;
    QList<bool> nextEnabled;
    QList<int> maxima;
    // Samples the tip text, Next's enabled state and the gauge maximum on every progress signal.
    // Each time, the gauge value must equal the bytes received so far.
    connect(wz.w->IDHTTP1, &vm::HttpDownload::progress, wz.w.get(), [&](qint64 received, qint64) {
        tips << wz.w->LblDownTip->text();
        nextEnabled << wz.w->btn_next->isEnabled();
        maxima << wz.w->Gauge_process->maximum();
        if (tips.size() == 1)
            shoot(wz.w.get(), QStringLiteral("online-update-downloading"));
        QCOMPARE(wz.w->Gauge_process->value(), int(received));
    });
    wz.w->btn_next->click();
    QVERIFY2(Dialogs::shown().isEmpty(), Dialogs::shown().isEmpty() ? "" : qPrintable(Dialogs::shown()[0].text));
    QCOMPARE(wz.page(), QStringLiteral("Step3"));
    // At the end, Next shows the finish caption and is enabled again. The tip names the last file
    // and the gauge drops back to 0.
    QCOMPARE(wz.w->btn_next->text(), QStringLiteral("完成"));
    QVERIFY(wz.w->btn_next->isEnabled());
    QCOMPARE(wz.w->LblDownTip->text(), QStringLiteral("文件:moved.dll下载完成"));
    QCOMPARE(wz.w->Gauge_process->value(), 0);

    QVERIFY(tips.contains(QStringLiteral("下载进度:正在下载文件:程序.bin...")));
    // Next stays disabled during every progress signal.
    QVERIFY(!nextEnabled.contains(true));
    QVERIFY(maxima.contains(60000));

    QDir update(wz.appPath + QStringLiteral("Update"));
    // The listing includes hidden and system entries, so a leftover link would show up here.
    QCOMPARE(update.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("keep"), QStringLiteral("moved.dll"), QStringLiteral("程序.bin")}));
    QCOMPARE(vm::test::readFile(update.filePath(QStringLiteral("程序.bin"))), big.body);
    QCOMPARE(vm::test::readFile(update.filePath(QStringLiteral("moved.dll"))), QByteArray("new dll"));
    QCOMPARE(vm::test::readFile(update.filePath(QStringLiteral("keep/inner.txt"))), QByteArray("inner"));
    QCOMPARE(vm::test::readFile(wz.appPath + QStringLiteral("outside.txt")), QByteArray("outside"));
    QCOMPARE(vm::test::readFile(wz.appPath + QStringLiteral("current.dll")), QByteArray("current"));
    for (const auto& request : wz.http.requests())
        QVERIFY(request.path != "/nothing");
    shoot(wz.w.get(), QStringLiteral("online-update-step3"));
}

// The failing file is always listed second, after ok.dll. The error column is a substring the
// single Error box must contain.
void TestOnlineUpdate::downloadFailures_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("path"); // served path, or a whole address when it has a scheme
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<QString>("error");

    FakeHttpServer::Response r;
    r.status = 404;
    QTest::newRow("404") << "a.dll"
                         << "/f" << r << "HTTP 404";
    r = {};
    r.body = QByteArray(8000, 'c');
    // The server closes the connection after 3000 of 8000 bytes.
    r.closeAfterBytes = 3000;
    QTest::newRow("truncated body") << "a.dll"
                                    << "/f" << r << "下载 ";
    r = {};
    r.silent = true;
    QTest::newRow("silence") << "a.dll"
                             << "/f" << r << "秒内没有收到数据";
    // A file: scheme address is refused before any download.
    QTest::newRow("file address") << "a.dll"
                                  << "file:///etc/passwd" << FakeHttpServer::Response{} << "不支持的下载地址";
    // ".." reduces to an empty base name and is refused.
    QTest::newRow("name dot dot") << ".."
                                  << "/f" << FakeHttpServer::Response{} << "无效的文件名 \"..\"";
}

void TestOnlineUpdate::downloadFailures() {
    QFETCH(QString, fileName);
    QFETCH(QString, path);
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(QString, error);
    Wizard wz(300);
    wz.http.answer("/ok.dll", "fine", "application/octet-stream");
    wz.http.answer(path.toUtf8(), response);
    // A value containing ':' is used as the whole address; otherwise it is a path on the fake
    // server.
    const QString address = path.contains(u':') ? path : wz.address(path);
    wz.serve({{QStringLiteral("ok.dll"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/ok.dll"))},
              {fileName, QStringLiteral("2024-01-01"), address}});
    wz.w->btn_next->click();
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    wz.w->btn_next->click();

    // Exactly one Error box. The wizard stays on Step2 with Next enabled and its caption back to
    // the next-step text.
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].kind, Dialogs::Kind::Error);
    QVERIFY2(Dialogs::shown()[0].text.contains(error), qPrintable(Dialogs::shown()[0].text));
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    QVERIFY(wz.w->btn_next->isEnabled());
    QCOMPARE(wz.w->btn_next->text(), QStringLiteral("下一步"));
    // The file fetched before the error stays; nothing of the failed one is written.
    const QDir update(wz.appPath + QStringLiteral("Update"));
    // ok.dll stays in Update, and no partial file of the failed download is left.
    QCOMPARE(update.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("ok.dll")});
}

// Names with parent folders or an absolute path are reduced to their base name inside Update, so
// nothing lands beside the program or in the test's own folder.
void TestOnlineUpdate::namesStayInUpdateFolder() {
    Wizard wz;
    QDir(wz.appPath).mkpath(QStringLiteral("deep/er"));
    wz.http.answer("/x", "payload", "application/octet-stream");
    wz.http.answer("/y", "other", "application/octet-stream");
    wz.serve({{QStringLiteral("../../vm-escape-probe"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/x"))},
              {QStringLiteral("/etc/y"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/y"))}});
    // A name other programs do not use: the check looks outside the test's own folder.
    wz.w->btn_next->click();
    // The first click lists the files and the second downloads them.
    wz.w->btn_next->click();
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(wz.page(), QStringLiteral("Step3"));
    QCOMPARE(vm::test::readFile(wz.appPath + QStringLiteral("Update/vm-escape-probe")), QByteArray("payload"));
    QCOMPARE(vm::test::readFile(wz.appPath + QStringLiteral("Update/y")), QByteArray("other"));
    QVERIFY(!QFileInfo::exists(wz.appPath + QStringLiteral("vm-escape-probe")));
    // appPath is dir/app/, so ".." here is the temporary folder this test owns.
    QVERIFY(!QFileInfo::exists(QDir(wz.appPath).absoluteFilePath(QStringLiteral("../vm-escape-probe"))));
}

// When Update is a symbolic link to another folder, the wizard shows one Error box and stays on
// Step2. It neither clears nor writes into the linked folder.
void TestOnlineUpdate::updateNotAFolder() {
    Wizard wz;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), wz.appPath + QStringLiteral("Update")));
    vm::test::writeFile(elsewhere.path() + QStringLiteral("/precious"), "keep me");
    wz.http.answer("/x", "payload", "application/octet-stream");
    wz.serve({{QStringLiteral("x"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/x"))}});
    wz.w->btn_next->click();
    wz.w->btn_next->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown()[0].kind, Dialogs::Kind::Error);
    QVERIFY(Dialogs::shown()[0].text.contains(QStringLiteral("不是文件夹")));
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    // The linked folder still holds only its own file.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{QStringLiteral("precious")});
}

// The wizard is closed through Button2 as soon as the first download starts. With 400000 bytes in
// 1000-byte chunks, that download is still running at the close.
void TestOnlineUpdate::closeDuringDownload() {
    Wizard wz;
    FakeHttpServer::Response slow;
    slow.body = QByteArray(400000, 's');
    slow.chunkBytes = 1000;
    wz.http.answer("/slow", slow);
    wz.serve({{QStringLiteral("slow.bin"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/slow"))},
              {QStringLiteral("next.bin"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/slow"))}});
    wz.w->btn_next->click();
    // Connected after the first click, so only the download step triggers the close.
    connect(wz.w->IDHTTP1, &vm::HttpDownload::started, wz.w.get(), [&] { wz.w->Button2->click(); });
    wz.w->btn_next->click();
    QVERIFY(!wz.w->isVisible());
    QVERIFY(Dialogs::shown().isEmpty());
    QCOMPARE(wz.page(), QStringLiteral("Step2"));
    // next.bin is never requested once the wizard closes.
    QCOMPARE(wz.http.requests().size(), 2); // the list and the first file only
    // Nothing of the interrupted file stays in Update.
    QVERIFY(QDir(wz.appPath + QStringLiteral("Update")).isEmpty());
}

// A shell script named Update.exe writes its arguments, one per line, to a .part file and renames
// it. The record therefore appears complete at once. Its arguments are the Update folder with a
// trailing slash, the program folder, and the program path.
void TestOnlineUpdate::startUpdater() {
    Wizard wz;
    const QString record = wz.appPath + QStringLiteral("arguments.txt");
    vm::test::writeFile(wz.appPath + QStringLiteral("Update.exe"),
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() +
                            ".part\" \"" + record.toUtf8() + "\"\n",
                        0755);
    wz.http.answer("/x", "payload", "application/octet-stream");
    wz.serve({{QStringLiteral("x"), QStringLiteral("2024-01-01"), wz.address(QStringLiteral("/x"))}});
    wz.w->btn_next->click();
    wz.w->btn_next->click();
    QCOMPARE(wz.page(), QStringLiteral("Step3"));
    QCOMPARE(wz.w->btn_next->text(), QStringLiteral("完成"));
    shoot(wz.w.get(), QStringLiteral("online-update-step3-done"));
    // Finish starts the updater, hides the wizard and ends the dialog with Accepted.
    wz.w->btn_next->click();
    QVERIFY(Dialogs::shown().isEmpty());
    QVERIFY(wz.w->updaterStarted());
    QVERIFY(!wz.w->isVisible());
    QCOMPARE(wz.w->result(), int(QDialog::Accepted));
    // The updater runs on its own, so the test polls until the record appears, up to QTRY_VERIFY's
    // default timeout.
    QTRY_VERIFY(QFileInfo::exists(record));
    QCOMPARE(vm::test::readFile(record), (wz.appPath + QStringLiteral("Update/\n") + wz.appPath + QStringLiteral("\n") +
                                          wz.appPath + QStringLiteral("VmAddressClient\n"))
                                             .toUtf8());
}

// A missing updater gives an Information box. A file without execute permission (0644) gives an
// Error box.
void TestOnlineUpdate::updaterMissingOrNotStartable_data() {
    QTest::addColumn<int>("mode"); // -1: no Update.exe
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << -1 << int(Dialogs::Kind::Information) << TFm_OnlineUpdate::NoUpdaterText;
    QTest::newRow("not executable") << 0644 << int(Dialogs::Kind::Error) << QStringLiteral("无法启动升级程序");
}

void TestOnlineUpdate::updaterMissingOrNotStartable() {
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, text);
    Wizard wz;
    if (mode >= 0)
        vm::test::writeFile(wz.appPath + QStringLiteral("Update.exe"), "#!/bin/sh\n", mode);
    // Jumps straight to Step3, with no list or download.
    wz.w->NB_step->setCurrentWidget(wz.w->Step3);
    wz.w->btn_next->click();
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(int(Dialogs::shown()[0].kind), kind);
    QVERIFY2(Dialogs::shown()[0].text.contains(text), qPrintable(Dialogs::shown()[0].text));
    // After either failure, the wizard stays open and reports no started updater.
    QVERIFY(wz.w->isVisible());
    QVERIFY(!wz.w->updaterStarted());
}

QTEST_MAIN(TestOnlineUpdate)
#include "TestOnlineUpdate.moc"
