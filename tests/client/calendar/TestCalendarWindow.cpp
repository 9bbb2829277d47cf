/*
 * Exercises the calendar window and its diary list against a fixture database, with the clock
 * fixed at 09:30 on 5 September 2024 so today and the opening month are fixed. init builds the
 * fixture, clock, connection and owner and puts dialogs into scripted mode; cleanup undoes them in
 * reverse. The diary dialog runs modally, so onDiaryDialog queues its step on a zero timer that
 * finds the active modal widget inside the dialog's loop, and cancels any dialog the step leaves
 * open. Results are read back from Diary dumps, calendar cells and the dataset's state.
 */
#include "client/calendar/Reminders.h"
#include "client/calendar/U_Calendar.h"
#include "client/calendar/U_DiaryDetail.h"
#include "client/core/U_Common.h"
#include "platform/calendar/MonthGrid.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBCheckBox.h"
#include "platform/data/widgets/DBDateEdit.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace client;

namespace {

using DialogStep = std::function<void(TFm_DiaryDetail*)>;

// Acts on the diary dialog once it runs; a dialog the step leaves open is cancelled. *seen tells whether one ran.
void onDiaryDialog(const DialogStep& step, bool* seen = nullptr) {
    // A zero timer fires on the next event loop pass, which is the modal dialog's own loop once a
    // command has opened it. Running the step directly would come before the dialog exists.
    QTimer::singleShot(0, [step, seen] {
        auto* dialog = qobject_cast<TFm_DiaryDetail*>(QApplication::activeModalWidget());
        if (seen)
            *seen = dialog != nullptr;
        if (!dialog)
            return;
        step(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

void type(TFm_DiaryDetail* d, const QString& text) {
    d->DBMemo1->setFocus();
    // Typing appends at the end instead of replacing, so 改 typed into 已有 gives 已有改.
    d->DBMemo1->moveCursor(QTextCursor::End);
    // Key events carrying the text: QTest types ASCII only.
    vm::test::typeText(d->DBMemo1, text);
}

} // namespace

class TestCalendarWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void layout();
    void yearLimit_data();
    void yearLimit();
    void title_data();
    void title();
    void oneEntryPerDate();
    void editFromTheList();
    void deleteAsksInTheListOnly();
    void closingTheDialogCancels();
    void readOnlyWithoutEditRight();
    void contentKeepsItsByteLimit();
    void pictures();

private:
    std::unique_ptr<TFm_Calendar> open();
    QString diary(const QString& columns = QStringLiteral("DiaryDate, Content, IsAlert, UserNum")) const;

    // Created in init and released in cleanup in reverse order, so the owner and connection go
    // before the fixture's database.
    std::unique_ptr<vm::test::AppFixture> m_fx;
    std::unique_ptr<vm::test::FixedClock> m_clock;
    std::unique_ptr<vm::Connection> m_connection;
    std::unique_ptr<QWidget> m_owner;
};

void TestCalendarWindow::init() {
    m_fx = std::make_unique<vm::test::AppFixture>();
    QVERIFY2(m_fx->isValid(), qPrintable(m_fx->error()));
    AppPath = m_fx->appPath();
    IniPath = AppPath + QStringLiteral("VmAddress.ini");
    // Every date the windows treat as today comes from this clock: 5 September 2024.
    m_clock = std::make_unique<vm::test::FixedClock>(QDateTime(QDate(2024, 9, 5), QTime(9, 30)));
    m_connection = std::make_unique<vm::Connection>();
    m_connection->setConnectionString(m_fx->connectionString());
    m_connection->open();
    m_owner = std::make_unique<QWidget>();
    // Entries added here get UserNum 3, as the diary dump in oneEntryPerDate shows; edit right 1
    // enables the adding and editing controls.
    CurUserID = 3;
    CurEditRight = 1;
    // Scripted dialogs record their texts for shown() and answer from pushAnswer instead of
    // waiting for a click.
    vm::Dialogs::setScripted(true);
    vm::Dialogs::clearShown();
}

void TestCalendarWindow::cleanup() {
    vm::Dialogs::setScripted(false);
    m_owner.reset();
    m_connection.reset();
    m_clock.reset();
    m_fx.reset();
}

std::unique_ptr<TFm_Calendar> TestCalendarWindow::open() {
    auto calendar = std::make_unique<TFm_Calendar>(m_owner.get(), m_connection.get());
    calendar->show();
    return calendar;
}

QString TestCalendarWindow::diary(const QString& columns) const {
    return m_fx->dump(QStringLiteral("select %1 from Diary order by DiaryID").arg(columns));
}

void TestCalendarWindow::layout() {
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-10 00:00:00', '会议')");
    auto cal = open();
    QCOMPARE(cal->windowTitle(), QStringLiteral("万年历"));
    QCOMPARE(cal->size(), QSize(697, 480));
    QCOMPARE(cal->Notebook1->currentWidget(), cal->PageCalendar);
    QCOMPARE(cal->Calendar1->date(), QDate(2024, 9, 5));
    QCOMPARE(cal->Calendar1->entryText(QDate(2024, 9, 10)), QStringLiteral("会议"));
    QCOMPARE(cal->ADOQ_Diary->sql(), QStringLiteral("Select * from Diary Order By DiaryDate"));
    QStringList items;
    for (QAction* a : cal->PopupMenu1->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + QLatin1Char(':') + a->text());
    QCOMPARE(items.join(QLatin1Char('|')), QStringLiteral("N1:上一年|N2:下一年|N3:上个月|N4:下个月|-|N6:添加日记"));
    QStringList columns;
    for (const vm::GridColumn* c : cal->dxDBGrid1->shownColumns())
        columns << c->fieldName() + QLatin1Char(':') + c->caption();
    QCOMPARE(columns.join(QLatin1Char('|')), QStringLiteral("RecID:序号|DiaryDate:日期|Content:日记内容"));

    // BitBtn7 turns to the list page, ToolButton3 turns back to the calendar, and BitBtn1 closes
    // the window.
    cal->BitBtn7->click();
    QCOMPARE(cal->Notebook1->currentWidget(), cal->PageList);
    cal->ADOQ_Diary->first();
    QCOMPARE(cal->ADOQ_Diary->fieldByName("RecID")->asInteger(), 1);
    cal->ToolButton3->click();
    QCOMPARE(cal->Notebook1->currentWidget(), cal->PageCalendar);
    cal->BitBtn1->click();
    QVERIFY(!cal->isVisible());
}

void TestCalendarWindow::yearLimit_data() {
    // Each row starts at a date and presses buttons or triggers actions by object name. It then
    // checks the end date and whether the next-month and next-year buttons are enabled: both are
    // off while the shown date is in 2099, and the popup actions and today move regardless.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("forward");
    QTest::newRow("December 2098, a month on")
        << QDate(2098, 12, 15) << QStringList{"Btn_NextMonth"} << QDate(2099, 1, 15) << false;
    QTest::newRow("and a month back") << QDate(2098, 12, 15) << QStringList{"Btn_NextMonth", "BitBtn3"}
                                      << QDate(2098, 12, 15) << true;
    QTest::newRow("a year on into 2099") << QDate(2098, 6, 15) << QStringList{"Btn_NextYear"} << QDate(2099, 6, 15)
                                         << false;
    QTest::newRow("and a year back") << QDate(2098, 6, 15) << QStringList{"Btn_NextYear", "BitBtn2"}
                                     << QDate(2098, 6, 15) << true;
    // 2098-08-15 a year on is 2099-08-15, and a month back gives 2099-07-15; that is still in
    // 2099, so the forward buttons stay off.
    QTest::newRow("a month back within 2099")
        << QDate(2098, 8, 15) << QStringList{"Btn_NextYear", "BitBtn3"} << QDate(2099, 7, 15) << false;
    // The chain is 2098-12-15, then next month to 2099-01-15, then N2 to 2100-01-15, then N4 twice
    // to 2100-03-15, past the buttons' limit.
    QTest::newRow("the popup moves past 2099")
        << QDate(2098, 12, 15) << QStringList{"Btn_NextMonth", "N2", "N4", "N4"} << QDate(2100, 3, 15) << false;
    QTest::newRow("the popup touches no button")
        << QDate(2098, 12, 15) << QStringList{"Btn_NextMonth", "N1", "N3"} << QDate(2097, 12, 15) << false;
    QTest::newRow("today touches no button")
        << QDate(2098, 12, 15) << QStringList{"Btn_NextMonth", "BitBtn6"} << QDate(2024, 9, 5) << false;
    // A year on from 29 February 2024 lands on 28 February 2025, since 2025 has no 29th.
    QTest::newRow("29 February a year on")
        << QDate(2024, 2, 29) << QStringList{"Btn_NextYear"} << QDate(2025, 2, 28) << true;
}

void TestCalendarWindow::yearLimit() {
    QFETCH(QDate, start);
    QFETCH(QStringList, steps);
    QFETCH(QDate, end);
    QFETCH(bool, forward);
    auto cal = open();
    cal->Calendar1->setDate(start);
    for (const QString& step : steps) {
        // A name that finds a push button must find it enabled before it is clicked; any other
        // name is looked up as an action and triggered.
        if (auto* b = cal->findChild<QPushButton*>(step)) {
            QVERIFY2(b->isEnabled(), qPrintable(step));
            b->click();
        } else {
            cal->findChild<QAction*>(step)->trigger();
        }
    }
    QCOMPARE(cal->Calendar1->date(), end);
    QCOMPARE(cal->Btn_NextMonth->isEnabled(), forward);
    QCOMPARE(cal->Btn_NextYear->isEnabled(), forward);
}

void TestCalendarWindow::title_data() {
    // Inside the conversion table the title adds the lunar year and day after the Gregorian date.
    // These rows place the table's end at 2100-12-31 and put 1900-01-30 before its start, and
    // outside it only the Gregorian date is shown.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("spring festival") << QDate(2024, 2, 10) << QStringLiteral("2024年2月10日 甲辰年正月初一");
    QTest::newRow("leap month") << QDate(2023, 4, 5) << QStringLiteral("2023年4月5日 癸卯年闰二月十五");
    QTest::newRow("last day of the table") << QDate(2100, 12, 31) << QStringLiteral("2100年12月31日 庚申年腊月初一");
    QTest::newRow("after the table") << QDate(2101, 1, 1) << QStringLiteral("2101年1月1日");
    QTest::newRow("before the table") << QDate(1900, 1, 30) << QStringLiteral("1900年1月30日");
}

void TestCalendarWindow::title() {
    QFETCH(QDate, date);
    QFETCH(QString, text);
    auto cal = open();
    cal->Calendar1->setDate(date);
    QCOMPARE(cal->Label1->text(), text);
}

void TestCalendarWindow::oneEntryPerDate() {
    m_fx->exec("insert into Diary (DiaryDate, Content, IsAlert, UserNum) values ('2024-09-10 00:00:00', '已有', 1, 7)");
    auto cal = open();
    // Written by another client after the calendar opened.
    m_fx->exec("insert into Diary (DiaryDate, Content, IsAlert, UserNum) values ('2024-09-11 00:00:00', '别人', 0, 8)");

    cal->Calendar1->setDate(QDate(2024, 9, 10));
    QString shown;
    onDiaryDialog([&](TFm_DiaryDetail* d) {
        shown = d->DBMemo1->toPlainText();
        type(d, QStringLiteral("改"));
        d->BitBtn1->click();
    });
    // BitBtn5 opens the entry of the selected date, so the existing row is edited and no second
    // row is added.
    cal->BitBtn5->click();
    QCOMPARE(shown, QStringLiteral("已有"));

    onDiaryDialog([&](TFm_DiaryDetail* d) {
        shown = d->DBMemo1->toPlainText();
        d->BitBtn1->click();
    });
    // The 11th's row was inserted after the calendar opened, so opening it must read the table
    // again and not rely only on rows loaded at open.
    QTest::mouseDClick(cal->Calendar1, Qt::LeftButton, {}, cal->Calendar1->cellRect(QDate(2024, 9, 11)).center());
    QCOMPARE(shown, QStringLiteral("别人"));

    // New entries: from the grid with IsAlert 0, from the list with none.
    cal->Calendar1->setDate(QDate(2024, 9, 12));
    onDiaryDialog([&](TFm_DiaryDetail* d) {
        QCOMPARE(d->MyDBDateTimeEdit1->date(), QDate(2024, 9, 12));
        QVERIFY(!d->CheckBox1->isChecked());
        type(d, QStringLiteral("新的"));
        d->BitBtn1->click();
    });
    cal->N6->trigger();
    cal->BitBtn7->click();
    onDiaryDialog([&](TFm_DiaryDetail* d) {
        type(d, QStringLiteral("今天的"));
        d->BitBtn1->click();
    });
    // On the list page ToolButton1 adds an entry for today, 2024-09-05 from the fixed clock.
    cal->ToolButton1->click();

    // Rows appear in DiaryID order. The edited 10th keeps IsAlert 1 and UserNum 7, the 11th is
    // untouched, and both new rows carry UserNum 3 from CurUserID.
    QCOMPARE(diary(), QStringLiteral("2024-09-10 00:00:00:已有改:1:7|2024-09-11 00:00:00:别人:0:8|"
                                     "2024-09-12 00:00:00:新的:0:3|2024-09-05 00:00:00:今天的:<null>:3"));
    QCOMPARE(cal->Calendar1->entryText(QDate(2024, 9, 12)), QStringLiteral("新的"));
    // Adding on today again opens today's entry.
    onDiaryDialog([&](TFm_DiaryDetail* d) { shown = d->DBMemo1->toPlainText(); });
    cal->ToolButton1->click();
    QCOMPARE(shown, QStringLiteral("今天的"));
    QCOMPARE(m_fx->dump("select count(*) from Diary"), QStringLiteral("4"));

    // The reminder of the day reads the entry written here.
    vm::Dataset alert;
    alert.setConnection(m_connection.get());
    // The reminder is built from a separate dataset on the same connection for today, and it
    // numbers each entry and ends it with CRLF.
    QCOMPARE(BuildReminderText(&alert, 0, QDate(2024, 9, 5)), QStringLiteral("1.今天的\r\n"));
}

void TestCalendarWindow::editFromTheList() {
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-11 00:00:00', '二'), "
               "('2024-09-10 00:00:00', '一')");
    auto cal = open();
    cal->BitBtn7->click();
    // The list's row is the query's: the second row by date is the 11th.
    cal->dxDBGrid1->setCurrentSourceRow(1);
    QString shown;
    onDiaryDialog([&](TFm_DiaryDetail* d) {
        shown = d->DBMemo1->toPlainText();
        type(d, QStringLiteral("改"));
        d->BitBtn1->click();
    });
    // ToolButton2 edits the list's current row. Only that row's Content changes, shown in DiaryID
    // order as 二改|一.
    cal->ToolButton2->click();
    QCOMPARE(shown, QStringLiteral("二"));
    QCOMPARE(diary("Content"), QStringLiteral("二改|一"));
}

void TestCalendarWindow::deleteAsksInTheListOnly() {
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-10 00:00:00', '一'), "
               "('2024-09-11 00:00:00', '二')");
    auto cal = open();
    cal->BitBtn7->click();
    // The first No leaves both rows; each press of the delete button asks once.
    vm::Dialogs::pushAnswer(QMessageBox::No);
    cal->ToolButton6->click();
    QCOMPARE(vm::Dialogs::shown().size(), 1);
    QCOMPARE(vm::Dialogs::shown().first().text, QStringLiteral("您确认删除该记录吗?"));
    QCOMPARE(m_fx->dump("select count(*) from Diary"), QStringLiteral("2"));
    vm::Dialogs::pushAnswer(QMessageBox::Yes);
    cal->ToolButton6->click();
    QCOMPARE(diary("Content"), QStringLiteral("二"));

    vm::Dialogs::clearShown();
    cal->ToolButton3->click();
    cal->Calendar1->setDate(QDate(2024, 9, 11));
    // Deleting inside the dialog asks nothing and removes the 11th's row, leaving 0 rows.
    onDiaryDialog([](TFm_DiaryDetail* d) { d->BitBtn3->click(); });
    cal->BitBtn5->click();
    QVERIFY(vm::Dialogs::shown().isEmpty());
    QCOMPARE(m_fx->dump("select count(*) from Diary"), QStringLiteral("0"));

    // A new row deleted in the dialog is only discarded.
    cal->Calendar1->setDate(QDate(2024, 9, 12));
    onDiaryDialog([](TFm_DiaryDetail* d) {
        type(d, QStringLiteral("不要"));
        d->BitBtn3->click();
    });
    cal->BitBtn5->click();
    QCOMPARE(m_fx->dump("select count(*) from Diary"), QStringLiteral("0"));
    // The browse state shows the unsaved new row was cancelled and not left appended.
    QCOMPARE(cal->ADOQ_Diary->state(), vm::Dataset::State::Browse);
}

void TestCalendarWindow::closingTheDialogCancels() {
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-10 00:00:00', '原来的')");
    auto cal = open();
    cal->Calendar1->setDate(QDate(2024, 9, 10));
    onDiaryDialog([](TFm_DiaryDetail* d) {
        type(d, QStringLiteral("改了"));
        // Closing by the window box here and by Escape below must both cancel, dropping the change
        // to 原来的 and the new row for the 12th.
        d->close();
    });
    cal->BitBtn5->click();
    cal->Calendar1->setDate(QDate(2024, 9, 12));
    onDiaryDialog([](TFm_DiaryDetail* d) {
        type(d, QStringLiteral("新的"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    cal->BitBtn5->click();
    QCOMPARE(cal->ADOQ_Diary->state(), vm::Dataset::State::Browse);
    QCOMPARE(cal->ADOQ_Diary->recordCount(), 1);
    QCOMPARE(diary("Content"), QStringLiteral("原来的"));
    QCOMPARE(cal->Calendar1->entryText(QDate(2024, 9, 10)), QStringLiteral("原来的"));
}

void TestCalendarWindow::readOnlyWithoutEditRight() {
    CurEditRight = 0;
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-10 00:00:00', '只读')");
    auto cal = open();
    for (QWidget* w :
         std::initializer_list<QWidget*>{cal->BitBtn5, cal->ToolButton1, cal->ToolButton2, cal->ToolButton6})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(!cal->N6->isEnabled());

    bool seen = false;
    bool readOnly = false;
    onDiaryDialog(
        [&](TFm_DiaryDetail* d) {
            // Without edit right the dialog still opens for an existing entry, but read-only and
            // with delete off; typing and OK must leave the row as it was.
            readOnly = d->DBMemo1->isReadOnly() && !d->BitBtn3->isEnabled();
            type(d, QStringLiteral("写"));
            d->BitBtn1->click();
        },
        &seen);
    QTest::mouseDClick(cal->Calendar1, Qt::LeftButton, {}, cal->Calendar1->cellRect(QDate(2024, 9, 10)).center());
    QVERIFY(seen);
    QVERIFY(readOnly);
    QCOMPARE(diary("Content"), QStringLiteral("只读"));

    // An empty day opens nothing.
    seen = true;
    // seen starts true so only the callback can clear it. processEvents lets the zero timer fire
    // before the check, proving that no dialog opened for an empty day.
    onDiaryDialog([](TFm_DiaryDetail*) {}, &seen);
    QTest::mouseDClick(cal->Calendar1, Qt::LeftButton, {}, cal->Calendar1->cellRect(QDate(2024, 9, 11)).center());
    QCoreApplication::processEvents();
    QVERIFY(!seen);
    QCOMPARE(m_fx->dump("select count(*) from Diary"), QStringLiteral("1"));
}

void TestCalendarWindow::contentKeepsItsByteLimit() {
    auto cal = open();
    onDiaryDialog([](TFm_DiaryDetail* d) {
        // Puts 1600 copies of U+4E00 straight into the memo. The stored Content must come back
        // with a length() of 1500.
        d->DBMemo1->setPlainText(QString(1600, QChar(0x4e00)));
        d->BitBtn1->click();
    });
    cal->BitBtn5->click();
    QCOMPARE(m_fx->dump("select length(Content) from Diary"), QStringLiteral("1500"));
}

void TestCalendarWindow::pictures() {
    // Runs only when VM_SCREENSHOTS is set; the pictures are for viewing and assert nothing.
    if (qEnvironmentVariableIsEmpty("VM_SCREENSHOTS"))
        QSKIP("pictures only on request (VM_SCREENSHOTS)");
    m_fx->exec("insert into Diary (DiaryDate, Content) values ('2024-09-17 00:00:00', '中秋聚餐，给张老师打电话问候'), "
               "('2024-09-03 00:00:00', '交季度报表'), ('2023-03-25 00:00:00', '闰月里的一条日记')");
    auto cal = open();
    cal->Calendar1->setDate(QDate(2024, 9, 12));
    shoot(cal.get(), QStringLiteral("calendar-2024-09"));
    // March 2023 shows the entry inserted for 2023-03-25, inside the lunar leap month.
    cal->Calendar1->setDate(QDate(2023, 3, 22));
    shoot(cal.get(), QStringLiteral("calendar-2023-03-leap"));
    cal->BitBtn7->click();
    shoot(cal.get(), QStringLiteral("calendar-list"));
    cal->ToolButton3->click();
    cal->Calendar1->setDate(QDate(2024, 9, 17));
    onDiaryDialog([](TFm_DiaryDetail* d) { shoot(d, QStringLiteral("diary-detail")); });
    cal->BitBtn5->click();
}

QTEST_MAIN(TestCalendarWindow)
#include "TestCalendarWindow.moc"
