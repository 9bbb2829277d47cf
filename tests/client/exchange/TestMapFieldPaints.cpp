#include "client/exchange/U_MapField.h"
#include "platform/data/MemData.h"
#include "platform/grid/GridDelegate.h"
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

    // The rows are highlighted whole; the cell that Left and Right move, and F2 opens, stands out of its row.
    void currentCellStandsOut() {
        exchange_test::Fixture f;
        QVERIFY2(f.start(), qPrintable(f.fx.error()));
        exchange_test::Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("甲")};
        TFm_MapField dialog(&f.owner, {&f.contact, &f.group, &f.customField, [&f] { f.reopen(); }});
        dialog.LoadExcelColumns(f.workbook(t));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        vm::GridView* view = dialog.dxDBGrid1->view();
        QCOMPARE(QApplication::focusWidget(), view);
        QTest::keyClick(view, Qt::Key_Right);
        QTest::keyClick(view, Qt::Key_Right);
        const QModelIndex current = view->currentIndex();
        QCOMPARE(current.column(), dialog.dxDBGrid1->column(QStringLiteral("InnerFieldName"))->index());
        QApplication::processEvents();
        const QImage image = view->viewport()->grab().toImage();
        shoot(&dialog, QStringLiteral("map-field-current-cell"));
        // Points clear of text and frames: the right end of the row's first cell, and of the current cell's text.
        const QRect first = view->visualRect(current.siblingAtColumn(0));
        const QRect cell = view->visualRect(current);
        const QPoint inRow(first.right() - 4, first.center().y());
        const QPoint inCell(vm::GridDelegate::lookupButtonRect(cell).left() - 8, cell.center().y());
        QVERIFY2(vm::test::nearHighlight(view, image.pixelColor(inRow)), qPrintable(image.pixelColor(inRow).name()));
        QVERIFY2(!vm::test::nearHighlight(view, image.pixelColor(inCell)), qPrintable(image.pixelColor(inCell).name()));
    }
};

QTEST_MAIN(TestMapFieldPaints)
#include "TestMapFieldPaints.moc"
