/*
 * Qt Test suite for the server's settings, checked through its effects. It covers the settings
 * table and its ini file, the database, port and log dialogs, connection string building, version
 * text, locale, file permissions, the database connection test and the log window. Each test gets
 * its own folder, either from a ServerFixture or from a temporary directory passed to SetAppPath,
 * so no row sees another row's settings file. init switches dialogs to scripted mode before every
 * row, so message boxes are recorded in vm::Dialogs::shown() instead of waiting for a user.
 */
#include "ServerFixture.h"

#include "tests/support/AppFixture.h"
#include "tests/support/Screenshot.h"

#include "platform/os/NetworkFileSystem.h"
#include "platform/os/ProgramVersion.h"
#include "platform/text/Gbk.h"
#include "server/Settings.h"
#include "server/U_DBConfig.h"
#include "server/U_Log.h"
#include "server/U_Set.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

using servertest::ServerFixture;

namespace {

// Sets the five fields through their setters, without clicks or key presses. In the tests below,
// provider index 0 is stored as "SQLOLEDB.1" and index 1 selects SQLite.
void fillDatabaseDialog(server::TFm_DBConfig& dialog, int provider, const QString& server, const QString& database,
                        const QString& user, const QString& password) {
    dialog.Cbx_Provider->setCurrentIndex(provider);
    dialog.EdtDBServer->setText(server);
    dialog.EdtDBName->setText(database);
    dialog.EdtUserName->setText(user);
    dialog.EdtPassWord->setText(password);
}

// What a dialog shows: its title, the form's rows as "label:edit name", then its buttons from left to right (a tool
// bar's items in order, "-" for a separator).
QStringList shownTexts(QDialog& dialog) {
    // Shown first so the layout has placed the buttons; the x() positions sorted below come from
    // that placement.
    dialog.show();
    QStringList texts{dialog.windowTitle()};
    if (auto* form = dialog.findChild<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            const auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget());
            const QWidget* field = form->itemAt(row, QFormLayout::FieldRole)->widget();
            // One entry per form row, label text and field name joined by a colon, e.g.
            // "服务器名:EdtDBServer".
            texts << label->text() + QLatin1Char(':') + field->objectName();
            // A label whose buddy is another widget, or none, adds an extra entry, so the
            // comparison with the expected list fails and names the row.
            if (label->buddy() != field)
                texts << QStringLiteral("(no buddy)");
        }
    }
    // findChildren gives no screen order, so the buttons are sorted by their x position to read
    // them left to right.
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    for (const QPushButton* button : buttons)
        texts << button->objectName() + QLatin1Char('=') + button->text();
    // Tool bar items come after any push buttons, each as "name=text", in the order the bar holds
    // them.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        for (const QAction* action : bar->actions())
            texts << (action->isSeparator() ? QStringLiteral("-")
                                            : action->objectName() + QLatin1Char('=') + action->text());
    }
    return texts;
}

} // namespace

// One object holds every test; Qt Test calls each private slot in turn, and once per data row
// where a matching _data slot exists.
class TestServerSettings : public QObject {
    Q_OBJECT
    // Every dialog stands on a parent window.
    QWidget owner;

private Q_SLOTS:
    // Runs before every test function and every data row, so no message box can block a run.
    void init() { vm::Dialogs::setScripted(true); }

    // Every key of the settings file with the value the server used before the table, read from an empty file.
    void settingsTableDefaults_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::newRow("server port") << "ServicePort"
                                     << "Server"
                                     << "5989";
        QTest::newRow("client port") << "ServicePort"
                                     << "Client"
                                     << "5988";
        QTest::newRow("provider") << "DBConfig"
                                  << "Provider"
                                  << "SQLOLEDB.1";
        QTest::newRow("database server") << "DBConfig"
                                         << "DBServer"
                                         << "";
        QTest::newRow("database") << "DBConfig"
                                  << "DBName"
                                  << "";
        QTest::newRow("login") << "DBConfig"
                               << "UserName"
                               << "";
        QTest::newRow("password") << "DBConfig"
                                  << "PassWord"
                                  << "";
        QTest::newRow("auto-start") << "System"
                                    << "AutoStart"
                                    << "1";
        QTest::newRow("update service") << "System"
                                        << "UpdateServiceURL"
                                        << "http://www.velmora.example/webserver/onlineupdate.asmx";
    }
    // Looks the key up in Settings::All, checks it appears only once and checks its default
    // without creating a file. It then writes "7" straight into the ini and expects text() to
    // return it at once. Finally writeBool(false) must store "0".
    void settingsTableDefaults() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QTemporaryDir dir;
        // Points IniPath into an empty folder, so every read falls back to its default.
        server::SetAppPath(dir.path());
        const server::Setting* found = nullptr;
        for (const server::Setting* setting : server::Settings::All) {
            if (setting->sectionName() == section && setting->keyName() == key) {
                QVERIFY2(!found, "each key once in the table");
                found = setting;
            }
        }
        QVERIFY2(found, "the key is in the table");
        QCOMPARE(found->text(), defaultValue);
        // Reading a default must not create the settings file.
        QVERIFY(!QFile::exists(server::IniPath));
        // read anew each time: a value written behind the table's back is seen at once
        vm::IniFile(server::IniPath).writeString(section, key, QStringLiteral("7"));
        QCOMPARE(found->text(), QStringLiteral("7"));
        found->writeBool(false);
        QCOMPARE(vm::IniFile(server::IniPath).readString(section, key, QString()), QStringLiteral("0"));
    }

    // The rows above cover the whole table.
    void settingsTableHasNoOtherKeys() { QCOMPARE(int(std::size(server::Settings::All)), 9); }

    void dialogTexts_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("expected");
        // Expected list: the title, one "label:field" entry per form row, then "name=text" for
        // each button from left to right.
        QTest::newRow("database") << "database" << QStringList{"数据库连接配置",
                                                               "数据库类型:Cbx_Provider",
                                                               "服务器名:EdtDBServer",
                                                               "数据库名:EdtDBName",
                                                               "登录名:EdtUserName",
                                                               "密码:EdtPassWord",
                                                               "Btn_TestConn=测试连接(&T)",
                                                               "BtnOK=确定(&O)",
                                                               "BtnCancel=取消(&C)"};
        QTest::newRow("ports") << "ports"
                               << QStringList{"端口设置", "服务器端口:EdtServerPort", "客户端端口:EdtClientPort",
                                              "BtnOK=确定(&O)", "BtnCancel=取消(&C)"};
        QTest::newRow("log") << "log"
                             << QStringList{"系统日志", "TBAdd=保存(&S)", "TBDelete=清空(&D)", "-", "TBExit=关闭(&C)"};
    }
    void dialogTexts() {
        QFETCH(QString, dialog);
        QFETCH(QStringList, expected);
        ServerFixture fx;
        // Holds any of the three dialog types. The dialog is deleted here before owner, and a
        // deleted QObject leaves its parent's child list, so owner does not delete it a second
        // time.
        std::unique_ptr<QDialog> window;
        if (dialog == QLatin1String("database"))
            window = std::make_unique<server::TFm_DBConfig>(&owner);
        else if (dialog == QLatin1String("ports"))
            window = std::make_unique<server::TFm_Set>(&owner);
        else
            window = std::make_unique<server::TFm_Log>(&owner);
        QCOMPARE(shownTexts(*window), expected);
        // a picture for a person to look at, when VM_SCREENSHOTS names a folder
        const QString folder = qEnvironmentVariable("VM_SCREENSHOTS");
        // Without the variable, no window is shown a second time and no file is written.
        if (!folder.isEmpty()) {
            window->show();
            // The picture is named after the window's objectName.
            window->grab().save(QDir(folder).filePath(window->objectName() + QStringLiteral(".png")));
        }
    }

    // Each window opens in the middle of the desktop, also over a main window elsewhere.
    void windowsOpenInTheMiddle_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("main") << "main";
        QTest::newRow("database") << "database";
        QTest::newRow("ports") << "ports";
        QTest::newRow("log") << "log";
    }
    void windowsOpenInTheMiddle() {
        QFETCH(QString, window);
        ServerFixture fx;
        auto fm = fx.start();
        QWidget* shown = fm.get();
        std::unique_ptr<QDialog> dialog;
        if (window == QLatin1String("main")) {
            fm->RestoreApplication();
        } else {
            // The main window is moved to the corner first; a dialog that only centred on its
            // parent would then land near the corner and fail the check.
            fm->move(0, 0);
            fm->RestoreApplication();
            if (window == QLatin1String("database"))
                dialog = std::make_unique<server::TFm_DBConfig>(fm.get());
            else if (window == QLatin1String("ports"))
                dialog = std::make_unique<server::TFm_Set>(fm.get());
            else
                dialog = std::make_unique<server::TFm_Log>(fm.get());
            dialog->show();
            shown = dialog.get();
        }
        // availableGeometry leaves out task bars and docks, so its centre is the middle of the
        // usable desktop.
        const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
        const QPoint centre = shown->frameGeometry().center();
        // within the window frame's few pixels
        QVERIFY2(
            qAbs(centre.x() - middle.x()) <= 3 && qAbs(centre.y() - middle.y()) <= 3,
            qPrintable(QStringLiteral("%1,%2 %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));
    }

    void connectionString_data() {
        // "-" leaves a key unwritten, so its default applies: Provider "SQLOLEDB.1" and the other
        // four empty, as the first row shows.
        QTest::addColumn<QStringList>("settings"); // Provider, DBServer, DBName, UserName, PassWord; "-" = unset
        QTest::addColumn<QString>("expected");
        QTest::newRow("no settings")
            << QStringList{"-", "-", "-", "-", "-"}
            << "Provider=SQLOLEDB.1;Password=\"\";Persist Security Info=True;User ID=;Initial Catalog=;Data Source=";
        QTest::newRow("sql server") << QStringList{"-", "db01\\SQL2005", "Addr", "sa", "s3cret"}
                                    << "Provider=SQLOLEDB.1;Password=\"s3cret\";Persist Security Info=True;User ID=sa;"
                                       "Initial Catalog=Addr;Data Source=db01\\SQL2005";
        QTest::newRow("sqlite file") << QStringList{"SQLite", "/srv/vm/addr.db", "", "", ""}
                                     << "Provider=SQLite;Password=\"\";Persist Security Info=True;User ID=;"
                                        "Initial Catalog=;Data Source=/srv/vm/addr.db";
        // The password is wrapped in double quotes, so "a;Data Source=evil" stays one value and
        // the real Data Source stays "h".
        QTest::newRow("semicolon stays inside the quotes")
            << QStringList{"-", "h", "d", "u", "a;Data Source=evil"}
            << "Provider=SQLOLEDB.1;Password=\"a;Data Source=evil\";Persist Security Info=True;User ID=u;"
               "Initial Catalog=d;Data Source=h";
        // A quote inside the password is doubled: p" becomes p"" between the outer quotes, so it
        // cannot end the value early.
        QTest::newRow("quote is doubled") << QStringList{"-", "h", "d", "u", "p\";Data Source=evil"}
                                          << "Provider=SQLOLEDB.1;Password=\"p\"\";Data Source=evil\";Persist "
                                             "Security Info=True;User ID=u;Initial Catalog=d;Data Source=h";
        QTest::newRow("chinese") << QStringList{"-", "服务器", "通讯录", "管理员", "密码"}
                                 << "Provider=SQLOLEDB.1;Password=\"密码\";Persist Security Info=True;User ID=管理员;"
                                    "Initial Catalog=通讯录;Data Source=服务器";
    }
    void connectionString() {
        QFETCH(QStringList, settings);
        QFETCH(QString, expected);
        ServerFixture fx;
        const QStringList keys{"Provider", "DBServer", "DBName", "UserName", "PassWord"};
        for (int i = 0; i < keys.size(); ++i) {
            if (settings[i] != QLatin1String("-"))
                fx.write("DBConfig", keys[i], settings[i]);
        }
        // The free function and the dialog built from the same stored settings must produce the
        // same string.
        QCOMPARE(server::BuildConnectionString(), expected);
        server::TFm_DBConfig dialog(&owner);
        QCOMPARE(dialog.connectionString(), expected);
    }

    void shortVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shortText");
        QTest::newRow("four numbers") << "1.0.5.0"
                                      << "1.05";
        QTest::newRow("two numbers") << "1.0"
                                     << "1";
        QTest::newRow("no dot") << "5"
                                << "";
        QTest::newRow("none") << ""
                              << "";
    }
    void shortVersion() {
        QFETCH(QString, version);
        QFETCH(QString, shortText);
        QCOMPARE(server::ShortVersionText(version), shortText);
    }

    void versionOfTheProgram() {
        // The executable's version is the program's version, and its short form follows the rule
        // above.
        QCOMPARE(server::GetExeVersionText(), vm::programVersion());
        QCOMPARE(server::GetShortVersionText(), server::ShortVersionText(vm::programVersion()));
        QVERIFY(!server::GetShortVersionText().isEmpty());
        // A file with no version information gives empty text.
        QVERIFY(server::GetFileVersionText(QStringLiteral("/bin/sh")).isEmpty());
    }

    // The window's creation sets the program's locale to the Chinese one.
    void creationSetsTheLocale() {
        // Resetting to the C locale first makes sure the Chinese locale checked below comes from
        // creating the window.
        QLocale::setDefault(QLocale::c());
        ServerFixture fx;
        auto fm = fx.start();
        QCOMPARE(QLocale().language(), QLocale::Chinese);
        QCOMPARE(QLocale().territory(), QLocale::China);
    }

    void newSettingsFileIsPrivate() {
        QTemporaryDir dir;
        server::SetAppPath(dir.path());
        // The first write creates the file, and it must then be readable and writable by its owner
        // alone.
        server::WriteIniString("DBConfig", "PassWord", "s3cret");
        QCOMPARE(QFile::permissions(server::IniPath),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // A settings file other users may read or write, as an older server or a copy left it, is restricted to its
    // owner when the server starts and before it is written, and the change is logged; a private one is left alone.
    void existingSettingsFileIsTightened_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("onStart");
        // Modes are octal. 0600 is the control row, where no warning is expected and nothing
        // changes.
        for (const int mode : {0644, 0666, 0640, 0604, 0600}) {
            // Base 8 gives "644", so the rows are named like "0644, start" and "0644, write".
            const QByteArray m = QByteArray::number(mode, 8);
            QTest::newRow("0" + m + ", start") << mode << true;
            QTest::newRow("0" + m + ", write") << mode << false;
        }
    }
    void existingSettingsFileIsTightened() {
        QFETCH(int, mode);
        QFETCH(bool, onStart);
        ServerFixture fx;
        const auto perms = [](int m) {
            // Converts an octal Unix mode to QFile::Permissions. The owner digit fills both the
            // Owner and User nibbles, the group digit the Group nibble and the other digit the low
            // nibble. For example 0644 gives 0x6000|0x0600|0x40|0x4, i.e. read and write for owner
            // and user, and read for group and others.
            return QFile::Permissions(((m >> 6) & 7) << 12 | ((m >> 6) & 7) << 8 | ((m >> 3) & 7) << 4 | (m & 7));
        };
        fx.write(QStringLiteral("DBConfig"), QStringLiteral("PassWord"), QStringLiteral("s3cret"));
        QVERIFY(QFile::setPermissions(fx.iniPath(), perms(mode)));
        QCOMPARE(QFile::permissions(fx.iniPath()), perms(mode));
        // arg(mode, 0, 8) prints the mode in octal after the literal 0, so 0644 must appear as
        // "mode 0644" at the end of the warning.
        if (mode != 0600)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("VmAddressServer\\.ini was open to "
                                                                                 "other users \\(mode 0%1\\): now "
                                                                                 "readable by its owner only$")
                                                                      .arg(mode, 0, 8)));
        // Stays empty in the write rows, where the tightening must come from WriteIniString alone.
        std::unique_ptr<server::TFm_Main> fm;
        if (onStart)
            fm = fx.start();
        else
            server::WriteIniString(QStringLiteral("DBConfig"), QStringLiteral("DBServer"), QStringLiteral("host"));
        QCOMPARE(QFile::permissions(fx.iniPath()), perms(0600));
        // Tightening changes the mode only; the stored password is still there.
        QCOMPARE(fx.read(QStringLiteral("DBConfig"), QStringLiteral("PassWord")), QStringLiteral("s3cret"));
    }

    // A write the file system refuses changes nothing and leaves its reason in the server's log.
    void failedWriteIsLogged() {
        QTemporaryDir dir;
        // The folder does not exist, so the write below fails, and the log message must contain
        // the ini path and a reason.
        server::SetAppPath(dir.filePath(QStringLiteral("missing")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^\\[DBConfig\\]DBServer not written to .*missing/VmAddressServer\\.ini: .+")));
        server::Settings::DBServer.write(QStringLiteral("host"));
        QVERIFY(!QFile::exists(server::IniPath));
        // A failed write leaves no file behind and no value to read back.
        QCOMPARE(server::Settings::DBServer.text(), QString());
    }

    // The warning stands under the fields while SQLite's file lies on a network share, and goes with the share or
    // with SQLite.
    void databaseDialogWarnsOfNetworkShares() {
        ServerFixture fx;
        fx.write("DBConfig", "Provider", "SQLite");
        fx.write("DBConfig", "DBServer", "/mnt/office/VmAddress.db");
        // The probe reports "cifs" for paths under /mnt/office/ and empty text, meaning local, for
        // every other path.
        vm::setNetworkFileSystemProbe([](const QString& path) {
            return path.startsWith(QLatin1String("/mnt/office/")) ? QStringLiteral("cifs") : QString();
        });
        // The destructor puts the real probe back on every way out of the test, including an early
        // return from a failed check.
        struct Reset {
            ~Reset() { vm::setNetworkFileSystemProbe(nullptr); }
        } reset;
        server::TFm_DBConfig dialog(&owner);
        dialog.show();
        QVERIFY(dialog.Lbl_NetWarning->isVisible());
        QVERIFY(dialog.Lbl_NetWarning->text().contains(QStringLiteral("网络文件系统(cifs)")));
        QVERIFY(dialog.Lbl_NetWarning->text().contains(QStringLiteral("多台工作站请使用SQL Server")));
        // The warning must sit below the fields and above the OK button, and lie fully inside the
        // dialog.
        QVERIFY(dialog.Lbl_NetWarning->geometry().bottom() < dialog.BtnOK->geometry().top());
        QVERIFY(dialog.rect().contains(dialog.Lbl_NetWarning->geometry()));
        shoot(&dialog, QStringLiteral("database-network-warning"));
        // Editing the path or changing the provider updates the warning at once, without reopening
        // the dialog.
        dialog.EdtDBServer->setText(QStringLiteral("/srv/VmAddress.db"));
        QVERIFY(!dialog.Lbl_NetWarning->isVisible());
        dialog.EdtDBServer->setText(QStringLiteral("/mnt/office/b.db"));
        QVERIFY(dialog.Lbl_NetWarning->isVisible());
        dialog.Cbx_Provider->setCurrentIndex(0);
        QVERIFY(!dialog.Lbl_NetWarning->isVisible());
        dialog.Cbx_Provider->setCurrentIndex(1);
        QVERIFY(dialog.Lbl_NetWarning->isVisible());
    }

    void databaseDialogShowsAndStoresTheSettings() {
        ServerFixture fx;
        fx.write("DBConfig", "Provider", "SQLite");
        fx.write("DBConfig", "DBServer", "/srv/a.db");
        fx.write("DBConfig", "PassWord", "x");
        {
            server::TFm_DBConfig dialog(&owner);
            QCOMPARE(dialog.Cbx_Provider->currentText(), QStringLiteral("SQLite"));
            QCOMPARE(dialog.EdtDBServer->text(), QStringLiteral("/srv/a.db"));
            QCOMPARE(dialog.EdtPassWord->text(), QStringLiteral("x"));
            // The stored password is loaded into the field but echoed as dots.
            QCOMPARE(dialog.EdtPassWord->echoMode(), QLineEdit::Password);
            fillDatabaseDialog(dialog, 0, "db01", "Addr", "sa", "new");
            // Cancel must leave the stored values as they were, even though the fields were
            // changed.
            dialog.BtnCancel->click();
        }
        QCOMPARE(fx.read("DBConfig", "DBServer"), QStringLiteral("/srv/a.db"));
        {
            // stored untested, although the server does not exist
            server::TFm_DBConfig dialog(&owner);
            fillDatabaseDialog(dialog, 0, "db01", "Addr", "sa", "new");
            // OK stores the fields without running a connection test, even though no server named
            // db01 exists, and shows no message.
            dialog.BtnOK->click();
        }
        QCOMPARE(fx.read("DBConfig", "Provider"), QStringLiteral("SQLOLEDB.1"));
        QCOMPARE(fx.read("DBConfig", "DBServer"), QStringLiteral("db01"));
        QCOMPARE(fx.read("DBConfig", "DBName"), QStringLiteral("Addr"));
        QCOMPARE(fx.read("DBConfig", "UserName"), QStringLiteral("sa"));
        QCOMPARE(fx.read("DBConfig", "PassWord"), QStringLiteral("new"));
        // No message box of any kind appears while storing.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    void connectionTest_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("ok");
        QTest::newRow("sqlite file") << "good" << true;
        QTest::newRow("missing sqlite file") << "missing" << false;
        QTest::newRow("closed sql server port") << "closed" << false;
    }
    void connectionTest() {
        QFETCH(QString, target);
        QFETCH(bool, ok);
        ServerFixture fx;
        // AppFixture supplies a real database file, used by the "good" row.
        vm::test::AppFixture database;
        QVERIFY2(database.isValid(), qPrintable(database.error()));
        server::TFm_DBConfig dialog(&owner);
        QString reason;
        if (target == QLatin1String("closed")) {
            QTcpServer probe;
            // Listening on port 0 makes the system pick a free port. Closing it straight away
            // leaves that port with nothing listening, so the connection is refused.
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            // "host,port" is how a SQL Server address with a port is written in the server field.
            fillDatabaseDialog(dialog, 0, QStringLiteral("127.0.0.1,%1").arg(port), "Addr", "sa", "Pw#9secret");
            reason = QStringLiteral("cannot connect to SQL Server 127.0.0.1,%1: ").arg(port);
        } else {
            const QString file = target == QLatin1String("good") ? database.databasePath()
                                                                 : fx.dir.filePath(QStringLiteral("missing.db"));
            fillDatabaseDialog(dialog, 1, file, "", "", "");
            if (!ok)
                reason = QStringLiteral("database file not found: ") + file;
        }
        // A failure is a warning that gives the reason, which goes to the server's log as well.
        if (!ok)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^database connection test failed: .+")));
        QElapsedTimer timer;
        timer.start();
        dialog.Btn_TestConn->click();
        // The test must end within 30 seconds even when nothing answers.
        QVERIFY2(timer.elapsed() < 30000, "the connection test must not hang");
        const auto shown = vm::Dialogs::shown();
        // Exactly one message box appears: information on success, or a warning that starts with
        // the reason.
        QCOMPARE(shown.size(), 1);
        if (ok) {
            QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Information);
            QCOMPARE(shown[0].text, QStringLiteral("测试连接成功!"));
        } else {
            QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Warning);
            const QString head = QStringLiteral("测试连接失败!\n\n原因：") + reason;
            QVERIFY2(shown[0].text.startsWith(head), qPrintable(shown[0].text));
            // The password typed in the dialog never appears in the warning text.
            QVERIFY(!shown[0].text.contains(QStringLiteral("Pw#9secret")));
        }
        QCOMPARE(dialog.isConnected(), ok);
        // Testing a connection must not store the fields: the ini either does not exist or has no
        // DBServer written.
        QVERIFY2(!QFile::exists(fx.iniPath()) || fx.read("DBConfig", "DBServer") == "<none>",
                 "the test writes nothing");
    }

    // The connection test waits for a database that does not answer without stopping the clients' answers.
    void answersDuringTheConnectionTest() {
        ServerFixture fx;
        auto fm = fx.start();
        // Accepts the connection and never answers, so the connection test keeps waiting.
        QTcpServer silent; // accepts connections and never says a word
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        server::TFm_DBConfig dialog(fm.get());
        fillDatabaseDialog(dialog, 0, QStringLiteral("127.0.0.1,%1").arg(silent.serverPort()), "Addr", "sa", "pw");
        bool answered = false;
        bool answeredWhileTesting = false;
        QTimer poll;
        poll.setInterval(10);
        // Polls every 10 ms for the server's reply to the request sent below. If a reply arrives
        // before any message box, the server kept serving clients during the test.
        connect(&poll, &QTimer::timeout, &dialog, [&] {
            if (!answered && fx.records.hasPendingDatagrams()) {
                answered = true;
                answeredWhileTesting = vm::Dialogs::shown().isEmpty();
                // The dialog cannot be closed while its test runs.
                dialog.reject();
                QVERIFY(!dialog.BtnOK->isEnabled());
            }
        });
        // Fires 100 ms after the test has started, inside its waiting. The dialog is the context
        // object, so the timer is dropped if the dialog goes first.
        QTimer::singleShot(100, &dialog, [&] {
            fx.send(servertest::request(QStringLiteral("GetConn"), QStringLiteral("10.0.0.5")));
            poll.start();
        });
        dialog.show();
        dialog.Btn_TestConn->click();
        QTRY_VERIFY(answered);
        QVERIFY(answeredWhileTesting);
        // Once the test gives up, exactly one failure warning is shown, the dialog is still open
        // and OK is enabled again.
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QVERIFY(vm::Dialogs::shown()[0].text.startsWith(QStringLiteral("测试连接失败!\n\n原因：")));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.BtnOK->isEnabled());
        // After the test the server's log holds exactly one line.
        QCOMPARE(fm->M_Log.lines().size(), 1);
    }

    void portDialog_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("client");
        QTest::newRow("confirmed") << true << "7001"
                                   << "7002";
        QTest::newRow("empty is stored empty") << true << ""
                                               << "";
        QTest::newRow("cancelled") << false << "7001"
                                   << "7002";
    }
    void portDialog() {
        QFETCH(bool, confirm);
        QFETCH(QString, server);
        QFETCH(QString, client);
        QTemporaryDir dir;
        server::SetAppPath(dir.path());
        server::TFm_Set dialog(&owner);
        // With no settings file, the fields show the defaults 5989 and 5988.
        QCOMPARE(dialog.EdtServerPort->text(), QStringLiteral("5989"));
        QCOMPARE(dialog.EdtClientPort->text(), QStringLiteral("5988"));
        QCOMPARE(dialog.EdtServerPort->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        // Only digits are accepted, so of "a-1" just the 1 is added after the existing text,
        // giving "59891".
        QTest::keyClicks(dialog.EdtServerPort, QStringLiteral("a-1"));
        QCOMPARE(dialog.EdtServerPort->text(), QStringLiteral("59891"));
        dialog.EdtServerPort->setText(server);
        dialog.EdtClientPort->setText(client);
        (confirm ? dialog.BtnOK : dialog.BtnCancel)->click();
        vm::IniFile ini(server::IniPath);
        QCOMPARE(ini.readString("ServicePort", "Server", "<none>"), confirm ? server : QStringLiteral("<none>"));
        QCOMPARE(ini.readString("ServicePort", "Client", "<none>"), confirm ? client : QStringLiteral("<none>"));
    }

    void logWindowSavesAndClears() {
        ServerFixture fx;
        auto fm = fx.start();
        fx.send(servertest::request(QStringLiteral("GetConn"), QStringLiteral("10.0.0.7")));
        fx.send(servertest::request(QStringLiteral("GetConn"), QStringLiteral("10.0.0.8")));
        // Waits for both replies, so the log holds two lines before the window opens.
        QCOMPARE(ServerFixture::collect(fx.sender, 2).size(), 2);
        const QString file = fx.dir.filePath(QStringLiteral("log"));
        QStringList seen;
        bool cleared = false;
        bool closedByKey = false;
        // Queued before N12 opens the log window. The lambda then runs inside that window's own
        // event loop, while the window is up.
        QTimer::singleShot(0, fm.get(), [&] {
            auto* log = fm->findChild<server::TFm_Log*>();
            QVERIFY(log);
            QCOMPARE(log->windowTitle(), QStringLiteral("系统日志"));
            QCOMPARE(log->size(), QSize(598, 448));
            seen = log->M_Log->toPlainText().split(QLatin1Char('\n'));
            // the window edits its copy only; saving writes what the window holds
            log->M_Log->appendPlainText(QStringLiteral("备注"));
            // Scripted mode takes this path as the answer to the save file dialog.
            vm::Dialogs::pushFile(file);
            log->TBAdd->trigger();
            // the tool buttons answer to Alt and their letter
            log->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(log));
            QTest::keyClick(log->windowHandle(), Qt::Key_D, Qt::AltModifier);
            // a mnemonic clicks its button a moment later
            cleared = QTest::qWaitFor([&] { return log->M_Log->toPlainText().isEmpty(); }, 2000);
            QTest::keyClick(log->windowHandle(), Qt::Key_C, Qt::AltModifier);
            closedByKey = QTest::qWaitFor([&] { return !log->isVisible(); }, 2000);
            // Closes the window if Alt+C did not, so the window's loop ends and the test does not
            // hang.
            if (!closedByKey)
                log->reject();
        });
        fm->N12->trigger();
        QVERIFY(cleared);
        QVERIFY(closedByKey);
        QCOMPARE(seen.size(), 2);
        // Each line ends with a tab, the client's address and the text saying its connection was
        // granted.
        QVERIFY(seen[0].endsWith(QStringLiteral("\t10.0.0.7请求连接，已通过")));
        QVERIFY(seen[1].endsWith(QStringLiteral("\t10.0.0.8请求连接，已通过")));
        QFile saved(file + QStringLiteral(".txt"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file gets ".txt" appended to its name and holds the window's lines, including
        // the added note, encoded in GBK with CRLF after each line.
        QCOMPARE(saved.readAll(), vm::toGbk(seen.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n备注\r\n")));
        // Clearing in the window also empties the main window's log, while the note added only in
        // the window never reached it.
        QCOMPARE(fm->M_Log.count(), 0);
    }
};

// QTEST_MAIN builds the application and runs every slot. The .moc file is included because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestServerSettings)
#include "TestServerSettings.moc"
