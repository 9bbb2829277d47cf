/*
 * Opens the export dialog with the fixture's contact and custom-field data, takes it from its
 * first step to the field list, and requires that list to hold over 30 fields, all painted,
 * checked under the name export-fields.
 */
#include "client/exchange/U_ExportAddress.h"
#include "platform/ui/ButtonEdit.h"
#include "tests/client/exchange/ExchangeFixture.h"
#include "tests/support/GridScreen.h"

#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

using namespace client;

// The export's list of fields, every field offered, shown from the first to the last.
class TestExportFieldListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }

    void everyFieldIsPainted() {
        exchange_test::Fixture f;
        QVERIFY2(f.start(), qPrintable(f.fx.error()));
        TFm_ExportAddress w(&f.owner, {&f.contact, &f.contact, &f.customField});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The edit gets text before Next is clicked; the test then requires the notebook to show
        // the second step.
        w.MyButtonEdit1->setText(QStringLiteral("x"));
        w.BtnNextStep->click();
        QCOMPARE(w.Notebook1->currentWidget(), w.SecondStep);
        QVERIFY(w.ListView1->count() > 30);
        vm::test::checkViewPainted(w.ListView1, QStringLiteral("export-fields"));
    }
};

QTEST_MAIN(TestExportFieldListPaints)
#include "TestExportFieldListPaints.moc"
