/*
 * Exercises HttpDownload against a local FakeHttpServer: a chunked body with started and progress
 * signals, a followed redirect, failures by status, truncation, silence and a redirect to another
 * scheme, addresses refused before any request, and an abort from a progress handler. get() is
 * used as a blocking call that returns success, after which data(), errorString() and wasAborted()
 * report the outcome.
 */
#include "platform/net/HttpDownload.h"
#include "tests/support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTest>

using vm::HttpDownload;
using vm::test::FakeHttpServer;

class TestHttpDownload : public QObject {
    Q_OBJECT
private slots:
    void bodyWithProgress();
    void redirectFollowed();
    void failures_data();
    void failures();
    void refusedWithoutRequest_data();
    void refusedWithoutRequest();
    void abortWhileArriving();
};

void TestHttpDownload::bodyWithProgress() {
    FakeHttpServer http;
    FakeHttpServer::Response r;
    // 100003 bytes in 2000-byte chunks is 50 full chunks and a last one of 3 bytes, so the end of
    // a partial chunk must arrive too.
    r.body = QByteArray(100000, 'x') + "end";
    r.chunkBytes = 2000;
    http.answer("/f.bin", r);

    HttpDownload download;
    QSignalSpy started(&download, &HttpDownload::started);
    QSignalSpy progress(&download, &HttpDownload::progress);
    QSignalSpy finished(&download, &HttpDownload::finished);
    QVERIFY2(download.get(http.url(QStringLiteral("/f.bin"))), qPrintable(download.errorString()));
    QCOMPARE(download.data(), r.body);
    QCOMPARE(started.size(), 1);
    // started carries the total size, here the full 100003.
    QCOMPARE(started.first().at(0).toLongLong(), qint64(r.body.size()));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toLongLong(), qint64(r.body.size()));
    QCOMPARE(progress.last().at(1).toLongLong(), qint64(r.body.size()));
    // The received count never goes down between progress signals.
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i).at(0).toLongLong() >= progress.at(i - 1).at(0).toLongLong());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(http.requests().first().method, QByteArray("GET"));
}

void TestHttpDownload::redirectFollowed() {
    FakeHttpServer http;
    FakeHttpServer::Response moved;
    moved.status = 302;
    // Location points back at the same server, so both /old and /real are requested, giving two
    // recorded requests.
    moved.headers = {{"Location", http.url(QStringLiteral("/real")).toEncoded()}};
    http.answer("/old", moved);
    http.answer("/real", "content", "application/octet-stream");
    HttpDownload download;
    QVERIFY2(download.get(http.url(QStringLiteral("/old"))), qPrintable(download.errorString()));
    QCOMPARE(download.data(), QByteArray("content"));
    QCOMPARE(http.requests().size(), 2);
}

void TestHttpDownload::failures_data() {
    QTest::addColumn<FakeHttpServer::Response>("response");
    QTest::addColumn<QString>("error");

    // r is reused across rows and each row changes only some fields, so earlier settings carry on:
    // "500" still has the body "gone".
    FakeHttpServer::Response r;
    r.status = 404;
    r.body = "gone";
    QTest::newRow("404") << r << QStringLiteral("HTTP 404 Not Found");
    r.status = 500;
    QTest::newRow("500") << r << QStringLiteral("HTTP 500");
    r.status = 200;
    r.body = QByteArray(5000, 'y');
    r.closeAfterBytes = 1000;
    // An empty expected string is contained in any message, so only a failure with a non-empty
    // message is required.
    QTest::newRow("truncated body") << r << QString();
    r.closeAfterBytes = -1;
    r.silent = true;
    // With the 300 ms timeout set in failures(), a server that sends nothing must fail with the
    // no-data message.
    QTest::newRow("silence") << r << QStringLiteral("秒内没有收到数据");
    r.silent = false;
    r.status = 302;
    r.headers = {{"Location", "file:///etc/passwd"}};
    QTest::newRow("redirect to a file") << r << QString();
}

void TestHttpDownload::failures() {
    QFETCH(FakeHttpServer::Response, response);
    QFETCH(QString, error);
    FakeHttpServer http;
    http.answer("/f", response);
    HttpDownload download;
    // A short timeout keeps the silence case quick.
    download.setTimeout(300);
    QSignalSpy finished(&download, &HttpDownload::finished);
    QVERIFY(!download.get(http.url(QStringLiteral("/f"))));
    QVERIFY(download.data().isEmpty());
    QVERIFY(!download.errorString().isEmpty());
    QVERIFY2(download.errorString().contains(error), qPrintable(download.errorString()));
    // Failures are not reported as aborts, and finished still fires once.
    QVERIFY(!download.wasAborted());
    QCOMPARE(finished.size(), 1);
}

void TestHttpDownload::refusedWithoutRequest_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1/x");
    QTest::newRow("relative") << QStringLiteral("x.exe");
    // No server runs here, so each address must be refused by get() itself.
    QTest::newRow("empty") << QString();
}

void TestHttpDownload::refusedWithoutRequest() {
    QFETCH(QString, address);
    HttpDownload download;
    QVERIFY(!download.get(QUrl(address)));
    QVERIFY(download.errorString().startsWith(QStringLiteral("不支持的下载地址")));
    QVERIFY(download.data().isEmpty());
}

void TestHttpDownload::abortWhileArriving() {
    FakeHttpServer http;
    FakeHttpServer::Response r;
    r.body = QByteArray(200000, 'z');
    r.chunkBytes = 1000;
    http.answer("/big", r);
    HttpDownload download;
    const QMetaObject::Connection stopper =
        connect(&download, &HttpDownload::progress, &download, [&](qint64 received, qint64) {
            if (received > 0)
                download.abort();
        });
    QVERIFY(!download.get(http.url(QStringLiteral("/big"))));
    QVERIFY(download.wasAborted());
    QVERIFY(download.data().isEmpty());
    QCOMPARE(download.errorString(), QStringLiteral("下载已取消"));
    QVERIFY(!download.isRunning());

    // The object serves the next download.
    disconnect(stopper);
    http.answer("/small", "ok", "text/plain");
    QVERIFY2(download.get(http.url(QStringLiteral("/small"))), qPrintable(download.errorString()));
    QCOMPARE(download.data(), QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestHttpDownload)
#include "TestHttpDownload.moc"
