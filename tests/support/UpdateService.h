/*
 * Builds the XML a test's fake update service returns. listText writes an UpdateList of FileInfo
 * elements, and serviceAnswer wraps that text in a SOAP envelope as the character data of an
 * UpdateList element in the service namespace, next to a result code of "0".
 */
#pragma once

#include "shared/U_OnlineUpdate.h"

#include <QList>
#include <QString>
#include <QXmlStreamWriter>

// What the update service answers (the files an update offers), for tests of the online update.
namespace vm::test {

struct OfferedFile {
    QString fileName;
    // A null date leaves out the UpdateDate element, while an empty but non-null date writes an
    // empty element.
    QString updateDate; // null: no UpdateDate element
    QString downAddress;
    QString description = QStringLiteral("说明");
};

// The list text the service sends inside UpdateList.
inline QString listText(const QList<OfferedFile>& files, const QString& extra = QString()) {
    QString text;
    QXmlStreamWriter xml(&text);
    xml.writeStartElement(QStringLiteral("UpdateList"));
    for (const OfferedFile& f : files) {
        xml.writeStartElement(QStringLiteral("FileInfo"));
        xml.writeTextElement(QStringLiteral("FileName"), f.fileName);
        xml.writeTextElement(QStringLiteral("Description"), f.description);
        if (!f.updateDate.isNull())
            xml.writeTextElement(QStringLiteral("UpdateDate"), f.updateDate);
        xml.writeTextElement(QStringLiteral("DownAddress"), f.downAddress);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // extra is raw markup placed in front of the first FileInfo, so unlike the written elements it
    // is not escaped.
    if (!extra.isEmpty())
        text.insert(text.indexOf(QStringLiteral("<FileInfo>")), extra);
    return text;
}

// The service's answer: the list travels as escaped text.
inline QByteArray serviceAnswer(const QString& list) {
    QByteArray body;
    QXmlStreamWriter xml(&body);
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    xml.writeStartDocument();
    xml.writeNamespace(soap, QStringLiteral("soap"));
    xml.writeStartElement(soap, QStringLiteral("Envelope"));
    xml.writeStartElement(soap, QStringLiteral("Body"));
    xml.writeDefaultNamespace(TFm_OnlineUpdate::ServiceNamespace);
    xml.writeStartElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("GetUpdateListResponse"));
    xml.writeTextElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("GetUpdateListResult"),
                         QStringLiteral("0"));
    // writeTextElement escapes the list markup, so the client must parse it a second time after
    // reading the envelope. writeEndDocument then closes the response, Body and Envelope elements.
    xml.writeTextElement(TFm_OnlineUpdate::ServiceNamespace, QStringLiteral("UpdateList"), list);
    xml.writeEndDocument();
    return body;
}

} // namespace vm::test
