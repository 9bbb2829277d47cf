/*
 * Tests the address-book export wizard TFm_ExportAddress. Every test gets a fresh Fixture holding
 * four contacts, drives the wizard's two pages by clicks or through runWizard, then reads the
 * written .xls back with sheetText or XlsReader and compares cells. Dialogs run scripted: their
 * texts are recorded instead of shown, and answers are queued with pushAnswer. The cases cover
 * target-path completion, default and chosen columns, custom captions, an export set, refusals and
 * failures, and a round trip through the import dialog TFm_MapField.
 */
#include "client/exchange/U_ExportAddress.h"
#include "client/exchange/U_MapField.h"
#include "platform/data/MemData.h"
#include "platform/office/XlsReader.h"
#include "platform/ui/ButtonEdit.h"
#include "tests/client/exchange/ExchangeFixture.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QtEndian>

using namespace client;
using exchange_test::Fixture;
using exchange_test::Table;

namespace {

// Passes the main list, then the set whose rows are written (the main list unless another is
// given), then the custom captions, in the order ExportSources takes them.
ExportSources sourcesOf(Fixture& f, vm::Dataset* exportSet = nullptr) {
    return {&f.contact, exportSet ? exportSet : &f.contact, &f.customField};
}

// Every cell of the first sheet, rows joined by "|", cells by ",".
QString sheetText(const QString& path) {
    vm::XlsReader reader;
    // An unreadable file comes back as "error: ..." text, so the comparison fails and shows the
    // reader's reason.
    if (!reader.open(path))
        return QStringLiteral("error: ") + reader.errorString();
    QStringList rows;
    // Every row gets columnCount() cells, so a contact with few fields yields trailing empty
    // cells, as in ",,,,," in the defaults test.
    for (int r = 0; r < reader.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < reader.columnCount(); ++c)
            cells << reader.text(r, c);
        rows << cells.join(QLatin1Char(','));
    }
    return rows.join(QLatin1Char('|'));
}

} // namespace

// Each test builds its own Fixture in init and drops it in cleanup, so no rows, files or recorded
// dialogs carry over between tests.
class TestExcelExport : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> f;

    // The first contact fills every default column and uses a zip code and phone with leading
    // zeros. The others vary the sex code (2, 0, none), the group (1 or 2) and the birthday (with
    // a time, or none).
    void addContacts() {
        QVERIFY(f->fx.exec(QStringLiteral(
            "insert into ContactManInfo (Name, Sex, Address, CorpName, CorpPhone2, MobilePhone, EMail, ZipCode, "
            "GroupID, Remark2, BirthDay) values ('张三', 1, '北京', '甲公司', '010-1', '013800138000', 'zs@x.cn', "
            "'010020', 1, '老同学', '1990-05-06 00:00:00');"
            "insert into ContactManInfo (Name, Sex, GroupID, BirthDay) values ('李四', 2, 2, '1991-01-02 08:30:00');"
            "insert into ContactManInfo (Name, Sex, GroupID) values ('王五', 0, 1);"
            "insert into ContactManInfo (Name, GroupID) values ('赵六', 2)")));
        // The rows went in through SQL rather than the dataset, so contact is reopened to see
        // them.
        f->contact.close();
        f->contact.open();
    }

    // Runs the wizard to its end with the name typed and the checks given (empty: the defaults).
    bool runWizard(TFm_ExportAddress& w, const QString& name, const QList<int>& checked = {}) {
        w.show();
        // The name must be set before "下一步" is clicked; with an empty name the wizard stays on its
        // first page.
        w.MyButtonEdit1->setText(name);
        QTest::mouseClick(w.BtnNextStep, Qt::LeftButton);
        // BtnSelectNone clears the defaults first, so only the given items end up checked. Numbers
        // are 1-based list positions, so {1, 17} checks items 0 and 16.
        if (!checked.isEmpty()) {
            QTest::mouseClick(w.BtnSelectNone, Qt::LeftButton);
            for (int k : checked)
                w.ListView1->item(k - 1)->setCheckState(Qt::Checked);
        }
        // The finishing step is called directly instead of clicking "完成", so its bool result
        // (whether a file was written) reaches the test.
        return w.ExportToExcel();
    }

private Q_SLOTS:
    // Scripted mode makes every message box record its text and kind instead of waiting for a
    // user.
    void initTestCase() { vm::Dialogs::setScripted(true); }
    void init() {
        f = std::make_unique<Fixture>();
        QVERIFY2(f->start(), qPrintable(f->fx.error()));
        addContacts();
    }
    void cleanup() { f.reset(); }

    void sexTexts() {
        QCOMPARE(SexTextFromCode(QStringLiteral("1")), QStringLiteral("男"));
        QCOMPARE(SexTextFromCode(QStringLiteral("2")), QStringLiteral("女"));
        // Any code other than "1" reads as female, "0" included; only an empty code gives an empty
        // text.
        QCOMPARE(SexTextFromCode(QStringLiteral("0")), QStringLiteral("女"));
        QCOMPARE(SexTextFromCode(QString()), QString());
    }

    // A bare name goes to the documents folder with ".xls" added, an existing extension is kept in
    // its own case, and an absolute path keeps its folder and gains ".xls".
    void targetPaths_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QTest::newRow("bare name") << QStringLiteral("地址本") << docs + QStringLiteral("/地址本.xls");
        QTest::newRow("with extension") << QStringLiteral("a.XLS") << docs + QStringLiteral("/a.XLS");
        QTest::newRow("folder") << QStringLiteral("/tmp/x/out") << QStringLiteral("/tmp/x/out.xls");
    }
    void targetPaths() {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        QCOMPARE(TFm_ExportAddress::TargetPath(typed), path);
    }

    // Both pages, as a picture each; "上一步" then "下一步" keeps the checks.
    void pages() {
        TFm_ExportAddress w(&f->owner, sourcesOf(*f));
        QCOMPARE(w.windowTitle(), QStringLiteral("导出地址本"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.BtnPriorStep->isVisible());
        QCOMPARE(w.BtnNextStep->text(), QStringLiteral("下一步"));
        shoot(&w, QStringLiteral("excel-export-page1"));
        QTest::mouseClick(w.BtnNextStep, Qt::LeftButton);
        // Clicking next with no name records the prompt and leaves the first page current.
        QCOMPARE(exchange_test::shownTexts(), QStringList({QStringLiteral("请先输入要导出的文件名!")}));
        QCOMPARE(w.Notebook1->currentWidget(), w.FirtStep);
        w.MyButtonEdit1->setText(QStringLiteral("x"));
        QTest::mouseClick(w.BtnNextStep, Qt::LeftButton);
        QCOMPARE(w.Notebook1->currentWidget(), w.SecondStep);
        QVERIFY(w.BtnPriorStep->isVisible());
        QCOMPARE(w.BtnNextStep->text(), QStringLiteral("完成"));
        // The column page lists 38 fields, the same count that allColumns writes as A to AL.
        QCOMPARE(w.ListView1->count(), 38);
        QStringList defaults;
        for (int i = 0; i < w.ListView1->count(); ++i) {
            if (w.ListView1->item(i)->checkState() == Qt::Checked)
                defaults << w.ListView1->item(i)->text();
        }
        QCOMPARE(defaults, QStringList({QStringLiteral("姓名"), QStringLiteral("地址"), QStringLiteral("单位名称"),
                                        QStringLiteral("单位电话2"), QStringLiteral("手机"), QStringLiteral("EMail")}));
        // The second item is checked by hand so the back-and-forward trip below can show the check
        // survives.
        w.ListView1->item(1)->setCheckState(Qt::Checked);
        shoot(&w, QStringLiteral("excel-export-page2"));
        QTest::mouseClick(w.BtnPriorStep, Qt::LeftButton);
        QVERIFY(!w.BtnPriorStep->isVisible());
        QTest::mouseClick(w.BtnNextStep, Qt::LeftButton);
        QCOMPARE(w.ListView1->item(1)->checkState(), Qt::Checked);
        QTest::mouseClick(w.BtnSelectAll, Qt::LeftButton);
        for (int i = 0; i < w.ListView1->count(); ++i)
            QCOMPARE(w.ListView1->item(i)->checkState(), Qt::Checked);
    }

    // The defaults: six columns, texts kept as text (leading zeros), sex as words, the current row kept.
    void defaultsAndSex() {
        // The current row is moved before exporting; the check at the end shows the export walks
        // all rows yet leaves the position at 2.
        f->contact.setRecNo(2);
        const QString path = f->files.filePath(QStringLiteral("out.xls"));
        TFm_ExportAddress w(&f->owner, sourcesOf(*f));
        QVERIFY(runWizard(w, path));
        // Rows appear in insertion order, and the leading zeros of the zip code and phone survive,
        // so they were written as text.
        QCOMPARE(sheetText(path), QStringLiteral("姓名,地址,单位名称,单位电话2,手机,EMail|"
                                                 "张三,北京,甲公司,010-1,013800138000,zs@x.cn|李四,,,,,|王五,,,,,|"
                                                 "赵六,,,,,"));
        QCOMPARE(exchange_test::shownTexts(), QStringList({QStringLiteral("数据已导出到") + path}));
        QVERIFY(!w.isVisible());
        QCOMPARE(f->contact.recNo(), 2);

        TFm_ExportAddress sex(&f->owner, sourcesOf(*f));
        // Items 1, 2, 3, 5, 17 and 18 give the header 姓名,性别,生日,邮编,所在分组,备注. A midnight birthday
        // prints as a date alone, one with a time prints in full, and groups print by name through
        // the lookup.
        QVERIFY(runWizard(sex, path + QStringLiteral("2"), {1, 2, 3, 5, 17, 18}));
        QCOMPARE(sheetText(path + QStringLiteral("2")),
                 QStringLiteral("姓名,性别,生日,邮编,所在分组,备注|张三,男,1990-05-06,010020,家人,老同学|"
                                "李四,女,1991-01-02 08:30:00,,同学,|王五,女,,,家人,|赵六,,,,同学,"));
    }

    // Every column: A to AL with the custom captions in force.
    void allColumns() {
        // Custom captions replace the default names: FieldName1 lands in column index 18 and
        // FieldName20 in 37, the last of the 38 columns.
        QVERIFY(
            f->fx.exec(QStringLiteral("insert into CustomField (FieldName1, FieldName20) values ('微信', '末项')")));
        f->customField.close();
        f->customField.open();
        const QString path = f->files.filePath(QStringLiteral("all.xls"));
        TFm_ExportAddress w(&f->owner, sourcesOf(*f));
        QList<int> all;
        for (int k = 1; k <= 38; ++k)
            all << k;
        QVERIFY(runWizard(w, path, all));
        vm::XlsReader reader;
        QVERIFY(reader.open(path));
        QCOMPARE(reader.columnCount(), 38);
        QCOMPARE(reader.text(0, 18), QStringLiteral("微信"));
        QCOMPARE(reader.text(0, 37), QStringLiteral("末项"));
        // One header row plus the four contacts.
        QCOMPARE(reader.rowCount(), 5);
    }

    // Selected rows: only those, from the export set; an empty list gives the header row only.
    void exportSetAndEmptyList() {
        vm::Dataset selected;
        selected.setConnection(&f->connection);
        selected.setSql(QStringLiteral("Select * from ContactManInfo Where ContactManID in (2,4)"));
        // The export set needs the same GroupName lookup, or the group column would have no names
        // to write.
        selected.addLookupField(QStringLiteral("GroupName"), vm::FieldType::Text, QStringLiteral("GroupID"), &f->group,
                                QStringLiteral("GroupID"), QStringLiteral("GroupName"), 50);
        selected.open();
        const QString path = f->files.filePath(QStringLiteral("sel.xls"));
        TFm_ExportAddress w(&f->owner, sourcesOf(*f, &selected));
        // With FExportMode at 2 the rows come from the export set; only contacts 2 and 4 appear
        // below.
        w.FExportMode = 2;
        QVERIFY(runWizard(w, path, {1, 17}));
        QCOMPARE(sheetText(path), QStringLiteral("姓名,所在分组|李四,同学|赵六,同学"));

        // With every contact deleted, the export still succeeds and writes the header row alone.
        QVERIFY(f->fx.exec(QStringLiteral("delete from ContactManInfo")));
        f->contact.close();
        f->contact.open();
        TFm_ExportAddress empty(&f->owner, sourcesOf(*f));
        QVERIFY(runWizard(empty, path));
        QCOMPARE(sheetText(path), QStringLiteral("姓名,地址,单位名称,单位电话2,手机,EMail"));
    }

    // A typed name that exists is replaced only after Yes; no column checked writes nothing; a failed write
    // closes the wizard and leaves its text for the general error display.
    void refusalsAndFailures() {
        const QString path = f->files.filePath(QStringLiteral("old.xls"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("keep");
        old.close();
        TFm_ExportAddress w(&f->owner, sourcesOf(*f));
        // The overwrite confirmation is answered No: the export returns false, the wizard stays
        // open and the old bytes are untouched.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        QVERIFY(!runWizard(w, path));
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Confirmation);
        QVERIFY(w.isVisible());
        QFile check(path);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("keep"));
        vm::Dialogs::clearShown();
        // After Yes, calling ExportToExcel again, without going back through the pages, replaces
        // the file.
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        QVERIFY(w.ExportToExcel());
        QVERIFY(sheetText(path).startsWith(QStringLiteral("姓名,")));

        vm::Dialogs::clearShown();
        TFm_ExportAddress none(&f->owner, sourcesOf(*f));
        none.show();
        none.MyButtonEdit1->setText(f->files.filePath(QStringLiteral("none.xls")));
        QTest::mouseClick(none.BtnNextStep, Qt::LeftButton);
        // Clearing every check and then finishing records the prompt, keeps the wizard open and
        // creates no file.
        QTest::mouseClick(none.BtnSelectNone, Qt::LeftButton);
        QTest::mouseClick(none.BtnNextStep, Qt::LeftButton);
        QCOMPARE(exchange_test::shownTexts(), QStringList({QStringLiteral("请选择要输出的列")}));
        QVERIFY(none.isVisible());
        QVERIFY(!QFile::exists(f->files.filePath(QStringLiteral("none.xls"))));

        vm::Dialogs::clearShown();
        TFm_ExportAddress bad(&f->owner, sourcesOf(*f));
        // A folder that does not exist makes the write fail. The wizard then hides, Failure()
        // keeps the text, and neither a message box nor LblMsg shows it.
        QVERIFY(!runWizard(bad, QStringLiteral("/nonexistent-dir/x.xls")));
        QVERIFY(!bad.isVisible());
        QVERIFY(!bad.Failure().isEmpty());
        QVERIFY(vm::Dialogs::shown().isEmpty());
        QVERIFY(!bad.LblMsg->isVisible());
    }

    // What the export writes, the import reads back into the same fields.
    void exportThenImport() {
        const QString path = f->files.filePath(QStringLiteral("round.xls"));
        TFm_ExportAddress w(&f->owner, sourcesOf(*f));
        // The chosen columns are written under their captions, and the import matches headers by
        // caption, so each column maps back to its field. Sex words turn back into codes, so the
        // third contact's code 0, exported as 女, returns as 2.
        QVERIFY(runWizard(w, path, {1, 2, 5, 6, 12, 13, 17}));
        // Rows are deleted through SQL and the dataset is not reopened here; the import's reload
        // callback does that.
        QVERIFY(f->fx.exec(QStringLiteral("delete from ContactManInfo")));
        TFm_MapField map(&f->owner, {&f->contact, &f->group, &f->customField, [this] { f->reopen(); }});
        map.LoadExcelColumns(path);
        QVERIFY(map.ImportRows());
        QCOMPARE(f->fx.dump(QStringLiteral("select Name, Sex, ZipCode, CorpName, MobilePhone, Email, GroupID from "
                                           "ContactManInfo order by ContactManID")),
                 QStringLiteral("张三:1:010020:甲公司:013800138000:zs@x.cn:1|李四:2:<null>:<null>:<null>:<null>:2|"
                                "王五:2:<null>:<null>:<null>:<null>:1|赵六:<null>:<null>:<null>:<null>:<null>:2"));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn, each one framed by init
// and cleanup.
QTEST_MAIN(TestExcelExport)
#include "TestExcelExport.moc"
