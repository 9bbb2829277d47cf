#include "client/exchange/U_MapField.h"
#include "platform/data/MemData.h"
#include "shared/TdxDBGrid.h"
#include "tests/client/exchange/ExchangeFixture.h"
#include "tests/support/GridScreen.h"

using namespace client;

// The mapping grid lists one row per column of the sheet: a wide sheet makes it long.
class TestMapFieldPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }

    void wideSheetShowsEveryColumn() {
        exchange_test::Fixture f;
        QVERIFY2(f.start(), qPrintable(f.fx.error()));
        exchange_test::Table t;
        QVariantList row;
        for (int c = 1; c <= 200; ++c) {
            t.headers << QStringLiteral("列%1").arg(c);
            row << QStringLiteral("值%1").arg(c);
        }
        t.headers[0] = QStringLiteral("姓名");
        t.rows << row;
        TFm_MapField dialog(&f.owner, {&f.contact, &f.group, &f.customField, [&f] { f.reopen(); }});
        dialog.LoadExcelColumns(f.workbook(t));
        QCOMPARE(dialog.dxMMap->rowCount(), 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        vm::test::checkGridPainted(*dialog.dxDBGrid1, {}, QStringLiteral("map-field-200-columns"));
    }
};

QTEST_MAIN(TestMapFieldPaints)
#include "TestMapFieldPaints.moc"
