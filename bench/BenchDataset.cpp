// Opening 100,000 contacts into a dataset and into the grid model, beside the sqlite3 shell reading the same rows.
// Run by hand: build/bench/BenchDataset
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "tests/support/AppFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

namespace {

constexpr int Rows = 100000;

const char* const Fill = R"(
with recursive n(x) as (select 0 union all select x + 1 from n where x < %1)
insert into ContactManInfo (Name, Sex, MobilePhone, CorpPhone, PersonPhone, Address, ZipCode, CorpName, EMail,
    BirthDay, GroupID, PY, AddTime, UpdateTime, Remark2, CustomField1, CustomField2, OICQ)
select substr('王李张刘陈杨赵黄', x % 8 + 1, 1) || substr('伟芳娜敏静丽强磊', x / 8 % 8 + 1, 1)
         || substr('伟芳娜敏静丽强磊', x / 64 % 8 + 1, 1),
       x % 2 + 1, printf('138%08d', x), printf('010-6%07d', x), printf('010-8%07d', x),
       printf('北京市海淀区中关村大街%d号', x % 500), '100080', printf('第%d有限公司', x % 300),
       printf('user%d@example.com', x), printf('19%02d-%02d-%02d 00:00:00', 50 + x % 50, 1 + x % 12, 1 + x % 28),
       1 + x % 10, 'WZW', '2024-01-02', '2024-02-03', printf('备注%d', x), printf('字段%d', x), 'c2', printf('%d', 10000 + x)
from n;
)";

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

// Resident memory of the process in MB (Linux).
double residentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    vm::test::AppFixture fx;
    if (!fx.isValid() || !fx.exec(QString::fromUtf8(Fill).arg(Rows - 1))) {
        out << "cannot make the database: " << fx.error() << "\n";
        return 1;
    }
    client::TDM_Main dm;
    dm.ADOC_NSM->setConnectionString(fx.connectionString());
    dm.ADOC_NSM->open();
    // The columns a prepared database has (CustomField21-50), as the client sees it.
    dm.PrepareDatabase();

    out << "what                                        rows    ours ms  sqlite3 ms\n";
    auto line = [&](const char* what, int rows, double ours, double shell) {
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(QString::fromLatin1(what), -40)
                   .arg(rows, 8)
                   .arg(ours, 10, 'f', 1)
                   .arg(shell < 0 ? QStringLiteral("-") : QString::number(shell, 'f', 1), 11);
        out.flush();
    };
    const QString byKey = QStringLiteral("Select * from ContactManInfo Order By ContactManID");
    const QString byName = QStringLiteral("Select * from ContactManInfo Order By Name");
    for (int round = 0; round < 3; ++round) {
        const double shell = sqliteShellMs(fx.databasePath(), byKey);
        vm::Dataset ds;
        ds.setConnection(dm.ADOC_NSM);
        ds.setSql(byKey);
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        ds.open();
        line("dataset, order by key", ds.recordCount(), double(t.nsecsElapsed()) / 1e6, shell);
        if (round == 0) // later rounds reuse memory the allocator kept
            out << QStringLiteral("  memory held by its rows: %1 MB\n").arg(residentMb() - before, 0, 'f', 1);

        vm::Dataset grid;
        grid.setConnection(dm.ADOC_NSM);
        grid.setSql(byKey);
        vm::DatasetModel model(&grid);
        t.restart();
        grid.open();
        // What the grid asks for its first screen.
        for (int row = 0; row < 40; ++row)
            for (int col = 0; col < model.columnCount(); ++col)
                model.data(model.index(row, col));
        line("grid model, order by key, first screen", model.rowCount(), double(t.nsecsElapsed()) / 1e6, shell);

        vm::Dataset named;
        named.setConnection(dm.ADOC_NSM);
        named.setSql(byName);
        t.restart();
        named.open();
        line("dataset, order by Name (GBK collation)", named.recordCount(), double(t.nsecsElapsed()) / 1e6, -1);
    }
    out << "target: 100,000 rows in under 1500 ms\n";
    return 0;
}
