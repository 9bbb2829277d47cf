#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace vm {

// An HTTP or HTTPS GET into memory. get() waits in a local event loop, so windows repaint and their buttons work
// while the body arrives (a button may call abort()). Redirects are followed unless they lead from https to http.
class HttpDownload : public QObject {
    Q_OBJECT
public:
    explicit HttpDownload(QObject* parent = nullptr);
    ~HttpDownload() override;

    // Longest wait for any data: a peer that falls silent this long fails the download.
    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }

    // True when the whole body arrived with status 200; data() then holds it. Other schemes than http and https
    // fail without a request.
    bool get(const QUrl& url);

    const QByteArray& data() const { return m_data; }
    const QString& errorString() const { return m_error; }
    bool wasAborted() const { return m_aborted; }
    bool isRunning() const { return !m_reply.isNull(); }

public slots:
    // Ends a running get(), which then returns false with wasAborted() true.
    void abort();

signals:
    // total is -1 while the length is unknown.
    void started(qint64 total);
    void progress(qint64 received, qint64 total);
    void finished();

private:
    QNetworkAccessManager* m_manager;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    QString m_error;
    int m_timeout = 30000;
    bool m_aborted = false;
};

} // namespace vm
