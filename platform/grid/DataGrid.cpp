/*
 * A grid widget that shows a source model through a GridModel in two linked tree views: a frozen
 * band on the left and the main band. The grid owns its GridColumn objects and keeps their display
 * order in m_order as column indexes, frozen ones first. Each change to a column's fields is
 * followed by rebuild, which regroups and resorts the model while keeping the current row, the
 * selection and the open groups, and by applyColumns, which pushes order, visibility, widths and
 * sort indicators to both headers. The selection is kept by source row, and layouts are saved to
 * and loaded from ini files.
 */
#include "platform/grid/DataGrid.h"

#include "platform/grid/BandBar.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/FooterBar.h"
#include "platform/grid/GridHeader.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/grid/GroupPanel.h"
#include "platform/office/HtmlTableWriter.h"
#include "platform/office/XlsWriter.h"
#include "platform/settings/IniFile.h"

#include <QDataStream>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIODevice>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace vm {

// These are the MIME types for dragged rows and dragged columns. ColumnChooser also understands
// the column type.
const QString DataGrid::RowsMimeType = QStringLiteral("application/x-vm-grid-rows");
const QString DataGrid::ColumnMimeType = QStringLiteral("application/x-vm-grid-column");

namespace {

// EmptyFrozenWidth is the frozen pane's width when no column is frozen. MaxBestFit caps best-fit
// widths, in pixels.
constexpr int EmptyFrozenWidth = 90;
constexpr int MaxBestFit = 800;

// The rows of an export: data rows in display order, shown columns in visual order.
class GridTable : public TableSource {
public:
    GridTable(const GridModel* model, QList<GridColumn*> columns) : m_model(model), m_columns(std::move(columns)) {}
    int columnCount() const override { return int(m_columns.size()); }
    int rowCount() const override { return m_model->dataRowCount(); }
    QString header(int column) const override { return m_columns[column]->caption(); }
    QVariant value(int row, int column) const override {
        const GridColumn* c = m_columns[column];
        // Export rows are positions in the model's display order and are mapped to source rows
        // here. Blob columns export their display text rather than their raw value.
        const int source = m_model->orderedRows()[row];
        if (c->isBlob())
            return m_model->displayText(source, c->index());
        return m_model->sourceValue(source, c->index(), Qt::EditRole);
    }

private:
    const GridModel* m_model;
    QList<GridColumn*> m_columns;
};

// Layouts save alignment as a one-character code: right is "1", centred is "2", anything else is
// "0". alignmentOf reads the code back, and any unknown code gives left.
QString alignmentName(Qt::Alignment a) {
    if (a & Qt::AlignRight)
        return QStringLiteral("1");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("2");
    return QStringLiteral("0");
}

Qt::Alignment alignmentOf(const QString& s) {
    if (s == QLatin1String("1"))
        return Qt::AlignRight;
    if (s == QLatin1String("2"))
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

// The model receives the grid's column list by pointer, so it sees columns added later. The mime
// builder makes row drags carry the grid's own selection. rowAboutToBePlaced records the current
// row's place on screen before a single row is placed, so that rowPlaced can restore it.
DataGrid::DataGrid(QWidget* parent) : QWidget(parent) {
    setContextMenuPolicy(Qt::PreventContextMenu);
    m_model = new GridModel(&m_columns, this);
    m_model->setMimeTypes({RowsMimeType});
    m_model->setMimeBuilder([this] { return rowsMime(); });
    connect(m_model, &GridModel::sourceRowsChanged, this, &DataGrid::rebuild);
    connect(m_model, &GridModel::rowAboutToBePlaced, this, [this] { m_placingTop = currentRowTop(); });
    connect(m_model, &GridModel::rowPlaced, this, &DataGrid::rowPlaced);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildGroupPanel();
    buildBody();
    connectViews();
    // This sets the model read-only and gives both views read-only triggers, so it must run after
    // the views exist.
    setEditing(false);
    m_chooser = new ColumnChooser(this);
    connect(m_chooser, &ColumnChooser::closed, this, &DataGrid::columnChooserClosed);
    // The grid also filters its own events, so right-button releases over the grid itself reach
    // rightButtonReleased.
    watch(this);
    refreshPanels();
}

DataGrid::~DataGrid() {
    // m_dying makes eventFilter return at once while the children below are deleted, because the
    // filter reads m_view and m_frozenSpacer.
    m_dying = true;
    delete m_chooser;
    // The views and the model read the columns, so they go first.
    delete m_frozenPane;
    delete m_view;
    delete m_model;
    qDeleteAll(m_columns);
}

void DataGrid::buildGroupPanel() {
    m_groupPanel = new GroupPanel(this, this);
    layout()->addWidget(m_groupPanel);
    watch(m_groupPanel);
}

void DataGrid::buildBody() {
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // The body takes all spare height, and the group panel above it keeps its own height.
    static_cast<QVBoxLayout*>(layout())->addLayout(body, 1);

    m_frozenPane = new QWidget(this);
    auto* left = new QVBoxLayout(m_frozenPane);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    m_frozenBandBar = new BandBar(m_frozenPane);
    // The frozen view is built before its footer, because FooterBar takes the view it sums.
    m_frozenView = buildView(true);
    m_frozenFooter = new FooterBar(this, m_frozenView, m_frozenPane);
    // eventFilter sizes this spacer to the main view's horizontal scroll bar: the bar's height
    // while it is shown, and 0 while it is hidden.
    m_frozenSpacer = new QWidget(m_frozenPane);
    left->addWidget(m_frozenBandBar);
    left->addWidget(m_frozenView, 1);
    left->addWidget(m_frozenFooter);
    left->addWidget(m_frozenSpacer);
    body->addWidget(m_frozenPane);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_mainBandBar = new BandBar(this);
    m_view = buildView(false);
    m_footer = new FooterBar(this, m_view, this);
    right->addWidget(m_mainBandBar);
    right->addWidget(m_view, 1);
    right->addWidget(m_footer);
    body->addLayout(right, 1);

    // Every panel is watched so that right-button releases over it reach the grid.
    for (QWidget* w : {static_cast<QWidget*>(m_frozenBandBar), static_cast<QWidget*>(m_frozenFooter), m_frozenSpacer,
                       static_cast<QWidget*>(m_mainBandBar), static_cast<QWidget*>(m_footer)})
        watch(w);
}

GridView* DataGrid::buildView(bool frozen) {
    // Frozen views are placed inside m_frozenPane, so hiding the pane hides the whole band.
    auto* view = new GridView(this, frozen, frozen ? m_frozenPane : this);
    view->setModel(m_model);
    if (frozen) {
        // The frozen view scrolls only through the main view's vertical bar, which connectViews
        // links to it.
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    watch(view->viewport());
    watch(view->header()->viewport());
    watch(view->header());
    connect(view->header(), &QHeaderView::sectionResized, this, [this, view](int logical, int, int size) {
        // A section the header hides (or hides again, as it does after a layout change) goes to size 0: that is
        // not the user's width for the column.
        if (m_applying || size <= 0 || view->header()->isSectionHidden(logical))
            return;
        // Widths the user drags are stored on the column. m_applying keeps the resizes made by
        // applyColumns itself from being stored.
        if (GridColumn* c = m_columns.value(logical))
            c->m_width = size;
        // Frozen column widths decide the pane's width, so the columns are applied again at once.
        if (view == m_frozenView)
            applyColumns();
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = m_model->sourceRow(index);
        // A double-click on a group row maps to no source row and is not reported.
        if (row >= 0)
            emit rowDoubleClicked(row);
    });
    return view;
}

void DataGrid::connectViews() {
    m_view->setPartner(m_frozenView);
    m_frozenView->setPartner(m_view);
    // Both views share one selection model, so a row selected in either view shows in both, and
    // trackSelection needs to listen only once.
    m_frozenView->setSelectionModel(m_view->selectionModel());
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::trackSelection);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(m_model->sourceRow(current)); });
    // Each bar sets the other. setValue emits valueChanged only when the value changes, so the
    // pair settles instead of looping.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozenView->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_frozenView->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(),
            &QScrollBar::setValue);
    for (auto [a, b] : {std::pair{m_view, m_frozenView}, std::pair{m_frozenView, m_view}}) {
        GridView* other = b;
        // Expanding or collapsing in one view is echoed to the other. expandAll and collapseAll
        // block these signals.
        connect(a, &QTreeView::expanded, other, [other](const QModelIndex& i) { other->expand(i); });
        connect(a, &QTreeView::collapsed, other, [other](const QModelIndex& i) { other->collapse(i); });
    }
    // Keep the last rows of both bands level when the main band shows its horizontal scroll bar.
    m_view->horizontalScrollBar()->installEventFilter(this);
}

void DataGrid::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (m_dying)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // A release a child leaves unhandled reaches the grid a second time.
        if (me->button() == Qt::RightButton && me->timestamp() != m_lastRightRelease) {
            // Both copies of one release carry the same timestamp, so only the first copy triggers
            // rightButtonReleased.
            m_lastRightRelease = me->timestamp();
            rightButtonReleased(me->globalPosition().toPoint());
        }
    } else if (watched == m_view->horizontalScrollBar() &&
               (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // This keeps the frozen band's bottom level with the main band's last row, which sits
        // above the horizontal bar.
        m_frozenSpacer->setFixedHeight(
            event->type() == QEvent::Show ? m_view->horizontalScrollBar()->sizeHint().height() : 0);
    }
    // Events are never consumed here; they go on to the watched widget.
    return QWidget::eventFilter(watched, event);
}

// Columns are created from the source's headers only when the grid has none yet, so columns
// defined before setModel are kept. A header with no field-name role is named by its caption.
void DataGrid::setModel(QAbstractItemModel* model) {
    m_source = model;
    m_model->setSourceModel(model);
    if (m_columns.isEmpty() && model) {
        for (int c = 0; c < model->columnCount(); ++c) {
            QString field = model->headerData(c, Qt::Horizontal, GridModel::FieldNameRole).toString();
            const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            addColumn(field.isEmpty() ? caption : field, caption);
        }
    }
    m_model->bindColumns();
    rebuild();
    applyColumns();
}

QAbstractItemModel* DataGrid::model() const {
    return m_source;
}

GridColumn* DataGrid::addColumn(const QString& field, const QString& caption, int width) {
    // A column's index is its position in m_columns, and the new column goes to the end of the
    // display order.
    auto* c = new GridColumn(this, int(m_columns.size()), field, caption, width);
    m_columns.append(c);
    m_order.append(c->index());
    m_model->bindColumns();
    rebuild();
    applyColumns();
    return c;
}

void DataGrid::clearColumns() {
    // The old columns are deleted only after the model and views have been rebuilt on the empty
    // list, because they read the columns until then.
    const auto old = m_columns;
    m_columns.clear();
    m_order.clear();
    m_model->bindColumns();
    rebuild();
    qDeleteAll(old);
    applyColumns();
}

GridColumn* DataGrid::column(const QString& field) const {
    for (GridColumn* c : m_columns) {
        // Field names match without regard to case, and the first match wins.
        if (c->fieldName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QList<GridColumn*> DataGrid::columnsInOrder() const {
    QList<GridColumn*> list;
    // m_order holds column indexes in display order, with frozen ones first.
    for (int i : m_order)
        list.append(m_columns[i]);
    return list;
}

QList<GridColumn*> DataGrid::shownColumns() const {
    QList<GridColumn*> list;
    for (GridColumn* c : columnsInOrder()) {
        if (c->isShown())
            list.append(c);
    }
    return list;
}

int DataGrid::shownColumnCount() const {
    return int(shownColumns().size());
}

void DataGrid::columnChanged(GridColumn* column) {
    // A column that is not in this grid's list is ignored.
    if (!m_columns.contains(column))
        return;
    m_model->columnChanged(column->index());
    m_model->headerChanged();
    applyColumns();
    if (m_showFooter)
        recalculateSummaries();
}

// Moves a column before another and makes it visible; it goes into the frozen band only if that
// band exists. A null target, or a target in the other band, puts it at the end of its band.
// Example: order [F1, F2, M1, M2] with the F columns frozen, and M2 moved to the frozen band with
// no target. M2 is removed, at stops at 2, the first unfrozen place, and the order becomes [F1,
// F2, M2, M1].
void DataGrid::moveColumn(GridColumn* column, GridColumn* before, bool frozen) {
    if (!column || column == before)
        return;
    m_order.removeOne(column->index());
    column->m_frozen = frozen && m_frozenBand;
    column->m_visible = true;
    int at = before ? int(m_order.indexOf(before->index())) : -1;
    if (before && before->isFrozen() != column->isFrozen())
        at = -1;
    if (at < 0) {
        // The end of the column's band.
        at = 0;
        if (column->isFrozen()) {
            while (at < m_order.size() && m_columns[m_order[at]]->isFrozen())
                ++at;
        } else {
            at = int(m_order.size());
        }
    }
    m_order.insert(at, column->index());
    // The partition puts frozen columns ahead of the others whatever the target position was,
    // without changing the order inside either band.
    std::stable_partition(m_order.begin(), m_order.end(), [this](int i) { return m_columns[i]->isFrozen(); });
    applyColumns();
    emit layoutChanged();
}

void DataGrid::columnDropped(GridColumn* column, GridColumn* before, bool frozen) {
    // A grouped column dropped on the header leaves its group first, which also clears its sort.
    if (column->isGrouped())
        ungroup(column);
    moveColumn(column, before, frozen);
}

void DataGrid::hideColumnByDrag(GridColumn* column) {
    if (column->isGrouped())
        ungroup(column);
    column->m_visible = false;
    applyColumns();
    emit layoutChanged();
}

// A click on a blob column never sorts. Any other click sorts ascending, unless the column is
// already ascending, in which case it sorts descending.
void DataGrid::headerClicked(GridColumn* column) {
    if (!column || column->isBlob())
        return;
    sortBy(column, column->sorted() == GridColumn::Sort::Up ? GridColumn::Sort::Down : GridColumn::Sort::Up);
}

void DataGrid::sortBy(GridColumn* column, GridColumn::Sort sort) {
    if (!column)
        return;
    // Sorting an ungrouped column clears the sort of every other ungrouped column, so at most one
    // non-group sort remains. Grouped columns keep their sort because it orders their groups, and
    // None turns into Up for them.
    if (!column->isGrouped()) {
        for (GridColumn* c : m_columns) {
            if (!c->isGrouped())
                c->m_sort = GridColumn::Sort::None;
        }
    } else if (sort == GridColumn::Sort::None) {
        sort = GridColumn::Sort::Up;
    }
    column->m_sort = sort;
    rebuild();
    applyColumns();
    emit layoutChanged();
}

QList<GridColumn*> DataGrid::groupedColumns() const {
    QList<GridColumn*> list;
    for (GridColumn* c : m_columns) {
        if (c->isGrouped())
            list.append(c);
    }
    // The columns are ordered by groupIndex. rebuild passes them to the model in this order as
    // group keys.
    std::sort(list.begin(), list.end(),
              [](const GridColumn* a, const GridColumn* b) { return a->groupIndex() < b->groupIndex(); });
    return list;
}

bool DataGrid::canGroupBy(const GridColumn* column) const {
    if (!column || column->isBlob() || column->isGrouped())
        return false;
    // A shown column cannot be grouped while it is the only one shown. m_groupFilter, when set,
    // can refuse any other column.
    if (column->isShown() && shownColumnCount() <= 1)
        return false;
    return !m_groupFilter || m_groupFilter(column);
}

void DataGrid::groupBy(GridColumn* column, int level) {
    if (!column)
        return;
    auto grouped = groupedColumns();
    grouped.removeOne(column);
    // An out-of-range level appends the column. With two other grouped columns, level 5 or -1
    // makes this column level 2. Levels are then renumbered from 0, which closes the gap left by
    // the column's old place.
    if (level < 0 || level > grouped.size())
        level = int(grouped.size());
    grouped.insert(level, column);
    for (int i = 0; i < grouped.size(); ++i)
        grouped[i]->m_groupIndex = i;
    // A grouped column needs an order, so an unsorted column is grouped ascending.
    if (column->m_sort == GridColumn::Sort::None)
        column->m_sort = GridColumn::Sort::Up;
    rebuild();
    applyColumns();
    emit layoutChanged();
}

void DataGrid::ungroup(GridColumn* column) {
    if (!column || !column->isGrouped())
        return;
    column->m_groupIndex = -1;
    // An ungrouped column comes back visible and unsorted, and the remaining group levels close
    // up.
    column->m_visible = true;
    column->m_sort = GridColumn::Sort::None;
    renumberGroups();
    rebuild();
    applyColumns();
    emit layoutChanged();
}

void DataGrid::renumberGroups() {
    const auto grouped = groupedColumns();
    for (int i = 0; i < grouped.size(); ++i)
        grouped[i]->m_groupIndex = i;
}

void DataGrid::expandAll() {
    // The current row stays where it was on the screen, not pushed away by the rows opened above it.
    const int top = currentRowTop();
    {
        // Each view expands on its own: echoing every group's expansion to the other view one by one is slow.
        const QSignalBlocker a(m_view);
        const QSignalBlocker b(m_frozenView);
        m_view->expandAll();
        m_frozenView->expandAll();
    }
    // top is -1 when the current row was off screen or missing, and then only nothing is restored.
    if (top >= 0)
        keepCurrentRowAt(top);
}

void DataGrid::collapseAll() {
    // The signals are blocked as in expandAll, and each view collapses on its own.
    const QSignalBlocker a(m_view);
    const QSignalBlocker b(m_frozenView);
    m_view->collapseAll();
    m_frozenView->collapseAll();
}

void DataGrid::setShowGroupPanel(bool on) {
    m_showGroupPanel = on;
    refreshPanels();
}

void DataGrid::setShowSummaryFooter(bool on) {
    m_showFooter = on;
    refreshPanels();
}

void DataGrid::setShowHeader(bool on) {
    m_showHeader = on;
    // The headers are switched directly on both views; refreshPanels does not touch them.
    m_view->header()->setVisible(on);
    m_frozenView->header()->setVisible(on);
}

void DataGrid::setShowBands(bool on) {
    m_showBands = on;
    refreshPanels();
}

void DataGrid::addFrozenBand(const QString& caption) {
    // Adding the band freezes no column. Columns enter it through moveColumn or loadLayout.
    m_frozenBand = true;
    m_frozenCaption = caption;
    applyColumns();
    emit layoutChanged();
}

void DataGrid::removeFrozenBand() {
    m_frozenBand = false;
    // Removing the band unfreezes every column, and their places in m_order stay as they were.
    for (GridColumn* c : m_columns)
        c->m_frozen = false;
    applyColumns();
    emit layoutChanged();
}

void DataGrid::setMainBandCaption(const QString& caption) {
    m_mainCaption = caption;
    refreshPanels();
}

// Brings panel visibility and band captions in line with the flags. applyColumns also calls it at
// its end.
void DataGrid::refreshPanels() {
    m_groupPanel->setVisible(m_showGroupPanel);
    m_groupPanel->updateGeometry();
    m_groupPanel->update();
    m_frozenPane->setVisible(m_frozenBand);
    m_frozenBandBar->setVisible(m_showBands);
    m_mainBandBar->setVisible(m_showBands);
    m_frozenBandBar->setCaption(m_frozenCaption);
    m_mainBandBar->setCaption(m_mainCaption);
    m_frozenFooter->setVisible(m_showFooter);
    m_footer->setVisible(m_showFooter);
    m_frozenFooter->update();
    m_footer->update();
}

void DataGrid::applyColumns() {
    // m_applying keeps the sectionResized handlers from storing the sizes set during this pass.
    m_applying = true;
    applyColumnsTo(m_frozenView, true);
    applyColumnsTo(m_view, false);

    int frozenWidth = 0;
    bool anyFrozen = false;
    for (GridColumn* c : m_columns) {
        if (c->isShown() && c->isFrozen()) {
            frozenWidth += c->width();
            anyFrozen = true;
        }
    }
    const int frame = 2 * m_frozenView->frameWidth();
    // Example: frozen columns 100 and 60 wide with a frame width of 1 give a pane 162 wide. With
    // no frozen column the pane is 90 wide, and it is shown only while the frozen band exists.
    m_frozenPane->setFixedWidth(anyFrozen ? frozenWidth + frame : EmptyFrozenWidth);
    // Group rows show their labels in the leftmost band that has columns.
    const bool frozenLabels = m_frozenBand && anyFrozen;
    m_frozenView->setShowsGroupLabels(frozenLabels);
    m_view->setShowsGroupLabels(!frozenLabels);

    // The chooser's list follows every change of column visibility.
    if (m_chooser)
        m_chooser->refresh();
    refreshPanels();
    m_applying = false;
}

void DataGrid::applyColumnsTo(GridView* view, bool frozen) {
    QHeaderView* header = view->header();
    // When the header's section count differs from the column list, the model has not caught up
    // yet, and nothing is applied to this view.
    if (header->count() != m_columns.size())
        return;
    // This is recorded before any section is hidden below, and tells whether any section was
    // visible.
    const bool hadSections = header->hiddenSectionCount() < header->count();
    // Sections are moved one at a time so that visual position v holds m_order[v]. Earlier
    // positions are already settled when later ones move.
    for (int v = 0; v < m_order.size(); ++v) {
        const int from = header->visualIndex(m_order[v]);
        if (from != v)
            header->moveSection(from, v);
    }
    int first = -1;
    int sorted = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (GridColumn* c : m_columns) {
        // Every column has a section in both headers. Each header shows only the shown columns of
        // its own band, and the frozen header shows none while there is no frozen band.
        const bool shown = c->isShown() && c->isFrozen() == frozen && (frozen ? m_frozenBand : true);
        header->setSectionHidden(c->index(), !shown);
        // Only shown sections are given the column's width.
        if (header->sectionSize(c->index()) != c->width() && shown)
            header->resizeSection(c->index(), c->width());
        // The last sorted, shown, ungrouped column of this band gets the sort indicator. A sorted
        // of -1 leaves the header with no indicator.
        if (shown && !c->isGrouped() && c->sorted() != GridColumn::Sort::None) {
            sorted = c->index();
            order = c->sorted() == GridColumn::Sort::Up ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    }
    // The tree's expand decoration goes in the first visible column in display order.
    for (int i : m_order) {
        if (!header->isSectionHidden(i)) {
            first = i;
            break;
        }
    }
    if (first >= 0)
        view->setTreePosition(first);
    header->setSortIndicator(sorted, order);
    // A tree view lays out no rows while all its columns are hidden.
    if (!hadSections && first >= 0)
        view->doItemsLayout();
    view->viewport()->update();
}

// Regroups and resorts the model, then restores what the user had: the current row, its place on
// screen, the selection in its order, and which groups were open.
void DataGrid::rebuild() {
    // Source rows as numbered after a row insertion or removal, so the rows stay on their records; a source that
    // brings many changes at once names its current row itself.
    const int current = m_model->currentRowAfterChange() >= 0 ? m_model->currentRowAfterChange()
                                                              : m_model->rowAfterChange(currentSourceRow());
    const int currentTop = currentRowTop();
    QList<int> selected;
    // Rows read anew are other records under the same numbers: only the current row is kept, by its number, until
    // the source names its own.
    if (!m_model->sourceWasReset()) {
        for (const SelectedRow& r : m_selection) {
            const int row = r.groupRow ? -1 : m_model->rowAfterChange(r.sourceRow);
            if (row >= 0)
                selected.append(row);
        }
    }
    // Open groups are remembered by path rather than by index, because indexes change in the
    // rebuild.
    QSet<QString> expanded;
    for (int level = 0; level < m_model->groupDepth(); ++level) {
        for (const QModelIndex& i : m_model->groupRows(level)) {
            if (m_view->isExpanded(i))
                expanded.insert(m_model->groupPath(i));
        }
    }

    // Group keys go in level order, and a Down sort makes a key descending.
    QVector<GridModel::SortKey> groupKeys;
    for (GridColumn* c : groupedColumns())
        groupKeys.append({c->index(), c->sorted() == GridColumn::Sort::Down});
    QVector<GridModel::SortKey> sortKeys;
    for (GridColumn* c : m_columns) {
        if (!c->isGrouped() && c->sorted() != GridColumn::Sort::None)
            sortKeys.append({c->index(), c->sorted() == GridColumn::Sort::Down});
    }
    m_model->rebuild(groupKeys, sortKeys);
    // The old selection is dropped here. restoreSelection or the views' selection signals fill it
    // again.
    m_selection.clear();

    if (!expanded.isEmpty()) {
        for (int level = 0; level < m_model->groupDepth(); ++level) {
            for (const QModelIndex& i : m_model->groupRows(level)) {
                if (expanded.contains(m_model->groupPath(i)))
                    m_view->expand(i);
            }
        }
    }
    // A single selected row needs no restoring, because making it current selects it again.
    if (selected.size() > 1) {
        // The selection first, in its order; then the current row without touching the selection.
        restoreSelection(selected);
        const QModelIndex i = m_model->indexOfSourceRow(current);
        if (i.isValid()) {
            for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
                m_view->expand(p);
            m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
        }
    } else if (current >= 0) {
        // This makes the row current, expands its groups, replaces the selection with it and
        // scrolls it into view.
        setCurrentSourceRow(current);
    }
    // This runs even when no row is current, in which case keepCurrentRowAt does nothing.
    keepCurrentRowAt(currentTop);
    recalculateSummaries();
    emit selectionChanged();
}

// Called after the model places a single row. For an insertion it shifts the stored source rows;
// for a move it puts the current row back in its place on screen.
void DataGrid::rowPlaced(int sourceRow, bool inserted, bool moved) {
    // The views moved their current and selected rows with the row; the selection kept here names source rows.
    if (inserted) {
        // Example: with rows 3 and 7 selected and a row inserted at 5, row 7 becomes 8 and row 3
        // stays. The key of a data row follows its source row.
        for (SelectedRow& r : m_selection) {
            if (!r.groupRow && r.sourceRow >= sourceRow)
                r.key = ++r.sourceRow;
        }
    }
    // As after a rebuild, the current row stays where it stood on the screen, or is brought into view.
    if (moved)
        keepCurrentRowAt(m_placingTop);
    recalculateSummaries();
    if (inserted)
        emit selectionChanged();
}

// Selects the given source rows as whole-row ranges and stores them in m_selection in the order
// they were given.
void DataGrid::restoreSelection(const QList<int>& sourceRows) {
    // Rows next to each other in the new order make one range, so a large selection stays a few ranges.
    QList<int> byPosition = sourceRows;
    std::sort(byPosition.begin(), byPosition.end(),
              [this](int a, int b) { return m_model->displayPosition(a) < m_model->displayPosition(b); });
    const int lastColumn = m_model->columnCount() - 1;
    QItemSelection sel;
    QModelIndex first;
    QModelIndex last;
    // It starts at -2 so that the first row never continues a previous range.
    int lastPosition = -2;
    for (int r : byPosition) {
        const QModelIndex i = m_model->indexOfSourceRow(r);
        const int position = m_model->displayPosition(r);
        if (!i.isValid())
            continue;
        // Example: rows at display positions 4, 5, 6 and 9 under one parent give two ranges, 4–6
        // and 9. A change of parent also starts a new range, even when the positions follow on.
        if (first.isValid() && position == lastPosition + 1 && i.parent() == last.parent()) {
            last = i;
        } else {
            if (first.isValid())
                sel.append(QItemSelectionRange(first, last.siblingAtColumn(lastColumn)));
            first = last = i;
        }
        lastPosition = position;
    }
    if (first.isValid())
        sel.append(QItemSelectionRange(first, last.siblingAtColumn(lastColumn)));
    // The views would measure every range to repaint it; they repaint whole instead. The selection order is the
    // one kept, not the ranges' order.
    m_restoringSelection = true;
    m_view->setUpdatesEnabled(false);
    m_frozenView->setUpdatesEnabled(false);
    m_view->selectionModel()->select(sel, QItemSelectionModel::Select);
    m_view->setUpdatesEnabled(true);
    m_frozenView->setUpdatesEnabled(true);
    m_restoringSelection = false;
    m_selection.clear();
    m_selection.reserve(sourceRows.size());
    for (int r : sourceRows) {
        // Rows that are no longer displayed are left out.
        if (m_model->displayPosition(r) >= 0)
            m_selection.append(SelectedRow{false, r, r});
    }
    m_view->viewport()->update();
    m_frozenView->viewport()->update();
}

// Gives the current row's top in viewport pixels, clamped so that the whole row fits, or -1 when
// there is no current row or it is off screen. Example: in a viewport 300 high, a row 20 high
// whose top is at 290 gives 280.
int DataGrid::currentRowTop() const {
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    if (!i.isValid())
        return -1;
    const QRect r = m_view->visualRect(i);
    if (!r.isValid() || r.bottom() < 0 || r.top() >= m_view->viewport()->height())
        return -1;
    return std::clamp(r.top(), 0, std::max(0, m_view->viewport()->height() - r.height()));
}

void DataGrid::keepCurrentRowAt(int top) {
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    if (!i.isValid())
        return;
    const QRect r = m_view->visualRect(i);
    if (top >= 0 && r.isValid()) {
        QScrollBar* bar = m_view->verticalScrollBar();
        // The bar is moved by the row's offset from the wanted top.
        bar->setValue(bar->value() + r.top() - top);
    }
    // Near the end of the list the scroll bar cannot always put the row back where it was: then it is only shown.
    m_view->scrollTo(i);
}

// Count footers show the number of data rows. Sum footers add each data row's value as a double,
// and a value that does not convert adds 0. The sum is shown rounded to a whole number when the
// format is "0", and otherwise with up to 15 significant digits.
void DataGrid::recalculateSummaries() {
    aboutToComputeSummaries();
    m_summaries.clear();
    for (GridColumn* c : m_columns) {
        if (c->footerType() == GridColumn::Footer::Count) {
            m_summaries.insert(c->fieldName(), QString::number(m_model->dataRowCount()));
        } else if (c->footerType() == GridColumn::Footer::Sum) {
            double sum = 0;
            for (int row : m_model->orderedRows())
                sum += m_model->sourceValue(row, c->index()).toDouble();
            const bool whole = c->footerFormat() == QLatin1String("0");
            m_summaries.insert(c->fieldName(),
                               whole ? QString::number(qint64(std::llround(sum))) : QString::number(sum, 'g', 15));
        }
    }
    m_footer->update();
    m_frozenFooter->update();
}

// Summaries are looked up by field name, so columns that share a field name share one summary.
QString DataGrid::summaryText(const GridColumn* column) const {
    if (!column || column->footerType() == GridColumn::Footer::None)
        return QString();
    return m_summaries.value(column->fieldName(), QStringLiteral(""));
}

// The width is the widest of the caption plus 28 and each data row's display text plus 12, capped
// at 800. Check box columns measure only the caption, with a minimum of 28. Example: a caption 50
// wide and a longest text 200 wide give 212.
int DataGrid::bestFitWidth(const GridColumn* column) const {
    const QFontMetrics fm(m_view->font());
    const QFontMetrics hfm(m_view->header()->font());
    int width = hfm.horizontalAdvance(column->caption()) + 28;
    if (column->isCheckBox())
        return std::max(width, 28);
    for (int row : m_model->orderedRows())
        width = std::max(width, fm.horizontalAdvance(m_model->displayText(row, column->index())) + 12);
    return std::min(width, MaxBestFit);
}

void DataGrid::bestFit(GridColumn* column) {
    if (!column)
        return;
    column->m_width = bestFitWidth(column);
    applyColumns();
    emit layoutChanged();
}

void DataGrid::bestFitAll() {
    for (GridColumn* c : m_columns) {
        if (c->isShown())
            c->m_width = bestFitWidth(c);
    }
    applyColumns();
    emit layoutChanged();
}

void DataGrid::showColumnChooser() {
    m_chooser->refresh();
    if (!m_chooser->isVisible()) {
        // A hidden chooser is placed near the grid's top right corner, 20 pixels in from the edge
        // and 40 down. Once it is shown, its current position is kept.
        const QPoint at = mapToGlobal(QPoint(width() - m_chooser->width() - 20, 40));
        m_chooser->move(at);
    }
    m_chooser->show();
    m_chooser->raise();
}

void DataGrid::hideColumnChooser() {
    m_chooser->hide();
}

bool DataGrid::isColumnChooserVisible() const {
    return m_chooser->isVisible();
}

QWidget* DataGrid::columnChooser() const {
    return m_chooser;
}

void DataGrid::setMultiSelect(bool on) {
    m_multiSelect = on;
    // Both views take the mode, although they share one selection model.
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    m_view->setSelectionMode(mode);
    m_frozenView->setSelectionMode(mode);
}

QVariant DataGrid::keyValue(int sourceRow) const {
    // The key comes from the source model's column for m_keyField, read with EditRole. An unknown
    // field, a negative row or no source gives an invalid QVariant.
    const int column = m_model->sourceColumnOf(m_keyField);
    if (!m_source || column < 0 || sourceRow < 0)
        return {};
    return m_source->data(m_source->index(sourceRow, column), Qt::EditRole);
}

// Group rows in the selection are skipped, and the keys follow selection order.
QVariantList DataGrid::selectedKeys() const {
    QVariantList keys;
    for (const SelectedRow& r : m_selection) {
        if (!r.groupRow)
            keys.append(keyValue(r.sourceRow));
    }
    return keys;
}

int DataGrid::currentSourceRow() const {
    return m_model->sourceRow(m_view->selectionModel()->currentIndex());
}

void DataGrid::setCurrentSourceRow(int sourceRow, bool keepSelection) {
    const QModelIndex index = m_model->indexOfSourceRow(sourceRow);
    // Already current in any column (the dataset echoing the grid's own move): keep a multi-row selection.
    if (!index.isValid() || sourceRow == currentSourceRow())
        return;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    // With keepSelection, a row that is already selected becomes current without changing the
    // selection. Otherwise the selection is replaced by this row.
    const bool kept =
        keepSelection && std::any_of(m_selection.cbegin(), m_selection.cend(),
                                     [sourceRow](const auto& r) { return !r.groupRow && r.sourceRow == sourceRow; });
    m_view->selectionModel()->setCurrentIndex(
        index, kept ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(index);
}

void DataGrid::selectAll() {
    m_view->selectAll();
}

void DataGrid::setRowDragEnabled(bool on) {
    for (GridView* v : {m_view, m_frozenView}) {
        v->setDragEnabled(on);
        // Rows can be dragged out of the grid but never dropped onto it.
        v->setDragDropMode(on ? QAbstractItemView::DragOnly : QAbstractItemView::NoDragDrop);
    }
}

void DataGrid::setEditing(bool on) {
    m_model->setEditable(on);
    const auto triggers =
        on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked : QAbstractItemView::NoEditTriggers;
    for (GridView* v : {m_view, m_frozenView}) {
        v->setEditTriggers(triggers);
        // Left and Right move the cell edited next: it shows its own focus frame, not the row's.
        v->setAllColumnsShowFocus(!on);
    }
}

bool DataGrid::editing() const {
    return m_model->isEditable();
}

// Mirrors the views' selection changes into m_selection, which keeps the order in which rows were
// selected. Removed rows are dropped, new rows are appended as reported, and duplicates are
// skipped.
void DataGrid::trackSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_restoringSelection)
        return;
    auto keyOf = [this](const QModelIndex& index) -> qint64 {
        const int row = m_model->sourceRow(index);
        // Data rows are keyed by their source row. Group rows get a key from the hash of their
        // group path, always -2 or below, so it never equals a source row or -1. Example: a masked
        // hash of 5 gives -7.
        return row >= 0 ? row : -2 - qint64(qHash(m_model->groupPath(index)) & 0x7FFFFFFF);
    };
    if (!deselected.isEmpty()) {
        QSet<qint64> gone;
        for (const QItemSelectionRange& r : deselected) {
            // Each row of a range is read in column 0, one key per row.
            for (int row = r.top(); row <= r.bottom(); ++row)
                gone.insert(keyOf(m_model->index(row, 0, r.parent())));
        }
        QList<SelectedRow> kept;
        for (const SelectedRow& s : m_selection) {
            const qint64 k = s.groupRow ? s.key : s.sourceRow;
            if (!gone.contains(k))
                kept.append(s);
        }
        m_selection = kept;
    }
    if (!selected.isEmpty()) {
        QSet<qint64> have;
        for (const SelectedRow& s : m_selection)
            have.insert(s.groupRow ? s.key : s.sourceRow);
        for (const QItemSelectionRange& r : selected) {
            for (int row = r.top(); row <= r.bottom(); ++row) {
                const QModelIndex index = m_model->index(row, 0, r.parent());
                const qint64 k = keyOf(index);
                if (have.contains(k))
                    continue;
                have.insert(k);
                const int source = m_model->sourceRow(index);
                m_selection.append(SelectedRow{source < 0, source, k});
            }
        }
    }
    emit selectionChanged();
}

// The data holds a count, then for each selected row its group flag and its key value, which is
// invalid for group rows, in selection order. decodeRows reads it back in the same layout.
QMimeData* DataGrid::rowsMime() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(m_selection.size());
    for (const SelectedRow& r : m_selection)
        out << r.groupRow << (r.groupRow ? QVariant() : keyValue(r.sourceRow));
    auto* mime = new QMimeData;
    mime->setData(RowsMimeType, bytes);
    return mime;
}

// Data that is missing or of another format gives an empty drag.
DataGrid::RowsDrag DataGrid::decodeRows(const QMimeData* mime) {
    RowsDrag drag;
    if (!mime || !mime->hasFormat(RowsMimeType))
        return drag;
    QDataStream in(mime->data(RowsMimeType));
    qint32 n = 0;
    in >> n;
    // Reading stops at the first stream error, so truncated data gives fewer rows than the count
    // says.
    for (qint32 i = 0; i < n && in.status() == QDataStream::Ok; ++i) {
        bool group = false;
        QVariant key;
        in >> group >> key;
        drag.groupRow.append(group);
        drag.keys.append(key);
    }
    return drag;
}

// The search walks up the parents, so the drag source may be a view or a viewport inside a grid.
DataGrid* DataGrid::fromDragSource(QObject* source) {
    for (QObject* o = source; o; o = o->parent()) {
        if (auto* grid = qobject_cast<DataGrid*>(o))
            return grid;
    }
    return nullptr;
}

QMimeData* DataGrid::columnMime(GridColumn* column) const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The data names this grid by its address, so columnFromMime rejects columns dragged from
    // another grid.
    out << quint64(quintptr(this)) << qint32(column ? column->index() : -1);
    auto* mime = new QMimeData;
    mime->setData(ColumnMimeType, bytes);
    return mime;
}

GridColumn* DataGrid::columnFromMime(const QMimeData* mime) const {
    if (!mime || !mime->hasFormat(ColumnMimeType))
        return nullptr;
    QDataStream in(mime->data(ColumnMimeType));
    quint64 grid = 0;
    qint32 index = -1;
    in >> grid >> index;
    if (grid != quint64(quintptr(this)))
        return nullptr;
    // value() gives null for an index outside the list.
    return m_columns.value(index);
}

void DataGrid::setGroupPanelColor(const QColor& color) {
    m_groupPanelColor = color;
    m_groupPanel->update();
}

void DataGrid::setGroupNodeColor(const QColor& color) {
    m_model->setGroupColor(color);
    m_view->viewport()->update();
    m_frozenView->viewport()->update();
}

QColor DataGrid::groupNodeColor() const {
    return m_model->groupColor();
}

void DataGrid::setHeaderColor(const QColor& color) {
    m_headerColor = color;
    QString sheet;
    if (color.isValid()) {
        // The borders use a darker shade of the same color. An invalid color clears the sheet, and
        // the style's own headers return.
        sheet = QStringLiteral("QHeaderView::section { background-color: %1; border: none; border-right: 1px solid %2;"
                               " border-bottom: 1px solid %2; padding: 2px 4px; }")
                    .arg(color.name(), color.darker(140).name());
    }
    m_view->header()->setStyleSheet(sheet);
    m_frozenView->header()->setStyleSheet(sheet);
}

std::unique_ptr<TableSource> DataGrid::tableSource() const {
    // An export takes the shown columns of both bands in display order.
    return std::make_unique<GridTable>(m_model, shownColumns());
}

bool DataGrid::exportToXls(const QString& path, QString* error) const {
    return XlsWriter::write(path, *tableSource(), QStringLiteral("Sheet1"), error);
}

bool DataGrid::exportToHtml(const QString& path, QString* error) const {
    // The HTML title is the file's name without its last suffix.
    return HtmlTableWriter::write(path, *tableSource(), QFileInfo(path).completeBaseName(), error);
}

int DataGrid::dataRowCount() const {
    return m_model->dataRowCount();
}

// Both sections are erased first, so columns no longer present leave no entries behind. Each
// column gets one line under section.Columns, keyed by field name: visible, width, sort, group
// index, alignment code, frozen, footer type and footer format, joined by '|'. Writing stops at
// the first failure, and the result says whether every write succeeded.
bool DataGrid::saveLayout(const QString& path, const QString& section) const {
    const IniFile ini(path);
    const QString columnsSection = section + QStringLiteral(".Columns");
    ini.eraseSection(section);
    ini.eraseSection(columnsSection);
    QStringList order;
    for (GridColumn* c : columnsInOrder())
        order.append(c->fieldName());
    bool ok = ini.writeString(section, QStringLiteral("Version"), QStringLiteral("1"));
    ok = ok && ini.writeString(section, QStringLiteral("Order"), order.join(QLatin1Char(',')));
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    ok = ok && ini.writeString(section, QStringLiteral("GroupPanel"), flag(m_showGroupPanel));
    ok = ok && ini.writeString(section, QStringLiteral("Footer"), flag(m_showFooter));
    ok = ok && ini.writeString(section, QStringLiteral("Bands"), flag(m_showBands));
    ok = ok && ini.writeString(section, QStringLiteral("FrozenBand"), flag(m_frozenBand));
    ok = ok && ini.writeString(section, QStringLiteral("FrozenCaption"), m_frozenCaption);
    for (GridColumn* c : m_columns) {
        const QStringList parts{flag(c->isVisible()),
                                QString::number(c->width()),
                                QString::number(int(c->sorted())),
                                QString::number(c->groupIndex()),
                                alignmentName(c->alignment()),
                                flag(c->isFrozen()),
                                QString::number(int(c->footerType())),
                                c->footerFormat()};
        // The footer format goes last because it may itself contain '|'. loadLayout joins
        // everything from the eighth part onward.
        ok = ok && ini.writeString(columnsSection, c->fieldName(), parts.join(QLatin1Char('|')));
    }
    return ok;
}

bool DataGrid::loadLayout(const QString& path, const QString& section) {
    if (!QFileInfo::exists(path))
        return false;
    const IniFile ini(path);
    // A section without Version counts as no saved layout, and nothing is changed.
    if (ini.readString(section, QStringLiteral("Version"), QString()).isEmpty())
        return false;
    auto flag = [&ini, &section](const QString& key, bool def) {
        return ini.readString(section, key, def ? QStringLiteral("1") : QStringLiteral("0")) == QLatin1String("1");
    };
    m_showGroupPanel = flag(QStringLiteral("GroupPanel"), m_showGroupPanel);
    m_showFooter = flag(QStringLiteral("Footer"), m_showFooter);
    m_showBands = flag(QStringLiteral("Bands"), m_showBands);
    // The frozen band defaults to off, not to its current state.
    m_frozenBand = flag(QStringLiteral("FrozenBand"), false);
    m_frozenCaption = ini.readString(section, QStringLiteral("FrozenCaption"), m_frozenCaption);

    QList<int> order;
    // The saved order comes first, skipping unknown and repeated names. Columns the file does not
    // list keep their old relative order at the end.
    for (const QString& field : ini.readString(section, QStringLiteral("Order"), QString()).split(QLatin1Char(','))) {
        if (GridColumn* c = column(field); c && !order.contains(c->index()))
            order.append(c->index());
    }
    for (int i : m_order) {
        if (!order.contains(i))
            order.append(i);
    }
    m_order = order;

    const QString columnsSection = section + QStringLiteral(".Columns");
    for (GridColumn* c : m_columns) {
        const QString value = ini.readString(columnsSection, c->fieldName(), QString());
        if (value.isEmpty())
            continue;
        const QStringList p = value.split(QLatin1Char('|'));
        // A line with fewer than seven parts is ignored, and the column keeps its settings.
        if (p.size() < 7)
            continue;
        c->m_visible = p[0] == QLatin1String("1");
        // Widths below 8 become 8, and sort and footer values are clamped to 0–2.
        c->m_width = std::max(8, p[1].toInt());
        c->m_sort = GridColumn::Sort(std::clamp(p[2].toInt(), 0, 2));
        // Blob columns are never grouped.
        c->m_groupIndex = p[3].toInt() >= 0 && !c->isBlob() ? p[3].toInt() : -1;
        c->m_alignment = alignmentOf(p[4]);
        c->m_frozen = m_frozenBand && p[5] == QLatin1String("1");
        c->m_footer = GridColumn::Footer(std::clamp(p[6].toInt(), 0, 2));
        c->m_footerFormat = p.mid(7).join(QLatin1Char('|'));
    }
    // A file may name grouping positions with gaps; keep their order only.
    renumberGroups();
    // Frozen columns are moved to the front, as moveColumn also keeps them.
    std::stable_partition(m_order.begin(), m_order.end(), [this](int i) { return m_columns[i]->isFrozen(); });
    rebuild();
    applyColumns();
    emit layoutChanged();
    return true;
}

// A header hit names the shown column under the point, or none when no shown section is there. A
// group panel hit names the column of the button under the point. Any other point inside the grid
// keeps the HitTest defaults.
DataGrid::HitTest DataGrid::hitTest(const QPoint& globalPos) const {
    HitTest hit;
    if (!rect().contains(mapFromGlobal(globalPos))) {
        hit.area = HitTest::Outside;
        return hit;
    }
    // The frozen header is tested first, and a hidden header is skipped.
    for (GridView* view : {m_frozenView, m_view}) {
        QHeaderView* header = view->header();
        if (!header->isVisible())
            continue;
        const QPoint p = header->mapFromGlobal(globalPos);
        if (header->rect().contains(p)) {
            hit.area = HitTest::Header;
            const int logical = header->logicalIndexAt(p.x());
            if (logical >= 0 && !header->isSectionHidden(logical))
                hit.column = m_columns.value(logical);
            return hit;
        }
    }
    if (m_groupPanel->isVisible()) {
        const QPoint p = m_groupPanel->mapFromGlobal(globalPos);
        if (m_groupPanel->rect().contains(p)) {
            hit.area = HitTest::GroupPanel;
            hit.column = m_groupPanel->buttonAt(p);
            return hit;
        }
    }
    return hit;
}

} // namespace vm
