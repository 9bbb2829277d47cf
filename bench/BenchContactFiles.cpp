// The contact dialog's photo list with 30 photos of about 3 MB, beside the sqlite3 shell reading the same blobs plus
// a bare decode of the same bytes; adding and viewing a 50 MB attachment in both storage kinds, beside the shell's
// readfile() and writefile() of the same file.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/BenchContactFiles
#include "client/contacts/AttachmentPage.h"
#include "client/contacts/PhotoPage.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTextStream>

namespace {

constexpr int Photos = 30;

double sqliteShellMs(const QString& db, const QString& sql) {
    QProcess shell;
    shell.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    shell.start(QStringLiteral("sqlite3"), {db, sql});
    if (!shell.waitForFinished(300000) || shell.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// A photo-sized JPEG of about 3 MB: noise keeps the encoder from squeezing it.
QByteArray noisyJpeg() {
    QImage image(2400, 1600, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + int(random.bounded(64))) & 255, (y + int(random.bounded(64))) & 255,
                           int(random.bounded(256)));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 92);
    return bytes;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    ContactEditFixture f;
    const int id = f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
    const QByteArray jpeg = noisyJpeg();
    {
        QSqlQuery q(f.fx.database());
        q.prepare(QStringLiteral("Insert into Pic (ContactManID, Title, FileName, FileExt, PicType, Picture) values "
                                 "(?, 'p.jpg', 'p.jpg', '.jpg', 2, ?)"));
        for (int i = 0; i < Photos; ++i) {
            q.addBindValue(id);
            q.addBindValue(jpeg);
            if (!q.exec()) {
                out << "cannot store the photos: " << q.lastError().text() << "\n";
                return 1;
            }
        }
    }
    f.openContacts();
    f.contacts.last();
    client::TFm_ContactEdit dialog(&f.owner, f.sources());
    client::Fm_ContactEdit = &dialog;
    dialog.show();
    client::PhotoPage* photos = dialog.PhotoSheet;
    client::AttachmentPage* files = dialog.AttachmentSheet;

    out << "photo of " << jpeg.size() / 1024 << " KB, " << Photos << " photos\n";
    out << "what                                      ours ms   baseline ms  ratio\n";
    const auto line = [&out](const QString& what, double ours, double base) {
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(what, -40)
                   .arg(ours, 8, 'f', 1)
                   .arg(base, 12, 'f', 1)
                   .arg(base > 0 ? ours / base : 0.0, 6, 'f', 2);
        out.flush();
    };
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        dialog.LoadContactChildren(); // reopens ADOQ_Pic and rebuilds the thumbnails, shows the first
        const double ours = ms(t);
        const double shell =
            sqliteShellMs(f.fx.databasePath(), QStringLiteral("select Picture from Pic where ContactManID=%1").arg(id));
        t.restart();
        for (int i = 0; i < Photos + 1; ++i) { // every thumbnail and the preview
            QByteArray copy = jpeg;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "JPEG");
            if (reader.read().isNull())
                return 1;
        }
        const double decode = ms(t);
        line(QStringLiteral("photo list (%1 items)").arg(photos->ListView1->count()), ours, shell + decode);
    }

    const QString big = f.fx.appPath() + QStringLiteral("big.bin");
    QByteArray content(50 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + (i >> 12));
    vm::test::writeFile(big, content);
    // The shell's own blob round trip over the same file.
    const QString db = f.fx.databasePath();
    sqliteShellMs(db, QStringLiteral("create table if not exists B (c blob)"));
    const double shellIn = sqliteShellMs(db, QStringLiteral("insert into B values (readfile('%1'))").arg(big));
    const double shellOut = sqliteShellMs(
        db, QStringLiteral("select writefile('%1', c) from B").arg(f.fx.appPath() + QStringLiteral("shell.bin")));
    for (const bool inDatabase : {true, false}) {
        (inDatabase ? files->RBSaveDB : files->RBSaveFile)->setChecked(true);
        vm::Dialogs::pushFile(big);
        QElapsedTimer t;
        t.start();
        files->MenuItem1Click();
        const double add = ms(t);
        files->LV_File->selectRow(files->LV_File->model()->rowCount() - 1);
        t.restart();
        files->MenuItem7Click();
        const double view = ms(t);
        const QString kind = inDatabase ? QStringLiteral("database") : QStringLiteral("folder");
        line(QStringLiteral("add 50 MB, ") + kind, add, shellIn);
        t.restart();
        files->LoadAttachmentList();
        line(QStringLiteral("  list reload after it"), ms(t), shellOut);
        line(QStringLiteral("view 50 MB, ") + kind, view, shellOut);
    }
    return 0;
}
