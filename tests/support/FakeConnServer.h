#pragma once

#include "tests/support/FreePort.h"

#include <QByteArray>
#include <QHostAddress>
#include <QThread>
#include <QUdpSocket>

#include <atomic>
#include <memory>
#include <semaphore>

// A scripted connection server on 127.0.0.1 in a thread of its own (the client blocks while it waits for the
// bare answer). It takes one request and answers as told: the bare answer to the sender, then a datagram of
// the given bytes to the client's listener port.
class FakeConnServer {
public:
    struct Script {
        bool sendBare = false;
        QByteArray bare;
        bool sendRecord = false;
        QByteArray record;
    };

    FakeConnServer(quint16 serverPort, quint16 clientPort, Script script)
        : m_serverPort(serverPort), m_clientPort(clientPort), m_script(std::move(script)) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        m_ready.acquire();
    }
    ~FakeConnServer() {
        m_stop = true;
        m_thread->wait();
    }

    // The request as it arrived; empty when none came.
    QByteArray request() {
        m_thread->wait();
        return m_request;
    }

    // A UDP port that nothing is bound to right now.
    static quint16 freePort() { return vm::test::freeUdpPort(); }

private:
    void run() {
        QUdpSocket socket;
        const bool bound = socket.bind(QHostAddress::LocalHost, m_serverPort);
        m_ready.release();
        if (!bound)
            return;
        for (int waited = 0; waited < 10000 && !m_stop; waited += 100) {
            if (!socket.waitForReadyRead(100))
                continue;
            QHostAddress sender;
            quint16 senderPort = 0;
            m_request.resize(int(socket.pendingDatagramSize()));
            socket.readDatagram(m_request.data(), m_request.size(), &sender, &senderPort);
            if (m_script.sendBare)
                socket.writeDatagram(m_script.bare, sender, senderPort);
            if (m_script.sendRecord)
                socket.writeDatagram(m_script.record, QHostAddress::LocalHost, m_clientPort);
            return;
        }
    }

    quint16 m_serverPort;
    quint16 m_clientPort;
    Script m_script;
    std::unique_ptr<QThread> m_thread;
    std::binary_semaphore m_ready{0};
    std::atomic_bool m_stop{false};
    QByteArray m_request;
};
