/*
 * Checks that a contact with 1500 records opens in the edit dialog. The records tab's grid must
 * hold all 1500 rows and paint them, which checkGridPainted verifies and records in a screenshot.
 */
#include "client/contacts/ContactRecordsPage.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/GridScreen.h"

#include <QTabWidget>

using namespace client;

// A contact with a long history of records, as the records page shows it.
class TestRecordListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        ContactEditFixture f;
        const int id = f.editContact();
        // A recursive query counts i from 1 to 1500 and inserts one record per value, each named
        // with its number, for the contact being edited.
        QVERIFY(f.fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                         "1500) insert into ContactInfo (ContactManID, ContactMan, ContactType) "
                                         "select %1, '联系人' || i, '电话' from n")
                              .arg(id)));
        auto dialog = f.openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->PageControl1->setCurrentWidget(dialog->RecordsSheet);
        TdxDBGrid* grid = dialog->RecordsSheet->dxDBGrid1;
        // Every inserted row is in the grid, not only the first screenful.
        QCOMPARE(grid->dataRowCount(), 1500);
        vm::test::checkGridPainted(*grid, {}, QStringLiteral("contact-records-1500"));
    }
};

QTEST_MAIN(TestRecordListPaints)
#include "TestRecordListPaints.moc"
