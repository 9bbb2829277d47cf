#pragma once

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/CommandSet.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "client/reports/U_ReportDesign.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/GroupTestDb.h"

#include <QAction>
#include <QDir>
#include <QItemSelectionModel>
#include <QTest>
#include <QTreeWidget>

#include <initializer_list>
#include <memory>

namespace vm::test {

// The client's main window on a real SQLite file, signed in:
//
//   MainWindowFixture t(MainWindowOptions().group(1, "同事").contact("张三", 1));
//   TFm_Main* main = t.showMain();      // on the data module's connection, shown, the rights applied
//   t.signIn(0);                        // a user without edit right from here on
//   MainWindowFixture big(MainWindowOptions().group(1, "同事").generated(5000));   // real sizes in one line
//
// The program folder holds VmAddress.ini (not maximised, no tray) and Cfg/; message boxes are scripted. Everything
// goes with the fixture: the window, the data module, the database.
// What the fixture's database holds and who is signed in; each setter gives the options back, so they chain.
struct MainWindowOptions {
    struct Group {
        int id = 0;
        QString name;
        int parent = 0;
        int sortNum = 0;
    };
    struct Contact {
        QString name;
        int groupId = 0;
    };

    // A group; its sort number is its id unless given.
    MainWindowOptions& group(int id, const QString& name, int parent = 0, int sortNum = 0) {
        groups.append({id, name, parent, sortNum ? sortNum : id});
        return *this;
    }
    MainWindowOptions& contact(const QString& name, int groupId) {
        contacts.append({name, groupId});
        return *this;
    }
    // Contacts "联系人1", "联系人2", ... in the first group, after those named.
    MainWindowOptions& generated(int count) {
        generatedContacts = count;
        return *this;
    }
    MainWindowOptions& signedIn(int editRightValue, int userTypeValue = 1) {
        editRight = editRightValue;
        userType = userTypeValue;
        return *this;
    }
    MainWindowOptions& notLoggedIn() {
        loggedIn = false;
        return *this;
    }
    // Without the tables the start-up adds (the detail panel reads ContactInfo).
    MainWindowOptions& unprepared() {
        prepareDatabase = false;
        return *this;
    }

    QList<Group> groups;
    QList<Contact> contacts;
    int generatedContacts = 0;
    int editRight = 1;
    int userType = 1;
    bool loggedIn = true;
    bool prepareDatabase = true;
};

class MainWindowFixture : public GroupTestDb {
public:
    using Options = MainWindowOptions;

    explicit MainWindowFixture(const Options& options = Options()) {
        client::AppPath = fixture().appPath();
        client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
        client::CfgPath = client::AppPath + QStringLiteral("Cfg/");
        QDir().mkpath(client::CfgPath);
        ini("System", "MaxStart", QStringLiteral("0"));
        ini("System", "TrayOn", QStringLiteral("0"));
        client::LoggedIn = options.loggedIn;
        client::CurUserType = options.userType;
        client::CurEditRight = options.editRight;
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        dm = std::make_unique<client::TDM_Main>();
        client::DM_Main = dm.get();
        dm->ADOC_NSM->setConnectionString(fixture().connectionString());
        dm->ADOC_NSM->open();
        if (options.prepareDatabase)
            dm->PrepareDatabase();
        for (const Options::Group& g : options.groups)
            group(g.id, g.name, g.parent, g.sortNum);
        for (const Options::Contact& c : options.contacts)
            contact(c.name, c.groupId);
        if (options.generatedContacts > 0 && !options.groups.isEmpty())
            exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                 "insert into ContactManInfo (Name, GroupID) select '联系人' || i, ? from n",
                 {options.generatedContacts, options.groups.first().id});
    }
    ~MainWindowFixture() {
        delete main;
        main = nullptr;
        client::DM_Main = nullptr;
        dm.reset();
        vm::Dialogs::setScripted(false);
    }
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    // The main window as the start-up leaves it, shown (at that size, when given); the rights applied unless told
    // otherwise.
    client::TFm_Main* showMain(bool applyRights = true, QSize size = {}) {
        main = new client::TFm_Main(client::AppPath);
        if (size.isValid())
            main->resize(size);
        main->AttachDatasets(dm->ADOC_NSM);
        main->show();
        if (!QTest::qWaitForWindowExposed(main))
            qWarning("the main window was not exposed");
        if (applyRights)
            main->ApplyUserRights();
        return main;
    }
    // Another user's rights from here on.
    void signIn(int editRight) {
        client::CurEditRight = editRight;
        main->ApplyUserRights();
    }

    // The group's node made current in the tree, as a click on it does.
    void select(int groupId) { main->TVGroup->setCurrentItem(client::FindGroupNode(main->TVGroup, groupId)); }
    // Only these rows of the contact grid selected (by their row in the list), in this order.
    void selectRows(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = main->dxDBGrid1->view()->selectionModel();
        selection->clearSelection();
        for (int row : rows) {
            selection->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(row),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // Names listed in the contact grid, in the list's order, joined by blanks; a row being added shows as a blank.
    QString listed() const {
        QStringList names;
        vm::Dataset* list = main->ADOQ_Contact;
        const int column = list->fieldByName(QStringLiteral("Name"))->index();
        for (int row = 0; row < list->rowCount(); ++row)
            names << list->valueAt(row, column).toString();
        return names.join(QLatin1Char(' '));
    }

    // What the report design command hands the report manager: the window's reports and their pipelines.
    client::ReportDesignSources reportDesignSources() const {
        client::ReportDesignSources s;
        s.connection = dm->ADOC_NSM;
        s.listReport = main->ppReport1;
        s.cardReport = main->ppReport2;
        s.listPipeline = main->ppDBPipeline1;
        s.cardPipeline = main->ppDBPipeline2;
        client::TFm_Main* window = main;
        s.fillAddressCards = [window] { window->FillAddressCards(); };
        return s;
    }

    void ini(const char* section, const char* key, const QString& value) const {
        vm::IniFile(client::IniPath).writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString iniValue(const char* section, const char* key) const {
        return vm::IniFile(client::IniPath)
            .readString(QString::fromLatin1(section), QString::fromLatin1(key), QString());
    }
    QString dump(const char* sql) const { return fixture().dump(QString::fromUtf8(sql)); }

    // "Enabled by right": the rows of a column "editRight", a user with the edit right and one without.
    static void addEditRightRows() {
        QTest::addColumn<int>("editRight");
        QTest::newRow("with edit right") << 1;
        QTest::newRow("without edit right") << 0;
    }
    // Signs in with the row's right: the commands `always` are enabled either way, `byRight` only with the right.
    bool commandsFollowTheRight(int editRight, std::initializer_list<const char*> always,
                                std::initializer_list<const char*> byRight) {
        signIn(editRight);
        bool ok = true;
        for (const char* name : always)
            ok = check(name, true) && ok;
        for (const char* name : byRight)
            ok = check(name, editRight == 1) && ok;
        return ok;
    }

    std::unique_ptr<client::TDM_Main> dm;
    client::TFm_Main* main = nullptr;

private:
    bool check(const char* name, bool enabled) {
        QAction* action = main->Commands().action(QString::fromLatin1(name));
        if (!action) {
            qWarning("no command %s", name);
            return false;
        }
        if (action->isEnabled() != enabled) {
            qWarning("command %s is %s", name, enabled ? "disabled" : "enabled");
            return false;
        }
        return true;
    }
};

} // namespace vm::test
