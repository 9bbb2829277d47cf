/*
 * A data grid with a popup menu for its column header. BuildHeaderMenu creates the actions from
 * the HeaderItems table, with the alignment entry turned into a submenu of three checkable items,
 * and indexes them by HeaderItem through their object names. BindHeaderMenu then connects them.
 * RightClick records the clicked column and refreshes checks and texts through UpdateHeaderMenu
 * before the popup, and the handlers act on that column. m_disCount is shared by setDisCount,
 * ToggleRecordCount, UpdateHeaderMenu and aboutToComputeSummaries.
 */
#include "shared/TdxDBGrid.h"

#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGridGlyphs.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

// FrozenBandCaption names the band that ToggleFrozenBand adds; ColumnSelectorCaption becomes the
// chooser's title each time it is shown.
const QString TdxDBGrid::FrozenBandCaption = QStringLiteral("冻结字段");
const QString TdxDBGrid::ColumnSelectorCaption = QStringLiteral("字段列表(拖动字段到列表头恢复字段)");

namespace {

// ExportGridData compares the chosen filter with these exact strings, so they must stay identical
// to the ones it gives the dialog.
const QString XlsFilter = QStringLiteral("EXCEL(*.xls)");
const QString HtmlFilter = QStringLiteral("HTML(*.htm)");

// name becomes the action's object name and is the key headerItemName matches; a null glyph means
// no icon.
struct ItemSpec {
    const char* name;
    const char* caption;
    const char* glyph;
};

// In menu order; "-" is a separator.
const ItemSpec HeaderItems[] = {
    {"mipmSortAscending", "升序(&A)", "Ascending"},
    {"mipmSortDescending", "降序(&C)", "Descending"},
    {"mipmLine1", "-", nullptr},
    {"mipmGroupByThisField", "按此字段分组", nullptr},
    {"mipmRemoveThisColumn", "删除列", "Delete"},
    {"mipmColumnSelector", "字段选择器", nullptr},
    {"mipmLine2", "-", nullptr},
    {"mipmAlignment", "对齐方式", nullptr},
    {"mipmBestFit", "最佳列宽(&F)", nullptr},
    {"mipmLine3", "-", nullptr},
    {"mipmBestFitAll", "最佳列宽(所有列)", nullptr},
    {"mipmLine4", "-", nullptr},
    {"mipmRestoreDefault", "显示数据数量", nullptr},
    {"mipmLine5", "-", nullptr},
    {"mipmGroupPanel", "分组面板", "Hide"},
    {"mipmFixBand", "冻结字段", nullptr},
    {"mipmLine6", "-", nullptr},
    {"mipmExport", "输出(&E)...", nullptr},
};

const ItemSpec AlignItems[] = {
    {"mipmAlignLeft", "左对齐(&L)", "AlignLeft"},
    {"mipmAlignRight", "右对齐(&R)", "AlignRight"},
    {"mipmAlignCenter", "居中(&C)", "AlignCenter"},
};

QAction* makeItem(QMenu* menu, const ItemSpec& spec) {
    QAction* action = menu->addAction(QString::fromUtf8(spec.caption));
    action->setObjectName(QString::fromLatin1(spec.name));
    // A separator is still created as a named action, which keeps its place in the by-name lookup.
    if (qstrcmp(spec.caption, "-") == 0)
        action->setSeparator(true);
    if (spec.glyph)
        action->setIcon(QIcon(TdxDBGridGlyph(QString::fromLatin1(spec.glyph))));
    return action;
}

} // namespace

// Order matters: the menu must exist before it is built, and BindHeaderMenu reads the m_items
// entries that BuildHeaderMenu fills.
TdxDBGrid::TdxDBGrid(QWidget* parent) : vm::DataGrid(parent) {
    m_headerMenu = new QMenu(this);
    m_headerMenu->setObjectName(QStringLiteral("HeaderMenu"));
    BuildHeaderMenu();
    BindHeaderMenu();
    // The chooser closed by any means clears the selector's check.
    connect(this, &vm::DataGrid::columnChooserClosed, this, [this] { m_items[ColumnSelector]->setChecked(false); });
}

// Must match the names in HeaderItems exactly; HeaderItemCount returns an empty string, which
// matches no action.
QString TdxDBGrid::headerItemName(HeaderItem item) {
    switch (item) {
    case SortAscending:
        return QStringLiteral("mipmSortAscending");
    case SortDescending:
        return QStringLiteral("mipmSortDescending");
    case GroupByThisField:
        return QStringLiteral("mipmGroupByThisField");
    case RemoveThisColumn:
        return QStringLiteral("mipmRemoveThisColumn");
    case ColumnSelector:
        return QStringLiteral("mipmColumnSelector");
    case Alignment:
        return QStringLiteral("mipmAlignment");
    case BestFit:
        return QStringLiteral("mipmBestFit");
    case BestFitAll:
        return QStringLiteral("mipmBestFitAll");
    case RestoreDefault:
        return QStringLiteral("mipmRestoreDefault");
    case GroupPanelItem:
        return QStringLiteral("mipmGroupPanel");
    case FixBand:
        return QStringLiteral("mipmFixBand");
    case Export:
        return QStringLiteral("mipmExport");
    case HeaderItemCount:
        break;
    }
    return QString();
}

void TdxDBGrid::BuildHeaderMenu() {
    QList<QAction*> built;
    for (const ItemSpec& spec : HeaderItems) {
        // The submenu's menuAction carries the table name, so the by-name lookup finds it like any
        // other item. The align items go into m_alignItems in AlignItems order: index 0 left, 1
        // right, 2 centre, as BindHeaderMenu and UpdateHeaderMenu index them.
        if (qstrcmp(spec.name, "mipmAlignment") == 0) {
            m_alignMenu = new QMenu(QString::fromUtf8(spec.caption), m_headerMenu);
            m_alignMenu->menuAction()->setObjectName(QString::fromLatin1(spec.name));
            m_headerMenu->addMenu(m_alignMenu);
            built.append(m_alignMenu->menuAction());
            for (const ItemSpec& align : AlignItems) {
                QAction* a = makeItem(m_alignMenu, align);
                a->setCheckable(true);
                m_alignItems.append(a);
            }
            continue;
        }
        built.append(makeItem(m_headerMenu, spec));
    }
    // By name: an item or a separator added anywhere in the list moves nothing.
    for (int item = 0; item < HeaderItemCount; ++item) {
        const QString name = headerItemName(HeaderItem(item));
        for (QAction* a : built) {
            if (a->objectName() == name)
                m_items.insert(item, a);
        }
    }
    // Only these three are checkable at this level; the align items were made checkable when the
    // submenu was built.
    for (int i : {SortAscending, SortDescending, ColumnSelector})
        m_items[i]->setCheckable(true);
}

void TdxDBGrid::BindHeaderMenu() {
    connect(m_items[SortAscending], &QAction::triggered, this, [this] { SortClicked(vm::GridColumn::Sort::Up); });
    connect(m_items[SortDescending], &QAction::triggered, this, [this] { SortClicked(vm::GridColumn::Sort::Down); });
    connect(m_items[GroupByThisField], &QAction::triggered, this, &TdxDBGrid::GroupByClicked);
    connect(m_items[RemoveThisColumn], &QAction::triggered, this, &TdxDBGrid::RemoveColumnClicked);
    connect(m_items[ColumnSelector], &QAction::triggered, this, &TdxDBGrid::ToggleColumnSelector);
    connect(m_alignItems[0], &QAction::triggered, this, [this] { AlignClicked(Qt::AlignLeft); });
    connect(m_alignItems[1], &QAction::triggered, this, [this] { AlignClicked(Qt::AlignRight); });
    connect(m_alignItems[2], &QAction::triggered, this, [this] { AlignClicked(Qt::AlignHCenter); });
    connect(m_items[BestFit], &QAction::triggered, this, [this] {
        // m_clickedColumn is null unless the last right-click hit a column.
        if (m_clickedColumn)
            bestFit(m_clickedColumn);
    });
    connect(m_items[BestFitAll], &QAction::triggered, this, [this] { bestFitAll(); });
    connect(m_items[RestoreDefault], &QAction::triggered, this, &TdxDBGrid::ToggleRecordCount);
    connect(m_items[GroupPanelItem], &QAction::triggered, this, [this] { setShowGroupPanel(!showGroupPanel()); });
    connect(m_items[FixBand], &QAction::triggered, this, &TdxDBGrid::ToggleFrozenBand);
    connect(m_items[Export], &QAction::triggered, this, &TdxDBGrid::ExportGridData);
}

// value() gives nullptr for an index with no entry.
QAction* TdxDBGrid::headerItem(int index) const {
    return m_items.value(index);
}

QAction* TdxDBGrid::alignmentItem(int index) const {
    return m_alignItems.value(index);
}

// Turns the footer on or off together with the flag, then recalculates so the footer follows the
// new setting.
void TdxDBGrid::setDisCount(bool on) {
    m_disCount = on;
    setShowSummaryFooter(on);
    recalculateSummaries();
}

// When on, aboutToComputeSummaries leaves the column footers untouched.
void TdxDBGrid::setShowRecorderSum(bool on) {
    m_showRecorderSum = on;
    recalculateSummaries();
}

void TdxDBGrid::RightClick(const QPoint& globalPos) {
    // Reset first, so a click outside the header leaves no stale column for later menu handlers.
    m_clickedColumn = nullptr;
    const HitTest hit = hitTest(globalPos);
    switch (hit.area) {
    case HitTest::Header:
    case HitTest::GroupPanel:
        m_clickedColumn = hit.column;
        // The header menu needs a column under the click and m_notShowSysMenu unset; other grid
        // areas show the user's menu when one is set, and clicks outside show nothing.
        if (m_clickedColumn && !m_notShowSysMenu) {
            UpdateHeaderMenu(m_clickedColumn);
            m_headerMenu->popup(globalPos);
        }
        break;
    case HitTest::Outside:
        break;
    case HitTest::Other:
        if (m_userPopupMenu)
            m_userPopupMenu->popup(globalPos);
        break;
    }
}

void TdxDBGrid::UpdateHeaderMenu(vm::GridColumn* column) {
    // Checks are set again on each popup to mirror the clicked column, because an action otherwise
    // keeps its last check state.
    m_items[SortAscending]->setChecked(column->sorted() == vm::GridColumn::Sort::Up);
    m_items[SortDescending]->setChecked(column->sorted() == vm::GridColumn::Sort::Down);
    m_items[GroupByThisField]->setEnabled(!column->isGrouped() && !column->isGroupingDisabled() && canGroupBy(column));
    m_items[RemoveThisColumn]->setText(column->isGrouped() ? QStringLiteral("取消按此字段分组")
                                                           : QStringLiteral("删除列"));
    // A grouped column's item ungroups it. An ungrouped column can be removed only while more than
    // one column is shown, so the last visible one stays.
    m_items[RemoveThisColumn]->setEnabled(column->isGrouped() || shownColumnCount() > 1);
    const Qt::Alignment a = column->alignment();
    // Left is checked when neither the right nor the centre bit is set, so a column with no
    // horizontal flag counts as left.
    m_alignItems[0]->setChecked(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
    m_alignItems[1]->setChecked(bool(a & Qt::AlignRight));
    m_alignItems[2]->setChecked(bool(a & Qt::AlignHCenter));
    m_items[RestoreDefault]->setText(m_disCount ? QStringLiteral("不显示数据数量") : QStringLiteral("显示数据数量"));
    m_items[GroupPanelItem]->setText(showGroupPanel() ? QStringLiteral("隐藏分组依据框")
                                                      : QStringLiteral("显示分组依据框"));
    // The band is the grid's own, so one loaded from a layout file counts too.
    m_items[FixBand]->setText(hasFrozenBand() ? QStringLiteral("隐藏冻结字段") : QStringLiteral("显示冻结字段"));
}

void TdxDBGrid::SortClicked(vm::GridColumn::Sort sort) {
    if (m_clickedColumn)
        sortBy(m_clickedColumn, sort);
}

void TdxDBGrid::GroupByClicked() {
    if (!m_clickedColumn)
        return;
    if (!showGroupPanel())
        setShowGroupPanel(true);
    // The index is the count of grouped columns, which makes this the last grouping level: with
    // two grouped columns it goes in at index 2.
    groupBy(m_clickedColumn, int(groupedColumns().size()));
}

void TdxDBGrid::RemoveColumnClicked() {
    vm::GridColumn* column = m_clickedColumn;
    if (!column)
        return;
    // Read before the column is hidden, so the decision rests on the state at the click.
    const bool grouped = column->isGrouped();
    column->setVisible(false);
    if (grouped)
        ungroup(column);
}

void TdxDBGrid::AlignClicked(Qt::Alignment alignment) {
    if (m_clickedColumn)
        m_clickedColumn->setAlignment(alignment);
}

void TdxDBGrid::ToggleColumnSelector() {
    QAction* item = m_items[ColumnSelector];
    // The action flips its own check when triggered from the menu.
    if (sender() != item)
        item->setChecked(!item->isChecked());
    if (item->isChecked()) {
        // With neither header nor bands shown, it returns without opening the chooser.
        if (!showHeader() && !showBands())
            return;
        showColumnChooser();
        columnChooser()->setWindowTitle(ColumnSelectorCaption);
    } else {
        hideColumnChooser();
    }
}

void TdxDBGrid::ToggleRecordCount() {
    m_disCount = !m_disCount;
    setShowSummaryFooter(m_disCount);
    recalculateSummaries();
}

void TdxDBGrid::ToggleFrozenBand() {
    // The band row is shown with the frozen band and hidden again when the band is removed.
    if (hasFrozenBand()) {
        removeFrozenBand();
        setShowBands(false);
    } else {
        addFrozenBand(FrozenBandCaption);
        setShowBands(true);
    }
}

void TdxDBGrid::aboutToComputeSummaries() {
    // Acts only when the count is on, the recorder sum is off and there are columns.
    if (!m_disCount || m_showRecorderSum || columns().isEmpty())
        return;
    // The first shown column gets the Count footer with format "0", and every other column's
    // footer is cleared. Columns A hidden, B and C shown: B counts, A and C show nothing. With no
    // column shown, the first column is used.
    vm::GridColumn* first = columns().first();
    for (vm::GridColumn* c : columns()) {
        if (c->isShown()) {
            first = c;
            break;
        }
    }
    for (vm::GridColumn* c : columns()) {
        if (c == first) {
            setShowSummaryFooter(true);
            c->setFooterType(vm::GridColumn::Footer::Count);
            c->setFooterFormat(QStringLiteral("0"));
        } else {
            c->setFooterType(vm::GridColumn::Footer::None);
        }
    }
}

void TdxDBGrid::ExportGridData() {
    QString filter;
    QString path = vm::Dialogs::getSaveFileName(this, QString(), QStringLiteral("Data"),
                                                XlsFilter + QStringLiteral(";;") + HtmlFilter, &filter);
    // An empty path is taken as a cancelled dialog.
    if (path.isEmpty())
        return;
    const bool html = filter == HtmlFilter;
    // The chosen filter decides the format. A suffix is added only when the name has none: "Data"
    // with the HTML filter becomes "Data.htm". A name such as "x.txt" is kept as typed but written
    // in the chosen format.
    if (QFileInfo(path).suffix().isEmpty())
        path += html ? QStringLiteral(".htm") : QStringLiteral(".xls");
    QString error;
    const bool ok = html ? exportToHtml(path, &error) : exportToXls(path, &error);
    if (!ok)
        vm::Dialogs::error(this, QStringLiteral("无法创建文件 \"%1\"。%2").arg(QDir::toNativeSeparators(path), error));
}
