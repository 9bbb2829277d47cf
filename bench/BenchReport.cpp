// Laying out 10,000 sample contacts as a list report and writing it as PDF, beside the sqlite3 shell reading the same
// rows. Run by hand: build/bench/BenchReport [copy of the PDF]
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"
#include "platform/report/Devices.h"
#include "platform/report/Generator.h"
#include "platform/report/Report.h"
#include "platform/ui/ChineseUi.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace vm::report;

namespace {

constexpr int Rows = 10000;

double sqliteShellMs(const QString& db, const QString& sql) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), {db, sql});
    if (!shell.waitForFinished(120000) || shell.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

// A list like the client's: one contact a line, the address and company wrapping (and shrinking) in their columns.
void buildList(Report& report) {
    report.setPaperName(QStringLiteral("信纸"));
    report.setPaperSize(215900, 279401);
    report.setOrientation(Orientation::Landscape);
    report.setMargins(6350, 6350, 6350, 6350);
    auto* title = report.addBand(BandKind::Header, 18785)->add<Label>();
    QFont big(QStringLiteral("宋体"));
    big.setPointSizeF(18);
    big.setBold(true);
    title->setFont(big);
    title->setCaption(QStringLiteral("通讯录"));
    title->setBounds(120000, 2000, 30000, 8000);
    Band* detail = report.addBand(BandKind::Detail, 5027);
    struct Column {
        const char* field;
        double left;
        double width;
        bool wrap;
    };
    const Column columns[] = {{"Name", 5.821, 11.377, false},          {"BirthDay", 26.458, 18.521, false},
                              {"Address", 45.773, 44.979, true},       {"ZipCode", 91.546, 13.229, false},
                              {"CorpName", 105.569, 42.069, true},     {"CorpPhone", 148.696, 19.579, false},
                              {"MobilePhone", 207.698, 23.813, false}, {"EMail", 232.305, 31.75, true}};
    for (const Column& c : columns) {
        auto* text = detail->add<DBText>();
        text->setAutoSize(c.wrap);
        text->setWordWrap(c.wrap);
        text->setCharWrap(c.wrap);
        text->setDataField(QString::fromLatin1(c.field));
        text->setBounds(int(c.left * 1000), 0, int(c.width * 1000), 5027);
        auto* rule = detail->add<Line>();
        rule->setPosition(LinePosition::Left);
        rule->setBounds(int(c.left * 1000) - 500, 0, 1000, 5027);
    }
    auto* under = detail->add<Line>();
    under->setPosition(LinePosition::Bottom);
    under->setBounds(5292, 0, 259292, 5027);
    Band* footer = report.addBand(BandKind::Footer, 7408);
    auto* no = footer->add<SystemVariable>();
    no->setVarType(SystemVariableType::PageNo);
    no->setBounds(240000, 1000, 10000, 4000);
    auto* count = footer->add<SystemVariable>();
    count->setVarType(SystemVariableType::PageCount);
    count->setBounds(200000, 1000, 10000, 4000);
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::setUpChineseUi();
    QTextStream out(stdout);
    vm::test::AppFixture fx;
    QString error = fx.error();
    if (!fx.isValid() || !tools::addSampleData(fx.database(), Rows, &error)) {
        out << "cannot make the database: " << error << "\n";
        return 1;
    }
    vm::Connection connection;
    connection.setConnectionString(fx.connectionString());
    connection.open();
    const QString sql = QStringLiteral("Select * from ContactManInfo Order By ContactManID");
    vm::Dataset ds;
    ds.setConnection(&connection);
    ds.setSql(sql);
    ds.open();
    vm::DataSource source(&ds);
    DBPipeline pipeline(QStringLiteral("ppDBPipeline1"));
    pipeline.setDataSource(&source);
    Report report;
    report.setDataPipeline(&pipeline);
    buildList(report);

    QTemporaryDir dir;
    out << "what                              rows   pages    ours ms  sqlite3 ms   ratio\n";
    for (int round = 0; round < 3; ++round) {
        const double shell = sqliteShellMs(fx.databasePath(), sql);
        QPdfWriter writer(dir.filePath(QStringLiteral("measure.pdf")));
        DeviceMeasurer measurer(&writer);
        QElapsedTimer t;
        t.start();
        const PageModel pages = Generator::generate(report, measurer, printTime());
        const double layout = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        writePdf(report, dir.filePath(QStringLiteral("list.pdf")));
        const double pdf = double(t.nsecsElapsed()) / 1e6;
        auto line = [&](const char* what, double ms) {
            out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                       .arg(QString::fromLatin1(what), -30)
                       .arg(pipeline.rowCount(), 8)
                       .arg(pages.size(), 7)
                       .arg(ms, 10, 'f', 1)
                       .arg(shell, 11, 'f', 1)
                       .arg(shell > 0 ? ms / shell : 0, 7, 'f', 1);
            out.flush();
        };
        line("layout", layout);
        line("layout and PDF", pdf);
    }
    out << "PDF size: " << QFileInfo(dir.filePath(QStringLiteral("list.pdf"))).size() / 1024 << " KB\n";
    if (argc > 1)
        QFile::copy(dir.filePath(QStringLiteral("list.pdf")), QString::fromLocal8Bit(argv[1]));
    return 0;
}
