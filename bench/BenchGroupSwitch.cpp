// Switching between groups of 10,000 contacts and showing all 100,000 in a dataset shown by the grid, beside the
// sqlite3 shell reading the same rows. Run by hand: build/bench/BenchGroupSwitch
#include "client/core/ContactStatements.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr int PerGroup = 10000;
const int Groups = int(tools::sampleGroups().size());

// The sample's group keys, in the order they were added.
QList<int> groupIds(QSqlDatabase db) {
    QList<int> ids;
    QSqlQuery q(QStringLiteral("Select GroupID from ContactGroup Order By SortNum"), db);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

// The list as the main window holds it: a dataset on the connection shown in a grid with the usual columns.
struct ContactList {
    vm::Connection connection;
    vm::Dataset dataset;
    vm::DataGrid grid;

    explicit ContactList(const QString& connectionString) {
        connection.setConnectionString(connectionString);
        connection.open();
        dataset.setConnection(&connection);
        for (const char* field :
             {"Name", "MobilePhone", "Sex", "BirthDay", "Address", "ZipCode", "CorpName", "CorpPhone", "FaxNum",
              "PersonPhone", "Email", "Url", "OICQ", "Remark2", "PY", "CustomField1", "AddTime", "UpdateTime"}) {
            grid.addColumn(QString::fromLatin1(field));
        }
        grid.setModel(new vm::DatasetModel(&dataset, &grid));
        grid.setKeyField(QStringLiteral("ContactManID"));
    }
    // Opens the statement as a group change does; the row count.
    qint64 open(const QString& sql) {
        dataset.disableControls();
        dataset.close();
        dataset.setSql(sql);
        dataset.open();
        dataset.enableControls();
        return grid.dataRowCount();
    }
};

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

double shellMs(const QString& dbPath, const QString& sql) {
    QElapsedTimer timer;
    timer.start();
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.start(QStringLiteral("sqlite3"), {dbPath, sql});
    shell.waitForFinished(-1);
    return msSince(timer);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    vm::test::AppFixture fixture;
    if (!fixture.isValid()) {
        qFatal("%s", qPrintable(fixture.error()));
    }
    QSqlDatabase db = fixture.database();
    QString error;
    if (!tools::addSampleData(db, Groups * PerGroup, &error))
        qFatal("%s", qPrintable(error));
    const QList<int> groups = groupIds(db);
    ContactList list(fixture.connectionString());
    out << "contacts: " << Groups * PerGroup << " in " << Groups << " groups\n";
    out << "what                                  rows      ours ms   sqlite3 ms\n";

    // The shell cannot sort by the GBK collation, so its rows come in ContactManID order.
    for (int sortIndex : {0, 1}) {
        double total = 0;
        double shellTotal = 0;
        qint64 rows = 0;
        for (int g : groups) {
            const QString sql = client::GroupContactsStatement(g, false, QString(), sortIndex);
            QElapsedTimer timer;
            timer.start();
            rows = list.open(sql);
            total += msSince(timer);
            shellTotal += shellMs(fixture.databasePath(), client::GroupContactsStatement(g, false, QString(), 0));
        }
        out << qSetFieldWidth(36) << Qt::left
            << QStringLiteral("group switch, order by %1").arg(client::ContactOrderClause(sortIndex, false))
            << qSetFieldWidth(0) << " " << qSetFieldWidth(9) << Qt::right << rows << qSetFieldWidth(12)
            << QString::number(total / Groups, 'f', 1) << QString::number(shellTotal / Groups, 'f', 1)
            << qSetFieldWidth(0) << Qt::left << "\n";
    }
    for (int sortIndex : {0, 1}) {
        QElapsedTimer timer;
        timer.start();
        const qint64 rows = list.open(client::ShowAllStatement(sortIndex));
        const double ours = msSince(timer);
        const double shell = shellMs(fixture.databasePath(), client::ShowAllStatement(0));
        out << qSetFieldWidth(36) << Qt::left
            << QStringLiteral("show all, order by %1").arg(client::ContactOrderClause(sortIndex, true))
            << qSetFieldWidth(0) << " " << qSetFieldWidth(9) << Qt::right << rows << qSetFieldWidth(12)
            << QString::number(ours, 'f', 1) << QString::number(shell, 'f', 1) << qSetFieldWidth(0) << Qt::left << "\n";
    }
    return 0;
}
