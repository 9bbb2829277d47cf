// Importing a workbook of 10,000 contacts through the import dialog into a fresh SQLite file, beside the sqlite3
// shell inserting the same rows in one transaction. Run by hand: build/bench/BenchExcelImport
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
#include <QTemporaryDir>
#include <QTextStream>

namespace {

constexpr int Rows = 10000;
constexpr int GroupNames = 20;

class Book : public vm::TableSource {
public:
    int columnCount() const override { return 6; }
    int rowCount() const override { return Rows; }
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
};

QString sqlText(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::Dialogs::setScripted(true);
    QTextStream out(stdout);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.xls"));
    vm::XlsWriter::Options options;
    options.dateFormats.insert(3, QStringLiteral("yyyy-mm-dd"));
    Book book;
    vm::XlsWriter::write(path, book, options);

    vm::test::AppFixture fx;
    client::AppPath = fx.appPath();
    client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
    client::CurEditRight = 1;
    fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID, SortNum) values ('我的家人', 0, 1)"));
    vm::Connection connection;
    connection.setConnectionString(fx.connectionString());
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
    dialog.LoadExcelColumns(path);
    const bool ok = dialog.ImportRows();
    const double ours = timer.nsecsElapsed() / 1e6;
    const QString stored = fx.dump(QStringLiteral("select count(*) from ContactManInfo"));

    // The same rows as the sqlite3 shell inserts them, groups first.
    const QString shellDb = dir.filePath(QStringLiteral("shell.db"));
    QFile::copy(fx.databasePath(), shellDb);
    QString script = QStringLiteral("BEGIN;\n");
    for (int g = 1; g <= GroupNames; ++g)
        script +=
            QStringLiteral("INSERT INTO ContactGroup (GroupName, ParentGroupID, SortNum) VALUES ('分组%1', 0, %1);\n")
                .arg(g);
    for (int r = 0; r < Rows; ++r) {
        script += QStringLiteral("INSERT INTO ContactManInfo (Name, Sex, MobilePhone, BirthDay, GroupID, Address, PY, "
                                 "AddTime, UpdateTime) VALUES (%1, %2, '%3', '%4 00:00:00', %5, %6, 'ZW', "
                                 "'2026-12-12', '2026-12-12');\n")
                      .arg(sqlText(book.value(r, 0).toString()))
                      .arg(r % 2 ? 1 : 2)
                      .arg(qint64(book.value(r, 2).toDouble()))
                      .arg(book.value(r, 3).toDate().toString(QStringLiteral("yyyy-MM-dd")))
                      .arg(r % GroupNames + 2)
                      .arg(sqlText(book.value(r, 5).toString()));
    }
    script += QStringLiteral("COMMIT;\n");
    QFile scriptFile(dir.filePath(QStringLiteral("insert.sql")));
    scriptFile.open(QIODevice::WriteOnly);
    scriptFile.write(script.toUtf8());
    scriptFile.close();
    timer.restart();
    QProcess shell;
    shell.setStandardInputFile(scriptFile.fileName());
    shell.start(QStringLiteral("sqlite3"), {shellDb});
    shell.waitForFinished(-1);
    const double sqlite = timer.nsecsElapsed() / 1e6;

    out << "rows in workbook: " << Rows << ", imported: " << stored << (ok ? "" : " (import failed)") << "\n";
    out << "import dialog:  " << QString::number(ours, 'f', 1) << " ms\n";
    out << "sqlite3 shell:  " << QString::number(sqlite, 'f', 1) << " ms\n";
    out << "ratio:          " << QString::number(ours / std::max(sqlite, 0.001), 'f', 1) << "\n";
    return ok ? 0 : 1;
}
