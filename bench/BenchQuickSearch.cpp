// The quick search and a letter tab over 100,000 sample contacts, until the grid holds the rows, beside the sqlite3
// shell running the same statement with the key as a literal; then the first tab change with 10,000 contacts lacking
// PY. Run by hand: build/bench/BenchQuickSearch
#include "client/core/ContactStatements.h"
#include "client/core/Groups.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "tests/support/AppFixture.h"
#include "tools/SampleData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QTextStream>

namespace {

constexpr int Contacts = 100000;

double msSince(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// The statement with its parameters written as quoted literals, for the shell.
QString literal(const client::BoundStatement& s) {
    QString sql = s.sql;
    // :KeyU first: :Key is its prefix.
    for (const QString& name : {QStringLiteral("KeyU"), QStringLiteral("Key")}) {
        for (const vm::SqlParam& p : s.params) {
            if (p.name == name) {
                QString text = p.value.toString();
                text.replace(QLatin1Char('\''), QStringLiteral("''"));
                sql.replace(QLatin1Char(':') + name, QLatin1Char('\'') + text + QLatin1Char('\''));
            }
        }
    }
    return sql;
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
    if (!fixture.isValid())
        qFatal("%s", qPrintable(fixture.error()));
    QString error;
    if (!tools::addSampleData(fixture.database(), Contacts, &error))
        qFatal("%s", qPrintable(error));

    vm::Connection connection;
    connection.setConnectionString(fixture.connectionString());
    connection.open();
    vm::Dataset list;
    list.setConnection(&connection);
    vm::DataGrid grid;
    for (const char* field : {"Name", "MobilePhone", "Address", "CorpName", "Email", "PY"})
        grid.addColumn(QString::fromLatin1(field));
    grid.setModel(new vm::DatasetModel(&list, &grid));

    QSqlQuery q(fixture.database());
    q.exec(QStringLiteral("Select Name from ContactManInfo Where ContactManID = 77777"));
    q.next();
    const QString rare = q.value(0).toString();
    q.exec(QStringLiteral("Select GroupID from ContactGroup Where ParentGroupID = 0 Order By SortNum"));
    q.next();
    const int topGroup = q.value(0).toInt();
    const QString descendants = client::CollectDescendantGroupIDs(connection, topGroup);

    out << "contacts: " << Contacts << "\n";
    out << "what                                        rows    ours ms  sqlite3 ms  ratio\n";
    auto run = [&](const QString& what, const client::BoundStatement& s) {
        QElapsedTimer timer;
        timer.start();
        list.close();
        list.setSql(s.sql);
        for (const vm::SqlParam& p : s.params)
            list.setParameter(p.name, p.value);
        list.open();
        const qint64 rows = grid.dataRowCount();
        const double ours = msSince(timer);
        const double shell = shellMs(fixture.databasePath(), literal(s));
        out << qSetFieldWidth(42) << Qt::left << what << qSetFieldWidth(0) << " " << qSetFieldWidth(7) << Qt::right
            << rows << qSetFieldWidth(11) << QString::number(ours, 'f', 1) << QString::number(shell, 'f', 1)
            << qSetFieldWidth(7) << QString::number(ours / shell, 'f', 2) << qSetFieldWidth(0) << Qt::left << "\n";
    };
    for (const auto& [what, key] : {std::pair{QStringLiteral("rare key"), rare},
                                    std::pair{QStringLiteral("common surname 张"), QStringLiteral("张")},
                                    std::pair{QStringLiteral("empty key"), QString()}}) {
        run(what + QStringLiteral(", all groups"), client::QuickSearchStatement(key, 0, false, QString(), 0));
        run(what + QStringLiteral(", a group and its subgroups"),
            client::QuickSearchStatement(key, topGroup, true, descendants, 0));
    }
    run(QStringLiteral("letter tab Z"), {client::LetterTabStatement(QStringLiteral("Z")), {}});

    // The first tab change after 10,000 contacts came in without PY: their initials are written, then the tab lists.
    q.exec(QStringLiteral("Update ContactManInfo Set PY=NULL Where ContactManID <= 10000"));
    QElapsedTimer timer;
    timer.start();
    client::FillMissingPinyin(connection);
    const double filled = msSince(timer);
    list.close();
    list.setSql(client::LetterTabStatement(QStringLiteral("Z")));
    list.open();
    const qint64 rows = grid.dataRowCount();
    out << "first tab Z with 10000 contacts without PY: " << rows << " rows, "
        << QString::number(msSince(timer), 'f', 1) << " ms (PY filled in " << QString::number(filled, 'f', 1)
        << " ms)\n";
    return 0;
}
