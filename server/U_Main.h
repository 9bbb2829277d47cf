#pragma once

#include "server/RequestLog.h"

#include <QHostAddress>
#include <QMainWindow>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSessionManager;
class QStatusBar;
class QToolButton;
class QUdpSocket;

namespace vm {
class Tray;
}

namespace server {

// The server's main window: lives in the notification area and answers the clients' "GetConn" requests.
class TFm_Main : public QMainWindow {
    Q_OBJECT
public:
    enum ServiceState { Started = 1, Paused = 2, Stopped = 3 };

    // folder: the program's folder (AppPath); tests give one of their own.
    explicit TFm_Main(const QString& folder = QString(), QWidget* parent = nullptr);

    int serviceState() const { return FServiceState; }
    // The port the listener is bound to, 0 when it is not bound.
    quint16 listenerPort() const;
    QString statusText() const;

    // Program start: the notification-area icon alone, or a minimised window where the desktop has no tray.
    void StartMinimised();
    bool hasTray() const;
    bool IsMinimised() const;
    void RestoreApplication();
    void MinimiseApplication();

    void StartService();
    void PauseService();
    void StopService();

    void HandleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);
    void HandleDatagram(const char* data, qint64 size, const QHostAddress& sender, quint16 senderPort);

    // Asks the exit question; true when the window closed.
    bool CloseOnEndSession();

    QAction* N3 = nullptr;
    QAction* N10 = nullptr;
    QAction* N9 = nullptr;
    QAction* N4 = nullptr;
    QAction* N5 = nullptr;
    QAction* N6 = nullptr;
    QAction* N12 = nullptr;
    QAction* N7 = nullptr;
    QAction* N13 = nullptr;
    QAction* N8 = nullptr;
    QMenu* PM_Tray = nullptr;
    QAction* MenuItem1 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem7 = nullptr;
    QAction* MenuItem9 = nullptr;

    QLineEdit* Edt_Server = nullptr;
    QToolButton* SBStart = nullptr;
    QToolButton* SBPause = nullptr;
    QToolButton* SBStop = nullptr;
    QCheckBox* Cbx_AutoStart = nullptr;
    QStatusBar* SB = nullptr;
    RequestLog M_Log;
    vm::Tray* TrayIcon = nullptr;

    // Ends the program as the exit command does, without the exit question (the updater is taking over).
    void EndWithoutQuestion();

Q_SIGNALS:
    // The exit question was answered Yes: the program ends.
    void exitConfirmed();

public Q_SLOTS:
    void IdUDPServer1UDPRead();
    void N10Click();
    void N12Click();
    void Cbx_AutoStartClick();
    void TrayIconDblClick();
    void CloseOnEndSession(QSessionManager& manager);
    void N13Click();
    void N8Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createServerRow(QGridLayout* layout);
    void createServicePanel(QGridLayout* layout);
    void createAutoStartRow(QGridLayout* layout);
    void createStatusBar();
    void createTrayIcon();

    QToolButton* createServiceButton(const QString& name, const QString& text, int icon);
    bool BindListener();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void AppendLog(const QString& clientIP);
    // The same line from the address's bytes as they came, when they are ASCII.
    void AppendLog(QByteArrayView clientIP);
    QByteArray m_logClientBytes;
    QString m_logClient;
    // The log line's date and time, formatted once a second: a flood asks for it thousands of times a second.
    const QString& LogStamp();
    qint64 m_stampSecond = -1;
    QString m_stamp;

    // What every request is answered with, made again only when the settings were parsed again or the service state
    // changed: the client port, the bare answer, and the record with its address field left to each request.
    struct Answer {
        int settingsVersion = -1;
        bool started = false;
        bool clientPortOk = false;
        quint16 clientPort = 0;
        QByteArray bare;
        QByteArray record;
    };
    const Answer& CurrentAnswer();
    Answer m_answer;
    QByteArray m_receiveBuffer;

    int FServiceState = Started;
    bool FShown = false;
    bool m_endWithoutQuestion = false;
    QUdpSocket* IdUDPServer1 = nullptr;
    QUdpSocket* CUDP = nullptr;
    QLabel* FStatePanel = nullptr;
};

} // namespace server
