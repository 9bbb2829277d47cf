/*
 * Checks that ApplyGridColors sets a DataGrid's group panel, group node and header colours from
 * the global StyleIndex. Each grid is preset to one marker colour, so styles without their own
 * colours (7 and -2) must leave the marker in place. Style -1 instead takes the palette's Dark and
 * Button colours.
 */
#include "client/core/U_Common.h"
#include "platform/grid/DataGrid.h"

#include <QTest>

class TestGridColors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void byStyle_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QColor>("panel");
        QTest::addColumn<QColor>("node");
        QTest::addColumn<QColor>("header");
        // The marker colour is made once here for the rows and again in byStyle, so the expected
        // and actual values are equal.
        const QColor preset(1, 2, 3);
        QTest::newRow("0") << 0 << QColor(0x91, 0xBB, 0xFF) << QColor(0xE8, 0xE8, 0xE8) << QColor(0xE8, 0xE8, 0xE8);
        QTest::newRow("1") << 1 << QColor(0x6B, 0x85, 0xDC) << QColor(0xD5, 0xDE, 0xF2) << QColor(0xE3, 0xEE, 0xFD);
        QTest::newRow("2") << 2 << QColor(0x91, 0xBB, 0xFF) << QColor(0xE8, 0xE8, 0xE8) << QColor(0xE8, 0xE8, 0xE8);
        QTest::newRow("3") << 3 << QColor(0x91, 0xBB, 0xFF) << QColor(0xF1, 0xF1, 0xF0) << QColor(0xF1, 0xF1, 0xF0);
        QTest::newRow("7 leaves them") << 7 << preset << preset << preset;
        QTest::newRow("-2 leaves them") << -2 << preset << preset << preset;
    }
    void byStyle() {
        QFETCH(int, style);
        QFETCH(QColor, panel);
        QFETCH(QColor, node);
        QFETCH(QColor, header);
        vm::DataGrid grid;
        const QColor preset(1, 2, 3);
        grid.setGroupPanelColor(preset);
        grid.setGroupNodeColor(preset);
        grid.setHeaderColor(preset);
        client::StyleIndex = style;
        client::ApplyGridColors(&grid);
        QCOMPARE(grid.groupPanelColor(), panel);
        QCOMPARE(grid.groupNodeColor(), node);
        QCOMPARE(grid.headerColor(), header);
    }

    // -1 is handled apart from other unknown styles: it follows the system palette instead of
    // leaving the colours as they were.
    void noSkinTakesSystemColours() {
        vm::DataGrid grid;
        client::StyleIndex = -1;
        client::ApplyGridColors(&grid);
        QCOMPARE(grid.groupPanelColor(), grid.palette().color(QPalette::Dark));
        QCOMPARE(grid.groupNodeColor(), grid.palette().color(QPalette::Button));
        QCOMPARE(grid.headerColor(), grid.palette().color(QPalette::Button));
    }
};

QTEST_MAIN(TestGridColors)
#include "TestGridColors.moc"
