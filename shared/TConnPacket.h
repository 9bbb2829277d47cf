#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The one datagram of the connection exchange: two length-prefixed GBK texts back to back, 357 bytes.
// Bytes 0-100: ClientIP (length byte + 100), bytes 101-356: Payload (length byte + 255); unused bytes are zero.
struct TConnPacket {
    static constexpr int Size = 357;
    static constexpr int ClientIPMax = 100;
    static constexpr int PayloadMax = 255;
    static constexpr int PayloadOffset = 1 + ClientIPMax;

    QString ClientIP;
    QString Payload;

    // The texts as they travel: GBK, cut to their field without splitting a character.
    QByteArray clientIPBytes() const;
    QByteArray payloadBytes() const;

    // The 357 bytes of the record.
    QByteArray toBytes() const;
    // Puts another ClientIP field (bytes already cut to the field) into a record made by toBytes: an answer made once
    // is given each request's address this way.
    static void setClientIPField(QByteArray& record, QByteArrayView field);

    // Reads a datagram as a zero-filled record: bytes beyond 357 are ignored, missing bytes count as zero, and a
    // length byte larger than its field is taken as the field's size.
    static TConnPacket fromDatagram(const QByteArray& datagram);
};
