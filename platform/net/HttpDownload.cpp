/*
 * Runs one HTTP or HTTPS GET at a time inside get(), which spins a local event loop until the
 * reply finishes and then reports the outcome through its return value, errorString() and data().
 * The reply is held in m_reply only for that time, which is what isRunning() and abort() look at.
 * Signals follow the order started on the first progress report, progress, then finished once the
 * reply is settled.
 */
#include "platform/net/HttpDownload.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vm {

HttpDownload::HttpDownload(QObject* parent) : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

HttpDownload::~HttpDownload() {
    abort();
}

bool HttpDownload::get(const QUrl& url) {
    m_data.clear();
    m_error.clear();
    m_aborted = false;
    if (m_reply) {
        m_error = QStringLiteral("已有下载在进行");
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https")) {
        m_error = QStringLiteral("不支持的下载地址: %1").arg(url.toString());
        return false;
    }

    QNetworkRequest request(url);
    // Qt follows redirects under this policy except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A silent transfer longer than m_timeout is aborted by Qt and ends with
    // OperationCanceledError, which the error chain below reads as a timeout.
    request.setTransferTimeout(m_timeout);
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;

    bool begun = false;
    QString refused;
    QEventLoop loop;
    // The lambdas hold the locals by reference; with the loop as context they are disconnected
    // when it is destroyed at the end of get(). begun makes started fire once.
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (!begun) {
            begun = true;
            emit started(total);
        }
        emit progress(received, total);
    });
    connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        // Qt keeps to http and https itself; say so here as well, so no other scheme is ever followed.
        const QString s = target.scheme().toLower();
        if (s != u"http" && s != u"https") {
            refused = QStringLiteral("不支持的转向地址: %1").arg(target.toString());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QNetworkReply::NetworkError error = reply->error();
    // Causes are chosen in this order: a refused redirect, a cancel not asked for (the timeout),
    // abort(), an HTTP status other than 200 (0 when no response came), then any other network
    // error.
    if (!refused.isEmpty())
        m_error = refused;
    else if (error == QNetworkReply::OperationCanceledError && !m_aborted)
        m_error = QStringLiteral("%1 秒内没有收到数据").arg(m_timeout / 1000.0);
    else if (m_aborted)
        m_error = QStringLiteral("下载已取消");
    else if (status != 0 && status != 200)
        m_error = QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
    else if (error != QNetworkReply::NoError)
        m_error = reply->errorString();
    else
        m_data = reply->readAll();
    // Cleared before finished is emitted, so handlers already see isRunning() false.
    m_reply = nullptr;
    reply->deleteLater();
    emit finished();
    if (!m_error.isEmpty())
        m_data.clear();
    return m_error.isEmpty();
}

void HttpDownload::abort() {
    if (m_reply) {
        // Set before aborting so get() tells this cancel from a timeout.
        m_aborted = true;
        m_reply->abort();
    }
}

} // namespace vm
