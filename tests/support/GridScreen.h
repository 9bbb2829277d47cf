#pragma once

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"
#include "tests/support/Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTest>

#include <cstdlib>

// What a person sees of a grid: tests of lists look at the screen, since a model full of rows says nothing of a
// view that paints none.
namespace vm::test {

inline bool oneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

inline QStringList shownCaptions(const QHeaderView* header) {
    QStringList list;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            list.append(header->model()->headerData(logical, Qt::Horizontal).toString());
    }
    return list;
}

// The main band's captions (compared when given), the widths the grid keeps equal to those on screen, the first
// row at the top with something painted in it, and the last row shown once scrolled to. Check
// QTest::currentTestFailed() after the call.
inline void checkGridPainted(vm::DataGrid& grid, const QStringList& captions, const QString& picture) {
    vm::GridView* view = grid.view();
    QApplication::processEvents();
    QHeaderView* header = view->header();
    QVERIFY(header->isVisible());
    QVERIFY(header->height() > 0);
    const QStringList shown = shownCaptions(header);
    QVERIFY(!shown.isEmpty());
    if (!captions.isEmpty())
        QCOMPARE(shown, captions);
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical))
            QVERIFY2(header->sectionSize(logical) > 0,
                     qPrintable(header->model()->headerData(logical, Qt::Horizontal).toString()));
    }
    QVERIFY(!oneColour(header->grab().toImage()));
    // The widths the grid keeps (and applies again on any change of columns) are the ones on screen.
    for (const vm::GridColumn* c : grid.shownColumns()) {
        if (!c->isFrozen())
            QCOMPARE(c->width(), header->sectionSize(c->index()));
    }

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
    const QImage image = view->viewport()->grab().toImage();
    shoot(grid.window(), picture);
    QVERIFY(!oneColour(image));
    QVERIFY(!oneColour(image.copy(first)));

    // The last row shown: under the last group when grouped.
    QModelIndex last = m->index(m->rowCount() - 1, column);
    while (m->rowCount(last.siblingAtColumn(0)) > 0 && view->isExpanded(last))
        last = m->index(m->rowCount(last.siblingAtColumn(0)) - 1, column, last.siblingAtColumn(0));
    view->scrollTo(last);
    QApplication::processEvents();
    const QRect end = view->visualRect(last);
    // Scrolled to, the row may stop a pixel short of the bottom edge.
    const QRect seen = view->viewport()->rect().intersected(end);
    QVERIFY2(end.isValid() && seen.height() >= end.height() - 1,
             qPrintable(QStringLiteral("last row at %1,%2 %3x%4 in %5x%6")
                            .arg(end.x())
                            .arg(end.y())
                            .arg(end.width())
                            .arg(end.height())
                            .arg(view->viewport()->width())
                            .arg(view->viewport()->height())));
    QVERIFY(!oneColour(view->viewport()->grab().toImage().copy(seen)));
    view->scrollToTop();
}

// A list view of our own Qt widgets (not a grid): the first row at the top with something painted in it, and the
// last row shown once scrolled to.
inline void checkViewPainted(QAbstractItemView* view, const QString& picture) {
    QApplication::processEvents();
    QAbstractItemModel* m = view->model();
    QVERIFY(m->rowCount() > 0);
    const QRect viewport = view->viewport()->rect();
    const QRect first = view->visualRect(m->index(0, 0));
    QVERIFY(first.isValid() && viewport.contains(first));
    const QImage image = view->viewport()->grab().toImage();
    shoot(view->window(), picture);
    QVERIFY(!oneColour(image.copy(first)));
    const QModelIndex last = m->index(m->rowCount() - 1, 0);
    view->scrollTo(last);
    QApplication::processEvents();
    const QRect seen = view->viewport()->rect().intersected(view->visualRect(last));
    QVERIFY(seen.height() >= view->visualRect(last).height() - 1);
    QVERIFY(!oneColour(view->viewport()->grab().toImage().copy(seen)));
    view->scrollToTop();
}

// Whether a pixel shows the view's selection colour, which the style may shade a little.
inline bool nearHighlight(const QWidget* view, const QColor& c) {
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    return std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green()) +
               std::abs(c.blue() - highlight.blue()) <
           24;
}

// Whether most of a row's pixels in a grab of the view are the selection colour.
inline bool paintedSelected(const QWidget* view, const QImage& image, const QRect& row) {
    const QRect in = row.intersected(image.rect());
    if (in.isEmpty())
        return false;
    int count = 0;
    for (int y = in.top(); y <= in.bottom(); ++y) {
        for (int x = in.left(); x <= in.right(); ++x)
            count += nearHighlight(view, image.pixelColor(x, y));
    }
    return count * 2 > in.width() * in.height();
}

} // namespace vm::test
