// The contact dialog's files: the photo list with 30 photos of about 3 MB beside the shell reading the same blobs
// plus a bare decode of the same bytes; a 50 MB attachment added, listed and viewed in both storage kinds beside the
// shell's readfile() into the same table, its writefile() out of it, and cp for the folder copies.
// Run by hand: build/bench/BenchContactFiles
#include "bench/BenchSupport.h"
#include "client/contacts/AttachmentPage.h"
#include "client/contacts/PhotoPage.h"
#include "platform/os/Clock.h"
#include "platform/os/Shell.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardItemModel>

namespace {

constexpr int Photos = 30;
constexpr int Rounds = 3;
// The attachment list step adds shell inserts until this many attachments are stored in the
// database.
constexpr int ListedAttachments = 10;
// 50 × 1024 × 1024 = 52,428,800 bytes, which the table rows report as 50 MB.
constexpr qint64 Big = 50 * 1024 * 1024;

} // namespace

int main(int argc, char* argv[]) {
    // Offscreen is set only when the caller has not chosen a platform, so the dialog can be shown
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vm::Shell::setRecording(true);
    ContactEditFixture f;
    const int id = f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
    const QByteArray jpeg = bench::noisyJpeg(2400, 1600);
    bench::addPhotos(f.fx.database(), Photos, 0, jpeg);
    // Every Pic row added above is moved onto the single contact, so the dialog's photo list reads
    // all of them.
    f.fx.exec(QStringLiteral("Update Pic Set ContactManID=%1").arg(id));
    f.openContacts();
    f.contacts.last();
    client::TFm_ContactEdit dialog(&f.owner, f.sources());
    client::Fm_ContactEdit = &dialog;
    dialog.show();
    client::PhotoPage* photos = dialog.PhotoSheet;
    client::AttachmentPage* files = dialog.AttachmentSheet;
    const QString db = f.fx.databasePath();
    bench::Table table(QStringLiteral("BenchContactFiles"));

    const bench::Measured photoList = bench::measure(Rounds, [&] {
        const double ours = bench::msOf([&] { dialog.LoadContactChildren(); });
        // The reference is the shell's time to read the blobs plus the time this process needs to
        // decode the same JPEG bytes.
        double reference = bench::shellMs(db, QStringLiteral("select Picture from Pic where ContactManID=%1").arg(id));
        reference += bench::msOf([&] {
            // The loop runs Photos + 1 times, which is 31 decodes for 30 photos.
            for (int i = 0; i < Photos + 1; ++i) { // every thumbnail and the preview
                QByteArray copy = jpeg;
                QBuffer buffer(&copy);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "JPEG");
                // A null image means the bytes did not decode, and the bench stops rather than
                // time a reader that produced nothing.
                if (reader.read().isNull())
                    bench::fail(QStringLiteral("cannot decode the photo"));
            }
        });
        return bench::Pair{ours, reference};
    });
    table.row(QStringLiteral("photo list (reference: the shell reading the blobs, plus decoding them)"),
              QStringLiteral("%1 photos of %2 KB").arg(photos->ListView1->count()).arg(jpeg.size() / 1024), photoList);

    const QString big = f.fx.appPath() + QStringLiteral("big.bin");
    QByteArray content(Big, Qt::Uninitialized);
    for (qsizetype i = 0; i < content.size(); ++i)
        content[i] = char(i * 7 + (i >> 12));
    vm::test::writeFile(big, content);
    // The 50 MB buffer is released before the adds are measured, so it is not part of the memory
    // baseline.
    content = QByteArray();
    const QString copies = f.fx.appPath() + QStringLiteral("copies/");
    QDir().mkpath(copies);
    // This counter is shared by both storage kinds. It moves each add's clock a minute further
    // ahead and names each cp target.
    int copy = 0;
    // Selects the bottom row of the attachment list's model.
    const auto lastRow = [&] { files->LV_File->selectRow(files->LV_File->model()->rowCount() - 1); };

    for (const bool inDatabase : {true, false}) {
        const QString kind = inDatabase ? QStringLiteral("database") : QStringLiteral("folder");
        (inDatabase ? files->RBSaveDB : files->RBSaveFile)->setChecked(true);
        QList<double> peaks;
        const bench::Measured add = bench::measure(Rounds, [&] {
            // A folder copy is named by the second it is added in: each round's copy gets a second of its own.
            vm::Clock::setNow(QDateTime::currentDateTime().addSecs(60 * ++copy));
            vm::Dialogs::pushFile(big);
            const qint64 baseline = bench::residentBytes();
            bench::resetPeakMemory();
            const double ours = bench::msOf([&] { files->MenuItem1Click(); });
            // The peak is measured above the resident size taken just before the add. For example,
            // a 200 MB baseline and a 260 MB peak record 60 MB.
            peaks << double(bench::peakResidentBytes() - baseline) / (1024 * 1024);
            const double reference =
                inDatabase ? bench::shellMs(db, QStringLiteral("insert into Accessories (ContactManID, FileName, "
                                                               "SavePos, FileContent) values (%1, 'big.bin', 1, "
                                                               "readfile('%2'))")
                                                    .arg(id)
                                                    .arg(big))
                           : bench::programMs(QStringLiteral("cp"), {big, copies + QString::number(copy)});
            return bench::Pair{ours, reference};
        });
        table.row(QStringLiteral("add into the %1 (reference: %2)")
                      .arg(kind, inDatabase ? QStringLiteral("the shell's readfile() into the same table")
                                            : QStringLiteral("cp of the file")),
                  QStringLiteral("50 MB"), add);
        if (inDatabase) {
            bench::Measured memory;
            // The first peak is the uncounted warm-up. Every round is compared against 50 MB,
            // which is the file's size.
            memory.warmUp = {peaks.takeFirst(), 50};
            memory.ours = peaks;
            for (int i = 0; i < peaks.size(); ++i)
                memory.reference << 50;
            table.row(QStringLiteral("peak memory of adding into the database, above the window's (reference: the "
                                     "file's size)"),
                      QStringLiteral("50 MB"), memory, QStringLiteral("MB"));
        }

        // The clock goes back to real time before the rows are counted and the views are timed.
        vm::Clock::reset();
        // The shell's rows have no date.
        if (f.fx.dump(QStringLiteral("select count(*) from Accessories where SavePos=%1 and CreateDate is not null")
                          .arg(inDatabase ? 1 : 2))
                .toInt() != Rounds + 1)
            bench::fail(QStringLiteral("an add into the %1 did not add a row").arg(kind));
        files->LoadAttachmentList();
        lastRow();
        // The bottom row is the newest attachment. Its key lets the shell's writefile read the
        // same row, and it stays selected for every view round.
        const QString key = files->SelectedAttachmentId();
        const bench::Measured view = bench::measure(Rounds, [&] {
            const double ours = bench::msOf([&] { files->MenuItem7Click(); });
            const double reference =
                inDatabase
                    ? bench::shellMs(db, QStringLiteral("select writefile('%1', FileContent) from Accessories where "
                                                        "AccessoriesID=%2")
                                             .arg(copies + QStringLiteral("out.bin"), key))
                    : bench::programMs(QStringLiteral("cp"), {big, copies + QStringLiteral("out.bin")});
            return bench::Pair{ours, reference};
        });
        table.row(QStringLiteral("view from the %1 (reference: %2)")
                      .arg(kind, inDatabase ? QStringLiteral("the shell's writefile() of the same row")
                                            : QStringLiteral("cp of the file")),
                  QStringLiteral("50 MB"), view);
    }

    // The list of one contact holding ten 50 MB files in the database (and the folder copies added above).
    const int stored = f.fx.dump(QStringLiteral("select count(*) from Accessories where SavePos=1")).toInt();
    for (int i = stored; i < ListedAttachments; ++i)
        bench::shellMs(db, QStringLiteral("insert into Accessories (ContactManID, FileName, SavePos, FileContent) "
                                          "values (%1, 'big.bin', 1, readfile('%2'))")
                               .arg(id)
                               .arg(big));
    // The statement leaves out FileContent, so the shell reference lists the rows without reading
    // the 50 MB blobs.
    const QString listed =
        QStringLiteral("select AccessoriesID, ContactManID, FileName, FileSize, CreateDate, SavePos, "
                       "FilePath, AbsoluteFilePath, Remark from Accessories Where ContactManID= %1")
            .arg(id);
    const bench::Measured list = bench::measure(Rounds, [&] {
        const double ours = bench::msOf([&] { files->LoadAttachmentList(); });
        return bench::Pair{ours, bench::shellMs(db, listed)};
    });
    // The size column gives the list model's rows, folder copies included, and separately the
    // number of rows stored in the database.
    table.row(QStringLiteral("attachment list (reference: the shell reading the same rows)"),
              QStringLiteral("%1 rows, %2 of 50 MB in the database")
                  .arg(files->LV_File->model()->rowCount())
                  .arg(f.fx.dump(QStringLiteral("select count(*) from Accessories where SavePos=1"))),
              list);
    return 0;
}
