// The quick search and a letter tab over 100,000 sample contacts until the grid has painted the rows, beside the
// sqlite3 shell running the same statement with the key as a literal; then the first letter tab after 10,000
// contacts lost their PY (the filling and the list) beside the shell running the same read, the same 10,000 UPDATEs
// in one transaction and the same list.
// Run by hand: build/bench/BenchQuickSearch
#include "bench/BenchSupport.h"
#include "client/core/ContactStatements.h"
#include "client/core/Groups.h"
#include "client/core/U_Common.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridView.h"

#include <QApplication>
#include <QSqlQuery>

namespace {

constexpr int Contacts = 100000;
constexpr int LackingPinyin = 10000;
constexpr int Rounds = 3;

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

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Database db(Contacts);
    vm::Connection connection;
    connection.setConnectionString(db.connectionString());
    connection.open();
    vm::Dataset list;
    list.setConnection(&connection);
    vm::DataGrid grid;
    for (const char* field : {"Name", "MobilePhone", "Address", "CorpName", "Email", "PY"})
        grid.addColumn(QString::fromLatin1(field));
    grid.setModel(new vm::DatasetModel(&list, &grid));
    grid.resize(1000, 700);
    grid.show();

    QSqlQuery q(db.sql());
    q.exec(QStringLiteral("Select Name from ContactManInfo Where ContactManID = 77777"));
    q.next();
    const QString rare = q.value(0).toString();
    q.exec(QStringLiteral("Select GroupID from ContactGroup Where ParentGroupID = 0 Order By SortNum"));
    q.next();
    const int topGroup = q.value(0).toInt();
    const QString descendants = client::CollectDescendantGroupIDs(connection, topGroup);

    bench::Table table(QStringLiteral("BenchQuickSearch"));
    const auto run = [&](const QString& what, const client::BoundStatement& s) {
        qint64 rows = 0;
        const bench::Measured m = bench::measure(Rounds, [&] {
            const double ours = bench::msOf([&] {
                list.close();
                list.setSql(s.sql);
                for (const vm::SqlParam& p : s.params)
                    list.setParameter(p.name, p.value);
                list.open();
                rows = grid.dataRowCount();
                QApplication::processEvents();
                if (rows > 0)
                    bench::requirePainted(grid.view()->viewport(), what);
            });
            return bench::Pair{ours, bench::shellMs(db.path(), literal(s))};
        });
        table.row(what + QStringLiteral(" (reference: the shell, the key as a literal)"),
                  QStringLiteral("%1 contacts, %2 found").arg(Contacts).arg(rows), m);
    };
    for (const auto& [what, key] : {std::pair{QStringLiteral("quick search, rare key"), rare},
                                    std::pair{QStringLiteral("quick search, common surname 张"), QStringLiteral("张")},
                                    std::pair{QStringLiteral("quick search, empty key"), QString()}}) {
        run(what + QStringLiteral(", all groups"), client::QuickSearchStatement(key, 0, false, QString(), 0));
        run(what + QStringLiteral(", a group and its subgroups"),
            client::QuickSearchStatement(key, topGroup, true, descendants, 0));
    }
    run(QStringLiteral("letter tab Z"), {client::LetterTabStatement(QStringLiteral("Z")), {}});

    // The first letter tab after contacts lost their PY, as the main window runs it: the filling (the contacts lacking
    // PY read, their initials written in one transaction), then the tab's list opened and painted. The shell runs the
    // same statements: the same read, the same UPDATEs (initials worked out here) in one transaction, the tab's list.
    const QString missing =
        QStringLiteral("Select ContactManID, Name from ContactManInfo Where (PY Is Null) or (PY='')");
    const QString tab = client::LetterTabStatement(QStringLiteral("Z"));
    QString script = missing + QStringLiteral(";\nBEGIN;\n");
    q.exec(QStringLiteral("Select ContactManID, Name from ContactManInfo Where ContactManID <= %1").arg(LackingPinyin));
    while (q.next()) {
        QString name = client::GetPinyinInitials(q.value(1).toString()).trimmed();
        name.replace(QLatin1Char('\''), QStringLiteral("''"));
        script += QStringLiteral("Update ContactManInfo Set PY='%1' Where ContactManID=%2;\n")
                      .arg(name)
                      .arg(q.value(0).toInt());
    }
    script += QStringLiteral("COMMIT;\n") + tab + QStringLiteral(";\n");
    const QString lose =
        QStringLiteral("Update ContactManInfo Set PY=NULL Where ContactManID <= %1").arg(LackingPinyin);
    qint64 listed = 0;
    const bench::Measured fill = bench::measure(Rounds, [&] {
        connection.execute(lose);
        list.close();
        QApplication::processEvents();
        const double ours = bench::msOf([&] {
            client::FillMissingPinyin(connection);
            list.close();
            list.setSql(tab);
            list.open();
            listed = grid.dataRowCount();
            QApplication::processEvents();
            bench::requirePainted(grid.view()->viewport(), QStringLiteral("letter tab Z after the filling"));
        });
        if (!connection.select(missing).rows.empty())
            bench::fail(QStringLiteral("PY left unfilled"));
        connection.execute(lose);
        const double reference = bench::shellMs(db.path(), script, true);
        return bench::Pair{ours, reference};
    });
    table.row(QStringLiteral("first letter tab Z after contacts lost PY: filling and list (reference: the shell's same "
                             "read, UPDATEs in one transaction and list)"),
              QStringLiteral("%1 of %2 contacts lacking PY, %3 listed").arg(LackingPinyin).arg(Contacts).arg(listed),
              fill);
    return 0;
}
