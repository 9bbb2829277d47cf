// The main window's detail panel stepping through 500 contacts with the panel open, over 100,000 contacts, 200,000
// contact records and 5,000 photos of about 60 KB; beside the sqlite3 shell running the same two statements for
// the same ids in one run.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/BenchDetailPanel
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QTreeWidget>

namespace {

constexpr int Contacts = 100000;
constexpr int Records = 200000;
constexpr int Photos = 5000;
constexpr int Steps = 500;

// A JPEG of about 60 KB: noise keeps the encoder from squeezing it.
QByteArray photo() {
    QImage image(320, 240, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(int(random.bounded(256)), (x + y) & 255, int(random.bounded(256))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

bool fill(QSqlDatabase db, QTextStream& out) {
    const QByteArray jpeg = photo();
    out << "photo of " << jpeg.size() / 1024 << " KB\n";
    db.transaction();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("Insert into ContactGroup (GroupID, GroupName, ParentGroupID, SortNum) values "
                               "(1, 'A', 0, 1)")))
        return false;
    q.prepare(QStringLiteral("Insert into ContactManInfo (ContactManID, Name, GroupID) values (?, ?, 1)"));
    for (int i = 1; i <= Contacts; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("联系人%1").arg(i));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("Insert into ContactInfo (ContactManID, ContactMan, ContactContent) values (?, ?, ?)"));
    for (int i = 0; i < Records; ++i) {
        q.addBindValue(i % Contacts + 1);
        q.addBindValue(QStringLiteral("经理"));
        q.addBindValue(QStringLiteral("谈了合同的事"));
        if (!q.exec())
            return false;
    }
    q.prepare(QStringLiteral("Insert into Pic (ContactManID, PicType, Picture) values (?, 2, ?)"));
    for (int i = 0; i < Photos; ++i) {
        q.addBindValue(i * (Contacts / Photos) + 1);
        q.addBindValue(jpeg);
        if (!q.exec())
            return false;
    }
    return db.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    vm::test::AppFixture fx;
    client::AppPath = fx.appPath();
    client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
    client::CfgPath = client::AppPath + QStringLiteral("Cfg/");
    QDir().mkpath(client::CfgPath);
    vm::IniFile(client::IniPath).writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
    client::CurEditRight = 1;
    client::LoggedIn = true;
    vm::Dialogs::setScripted(true);
    client::TDM_Main dm;
    client::DM_Main = &dm;
    dm.ADOC_NSM->setConnectionString(fx.connectionString());
    dm.ADOC_NSM->open();
    dm.PrepareDatabase();
    if (!fill(fx.database(), out)) {
        out << "cannot fill the database\n";
        return 1;
    }

    auto* main = new client::TFm_Main(client::AppPath);
    main->show();
    QApplication::processEvents();
    main->TVGroup->setCurrentItem(main->TVGroup->topLevelItem(0));
    QApplication::processEvents();
    out << "contacts listed: " << main->ADOQ_Contact->recordCount() << "\n";
    // Start on a photo's contact; every 20th contact has a photo.
    main->ADOQ_Contact->first();
    QApplication::processEvents();

    QStringList ids;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < Steps; ++i) {
        main->ADOQ_Contact->next();
        QApplication::processEvents();
        ids << main->ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"))->asString();
    }
    const double ours = double(t.nsecsElapsed()) / 1e6 / Steps;

    QString script;
    for (const QString& id : ids)
        script += QStringLiteral("Select * from ContactInfo Where ContactManID=%1;\nSelect * from Pic Where "
                                 "ContactManID= %1;\n")
                      .arg(id);
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    t.restart();
    shell.start(QStringLiteral("sqlite3"), {fx.databasePath()});
    shell.write(script.toUtf8());
    shell.closeWriteChannel();
    if (!shell.waitForFinished(600000) || shell.exitCode() != 0) {
        out << "the sqlite3 shell failed\n";
        return 1;
    }
    const double base = double(t.nsecsElapsed()) / 1e6 / Steps;
    out << QStringLiteral("per row change: ours %1 ms, sqlite3 shell %2 ms, ratio %3\n")
               .arg(ours, 0, 'f', 2)
               .arg(base, 0, 'f', 2)
               .arg(base > 0 ? ours / base : 0.0, 0, 'f', 2);
    delete main;
    client::DM_Main = nullptr;
    return 0;
}
