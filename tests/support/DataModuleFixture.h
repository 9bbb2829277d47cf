#pragma once

#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "tests/support/AppFixture.h"

#include <QTest>

#include <memory>

namespace vm::test {

// A program folder and a fresh database with the client's data module open on it; AppPath, IniPath and DM_Main
// point at them until the fixture goes.
//
//   auto t = std::make_unique<DataModuleFixture>();         // in init(); t.reset() in cleanup()
//   t->fx.exec("insert into ...");                          // t->dm->ADOC_NSM is the open connection
//   DataModuleFixture data(DataModuleFixture::KeepPaths);   // for a window made earlier: its AppPath and IniPath stay
class DataModuleFixture {
public:
    enum Paths { OwnPaths, KeepPaths };

    explicit DataModuleFixture(Paths paths = OwnPaths) {
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        if (paths == OwnPaths) {
            client::AppPath = fx.appPath();
            client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
        }
        dm = std::make_unique<client::TDM_Main>();
        client::DM_Main = dm.get();
        dm->ADOC_NSM->setConnectionString(fx.connectionString());
        dm->ADOC_NSM->open();
    }
    ~DataModuleFixture() {
        client::DM_Main = nullptr;
        dm.reset();
    }
    DataModuleFixture(const DataModuleFixture&) = delete;
    DataModuleFixture& operator=(const DataModuleFixture&) = delete;

    AppFixture fx;
    std::unique_ptr<client::TDM_Main> dm;
};

} // namespace vm::test
