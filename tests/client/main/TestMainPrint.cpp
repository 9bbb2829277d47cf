/*
 * Drives the main window's print commands against a fixture database and checks the PDFs their
 * previews leave in a temporary folder. init sets VM_REPORT_PDF to a fresh folder and builds a
 * MainWindowFixture. run triggers a command and looks for the next file in the series
 * preview-1.pdf, preview-2.pdf and so on. pdfWords reads word boxes with pdftotext, and
 * wordsByField maps each box onto the detail band's text components to check that printed text
 * stays inside its column. The tests cover the built-in list and card layouts, printing selected
 * rows, stored default templates, failing prints that must put the data pipeline back, and preview
 * windows driven by timers.
 */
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
#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PdfText.h"
#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <stdexcept>

using namespace client;
using namespace vm::report;
using vm::test::pdfText;
using vm::test::shownTexts;

namespace {

// The list's layout with the title replaced, as a template stream.
QByteArray listTemplate(const QString& title) {
    // Builds the built-in contact list into a fresh report and gives its header label ppLabel1 a
    // new caption, so a printed title shows which stored template was used.
    Report report;
    BuildContactListLayout(report);
    static_cast<Label*>(report.band(BandKind::Header)->findComponent(QStringLiteral("ppLabel1")))->setCaption(title);
    // The saved stream becomes the ReportContent of a ReportList row in the template tests.
    return ReportTemplate::save(report);
}

// A word of a PDF's text layer with its box in millimetres from the page's top left corner.
struct PdfWord {
    // The page is zero-based, and callers add 1 when they report it.
    int page = 0;
    QString text;
    // Box in millimetres, so it can be compared directly with report geometry divided by 1000.
    QRectF box;
};

// The words as pdftotext places them: from the glyphs' positions and advances, so a word cut off on the page by
// clipping still shows its whole width here.
QList<PdfWord> pdfWords(const QString& path) {
    QProcess p;
    // "-bbox-layout" writes XHTML in which each word carries xMin, yMin, xMax and yMax in points,
    // and "-" sends it to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), path, QStringLiteral("-")});
    // The wait is capped at 30 seconds, and whatever output has arrived by then is parsed.
    p.waitForFinished(30000);
    QXmlStreamReader xml(p.readAllStandardOutput());
    QList<PdfWord> words;
    // The counter starts at -1 so that the first page element makes it 0.
    int page = -1;
    // Millimetres per point, about 0.3528, so a word at xMin 72 comes out at 25.4 mm.
    const double mm = 25.4 / 72;
    while (!xml.atEnd()) {
        // Only start elements matter, and page and word are the only names used.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const QXmlStreamAttributes a = xml.attributes();
            const auto at = [&](const char* name) { return a.value(QLatin1String(name)).toDouble() * mm; };
            PdfWord word;
            word.page = page;
            word.box = QRectF(QPointF(at("xMin"), at("yMin")), QPointF(at("xMax"), at("yMax")));
            // readElementText consumes the word's text and its end element, so the loop continues
            // after the word.
            word.text = xml.readElementText();
            words << word;
        }
    }
    return words;
}

// The words printed in the detail rows of a report by the text component each starts in (its data field, or its name
// for a label); a word that reaches past that component's right edge, or starts in none, goes to the problems. A
// field that wraps with AutoSize may reach 0.3 of a blank past its edge.
QMultiHash<QString, QString> wordsByField(const QString& pdf, Report& report, QStringList& problems) {
    // A text component's extent in millimetres. Left and right include the page's left margin,
    // while top and bottom are measured from the top of the band.
    struct Field {
        QString name;
        // slack is how far past the right edge a word may reach before it is reported.
        double left, right, top, bottom, slack;
    };
    QList<Field> fields;
    Band* detail = report.band(BandKind::Detail);
    for (int i = 0; i < detail->componentCount(); ++i) {
        // Only text components count, so lines, shapes and images in the band are left out.
        auto* text = dynamic_cast<CustomText*>(detail->component(i));
        if (!text)
            continue;
        auto* db = dynamic_cast<DBText*>(text);
        const double left = (report.marginLeft() + text->left()) / 1000.0;
        // A data-bound text is keyed by its field, e.g. "Phone1", and a plain label by its name,
        // e.g. "ppLabel2". Word-wrapping autosized text gets 0.5 mm of slack and everything else
        // 0.05 mm.
        fields.append({db ? db->dataField() : text->name(), left, left + text->width() / 1000.0, text->top() / 1000.0,
                       (text->top() + text->height()) / 1000.0, text->wordWrap() && text->autoSize() ? 0.5 : 0.05});
    }
    const double pitch = report.columnWidth() / 1000.0;
    const double row = detail->height() / 1000.0;
    const double top = (report.marginTop() + report.band(BandKind::Header)->height()) / 1000.0;
    const double bottom =
        (report.pageHeight() - report.marginBottom() - report.band(BandKind::Footer)->height()) / 1000.0;
    QMultiHash<QString, QString> found;
    for (const PdfWord& word : pdfWords(pdf)) {
        if (word.box.top() < top || word.box.bottom() > bottom)
            continue;
        const QString where = QStringLiteral("\"%1\" on page %2 at %3..%4 mm")
                                  .arg(word.text)
                                  .arg(word.page + 1)
                                  .arg(word.box.left(), 0, 'f', 3)
                                  .arg(word.box.right(), 0, 'f', 3);
        // Bands follow one another at their fixed height; across the page in columns for the cards.
        const double inRow = std::fmod(word.box.center().y() - top, row);
        // The 0.05 mm added lets a word that starts just before a column's edge count in that
        // column, e.g. margin 10, pitch 50 and left 64.97 give (54.97 + 0.05) / 50 = 1.1, which is
        // column 1.
        const int column = pitch > 0 ? int((word.box.left() - report.marginLeft() / 1000.0 + 0.05) / pitch) : 0;
        // Shifting by whole columns maps every card column onto the first one, where the fields'
        // bounds were measured.
        const double x = word.box.left() - column * pitch;
        const Field* in = nullptr;
        for (const Field& f : fields) {
            // The tolerance is 0.5 mm above and below, and 0.05 mm to the left. When fields
            // overlap, the one whose left edge is furthest right wins, which is the field nearest
            // the word's start.
            if (inRow >= f.top - 0.5 && inRow <= f.bottom + 0.5 && x >= f.left - 0.05 && x < f.right &&
                (!in || f.left > in->left))
                in = &f;
        }
        if (!in) {
            problems << QStringLiteral("outside every field: ") + where;
            continue;
        }
        if (word.box.right() - column * pitch > in->right + in->slack)
            problems << QStringLiteral("past the edge of %1 at %2 mm: ").arg(in->name).arg(in->right + column * pitch) +
                            where;
        found.insert(in->name, word.text);
    }
    return found;
}

} // namespace

class TestMainPrint : public QObject {
    Q_OBJECT
private:
    // A fresh fixture is built in init and destroyed in cleanup, so every test starts from its own
    // database.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    std::unique_ptr<QTemporaryDir> pdfDir;
    // Set by showMain and cleared in cleanup before the fixture is destroyed.
    TFm_Main* main = nullptr;
    // Counts the PDFs found so far, and run looks for number printed + 1 next.
    int printed = 0;

    void showMain() {
        // The window comes from the fixture, and TB_AllClick then runs before any test selects or
        // prints.
        main = t->showMain(false);
        main->TB_AllClick();
    }
    void contacts(const QStringList& names) {
        for (const QString& name : names)
            t->exec("Insert into ContactManInfo (Name, MobilePhone, GroupID) values (?, ?, 1)",
                    {name, QStringLiteral("139") + name});
    }
    void addTemplate(int type, const QString& name, const QByteArray& content, int isDefault) {
        // ReportTypeID 1 is used for the list templates, and 3 stands for a type the list must
        // never load.
        t->exec("Insert into ReportList (ReportTypeID, ReportName, IsDefault, ReportContent) values (?, ?, ?, ?)",
                {type, name, isDefault, content});
    }
    // Runs the command and returns the text of the PDF its preview wrote; empty when nothing printed.
    QString run(const QString& command) {
        // Commands are found by object name, and the PDF is checked as soon as trigger returns.
        main->Commands().action(command)->trigger();
        const QString path = pdfDir->filePath(QStringLiteral("preview-%1.pdf").arg(printed + 1));
        // When no file exists, the counter is left alone, so the next run looks for the same
        // number again.
        if (!QFileInfo::exists(path))
            return {};
        ++printed;
        return pdfText(path);
    }
    // Name of the record the contact dataset is positioned on, which lets the tests check that
    // printing does not move it.
    QString currentName() const { return main->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->asString(); }

private Q_SLOTS:
    void initTestCase() {
        vm::setUpChineseUi();
        // The whole test case is skipped when pdftotext is missing, because the word-box checks
        // run it as a process.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed (scripts/setup installs poppler-utils)");
    }
    void init() {
        // A new folder for each test makes the first PDF of every test preview-1.pdf.
        pdfDir = std::make_unique<QTemporaryDir>();
        // The variable is set before the fixture builds the window.
        qputenv("VM_REPORT_PDF", pdfDir->path().toUtf8());
        printed = 0;
        // The fixture creates group 1, named "A", which is the GroupID the inserts use.
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions().group(1, QStringLiteral("A")));
    }
    void cleanup() {
        // Teardown runs in reverse: the window pointer, the fixture, the variable, and finally the
        // folder with its PDFs.
        main = nullptr;
        t.reset();
        qunsetenv("VM_REPORT_PDF");
        pdfDir.reset();
    }

    void commandsEnabledForEveryUser_data() { vm::test::MainWindowFixture::addEditRightRows(); }
    void commandsEnabledForEveryUser() {
        QFETCH(int, editRight);
        showMain();
        // The six print commands are checked against every edit right, and the empty second list
        // names no command that must follow it.
        QVERIFY(t->commandsFollowTheRight(editRight, {"TB_Print", "N33", "N34", "N21", "N35", "N12"}, {}));
    }

    // Three routes to the same built-in list layout.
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
        // pdftotext may put blanks around the number, so "共 1 页" is matched with \s, and the tail
        // of the text is shown on failure.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("共\\s+1\\s*页"))), qPrintable(text.right(200)));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("第\\s+1\\s*页"))));
        // pdftotext ends each page with a form feed, so one form feed means one page.
        QCOMPARE(text.count(QLatin1Char('\f')), 1);
        QCOMPARE(currentName(), QStringLiteral("李四"));
        // A successful print shows no message box.
        QVERIFY(shownTexts().isEmpty());
    }

    // Sixty rows are more than one page holds. The printed total must equal the number of form
    // feeds, and the last row must be printed.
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
        // Returns the index of the first text line that contains the name, or -1.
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
        // The card dataset holds one record per contact, each with the contact in Name1 and Phone1
        // and Name2 left empty.
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 5);
        main->dxM_PrintAddress->first();
        QCOMPARE(main->dxM_PrintAddress->fieldByName(QStringLiteral("Name1"))->asString(), QStringLiteral("甲一"));
        QCOMPARE(main->dxM_PrintAddress->fieldByName(QStringLiteral("Phone1"))->asString(), QStringLiteral("139甲一"));
        QVERIFY(main->dxM_PrintAddress->fieldByName(QStringLiteral("Name2"))->asString().isEmpty());
        QCOMPARE(currentName(), QStringLiteral("丙三"));
        // The contact dataset's controls must be enabled again after printing.
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // What the columns are drawn for prints inside them, as the glyphs stand on the page: 12- and 13-character
    // numbers in the three telephone columns, which hold 11 or 12 at 9 points, print whole in a smaller font, 30-
    // character mail addresses and long addresses wrap and shrink within their own column; numbers, a mail address,
    // an address and a company name that fit their column at 9 points print there on one line at that size.
    void listFieldsHoldTheirText() {
        // One contact's values, in the order the insert binds them.
        struct Row {
            const char *name, *corpPhone, *fax, *home, *mobile, *email, *address, *corp;
        };
        const char* longAddress = "四川省成都市武侯区人民南路四段27号科技大厦18层1808室（地铁站东南出口步行五分钟）";
        const char* longCorp = "成都华信科技股份有限公司成都分公司第一销售部";
        // The first three rows hold values too long for their columns, and the fourth, 张三, holds
        // values that fit.
        const Row rows[] = {
            {"王建国", "028-24614803", "028-86143172", "020-38619723", "0755-26123456",
             "wang.jianguo.sales@example.net", longAddress, longCorp},
            {"欧阳娜", "0755-26123459", "0571-88123457", "0755-26123458", "13912345678",
             "ouyangna.marketing@example.org", longAddress, longCorp},
            {"Li Wei", "021-64381234", "010-6234567", "021-6438123", "186-1234-5678", "li.wei.procurement@example.com",
             longAddress, longCorp},
            {"张三", "010-62345678", "010-6234567", "010-6234568", "13800138000", "whz565@example.net",
             "北京市海淀区中关村大街27号", "北京华信科技有限公司"},
        };
        // Sex, birthday and postcode are the same for every row, so the postcode can serve as the
        // 9-point reference.
        for (const Row& r : rows)
            t->exec("Insert into ContactManInfo (Name, Sex, BirthDay, ZipCode, CorpPhone, FaxNum, PersonPhone, "
                    "MobilePhone, EMail, Address, CorpName, GroupID) values (?, 1, '1975-03-08 00:00:00', '610041', ?, "
                    "?, ?, ?, ?, ?, ?, 1)",
                    {QString::fromUtf8(r.name), QString::fromLatin1(r.corpPhone), QString::fromLatin1(r.fax),
                     QString::fromLatin1(r.home), QString::fromLatin1(r.mobile), QString::fromLatin1(r.email),
                     QString::fromUtf8(r.address), QString::fromUtf8(r.corp)});
        showMain();
        QVERIFY(!run(QStringLiteral("TB_Print")).isEmpty());
        const QString pdf = pdfDir->filePath(QStringLiteral("preview-%1.pdf").arg(printed));
        QStringList problems;
        // ppReport1 is the list report, whose detail band sets the fields' bounds.
        const QMultiHash<QString, QString> words = wordsByField(pdf, *main->ppReport1, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        for (const Row& r : rows) {
            // pdftotext splits on blanks, so "Li Wei" is checked as "Li" and "Wei".
            for (const QString& name : QString::fromUtf8(r.name).split(QLatin1Char(' ')))
                QVERIFY2(words.values(QStringLiteral("Name")).contains(name), qPrintable(name));
            const QPair<const char*, const char*> fields[] = {{"CorpPhone", r.corpPhone}, {"FaxNum", r.fax},
                                                              {"PersonPhone", r.home},    {"MobilePhone", r.mobile},
                                                              {"ZipCode", "610041"},      {"BirthDay", "1975-03-08"}};
            // Each value must appear whole, as a single word inside its own field.
            for (const auto& [field, value] : fields)
                QVERIFY2(words.values(QString::fromLatin1(field)).contains(QString::fromLatin1(value)), value);
        }
        // The wrapped fields print all of their text.
        const QString mail = QStringList(words.values(QStringLiteral("EMail"))).join(QString());
        for (const Row& r : rows)
            QVERIFY2(mail.contains(QString::fromLatin1(r.email).left(8)), r.email);
        QVERIFY(
            QStringList(words.values(QStringLiteral("Address"))).join(QString()).contains(QStringLiteral("1808室")));
        // The short ones: one word each, as high as the 9-point postcode beside them.
        const QList<PdfWord> all = pdfWords(pdf);
        // Returns the first word with exactly this text, or a PdfWord whose box is empty when
        // there is none.
        const auto wordOf = [&](const QString& text) {
            for (const PdfWord& w : all) {
                if (w.text == text)
                    return w;
            }
            return PdfWord();
        };
        const auto heightOf = [&](const QString& text) { return wordOf(text).box.height(); };
        // The postcode's box height stands for 9 points, and more than 3 mm rules out a missing
        // word.
        const double nine = heightOf(QStringLiteral("610041"));
        QVERIFY(nine > 3);
        const Row& fits = rows[3];
        const QPair<const char*, const char*> oneLine[] = {
            {"EMail", fits.email}, {"Address", fits.address}, {"CorpName", fits.corp}};
        for (const auto& [field, value] : oneLine) {
            const QString text = QString::fromUtf8(value);
            QVERIFY2(words.values(QString::fromLatin1(field)).contains(text), value);
            // 0.05 mm is the tolerance for "the same size".
            QVERIFY2(qAbs(heightOf(text) - nine) < 0.05, value);
        }
        // A number too wide for its column prints in the largest font, in steps of 0.75 point, that holds it; one that
        // fits keeps 9 points.
        const auto columnWidth = [&](const QString& field) {
            Band* detail = main->ppReport1->band(BandKind::Detail);
            for (int i = 0; i < detail->componentCount(); ++i) {
                auto* db = dynamic_cast<DBText*>(detail->component(i));
                if (db && db->dataField() == field)
                    return db->width() / 1000.0;
            }
            return 0.0;
        };
        for (const Row& r : rows) {
            const QPair<const char*, const char*> phones[] = {
                {"CorpPhone", r.corpPhone}, {"FaxNum", r.fax}, {"PersonPhone", r.home}};
            for (const auto& [field, value] : phones) {
                const PdfWord word = wordOf(QString::fromLatin1(value));
                // The word's height is scaled to points, e.g. with nine = 4.0 mm a 3.5 mm word is
                // 7.875 points.
                const double points = 9 * word.box.height() / nine;
                if (&r == &fits) {
                    QVERIFY2(qAbs(points - 9) < 0.05, value);
                } else if (points < 8.95) {
                    const double larger = word.box.width() * (points + 0.75) / points;
                    QVERIFY2(larger > columnWidth(QString::fromLatin1(field)), value);
                }
            }
        }
    }

    // The same for the cards: long names, Latin or Chinese, a telephone number with an extension, and a name and a
    // number wider than their field, which print whole in a smaller font; what fits prints at 9 points.
    void cardFieldsHoldTheirText() {
        // Names and numbers are paired by index, and the last of each is too wide for its field.
        const QStringList names{QStringLiteral("Alexander Montgomery-Smith"), QStringLiteral("欧阳司马上官建国文志"),
                                QStringLiteral("张三"), QStringLiteral("Maximilian Alexander von Hohenberg-Sayn")};
        const QStringList phones{QStringLiteral("0755-26123456-8021"), QStringLiteral("13912345678"),
                                 QStringLiteral("028-24614803"), QStringLiteral("0086-755-26123456-8021")};
        for (int i = 0; i < names.size(); ++i)
            t->exec("Insert into ContactManInfo (Name, MobilePhone, GroupID) values (?, ?, 1)", {names[i], phones[i]});
        showMain();
        // N34 prints the cards through ppReport2.
        QVERIFY(!run(QStringLiteral("N34")).isEmpty());
        QStringList problems;
        const QString pdf = pdfDir->filePath(QStringLiteral("preview-%1.pdf").arg(printed));
        const QMultiHash<QString, QString> words = wordsByField(pdf, *main->ppReport2, problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        for (const QString& name : names) {
            for (const QString& word : name.split(QLatin1Char(' ')))
                QVERIFY2(words.values(QStringLiteral("Name1")).contains(word), qPrintable(word));
        }
        for (const QString& phone : phones)
            QVERIFY2(words.values(QStringLiteral("Phone1")).contains(phone), qPrintable(phone));
        // ppLabel2 prints once per card, so four contacts give four words.
        QCOMPARE(words.values(QStringLiteral("ppLabel2")).size(), names.size());
        // The height of the "移动电话" label is the 9-point reference, phones[1] must match it, and
        // phones[3] must be smaller.
        double nine = 0, fits = 0, shrunk = 0;
        for (const PdfWord& w : pdfWords(pdf)) {
            if (w.text == QStringLiteral("移动电话"))
                nine = w.box.height();
            if (w.text == phones[1])
                fits = w.box.height();
            if (w.text == phones[3])
                shrunk = w.box.height();
        }
        QVERIFY(nine > 3);
        QVERIFY(qAbs(fits - nine) < 0.05);
        QVERIFY(shrunk > 0 && shrunk < nine - 0.05);
    }

    // An empty list leaves no cards of an earlier fill.
    void emptyListEmptiesTheCards() {
        contacts({QStringLiteral("甲一")});
        showMain();
        // The first print fills the card dataset with one record.
        run(QStringLiteral("N34"));
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 1);
        t->exec("Delete from ContactManInfo");
        // TB_AllClick reloads the now empty list before the second print.
        main->TB_AllClick();
        const QString text = run(QStringLiteral("N34"));
        QCOMPARE(main->dxM_PrintAddress->recordCount(), 0);
        QVERIFY(!text.contains(QStringLiteral("甲一")));
        // The page still prints its fixed text with no cards on it.
        QVERIFY(text.contains(QStringLiteral("联系人")));
    }

    // A default template prints; it stays in the report after the mark is gone; other types are never read.
    void defaultTemplateSticks() {
        contacts({QStringLiteral("张三")});
        // A default of type 3 must be ignored. Both type 1 rows are marked default, and the test
        // expects the one inserted first to be used.
        addTemplate(3, QStringLiteral("别的类型"), listTemplate(QStringLiteral("第三类")), 1);
        addTemplate(1, QStringLiteral("旧"), listTemplate(QStringLiteral("最早的默认")), 1);
        addTemplate(1, QStringLiteral("新"), listTemplate(QStringLiteral("较新的默认")), 1);
        showMain();
        QString text = run(QStringLiteral("TB_Print"));
        QVERIFY(text.contains(QStringLiteral("最早的默认")));
        // The built-in title must be gone from the print.
        QVERIFY(!text.contains(QStringLiteral("通讯录")));
        QVERIFY(text.contains(QStringLiteral("张三")));
        // After the default marks are cleared, the next print still uses the template already
        // loaded into the report.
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
        // Rows are selected out of order, and the query lists their IDs in selection order. Source
        // row 3 is ID 4 in this data.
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
        // After printing the selection, the pipeline is back on the contact data source and the
        // full list prints all five rows.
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
        // With nothing selected, no PDF is written, one message is shown, and the export query
        // keeps its base form.
        QCOMPARE(run(QStringLiteral("N12")), QString());
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("请先选择要打印的记录！")});
        QCOMPARE(main->ADOQ_Export->sql(), QStringLiteral("Select * from ContactManInfo"));
        QCOMPARE(main->ppDBPipeline1->dataSource(), main->DS_Contact);
    }

    void failingPrintRestoresThePipeline() {
        contacts({QStringLiteral("甲一")});
        showMain();
        // An extra field whose text callback throws makes the print fail partway through.
        auto* bad = main->ppReport1->band(BandKind::Detail)->add<DBText>();
        bad->setDataField(QStringLiteral("Name"));
        bad->OnGetText = [](CustomText*, QString&) { throw std::runtime_error("打印失败"); };
        main->dxDBGrid1->view()->selectionModel()->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // trigger is called directly because no PDF is expected.
        main->Commands().action(QStringLiteral("N12"))->trigger();
        // The exception's message is what the user sees, and the pipeline and controls must still
        // be restored afterwards.
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("打印失败")});
        QCOMPARE(main->ppDBPipeline1->dataSource(), main->DS_Contact);
        QVERIFY(!main->ADOQ_Contact->controlsDisabled());
    }

    // A stream the engine refuses ends the command with the error box; the report keeps its layout.
    void refusedDefaultTemplate_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The length is given explicitly so that the embedded zero bytes stay in the array.
        QTest::newRow("legacy") << QByteArray("TPF0\x0bTppReport\x00\x01", 15)
                                << QStringLiteral("无法读取报表模板：不是本系统的报表模板。");
        QByteArray damaged = listTemplate(QStringLiteral("x"));
        // Half of a valid stream is cut off. The message column is left empty, so only the
        // message's prefix is checked.
        damaged.chop(damaged.size() / 2);
        QTest::newRow("damaged") << damaged << QString();
    }
    void refusedDefaultTemplate() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        contacts({QStringLiteral("张三")});
        addTemplate(1, QStringLiteral("旧"), content, 1);
        showMain();
        // Nothing prints, and exactly one error box opens.
        QCOMPARE(run(QStringLiteral("TB_Print")), QString());
        QCOMPARE(shownTexts().size(), 1);
        if (!message.isEmpty())
            QCOMPARE(shownTexts().constFirst(), message);
        QVERIFY(shownTexts().constFirst().startsWith(QStringLiteral("无法读取报表模板")));
        // Once the mark is cleared, the built-in layout with its "通讯录" title prints again.
        t->exec("Update ReportList Set IsDefault=0");
        QVERIFY(run(QStringLiteral("TB_Print")).contains(QStringLiteral("通讯录")));
    }

    // Each preview of a report printed again, or after another, lays its pages out to the end; it is closed once
    // idle, and shut after ten seconds of work, which fails the test.
    void everyPreviewFinishesItsLayout_data() {
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("list twice") << QStringList{"TB_Print", "TB_Print"};
        QTest::newRow("list, cards, list") << QStringList{"TB_Print", "N34", "N21"};
        QTest::newRow("cards twice") << QStringList{"N34", "N34"};
        QTest::newRow("selected rows, then the list") << QStringList{"N12", "TB_Print", "N12"};
    }
    void everyPreviewFinishesItsLayout() {
        QFETCH(QStringList, commands);
        QStringList names;
        // 120 rows give each preview several pages to lay out.
        for (int i = 1; i <= 120; ++i)
            names << QStringLiteral("人%1").arg(i);
        contacts(names);
        showMain();
        // A selected row gives N12 something to print.
        main->dxDBGrid1->view()->selectionModel()->select(main->dxDBGrid1->gridModel()->indexOfSourceRow(0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The registration object lives for the whole test, and the timer below finds the previews
        // as modal windows.
        PrintPreviewRegistration registration;
        QStringList previews;
        QElapsedTimer shown;
        QPointer<TrbPrintPreview> current;
        QTimer timer;
        // Polls every 20 ms while trigger is inside the modal preview. A newly seen preview
        // restarts the clock, a finished one records its page count and is closed with
        // ToolButton5, and one still busy after 10 seconds is recorded as stuck and hidden.
        connect(&timer, &QTimer::timeout, this, [&] {
            auto* w = qobject_cast<TrbPrintPreview*>(QApplication::activeModalWidget());
            if (!w)
                return;
            if (w != current) {
                current = w;
                shown.start();
            }
            if (!w->ppViewer1->busy() && w->ppViewer1->pageCount() > 0) {
                previews << QStringLiteral("%1 pages").arg(w->ppViewer1->pageCount());
                QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
            } else if (shown.elapsed() > 10000) {
                previews << QStringLiteral("stuck: ") + w->ppViewer1->statusText();
                w->hide();
            }
        });
        timer.start(20);
        // The test expects each trigger to return only after its preview closes, so the previews
        // are recorded in command order.
        for (const QString& command : commands)
            main->Commands().action(command)->trigger();
        // There must be one entry per command, and none of them stuck.
        QCOMPARE(previews.size(), commands.size());
        for (const QString& preview : previews)
            QVERIFY2(!preview.startsWith(QStringLiteral("stuck")), qPrintable(preview));
    }

    // Through the real preview window, for a person to look at.
    void previewWindow() {
        contacts({QStringLiteral("张三"), QStringLiteral("李四")});
        // A long address makes the screenshot show wrapping.
        t->exec("Update ContactManInfo Set Address='北京市海淀区中关村大街二十七号中关村大厦十八层一八零八室' "
                "Where Name='张三'");
        showMain();
        PrintPreviewRegistration registration;
        int seen = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&] {
            if (auto* w = qobject_cast<TrbPrintPreview*>(QApplication::activeModalWidget())) {
                // The 300 ms wait lets the preview draw before it is captured as print-0, print-1
                // and so on.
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
        // Both prints wrote their PDFs to the folder.
        QCOMPARE(QDir(pdfDir->path()).entryList({QStringLiteral("*.pdf")}).size(), 2);
    }
};

// QTEST_MAIN supplies main(), and the moc include is needed for the Q_OBJECT class defined in this
// file.
QTEST_MAIN(TestMainPrint)
#include "TestMainPrint.moc"
