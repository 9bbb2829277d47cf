/*
 * Lets the user choose the database engine and enter the server (or SQLite file), database, login
 * and password, test them, and save them to the settings. The constructor builds the fields from
 * the current Settings values, then the buttons. A change of provider, or any edit of the server
 * text, re-runs the network-share check that shows or hides the red warning. The connection test
 * builds a string from the edits with BuildConnectionString and opens it on a worker thread.
 * Meanwhile a local event loop keeps this thread running, and setTesting locks every field and
 * button. OK writes all five values to Settings.
 */
#include "server/U_DBConfig.h"

#include "platform/data/Connection.h"
#include "platform/os/NetworkFileSystem.h"
#include "platform/ui/Dialogs.h"
#include "server/ServerLog.h"
#include "server/Settings.h"
#include "server/U_Common.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace server {

namespace {

// Each edit starts from the setting's current text, so reopening the dialog shows what was saved
// last.
QLineEdit* configEdit(QWidget* parent, const QString& name, const Setting& setting) {
    auto* edit = new QLineEdit(setting.text(), parent);
    edit->setObjectName(name);
    edit->setMinimumWidth(220);
    return edit;
}

} // namespace

TFm_DBConfig::TFm_DBConfig(QWidget* parent) : vm::FormDialog(parent) {
    setObjectName(QStringLiteral("Fm_DBConfig"));
    setWindowTitle(QStringLiteral("数据库连接配置"));
    auto* layout = new QVBoxLayout(this);
    createFields(layout);
    createButtons(layout);
}

TFm_DBConfig::~TFm_DBConfig() = default;

void TFm_DBConfig::createFields(QVBoxLayout* layout) {
    auto* form = new QFormLayout;
    Cbx_Provider = new QComboBox(this);
    Cbx_Provider->setObjectName(QStringLiteral("Cbx_Provider"));
    Cbx_Provider->addItem(QStringLiteral("SQL Server"), ProviderSqlServer);
    Cbx_Provider->addItem(QStringLiteral("SQLite"), ProviderSqlite);
    // The stored provider is compared without regard to case. Any value other than SQLite,
    // including an empty one, selects SQL Server at index 0.
    const bool sqlite = Settings::DBProvider.text().compare(ProviderSqlite, Qt::CaseInsensitive) == 0;
    Cbx_Provider->setCurrentIndex(sqlite ? 1 : 0);
    EdtDBServer = configEdit(this, QStringLiteral("EdtDBServer"), Settings::DBServer);
    EdtDBName = configEdit(this, QStringLiteral("EdtDBName"), Settings::DBName);
    EdtUserName = configEdit(this, QStringLiteral("EdtUserName"), Settings::DBUserName);
    EdtPassWord = configEdit(this, QStringLiteral("EdtPassWord"), Settings::DBPassWord);
    EdtPassWord->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("数据库类型"), Cbx_Provider);
    form->addRow(QStringLiteral("服务器名"), EdtDBServer);
    form->addRow(QStringLiteral("数据库名"), EdtDBName);
    form->addRow(QStringLiteral("登录名"), EdtUserName);
    form->addRow(QStringLiteral("密码"), EdtPassWord);
    layout->addLayout(form);
    Lbl_NetWarning = new QLabel(this);
    Lbl_NetWarning->setObjectName(QStringLiteral("Lbl_NetWarning"));
    Lbl_NetWarning->setWordWrap(true);
    Lbl_NetWarning->setStyleSheet(QStringLiteral("color: #b00000;"));
    Lbl_NetWarning->hide();
    layout->addWidget(Lbl_NetWarning);
    connect(Cbx_Provider, &QComboBox::currentIndexChanged, this, &TFm_DBConfig::ProviderChange);
    // Every keystroke in the server field re-checks the path, so the warning follows the text as
    // it is typed.
    connect(EdtDBServer, &QLineEdit::textChanged, this, &TFm_DBConfig::ShowNetworkWarning);
    // Called by hand because setCurrentIndex ran before the signal was connected. Without this
    // call, the placeholder and warning would not match the starting provider.
    ProviderChange();
}

void TFm_DBConfig::createButtons(QVBoxLayout* layout) {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    auto* row = new QHBoxLayout;
    Btn_TestConn = new QPushButton(QStringLiteral("测试连接(&T)"), this);
    Btn_TestConn->setObjectName(QStringLiteral("Btn_TestConn"));
    // The base class makes OK and Cancel. They are fetched back here to be named and placed after
    // the test button and a stretch, which pushes them to the right.
    vm::FormDialog::createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
    BtnOK = okButton();
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnCancel = cancelButton();
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    row->addWidget(Btn_TestConn);
    row->addStretch();
    row->addWidget(BtnOK);
    row->addWidget(BtnCancel);
    layout->addLayout(row);
    connect(Btn_TestConn, &QPushButton::clicked, this, &TFm_DBConfig::Btn_TestConnClick);
}

void TFm_DBConfig::ProviderChange() {
    // For SQLite the server field names the database file.
    EdtDBServer->setPlaceholderText(provider() == ProviderSqlite ? QStringLiteral("数据库文件") : QString());
    ShowNetworkWarning();
}

void TFm_DBConfig::ShowNetworkWarning() {
    // SQLite's locks do not hold on a network share: several workstations writing there corrupt the file.
    const QString kind = provider() == ProviderSqlite ? vm::networkFileSystem(EdtDBServer->text()) : QString();
    // An empty kind, which SQL Server always gets, clears and hides the label. Any other kind is
    // put into the message in place of %1.
    Lbl_NetWarning->setText(kind.isEmpty()
                                ? QString()
                                : QStringLiteral("数据库文件位于网络文件系统(%1)上。SQLite的文件锁在网络共享上"
                                                 "并不可靠，多台工作站同时写入会损坏数据库：SQLite只适合同一台"
                                                 "机器上的工作站或单用户使用，多台工作站请使用SQL Server。")
                                      .arg(kind));
    Lbl_NetWarning->setVisible(!kind.isEmpty());
}

QString TFm_DBConfig::provider() const {
    // The item data rather than its caption, so the value is exactly ProviderSqlServer or
    // ProviderSqlite, as compared above and written to Settings.
    return Cbx_Provider->currentData().toString();
}

QString TFm_DBConfig::connectionString() const {
    // Built from the edits as they stand, not from the saved settings, so a test checks what is
    // typed before OK stores it.
    return BuildConnectionString(provider(), EdtDBServer->text(), EdtDBName->text(), EdtUserName->text(),
                                 EdtPassWord->text());
}

bool TFm_DBConfig::isConnected() const {
    return m_connected;
}

void TFm_DBConfig::Btn_TestConnClick() {
    // The login may take its whole time-out: it runs on a thread of its own with a connection of its own, while
    // this thread goes on answering the clients' requests.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setTesting(true);
    // The string is taken on this thread and copied into the lambda, so the worker never touches
    // the widgets.
    const QString text = connectionString();
    bool ok = false;
    QString error;
    // ok and error are captured by reference. They are read only after wait() below, once the
    // worker has ended.
    std::unique_ptr<QThread> worker(QThread::create([text, &ok, &error] {
        vm::Connection connection;
        connection.setConnectionString(text);
        try {
            connection.open();
            ok = true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }));
    QEventLoop loop;
    // Connected before start(), so a worker that finishes at once still ends the loop instead of
    // leaving it waiting.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Makes sure the thread has fully ended before its results are read and the QThread is
    // destroyed by unique_ptr.
    worker->wait();
    m_connected = ok;
    if (!ok)
        qCWarning(lcServer).noquote() << "database connection test failed:" << error;
    // The fields are unlocked and the cursor restored before the message box, which itself waits
    // for the user.
    setTesting(false);
    QApplication::restoreOverrideCursor();
    if (ok)
        vm::Dialogs::information(this, QStringLiteral("测试连接成功!"));
    else
        vm::Dialogs::warning(this, TestFailedText(error));
}

// The reason the database gave, so the user can mend the settings without reading the log.
QString TFm_DBConfig::TestFailedText(const QString& reason) {
    QString text = QStringLiteral("测试连接失败!");
    // A reason of only whitespace adds nothing. Otherwise the trimmed reason follows the heading
    // after a blank line.
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral("\n\n原因：") + reason.trimmed();
    return text;
}

void TFm_DBConfig::setTesting(bool on) {
    m_testing = on;
    // OK and Cancel are locked too, and the dialog cannot close while the worker still writes into
    // this test's locals.
    for (QWidget* w : std::initializer_list<QWidget*>{Btn_TestConn, BtnOK, BtnCancel, Cbx_Provider, EdtDBServer,
                                                      EdtDBName, EdtUserName, EdtPassWord})
        w->setEnabled(!on);
}

void TFm_DBConfig::reject() {
    // Escape and the title-bar close button do not go through the disabled Cancel button, so they
    // are refused here while the test runs.
    if (!m_testing)
        vm::FormDialog::reject();
}

void TFm_DBConfig::accept() {
    // Enter and the OK button both end up in BtnOKClick, so either one saves the edits.
    BtnOKClick();
}

void TFm_DBConfig::BtnOKClick() {
    Settings::DBProvider.write(provider());
    Settings::DBServer.write(EdtDBServer->text());
    Settings::DBName.write(EdtDBName->text());
    Settings::DBUserName.write(EdtUserName->text());
    Settings::DBPassWord.write(EdtPassWord->text());
    vm::FormDialog::accept();
}

void ShowDBConfigDialog(QWidget* parent) {
    // Modal and on the stack: the dialog and its widgets are gone when exec returns. The written
    // settings are its only result.
    TFm_DBConfig dialog(parent);
    dialog.exec();
}

} // namespace server
