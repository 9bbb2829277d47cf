/*
 * Tests the mobile-number area lookup. They check how a lookup prefix is cut from a stored number,
 * and how the dialog answers that prefix: first from the MobileArea table, and otherwise from a
 * SOAP search service served by a fake HTTP server on 127.0.0.1. They also check how service
 * failures and database errors reach the memo or the caller. Each test builds a Lookup, sets the
 * edit text, clicks the search button, then reads the memo and the requests the fake server
 * recorded. whenShown polls for the dialog because the Show functions block until the dialog
 * closes.
 */
#include "client/contacts/U_MobileArea.h"
#include "client/core/Settings.h"
#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/Screenshot.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using vm::test::FakeHttpServer;

namespace {

// Wraps a SearchResult payload in the SOAP envelope the service answers with. The dialog puts each
// "||"-separated part of the payload on its own memo line, so "上海||GSM" becomes "上海\nGSM".
QByteArray searchAnswer(const QByteArray& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><SearchResponse "
           "xmlns=\"http://www.velmora.example/webserver/\"><SearchResult>" +
           result + "</SearchResult></SearchResponse></soap:Body></soap:Envelope>";
}

// A client folder with its database, the lookup service on 127.0.0.1 and a window to own the dialog.
struct Lookup {
    vm::test::AppFixture fx;
    vm::Connection connection;
    FakeHttpServer http;
    QWidget parent;

    // Points the app folder and ini file at the fixture, then stores the fake server's address as
    // the search URL. The one seeded row lets prefix 1381234 answer from the table, while any
    // other prefix has to ask the service.
    Lookup() {
        client::AppPath = fx.appPath();
        client::IniPath = fx.appPath() + QStringLiteral("VmAddress.ini");
        client::Settings::MPSearchURL.write(http.url(QStringLiteral("/webserver/MPSearch.asmx")).toString());
        connection.setConnectionString(fx.connectionString());
        connection.open();
        fx.exec(QStringLiteral("Insert into MobileArea (num, Area, CardType) values ('1381234', '北京', '全球通')"));
    }
    // Fixes what the service path returns; http.requests() then lists what the dialog sent there.
    void answer(const FakeHttpServer::Response& response) { http.answer("/webserver/MPSearch.asmx", response); }
    // The dialog is owned by the fixture's window and shares its open connection.
    std::unique_ptr<client::TFm_MobileArea> dialog() {
        auto d = std::make_unique<client::TFm_MobileArea>(&parent, &connection);
        // The short timeout keeps the silent case quick, and it is the "0.3" second figure that
        // the silence row expects in the memo.
        d->serviceTimeoutMs = 300;
        return d;
    }
};

// Runs the step on the dialog once it is on screen (the lookup before showing runs an event loop of its own).
void whenShown(QWidget* parent, std::function<void(client::TFm_MobileArea*)> step) {
    // Parented to the window, the timer dies with it; every 10 ms it checks whether a visible
    // dialog has appeared.
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, parent, [parent, timer, step] {
        // findChild finds the dialog because the Show functions give it this window as parent.
        auto* d = parent->findChild<client::TFm_MobileArea*>();
        if (!d || !d->isVisible())
            return;
        // The timer is stopped before step runs, so step (which closes the dialog and so ends the
        // Show call) runs only once.
        timer->deleteLater();
        timer->stop();
        step(d);
    });
    timer->start(10);
}

} // namespace

class TestMobileArea : public QObject {
    Q_OBJECT
private slots:
    void numberPrefix_data();
    void numberPrefix();
    void tableAnswersWithoutService();
    void serviceAnswers_data();
    void serviceAnswers();
    void serviceNotListening();
    void quoteInPrefix();
    void databaseErrorGoesUp();
    void openedEmptyOrWithNumber();
};

// The prefix is the first seven characters left after dropping one leading +86 or 86 and then one
// 17951 or 17911. For example, +86179511381234567 loses +86, then 17951, leaving 1381234567 and so
// 1381234. Matches further in, blanks and dashes stay as they are, and seven or fewer remaining
// characters give an empty prefix.
void TestMobileArea::numberPrefix_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("bare") << "13812345678"
                          << "1381234";
    QTest::newRow("+86") << "+8613812345678"
                         << "1381234";
    QTest::newRow("86") << "8613812345678"
                        << "1381234";
    QTest::newRow("17951") << "1795113812345678"
                           << "1381234";
    QTest::newRow("17911") << "1791113812345678"
                           << "1381234";
    QTest::newRow("+86 then 17951") << "+86179511381234567"
                                    << "1381234";
    QTest::newRow("17951 inside the number") << "13817951234"
                                             << "1381795";
    QTest::newRow("+86 inside the number") << "138+861234"
                                           << "138+861";
    QTest::newRow("blank kept") << "138 1234 5678"
                                << "138 123";
    QTest::newRow("dash kept") << "138-12345678"
                               << "138-123";
    QTest::newRow("seven left") << "861381234"
                                << "";
    QTest::newRow("seven") << "1381234"
                           << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMobileArea::numberPrefix() {
    QFETCH(QString, stored);
    QFETCH(QString, prefix);
    QCOMPARE(client::MobileNumberPrefix(stored), prefix);
}

// 1381234 is in the table, so the memo is replaced (the earlier text is gone) by the area and
// card-type lines, and the service is never asked.
void TestMobileArea::tableAnswersWithoutService() {
    Lookup lk;
    auto d = lk.dialog();
    d->RzEdt_MP->setText(QStringLiteral("1381234"));
    d->RzMemo1->setPlainText(QStringLiteral("earlier"));
    d->RzBitBtn1->click();
    QCOMPARE(d->RzMemo1->toPlainText(), QStringLiteral("所在地区：北京\n卡 类 型：全球通"));
    QVERIFY(lk.http.requests().isEmpty());
}

// A 200 payload goes into the memo. A SOAP fault counts as an answer and reads as not found.
// Silence, a non-SOAP status, or a body that is not a SOAP envelope counts as an unreachable
// service, with a second line giving the reason.
void TestMobileArea::serviceAnswers_data() {
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<QString>("memo");
    FakeHttpServer::Response r;
    r.body = searchAnswer("上海||GSM");
    QTest::newRow("two parts") << r << QStringLiteral("上海\nGSM");
    r.body = searchAnswer("广东 广州");
    QTest::newRow("one part") << r << QStringLiteral("广东 广州");
    r.status = 500;
    r.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
             "<faultcode>soap:Client</faultcode><faultstring>bad code</faultstring></soap:Fault></soap:Body>"
             "</soap:Envelope>";
    QTest::newRow("fault") << r << client::TFm_MobileArea::NotFoundText;
    // No answer from the service itself: the memo says so and why, instead of "not found".
    const QString unreachable = client::TFm_MobileArea::UnreachableText + u'\n';
    // r is reset here so the 500 status from the fault row does not carry into the rows after it.
    r = {};
    r.silent = true;
    QTest::newRow("silence") << r << unreachable + QStringLiteral("0.3 秒内没有应答");
    r = {};
    r.status = 404;
    QTest::newRow("404") << r << unreachable + QStringLiteral("服务返回 HTTP 404");
    r = {};
    r.body = "<html><body>portal</body></html>";
    QTest::newRow("another server's page") << r << unreachable + QStringLiteral("应答不是 SOAP 信封");
}

// 1391234 is not in the table, so exactly one request goes out. It must carry the quoted
// SOAPAction header, an empty MachineCode and the prefix as mpHeader.
void TestMobileArea::serviceAnswers() {
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(QString, memo);
    Lookup lk;
    lk.answer(response);
    auto d = lk.dialog();
    d->RzEdt_MP->setText(QStringLiteral("1391234"));
    d->RzBitBtn1->click();
    QCOMPARE(d->RzMemo1->toPlainText(), memo);

    QCOMPARE(lk.http.requests().size(), 1);
    const FakeHttpServer::Request& request = lk.http.requests().first();
    QCOMPARE(request.headers.value("soapaction"), QByteArray("\"http://www.velmora.example/webserver/Search\""));
    QVERIFY2(request.body.contains("<MachineCode></MachineCode><VerifyCode>VM1014-7F3A-9C2E-5B</VerifyCode>"
                                   "<mpHeader>1391234</mpHeader>"),
             request.body.constData());
}

void TestMobileArea::serviceNotListening() {
    Lookup lk;
    // A port that was just free: nobody listens there.
    QTcpServer probe;
    // Port 0 lets the system pick a free port. Closing the probe at once leaves a port with
    // nothing listening, so the dialog's request cannot connect.
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    // This overwrites the URL that Lookup wrote, before the dialog is made and clicked.
    client::Settings::MPSearchURL.write(QStringLiteral("http://127.0.0.1:%1/webserver/MPSearch.asmx").arg(port));
    auto d = lk.dialog();
    d->RzEdt_MP->setText(QStringLiteral("1391234"));
    d->RzBitBtn1->click();
    // The memo has exactly two lines: the unreachable text, then a reason whose wording is not
    // compared.
    const QStringList lines = d->RzMemo1->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), client::TFm_MobileArea::UnreachableText);
    QVERIFY2(!lines.last().isEmpty(), "the reason follows");
    // The dialog is shown and exposed before the screenshot so that shoot captures a painted
    // window.
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    shoot(d.get(), QStringLiteral("mobile-area-unreachable"));

    // The table still answers first, without the service.
    d->RzEdt_MP->setText(QStringLiteral("1381234"));
    d->RzBitBtn1->click();
    QCOMPARE(d->RzMemo1->toPlainText(), QStringLiteral("所在地区：北京\n卡 类 型：全球通"));
}

// A quote in the prefix must neither break the table lookup nor change the table. The service then
// gets the prefix as it stands, together with the verify code taken from settings.
void TestMobileArea::quoteInPrefix() {
    Lookup lk;
    lk.answer({200, {}, searchAnswer("x"), 0, false, -1, 0});
    // Written after the fixture was built; the request body shows this value, not a default.
    client::Settings::MPSearchVerifyCode.write(QStringLiteral("another-code"));
    auto d = lk.dialog();
    d->RzEdt_MP->setText(QStringLiteral("13'8"));
    d->RzBitBtn1->click();
    QCOMPARE(d->RzMemo1->toPlainText(), QStringLiteral("x"));
    QCOMPARE(lk.http.requests().size(), 1);
    QVERIFY(lk.http.requests().first().body.contains("<VerifyCode>another-code</VerifyCode><mpHeader>13'8</mpHeader>"));
    // The table still holds its one row after the quoted prefix went through the table lookup.
    QCOMPARE(lk.fx.dump(QStringLiteral("select count(*) from MobileArea")), QStringLiteral("1"));
}

// With the table gone, the lookup throws DbError instead of falling back to the service, and
// ShowMobileAreaFor throws as well without leaving a dialog behind.
void TestMobileArea::databaseErrorGoesUp() {
    Lookup lk;
    QVERIFY(lk.fx.exec(QStringLiteral("drop table MobileArea")));
    auto d = lk.dialog();
    d->RzEdt_MP->setText(QStringLiteral("1381234"));
    // Called directly rather than through click(), so the exception reaches
    // QVERIFY_THROWS_EXCEPTION.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, d->RzBitBtn1Click());
    QVERIFY(lk.http.requests().isEmpty());
    // Destroying the first dialog means the check after ShowMobileAreaFor sees only what that call
    // left behind.
    d.reset();

    QVERIFY_THROWS_EXCEPTION(vm::DbError,
                             client::ShowMobileAreaFor(&lk.parent, &lk.connection, QStringLiteral("1381234")));
    QVERIFY(lk.parent.findChildren<client::TFm_MobileArea*>().isEmpty());
}

// ShowMobileArea opens with an empty edit and memo and sends nothing. ShowMobileAreaFor fills in
// the number and runs the lookup before the dialog appears.
void TestMobileArea::openedEmptyOrWithNumber() {
    Lookup lk;
    lk.answer({200, {}, searchAnswer("江苏 南京||中国移动 全球通"), 0, false, -1, 0});
    // A sentinel value, so the empty result compared after the call proves the step really ran.
    QString edit = QStringLiteral("<not shown>");
    QString memo;
    whenShown(&lk.parent, [&](client::TFm_MobileArea* d) {
        edit = d->RzEdt_MP->text();
        memo = d->RzMemo1->toPlainText();
        QCOMPARE(d->windowTitle(), QStringLiteral("手机号码归属地查询"));
        // The edit accepts seven characters, the length of a lookup prefix.
        QCOMPARE(d->RzEdt_MP->maxLength(), 7);
        d->close();
    });
    client::ShowMobileArea(&lk.parent, &lk.connection);
    QCOMPARE(edit, QString());
    QCOMPARE(memo, QString());
    QVERIFY(lk.http.requests().isEmpty());

    whenShown(&lk.parent, [&](client::TFm_MobileArea* d) {
        edit = d->RzEdt_MP->text();
        memo = d->RzMemo1->toPlainText();
        shoot(d, QStringLiteral("mobile-area"));
        d->close();
    });
    // 1371234 is not in the table, so the memo comes from the service answer, split on "||".
    client::ShowMobileAreaFor(&lk.parent, &lk.connection, QStringLiteral("1371234"));
    QCOMPARE(edit, QStringLiteral("1371234"));
    QCOMPARE(memo, QStringLiteral("江苏 南京\n中国移动 全球通"));
}

QTEST_MAIN(TestMobileArea)
#include "TestMobileArea.moc"
