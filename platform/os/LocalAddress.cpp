/*
 * Walks the interfaces in the order Qt lists them, skips any that is down, not running or
 * loopback, and returns the first IPv4 address found, so the result follows that order.
 */
#include "platform/os/LocalAddress.h"

#include <QNetworkInterface>

namespace vm {

QString firstLocalIPv4() {
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
                return ip.toString();
        }
    }
    return {};
}

} // namespace vm
