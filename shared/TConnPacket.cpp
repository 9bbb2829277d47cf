/*
 * Encodes and decodes the fixed record. Each field is a length byte and GBK text, cut by
 * vm::cutGbk to the field's maximum. toBytes starts from an all-zero record and writes both
 * fields. fromDatagram first cuts or pads the datagram to Size, then reads each field with its
 * length clamped.
 */
#include "shared/TConnPacket.h"

#include "platform/text/Gbk.h"

#include <algorithm>

namespace {

// The length byte, the text, and zeros to the end of the field.
void writeField(QByteArray& record, int offset, int maxLength, QByteArrayView text) {
    char* field = record.data() + offset;
    field[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), field + 1);
    // Clears the rest of the field, so a shorter address put over a longer one by setClientIPField
    // leaves no old bytes: a 9-byte address clears bytes 10 to 100.
    std::fill(field + 1 + text.size(), field + 1 + maxLength, '\0');
}

QString readField(const QByteArray& record, int offset, int maxLength) {
    // A length byte of 200 in the ClientIP field reads only 100 bytes.
    const int length = std::min<int>(static_cast<unsigned char>(record[offset]), maxLength);
    return vm::fromGbk(record.mid(offset + 1, length));
}

} // namespace

QByteArray TConnPacket::clientIPBytes() const {
    return vm::cutGbk(vm::toGbk(ClientIP), ClientIPMax);
}

QByteArray TConnPacket::payloadBytes() const {
    return vm::cutGbk(vm::toGbk(Payload), PayloadMax);
}

QByteArray TConnPacket::toBytes() const {
    QByteArray record(Size, '\0');
    writeField(record, 0, ClientIPMax, clientIPBytes());
    writeField(record, PayloadOffset, PayloadMax, payloadBytes());
    return record;
}

void TConnPacket::setClientIPField(QByteArray& record, QByteArrayView field) {
    writeField(record, 0, ClientIPMax, field);
}

TConnPacket TConnPacket::fromDatagram(const QByteArray& datagram) {
    QByteArray record = datagram.left(Size);
    // A 10-byte datagram gets 347 zeros, so the Payload length byte at 101 is zero and Payload
    // comes back empty.
    record.append(Size - record.size(), '\0');
    TConnPacket packet;
    packet.ClientIP = readField(record, 0, ClientIPMax);
    packet.Payload = readField(record, PayloadOffset, PayloadMax);
    return packet;
}
