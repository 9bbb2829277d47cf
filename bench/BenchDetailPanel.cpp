// The main window's detail panel following the current contact over 100,000 contacts, 50,000 contact records and
// 5,000 photos of about 60 KB, beside the sqlite3 shell running the panel's two statements for the same contacts.
// Run by hand: build/bench/BenchDetailPanel
#include "bench/BenchSupport.h"
#include "bench/ClientFolder.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

namespace {

constexpr int Contacts = 100000;
constexpr int Records = 50000;
constexpr int Photos = 5000;
constexpr int Steps = 100;
constexpr int Rounds = 5;

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::Database db(Contacts);
    bench::useClientFolder(db.appPath());
    bench::ClientData data(db.connectionString());
    db.addRecords(Records, Contacts);
    db.addPhotos(Photos, Contacts / Photos, bench::noisyJpeg(320, 240));

    auto* main = new client::TFm_Main(client::AppPath);
    main->show();
    // The sample has birthdays and a diary entry for today: the reminder's modal window would wait for an answer.
    main->Tim_Alert->stop();
    QApplication::processEvents();
    main->TVGroup->setCurrentItem(main->TVGroup->topLevelItem(0));
    QApplication::processEvents();
    const int listed = main->ADOQ_Contact->recordCount();
    if (listed < (Rounds + 1) * Steps)
        bench::fail(QStringLiteral("the first group lists %1 contacts").arg(listed));
    main->ADOQ_Contact->first();
    QApplication::processEvents();

    bench::Table table(QStringLiteral("BenchDetailPanel"));
    const bench::Measured m = bench::measure(Rounds, [&] {
        QStringList ids;
        const double ours = bench::msOf([&] {
            for (int i = 0; i < Steps; ++i) {
                main->ADOQ_Contact->next();
                QApplication::processEvents();
                ids << main->ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"))->asString();
            }
        });
        QString script;
        for (const QString& id : ids)
            script += QStringLiteral("Select * from ContactInfo Where ContactManID=%1;\n"
                                     "Select * from Pic Where ContactManID= %1;\n")
                          .arg(id);
        return bench::Pair{ours / Steps, bench::shellMs(db.path(), script, true) / Steps};
    });
    table.row(QStringLiteral("row change with the panel open (reference: its two statements in the shell)"),
              QStringLiteral("%1 contacts, %2 records, %3 photos").arg(Contacts).arg(Records).arg(Photos), m,
              QStringLiteral("ms"), QStringLiteral("per row, %1 rows a round").arg(Steps));
    delete main;
    client::DM_Main = nullptr;
    return 0;
}
