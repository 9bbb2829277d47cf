/*
 * Tests the main window's calendar openers, its Alt+C shortcut and its birthday and diary
 * reminder, using a fixed clock and settings written to the ini file. init builds an unprepared
 * fixture and a main window that is built but not shown. Each test then chooses when to show it,
 * and showing is what starts the reminder timer. ModalWatch polls every 20 ms for an active modal
 * window of one type, counts it, lets a callback read it and closes it, so the modal call made by
 * the code under test can return. cleanup destroys the window before the fixture.
 */
#include "client/calendar/U_Alert.h"
#include "client/calendar/U_Calendar.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "platform/data/Connection.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/FixedClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace client;

namespace {

// Closes the first modal window of the kind that shows up while the test waits, keeping what it showed.
template <typename Window> class ModalWatch : public QObject {
public:
    // The timer keeps firing inside the event loop that a modal window runs, so the callback sees
    // the window while it is still open. Calling close then ends that loop.
    explicit ModalWatch(std::function<void(Window*)> look = {}) : m_look(std::move(look)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
                ++seen;
                if (m_look)
                    m_look(w);
                w->close();
            }
        });
        m_timer.start(20);
    }
    // Counts every matching window closed while the watch lives, so a test can tell "none", "one"
    // and "more than one" apart.
    int seen = 0;

private:
    QTimer m_timer;
    std::function<void(Window*)> m_look;
};

} // namespace

class TestMainCalendar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openersAreEnabledForEveryUser_data();
    void openersAreEnabledForEveryUser();
    void openersShowTheCalendar_data();
    void openersShowTheCalendar();
    void altCOpensTheContactMenu();
    void reminderAtStartUp();
    void reminderWithNothingDueShowsNoWindow();
    void lookAheadThatIsNoNumberReportsTheError();

private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    std::unique_ptr<TFm_Main> m_main;
};

void TestMainCalendar::init() {
    t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().unprepared());
    CurUserID = 1;
    // Made but not shown: the tests show it, which is when the reminder starts.
    m_main = std::make_unique<TFm_Main>(AppPath);
}

void TestMainCalendar::cleanup() {
    m_main.reset();
    t.reset();
}

void TestMainCalendar::openersAreEnabledForEveryUser_data() {
    vm::test::MainWindowFixture::addEditRightRows();
}

void TestMainCalendar::openersAreEnabledForEveryUser() {
    QFETCH(int, editRight);
    // The right is a global that ApplyUserRights reads again. The calendar openers must stay
    // enabled for every value of it.
    CurEditRight = editRight;
    m_main->ApplyUserRights();
    QVERIFY(m_main->Commands().action("N27")->isEnabled());
    QVERIFY(m_main->Commands().action("ToolButton1")->isEnabled());
    // Both the action and the button widget itself are checked.
    QVERIFY(m_main->ToolButton1->isEnabled());
    // The caption keeps its letter; the shortcut stays with the menu.
    QCOMPARE(m_main->ToolButton1->text(), QStringLiteral("万年历(&C)"));
    QVERIFY(m_main->ToolButton1->shortcut().isEmpty());
}

void TestMainCalendar::openersShowTheCalendar_data() {
    QTest::addColumn<QString>("opener");
    QTest::newRow("tools menu") << "N27";
    QTest::newRow("tool button") << "ToolButton1";
}

void TestMainCalendar::openersShowTheCalendar() {
    QFETCH(QString, opener);
    m_main->ApplyUserRights();
    bool current = false;
    ModalWatch<TFm_Calendar> watch([&](TFm_Calendar* c) {
        // This holds only if the global Fm_Calendar points at this very window and the main window
        // is its parent.
        current = Fm_Calendar == c && c->parentWidget() == m_main.get();
        shoot(c, QStringLiteral("calendar-from-main-") + opener);
    });
    if (opener == "ToolButton1")
        m_main->ToolButton1->click();
    else
        m_main->Commands().action(opener)->trigger();
    QCOMPARE(watch.seen, 1);
    QVERIFY(current);
    // Once the window has closed, the global must be cleared again.
    QVERIFY(!Fm_Calendar);
    QVERIFY(vm::Dialogs::shown().isEmpty());
}

void TestMainCalendar::altCOpensTheContactMenu() {
    m_main->show();
    m_main->ApplyUserRights();
    QApplication::setActiveWindow(m_main.get());
    // Shortcuts need the active window, which a desktop without window manager never gives.
    if (!QTest::qWaitForWindowActive(m_main.get()))
        QSKIP("no active window on this desktop");
    QMenu* contacts = nullptr;
    // The contacts menu is found by its caption, whose &C is the letter that Alt+C targets.
    for (QAction* a : m_main->MainMenu1->actions()) {
        if (a->text() == QStringLiteral("联系人(&C)"))
            contacts = a->menu();
    }
    QVERIFY(contacts);
    ModalWatch<TFm_Calendar> calendar;
    // The calendar button's caption also carries &C, so Alt+C must open the contacts menu and must
    // not open the calendar.
    QTest::keyClick(m_main.get(), Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(contacts->isVisible());
    contacts->close();
    QCOMPARE(calendar.seen, 0);
}

void TestMainCalendar::reminderAtStartUp() {
    // The clock reads 8:00 on 27 Feb 2025 and the look-ahead is 3 days. 张三 (27 Feb) is due today.
    // 孙七's 29 Feb birthday is expected 1 day ahead in this non-leap year. 李四 (2 Mar) is 3 days
    // ahead. 王五 (3 Mar) is 4 days ahead and is left out. The diary entry dated today is listed
    // last.
    vm::test::FixedClock clock(QDateTime(QDate(2025, 2, 27), QTime(8, 0)));
    vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("BirthDays"), QStringLiteral("3"));
    t->exec("insert into ContactManInfo (Name, BirthDay) values ('张三', '1980-02-27'), ('孙七', '2000-02-29'), "
            "('李四', '1985-03-02'), ('王五', '1985-03-03')");
    t->exec("insert into Diary (DiaryDate, Content) values ('2025-02-27 00:00:00', '交季度报表')");
    QString text;
    ModalWatch<TFm_Alert> watch([&](TFm_Alert* a) {
        text = a->Lbl_Content->toPlainText();
        shoot(a, QStringLiteral("main-reminder"));
    });
    m_main->show();
    QVERIFY(m_main->Tim_Alert->isActive());
    // The alert comes from Tim_Alert after the window is shown, not during show, so the check
    // waits up to 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(watch.seen, 1, 5000);
    QCOMPARE(text, QStringLiteral("1.张三今天过生日.\n2.孙七还有1天过生日.\n3.李四还有3天过生日.\n4.交季度报表"));
    // The timer must stop after the reminder it gave.
    QVERIFY(!m_main->Tim_Alert->isActive());
    // Once per run.
    QTest::qWait(1200);
    // A second reminder within the 1.2 s wait would raise seen to 2.
    QCOMPARE(watch.seen, 1);
}

void TestMainCalendar::reminderWithNothingDueShowsNoWindow() {
    vm::test::FixedClock clock(QDateTime(QDate(2025, 2, 27), QTime(8, 0)));
    t->exec("insert into ContactManInfo (Name, BirthDay) values ('李四', '1985-03-02')");
    m_main->show();
    ModalWatch<TFm_Alert> watch;
    // Calling the timer slot directly runs the check at once instead of waiting for the timer to
    // fire.
    m_main->Tim_AlertTimer();
    QTest::qWait(100);
    QCOMPARE(watch.seen, 0);
    // Nothing due means no alert window and no message box either.
    QVERIFY(vm::Dialogs::shown().isEmpty());
}

void TestMainCalendar::lookAheadThatIsNoNumberReportsTheError() {
    vm::test::FixedClock clock(QDateTime(QDate(2025, 2, 27), QTime(8, 0)));
    // A look-ahead that is not a number must produce exactly one error dialog and no alert, even
    // though 张三's birthday falls today.
    vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("BirthDays"), QStringLiteral("abc"));
    t->exec("insert into ContactManInfo (Name, BirthDay) values ('张三', '1980-02-27')");
    m_main->show();
    ModalWatch<TFm_Alert> watch;
    m_main->Tim_AlertTimer();
    QTest::qWait(100);
    QCOMPARE(watch.seen, 0);
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
}

QTEST_MAIN(TestMainCalendar)
#include "TestMainCalendar.moc"
