#include "GroupTestDb.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "client/reports/ContactReports.h"
#include "client/reports/rbPrvDlg.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/data/MemData.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "platform/report/Report.h"
#include "platform/report/Template.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

using namespace client;
using namespace vm::report;

namespace {

QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The list's layout with the title replaced, as a template stream.
QByteArray listTemplate(const QString& title) {
    Report report;
    BuildContactListLayout(report);
    static_cast<Label*>(report.band(BandKind::Header)->findComponent(QStringLiteral("ppLabel1")))->setCaption(title);
    return ReportTemplate::save(report);
}

} // namespace

class TestMainPrint : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GroupTestDb> t;
    std::unique_ptr<TDM_Main> dm;
    std::unique_ptr<QTemporaryDir> pdfDir;
    TFm_Main* main = nullptr;
    int printed = 0;

    void showMain() {
        main = new TFm_Main(AppPath);
        main->AttachDatasets(dm->ADOC_NSM);
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        main->TB_AllClick();
    }
    void contacts(const QStringList& names) {
        for (const QString& name : names)
            t->exec("Insert into ContactManInfo (Name, MobilePhone, GroupID) values (?, ?, 1)",
                    {name, QStringLiteral("139") + name});
    }
    void addTemplate(int type, const QString& name, const QByteArray& content, int isDefault) {
        t->exec("Insert into ReportList (ReportTypeID, ReportName, IsDefault, ReportContent) values (?, ?, ?, ?)",
                {type, name, isDefault, content});
    }
    // Runs the command and returns the text of the PDF its preview wrote; empty when nothing printed.
    QString run(const QString& command) {
        main->Commands().action(command)->trigger();
        const QString path = pdfDir->filePath(QStringLiteral("preview-%1.pdf").arg(printed + 1));
        if (!QFileInfo::exists(path))
            return {};
        ++printed;
        return pdfText(path);
    }
    QStringList shownTexts() const {
        QStringList texts;
        for (const vm::Dialogs::Shown& box : vm::Dialogs::shown())
            texts << box.text;
        return texts;
    }
    QString currentName() const { return main->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->asString(); }

private Q_SLOTS:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    void init() {
        pdfDir = std::make_unique<QTemporaryDir>();
        qputenv("VM_REPORT_PDF", pdfDir->path().toUtf8());
        printed = 0;
        t = std::make_unique<GroupTestDb>();
        AppPath = t->fixture().appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        CfgPath = AppPath + QStringLiteral("Cfg/");
        QDir().mkpath(CfgPath);
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), QStringLiteral("0"));
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        CurEditRight = 1;
        LoggedIn = true;
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        dm = std::make_unique<TDM_Main>();
        DM_Main = dm.get();
        dm->ADOC_NSM->setConnectionString(t->fixture().connectionString());
        dm->ADOC_NSM->open();
        dm->PrepareDatabase();
        t->group(1, QStringLiteral("A"), 0, 1);
    }
    void cleanup() {
        delete main;
        main = nullptr;
        DM_Main = nullptr;
        dm.reset();
        t.reset();
        vm::Dialogs::setScripted(false);
        qunsetenv("VM_REPORT_PDF");
        pdfDir.reset();
    }

    void commandsEnabledForEveryUser_data() {
        QTest::addColumn<int>("editRight");
        QTest::newRow("with edit right") << 1;
        QTest::newRow("without edit right") << 0;
    }
    void commandsEnabledForEveryUser() {
        QFETCH(int, editRight);
        showMain();
        CurEditRight = editRight;
        main->ApplyUserRights();
        for (const char* name : {"TB_Print", "N33", "N34", "N21", "N35", "N12"})
            QVERIFY2(main->Commands().action(QString::fromLatin1(name))->isEnabled(), name);
    }

    void builtInList_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("tool button") << "TB_Print";
        QTest::newRow("print menu") << "N33";
        QTest::newRow("contact menu") << "N21";
    }
    void builtInList() {
        QFETCH(QString, command);
        contacts({QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")});
        showMain();
        main->ADOQ_Contact->setRecNo(2);
        const QString text = run(command);
        for (const char* expected : {"通讯录", "姓名", "性别", "生日", "地址", "邮编", "单位名称", "单位电话", "传真",
                                     "家庭电话", "手机", "Email", "张三", "李四", "王五", "139张三"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("共\\s+1\\s*页"))), qPrintable(text.right(200)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("第\\s+1\\s*页"))));
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QCOMPARE(currentName(), QStringLiteral("李四"));
        QVERIFY(shownTexts().isEmpty());
    }

    void longListHasPageCount() {
        QStringList names;
        for (int i = 1; i <= 60; ++i)
            names << QStringLiteral("人%1").arg(i);
        contacts(names);
        showMain();
        const QString text = run(QStringLiteral("TB_Print"));
        const int pages = text.count(QLatin1Char('\f'));
        QVERIFY(pages >= 2);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("共\\s+%1\\s*页").arg(pages))));
        QVERIFY(text.contains(QStringLiteral("人60")));
    }

    void addressCards_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("print menu") << "N34";
        QTest::newRow("contact menu") << "N35";
    }
    void addressCards() {
        QFETCH(QString, command);
        contacts({QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("丙三"), QStringLiteral("丁四"),
                  QStringLiteral("戊五")});
        showMain();
        main->ADOQ_Contact->setRecNo(3);
        const QString text = run(command);
        QVERIFY(text.contains(QStringLiteral("联系人")));
        QVERIFY(text.contains(QStringLiteral("移动电话")));
        QVERIFY(text.contains(QStringLiteral("日期:")));
        // Across, then down: the first four on one line, the fifth below.
        const QStringList lines = text.split(QLatin1Char('\n'));
        const auto lineOf = [&](const QString& name) {
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].contains(name))
                    return i;
            }
            return -1;
        };
        const int first = lineOf(QStringLiteral("甲一"));
        QVERIFY(first >= 0);
        QCOMPARE(lineOf(QStringLiteral("丁四")), first);
        QVERIFY(lines[first].indexOf(QStringLiteral("甲一")) < lines[first].indexOf(QStringLiteral("乙二")));
        QVERIFY(lines[first].indexOf(QStringLiteral("丙三")) < lines[first].indexOf(QStringLiteral("丁四")));
        QVERIFY(lineOf(QStringLiteral("戊五")) > first);
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 5);
        main->dxM_PrintAddress->first();
        QCOMPARE(main->dxM_PrintAddress->fieldByName(QStringLiteral("Name1"))->asString(), QStringLiteral("甲一"));
        QCOMPARE(main->dxM_PrintAddress->fieldByName(QStringLiteral("Phone1"))->asString(), QStringLiteral("139甲一"));
        QVERIFY(main->dxM_PrintAddress->fieldByName(QStringLiteral("Name2"))->asString().isEmpty());
        QCOMPARE(currentName(), QStringLiteral("丙三"));
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // An empty list leaves no cards of an earlier fill.
    void emptyListEmptiesTheCards() {
        contacts({QStringLiteral("甲一")});
        showMain();
        run(QStringLiteral("N34"));
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 1);
        t->exec("Delete from ContactManInfo");
        main->TB_AllClick();
        const QString text = run(QStringLiteral("N34"));
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 0);
        QVERIFY(!text.contains(QStringLiteral("甲一")));
        QVERIFY(text.contains(QStringLiteral("联系人")));
    }

    // A default template prints; it stays in the report after the mark is gone; other types are never read.
    void defaultTemplateSticks() {
        contacts({QStringLiteral("张三")});
        addTemplate(3, QStringLiteral("别的类型"), listTemplate(QStringLiteral("第三类")), 1);
        addTemplate(1, QStringLiteral("旧"), listTemplate(QStringLiteral("最早的默认")), 1);
        addTemplate(1, QStringLiteral("新"), listTemplate(QStringLiteral("较新的默认")), 1);
        showMain();
        QString text = run(QStringLiteral("TB_Print"));
        QVERIFY(text.contains(QStringLiteral("最早的默认")));
        QVERIFY(!text.contains(QStringLiteral("通讯录")));
        QVERIFY(text.contains(QStringLiteral("张三")));
        t->exec("Update ReportList Set IsDefault=0");
        text = run(QStringLiteral("N21"));
        QVERIFY(text.contains(QStringLiteral("最早的默认")));
        // The selected rows print in the layout the report holds.
        main->dxDBGrid1->view()->selectionModel()->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        text = run(QStringLiteral("N12"));
        QVERIFY(text.contains(QStringLiteral("最早的默认")));
        QVERIFY(!text.contains(QStringLiteral("第三类")));
    }

    void selectedRowsThenTheWholeList() {
        contacts({QStringLiteral("甲一"), QStringLiteral("乙二"), QStringLiteral("丙三"), QStringLiteral("丁四"),
                  QStringLiteral("戊五")});
        showMain();
        QItemSelectionModel* selection = main->dxDBGrid1->view()->selectionModel();
        selection->clearSelection();
        for (int row : {3, 0, 2})
            selection->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(row),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QString text = run(QStringLiteral("N12"));
        QCOMPARE(main->ADOQ_Export->sql(),
                 QStringLiteral("Select * from ContactManInfo Where ContactManID in (4,1,3)"));
        for (const char* name : {"甲一", "丙三", "丁四"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), name);
        QVERIFY(!text.contains(QStringLiteral("乙二")));
        QVERIFY(!text.contains(QStringLiteral("戊五")));
        QCOMPARE(main->ppDBPipeline1->dataSource(), main->DS_Contact);
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
        text = run(QStringLiteral("TB_Print"));
        for (const char* name : {"甲一", "乙二", "丙三", "丁四", "戊五"})
            QVERIFY2(text.contains(QString::fromUtf8(name)), name);
    }

    void noSelectedRowPrintsNothing() {
        contacts({QStringLiteral("甲一")});
        showMain();
        main->dxDBGrid1->view()->selectionModel()->clearSelection();
        QCOMPARE(run(QStringLiteral("N12")), QString());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("请先选择要打印的记录！")});
        QCOMPARE(main->ADOQ_Export->sql(), QStringLiteral("Select * from ContactManInfo"));
        QCOMPARE(main->ppDBPipeline1->dataSource(), main->DS_Contact);
    }

    void failingPrintRestoresThePipeline() {
        contacts({QStringLiteral("甲一")});
        showMain();
        auto* bad = main->ppReport1->band(BandKind::Detail)->add<DBText>();
        bad->setDataField(QStringLiteral("Name"));
        bad->OnGetText = [](CustomText*, QString&) { throw std::runtime_error("打印失败"); };
        main->dxDBGrid1->view()->selectionModel()->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        main->Commands().action(QStringLiteral("N12"))->trigger();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("打印失败")});
        QCOMPARE(main->ppDBPipeline1->dataSource(), main->DS_Contact);
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // A stream the engine refuses ends the command with the error box; the report keeps its layout.
    void refusedDefaultTemplate_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("legacy") << QByteArray("TPF0\x0bTppReport\x00\x01", 15)
                                << QStringLiteral("无法读取报表模板：不是本系统的报表模板。");
        QByteArray damaged = listTemplate(QStringLiteral("x"));
        damaged.chop(damaged.size() / 2);
        QTest::newRow("damaged") << damaged << QString();
    }
    void refusedDefaultTemplate() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        contacts({QStringLiteral("张三")});
        addTemplate(1, QStringLiteral("旧"), content, 1);
        showMain();
        QCOMPARE(run(QStringLiteral("TB_Print")), QString());
        QCOMPARE(shownTexts().size(), 1);
        if (!message.isEmpty())
            QCOMPARE(shownTexts().constFirst(), message);
        QVERIFY(shownTexts().constFirst().startsWith(QStringLiteral("无法读取报表模板")));
        t->exec("Update ReportList Set IsDefault=0");
        QVERIFY(run(QStringLiteral("TB_Print")).contains(QStringLiteral("通讯录")));
    }

    // Through the real preview window, for a person to look at.
    void previewWindow() {
        contacts({QStringLiteral("张三"), QStringLiteral("李四")});
        t->exec("Update ContactManInfo Set Address='北京市海淀区中关村大街二十七号中关村大厦十八层一八零八室' "
                "Where Name='张三'");
        showMain();
        PrintPreviewRegistration registration;
        int seen = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (auto* w = qobject_cast<TrbPrintPreview*>(QApplication::activeModalWidget())) {
                QTest::qWait(300);
                shoot(w, QStringLiteral("print-") + QString::number(seen));
                ++seen;
                w->close();
            }
        });
        timer.start(50);
        main->Commands().action(QStringLiteral("TB_Print"))->trigger();
        main->Commands().action(QStringLiteral("N34"))->trigger();
        QCOMPARE(seen, 2);
        QCOMPARE(QDir(pdfDir->path()).entryList({QStringLiteral("*.pdf")}).size(), 2);
    }
};

QTEST_MAIN(TestMainPrint)
#include "TestMainPrint.moc"
