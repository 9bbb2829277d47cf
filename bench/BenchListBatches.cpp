// Changes of many contacts through the real main window, its list of a group of 10,000 shown and painted, unsorted
// and sorted by 姓名 (a click on the caption): importing a workbook of 10,000 and 50,000 rows into the group,
// deleting its 10,000 contacts selected (Ctrl+A, 删除, 是), moving them to another group (the grid menu's 移动到).
// Each is timed from the command until it returns and the list is painted again; beside it, the sqlite3 shell does
// the same work in one transaction on a copy of the same database: for the import the shell's .import of the rows
// as CSV and one INSERT ... SELECT (bench/ImportBook.h), for the others one DELETE or UPDATE per contact by key.
//
// Run by hand: build/bench/BenchListBatches [rounds [import rows...]]   (defaults: 3 rounds, 10000 and 50000 rows;
// one round before them warms up and is not counted). VM_BENCH_CONTACTS sets the sample's size (100000: ten groups
// of 10,000; 30000 gives groups of 3,000). It says on standard error whether Qt's accessibility was on (a screen
// reader's bridge) and which platform painted.
#include "bench/BenchSupport.h"
#include "bench/ClientFolder.h"
#include "bench/ImportBook.h"
#include "bench/MainWindow.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/exchange/U_MapField.h"
#include "client/main/CommandSet.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/grid/GridView.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/ModalWatch.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The sample's ten groups, each listed whole.
int Contacts = 100000;
int Listed = 10000;

using Window = bench::MainWindow;

QString count(const QString& database, const QString& where) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
    db.setDatabaseName(database);
    db.open();
    QSqlQuery q(db);
    q.exec(QStringLiteral("select count(*) from ContactManInfo where ") + where);
    const QString n = q.next() ? q.value(0).toString() : QString();
    q.finish();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

QString sortText(bool sorted) {
    return sorted ? QStringLiteral("sorted by 姓名") : QStringLiteral("unsorted");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto [rounds, sizes] = bench::roundsAndSizes(app.arguments().mid(1), {10000, 50000});
    if (const int contacts = qEnvironmentVariableIntValue("VM_BENCH_CONTACTS"); contacts > 0) {
        Contacts = contacts;
        Listed = contacts / 10;
    }

    bench::Database db(Contacts);
    bench::useClientFolder(db.appPath());
    {
        // The tables the client adds when it first connects, once, so every copy starts ready.
        const bench::ClientData prepared(db.connectionString());
    }
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.db"));
    const QString shell = dir.filePath(QStringLiteral("shell.db"));
    auto fresh = [&] {
        for (const QString& copy : {ours, shell}) {
            QFile::remove(copy);
            if (!QFile::copy(db.path(), copy))
                bench::fail(QStringLiteral("cannot copy the database"));
        }
    };
    bench::Table table(QStringLiteral("BenchListBatches"));

    for (const int rows : sizes) {
        const bench::ImportBook book(rows, false);
        const bench::ImportFiles files = bench::writeImportFiles(book, dir.path());
        for (const bool sorted : {false, true}) {
            QString after;
            const bench::Measured m = bench::measure(rounds, [&] {
                fresh();
                bench::Pair pair;
                int group = 0;
                {
                    Window w(ours, sorted, Listed);
                    group = w.groupId();
                    vm::Dialogs::pushFile(files.xls);
                    const auto watch = vm::test::whenShown<client::TFm_MapField>(
                        [](client::TFm_MapField* dialog) { dialog->BitBtn1->click(); });
                    pair.ours = w.timed([&] { w.main->Commands().action(QStringLiteral("TB_Import"))->trigger(); },
                                        QStringLiteral("the import"));
                    if (w.main->dxDBGrid1->dataRowCount() != Listed + rows)
                        bench::fail(QStringLiteral("the list shows %1 rows after the import")
                                        .arg(w.main->dxDBGrid1->dataRowCount()));
                }
                pair.reference = bench::shellMs(shell, bench::importScript(book, files.csv, group), true);
                const QString where = QStringLiteral("GroupID = %1").arg(group);
                after = count(ours, where);
                if (after != count(shell, where))
                    bench::fail(QStringLiteral("the import left %1 contacts in the group, the shell %2")
                                    .arg(after, count(shell, where)));
                return pair;
            });
            table.row(QStringLiteral("Excel import through the main window, list %1 (reference: the shell's .import "
                                     "of the rows as CSV and one INSERT ... SELECT)")
                          .arg(sortText(sorted)),
                      QStringLiteral("%1 rows into a group of %2").arg(rows).arg(Listed), m, QStringLiteral("ms"),
                      QStringLiteral("%1 contacts in the group after each").arg(after));
        }
    }

    struct Batch {
        QString name;
        QString reference;
        // Runs the command on the selected contacts; the statement the shell runs for one of them.
        std::function<void(Window&, int target)> command;
        std::function<QString(const QString& id, int target)> statement;
    };
    const QList<Batch> batches{
        {QStringLiteral("deleting the selected contacts (Ctrl+A, 删除, 是)"),
         QStringLiteral("one DELETE per contact by key"),
         [](Window& w, int) {
             vm::Dialogs::pushAnswer(QMessageBox::Yes);
             w.main->Commands().action(QStringLiteral("TB_Delete"))->trigger();
         },
         [](const QString& id, int) {
             return QStringLiteral("Delete From ContactManInfo Where ContactManID = %1;\n").arg(id);
         }},
        {QStringLiteral("moving the selected contacts to another group (移动到)"),
         QStringLiteral("one UPDATE per contact by key"),
         [](Window& w, int target) {
             QAction item;
             item.setData(target);
             w.main->MoveContactsTo(&item);
         },
         [](const QString& id, int target) {
             return QStringLiteral("Update ContactManInfo Set GroupID = %1 Where ContactManID = %2;\n")
                 .arg(target)
                 .arg(id);
         }},
    };
    for (const Batch& batch : batches) {
        for (const bool sorted : {false, true}) {
            const bench::Measured m = bench::measure(rounds, [&] {
                fresh();
                bench::Pair pair;
                QStringList ids;
                int group = 0;
                int target = 0;
                {
                    Window w(ours, sorted, Listed);
                    group = w.groupId();
                    target = client::NodeGroupID(w.main->TVGroup->topLevelItem(1));
                    w.main->dxDBGrid1->selectAll();
                    ids = w.selectedIds();
                    if (ids.size() != Listed)
                        bench::fail(QStringLiteral("%1 contacts selected").arg(ids.size()));
                    pair.ours = w.timed([&] { batch.command(w, target); }, batch.name);
                    if (w.main->dxDBGrid1->dataRowCount() != 0)
                        bench::fail(QStringLiteral("%1 rows left in the list").arg(w.main->dxDBGrid1->dataRowCount()));
                }
                QString script = QStringLiteral("BEGIN;\n");
                for (const QString& id : ids)
                    script += batch.statement(id, target);
                script += QStringLiteral("COMMIT;\n");
                pair.reference = bench::shellMs(shell, script, true);
                const QString where = QStringLiteral("GroupID = %1").arg(group);
                if (count(ours, where) != QLatin1String("0") || count(shell, where) != QLatin1String("0"))
                    bench::fail(batch.name + QStringLiteral(": contacts left in the group"));
                return pair;
            });
            table.row(batch.name + QStringLiteral(", list %1 (reference: the shell, %2, in one transaction)")
                                       .arg(sortText(sorted), batch.reference),
                      QStringLiteral("%1 of %2 contacts").arg(Listed).arg(Contacts), m);
        }
    }
    return 0;
}
