#pragma once

#include <QCoreApplication>
#include <QHostAddress>
#include <QUdpSocket>

#include <atomic>

namespace vm::test {

// A UDP port on 127.0.0.1 that nothing is bound to now, for a test to write into the settings before the program
// binds it. Taken below the kernel's range of ephemeral ports (32768 and up): a port there can be handed to any
// socket on the machine that binds port 0 (every test's request socket, other suites running at the same time)
// between this probe and the program's bind, and the program's answer is then lost. Processes start their search
// at different places, so parallel tests do not probe the same ports.
inline quint16 freeUdpPort() {
    constexpr int First = 20000;
    constexpr int Count = 12000;
    static std::atomic<int> next{int((QCoreApplication::applicationPid() * 257) % Count)};
    for (int tries = 0; tries < Count; ++tries) {
        const quint16 port = quint16(First + (next++ % Count));
        QUdpSocket probe; // on every address, as the programs listen
        if (probe.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
            return port;
    }
    return 0;
}

} // namespace vm::test
