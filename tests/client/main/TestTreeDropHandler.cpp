#include "client/main/TreeDropHandler.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTreeWidget>

using namespace client;

class TestTreeDropHandler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The handler decides and the drop is taken as a copy, so a source view never removes its dragged rows.
    void decidesAndSwallowsDrops_data() {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<Qt::DropActions>("possible");
        QTest::addColumn<Qt::DropAction>("action");
        QTest::newRow("accepted") << true << Qt::DropActions(Qt::CopyAction | Qt::MoveAction) << Qt::CopyAction;
        QTest::newRow("move only") << true << Qt::DropActions(Qt::MoveAction) << Qt::MoveAction;
        QTest::newRow("refused") << false << Qt::DropActions(Qt::CopyAction | Qt::MoveAction) << Qt::IgnoreAction;
    }
    void decidesAndSwallowsDrops() {
        QFETCH(bool, accepted);
        QFETCH(Qt::DropActions, possible);
        QFETCH(Qt::DropAction, action);
        QTreeWidget tree;
        int asked = 0;
        int dropped = 0;
        QObject* handler = new TreeDropHandler(
            tree.viewport(),
            [&](QDropEvent*) {
                ++asked;
                return accepted;
            },
            [&](QDropEvent*) { ++dropped; });
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        QDragMoveEvent move(QPoint(5, 5), possible, &mime, Qt::LeftButton, Qt::NoModifier);
        // Qt delivers drag events only while a real drag runs, so they are handed to the filter here; true means
        // the tree never sees them.
        QVERIFY(handler->eventFilter(tree.viewport(), &move));
        QCOMPARE(move.isAccepted(), accepted);
        QDropEvent drop(QPointF(5, 5), possible, &mime, Qt::LeftButton, Qt::NoModifier);
        QVERIFY(handler->eventFilter(tree.viewport(), &drop));
        QCOMPARE(drop.isAccepted(), accepted);
        if (accepted) {
            QCOMPARE(drop.dropAction(), action);
        }
        QCOMPARE(asked, 2);
        QCOMPARE(dropped, accepted ? 1 : 0);
    }
};

QTEST_MAIN(TestTreeDropHandler)
#include "TestTreeDropHandler.moc"
