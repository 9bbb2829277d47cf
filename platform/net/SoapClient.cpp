/*
 * Makes a blocking SOAP call over HTTP or HTTPS. envelope writes the request, and call posts it
 * through its own network manager while a local event loop waits for the reply or a single-shot
 * timer. parseResponse walks Envelope, then Body, then the first element in Body. That element is
 * either a Fault, turned into one message, or the response element, whose child texts become
 * values. call then weighs time-out, HTTP status and network error against what parsing found.
 */
#include "platform/net/SoapClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace vm {

namespace {

const QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Moves the reader to the next child element of the current one; false at its end.
bool nextChild(QXmlStreamReader& xml) {
    return xml.readNextStartElement();
}

QString faultText(QXmlStreamReader& xml) {
    QString code;
    QString text;
    // Only faultstring and faultcode are read, by local name so any prefix matches. With no
    // faultstring the code is used instead, e.g. "SOAP Fault: soap:Server".
    while (nextChild(xml)) {
        if (xml.name() == u"faultstring")
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (xml.name() == u"faultcode")
            code = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        else
            xml.skipCurrentElement();
    }
    if (text.isEmpty())
        text = code;
    return QStringLiteral("SOAP Fault: %1").arg(text.trimmed());
}

} // namespace

SoapClient::SoapClient(QUrl endpoint, QString ns) : m_endpoint(std::move(endpoint)), m_namespace(std::move(ns)) {}

QByteArray SoapClient::envelope(const QString& operation, const Parameters& parameters) const {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument();
    xml.writeNamespace(envelopeNs, QStringLiteral("soap"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    xml.writeStartElement(envelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(envelopeNs, QStringLiteral("Body"));
    // The service namespace becomes the default on the operation element, so the operation and its
    // parameters carry no prefix.
    xml.writeDefaultNamespace(m_namespace);
    xml.writeStartElement(m_namespace, operation);
    // writeTextElement escapes each value; repeated names are written as given, in list order.
    for (const auto& [name, value] : parameters)
        xml.writeTextElement(m_namespace, name, value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return body;
}

SoapClient::Result SoapClient::parseResponse(const QByteArray& body, const QStringList& expected) {
    Result result;
    QXmlStreamReader xml(body);
    // Only the local name is checked, so any prefix or namespace on Envelope passes.
    if (!xml.readNextStartElement() || xml.name() != u"Envelope") {
        result.error = xml.hasError() ? QStringLiteral("应答不是 XML: %1").arg(xml.errorString())
                                      : QStringLiteral("应答不是 SOAP 信封");
        return result;
    }
    bool inBody = false;
    // Elements before Body, such as a Header, are skipped whole.
    while (nextChild(xml)) {
        if (xml.name() == u"Body") {
            inBody = true;
            break;
        }
        xml.skipCurrentElement();
    }
    if (!inBody || !nextChild(xml)) {
        if (xml.hasError()) {
            result.error = QStringLiteral("应答不是 XML: %1").arg(xml.errorString());
        } else {
            result.error = QStringLiteral("应答中没有内容");
            // An empty Body still counts as the service answering; a missing Body does not.
            result.answered = inBody;
        }
        return result;
    }
    if (xml.name() == u"Fault") {
        result.error = faultText(xml);
        result.answered = true;
        return result;
    }
    while (nextChild(xml)) {
        const QString name = xml.name().toString();
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        // For a repeated child name only the first text is kept, and text from nested elements is
        // included.
        if (!result.values.contains(name))
            result.values.insert(name, text);
    }
    // The rest of the document must be well formed too: a cut answer is no answer.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        // Values are cleared so a failed result never carries partial data.
        result.values.clear();
        result.error = QStringLiteral("应答不是 XML: %1").arg(xml.errorString());
        return result;
    }
    result.answered = true;
    // expected is checked only after the whole document proved well formed, and one missing name
    // fails the call.
    for (const QString& name : expected) {
        if (!result.values.contains(name)) {
            result.values.clear();
            result.error = QStringLiteral("应答中缺少 %1").arg(name);
            return result;
        }
    }
    result.ok = true;
    return result;
}

SoapClient::Result SoapClient::call(const QString& operation, const Parameters& parameters,
                                    const QStringList& expected) const {
    Result result;
    const QString scheme = m_endpoint.scheme().toLower();
    if (!m_endpoint.isValid() || (scheme != u"http" && scheme != u"https")) {
        result.error = QStringLiteral("不支持的服务地址: %1").arg(m_endpoint.toString());
        return result;
    }

    QNetworkAccessManager manager;
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + (m_namespace + operation).toUtf8() + '"');
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = manager.post(request, envelope(operation, parameters));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // On time-out the reply is aborted, which emits finished and ends the loop; timedOut tells
    // this abort apart from other errors.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeout);
    // A reply that has already finished would never signal the loop again, so exec is skipped for
    // it.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Everything needed is read before deleteLater, since the reply is not touched afterwards.
    const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorString = reply->errorString();
    reply->deleteLater();

    if (timedOut) {
        // The time-out is shown in seconds, e.g. 2500 ms as 2.5.
        result.error = QStringLiteral("%1 秒内没有应答").arg(m_timeout / 1000.0);
        return result;
    }
    // Status 0 means no HTTP response arrived, e.g. a refused connection or an unknown host, so
    // the network error text is used.
    if (status == 0) {
        result.error = errorString;
        return result;
    }
    Result parsed = parseResponse(body, expected);
    if (status != 200) {
        // A Fault comes with status 500: its text says more than the status.
        const bool fault = parsed.answered && parsed.error.startsWith(QLatin1String("SOAP Fault"));
        result.error = fault ? parsed.error : QStringLiteral("服务返回 HTTP %1").arg(status);
        result.answered = fault;
        return result;
    }
    // A 200 answer that parsed fine but whose transfer reported an error is not trusted; a parse
    // failure keeps its own message instead.
    if (error != QNetworkReply::NoError && parsed.ok) {
        result.error = errorString;
        return result;
    }
    return parsed;
}

} // namespace vm
