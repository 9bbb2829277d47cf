/*
 * Tests SoapClient against a FakeHttpServer that records each request and replies with a canned
 * Response for a path. requestAsReceived inspects the HTTP request the client builds, down to the
 * namespaces and text of its parameters. answers feeds envelopes of several shapes and checks the
 * value extracted for a named element. failures and unreachable require ok false, no values and a
 * non-empty error in every case, plus an answered flag that tells a reply from the service itself
 * apart from anything else.
 */
#include "platform/net/SoapClient.h"
#include "tests/support/FakeHttpServer.h"

#include <QTcpServer>
#include <QTest>
#include <QXmlStreamReader>

using vm::SoapClient;
using vm::test::FakeHttpServer;

namespace {

// The namespace handed to every SoapClient. The SOAPAction header and the operation's namespace
// are both checked against it.
const QString ns = QStringLiteral("http://www.velmora.example/webserver/");

// Wraps inner in an envelope and body under the soap prefix; an empty inner gives a body with no
// content.
QByteArray answerEnvelope(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>" +
           inner + "</soap:Body></soap:Envelope>";
}

// The children of the operation element as name=value, with the operation's own namespace first.
QStringList readOperation(const QByteArray& body, QString* operation) {
    QStringList out;
    QXmlStreamReader xml(body);
    // depth counts the open elements: 1 is the envelope, 2 the body, 3 the operation and 4 its
    // parameters. Deeper elements inside a parameter are never reached as depth 5, because
    // readElementText consumes the whole parameter.
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 3) {
                *operation = xml.namespaceUri().toString() + u'|' + xml.name().toString();
            } else if (depth == 4) {
                const QString name = xml.name().toString();
                const QString uri = xml.namespaceUri().toString();
                // Each entry is namespace|name=text, so a parameter in the wrong namespace or with
                // changed text fails the list comparison. readElementText also consumes the end
                // element, which is why depth is lowered right here.
                out << uri + u'|' + name + u'=' + xml.readElementText();
                --depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    // A parse error becomes one more entry instead of being dropped, so the comparison fails and
    // shows the message.
    if (xml.hasError())
        out << QStringLiteral("error: ") + xml.errorString();
    return out;
}

} // namespace

class TestSoapClient : public QObject {
    Q_OBJECT
private slots:
    void requestAsReceived();
    void answers_data();
    void answers();
    void failures_data();
    void failures();
    void unreachable_data();
    void unreachable();
};

// One call with a plain value, an empty value and a value holding XML special characters, quotes
// and Chinese.
void TestSoapClient::requestAsReceived() {
    FakeHttpServer http;
    QVERIFY(http.isListening());
    http.answer("/webserver/svc.asmx",
                answerEnvelope("<OpResponse xmlns=\"" + ns.toUtf8() + "\"><R>1</R></OpResponse>"));
    SoapClient soap(http.url(QStringLiteral("/webserver/svc.asmx")), ns);
    const SoapClient::Result r = soap.call(QStringLiteral("Op"),
                                           {{QStringLiteral("ProductID"), QStringLiteral("1014")},
                                            {QStringLiteral("MachineCode"), QString()},
                                            {QStringLiteral("mpHeader"), QStringLiteral("<a&b>\"'中文")}},
                                           {QStringLiteral("R")});
    QVERIFY2(r.ok, qPrintable(r.error));

    // Exactly one request was made, so there were no retries or preliminary requests.
    QCOMPARE(http.requests().size(), 1);
    const FakeHttpServer::Request& req = http.requests().first();
    QCOMPARE(req.method, QByteArray("POST"));
    QCOMPARE(req.path, QByteArray("/webserver/svc.asmx"));
    // The recorded header names are looked up in lower case.
    QCOMPARE(req.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    // The action is the namespace followed by the operation name, enclosed in double quotes.
    QCOMPARE(req.headers.value("soapaction"), QByteArray("\"http://www.velmora.example/webserver/Op\""));
    QVERIFY(req.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The raw body must hold the escaped form. The reader below must then decode it back to the
    // original, quotes included.
    QVERIFY2(req.body.contains("&lt;a&amp;b&gt;"), req.body.constData());
    QVERIFY2(req.body.contains("中文"), "Chinese travels as UTF-8, not as character references");

    QString operation;
    const QStringList params = readOperation(req.body, &operation);
    // Both the operation and every parameter must resolve to ns. The empty MachineCode value must
    // still be sent as an element, giving "MachineCode=" with nothing after it.
    QCOMPARE(operation, ns + QStringLiteral("|Op"));
    QCOMPARE(params, (QStringList{ns + QStringLiteral("|ProductID=1014"), ns + QStringLiteral("|MachineCode="),
                                  ns + QStringLiteral("|mpHeader=<a&b>\"'中文")}));
}

// The element is found by its local name whatever its prefix or namespace, as the second row shows
// with a namespace unrelated to ns. CDATA and entity or character references must come back as
// plain text, and an empty element gives an empty value.
void TestSoapClient::answers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("value");

    const QByteArray soapNs = "http://schemas.xmlsoap.org/soap/envelope/";
    QTest::newRow("soap prefix") << answerEnvelope("<SearchResponse xmlns=\"" + ns.toUtf8() +
                                                   "\"><SearchResult>北京||GSM</SearchResult></SearchResponse>")
                                 << QStringLiteral("北京||GSM");
    QTest::newRow("other prefixes") << QByteArray("<s:Envelope xmlns:s=\"" + soapNs +
                                                  "\"><s:Header/><s:Body><m:SearchResponse xmlns:m=\"urn:x\">"
                                                  "<m:SearchResult>a</m:SearchResult></m:SearchResponse>"
                                                  "</s:Body></s:Envelope>")
                                    << QStringLiteral("a");
    QTest::newRow("CDATA") << answerEnvelope("<SearchResponse><SearchResult><![CDATA[<List><FileInfo/></List>]]>"
                                             "</SearchResult></SearchResponse>")
                           << QStringLiteral("<List><FileInfo/></List>");
    QTest::newRow("entities") << answerEnvelope("<SearchResponse><SearchResult>&lt;List a=&quot;1&quot;&gt;&amp;"
                                                "&#20013;</SearchResult></SearchResponse>")
                              << QStringLiteral("<List a=\"1\">&中");
    QTest::newRow("empty element") << answerEnvelope("<SearchResponse><SearchResult/></SearchResponse>") << QString();
}

// values is keyed by the element names given as call's third argument.
void TestSoapClient::answers() {
    QFETCH(QByteArray, body);
    QFETCH(QString, value);
    FakeHttpServer http;
    http.answer("/svc", body);
    SoapClient soap(http.url(QStringLiteral("/svc")), ns);
    const SoapClient::Result r = soap.call(QStringLiteral("Search"), {}, {QStringLiteral("SearchResult")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.values.value(QStringLiteral("SearchResult")), value);
}

// A SOAP fault is reported with its faultstring both under status 500 and under 200, and counts as
// answered. Other error statuses, bodies that are not XML or not an envelope, cut XML and closes
// are not counted as answered. A valid envelope that lacks the element or has an empty body is
// counted as answered.
void TestSoapClient::failures_data() {
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<QString>("error");
    // Whether the service itself gave this answer, rather than no one or some other server.
    QTest::addColumn<bool>("answered");

    FakeHttpServer::Response fault;
    fault.status = 500;
    fault.body = answerEnvelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>校验码错误</faultstring>"
                                "</soap:Fault>");
    QTest::newRow("fault 500") << fault << QStringLiteral("SOAP Fault: 校验码错误") << true;
    fault.status = 200;
    QTest::newRow("fault 200") << fault << QStringLiteral("SOAP Fault: 校验码错误") << true;

    FakeHttpServer::Response r;
    r.status = 404;
    r.body = "<html>no</html>";
    QTest::newRow("404") << r << QStringLiteral("服务返回 HTTP 404") << false;
    r.status = 500;
    r.body = answerEnvelope("<X/>");
    QTest::newRow("500 without fault") << r << QStringLiteral("服务返回 HTTP 500") << false;
    r.status = 200;
    r.body = "Service Unavailable";
    QTest::newRow("no XML") << r << QStringLiteral("应答不是 XML") << false;
    r.body = "<html><body>hi</body></html>";
    QTest::newRow("other XML") << r << QStringLiteral("应答不是 SOAP 信封") << false;
    r.body = answerEnvelope("<SearchResponse><Other>1</Other></SearchResponse>");
    QTest::newRow("missing element") << r << QStringLiteral("应答中缺少 SearchResult") << true;
    r.body = answerEnvelope("");
    QTest::newRow("empty body") << r << QStringLiteral("应答中没有内容") << true;
    // Cutting 20 bytes removes the closing tags, so the XML is incomplete.
    r.body = answerEnvelope("<SearchResponse><SearchResult>1</SearchResult></SearchResponse>").chopped(20);
    QTest::newRow("cut XML") << r << QStringLiteral("应答不是 XML") << false;
    r.body = answerEnvelope("<SearchResponse><SearchResult>1</SearchResult></SearchResponse>");
    // The connection closes after 60 bytes of the response. The expected error is empty, and every
    // string contains the empty string, so any error text passes.
    r.closeAfterBytes = 60;
    QTest::newRow("connection closed mid-body") << r << QString() << false;
    // r is reused from the rows above, so the close is reset before silence is set.
    r.closeAfterBytes = -1;
    r.silent = true;
    QTest::newRow("silence") << r << QStringLiteral("秒内没有应答") << false;
}

// The 300 time-out keeps the silence row short; every other row ends on its own.
void TestSoapClient::failures() {
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(QString, error);
    QFETCH(bool, answered);
    FakeHttpServer http;
    http.answer("/svc", response);
    SoapClient soap(http.url(QStringLiteral("/svc")), ns);
    soap.setTimeout(300);
    const SoapClient::Result r = soap.call(QStringLiteral("Search"), {}, {QStringLiteral("SearchResult")});
    QVERIFY(!r.ok);
    QVERIFY(r.values.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QVERIFY2(r.error.contains(error), qPrintable(r.error));
    QCOMPARE(r.answered, answered);
}

// None of these endpoints reaches a service: a refused port, a name that never resolves, a scheme
// that is not HTTP, and an empty URL. answered must therefore stay false.
void TestSoapClient::unreachable_data() {
    QTest::addColumn<QString>("endpoint");
    // A port that was just free: nobody listens there.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    QTest::newRow("refused") << QStringLiteral("http://127.0.0.1:%1/svc").arg(port);
    QTest::newRow("unknown host") << QStringLiteral("http://no-such-host.invalid/svc");
    QTest::newRow("not http") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("empty") << QString();
}

// No element names are passed, so only the failure itself is checked.
void TestSoapClient::unreachable() {
    QFETCH(QString, endpoint);
    SoapClient soap(QUrl(endpoint), ns);
    soap.setTimeout(5000);
    const SoapClient::Result r = soap.call(QStringLiteral("Search"), {});
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QVERIFY(!r.answered);
}

QTEST_GUILESS_MAIN(TestSoapClient)
#include "TestSoapClient.moc"
