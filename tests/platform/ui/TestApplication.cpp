/*
 * Checks that an exception escaping a button slot or a timer callback is caught and shown once as
 * an error box, after which the event loop keeps running. Dialogs run in scripted mode, so boxes
 * are recorded in Dialogs::shown() instead of waiting for a user. That record is cleared before
 * each test function. Its own main creates vm::Application before running the tests.
 */
#include "platform/data/DbError.h"
#include "platform/text/Convert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

// The application object must be ours, so this test has its own main.
class TestApplication : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }
    void init() { vm::Dialogs::clearShown(); }

    void uncaughtFailureReachesTheErrorBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("fromClick");
        QTest::addColumn<QString>("text");
        // The conversion's own text is read from the conversion itself.
        QTest::newRow("conversion error on a click") << 0 << true << QString();
        QTest::newRow("database error on a click") << 1 << true << QStringLiteral("表 ContactManInfo 不存在");
        QTest::newRow("other failure from a timer") << 2 << false << QStringLiteral("磁盘已满");
    }
    void uncaughtFailureReachesTheErrorBox() {
        QFETCH(int, kind);
        QFETCH(bool, fromClick);
        QFETCH(QString, text);
        // The expected text for a conversion error is taken by catching the same failure first, so
        // the test does not depend on its wording.
        if (kind == 0) {
            try {
                vm::toInt(QStringLiteral("abc"));
            } catch (const vm::ConvertError& e) {
                text = e.message();
            }
            QVERIFY(!text.isEmpty());
        }
        // The lambda throws a ConvertError from toInt, a DbError, or a plain std::runtime_error,
        // depending on kind.
        const std::function<void()> fail = [kind, text] {
            if (kind == 0)
                vm::toInt(QStringLiteral("abc"));
            if (kind == 1)
                throw vm::DbError(text);
            throw std::runtime_error(text.toStdString());
        };

        QPushButton failing(QStringLiteral("失败"));
        QPushButton working(QStringLiteral("正常"));
        int worked = 0;
        QObject::connect(&failing, &QPushButton::clicked, fail);
        QObject::connect(&working, &QPushButton::clicked, [&worked] { ++worked; });
        failing.show();
        working.show();
        QVERIFY(QTest::qWaitForWindowExposed(&failing));

        if (fromClick) {
            QTest::mouseClick(&failing, Qt::LeftButton);
        } else {
            // The zero-delay timer throws from inside the event loop, which qWait runs for 50 ms.
            QTimer::singleShot(0, fail);
            QTest::qWait(50);
        }
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        // Every kind, a plain std::runtime_error included, is shown as an Error box carrying the
        // exception's message.
        QCOMPARE(shown.first().kind, vm::Dialogs::Kind::Error);
        QCOMPARE(shown.first().text, text);

        // The program goes on: the same command fails again with its box, other commands work.
        QTest::mouseClick(&working, Qt::LeftButton);
        QCOMPARE(worked, 1);
        QTest::mouseClick(&failing, Qt::LeftButton);
        QCOMPARE(vm::Dialogs::shown().size(), 2);
        // A queued click that still arrives shows the event loop keeps dispatching after the
        // failures.
        QTimer::singleShot(0, &working, &QPushButton::click);
        QTRY_COMPARE(worked, 2);
    }
};

int main(int argc, char* argv[]) {
    // It is created before qExec so that failures during the tests pass through it.
    vm::Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestApplication.moc"
