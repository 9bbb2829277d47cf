/*
 * The server's main window answers clients' UDP "GetConn" requests with the database connection
 * string, shows the service state, keeps a log of served clients and a tray icon. Datagrams on the
 * listener port are read in batches and go to HandleDatagram. It reuses a cached answer made from
 * the settings and the service state, sends the bare payload to the sender's port, then the full
 * record to the client port, and logs the client. StartService, PauseService and StopService set
 * that state: a client of a server that is not started receives "0" instead of the string. The
 * constructor builds the UI, sets AppPath and calls FormCreate, which binds the listener. FormShow
 * runs once, on the first show that is not minimised.
 */
#include "server/U_Main.h"

#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "platform/text/Convert.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Centring.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tray.h"
#include "server/ServerLog.h"
#include "server/Settings.h"
#include "server/U_Common.h"
#include "server/U_DBConfig.h"
#include "server/U_Log.h"
#include "server/U_Set.h"
#include "shared/ExtractUpdater.h"
#include "shared/HelpFile.h"
#include "shared/TConnPacket.h"
#include "shared/U_About.h"
#include "shared/U_OnlineUpdate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkDatagram>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

#include <algorithm>

namespace server {

namespace {

const QString SupportURL = QStringLiteral("https://www.velmora.example/support");
// Datagrams larger than the listener's buffer are dropped unanswered.
constexpr qint64 ReceiveBufferSize = 8192;
// At most this many datagrams are handled per readyRead signal.
constexpr int DatagramBatch = 64;

QAction* addItem(QMenu* menu, const QString& name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

// A port setting as a number; false when it is no integer or outside the port range.
bool toPort(const QString& text, quint16& port) {
    // For example, "8080" gives 8080 and true, while "70000" and "-1" give false. Text that is not
    // a number makes vm::toInt throw, which also gives false. On false, port is left untouched.
    try {
        const int value = vm::toInt(text);
        if (value < 0 || value > 65535)
            return false;
        port = static_cast<quint16>(value);
        return true;
    } catch (const vm::ConvertError&) {
        return false;
    }
}

// Control characters in a client's text would forge extra log lines.
QString printable(QString text) {
    // Each character below a space, and DEL, becomes '?': "a\nb" is logged as "a?b".
    for (QChar& c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('?');
    }
    return text;
}

// The window's picture and the tray icon: a small server tower with a lit lamp.
QPixmap ServerPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing works in a 64-unit square scaled to size, so ServerPicture(32) is the same
    // picture at half scale.
    painter.scale(size / 64.0, size / 64.0);
    QLinearGradient body(0, 0, 64, 0);
    body.setColorAt(0, QColor(0x4a, 0x5d, 0x7e));
    body.setColorAt(1, QColor(0x2c, 0x3a, 0x52));
    painter.setPen(QPen(QColor(0x1c, 0x26, 0x36), 2));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(14, 4, 36, 56), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0xd2, 0xe0));
    for (int y : {12, 22, 32})
        painter.drawRoundedRect(QRectF(20, y, 24, 5), 1.5, 1.5);
    painter.setBrush(QColor(0x3c, 0xd0, 0x5a));
    painter.drawEllipse(QPointF(24, 50), 3.5, 3.5);
    painter.setBrush(QColor(0xf0, 0xb4, 0x28));
    painter.drawEllipse(QPointF(34, 50), 3.5, 3.5);
    return pixmap;
}

} // namespace

TFm_Main::TFm_Main(const QString& folder, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Fm_Main"));
    setWindowTitle(ProductTitle);
    // There is no maximise button: the window has a fixed size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    createMenus();
    auto* central = new QWidget(this);
    auto* layout = new QGridLayout(central);
    layout->setContentsMargins(8, 6, 8, 2);
    layout->setVerticalSpacing(2);
    createServerRow(layout);
    createServicePanel(layout);
    createAutoStartRow(layout);
    setCentralWidget(central);
    createStatusBar();
    createTrayIcon();
    setWindowIcon(QIcon(ServerPicture(64)));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // The window keeps its size: 293 x 166 below the menu, or what the fonts of the desktop need.
    const QSize hint = sizeHint();
    // The menu bar's own height is added to the 166. For example, a menu bar 22 pixels high gives
    // a height of at least 188.
    setFixedSize(qMax(hint.width(), 293), qMax(hint.height(), 166 + menuBar()->sizeHint().height()));
    vm::centreOnDesktop(this);

    // IdUDPServer1 receives requests and sends the bare reply. CUDP sends only the record to the
    // client port.
    IdUDPServer1 = new QUdpSocket(this);
    IdUDPServer1->setObjectName(QStringLiteral("IdUDPServer1"));
    connect(IdUDPServer1, &QUdpSocket::readyRead, this, &TFm_Main::IdUDPServer1UDPRead);
    CUDP = new QUdpSocket(this);
    CUDP->setObjectName(QStringLiteral("CUDP"));

    // Must come before FormCreate: the updater is extracted into AppPath, and TightenSettingsFile
    // works on the IniPath this sets.
    SetAppPath(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    FormCreate();
}

void TFm_Main::createMenus() {
    QMenu* system = menuBar()->addMenu(QStringLiteral("系统(&S)"));
    N3 = addItem(system, QStringLiteral("N3"), QStringLiteral("数据库连接设置(&C)"));
    N10 = addItem(system, QStringLiteral("N10"), QStringLiteral("端口设置(&S)"));
    N9 = addItem(system, QStringLiteral("N9"), QStringLiteral("退出系统(&X)"));
    // Settings saved by the dialog reach the clients without a restart, because CurrentAnswer is
    // made again when SettingsVersion changes.
    connect(N3, &QAction::triggered, this, [this] { ShowDBConfigDialog(this); });
    connect(N10, &QAction::triggered, this, &TFm_Main::N10Click);
    connect(N9, &QAction::triggered, this, &QWidget::close);

    QMenu* service = menuBar()->addMenu(QStringLiteral("服务(&S)"));
    N4 = addItem(service, QStringLiteral("N4"), QStringLiteral("启动服务(&S)"));
    N5 = addItem(service, QStringLiteral("N5"), QStringLiteral("暂停服务(&P)"));
    N6 = addItem(service, QStringLiteral("N6"), QStringLiteral("停止服务(&O)"));
    service->addSeparator();
    N12 = addItem(service, QStringLiteral("N12"), QStringLiteral("系统日志"));
    // Each menu item checks the matching button before changing the state, so the exclusive button
    // group shows what a click on the button itself would.
    connect(N4, &QAction::triggered, this, [this] {
        SBStart->setChecked(true);
        StartService();
    });
    connect(N5, &QAction::triggered, this, [this] {
        SBPause->setChecked(true);
        PauseService();
    });
    connect(N6, &QAction::triggered, this, [this] {
        SBStop->setChecked(true);
        StopService();
    });
    connect(N12, &QAction::triggered, this, &TFm_Main::N12Click);

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    N7 = addItem(help, QStringLiteral("N7"), QStringLiteral("帮助"));
    N7->setShortcut(Qt::Key_F1);
    N13 = addItem(help, QStringLiteral("N13"), QStringLiteral("在线升级"));
    N8 = addItem(help, QStringLiteral("N8"), QStringLiteral("关于(&A)"));
    connect(N7, &QAction::triggered, this, [this] { ShowHelpFile(this, AppPath + QStringLiteral("ServerHelp.chm")); });
    connect(N13, &QAction::triggered, this, &TFm_Main::N13Click);
    connect(N8, &QAction::triggered, this, &TFm_Main::N8Click);

    PM_Tray = new QMenu(this);
    PM_Tray->setObjectName(QStringLiteral("PM_Tray"));
    MenuItem1 = addItem(PM_Tray, QStringLiteral("MenuItem1"), QStringLiteral("显示/隐藏主窗口(&F)"));
    PM_Tray->addSeparator();
    MenuItem5 = addItem(PM_Tray, QStringLiteral("MenuItem5"), QStringLiteral("技术支持网站"));
    MenuItem6 = addItem(PM_Tray, QStringLiteral("MenuItem6"), QStringLiteral("帮助(&H)"));
    MenuItem7 = addItem(PM_Tray, QStringLiteral("MenuItem7"), QStringLiteral("关于(&A)"));
    PM_Tray->addSeparator();
    MenuItem9 = addItem(PM_Tray, QStringLiteral("MenuItem9"), QStringLiteral("退出(&X)"));
    // A hidden or minimised window is brought back; a visible one is minimised (into the tray when
    // there is one).
    connect(MenuItem1, &QAction::triggered, this, [this] {
        if (IsMinimised())
            RestoreApplication();
        else
            MinimiseApplication();
    });
    connect(MenuItem5, &QAction::triggered, this, [] { vm::Shell::openUrl(SupportURL); });
    // The tray's Help item fires the menu's Help action, so both share one handler.
    connect(MenuItem6, &QAction::triggered, N7, &QAction::trigger);
    connect(MenuItem7, &QAction::triggered, this, &TFm_Main::N8Click);
    connect(MenuItem9, &QAction::triggered, this, &QWidget::close);
}

void TFm_Main::createServerRow(QGridLayout* layout) {
    auto* label = new QLabel(QStringLiteral("服务器"), this);
    Edt_Server = new QLineEdit(this);
    Edt_Server->setObjectName(QStringLiteral("Edt_Server"));
    Edt_Server->setReadOnly(true);
    label->setBuddy(Edt_Server);
    layout->addWidget(label, 0, 0);
    layout->addWidget(Edt_Server, 0, 1, 1, 2);
}

QToolButton* TFm_Main::createServiceButton(const QString& name, const QString& text, int icon) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    // The int is cast back to a QStyle standard pixmap; the callers pass QStyle::SP_ values.
    button->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void TFm_Main::createServicePanel(QGridLayout* layout) {
    auto* label = new QLabel(QStringLiteral("服务"), this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(ServerPicture(64));
    picture->setFixedSize(64, 64);
    layout->addWidget(label, 1, 0, Qt::AlignTop);
    layout->addWidget(picture, 2, 0, 3, 1, Qt::AlignTop);

    SBStart = createServiceButton(QStringLiteral("SBStart"), QStringLiteral("开始/继续"), QStyle::SP_MediaPlay);
    SBPause = createServiceButton(QStringLiteral("SBPause"), QStringLiteral("暂停"), QStyle::SP_MediaPause);
    SBStop = createServiceButton(QStringLiteral("SBStop"), QStringLiteral("停止"), QStyle::SP_MediaStop);
    auto* group = new QButtonGroup(this);
    for (QToolButton* button : {SBStart, SBPause, SBStop})
        group->addButton(button);
    // Checked at the start to match the Started state that FormCreate sets and the status text
    // below.
    SBStart->setChecked(true);
    layout->addWidget(SBStart, 2, 2);
    layout->addWidget(SBPause, 3, 2);
    layout->addWidget(SBStop, 4, 2);
    layout->setColumnStretch(1, 1);
    connect(SBStart, &QToolButton::clicked, this, &TFm_Main::StartService);
    connect(SBPause, &QToolButton::clicked, this, &TFm_Main::PauseService);
    connect(SBStop, &QToolButton::clicked, this, &TFm_Main::StopService);
}

void TFm_Main::createAutoStartRow(QGridLayout* layout) {
    Cbx_AutoStart = new QCheckBox(QStringLiteral("当启动OS时自动启动服务"), this);
    Cbx_AutoStart->setObjectName(QStringLiteral("Cbx_AutoStart"));
    layout->addWidget(Cbx_AutoStart, 5, 0, 1, 3);
    connect(Cbx_AutoStart, &QCheckBox::toggled, this, &TFm_Main::Cbx_AutoStartClick);
}

void TFm_Main::createStatusBar() {
    SB = statusBar();
    SB->setObjectName(QStringLiteral("SB"));
    SB->setSizeGripEnabled(false);
    FStatePanel = new QLabel(QStringLiteral("服务已启动"), this);
    FStatePanel->setFixedWidth(150);
    FStatePanel->setFrameShape(QFrame::Panel);
    FStatePanel->setFrameShadow(QFrame::Sunken);
    SB->addWidget(FStatePanel);
}

void TFm_Main::createTrayIcon() {
    TrayIcon = new vm::Tray(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setIcon(QIcon(ServerPicture(32)));
    TrayIcon->setHint(ProductTitle);
    TrayIcon->setMenu(PM_Tray);
    connect(TrayIcon, &vm::Tray::doubleClicked, this, &TFm_Main::TrayIconDblClick);
    TrayIcon->setActive(true);
}

bool TFm_Main::hasTray() const {
    return TrayIcon->holdsWindow();
}

void TFm_Main::FormCreate() {
    // A window that opens always serves at once; the buttons and menu change this later.
    FServiceState = Started;
    SetDateTimeFormats();
    TightenSettingsFile();
    // A program folder we may not write to is normal here: the rest of the start-up goes on.
    const UpdaterWriteResult updater = ExtractUpdater(AppPath);
    if (!updater.ok)
        vm::Dialogs::error(this, updater.error);
    // When the bind fails, the window keeps running without a listener until a port is set again
    // in the port dialog, which binds once more.
    if (!BindListener()) {
        const QString text = QStringLiteral("端口冲突，启动服务失败，请重新设置服务端口!");
        // Also on standard error, before the box waits: scripts/start-server reports it from there.
        qCWarning(lcServer).noquote() << text;
        vm::Dialogs::information(this, text);
    }
}

bool TFm_Main::BindListener() {
    // Closed first, so binding again after a port change releases the old port. A port setting
    // that does not parse leaves the socket closed.
    IdUDPServer1->close();
    quint16 port = 0;
    if (!toPort(Settings::ServerPort.text(), port))
        return false;
    // Not shared: a port another program holds is a conflict, not a second listener.
    return IdUDPServer1->bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress);
}

quint16 TFm_Main::listenerPort() const {
    // 0 while nothing is bound, for example after a failed bind.
    return IdUDPServer1->state() == QAbstractSocket::BoundState ? IdUDPServer1->localPort() : 0;
}

QString TFm_Main::statusText() const {
    return FStatePanel->text();
}

void TFm_Main::StartService() {
    FServiceState = Started;
    SBPause->setEnabled(true);
    SBStop->setEnabled(true);
    FStatePanel->setText(QStringLiteral("服务已启动"));
}

void TFm_Main::PauseService() {
    FServiceState = Paused;
    SBStart->setEnabled(true);
    SBStop->setEnabled(true);
    FStatePanel->setText(QStringLiteral("服务已暂停"));
}

void TFm_Main::StopService() {
    FServiceState = Stopped;
    SBStart->setEnabled(true);
    SBPause->setEnabled(false);
    FStatePanel->setText(QStringLiteral("服务已停止"));
}

void TFm_Main::IdUDPServer1UDPRead() {
    // A bounded batch: under a flood the window still gets its turn; the socket reports the rest again.
    // One byte more than the limit tells an oversized datagram without asking its size first, and the batch ends when
    // a read finds nothing, without asking first whether a datagram waits: each question is a call into the system.
    if (m_receiveBuffer.size() != ReceiveBufferSize + 1)
        m_receiveBuffer = QByteArray(ReceiveBufferSize + 1, Qt::Uninitialized);
    QHostAddress sender;
    quint16 senderPort = 0;
    for (int batch = 0; batch < DatagramBatch; ++batch) {
        const qint64 size =
            IdUDPServer1->readDatagram(m_receiveBuffer.data(), m_receiveBuffer.size(), &sender, &senderPort);
        // readDatagram gives -1 when nothing is waiting, which ends the batch.
        if (size < 0)
            break;
        // A datagram of 8193 bytes or more fills the whole buffer and reads as 8193 bytes, the
        // rest being cut off, so it is skipped.
        if (size > ReceiveBufferSize)
            continue;
        HandleDatagram(m_receiveBuffer.constData(), size, sender, senderPort);
    }
}

void TFm_Main::HandleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort) {
    // Overload for a whole QByteArray: it forwards its bytes and size.
    HandleDatagram(datagram.constData(), datagram.size(), sender, senderPort);
}

const TFm_Main::Answer& TFm_Main::CurrentAnswer() {
    const bool started = FServiceState == Started;
    const int version = SettingsVersion();
    // The answer is reused until the settings file is parsed again or the service changes between
    // started and not started. Requests in between send the same bytes.
    if (m_answer.settingsVersion == version && m_answer.started == started)
        return m_answer;
    m_answer.settingsVersion = version;
    m_answer.started = started;
    // When the client port does not parse, clientPortOk is false and requests get no reply at all.
    m_answer.clientPortOk = toPort(Settings::ClientPort.text(), m_answer.clientPort);
    // The reply names no client address: the address is written into the record for each request
    // later.
    const TConnPacket reply{QString(), started ? BuildConnectionString() : QStringLiteral("0")};
    // bare is the payload alone, sent to the sender's port. record is the whole packet, sent to
    // the client port.
    m_answer.bare = reply.payloadBytes();
    m_answer.record = reply.toBytes();
    return m_answer;
}

namespace {

// A field of the zero-filled record as raw bytes: bytes past the datagram's end count as zero.
QByteArrayView fieldOf(const char* data, qint64 size, int offset, int maxLength) {
    if (offset >= size)
        return {};
    // The field's first byte holds its length, capped at maxLength, and the view is clamped to the
    // bytes present. For example, size 10, offset 0, a length byte of 20 and maxLength 15 give
    // min(20,15)=15, then clamp(9,0,15)=9 bytes.
    const int length = std::min<int>(static_cast<unsigned char>(data[offset]), maxLength);
    return QByteArrayView(data + offset + 1, std::clamp<qint64>(size - offset - 1, 0, length));
}

bool isAscii(QByteArrayView bytes) {
    // True when every byte is below 0x80. An empty view gives true.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void TFm_Main::HandleDatagram(const char* data, qint64 size, const QHostAddress& sender, quint16 senderPort) {
    // Bytes past one record are ignored.
    size = std::min<qint64>(size, TConnPacket::Size);
    // The usual request, "GetConn" in plain ASCII, is told from its bytes; anything else goes through the converter
    // as before, which may read other bytes as the same word.
    const QByteArrayView payload = fieldOf(data, size, TConnPacket::PayloadOffset, TConnPacket::PayloadMax);
    const QByteArrayView ip = fieldOf(data, size, 0, TConnPacket::ClientIPMax);
    const bool plain = isAscii(ip);
    QString clientIP;
    // The fast path takes a payload of exactly "GetConn" with an ASCII address. There clientIP
    // stays empty, and the raw ip bytes stand in for it below.
    if (payload != QByteArrayView("GetConn") || !plain) {
        const TConnPacket request = TConnPacket::fromDatagram(QByteArray(data, size));
        if (request.Payload != QLatin1String("GetConn"))
            return;
        clientIP = request.ClientIP;
    }
    // The settings file is looked at once for this request, however many keys CurrentAnswer reads.
    const IniReadScope settings;
    const Answer& answer = CurrentAnswer();
    if (!answer.clientPortOk)
        return;
    // A failed send to the sender stops the request before the record is sent or a log line is
    // written.
    if (IdUDPServer1->writeDatagram(answer.bare, sender, senderPort) < 0)
        return;
    // A request that names no address has nowhere for its record to go: the bare answer alone, and no log line.
    if (plain ? ip.isEmpty() : clientIP.isEmpty())
        return;
    // The record goes back to the address the request came from, never to an address the packet names. Only its
    // address field differs from one request to the next: it is written into the made record in place.
    const QByteArray ipBytes = plain ? QByteArray() : TConnPacket{clientIP, QString()}.clientIPBytes();
    // This writes into the cached m_answer.record, which answer refers to. Only the address field
    // changes, and the next request overwrites it again, so the cache stays valid.
    TConnPacket::setClientIPField(m_answer.record, plain ? ip : QByteArrayView(ipBytes));
    // Sent to the requesting host, but at the configured client port rather than the port the
    // request came from.
    if (CUDP->writeDatagram(m_answer.record, sender, answer.clientPort) < 0)
        return;
    // A client is logged only after both sends succeed.
    if (plain)
        AppendLog(ip);
    else
        AppendLog(clientIP);
}

const QString& TFm_Main::LogStamp() {
    // A clock fixed by a test may be moved at any moment: then the stamp is made every time.
    const qint64 second = vm::Clock::isFixed() ? -1 : QDateTime::currentMSecsSinceEpoch() / 1000;
    // Requests within the same second share one formatted stamp. The next second, or a fixed
    // clock, formats it again.
    if (second < 0 || second != m_stampSecond) {
        const QDateTime now = vm::Clock::now();
        m_stamp = vm::DateFormats::formatDate(now.date()) + QLatin1Char(' ') + vm::DateFormats::formatTime(now.time());
        m_stampSecond = second;
    }
    return m_stamp;
}

void TFm_Main::AppendLog(const QString& clientIP) {
    M_Log.append(LogStamp(), printable(clientIP));
}

void TFm_Main::AppendLog(QByteArrayView clientIP) {
    // A client asking again shares the text made for its previous request.
    if (clientIP != QByteArrayView(m_logClientBytes)) {
        m_logClientBytes = clientIP.toByteArray();
        m_logClient = printable(QString::fromLatin1(clientIP));
    }
    M_Log.append(LogStamp(), m_logClient);
}

void TFm_Main::N10Click() {
    // The listener is bound again after the dialog, even when it was cancelled, so the current
    // port setting is always in force.
    ShowPortDialog(this);
    if (!BindListener())
        vm::Dialogs::information(this, QStringLiteral("端口冲突，该端口不可用，请重新设置服务端口!"));
}

void TFm_Main::N12Click() {
    TFm_Log log(this);
    // The dialog shows a copy: saving or scrolling there does not touch this log.
    log.M_Log->setPlainText(M_Log.text());
    // Clearing in the dialog also clears the main log, through the signal.
    connect(&log, &TFm_Log::logCleared, this, [this] { M_Log.clear(); });
    log.exec();
}

void TFm_Main::Cbx_AutoStartClick() {
    const bool on = Cbx_AutoStart->isChecked();
    // The setting is written before the desktop entry is changed. SetAutoStart ignores failures,
    // so the setting can say on while the entry is missing.
    Settings::AutoStart.writeBool(on);
    SetAutoStart(on);
}

void TFm_Main::FormShow() {
    // Filled only when empty, so a later FormShow would keep the address already shown.
    if (Edt_Server->text().isEmpty())
        Edt_Server->setText(GetLocalIPv4());
    try {
        // setChecked emits toggled only when the state changes, which runs Cbx_AutoStartClick. The
        // SetAutoStart call below applies the setting even when the state did not change.
        Cbx_AutoStart->setChecked(Settings::AutoStart.toBool());
    } catch (const vm::ConvertError& error) {
        vm::Dialogs::error(this, error.message());
        // A setting that cannot be read is reported, and the desktop entry is left as it is.
        return;
    }
    SetAutoStart(Cbx_AutoStart->isChecked());
}

void TFm_Main::StartMinimised() {
    // With a tray, only the state is set and nothing is shown. The window waits hidden in the
    // tray.
    if (hasTray())
        setWindowState(Qt::WindowMinimized);
    else
        showMinimized();
}

bool TFm_Main::IsMinimised() const {
    return !isVisible() || isMinimized();
}

void TFm_Main::RestoreApplication() {
    // Only the minimised bit is cleared; other state bits such as maximised stay.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFm_Main::MinimiseApplication() {
    if (hasTray()) {
        setWindowState(windowState() | Qt::WindowMinimized);
        hide();
    } else {
        showMinimized();
    }
}

void TFm_Main::TrayIconDblClick() {
    // The tray hint is set back to the product title each time the window is brought back.
    TrayIcon->setHint(ProductTitle);
    RestoreApplication();
}

void TFm_Main::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // FormShow runs on the first show that is not minimised. A window started minimised gets it
    // from changeEvent when it is first restored.
    if (!FShown && !isMinimized()) {
        FShown = true;
        FormShow();
    }
}

void TFm_Main::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized()) {
        // In the notification area the window has no task-bar button: it hides while minimised.
        if (hasTray() && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (isMinimized())
                    hide();
            });
    } else if (isVisible() && !FShown) {
        FShown = true;
        FormShow();
    }
}

bool TFm_Main::FormCloseQuery() {
    return vm::Dialogs::confirm(this, QStringLiteral("您确认退出吗？"));
}

void TFm_Main::EndWithoutQuestion() {
    m_endWithoutQuestion = true;
    close();
}

void TFm_Main::closeEvent(QCloseEvent* event) {
    // EndWithoutQuestion sets the flag so that closing skips the confirmation box.
    if (!m_endWithoutQuestion && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Emitted only once the close is accepted, never when the user refuses.
    Q_EMIT exitConfirmed();
}

void TFm_Main::N13Click() {
    TFm_OnlineUpdate::Options options;
    options.appPath = AppPath;
    options.serviceUrl = GetUpdateServiceURL();
    options.programPath = QCoreApplication::applicationFilePath();
    // When the update wants the program to end, it closes without asking the user to confirm.
    if (ShowOnlineUpdate(this, options))
        EndWithoutQuestion();
}

void TFm_Main::N8Click() {
    TFm_About::Options options;
    options.productName = ProductTitle;
    // The title and version are lambdas, so the About box reads them when it shows them.
    options.title = [] { return ProductTitle; };
    options.versionText = [] { return GetShortVersionText(); };
    options.picture = ServerPicture(49);
    ShowAbout(this, options);
}

bool TFm_Main::CloseOnEndSession() {
    // close() returns false when closeEvent ignored the event, that is, when the user refused to
    // exit.
    return close();
}

void TFm_Main::CloseOnEndSession(QSessionManager& manager) {
    // Without permission to interact, the confirmation cannot be asked, so the window does nothing
    // here.
    if (!manager.allowsInteraction())
        return;
    const bool closed = CloseOnEndSession();
    // Interaction is released once the question is answered. A refused exit then cancels the end
    // of the session.
    manager.release();
    if (!closed)
        manager.cancel();
}

} // namespace server
