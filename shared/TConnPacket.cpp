#include "shared/TConnPacket.h"

#include "platform/text/Gbk.h"

#include <algorithm>

namespace {

void writeField(QByteArray& record, int offset, const QByteArray& text) {
    record[offset] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), record.begin() + offset + 1);
}

QString readField(const QByteArray& record, int offset, int maxLength) {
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
    writeField(record, 0, clientIPBytes());
    writeField(record, PayloadOffset, payloadBytes());
    return record;
}

TConnPacket TConnPacket::fromDatagram(const QByteArray& datagram) {
    QByteArray record = datagram.left(Size);
    record.append(Size - record.size(), '\0');
    TConnPacket packet;
    packet.ClientIP = readField(record, 0, ClientIPMax);
    packet.Payload = readField(record, PayloadOffset, PayloadMax);
    return packet;
}
