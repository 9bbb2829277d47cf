#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "tests/support/Screenshot.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A table of rows (Key, Name, Corp) whose changes come as a dataset's do: reset on open, one row at a time, and
// the whole table announced as changed when controls are enabled again.
class Rows : public QAbstractTableModel {
public:
    explicit Rows(int rows, QObject* parent = nullptr) : QAbstractTableModel(parent), m_rows(rows) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const int r = index.row();
        switch (index.column()) {
        case 0:
            return r + 1;
        case 1:
            return QStringLiteral("姓名%1").arg(m_rows - r, 6, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("单位%1").arg(r % 7);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != vm::GridModel::FieldNameRole))
            return {};
        static const char* const names[] = {"Key", "Name", "Corp"};
        return QString::fromLatin1(names[section]);
    }
    void reset(int rows) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    void refreshAll() { emit dataChanged(index(0, 0), index(m_rows - 1, 2)); }
    void append(int count) {
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }

private:
    int m_rows;
};

const QStringList Captions{QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("单位名称")};

void addColumns(vm::DataGrid& grid) {
    grid.addColumn(QStringLiteral("Key"), Captions[0], 60);
    grid.addColumn(QStringLiteral("Name"), Captions[1], 110);
    grid.addColumn(QStringLiteral("Corp"), Captions[2], 110);
}

bool oneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

QStringList shownCaptions(const QHeaderView* header) {
    QStringList list;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            list.append(header->model()->headerData(logical, Qt::Horizontal).toString());
    }
    return list;
}

// What a person sees of the grid's main view: its captions, the first row at the top, painted rows, and the last
// row once scrolled to.
void checkPainted(vm::DataGrid& grid, const QStringList& captions, const QString& picture) {
    vm::GridView* view = grid.view();
    QApplication::processEvents();
    QHeaderView* header = view->header();
    QVERIFY(header->isVisible());
    QVERIFY(header->height() > 0);
    QCOMPARE(shownCaptions(header), captions);
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            QVERIFY2(header->sectionSize(logical) > 0, qPrintable(captions.join(QLatin1Char(','))));
    }
    QVERIFY(!oneColour(header->grab().toImage()));
    // The widths the grid keeps (and applies again on any change of columns) are the ones on screen.
    for (const vm::GridColumn* c : grid.shownColumns())
        QCOMPARE(c->width(), header->sectionSize(c->index()));

    QAbstractItemModel* m = view->model();
    QVERIFY(m->rowCount() > 0);
    const QRect viewport = view->viewport()->rect();
    const int column = header->logicalIndex(header->visualIndexAt(0));
    QVERIFY(column >= 0);
    const QRect first = view->visualRect(m->index(0, column));
    QVERIFY2(viewport.contains(first), qPrintable(QStringLiteral("first row at %1,%2 %3x%4")
                                                      .arg(first.x())
                                                      .arg(first.y())
                                                      .arg(first.width())
                                                      .arg(first.height())));
    const QImage shown = view->viewport()->grab().toImage();
    shoot(&grid, picture);
    QVERIFY(!oneColour(shown));
    QVERIFY(!oneColour(shown.copy(first)));

    // The last row shown: under the last group when grouped.
    QModelIndex last = m->index(m->rowCount() - 1, column);
    while (m->rowCount(last.siblingAtColumn(0)) > 0 && view->isExpanded(last))
        last = m->index(m->rowCount(last.siblingAtColumn(0)) - 1, column, last.siblingAtColumn(0));
    view->scrollTo(last);
    QApplication::processEvents();
    const QRect end = view->visualRect(last);
    // Scrolled to, the row may stop a pixel short of the bottom edge.
    QVERIFY2(end.isValid() && view->viewport()->rect().intersected(end).height() >= end.height() - 1,
             qPrintable(QStringLiteral("last row at %1,%2 %3x%4 in %5x%6")
                            .arg(end.x())
                            .arg(end.y())
                            .arg(end.width())
                            .arg(end.height())
                            .arg(viewport.width())
                            .arg(viewport.height())));
    QVERIFY(!oneColour(view->viewport()->grab().toImage().copy(view->viewport()->rect().intersected(end))));
}

} // namespace

class TestGridPaints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every way rows reach the grid, at sizes around where a view used to give up, before the grid is first shown
    // (as a window fills its lists) and while it is on screen.
    void fillPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("beforeShown");
        const QStringList paths{QStringLiteral("model set"),  QStringLiteral("reset"),
                                QStringLiteral("refresh"),    QStringLiteral("sorted"),
                                QStringLiteral("grouped"),    QStringLiteral("layout loaded"),
                                QStringLiteral("rows added"), QStringLiteral("column shown again")};
        for (int rows : {1001, 1500}) {
            for (const QString& path : paths) {
                QTest::addRow("%s %d", qPrintable(path), rows) << path << rows << false;
                QTest::addRow("%s %d before shown", qPrintable(path), rows) << path << rows << true;
            }
        }
        for (const char* path : {"refresh", "grouped"})
            QTest::addRow("%s 30000 before shown", path) << QString::fromLatin1(path) << 30000 << true;
    }
    void fillPaths() {
        QFETCH(QString, path);
        QFETCH(int, rows);
        QFETCH(bool, beforeShown);
        QTemporaryDir dir;
        vm::DataGrid grid;
        grid.resize(420, 300);
        addColumns(grid);
        if (!beforeShown) {
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
        Rows model(path == QLatin1String("reset") || path == QLatin1String("rows added") ? 0 : rows);
        grid.setModel(&model);
        QStringList captions = Captions;
        if (path == QLatin1String("reset")) {
            model.reset(rows);
        } else if (path == QLatin1String("refresh")) {
            model.refreshAll();
        } else if (path == QLatin1String("sorted")) {
            grid.sortBy(grid.column(QStringLiteral("Name")), vm::GridColumn::Sort::Up);
            model.refreshAll();
        } else if (path == QLatin1String("grouped")) {
            grid.groupBy(grid.column(QStringLiteral("Corp")));
            grid.expandAll();
            model.refreshAll();
            captions.removeLast();
        } else if (path == QLatin1String("layout loaded")) {
            const QString file = dir.filePath(QStringLiteral("grid.ini"));
            grid.column(QStringLiteral("Key"))->setVisible(false);
            QVERIFY(grid.saveLayout(file));
            grid.column(QStringLiteral("Key"))->setVisible(true);
            QVERIFY(grid.loadLayout(file));
            model.refreshAll();
            captions.removeFirst();
        } else if (path == QLatin1String("rows added")) {
            model.append(rows);
            model.refreshAll();
        } else if (path == QLatin1String("column shown again")) {
            grid.column(QStringLiteral("Corp"))->setVisible(false);
            model.refreshAll();
            grid.column(QStringLiteral("Corp"))->setVisible(true);
        }
        if (beforeShown) {
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
        checkPainted(grid, captions,
                     QStringLiteral("grid-%1-%2%3").arg(path).arg(rows).arg(beforeShown ? "-early" : ""));
    }
};

QTEST_MAIN(TestGridPaints)
#include "TestGridPaints.moc"
