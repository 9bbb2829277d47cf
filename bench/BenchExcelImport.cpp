// Importing a workbook of contacts through the import dialog into a fresh SQLite file, side by side with the
// sqlite3 shell importing the same rows from CSV: ".import" into a temporary table, then one INSERT ... SELECT
// into ContactManInfo doing the conversions SQL can do (sex texts to codes, trimmed texts with empty ones NULL,
// the date as a date-time, groups found or made by name, today's date for AddTime and UpdateTime, rows whose first
// three cells are blank skipped), with the pinyin initials worked out beforehand into the CSV. What the shell leaves
// out: reading the .xls (it reads the CSV instead), matching the headers to fields, cutting texts to the columns'
// byte lengths (no sample text is too long).
//
// Run by hand: build/bench/BenchExcelImport [rounds [rows...]]   (defaults: 3 rounds of 10000 and 50000 rows;
// one round before them warms up and is not counted)
#include "bench/BenchSupport.h"
#include "client/core/U_Common.h"
#include "client/exchange/U_MapField.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/office/XlsWriter.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {

constexpr int GroupNames = 20;

class Book : public vm::TableSource {
public:
    explicit Book(int rows) : m_rows(rows) {}
    int columnCount() const override { return 6; }
    int rowCount() const override { return m_rows; }
    QString header(int column) const override {
        static const QStringList headers{QStringLiteral("姓名"), QStringLiteral("性别"),     QStringLiteral("手机"),
                                         QStringLiteral("生日"), QStringLiteral("所在分组"), QStringLiteral("地址")};
        return headers[column];
    }
    QVariant value(int row, int column) const override {
        static const QString family = QStringLiteral("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许");
        static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚");
        switch (column) {
        case 0:
            return QString(family[row % 20]) + given[(row / 20) % 20] + given[(row / 400) % 20];
        case 1:
            return row % 2 ? QStringLiteral("男") : QStringLiteral("女");
        case 2:
            return 13800000000.0 + row;
        case 3:
            return QDate(1960, 1, 1).addDays(row % 15000);
        case 4:
            return QStringLiteral("分组%1").arg(row % GroupNames + 1);
        default:
            return QStringLiteral("北京市海淀区中关村大街%1号").arg(row);
        }
    }

private:
    int m_rows;
};

// The rows as LibreOffice's CSV conversion writes the workbook (the texts the cells show), and the names' initials.
void writeCsv(const Book& book, const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QTextStream out(&file);
    for (int c = 0; c < book.columnCount(); ++c)
        out << (c ? "," : "") << book.header(c);
    out << ",PY\n";
    for (int r = 0; r < book.rowCount(); ++r) {
        const QString name = book.value(r, 0).toString();
        out << name << ',' << book.value(r, 1).toString() << ',' << qint64(book.value(r, 2).toDouble()) << ','
            << book.value(r, 3).toDate().toString(Qt::ISODate) << ',' << book.value(r, 4).toString() << ','
            << book.value(r, 5).toString() << ',' << client::GetPinyinInitials(name).trimmed() << "\n";
    }
}

const char* ShellScript = R"(.import --csv %1 ImportRows
BEGIN;
INSERT INTO ContactGroup (GroupName, ParentGroupID, SortNum)
  SELECT DISTINCT trim("所在分组"), 0, 0 FROM ImportRows
  WHERE trim("所在分组") <> '' AND trim("所在分组") NOT IN (SELECT GroupName COLLATE BINARY FROM ContactGroup);
UPDATE ContactGroup SET SortNum = GroupID WHERE SortNum = 0;
INSERT INTO ContactManInfo (Name, Sex, MobilePhone, BirthDay, GroupID, Address, PY, AddTime, UpdateTime)
  SELECT NULLIF(trim("姓名"), ''),
         CASE "性别" WHEN '男' THEN 1 WHEN '女' THEN 2 END,
         NULLIF(trim("手机"), ''),
         CASE WHEN "生日" <> '' AND "生日" <> '00-0-0' THEN datetime("生日") END,
         coalesce((SELECT min(GroupID) FROM ContactGroup g WHERE g.GroupName COLLATE BINARY = "所在分组"), 1),
         NULLIF(trim("地址"), ''),
         "PY",
         date('now', 'localtime'), date('now', 'localtime')
  FROM ImportRows
  WHERE trim("姓名") <> '' OR trim("性别") <> '' OR trim("手机") <> '';
COMMIT;
)";

struct Round {
    double ours = 0;
    double shell = 0;
    bool ok = false;
    QString imported;
    QString shellImported;
};

Round runRound(const vm::test::AppFixture& fx, const QString& xls, const QString& csv, const QTemporaryDir& dir,
               int round) {
    Round result;
    const QString db = dir.filePath(QStringLiteral("ours%1.db").arg(round));
    const QString shellDb = dir.filePath(QStringLiteral("shell%1.db").arg(round));
    QFile::copy(fx.databasePath(), db);
    QFile::copy(fx.databasePath(), shellDb);
    {
        vm::Connection connection;
        connection.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=") + db);
        connection.open();
        vm::Dataset contact;
        vm::Dataset group;
        contact.setConnection(&connection);
        contact.setSql(QStringLiteral("Select * from ContactManInfo Where GroupID = 1"));
        contact.open();
        group.setConnection(&connection);
        group.setSql(QStringLiteral("Select * from ContactGroup"));
        group.open();
        QWidget owner;
        QElapsedTimer timer;
        timer.start();
        client::TFm_MapField dialog(&owner, {&contact, &group, nullptr, [&group] {
                                                 group.close();
                                                 group.open();
                                             }});
        dialog.LoadExcelColumns(xls);
        result.ok = dialog.ImportRows();
        result.ours = double(timer.nsecsElapsed()) / 1e6;
        QSqlQuery q(connection.database());
        q.exec(QStringLiteral("select count(*) from ContactManInfo"));
        result.imported = q.next() ? q.value(0).toString() : QString();
    }
    QFile scriptFile(dir.filePath(QStringLiteral("import.sql")));
    scriptFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    scriptFile.write(QString::fromUtf8(ShellScript).arg(csv).toUtf8());
    scriptFile.close();
    QProcess shell;
    shell.setStandardInputFile(scriptFile.fileName());
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {shellDb});
    shell.waitForFinished(-1);
    result.shell = double(timer.nsecsElapsed()) / 1e6;
    const QByteArray errors = shell.readAllStandardError();
    if (!errors.isEmpty())
        QTextStream(stderr) << "sqlite3: " << errors;
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {shellDb, QStringLiteral("select count(*) from ContactManInfo")});
    count.waitForFinished(-1);
    result.shellImported = QString::fromUtf8(count.readAllStandardOutput()).trimmed();
    QFile::remove(db);
    QFile::remove(shellDb);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::Dialogs::setScripted(true);
    const QStringList args = app.arguments().mid(1);
    const int rounds = args.isEmpty() ? 3 : std::max(1, args[0].toInt());
    QList<int> sizes;
    for (int i = 1; i < args.size(); ++i)
        sizes << args[i].toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000};

    vm::test::AppFixture fx;
    client::AppPath = fx.appPath();
    client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
    client::CurEditRight = 1;
    fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID, SortNum) values ('我的家人', 0, 1)"));
    QTemporaryDir dir;
    bench::Table table(QStringLiteral("BenchExcelImport"));
    for (const int rows : sizes) {
        const Book book(rows);
        const QString xls = dir.filePath(QStringLiteral("bench%1.xls").arg(rows));
        const QString csv = dir.filePath(QStringLiteral("bench%1.csv").arg(rows));
        vm::XlsWriter::Options options;
        options.dateFormats.insert(3, QStringLiteral("yyyy-mm-dd"));
        vm::XlsWriter::write(xls, book, options);
        writeCsv(book, csv);

        int round = 0;
        QString counts;
        const bench::Measured m = bench::measure(rounds, [&] {
            const Round r = runRound(fx, xls, csv, dir, round++);
            if (!r.ok)
                bench::fail(QStringLiteral("the import of %1 rows failed").arg(rows));
            if (r.imported != r.shellImported)
                bench::fail(
                    QStringLiteral("the import made %1 contacts, the shell %2").arg(r.imported, r.shellImported));
            counts = r.imported;
            return bench::Pair{r.ours, r.shell};
        });
        table.row(QStringLiteral("import of a workbook (reference: the shell's .import of the same rows as CSV and one "
                                 "INSERT ... SELECT, initials worked out beforehand)"),
                  QStringLiteral("%1 rows").arg(rows), m, QStringLiteral("ms"),
                  QStringLiteral("%1 contacts in the database after each; the shell reads CSV, not .xls").arg(counts));
    }
    return 0;
}
