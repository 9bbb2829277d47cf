/*
 * Tests the grid's header context menu, its items and what they do. Each test builds a
 * three-column grid over a 25-row model through Fixture, sets some state, then either sends a
 * right-button release to a chosen point or triggers menu items directly. It then checks which
 * menu became visible and how captions, enabled states and checks follow the clicked column. Later
 * tests check the effects on sorting, alignment, grouping, hiding, the record-count footer, the
 * frozen band, the column chooser and export. init puts Dialogs in scripted mode before every
 * test, so pushFile supplies file-dialog answers and shown() lists message boxes instead of them
 * appearing.
 */
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupPanel.h"
#include "platform/office/XlsReader.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"

#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Bits OR-ed into the "setup" column of rightClick_data. rightClick tests each bit in its own if,
// in a fixed order, so a row's flags combine into one preparation sequence.
enum Setup {
    OneVisibleColumn = 1,
    Grouped = 2,
    FooterOn = 4,
    FrozenOn = 8,
    NoSysMenu = 16,
    UserMenu = 32,
    UserMenuFreed = 64,
    PanelShown = 128,
    SortedDown = 256,
    RightAligned = 512,
};

// Where rightClick puts the release point; each value has one case in its switch.
enum Target { HeaderOfName, EmptyHeader, PanelButton, BetweenButtons, DataRow, BandHeader, OutsideGrid };

// 25 rows: a name, a company out of three, a number.
QStandardItemModel* makeModel(QObject* parent) {
    // Starts with no rows and three columns; the loop appends rows 0 to 24.
    auto* m = new QStandardItemModel(0, 3, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("CorpName"), QStringLiteral("Num")});
    // Companies cycle by i % 3: rows 0, 3, …, 24 get the first, 1, 4, …, 22 the second, and 2, 5,
    // …, 23 the third. The third holds <, & and >, which the HTML export must escape.
    const QStringList corps{QStringLiteral("甲公司"), QStringLiteral("乙公司"), QStringLiteral("丙<&>")};
    for (int i = 0; i < 25; ++i) {
        QList<QStandardItem*> row;
        // Names are zero-padded to two digits (i = 5 gives "联系人05"), so they sort as text in row
        // order. The number is i * 10, from 0 up to 240.
        for (const QVariant& v : {QVariant(QStringLiteral("联系人%1").arg(i, 2, 10, QLatin1Char('0'))),
                                  QVariant(corps[i % 3]), QVariant(i * 10)}) {
            auto* item = new QStandardItem;
            // QStandardItem keeps EditRole and DisplayRole in the same slot, so views and exports
            // read these values as display text.
            item->setData(v, Qt::EditRole);
            row.append(item);
        }
        m->appendRow(row);
    }
    return m;
}

// Columns are added by field name with a header caption and a width before the model is set. The
// model is parented to the grid and is freed with it.
struct Fixture {
    Fixture() {
        grid.addColumn(QStringLiteral("Name"), QStringLiteral("姓名"), 100);
        grid.addColumn(QStringLiteral("CorpName"), QStringLiteral("单位"), 100);
        grid.addColumn(QStringLiteral("Num"), QStringLiteral("数量"), 60);
        grid.setModel(makeModel(&grid));
        // The three columns take 100 + 100 + 60 = 260 pixels, so a 600-pixel grid leaves empty
        // header space to their right for the EmptyHeader target.
        grid.resize(600, 400);
    }
    vm::GridColumn* column(const char* field) { return grid.column(QString::fromLatin1(field)); }
    void show() {
        grid.show();
        // QVERIFY returns only from this helper on failure; the failure is still recorded, but the
        // calling test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }
    QPoint headerPoint(vm::GridColumn* c) {
        // A frozen column sits in the frozen view's header, so the point is taken there. It is 10
        // pixels into the section at mid-height, in global coordinates for RightClick and
        // widgetAt.
        QHeaderView* h = (c->isFrozen() ? grid.frozenView() : grid.view())->header();
        return h->mapToGlobal(QPoint(h->sectionViewportPosition(c->index()) + 10, h->height() / 2));
    }
    QStringList shownFields() {
        QStringList list;
        for (vm::GridColumn* c : grid.shownColumns())
            list.append(c->fieldName());
        return list;
    }
    // A null string means the column shows no summary; the tests rely on isNull for that.
    QString footer(const char* field) { return grid.summaryText(column(field)); }
    TdxDBGrid grid;
};

} // namespace

class TestGridHeaderMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so each test starts with scripted dialogs.
    void init() { vm::Dialogs::setScripted(true); }

    // Checks all 18 top-level actions in menu order, by object name and caption, and that exactly
    // the "-" entries are separators.
    void menuItems() {
        TdxDBGrid grid;
        const QStringList names{"mipmSortAscending",
                                "mipmSortDescending",
                                "mipmLine1",
                                "mipmGroupByThisField",
                                "mipmRemoveThisColumn",
                                "mipmColumnSelector",
                                "mipmLine2",
                                "mipmAlignment",
                                "mipmBestFit",
                                "mipmLine3",
                                "mipmBestFitAll",
                                "mipmLine4",
                                "mipmRestoreDefault",
                                "mipmLine5",
                                "mipmGroupPanel",
                                "mipmFixBand",
                                "mipmLine6",
                                "mipmExport"};
        // Index-aligned with names. "&" marks the mnemonic letter. The mipmRestoreDefault entry
        // carries the record-count caption that rightClick and recordCountFooter see flip.
        const QStringList captions{"升序(&A)", "降序(&C)",     "-", "按此字段分组",     "删除列", "字段选择器",   "-",
                                   "对齐方式", "最佳列宽(&F)", "-", "最佳列宽(所有列)", "-",      "显示数据数量", "-",
                                   "分组面板", "冻结字段",     "-", "输出(&E)..."};
        const QList<QAction*> actions = grid.HeaderMenu()->actions();
        QCOMPARE(actions.size(), names.size());
        for (int i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), names[i]);
            QCOMPARE(actions[i]->text(), captions[i]);
            QCOMPARE(actions[i]->isSeparator(), captions[i] == QLatin1String("-"));
        }
        // The alignment item owns a submenu ordered left, right, center; alignmentItem(0), (1) and
        // (2) in later tests follow this order.
        QMenu* align = grid.headerItem(TdxDBGrid::Alignment)->menu();
        QVERIFY(align);
        QStringList alignItems;
        for (QAction* a : align->actions())
            alignItems << a->objectName() + QLatin1Char('=') + a->text();
        QCOMPARE(alignItems,
                 (QStringList{"mipmAlignLeft=左对齐(&L)", "mipmAlignRight=右对齐(&R)", "mipmAlignCenter=居中(&C)"}));
        // Asking the sort icon for 17×17 must yield a pixmap of that full size.
        QCOMPARE(grid.headerItem(TdxDBGrid::SortAscending)->icon().pixmap(17, 17).size(), QSize(17, 17));
        QVERIFY(!grid.headerItem(TdxDBGrid::GroupPanelItem)->icon().isNull());
        // Every item is found by its name.
        for (int item = 0; item < TdxDBGrid::HeaderItemCount; ++item)
            QCOMPARE(grid.headerItem(item)->objectName(), TdxDBGrid::headerItemName(TdxDBGrid::HeaderItem(item)));
    }

    // One row per right-click scenario. The caption and enabled columns are only fetched and
    // compared when "shown" is "header".
    void rightClick_data() {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("shown"); // "header", "user" or "none"
        QTest::addColumn<bool>("groupEnabled");
        QTest::addColumn<QString>("removeCaption");
        QTest::addColumn<bool>("removeEnabled");
        QTest::addColumn<QString>("countCaption");
        QTest::addColumn<QString>("panelCaption");
        QTest::addColumn<QString>("frozenCaption");
        // rightClick returns before fetching the caption columns unless the header menu shows, so
        // those columns are never compared in rows that use this.
        const QString none;
        QTest::newRow("ungrouped header of three columns")
            << 0 << int(HeaderOfName) << "header" << true << "删除列" << true << "显示数据数量"
            << "显示分组依据框"
            << "显示冻结字段";
        QTest::newRow("header with the panel shown")
            << int(PanelShown) << int(HeaderOfName) << "header" << true << "删除列" << true << "显示数据数量"
            << "隐藏分组依据框"
            << "显示冻结字段";
        // With a single visible column, both grouping and removing are disabled.
        QTest::newRow("only visible column")
            << int(OneVisibleColumn) << int(HeaderOfName) << "header" << false << "删除列" << false << "显示数据数量"
            << "显示分组依据框"
            << "显示冻结字段";
        // On a group-panel button, the remove item takes the ungroup caption and acts on CorpName.
        // Grouping is disabled because that column is already grouped.
        QTest::newRow("grouped column's panel button")
            << int(Grouped) << int(PanelButton) << "header" << false << "取消按此字段分组" << true << "显示数据数量"
            << "隐藏分组依据框"
            << "显示冻结字段";
        // OneVisibleColumn first hides CorpName and Num. Grouped then shows CorpName again and
        // groups it, so Name stays visible and remove stays enabled, unlike the lone-column row.
        QTest::newRow("grouped, only other column visible")
            << int(Grouped | OneVisibleColumn) << int(PanelButton) << "header" << false << "取消按此字段分组" << true
            << "显示数据数量"
            << "隐藏分组依据框"
            << "显示冻结字段";
        // The point lies 4 pixels past the right edge of the first button, on no button, so no
        // menu opens.
        QTest::newRow("between panel buttons")
            << int(Grouped) << int(BetweenButtons) << "none" << false << none << false << none << none << none;
        QTest::newRow("footer on") << int(FooterOn) << int(HeaderOfName) << "header" << true << "删除列" << true
                                   << "不显示数据数量"
                                   << "显示分组依据框"
                                   << "显示冻结字段";
        QTest::newRow("frozen band on") << int(FrozenOn) << int(HeaderOfName) << "header" << true << "删除列" << true
                                        << "显示数据数量"
                                        << "显示分组依据框"
                                        << "隐藏冻结字段";
        QTest::newRow("empty header space")
            << int(UserMenu) << int(EmptyHeader) << "none" << false << none << false << none << none << none;
        // With NotShowSysMenu, a header click opens neither menu, even though a user menu is
        // installed.
        QTest::newRow("NotShowSysMenu on a header") << int(NoSysMenu | UserMenu) << int(HeaderOfName) << "none" << false
                                                    << none << false << none << none << none;
        QTest::newRow("NotShowSysMenu on a row")
            << int(NoSysMenu | UserMenu) << int(DataRow) << "user" << false << none << false << none << none << none;
        QTest::newRow("header never shows the user menu")
            << int(UserMenu) << int(HeaderOfName) << "header" << true << "删除列" << true << "显示数据数量"
            << "显示分组依据框"
            << "显示冻结字段";
        QTest::newRow("row with a user menu")
            << int(UserMenu) << int(DataRow) << "user" << false << none << false << none << none << none;
        // FrozenOn turns bands on, so a band header exists above the view for the BandHeader
        // point.
        QTest::newRow("band header with a user menu")
            << int(UserMenu | FrozenOn) << int(BandHeader) << "user" << false << none << false << none << none << none;
        QTest::newRow("row without a user menu")
            << 0 << int(DataRow) << "none" << false << none << false << none << none << none;
        // The user menu is deleted after installing it. The grid must then report no user menu and
        // show nothing.
        QTest::newRow("row after the user menu was freed") << int(UserMenu | UserMenuFreed) << int(DataRow) << "none"
                                                           << false << none << false << none << none << none;
        // The release lands 40 pixels right of the grid.
        QTest::newRow("released outside the grid")
            << int(UserMenu) << int(OutsideGrid) << "none" << false << none << false << none << none << none;
    }
    // Prepares the grid from the setup bits, shows it, sends one right-button release at the
    // target point, then checks which menu is visible. For header rows it also checks the menu's
    // items against the row.
    void rightClick() {
        QFETCH(int, setup);
        QFETCH(int, target);
        QFETCH(QString, shown);
        Fixture f;
        TdxDBGrid& grid = f.grid;
        // Always created with the grid as parent, so it is freed with the grid when it is not
        // installed or deleted early.
        auto* userMenu = new QMenu(&grid);
        if (setup & UserMenu)
            grid.setUserPopupMenu(userMenu);
        if (setup & UserMenuFreed)
            delete userMenu;
        // Grouped must come after this block because it makes CorpName visible again.
        if (setup & OneVisibleColumn) {
            f.column("CorpName")->setVisible(false);
            f.column("Num")->setVisible(false);
        }
        if (setup & Grouped) {
            f.column("CorpName")->setVisible(true);
            grid.setShowGroupPanel(true);
            grid.groupBy(f.column("CorpName"));
        }
        if (setup & PanelShown)
            grid.setShowGroupPanel(true);
        if (setup & FooterOn)
            grid.setDisCount(true);
        if (setup & FrozenOn)
            grid.ToggleFrozenBand();
        // Set on every run, so rows without the flag run with it off.
        grid.setNotShowSysMenu(setup & NoSysMenu);
        f.show();

        QPoint at;
        vm::GroupPanel* panel = grid.groupPanel();
        switch (Target(target)) {
        // headerPoint picks the frozen header when Name is frozen.
        case HeaderOfName:
            at = f.headerPoint(f.column(setup & Grouped ? "Name" : "Name"));
            break;
        case EmptyHeader:
            // 30 pixels past the end of all sections and 5 down, in the header's empty space.
            at = grid.view()->header()->mapToGlobal(QPoint(grid.view()->header()->length() + 30, 5));
            break;
        case PanelButton:
            at = panel->mapToGlobal(panel->buttonRect(0).center());
            break;
        case BetweenButtons:
            // 4 pixels right of the first button's top-right corner, in the gap after it.
            at = panel->mapToGlobal(panel->buttonRect(0).topRight() + QPoint(4, 0));
            break;
        case DataRow:
            // Centre of row 1, column 0, mapped from viewport to global coordinates.
            at = grid.view()->viewport()->mapToGlobal(grid.view()->visualRect(grid.gridModel()->index(1, 0)).center());
            break;
        case BandHeader:
            // 5 pixels above the view's top edge, where the band header row lies when bands are
            // shown.
            at = grid.view()->mapToGlobal(QPoint(20, -5));
            break;
        case OutsideGrid:
            // 40 pixels beyond the grid's right edge, at y = 10.
            at = grid.mapToGlobal(QPoint(grid.width() + 40, 10));
            break;
        }
        // The release goes to the widget under the point (the grid itself for points outside it).
        QWidget* under = QApplication::widgetAt(at);
        // When nothing or a foreign widget is under the point, the release goes to the view's
        // viewport with a position outside it.
        if (!under || !grid.isAncestorOf(under))
            under = grid.view()->viewport();
        QTest::mouseRelease(under, Qt::RightButton, {}, under->mapFromGlobal(at));

        // Compared with equality, so every row that expects "user" or "none" also asserts that the
        // header menu stayed hidden.
        QCOMPARE(grid.HeaderMenu()->isVisible(), shown == QLatin1String("header"));
        // & binds tighter than &&, so this means the user menu was installed and not deleted. Only
        // then is it safe to touch.
        if (setup & UserMenu && !(setup & UserMenuFreed))
            QCOMPARE(userMenu->isVisible(), shown == QLatin1String("user"));
        if (setup & UserMenuFreed)
            QVERIFY(!grid.UserPopupMenu());
        if (shown != QLatin1String("header"))
            return;
        QFETCH(bool, groupEnabled);
        QFETCH(QString, removeCaption);
        QFETCH(bool, removeEnabled);
        QFETCH(QString, countCaption);
        QFETCH(QString, panelCaption);
        QFETCH(QString, frozenCaption);
        QCOMPARE(grid.headerItem(TdxDBGrid::GroupByThisField)->isEnabled(), groupEnabled);
        QCOMPARE(grid.headerItem(TdxDBGrid::RemoveThisColumn)->text(), removeCaption);
        QCOMPARE(grid.headerItem(TdxDBGrid::RemoveThisColumn)->isEnabled(), removeEnabled);
        QCOMPARE(grid.headerItem(TdxDBGrid::RestoreDefault)->text(), countCaption);
        QCOMPARE(grid.headerItem(TdxDBGrid::GroupPanelItem)->text(), panelCaption);
        QCOMPARE(grid.headerItem(TdxDBGrid::FixBand)->text(), frozenCaption);
        // Panel-button rows act on the grouped CorpName; every other header row clicks Name.
        QCOMPARE(grid.ClickedColumn(), f.column(target == PanelButton ? "CorpName" : "Name"));
        for (int i : {TdxDBGrid::SortAscending, TdxDBGrid::ColumnSelector, TdxDBGrid::BestFit, TdxDBGrid::Export})
            QVERIFY(grid.headerItem(i)->isEnabled());
        // Closes the popup before the fixture destroys the grid.
        grid.HeaderMenu()->hide();
    }

    // UpdateHeaderMenu sets the checks from a column without showing the menu. Num, sorted down
    // and right-aligned, checks descending and alignment entry 1.
    void checksFollowTheColumn() {
        Fixture f;
        f.column("Num")->setSorted(vm::GridColumn::Sort::Down);
        f.column("Num")->setAlignment(Qt::AlignRight);
        f.grid.UpdateHeaderMenu(f.column("Num"));
        QVERIFY(!f.grid.headerItem(TdxDBGrid::SortAscending)->isChecked());
        QVERIFY(f.grid.headerItem(TdxDBGrid::SortDescending)->isChecked());
        // Entries 0, 1 and 2 are left, right and center, so only entry 1 matches AlignRight.
        QVERIFY(!f.grid.alignmentItem(0)->isChecked());
        QVERIFY(f.grid.alignmentItem(1)->isChecked());
        QVERIFY(!f.grid.alignmentItem(2)->isChecked());
        // Switching to Name recomputes every check: descending clears, and left, Name's alignment,
        // becomes checked.
        f.grid.UpdateHeaderMenu(f.column("Name"));
        QVERIFY(!f.grid.headerItem(TdxDBGrid::SortDescending)->isChecked());
        QVERIFY(f.grid.alignmentItem(0)->isChecked());
    }

    // Items act on the column recorded by the last right-click, through either a real mouse
    // release or RightClick with a global point.
    void itemsActOnTheClickedColumn() {
        Fixture f;
        f.show();
        TdxDBGrid& grid = f.grid;
        QAction* remove = grid.headerItem(TdxDBGrid::RemoveThisColumn);
        // Nothing happens without a clicked column.
        remove->trigger();
        QCOMPARE(grid.shownColumnCount(), 3);

        // A real release on the header viewport records Num as the clicked column.
        QTest::mouseRelease(grid.view()->header()->viewport(), Qt::RightButton, {},
                            grid.view()->header()->viewport()->mapFromGlobal(f.headerPoint(f.column("Num"))));
        QCOMPARE(grid.ClickedColumn(), f.column("Num"));
        grid.headerItem(TdxDBGrid::SortDescending)->trigger();
        // Num holds 0 to 240 in steps of 10, so descending puts 24 × 10 = 240 in row 0.
        QCOMPARE(grid.gridModel()->data(grid.gridModel()->index(0, 2)).toString(), QStringLiteral("240"));
        // Entry 2 is center, which maps to AlignHCenter.
        grid.alignmentItem(2)->trigger();
        QCOMPARE(f.column("Num")->alignment(), Qt::AlignHCenter);

        // Grouping shows the panel; a second grouping nests inside the first.
        grid.RightClick(f.headerPoint(f.column("CorpName")));
        grid.headerItem(TdxDBGrid::GroupByThisField)->trigger();
        QVERIFY(grid.showGroupPanel());
        QCOMPARE(f.column("CorpName")->groupIndex(), 0);
        // A second grouping nests: Num gets group index 1 and the model's depth becomes 2.
        grid.RightClick(f.headerPoint(f.column("Num")));
        grid.headerItem(TdxDBGrid::GroupByThisField)->trigger();
        QCOMPARE(f.column("Num")->groupIndex(), 1);
        QCOMPARE(grid.gridModel()->groupDepth(), 2);

        // Ungrouping from the panel button puts the column back into the header, unsorted.
        grid.RightClick(grid.groupPanel()->mapToGlobal(grid.groupPanel()->buttonRect(1).center()));
        // Button 1 is the second group, Num.
        QCOMPARE(grid.ClickedColumn(), f.column("Num"));
        remove->trigger();
        // CorpName stays grouped and out of the header, and Num comes back after Name. Num's
        // descending sort is cleared.
        QCOMPARE(f.shownFields(), (QStringList{"Name", "Num"}));
        QCOMPARE(f.column("Num")->sorted(), vm::GridColumn::Sort::None);

        // Removing an ungrouped column hides it.
        grid.RightClick(f.headerPoint(f.column("Name")));
        remove->trigger();
        // Only Num remains; Name is hidden, not deleted.
        QCOMPARE(f.shownFields(), (QStringList{"Num"}));
        QVERIFY(!f.column("Name")->isVisible());
        grid.HeaderMenu()->hide();
    }

    // The count item turns on DisCount and the summary footer. The count sits under the first
    // visible column only and moves when that column goes away.
    void recordCountFooter() {
        Fixture f;
        f.show();
        TdxDBGrid& grid = f.grid;
        QVERIFY(!grid.showSummaryFooter());
        grid.RightClick(f.headerPoint(f.column("CorpName")));
        // The mipmRestoreDefault item toggles the record count.
        grid.headerItem(TdxDBGrid::RestoreDefault)->trigger();
        QVERIFY(grid.DisCount());
        QVERIFY(grid.showSummaryFooter());
        // The count equals the model's 25 rows, shown under Name alone.
        QCOMPARE(f.footer("Name"), QStringLiteral("25"));
        QVERIFY(f.footer("CorpName").isNull());
        QVERIFY(f.footer("Num").isNull());
        grid.UpdateHeaderMenu(f.column("CorpName"));
        // The caption flips only when UpdateHeaderMenu runs again.
        QCOMPARE(grid.headerItem(TdxDBGrid::RestoreDefault)->text(), QStringLiteral("不显示数据数量"));

        // The count moves to the new first visible column.
        grid.RightClick(f.headerPoint(f.column("Name")));
        grid.headerItem(TdxDBGrid::RemoveThisColumn)->trigger();
        // With Name hidden, CorpName is first, so it takes the count.
        QCOMPARE(f.footer("CorpName"), QStringLiteral("25"));
        QVERIFY(f.footer("Name").isNull());

        // With the columns' own summaries the count is not set up.
        f.column("Num")->setFooterType(vm::GridColumn::Footer::Sum);
        grid.setShowRecorderSum(true);
        // Sum of 0 + 10 + … + 240 = 10 × (24 × 25 / 2) = 3000.
        QCOMPARE(f.footer("Num"), QString::number(10 * (24 * 25 / 2)));

        // Off only hides the footer.
        grid.ToggleRecordCount();
        QVERIFY(!grid.showSummaryFooter());
        // CorpName keeps its Count footer type after the footer is turned off.
        QCOMPARE(f.column("CorpName")->footerType(), vm::GridColumn::Footer::Count);
    }

    // Toggles the frozen band on and off, saves a layout with Num frozen, then loads it into a
    // fresh grid and checks that the menu treats the loaded band as its own.
    void frozenBand() {
        // The layout file lives in a temporary folder that is removed when the test ends.
        QTemporaryDir dir;
        const QString layout = dir.filePath(QStringLiteral("Contact.Ini"));
        {
            // This fixture is destroyed at the end of the block, so the second grid starts with no
            // state carried over.
            Fixture f;
            f.grid.ToggleFrozenBand();
            QVERIFY(f.grid.hasFrozenBand());
            QCOMPARE(f.grid.frozenBandCaption(), QStringLiteral("冻结字段"));
            QVERIFY(f.grid.showBands());
            // The third argument places Name in the frozen band, as the isFrozen checks below
            // show.
            f.grid.moveColumn(f.column("Name"), nullptr, true);
            // Turning the band off also hides bands and unfreezes its columns.
            f.grid.ToggleFrozenBand();
            QVERIFY(!f.grid.hasFrozenBand());
            QVERIFY(!f.grid.showBands());
            QVERIFY(!f.column("Name")->isFrozen());
            f.grid.ToggleFrozenBand();
            f.grid.moveColumn(f.column("Num"), nullptr, true);
            QVERIFY(f.grid.saveLayout(layout));
        }
        // After a restart the band from the layout file is the menu's band: one use of the item removes it.
        Fixture f;
        // Loading alone must make the menu show the hide caption for the band.
        QVERIFY(f.grid.loadLayout(layout));
        f.grid.UpdateHeaderMenu(f.column("Name"));
        QCOMPARE(f.grid.headerItem(TdxDBGrid::FixBand)->text(), QStringLiteral("隐藏冻结字段"));
        QVERIFY(f.column("Num")->isFrozen());
        // One toggle removes the loaded band. Num stays first, where the band had put it.
        f.grid.ToggleFrozenBand();
        QVERIFY(!f.grid.hasFrozenBand());
        QCOMPARE(f.shownFields(), (QStringList{"Num", "Name", "CorpName"})); // unfrozen where it stood
    }

    // The selector item's check mirrors the chooser window, including closing by the window's own
    // button. Without a header the check flips but no window opens.
    void columnSelector() {
        Fixture f;
        f.show();
        TdxDBGrid& grid = f.grid;
        f.column("Num")->setVisible(false);
        QAction* item = grid.headerItem(TdxDBGrid::ColumnSelector);
        // Triggering checks the item and opens the chooser.
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(grid.isColumnChooserVisible());
        QCOMPARE(grid.columnChooser()->windowTitle(), QStringLiteral("字段列表(拖动字段到列表头恢复字段)"));
        // Closed by its own window button: the check follows.
        grid.columnChooser()->close();
        // Closing the window clears the check.
        QVERIFY(!item->isChecked());
        item->trigger();
        QVERIFY(grid.isColumnChooserVisible());
        item->trigger();
        QVERIFY(!grid.isColumnChooserVisible());
        QVERIFY(!item->isChecked());
        // Without header and bands the box cannot open: only the check flips.
        grid.setShowHeader(false);
        // The check turns on even though the chooser stays hidden.
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(!grid.isColumnChooserVisible());
    }

    // The chosen filter decides the format, whatever extension is typed. The filter's extension is
    // added only when the name has none.
    void exportFollowsTheChosenFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("html");
        QTest::newRow("html entry with an .xls name") << "out.xls"
                                                      << "HTML(*.htm)"
                                                      << "out.xls" << true;
        QTest::newRow("excel entry, no extension") << "Data"
                                                   << "EXCEL(*.xls)"
                                                   << "Data.xls" << false;
        QTest::newRow("html entry, no extension") << "Data"
                                                  << "HTML(*.htm)"
                                                  << "Data.htm" << true;
    }
    // Num is hidden, so it is left out of the export. Rows come out ordered by CorpName ascending.
    void exportFollowsTheChosenFilter() {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(bool, html);
        Fixture f;
        f.column("Num")->setVisible(false);
        f.column("CorpName")->setSorted(vm::GridColumn::Sort::Up);
        QTemporaryDir dir;
        // Queues the answer the next file dialog returns: a path and the selected filter.
        vm::Dialogs::pushFile(dir.filePath(typed), filter);
        f.grid.headerItem(TdxDBGrid::Export)->trigger();
        const QString path = dir.filePath(written);
        QVERIFY(QFile::exists(path));
        QVERIFY(vm::Dialogs::shown().isEmpty());
        if (html) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString page = QString::fromUtf8(file.readAll());
            // 26 rows: one header row plus 25 data rows.
            QCOMPARE(page.count(QStringLiteral("<tr>")), 26);
            // The third company's <, & and > are written as entities.
            QVERIFY(page.contains(QStringLiteral("<td>丙&lt;&amp;&gt;</td>")));
            QVERIFY(!page.contains(QStringLiteral("数量")));
            return;
        }
        // Reads the written file back through XlsReader to check cells by row and column.
        vm::XlsReader xls;
        QVERIFY(xls.open(path));
        QCOMPARE(xls.rowCount(), 26);
        QCOMPARE(xls.columnCount(), 2);
        QCOMPARE(xls.text(0, 0), QStringLiteral("姓名"));
        QCOMPARE(xls.text(0, 1), QStringLiteral("单位"));
        // Row 1 is the first data row, and the sort puts the third company's rows first.
        QCOMPARE(xls.text(1, 1), QStringLiteral("丙<&>"));
        // The last row is from the second company group (rows 1, 4, …, 22), and its last member is
        // 22, so rows within one company keep model order.
        QCOMPARE(xls.text(25, 1), QStringLiteral("乙公司"));
        QCOMPARE(xls.text(25, 0), QStringLiteral("联系人22"));
    }

    // An empty path from the file dialog writes nothing and shows no box, since only one box is
    // counted after the second call. A path in a missing folder raises one Error box.
    void exportCancelledOrFailing() {
        Fixture f;
        QTemporaryDir dir;
        vm::Dialogs::pushFile(QString());
        f.grid.ExportGridData();
        QVERIFY(QDir(dir.path()).isEmpty());
        vm::Dialogs::pushFile(dir.filePath(QStringLiteral("no/such/folder/x.xls")), QStringLiteral("EXCEL(*.xls)"));
        f.grid.ExportGridData();
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
    }
};

QTEST_MAIN(TestGridHeaderMenu)
#include "TestGridHeaderMenu.moc"
