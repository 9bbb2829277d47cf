/*
 * Runs the online update window against a fake HTTP service that offers 1500 files, clicks Next,
 * and checks that the second page shows a grid holding every offered row. The grid is then handed
 * to checkGridPainted under the name "update-list-1500".
 */
#include "shared/U_OnlineUpdate.h"

#include "platform/data/MemData.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/GridScreen.h"
#include "tests/support/UpdateService.h"

#include <QDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

// The list of files an update offers, when it offers many.
class TestUpdateListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        vm::Dialogs::setScripted(true);
        QTemporaryDir dir;
        const QString appPath = dir.path() + QStringLiteral("/");
        vm::test::FakeHttpServer http;
        QList<vm::test::OfferedFile> files;
        // Builds 1500 entries, file1.dll through file1500.dll, each with its own URL and
        // description.
        for (int i = 1; i <= 1500; ++i) {
            files.append({QStringLiteral("file%1.dll").arg(i), QStringLiteral("2024-05-10"),
                          QStringLiteral("http://h/%1").arg(i), QStringLiteral("说明%1").arg(i)});
        }
        // The window reaches this answer only because serviceUrl below is built from the same path
        // on the same server.
        http.answer("/webserver/onlineupdate.asmx", vm::test::serviceAnswer(vm::test::listText(files)));
        TFm_OnlineUpdate::Options options;
        options.appPath = appPath;
        options.serviceUrl = http.url(QStringLiteral("/webserver/onlineupdate.asmx")).toString();
        options.programPath = appPath + QStringLiteral("VmAddressClient");
        QWidget parent;
        TFm_OnlineUpdate w(&parent, options);
        w.show();
        // The window must be exposed before the click so that the grid page is actually drawn.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The checks below run right after the click with no wait, so the list must already be
        // fetched and loaded when click() returns.
        w.btn_next->click();
        QCOMPARE(w.NB_step->currentWidget()->objectName(), QStringLiteral("Step2"));
        QCOMPARE(w.dxDBGrid1->dataRowCount(), 1500);
        vm::test::checkGridPainted(*w.dxDBGrid1, {}, QStringLiteral("update-list-1500"));
    }
};

QTEST_MAIN(TestUpdateListPaints)
#include "TestUpdateListPaints.moc"
