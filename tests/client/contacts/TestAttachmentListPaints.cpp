/*
 * Stores 1500 attachment rows for the contact being edited and opens the contact dialog on its
 * attachment page. It then checks that the file view holds every row and paints them, first in
 * report style and then, after MenuItem4Click, in list style.
 */
#include "client/contacts/AttachmentPage.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/GridScreen.h"

#include <QListView>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>

using namespace client;

// A contact with many attachments, in the detailed and in the list style of the attachment page.
class TestAttachmentListPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListIsPainted() {
        ContactEditFixture f;
        const int id = f.editContact();
        // The CTE numbers the file names 1 to 1500. All rows share the size, save position and
        // date, and all belong to the id returned by editContact.
        QVERIFY(f.fx.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                         "1500) insert into Accessories (ContactManID, FileName, FileSize, SavePos, "
                                         "CreateDate) select %1, '文件' || i || '.txt', '2.00K', 1, "
                                         "'2024-03-05 14:07:09' from n")
                              .arg(id)));
        auto dialog = f.openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        AttachmentPage* page = dialog->AttachmentSheet;
        dialog->PageControl1->setCurrentWidget(page);
        // Both styles show the same model, so one count covers the two paint checks.
        QCOMPARE(page->LV_File->model()->rowCount(), 1500);
        vm::test::checkViewPainted(page->LV_File->reportView(), QStringLiteral("attachments-1500-report"));
        page->MenuItem4Click();
        vm::test::checkViewPainted(page->LV_File->listView(), QStringLiteral("attachments-1500-list"));
    }
};

QTEST_MAIN(TestAttachmentListPaints)
#include "TestAttachmentListPaints.moc"
