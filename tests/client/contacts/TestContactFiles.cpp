/*
 * Qt Test suite for the photo and attachment pages of the contact edit dialog. It checks both the
 * widgets and the Pic and Accessories rows through adding, previewing, saving, moving, remarking
 * and deleting. Each step queues its input before the action runs: a file name with
 * vm::Dialogs::pushFile, a message-box answer with pushAnswer, or prompt text with answerAskText.
 * Results are read back from the shown dialogs, from vm::Shell::requests() and from SQL dumps.
 * init and cleanup bracket every test so that shell recording and CurEditRight start the same each
 * time, and FixedClock pins the time that goes into stamped folder names and CreateDate.
 */
#include "client/contacts/AttachmentPage.h"
#include "client/contacts/PhotoImage.h"
#include "client/contacts/PhotoPage.h"
#include "client/core/Settings.h"
#include "platform/os/Shell.h"
#include "tests/support/ContactEditFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ModalWatch.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

using namespace client;
using vm::test::answerAskText;
using vm::test::readFile;
using vm::test::shownTexts;
using vm::test::writeFile;

namespace {

// Builds predictable content in which byte i is (i*31 + seed) XOR (i >> 8), cut to a char. For
// seed 'a' (97), bytes 0..2 are 97, 128 and 159. The i >> 8 term makes each 256-byte block differ
// from the one before, so a block stored in the wrong place does not compare equal.
QByteArray bytesOf(int size, char seed) {
    // The buffer is left unfilled because the loop writes every byte.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 31 + seed) ^ (i >> 8));
    return b;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after each one. A slot
// whose name ends in _data supplies the rows that QFETCH reads in the test of the same name.
class TestContactFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // With recording on, requests() lists what the pages asked the shell to open. Clearing it
        // makes every count below start from zero.
        vm::Shell::setRecording(true);
        vm::Shell::clearRequests();
    }
    void cleanup() {
        vm::Shell::setRecording(false);
        // readOnlyUser lowers the edit right to 0, so it is restored here; the other tests expect
        // a user who may edit.
        CurEditRight = 1;
    }

    void photoCommands() {
        ContactEditFixture f;
        const int id = f.editContact();
        // The names set up the cases below: fake.jpg holds PNG bytes under a JPEG name, real.png
        // is a type that is not accepted, and photo.JPEG has an upper-case extension.
        const QString dir = f.fx.appPath() + QStringLiteral("in/");
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("wide.jpg"), picturebytes::encoded(300, 100, Qt::red, "JPEG"));
        writeFile(dir + QStringLiteral("tall.bmp"), picturebytes::encoded(100, 300, Qt::green, "BMP"));
        writeFile(dir + QStringLiteral("anim.gif"), picturebytes::gif(48, 24));
        writeFile(dir + QStringLiteral("photo.JPEG"), picturebytes::encoded(20, 20, Qt::blue, "JPEG"));
        writeFile(dir + QStringLiteral("fake.jpg"), picturebytes::encoded(20, 20, Qt::blue, "PNG"));
        writeFile(dir + QStringLiteral("real.png"), picturebytes::encoded(20, 20, Qt::blue, "PNG"));
        auto dialog = f.openDialog();
        dialog->PageControl1->setCurrentWidget(dialog->PhotoSheet);
        PhotoPage* page = dialog->PhotoSheet;
        QVERIFY(page->ToolBar3->isEnabled());
        // The list keeps a fixed width of 137 in this layout.
        QCOMPARE(page->ListView1->width(), 137);

        // Each add takes the file queued for the open dialog, and the new item becomes the last
        // and current row.
        for (const char* name : {"wide.jpg", "tall.bmp", "anim.gif", "photo.JPEG"}) {
            vm::Dialogs::pushFile(dir + QString::fromLatin1(name));
            page->ToolButton2->click();
            QCOMPARE(page->ListView1->currentRow(), page->ListView1->count() - 1);
        }
        QCOMPARE(page->ListView1->count(), 4);
        // The expected dump shows the mapping: .jpg and .jpeg give PicType 2, .bmp gives 1 and
        // .gif gives 3. FileExt is lower-cased (photo.JPEG gives .jpeg), and length(Picture)
        // equals the file size, so the bytes are stored unchanged.
        QCOMPARE(f.fx.dump(QStringLiteral("select ContactManID, Title, FileName, FileExt, PicType, length(Picture) "
                                          "from Pic order by PicID")),
                 QStringLiteral("%1:wide.jpg:wide.jpg:.jpg:2:%2|%1:tall.bmp:tall.bmp:.bmp:1:%3|"
                                "%1:anim.gif:anim.gif:.gif:3:%4|%1:photo.JPEG:photo.JPEG:.jpeg:2:%5")
                     .arg(id)
                     .arg(readFile(dir + QStringLiteral("wide.jpg")).size())
                     .arg(readFile(dir + QStringLiteral("tall.bmp")).size())
                     .arg(picturebytes::gif(48, 24).size())
                     .arg(readFile(dir + QStringLiteral("photo.JPEG")).size()));
        QCOMPARE(page->ListView1->item(0)->text(), QStringLiteral("wide.jpg"));
        // ImgList_Photo keeps one decoded image per list item, four here.
        QCOMPARE(page->ImgList_Photo.size(), 4);

        // A picture file of another kind than its name says, or of a type not taken: nothing stored.
        vm::Dialogs::clearShown();
        // The JPEG name over PNG content is refused with a message naming the file; the row count
        // at 117 confirms nothing was stored.
        vm::Dialogs::pushFile(dir + QStringLiteral("fake.jpg"));
        page->ToolButton2->click();
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("图片文件无法识别：fake.jpg")});
        // A type not taken says so and names the types taken; the picture dialog offers only those.
        vm::Dialogs::clearShown();
        vm::Dialogs::pushFile(dir + QStringLiteral("real.png"));
        page->ToolButton2->click();
        // Exactly one dialog of the Warning kind appears, and its second line names the four
        // accepted types.
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown()[0].kind, vm::Dialogs::Kind::Warning);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral(
                                   "不能添加该类型的图片：real.png\n可添加的图片类型：GIF、JPG、JPEG、BMP。")});
        // The open-dialog filter offers the same four extensions as the warning, each also on its
        // own.
        QCOMPARE(PhotoPage::PictureFilter,
                 QStringLiteral("All (*.gif *.jpg *.jpeg *.bmp);;CompuServe GIF Image (*.gif);;JPEG Image File "
                                "(*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)"));
        vm::Dialogs::clearShown();
        // A file that does not exist adds no row and no item. No message check is made for this
        // case.
        vm::Dialogs::pushFile(dir + QStringLiteral("missing.jpg"));
        page->ToolButton2->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from Pic")), QStringLiteral("4"));
        QCOMPARE(page->ListView1->count(), 4);

        // The preview: the GIF fits, shown at its own size and centred; the wide one is scaled into the square.
        page->ListView1->setCurrentRow(2);
        QVERIFY(page->Image1->isVisible());
        QCOMPARE(page->Image1->geometry(), FitPictureRect(QSize(48, 24), page->Panel2->size()));
        shoot(dialog.get(), QStringLiteral("contact-photos-gif"));
        page->ListView1->setCurrentRow(0);
        QCOMPARE(page->Image1->geometry(), FitPictureRect(QSize(300, 100), page->Panel2->size()));
        shoot(dialog.get(), QStringLiteral("contact-photos-landscape"));
        page->ListView1->setCurrentRow(1);
        QCOMPARE(page->Image1->geometry(), FitPictureRect(QSize(100, 300), page->Panel2->size()));
        shoot(dialog.get(), QStringLiteral("contact-photos-portrait"));

        // Save as writes the stored bytes over an existing file, without asking.
        const QString target = dir + QStringLiteral("out.bmp");
        writeFile(target, "old");
        vm::Dialogs::clearShown();
        vm::Dialogs::pushFile(target);
        page->ToolButton1->click();
        QCOMPARE(readFile(target), readFile(dir + QStringLiteral("tall.bmp")));
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("图片保存完毕!")});

        // Delete: No keeps it, Yes removes it and the list is rebuilt on the first photo.
        vm::Dialogs::pushAnswer(QMessageBox::No);
        // The current row is still 1 (tall.bmp). No keeps all four items; Yes deletes tall.bmp,
        // and the rebuilt list selects row 0.
        page->ToolButton5->click();
        QCOMPARE(page->ListView1->count(), 4);
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        page->ToolButton5->click();
        QCOMPARE(page->ListView1->count(), 3);
        QCOMPARE(f.fx.dump(QStringLiteral("select Title from Pic order by PicID")),
                 QStringLiteral("wide.jpg|anim.gif|photo.JPEG"));
        QCOMPARE(page->ListView1->currentRow(), 0);
        // Three more confirmed deletes empty the list, and the preview is then hidden.
        for (int i = 0; i < 3; ++i) {
            vm::Dialogs::pushAnswer(QMessageBox::Yes);
            page->ToolButton5->click();
        }
        QCOMPARE(page->ListView1->count(), 0);
        QVERIFY(!page->Image1->isVisible());
        vm::Dialogs::clearShown();
        page->ToolButton5->click(); // nothing selected: nothing asked
        page->ToolButton1->click();
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // Stored rows: a GIF first shows on opening; a row that does not decode still gets its item to delete.
    void storedPhotos() {
        ContactEditFixture f;
        const int id = f.editContact();
        QSqlDatabase db = f.fx.database();
        QSqlQuery q(db);
        // Rows are written straight to the table, bypassing the page, to test loading. FileExt is
        // left empty.
        q.prepare(QStringLiteral("Insert into Pic (ContactManID, Title, FileName, FileExt, PicType, Picture) "
                                 "values (?, ?, ?, ?, ?, ?)"));
        const auto add = [&](const QString& title, int type, const QByteArray& bytes) {
            q.addBindValue(id);
            q.addBindValue(title);
            q.addBindValue(title);
            q.addBindValue(QString());
            q.addBindValue(type);
            q.addBindValue(bytes);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        };
        add(QStringLiteral("a.gif"), 3, picturebytes::gif(48, 24));
        // Text bytes under a JPEG type cannot be decoded as a picture.
        add(QStringLiteral("broken.jpg"), 2, QByteArray("no picture"));
        auto dialog = f.openDialog();
        PhotoPage* page = dialog->PhotoSheet;
        dialog->PageControl1->setCurrentWidget(page);
        // The selection handler is called directly so the preview for the current row is built
        // before the checks.
        page->ListView1SelectItem();
        QCOMPARE(page->ListView1->count(), 2);
        QVERIFY(page->Image1->isVisible());
        // The GIF is shown at its own 48x24 size.
        QCOMPARE(page->Image1->pixmap().size(), QSize(48, 24));
        // The undecodable row still has an entry in ImgList_Photo, which keeps list and image
        // indexes aligned. The test checks one fixed colour at (40,40).
        QCOMPARE(page->ImgList_Photo[1].pixel(40, 40), qRgb(224, 223, 227));
        page->ListView1->setCurrentRow(1);
        // Selecting the broken row hides the preview, yet a confirmed delete still removes it.
        QVERIFY(!page->Image1->isVisible());
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        page->ToolButton5->click();
        QCOMPARE(f.fx.dump(QStringLiteral("select Title from Pic")), QStringLiteral("a.gif"));
    }

    // Add, view twice, save over a file, move both ways, remark, delete; under each storage setting.
    void attachmentLifeCycle_data() {
        // A null string means the setting is not written at all (see 211), which is not the same
        // as an empty value.
        QTest::addColumn<QString>("savePos"); // null: key missing
        QTest::addColumn<int>("stored");
        QTest::newRow("missing") << QString() << 1;
        QTest::newRow("database") << "1" << 1;
        QTest::newRow("folder") << "2" << 2;
        // A value that is neither missing nor "1" stores into the folder, as "3" shows.
        QTest::newRow("other value") << "3" << 2;
    }
    void attachmentLifeCycle() {
        QFETCH(QString, savePos);
        QFETCH(int, stored);
        ContactEditFixture f;
        const int id = f.editContact();
        if (!savePos.isNull())
            Settings::SavePos.write(savePos);
        // The pinned time 2024-03-05 14:07:09 becomes both CreateDate and the stamp 20240305140709
        // in the folder copy's name.
        vm::test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        const QString source = f.fx.appPath() + QStringLiteral("in/a.doc");
        QDir().mkpath(f.fx.appPath() + QStringLiteral("in"));
        const QByteArray content = bytesOf(1536, 'a');
        writeFile(source, content);
        auto dialog = f.openDialog();
        AttachmentPage* page = dialog->AttachmentSheet;
        dialog->PageControl1->setCurrentWidget(page);
        QVERIFY(!page->Panel3->isVisible());
        // For "3" neither radio is checked, even though storage goes to the folder.
        QCOMPARE(page->RBSaveDB->isChecked(), savePos.isNull() || savePos == QLatin1String("1"));
        QCOMPARE(page->RBSaveFile->isChecked(), savePos == QLatin1String("2"));

        vm::Dialogs::pushFile(source);
        page->MenuItem1Click();
        // The stamped name is the clock as yyyyMMddhhmmss, an underscore, then the original name.
        const QString stamped = QStringLiteral("20240305140709_a.doc");
        const QString folderCopy = f.fx.appPath() + QStringLiteral("Accessories/") + stamped;
        // 1536 bytes show as 1.50K (1536/1024 = 1.5). A database row holds 1536 bytes of
        // FileContent and a null FilePath. A folder row holds null content and FilePath
        // "Accessories\" plus the stamped name, with a backslash.
        QCOMPARE(
            f.fx.dump(QStringLiteral("select ContactManID, FileName, FileSize, CreateDate, SavePos, "
                                     "length(FileContent), FilePath from Accessories")),
            QStringLiteral("%1:a.doc:1.50K:2024-03-05 14:07:09:%2:%3")
                .arg(id)
                .arg(stored)
                .arg(stored == 1 ? QStringLiteral("1536:<null>") : QStringLiteral("<null>:Accessories\\") + stamped));
        QCOMPARE(QFile::exists(folderCopy), stored == 2);
        QStandardItemModel* model = page->LV_File->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(model->item(0, 1)->text(), QStringLiteral("1.50K"));
        // Column 2 shows where the file is kept, with one text for database and one for folder.
        QCOMPARE(model->item(0, 2)->text(), stored == 1 ? QStringLiteral("数据库") : QStringLiteral("文件夹"));
        QCOMPARE(model->item(0, 4)->text(), QStringLiteral("2024-03-05 14:07:09"));
        // The row key in AccessoriesIdRole names the Tmp subfolder that views are written to.
        const QString key = model->item(0, 0)->data(AttachmentPage::AccessoriesIdRole).toString();
        QCOMPARE(key, f.fx.dump(QStringLiteral("select AccessoriesID from Accessories")));

        // Viewing writes the copy anew each time, then opens it.
        page->LV_File->selectRow(0);
        const QString viewed = f.fx.appPath() + QStringLiteral("Tmp/") + key + QStringLiteral("/a.doc");
        // The first view writes Tmp/<key>/a.doc and asks the shell to open it. The copy is then
        // spoiled on purpose, and viewing again by double-click must restore the original bytes.
        page->MenuItem7Click();
        writeFile(viewed, "changed by the viewer");
        page->LV_File->reportView()->doubleClicked(model->index(0, 0));
        QCOMPARE(readFile(viewed), content);
        // There is one shell request per view, and the second one targets the viewed copy.
        QCOMPARE(vm::Shell::requests().size(), 2);
        QCOMPARE(vm::Shell::requests().at(1).target, viewed);

        // Saving replaces an existing file and says where it went.
        const QString saved = f.fx.appPath() + QStringLiteral("in/copy.doc");
        writeFile(saved, "old");
        vm::Dialogs::clearShown();
        vm::Dialogs::pushFile(saved);
        // Save as replaces "old" with the attachment's bytes and reports the target path.
        page->N10Click();
        QCOMPARE(readFile(saved), content);
        QCOMPARE(shownTexts(), QStringList{QStringLiteral("文件已保存到") + saved});

        // Moving there and back.
        clock.set(QDateTime(QDate(2024, 3, 6), QTime(8, 0, 0)));
        page->LV_File->selectRow(0);
        // Each move flips the storage place, so two moves return to the starting setting. Either
        // way one move went into the folder at the new time, so that copy exists and FilePath
        // still names it, even for a row that is back in the database.
        page->N1Click();
        page->LV_File->selectRow(0);
        page->N1Click();
        const QString movedCopy = f.fx.appPath() + QStringLiteral("Accessories/20240306080000_a.doc");
        QCOMPARE(f.fx.dump(QStringLiteral("select SavePos, length(FileContent), FilePath from Accessories")),
                 QStringLiteral("%1:%2:Accessories\\20240306080000_a.doc")
                     .arg(stored)
                     .arg(stored == 1 ? QStringLiteral("1536") : QStringLiteral("<null>")));
        QCOMPARE(readFile(movedCopy), content);
        // Moving out of the folder leaves the first stamped copy on disk.
        QCOMPARE(QFile::exists(folderCopy), stored == 2);
        page->LV_File->selectRow(0);
        // After the moves, viewing still yields the original bytes.
        page->MenuItem7Click();
        QCOMPARE(readFile(viewed), content);

        // Remark: cancel keeps it, OK sets it, OK on nothing clears it.
        page->LV_File->selectRow(0);
        // Each answer is queued before the prompt opens. The first sets the remark, a null answer
        // cancels and keeps it (288), and an empty answer clears the column to NULL (292).
        answerAskText(QStringLiteral("合同"));
        page->N12Click();
        page->LV_File->selectRow(0);
        answerAskText(QString());
        page->N12Click();
        QCOMPARE(model->item(0, 3)->text(), QStringLiteral("合同"));
        page->LV_File->selectRow(0);
        answerAskText(QStringLiteral(""));
        page->N12Click();
        QCOMPARE(f.fx.dump(QStringLiteral("select Remark from Accessories")), QStringLiteral("<null>"));

        // Delete: No keeps the row, Yes removes it; the folder copy stays.
        page->LV_File->selectRow(0);
        // No leaves the row. Yes then removes both the list row and the table row but keeps the
        // folder file (304).
        vm::Dialogs::pushAnswer(QMessageBox::No);
        page->MenuItem2Click();
        QCOMPARE(model->rowCount(), 1);
        page->LV_File->selectRow(0);
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        page->MenuItem2Click();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from Accessories")), QStringLiteral("0"));
        QVERIFY(QFile::exists(movedCopy));
    }

    // A folder copy whose stamped name exists already: no row, the existing file untouched.
    void folderCopyFails() {
        ContactEditFixture f;
        f.editContact();
        Settings::SavePos.write(QStringLiteral("2"));
        vm::test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // The stamped name that the pinned clock will produce is created beforehand holding
        // "first". The source a.doc, holding "second", lies in the app folder.
        QDir().mkpath(f.fx.appPath() + QStringLiteral("Accessories"));
        const QString existing = f.fx.appPath() + QStringLiteral("Accessories/20240305140709_a.doc");
        writeFile(existing, "first");
        writeFile(f.fx.appPath() + QStringLiteral("a.doc"), "second");
        auto dialog = f.openDialog();
        vm::Dialogs::clearShown();
        vm::Dialogs::pushFile(f.fx.appPath() + QStringLiteral("a.doc"));
        dialog->AttachmentSheet->MenuItem1Click();
        // The copy fails, so no row is inserted and the existing file keeps "first". The single
        // message names the path that was in the way.
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from Accessories")), QStringLiteral("0"));
        QCOMPARE(readFile(existing), QByteArray("first"));
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QVERIFY(vm::Dialogs::shown().at(0).text.contains(existing));
    }

    // Names from the database never lead outside the two folders.
    void hostileNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("filePath");
        // viewedAs is the name the view copy must get inside Tmp/7/. It is empty-of-use when
        // readable is false, because then no file may appear there.
        QTest::addColumn<QString>("viewedAs"); // under Tmp/<key>/
        QTest::addColumn<bool>("readable");
        // Names keep only their last part: "..\..\evil.txt" becomes evil.txt and "/etc/passwd"
        // becomes passwd.
        QTest::newRow("parent in name") << "..\\..\\evil.txt"
                                        << "Accessories\\ok.txt"
                                        << "evil.txt" << true;
        QTest::newRow("slash path in name") << "/etc/passwd"
                                            << "Accessories\\ok.txt"
                                            << "passwd" << true;
        // A name of ".." or an empty name falls back to the row key 7.
        QTest::newRow("dot dot name") << ".."
                                      << "Accessories\\ok.txt"
                                      << "7" << true;
        QTest::newRow("empty name") << ""
                                    << "Accessories\\ok.txt"
                                    << "7" << true;
        // Control characters are dropped: "a\nb\x01.txt" becomes ab.txt.
        QTest::newRow("control characters") << "a\nb\x01.txt"
                                            << "Accessories\\ok.txt"
                                            << "ab.txt" << true;
        // Only "Accessories\" followed by a plain regular file inside that folder is read. Parent
        // steps, absolute paths, another folder, forward slashes, a link pointing outside and the
        // folder itself are all refused.
        QTest::newRow("path escapes") << "x.txt"
                                      << "Accessories\\..\\secret.txt"
                                      << "x.txt" << false;
        QTest::newRow("absolute path") << "x.txt"
                                       << "/tmp/secret.txt"
                                       << "x.txt" << false;
        QTest::newRow("other folder") << "x.txt"
                                      << "Tmp\\ok.txt"
                                      << "x.txt" << false;
        QTest::newRow("slash form") << "x.txt"
                                    << "Accessories/ok.txt"
                                    << "x.txt" << false;
        QTest::newRow("link") << "x.txt"
                              << "Accessories\\link.txt"
                              << "x.txt" << false;
        QTest::newRow("folder itself") << "x.txt"
                                       << "Accessories\\"
                                       << "x.txt" << false;
    }
    void hostileNames() {
        QFETCH(QString, fileName);
        QFETCH(QString, filePath);
        QFETCH(QString, viewedAs);
        QFETCH(bool, readable);
        ContactEditFixture f;
        const int id = f.editContact();
        const QString app = f.fx.appPath();
        QDir().mkpath(app + QStringLiteral("Accessories"));
        writeFile(app + QStringLiteral("Accessories/ok.txt"), "inside");
        writeFile(app + QStringLiteral("secret.txt"), "outside");
        // A symbolic link inside Accessories points at secret.txt outside it.
        QVERIFY(QFile::link(app + QStringLiteral("secret.txt"), app + QStringLiteral("Accessories/link.txt")));
        QSqlQuery q(f.fx.database());
        // The fixed key 7 puts the view copy in Tmp/7. The row is folder-stored (SavePos 2) with
        // no FileContent.
        q.prepare(QStringLiteral("Insert into Accessories (AccessoriesID, ContactManID, FileName, SavePos, FilePath) "
                                 "values (7, ?, ?, 2, ?)"));
        q.addBindValue(id);
        q.addBindValue(fileName);
        q.addBindValue(filePath);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        auto dialog = f.openDialog();
        AttachmentPage* page = dialog->AttachmentSheet;
        page->LV_File->selectRow(0);
        vm::Dialogs::clearShown();
        page->MenuItem7Click();
        const QString viewed = app + QStringLiteral("Tmp/7/") + viewedAs;
        // A readable row leaves exactly one file in Tmp/7; a refused row leaves none.
        QCOMPARE(QDir(app + QStringLiteral("Tmp/7")).entryList(QDir::Files),
                 readable ? QStringList{viewedAs} : QStringList());
        if (readable) {
            QCOMPARE(readFile(viewed), QByteArray("inside"));
            QCOMPARE(vm::Shell::requests().size(), 1);
        } else {
            // A refused read shows the read-error message and opens nothing.
            QCOMPARE(shownTexts(), QStringList{QStringLiteral("读取文件出错！")});
            QVERIFY(vm::Shell::requests().isEmpty());
            // Into the database: refused the same way, the row unchanged.
            page->LV_File->selectRow(0);
            // Moving a refused row into the database is refused the same way, so SavePos stays 2
            // and FileContent stays null.
            page->N1Click();
            QCOMPARE(f.fx.dump(QStringLiteral("select SavePos, FileContent from Accessories")),
                     QStringLiteral("2:<null>"));
        }
        // In every row the file outside stays intact and nothing is written above the app folder.
        QCOMPARE(readFile(app + QStringLiteral("secret.txt")), QByteArray("outside"));
        QVERIFY(!QFile::exists(app + QStringLiteral("evil.txt")));
    }

    // A new contact's photos and attachments go in with owner -1 and are handed to the dialog; another client's -1
    // rows are never shown, moved or removed.
    void newContactRows_data() { ContactEditFixture::addNewContactEndRows(); }
    void newContactRows() {
        QFETCH(QString, action);
        QFETCH(bool, kept);
        ContactEditFixture f;
        f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        // Rows with ID 50 and owner -1 are created first to be the other client's pending rows;
        // neither page may list them (427-428).
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Pic (PicID, ContactManID, Title) values (50, -1, 'other');"
                                         "Insert into Accessories (AccessoriesID, ContactManID, FileName, SavePos) "
                                         "values (50, -1, 'other', 1)")));
        const QString dir = f.fx.appPath();
        writeFile(dir + QStringLiteral("p.gif"), picturebytes::gif(10, 10));
        writeFile(dir + QStringLiteral("f.txt"), "text");
        f.openContacts();
        f.appendNew();
        auto dialog = f.openDialog();
        QCOMPARE(dialog->PhotoSheet->ListView1->count(), 0);
        QCOMPARE(dialog->AttachmentSheet->LV_File->model()->rowCount(), 0);
        vm::Dialogs::pushFile(dir + QStringLiteral("p.gif"));
        dialog->PhotoSheet->ToolButton2->click();
        vm::Dialogs::pushFile(dir + QStringLiteral("f.txt"));
        dialog->AttachmentSheet->MenuItem1Click();
        QCOMPARE(dialog->PhotoSheet->ListView1->count(), 1);
        QCOMPARE(dialog->AttachmentSheet->LV_File->model()->rowCount(), 1);
        // NewChildRows lists only the rows this dialog added, one per table.
        QCOMPARE(dialog->NewChildRows(ChildTable::Pic).size(), 1);
        QCOMPARE(dialog->NewChildRows(ChildTable::Accessories).size(), 1);
        f.contacts.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("乙"));

        // The dialog is ended by the row's action and destroyed before the tables are checked.
        ContactEditFixture::finish(*dialog, action);
        dialog.reset();
        // The new contact has the highest ContactManID.
        const QString newId = f.fx.dump(QStringLiteral("select max(ContactManID) from ContactManInfo"));
        // When kept, the dialog's rows take the new contact's ID (photo 51 follows 50). Otherwise
        // they are gone. In both cases the ID 50 rows stay at -1.
        QCOMPARE(f.fx.dump(QStringLiteral("select PicID, ContactManID from Pic order by PicID")),
                 kept ? QStringLiteral("50:-1|51:") + newId : QStringLiteral("50:-1"));
        QCOMPARE(f.fx.dump(QStringLiteral("select FileName, ContactManID from Accessories order by 1")),
                 kept ? QStringLiteral("f.txt:") + newId + QStringLiteral("|other:-1") : QStringLiteral("other:-1"));
    }

    // Large blobs come back unchanged.
    void bigFiles() {
        ContactEditFixture f;
        f.editContact();
        const QString dir = f.fx.appPath();
        // A 24-bit BMP of 1400x1250 takes 4200 bytes per row with no padding, so 5,250,000 bytes
        // plus header, which is above the 5,000,000 checked at 459.
        QImage big(1400, 1250, QImage::Format_RGB888);
        for (int y = 0; y < big.height(); ++y)
            for (int x = 0; x < big.width(); ++x)
                big.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
        QVERIFY(big.save(dir + QStringLiteral("big.bmp"), "BMP"));
        const QByteArray photo = readFile(dir + QStringLiteral("big.bmp"));
        QVERIFY(photo.size() > 5000000);
        // The attachment is 20 MiB, 20,971,520 bytes. No SavePos is written, so it goes to the
        // database as in the missing-key row.
        const QByteArray file = bytesOf(20 * 1024 * 1024, 'z');
        writeFile(dir + QStringLiteral("big.bin"), file);
        auto dialog = f.openDialog();
        vm::Dialogs::pushFile(dir + QStringLiteral("big.bmp"));
        dialog->PhotoSheet->ToolButton2->click();
        vm::Dialogs::pushFile(dir + QStringLiteral("back.bmp"));
        dialog->PhotoSheet->ToolButton1->click();
        // The saved photo must match the original BMP byte for byte.
        QCOMPARE(readFile(dir + QStringLiteral("back.bmp")), photo);
        vm::Dialogs::pushFile(dir + QStringLiteral("big.bin"));
        dialog->AttachmentSheet->MenuItem1Click();
        dialog->AttachmentSheet->LV_File->selectRow(0);
        vm::Dialogs::pushFile(dir + QStringLiteral("back.bin"));
        dialog->AttachmentSheet->N10Click();
        QVERIFY(readFile(dir + QStringLiteral("back.bin")) == file);
    }

    // Contents pass in pieces: a file of several pieces and a tail, every byte different from its neighbours, comes
    // back whole from the database, after a move to the folder and after a move back; the list holds no contents.
    void attachmentContentInPieces() {
        ContactEditFixture f;
        f.editContact();
        Settings::SavePos.write(QStringLiteral("1"));
        const QString dir = f.fx.appPath();
        // The file is 2,097,152 + 524,288 + 7 = 2,621,447 bytes.
        QByteArray file(2 * 1024 * 1024 + 512 * 1024 + 7, Qt::Uninitialized);
        for (qsizetype i = 0; i < file.size(); ++i)
            file[i] = char(i * 131 + (i >> 16));
        writeFile(dir + QStringLiteral("pieces.bin"), file);
        auto dialog = f.openDialog();
        AttachmentPage* page = dialog->AttachmentSheet;
        vm::Dialogs::pushFile(dir + QStringLiteral("pieces.bin"));
        page->MenuItem1Click();
        QCOMPARE(f.fx.dump(QStringLiteral("select SavePos, length(FileContent) from Accessories")),
                 QStringLiteral("1:%1").arg(file.size()));
        // The query behind the list has no FileContent field, so listing never loads the contents.
        QVERIFY(!dialog->ADOQ_Accessories->findField(QStringLiteral("FileContent")));
        // These are the expected SavePos and content length after 0, 1 and 2 moves. Content is
        // null while the file is in the folder.
        const QList<QPair<QString, QString>> steps = {
            {QStringLiteral("database"), QStringLiteral("1:%1").arg(file.size())},
            {QStringLiteral("folder"), QStringLiteral("2:<null>")},
            {QStringLiteral("database again"), QStringLiteral("1:%1").arg(file.size())}};
        for (int i = 0; i < steps.size(); ++i) {
            // The first step checks the freshly added row, and every later step moves it once.
            if (i > 0) {
                page->LV_File->selectRow(0);
                page->N1Click();
            }
            QCOMPARE(f.fx.dump(QStringLiteral("select SavePos, length(FileContent) from Accessories")),
                     steps[i].second);
            page->LV_File->selectRow(0);
            const QString saved = dir + QStringLiteral("back%1.bin").arg(i);
            vm::Dialogs::pushFile(saved);
            page->N10Click();
            // Each state must give back the whole file, and the step name labels any failure.
            QVERIFY2(readFile(saved) == file, qPrintable(steps[i].first));
        }
    }

    // A user without edit right looks and views; nothing changes.
    void readOnlyUser() {
        ContactEditFixture f;
        const int id = f.contact(QStringLiteral("Name, GroupID"), QStringLiteral("'甲', 1"));
        // The stored attachment has key 3, is kept in the database and holds "abc".
        QVERIFY(f.fx.exec(QStringLiteral("Insert into Accessories (AccessoriesID, ContactManID, FileName, SavePos, "
                                         "FileContent) values (3, %1, 'r.txt', 1, 'abc')")
                              .arg(id)));
        writeFile(f.fx.appPath() + QStringLiteral("p.gif"), picturebytes::gif(10, 10));
        f.openContacts();
        // The edit right is dropped after the contacts open and before the dialog does, so the
        // dialog is built read-only.
        CurEditRight = 0;
        auto dialog = f.openDialog();
        PhotoPage* photos = dialog->PhotoSheet;
        AttachmentPage* files = dialog->AttachmentSheet;
        QVERIFY(!photos->ToolBar3->isEnabled());
        vm::Dialogs::pushFile(f.fx.appPath() + QStringLiteral("p.gif"));
        // The slots are called directly, which bypasses the disabled toolbar and the hidden menu.
        // Add, delete and move must still change nothing, as the dumps at 538-539 show.
        photos->ToolButton2Click();
        files->LV_File->selectRow(0);
        // A menu request does not show PM_File for this user.
        emit files->LV_File->menuRequested(QPoint(10, 10));
        QVERIFY(!files->PM_File->isVisible());
        vm::Dialogs::pushFile(f.fx.appPath() + QStringLiteral("p.gif"));
        files->MenuItem1Click();
        vm::Dialogs::pushAnswer(QMessageBox::Yes);
        files->MenuItem2Click();
        files->LV_File->selectRow(0);
        files->N1Click();
        QCOMPARE(f.fx.dump(QStringLiteral("select count(*) from Pic")), QStringLiteral("0"));
        QCOMPARE(f.fx.dump(QStringLiteral("select AccessoriesID, SavePos from Accessories")), QStringLiteral("3:1"));
        files->LV_File->selectRow(0);
        // Viewing still works: it writes Tmp/3/r.txt with "abc" and makes one shell request.
        files->LV_File->reportView()->doubleClicked(files->LV_File->model()->index(0, 0));
        QCOMPARE(readFile(f.fx.appPath() + QStringLiteral("Tmp/3/r.txt")), QByteArray("abc"));
        QCOMPARE(vm::Shell::requests().size(), 1);
    }

    // The radios mirror the setting: presetting writes nothing, a click writes.
    void storageRadios() {
        ContactEditFixture f;
        f.editContact();
        auto dialog = f.openDialog();
        AttachmentPage* page = dialog->AttachmentSheet;
        // Opening the dialog and presetting the radios has not written SavePos to the ini file.
        QVERIFY(!QFile::exists(IniPath) || !readFile(IniPath).contains("SavePos"));
        // A click writes the matching value: "2" for folder and "1" for database.
        page->RBSaveFile->click();
        QCOMPARE(Settings::SavePos.text(), QStringLiteral("2"));
        page->RBSaveDB->click();
        QCOMPARE(Settings::SavePos.text(), QStringLiteral("1"));
    }

    // The menu in its order; the four view styles over one list, pictured.
    void viewStyles() {
        ContactEditFixture f;
        const int id = f.editContact();
        // The five attachments include a non-Latin name to picture in every style.
        for (const char* name : {"报告.doc", "photo.jpg", "list.xls", "notes.txt", "archive.zip"}) {
            QVERIFY(f.fx.exec(QStringLiteral("Insert into Accessories (ContactManID, FileName, FileSize, SavePos, "
                                             "CreateDate) values (%1, '%2', '2.00K', 1, '2024-03-05 14:07:09')")
                                  .arg(id)
                                  .arg(QString::fromUtf8(name))));
        }
        auto dialog = f.openDialog();
        AttachmentPage* page = dialog->AttachmentSheet;
        dialog->PageControl1->setCurrentWidget(page);
        QStringList items;
        // Separators are written as "-" so the joined string records the whole menu order.
        for (QAction* a : page->PM_File->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items.join(QLatin1Char(' ')),
                 QStringLiteral("添加 删除 - 列表 大图标 小图标 详细信息 - 修改备注 更改文件保存位置 - 保存 查看"));
        // The list opens in the report view, with column 0 set to width 150.
        QCOMPARE(page->LV_File->currentWidget(), page->LV_File->reportView());
        QCOMPARE(page->LV_File->reportView()->columnWidth(0), 150);
        // Row 1 is selected so the check at 592 can show that the selection survives each style
        // change.
        page->LV_File->selectRow(1);
        shoot(dialog.get(), QStringLiteral("contact-files-report"));
        // Each entry pairs a menu slot with the view style it must set and the screenshot name to
        // take.
        const struct {
            void (AttachmentPage::*slot)();
            FileListView::ViewStyle style;
            const char* shot;
        } styles[] = {{&AttachmentPage::MenuItem4Click, FileListView::ViewStyle::List, "contact-files-list"},
                      {&AttachmentPage::MenuItem5Click, FileListView::ViewStyle::Icon, "contact-files-icons"},
                      {&AttachmentPage::MenuItem6Click, FileListView::ViewStyle::SmallIcon, "contact-files-small"}};
        for (const auto& s : styles) {
            (page->*s.slot)();
            QCOMPARE(page->LV_File->viewStyle(), s.style);
            // All three non-report styles use the same list widget.
            QCOMPARE(page->LV_File->currentWidget(), page->LV_File->listView());
            QCOMPARE(page->SelectedAttachmentId(),
                     page->LV_File->model()->item(1, 0)->data(AttachmentPage::AccessoriesIdRole).toString());
            shoot(dialog.get(), QString::fromLatin1(s.shot));
        }
        // N9Click switches back to the report view.
        page->N9Click();
        QCOMPARE(page->LV_File->currentWidget(), page->LV_File->reportView());
    }
};

// QTEST_MAIN builds the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestContactFiles)
#include "TestContactFiles.moc"
