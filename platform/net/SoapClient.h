#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace vm {

// One SOAP 1.1 call, document/literal, UTF-8. The call blocks the caller until the answer, an error or the
// time-out; window input is held back meanwhile, other events (repaints, timers, sockets) run.
class SoapClient {
public:
    using Parameters = QList<QPair<QString, QString>>;

    struct Result {
        bool ok = false;
        // Why the call failed: no connection, time-out, HTTP status, Fault, no XML, missing element.
        QString error;
        // The service itself answered (a Fault or a response it sent), so a failure is its own word on the call
        // and not a missing connection, a time-out, a cut answer or some other server's page.
        bool answered = false;
        // The texts of the response element's children, by local name.
        QHash<QString, QString> values;
    };

    // ns is the service's XML namespace; the SOAPAction of an operation is ns followed by its name.
    SoapClient(QUrl endpoint, QString ns);

    void setTimeout(int milliseconds) { m_timeout = milliseconds; }
    int timeout() const { return m_timeout; }
    const QUrl& endpoint() const { return m_endpoint; }

    // Sends <operation xmlns="ns"> with the parameters in their order. Each name in expected must come back as a
    // child of the response element, else the call fails.
    Result call(const QString& operation, const Parameters& parameters,
                const QStringList& expected = QStringList()) const;

    // The request body call() sends.
    QByteArray envelope(const QString& operation, const Parameters& parameters) const;
    // Reads an answer body: the Fault's text, or the response element's children.
    static Result parseResponse(const QByteArray& body, const QStringList& expected);

private:
    QUrl m_endpoint;
    QString m_namespace;
    int m_timeout = 30000;
};

} // namespace vm
