/*
 * Prepares the shared state the admin dialog tests run against. It points the client globals at a
 * Cfg folder and at the fixture's database, turns dialogs to scripted mode with an empty record of
 * shown texts, writes four UserInfo rows and sets the signed-in session globals. Tests then read
 * and change that state through the SQL and INI helpers. Everything is set up in the constructor,
 * so each test object starts from the same rows and globals.
 */
#pragma once

#include "client/core/PasswordHash.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/ModalWatch.h"

#include <QApplication>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

using vm::test::shownTexts;
using vm::test::whenShown;

// A program folder, a database with three valid users and one removed, the data module on it, the user "zs"
// (UserID 2, an ordinary user) signed in, and an owner window.
class AdminFixture : public vm::test::DataModuleFixture {
public:
    AdminFixture() {
        client::CfgPath = client::AppPath + QStringLiteral("Cfg/");
        QDir().mkpath(client::CfgPath);
        client::DataPath = fx.databasePath();
        client::AutoBackPathValue.clear();
        client::ProductTitle = QStringLiteral("测试通讯录");
        client::StyleIndex = 1;
        // Clearing the record here means the texts a test compares with shownTexts() come from
        // that test alone.
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        // Hashed once per test program: each hash takes a noticeable moment on purpose.
        static const QString noPassword = client::PasswordHash::hash(QString());
        static const QString abc = client::PasswordHash::hash(QStringLiteral("abc"));
        // Admin is the only row with UserType 0, and its password is the hash of an empty string.
        addUser(1, QStringLiteral("系统管理员"), QStringLiteral("Admin"), noPassword, 1, 0, 1);
        addUser(2, QStringLiteral("张三"), QStringLiteral("zs"), abc, 1, 1, 0);
        // The password "ege" is stored as given, not through PasswordHash::hash like the first
        // two.
        addUser(3, QStringLiteral("李四"), QStringLiteral("ls"), QStringLiteral("ege"), 1, 1, 1);
        // IsValid 0 with an empty password: this is the removed user.
        addUser(4, QStringLiteral("王五"), QStringLiteral("ww"), QString(), 0, 1, 1);
        // The session globals name row 2, matching its login and user name.
        client::LoggedIn = true;
        client::CurUserID = 2;
        client::CurUserType = 1;
        client::CurEditRight = 1;
        client::CurLoginName = QStringLiteral("zs");
        client::CurUserName = QStringLiteral("张三");
        owner = std::make_unique<QWidget>();
        owner->resize(800, 600);
    }
    ~AdminFixture() { owner.reset(); }

    void addUser(int id, const QString& name, const QString& login, const QString& pass, int valid, int type,
                 int editRight) {
        run(QStringLiteral("Insert into UserInfo (UserID, UserName, LoginName, PassWord, IsValid, UserType, "
                           "EditRight) values (?, ?, ?, ?, ?, ?, ?)"),
            {id, name, login, pass, valid, type, editRight});
    }
    // Values are bound in list order to the "?" marks. A failed statement logs the driver's error
    // and returns false, because the query is then not active.
    bool run(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(fx.database());
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning() << q.lastError().text();
        return q.isActive();
    }
    // "<no row>" lets a test tell a missing user apart from a stored empty password.
    QString password(int id) const {
        QSqlQuery q(fx.database());
        q.exec(QStringLiteral("select PassWord from UserInfo where UserID=%1").arg(id));
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }
    // A new IniFile is opened on each call, so the value is whatever the file holds right now.
    // "<missing>" tells an absent key apart from an empty value.
    QString ini(const char* section, const char* key) const {
        return vm::IniFile(client::IniPath)
            .readString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }
    void writeIni(const char* section, const char* key, const QString& value) const {
        vm::IniFile(client::IniPath).writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    std::unique_ptr<QWidget> owner;
};
