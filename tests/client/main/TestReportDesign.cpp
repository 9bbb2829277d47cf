/*
 * Tests the report template manager window that the main window opens, using a fresh fixture
 * database per test with group 1 and three contacts. Each test shows the main window and manager,
 * presses its buttons, then checks the ReportList rows, the recorded message boxes, the designer
 * window and the text of PDFs written to a temporary directory. A button that opens a modal window
 * does not return until that window closes, so an OnModal object is created first and acts on the
 * window from inside its event loop. init sets the PDF directory before building the fixture, and
 * cleanup releases the manager before the fixture.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "client/reports/ContactReports.h"
#include "client/reports/U_ReportDesign.h"
#include "client/reports/U_ReportDetail.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBMemo.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/report/Components.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/report/designer/DesignCanvas.h"
#include "platform/report/designer/Designer.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/FixedClock.h"
#include "tests/support/IconTheme.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PdfText.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace client;
using namespace vm::report;
using vm::test::pdfText;
using vm::test::shownTexts;

namespace {

// Runs the step once on the first modal window of the kind that shows up while the test waits.
template <typename Window> class OnModal : public QObject {
public:
    // Polls every 20 ms for an active modal widget of the given class. The timer is stopped before
    // the step runs, so the step can open or close further windows without being run a second
    // time.
    explicit OnModal(std::function<void(Window*)> step) : m_step(std::move(step)) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget())) {
                m_timer.stop();
                ++seen;
                m_step(w);
            }
        });
        m_timer.start(20);
    }
    // Stays 0 when no such window appeared and becomes 1 once the step has run; the timer is never
    // restarted, so it cannot go higher.
    int seen = 0;

private:
    // A member timer: destroying the OnModal at the end of its scope also ends the polling.
    QTimer m_timer;
    std::function<void(Window*)> m_step;
};

} // namespace

// Each test slot receives fresh state from init and gives it up in cleanup, so no template,
// setting or PDF carries over from one slot to the next.
class TestReportDesign : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::MainWindowFixture> t;
    std::unique_ptr<QTemporaryDir> pdfDir;
    TFm_Main* main = nullptr;
    std::unique_ptr<TFm_ReportDesign> manager;
    // Number of preview PDFs already read by lastPdf; the next one it looks for is numbered
    // printed + 1.
    int printed = 0;

    // Only shows the window and calls TB_AllClick; tests that need rows or settings in place
    // prepare them before calling this.
    void showMain() {
        main = t->showMain(false);
        main->TB_AllClick();
    }
    void openManager() {
        // Built on the shown main window and the fixture's sources, and held in a unique_ptr so a
        // test or cleanup can close it before the fixture goes away.
        manager = std::make_unique<TFm_ReportDesign>(main, t->reportDesignSources());
        manager->show();
        // A failed check here only returns from this helper; the test slot itself carries on.
        QVERIFY(QTest::qWaitForWindowExposed(manager.get()));
    }
    // Index 0 is the list report type and 1 the address card type, matching the order the tree is
    // expected to show.
    void selectType(int index) { manager->TVGroup->setCurrentItem(manager->TVGroup->topLevelItem(index)); }
    // Rows are counted from 0 here but the dataset counts from 1, so selectRow(2) moves to the
    // third record.
    void selectRow(int row) { manager->ADOQ_Report->setRecNo(row + 1); }
    // Writes straight to the table with a fixed AddDate, so no manager window is needed to set up
    // templates.
    void addTemplate(int type, const QString& name, const QByteArray& content, int isDefault) {
        t->exec("Insert into ReportList (ReportTypeID, ReportName, IsDefault, ReportContent, AddDate) values "
                "(?, ?, ?, ?, '2026-01-01 00:00:00')",
                {type, name, isDefault, content});
    }
    // Starts from the built-in contact list layout and puts title into the header label ppLabel1,
    // so a printed PDF shows which template was used.
    QByteArray listTemplate(const QString& title) const {
        Report report;
        BuildContactListLayout(report);
        static_cast<Label*>(report.band(BandKind::Header)->findComponent(QStringLiteral("ppLabel1")))
            ->setCaption(title);
        return ReportTemplate::save(report);
    }
    // The first template's blob; the query is finished so the database is not kept locked.
    QByteArray storedContent() const {
        QSqlQuery q(QStringLiteral("select ReportContent from ReportList order by ReportID"), t->db());
        // Gives an empty array when the table has no rows.
        const QByteArray bytes = q.next() ? q.value(0).toByteArray() : QByteArray();
        q.finish();
        return bytes;
    }
    // Returns the text of the next numbered preview PDF, or an empty string when none was written.
    // The counter moves only when the file exists, so a print that produced nothing does not shift
    // the numbering; after one print, preview-2.pdf is the next name tried.
    QString lastPdf() {
        const QString path = pdfDir->filePath(QStringLiteral("preview-%1.pdf").arg(printed + 1));
        if (!QFileInfo::exists(path))
            return {};
        ++printed;
        return pdfText(path);
    }

private Q_SLOTS:
    // Without the pdftotext tool the PDF checks cannot run, so the whole test case is skipped.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    void init() {
        pdfDir = std::make_unique<QTemporaryDir>();
        // Set before the fixture and windows are built, so every print in this test writes into
        // its own empty directory.
        qputenv("VM_REPORT_PDF", pdfDir->path().toUtf8());
        printed = 0;
        // Group 1 holds the three contacts below, and the print checks look for their names.
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().group(1, QStringLiteral("A")));
        for (const char* name : {"甲一", "乙二", "丙三"})
            t->exec("Insert into ContactManInfo (Name, MobilePhone, GroupID) values (?, '13900000000', 1)",
                    {QString::fromUtf8(name)});
    }
    // The manager goes first, then the main window pointer and fixture; the variable is unset
    // before its directory is deleted.
    void cleanup() {
        manager.reset();
        main = nullptr;
        t.reset();
        qunsetenv("VM_REPORT_PDF");
        pdfDir.reset();
    }

    // "打印(&P)" takes the desktop icon theme's printer; without a theme it shows a printer, not an information sign.
    void printButtonShowsAPrinter() {
        showMain();
        const QColor red(Qt::red);
        {
            TestIconTheme theme({{QStringLiteral("document-print"), red}});
            openManager();
            QCOMPARE(TestIconTheme::centre(manager->TB_Print->icon()), red);
            // Closed while the red theme is still in force, so the second window is built only
            // under the empty theme.
            manager.reset();
        }
        TestIconTheme none({});
        openManager();
        // Icons are compared as 16x16 images, because two different QIcon objects can draw the
        // same picture.
        const auto image = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
        QVERIFY(!manager->TB_Print->icon().isNull());
        QVERIFY(image(manager->TB_Print->icon()) !=
                image(manager->style()->standardIcon(QStyle::SP_FileDialogInfoView)));
        shoot(manager->ToolBar1, QStringLiteral("designer-toolbar-fallback"));
    }

    // "大字体" reaches the type tree and the template list; the fixed-size tool buttons keep the design's font.
    void largeFont() {
        // Written before the main window is shown, so the settings for style 1 and size 13 are in
        // place when the windows are built.
        vm::IniFile ini(IniPath);
        ini.writeString(QStringLiteral("System"), QStringLiteral("FontSizeStyle"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("System"), QStringLiteral("FontSize"), QStringLiteral("13"));
        showMain();
        openManager();
        QCOMPARE(manager->TVGroup->font().pointSize(), 13);
        QCOMPARE(manager->dxDBGrid1->view()->font().pointSize(), 13);
        QVERIFY(manager->TB_Print->font().pointSize() != 13);
        shoot(manager.get(), QStringLiteral("report-design-13pt"));
    }

    void openedFromTheToolsMenu() {
        showMain();
        // Edit right 0 must disable the command and 1 enable it; the loop ends on 1, so the
        // trigger below works.
        for (int right : {0, 1}) {
            CurEditRight = right;
            main->ApplyUserRights();
            QCOMPARE(main->Commands().action(QStringLiteral("N_ReportDesign"))->isEnabled(), right == 1);
        }
        bool current = false;
        QStringList types, buttons, popup, columns;
        QStringList menus, fileItems;
        // Gathers everything while the manager is modal, because the trigger below returns only
        // after TB_Exit closes it.
        OnModal<TFm_ReportDesign> watch([&](TFm_ReportDesign* w) {
            // Records whether the global Fm_ReportDesign points at the window being shown.
            current = Fm_ReportDesign == w;
            for (int i = 0; i < w->TVGroup->topLevelItemCount(); ++i)
                types << w->TVGroup->topLevelItem(i)->text(0);
            // Tool bar helper buttons whose names start with "qt_" are skipped, so only the
            // design's own buttons are listed.
            for (QToolButton* b : w->ToolBar1->findChildren<QToolButton*>()) {
                if (!b->objectName().startsWith(QLatin1String("qt_")))
                    buttons << b->text();
            }
            for (QAction* a : w->PM_Edit->actions())
                popup << a->text();
            for (vm::GridColumn* c : w->dxDBGrid1->columns()) {
                if (c->isVisible())
                    columns << c->caption();
            }
            for (QAction* a : w->ppDesigner1->menu()->actions()) {
                if (a->isVisible())
                    menus << a->text();
                // Only the File menu's visible, non-separator items are collected for the check
                // further down.
                if (a->text() == QStringLiteral("文件(&F)")) {
                    for (QAction* item : a->menu()->actions()) {
                        if (item->isVisible() && !item->isSeparator())
                            fileItems << item->text();
                    }
                }
            }
            shoot(w, QStringLiteral("report-design"));
            w->TB_Exit->click();
        });
        main->Commands().action(QStringLiteral("N_ReportDesign"))->trigger();
        QCOMPARE(watch.seen, 1);
        QVERIFY(current);
        // After the window closes the global must be cleared again.
        QVERIFY(!Fm_ReportDesign);
        QCOMPARE(types, (QStringList{QStringLiteral("通讯录列表报表"), QStringLiteral("通讯录地址卡报表")}));
        QCOMPARE(buttons,
                 (QStringList{QStringLiteral("添加(&A)"), QStringLiteral("删除(&D)"), QStringLiteral("编辑报表(&M)"),
                              QStringLiteral("修改备注(&E) "), QStringLiteral("设为默认"), QStringLiteral("打印(&P)"),
                              QStringLiteral("关闭(&C)")}));
        // The empty strings are the separators, whose text is empty.
        QCOMPARE(popup, (QStringList{QStringLiteral("添加"), QStringLiteral("删除"), QString(),
                                     QStringLiteral("编辑报表"), QStringLiteral("修改备注"), QString(),
                                     QStringLiteral("设为默认"), QString(), QStringLiteral("打印")}));
        QCOMPARE(columns, (QStringList{QStringLiteral("报表名称"), QStringLiteral("填加日期"),
                                       QStringLiteral("是否默认"), QStringLiteral("备注")}));
        QCOMPARE(menus,
                 (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("报表(&R)")}));
        QCOMPARE(fileItems, (QStringList{QStringLiteral("页面设置(&U)..."), QStringLiteral("打印预览(&V)"),
                                         QStringLiteral("打印(&P)..."), QStringLiteral("关闭(&C)")}));
    }

    // Added and closed without a change: the main window's built-in layout of the type, then named.
    void addStoresTheSeedAndNames_data() {
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<QString>("caption");
        QTest::newRow("list") << 0 << QStringLiteral("通讯录列表报表设计");
        QTest::newRow("cards") << 1 << QStringLiteral("通讯录地址卡报表设计");
    }
    void addStoresTheSeedAndNames() {
        QFETCH(int, typeIndex);
        QFETCH(QString, caption);
        // Pins the clock so AddDate is known: 9:30 on 2026-12-12 is stored as "2026-12-12
        // 09:30:00".
        vm::test::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        showMain();
        openManager();
        selectType(typeIndex);
        QString shownCaption;
        bool tabs = true;
        QString pipeline;
        // Closes the designer without any edit, so the stored content must equal the untouched
        // seed layout.
        OnModal<DesignerWindow> designer([&](DesignerWindow* w) {
            shownCaption = w->windowTitle();
            tabs = w->Tabs->tabBar()->isVisible();
            pipeline = w->report()->dataPipeline()->name();
            if (typeIndex == 1)
                shoot(w, QStringLiteral("designer-cards"));
            w->close();
        });
        manager->TB_Add->click();
        QCOMPARE(designer.seen, 1);
        QCOMPARE(shownCaption, caption);
        QVERIFY(!tabs);
        // Each type's layout is bound to its own data pipeline.
        QCOMPARE(pipeline, typeIndex == 0 ? QStringLiteral("ppDBPipeline1") : QStringLiteral("ppDBPipeline2"));
        // The seed is the main window's own report for that type, ppReport1 for the list and
        // ppReport2 for cards.
        const QByteArray seed = ReportTemplate::save(typeIndex == 0 ? *main->ppReport1 : *main->ppReport2);
        // The dump joins fields with ':'. Type index 1 is stored as ReportTypeID 2, and the name,
        // default flag and file path stay null.
        QCOMPARE(t->dump("select ReportTypeID, ReportName, IsDefault, AddDate, ReportFilePath from ReportList"),
                 QStringLiteral("%1:<null>:<null>:2026-12-12 09:30:00:<null>").arg(typeIndex + 1));
        QCOMPARE(storedContent(), seed);
        // For cards the main window's address dataset holds one record for each of the three
        // contacts.
        if (typeIndex == 1)
            QCOMPARE(main->dxM_PrintAddress->recordCount(), 3);

        // The name dialog: OK posts what was typed; cancel and the title bar drop it.
        OnModal<TFm_ReportDetail> detail([&](TFm_ReportDetail* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("报表详细"));
            d->DBEdit1->setFocus();
            QTest::keyClicks(d->DBEdit1, QStringLiteral("my"));
            d->DBMemo1->setFocus();
            QTest::keyClicks(d->DBMemo1, QStringLiteral("note"));
            shoot(d, QStringLiteral("report-detail"));
            d->BitBtn1->click();
        });
        // TB_Edit opens the detail dialog on the row just added.
        manager->TB_Edit->click();
        QCOMPARE(detail.seen, 1);
        QCOMPARE(t->dump("select ReportName, Remark from ReportList"), QStringLiteral("my:note"));
        // Both ways of leaving without OK must keep "my:note" in the table and return the dataset
        // to Browse.
        for (const char* how : {"cancel", "title bar"}) {
            OnModal<TFm_ReportDetail> dropped([&](TFm_ReportDetail* d) {
                d->DBEdit1->setFocus();
                QTest::keyClicks(d->DBEdit1, QStringLiteral("xx"));
                if (QByteArray(how) == "cancel")
                    d->BitBtn2->click();
                else
                    d->close();
            });
            // Double-clicking the grid opens the same detail dialog as TB_Edit.
            manager->dxDBGrid1DblClick();
            QCOMPARE(dropped.seen, 1);
            QCOMPARE(t->dump("select ReportName, Remark from ReportList"), QStringLiteral("my:note"));
            QCOMPARE(manager->ADOQ_Report->state(), vm::Dataset::State::Browse);
        }
    }

    // Closing the designer of a template just added asks first: Yes stores it, No leaves no row, Cancel keeps
    // the designer open. Closing the designer of a stored template asks nothing.
    void closingANewTemplateAsks_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("closes");
        QTest::addColumn<QString>("rows");
        // Cancel keeps the designer open, so the step answers Yes on a second close; that gives
        // two closes and two confirmations.
        QTest::newRow("yes stores it") << int(QMessageBox::Yes) << 1 << "1";
        QTest::newRow("no drops it") << int(QMessageBox::No) << 1 << "0";
        QTest::newRow("cancel goes on designing, then yes") << int(QMessageBox::Cancel) << 2 << "1";
    }
    void closingANewTemplateAsks() {
        QFETCH(int, answer);
        QFETCH(int, closes);
        QFETCH(QString, rows);
        showMain();
        // A stored template is the list's current row while the new one is added.
        addTemplate(1, QStringLiteral("旧模板"), ReportTemplate::save(*main->ppReport1), 0);
        openManager();
        QCOMPARE(manager->ADOQ_Report->recordCount(), 1);
        int closeTries = 0;
        bool openAfterFirstClose = false;
        // The answer is queued before close() because the confirmation is shown inside that call
        // and takes the queued answer.
        OnModal<DesignerWindow> designer([&](DesignerWindow* w) {
            vm::Dialogs::pushAnswer(QMessageBox::StandardButton(answer));
            w->close();
            ++closeTries;
            openAfterFirstClose = w->isVisible();
            if (w->isVisible()) {
                vm::Dialogs::pushAnswer(QMessageBox::Yes);
                w->close();
                ++closeTries;
            }
            QVERIFY(!w->isVisible());
        });
        manager->TB_Add->click();
        QCOMPARE(designer.seen, 1);
        QCOMPARE(closeTries, closes);
        QCOMPARE(openAfterFirstClose, closes == 2);
        // One confirmation is recorded for each close attempt, and all of them carry the same
        // question text.
        QCOMPARE(vm::Dialogs::shown().size(), closes);
        for (const auto& box : vm::Dialogs::shown()) {
            QCOMPARE(box.kind, vm::Dialogs::Kind::Confirmation);
            QCOMPARE(box.text, TFm_ReportDesign::NewTemplateQuestion);
        }
        // The added row is the only one without a name, so this counts whether the new template
        // was kept.
        QCOMPARE(t->dump("select count(*) from ReportList where ReportName is null"), rows);
        QCOMPARE(manager->ADOQ_Report->state(), vm::Dataset::State::Browse);
        // The list shows the stored rows as they are: the old template keeps its name.
        QStringList names;
        for (int r = 0; r < manager->ADOQ_Report->rowCount(); ++r)
            names << manager->ADOQ_Report->valueAt(r, manager->ADOQ_Report->fieldByName("ReportName")->index())
                         .toString();
        // A kept new row shows an empty name next to the untouched old template.
        QCOMPARE(names, rows == QLatin1String("1") ? QStringList({"旧模板", ""}) : QStringList({"旧模板"}));
        if (rows == QLatin1String("0"))
            return;

        // Clears the recorded boxes so the check below sees only what reopening a stored template
        // shows.
        vm::Dialogs::clearShown();
        OnModal<DesignerWindow> stored([](DesignerWindow* w) { w->close(); });
        // Opening a template that is already stored and closing it unchanged must ask nothing and
        // add no row.
        manager->ToolButton1->click();
        QCOMPARE(stored.seen, 1);
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(t->dump("select count(*) from ReportList"), QStringLiteral("2"));
    }

    // With no report types, Add must do nothing; then with one type but no templates, the other
    // row actions must do nothing too.
    void emptyTypeTableAndEmptyList() {
        t->exec("Delete from ReportType");
        showMain();
        openManager();
        QCOMPARE(manager->TVGroup->topLevelItemCount(), 0);
        OnModal<DesignerWindow> designer([](DesignerWindow* w) { w->close(); });
        manager->TB_Add->click();
        // Waits long enough for several 20 ms polls, so seen being 0 shows that no designer
        // opened.
        QTest::qWait(100);
        QCOMPARE(designer.seen, 0);
        QCOMPARE(t->dump("select count(*) from ReportList"), QStringLiteral("0"));
        manager.reset();
        t->exec("Insert into ReportType (ReportTypeID, ReportTypeName) values (1, '通讯录列表报表')");
        openManager();
        // Edit, set default, print and delete are each pressed on an empty list.
        for (QToolButton* b : {manager->ToolButton1, manager->ToolButton3, manager->TB_Print, manager->TB_Delete})
            b->click();
        QTest::qWait(100);
        QCOMPARE(designer.seen, 0);
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QCOMPARE(lastPdf(), QString());
    }

    void setDefaultTouchesOneTypeOnly() {
        // IDs 1 to 4 have types 1, 1, 2, 1; type 1's default is ID 1 and type 2's is ID 3.
        addTemplate(1, QStringLiteral("一"), listTemplate(QStringLiteral("一")), 1);
        addTemplate(1, QStringLiteral("二"), listTemplate(QStringLiteral("二")), 0);
        addTemplate(2, QStringLiteral("卡"), listTemplate(QStringLiteral("卡")), 1);
        addTemplate(1, QStringLiteral("三"), listTemplate(QStringLiteral("三")), 0);
        showMain();
        openManager();
        // The list shows only type 1, so its rows are IDs 1, 2 and 4, and row 2 is ID 4.
        selectRow(2);
        manager->ToolButton3->click();
        // ID 1 loses its flag and ID 4 gains it, while ID 3 of the other type keeps its own.
        QCOMPARE(t->dump("select ReportID, IsDefault from ReportList order by ReportID"),
                 QStringLiteral("1:0|2:0|3:1|4:1"));
        // The current row stays on the template just made default.
        QCOMPARE(manager->ADOQ_Report->fieldByName(QStringLiteral("ReportID"))->value().toInt(), 4);
        // The main window now prints it.
        main->Commands().action(QStringLiteral("TB_Print"))->trigger();
        QVERIFY(lastPdf().contains(QStringLiteral("三")));
    }

    void deleteAsksFirst() {
        addTemplate(1, QStringLiteral("一"), listTemplate(QStringLiteral("一")), 0);
        addTemplate(1, QStringLiteral("二"), listTemplate(QStringLiteral("二")), 0);
        showMain();
        openManager();
        // Selects the second template, "二".
        selectRow(1);
        // The first delete is refused and must show the question without removing anything.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        manager->TB_Delete->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("您确认删除当前记录吗?")});
        QCOMPARE(t->dump("select ReportName from ReportList order by ReportID"), QStringLiteral("一|二"));
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        manager->TB_Delete->click();
        QCOMPARE(t->dump("select ReportName from ReportList order by ReportID"), QStringLiteral("一"));
    }

    // A stream the engine refuses: the box, no designer, nothing written, the row left alone.
    void refusedTemplates_data() {
        QTest::addColumn<QByteArray>("content");
        // A fixed 14-byte stream that the engine must refuse.
        QTest::newRow("legacy") << QByteArray("TPF0\x0bTppReport", 14);
        QByteArray damaged = listTemplate(QStringLiteral("x"));
        // Cuts off the last third: a 300-byte template keeps its first 200 bytes.
        damaged.chop(damaged.size() / 3);
        QTest::newRow("damaged") << damaged;
    }
    void refusedTemplates() {
        QFETCH(QByteArray, content);
        addTemplate(1, QStringLiteral("旧"), content, 0);
        showMain();
        openManager();
        OnModal<DesignerWindow> designer([](DesignerWindow* w) { w->close(); });
        // Opening the refused template must show one message box and no designer, and leave the
        // stored bytes unchanged.
        manager->ToolButton1->click();
        QTest::qWait(100);
        QCOMPARE(designer.seen, 0);
        QCOMPARE(shownTexts().size(), 1);
        QVERIFY(shownTexts().constFirst().startsWith(QStringLiteral("无法读取报表模板")));
        QCOMPARE(manager->ADOQ_Report->state(), vm::Dataset::State::Browse);
        QCOMPARE(storedContent(), content);
        // Printing it shows a second box and writes no PDF.
        manager->TB_Print->click();
        QCOMPARE(shownTexts().size(), 2);
        QCOMPARE(lastPdf(), QString());
    }

    // The list type is selected when the manager opens, so the first print uses the list template
    // and the second uses the cards.
    void printsTheSelectedTemplate() {
        addTemplate(1, QStringLiteral("列表"), listTemplate(QStringLiteral("我的列表")), 0);
        Report cards;
        BuildAddressCardLayout(cards);
        addTemplate(2, QStringLiteral("卡片"), ReportTemplate::save(cards), 0);
        showMain();
        openManager();
        manager->TB_Print->click();
        const QString list = lastPdf();
        QVERIFY(list.contains(QStringLiteral("我的列表")));
        QVERIFY(list.contains(QStringLiteral("丙三")));
        selectType(1);
        manager->TB_Print->click();
        const QString text = lastPdf();
        // The card layout is expected to print "联系人" together with every contact's name.
        QVERIFY(text.contains(QStringLiteral("联系人")));
        for (const char* name : {"甲一", "乙二", "丙三"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), name);
    }

    // A new user's way: add, move the title with the mouse, retype it, add a label, close; make it the
    // default and print it from the main window.
    void designedTemplatePrintsAsDefault() {
        showMain();
        openManager();
        OnModal<DesignerWindow> designer([&](DesignerWindow* w) {
            // Makes the window large enough for the header band and the footer to be reached on
            // the canvas.
            w->resize(1100, 700);
            DesignCanvas* c = w->Canvas;
            Component* title = w->report()->band(BandKind::Header)->findComponent(QStringLiteral("ppLabel1"));
            const QRect r = c->componentRect(title);
            // Scrolls the title into view so the mouse events land on it.
            w->CanvasScroll->ensureVisible(r.center().x(), r.center().y());
            // The click selects the title, then press, move and release drag it 76 px to the left.
            QTest::mouseClick(c, Qt::LeftButton, {}, r.center());
            QTest::mousePress(c, Qt::LeftButton, {}, r.center());
            QTest::mouseMove(c, r.center() + QPoint(-76, 0));
            QTest::mouseRelease(c, Qt::LeftButton, {}, r.center() + QPoint(-76, 0));
            // The property text applies to the selected component, which at this point is the
            // title.
            w->PropText->setPlainText(QStringLiteral("我设计的通讯录"));
            // Arms the label tool; the next click places a label 20 px right of and 4 px below the
            // footer's top-left corner, and it becomes the selection.
            w->findChild<QAction*>(QStringLiteral("ToolLabel"))->trigger();
            const QRect footer = c->bandRect(BandKind::Footer);
            QTest::mouseClick(c, Qt::LeftButton, {}, footer.topLeft() + QPoint(20, 4));
            w->PropText->setPlainText(QStringLiteral("内部资料"));
            shoot(w, QStringLiteral("designer-designed"));
            w->close();
        });
        manager->TB_Add->click();
        QCOMPARE(designer.seen, 1);
        // Makes the newly stored template the default for its type.
        manager->ToolButton3->click();
        QCOMPARE(t->dump("select ReportTypeID, IsDefault from ReportList"), QStringLiteral("1:1"));
        // Closes the manager before printing from the main window.
        manager.reset();
        main->Commands().action(QStringLiteral("TB_Print"))->trigger();
        const QString text = lastPdf();
        QVERIFY2(text.contains(QStringLiteral("我设计的通讯录")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("内部资料")));
        QVERIFY(text.contains(QStringLiteral("甲一")));
        // Edited again: the stored template comes back into the designer.
        openManager();
        QString caption;
        // Reads the title caption from the stored template as the designer loads it.
        OnModal<DesignerWindow> again([&](DesignerWindow* w) {
            caption =
                static_cast<Label*>(w->report()->band(BandKind::Header)->findComponent(QStringLiteral("ppLabel1")))
                    ->caption();
            w->close();
        });
        manager->ToolButton1->click();
        QCOMPARE(caption, QStringLiteral("我设计的通讯录"));
    }
};

// Creates the QApplication the widgets need, then runs every test slot of the class.
QTEST_MAIN(TestReportDesign)
#include "TestReportDesign.moc"
