/*
 * Tests the client's shared helpers in client/core/U_Common.h, from version and file-size text,
 * password scrambling and pinyin initials to the text dialog, font sizing, unzipping, settings,
 * the user store and the folder picker. init points client::AppPath and client::IniPath at a
 * temporary folder and removes the ini file. It also puts vm::Dialogs in scripted mode, so message
 * boxes are recorded and file dialogs are answered from a queue instead of waiting for a user.
 * Modal dialogs that still open are answered by callbacks queued on the event loop before the call
 * that shows them.
 */
#include "client/core/U_Common.h"
#include "platform/os/ProgramVersion.h"
#include "platform/text/Convert.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "platform/zip/UnZip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <zip.h>

namespace {

// Builds a zip at path with each name holding its bytes, truncating any archive already there;
// names are stored as given, so entries may hold folders or .. parts.
void writeZip(const QString& path, const QList<QPair<QByteArray, QByteArray>>& files) {
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto& [name, data] : files) {
        // libzip frees the buffer with free()
        char* copy = static_cast<char*>(malloc(data.size()));
        memcpy(copy, data.constData(), data.size());
        zip_source_t* src = zip_source_buffer(z, copy, data.size(), 1);
        QVERIFY(zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE) >= 0);
    }
    // Nothing is on disk until zip_close has written the archive and returned 0.
    QCOMPARE(zip_close(z), 0);
}

// Answers the modal dialog open at the time with the given keys after typing text.
void answerAskText(const QString& text, Qt::Key key) {
    // A zero-time single shot runs only when the event loop turns again, which first happens
    // inside the modal dialog that AskText opens; so this must be called before AskText, which
    // blocks until the dialog closes.
    QTimer::singleShot(0, [text, key] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        auto* edit = dialog->findChild<QLineEdit*>();
        // A null text sends only the final key and leaves the edit as the dialog filled it.
        if (!text.isNull()) {
            // Typed as one key press carrying the text, as an input method delivers Chinese.
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &typed);
        }
        QTest::keyClick(edit, key);
    });
}

} // namespace

class TestCommon : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_app;
    // Parent widget for the dialogs; it is never shown.
    QWidget m_owner;

private Q_SLOTS:
    void init() {
        // AppPath ends with a slash so that IniPath can be built by appending the file name.
        client::AppPath = m_app.path() + QLatin1Char('/');
        client::IniPath = client::AppPath + QStringLiteral("VmAddress.ini");
        QFile::remove(client::IniPath);
        // Scripted mode records message boxes for vm::Dialogs::shown and answers file dialogs from
        // what pushFile queued.
        vm::Dialogs::setScripted(true);
    }

    void shortVersion_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shortText");
        QTest::newRow("four numbers") << "1.0.5.0"
                                      << "1.05";
        QTest::newRow("two numbers") << "1.0"
                                     << "1";
        QTest::newRow("no dot") << "10"
                                << "";
        QTest::newRow("no version") << ""
                                    << "";
        QTest::newRow("two-digit part") << "2.3.12.7"
                                        << "2.312";
    }
    void shortVersion() {
        QFETCH(QString, version);
        QFETCH(QString, shortText);
        QCOMPARE(client::ShortVersionText(version), shortText);
    }

    void versionOfTheRunningProgram() {
        // The running program's version comes from vm::programVersion, and its short form must not
        // be empty; a file with no version data, such as /bin/sh, gives empty text.
        QCOMPARE(client::GetExeVersionText(), vm::programVersion());
        QCOMPARE(client::GetShortVersionText(), client::ShortVersionText(vm::programVersion()));
        QVERIFY(!client::GetShortVersionText().isEmpty());
        QVERIFY(client::GetFileVersionText(QStringLiteral("/bin/sh")).isEmpty());
    }

    void scramblePassword_data() {
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("scrambled");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // In these rows 'a' 0x61 becomes 'e' 0x65, 'b' 0x62 becomes 'g' 0x67 and 'c' 0x63 becomes
        // 'e' 0x65, each byte XORed with 4, 5 and 6 in turn.
        QTest::newRow("abc") << QByteArray("abc") << QByteArray("ege");
        QTest::newRow("digits") << QByteArray("123456") << QByteArray("5753=?");
    }
    void scramblePassword() {
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, scrambled);
        QCOMPARE(client::ScramblePassword(plain), scrambled);
        // Scrambling the scrambled text gives the plain text back, so one function serves both
        // ways.
        QCOMPARE(client::ScramblePassword(scrambled), plain);
    }

    void scrambleCounterIsEightBits() {
        const QByteArray plain(300, 'x');
        const QByteArray scrambled = client::ScramblePassword(plain);
        QCOMPARE(scrambled.size(), 300);
        // Of 300 equal bytes only the first 44 come out changed and every later byte stays as it
        // was, while the size stays 300.
        for (int i = 0; i < 300; ++i)
            QCOMPARE(scrambled[i] != plain[i], i < 44);
        QCOMPARE(client::ScramblePassword(scrambled), plain);
        // GBK bytes of Chinese text, which have the high bit set, must also come back unchanged
        // after two passes.
        const QByteArray chinese = vm::toGbk(QStringLiteral("密码张三abc"));
        QCOMPARE(client::ScramblePassword(client::ScramblePassword(chinese)), chinese);
    }

    void pinyinInitials_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initials");
        QTest::newRow("name") << "张三"
                              << "ZS";
        QTest::newRow("latin kept with case") << "张a三"
                                              << "ZaS";
        QTest::newRow("yan") << "闫"
                             << "Y";
        QTest::newRow("yan in a name") << "闫军"
                                       << "YJ";
        QTest::newRow("full-width comma") << "，"
                                          << "";
        // Latin letters, digits and blanks are copied as they are, with case kept; each covered
        // Chinese character gives its uppercase initial, while the full-width comma and 亍 give
        // nothing.
        QTest::newRow("digits and blanks") << "Li 四2"
                                           << "Li S2";
        QTest::newRow("first of the table") << "啊"
                                            << "A";
        QTest::newRow("last of the table") << "座"
                                           << "Z";
        QTest::newRow("level two") << "亍"
                                   << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pinyinInitials() {
        QFETCH(QString, text);
        QFETCH(QString, initials);
        QCOMPARE(client::GetPinyinInitials(text), initials);
    }

    void pinyinLoneHighByteIsCopied_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("initials");
        // A high byte not followed by a second high byte is no character, so it and the byte after
        // it are copied as they are: 张 then a lone 0xD5 gives Z then 0xD5, and 0xB0 0x41 stays as
        // is.
        QTest::newRow("after a name") << vm::toGbk(QStringLiteral("张")) + "\xD5" << QByteArray("Z\xD5");
        QTest::newRow("alone") << QByteArray("\xA0") << QByteArray("\xA0");
        QTest::newRow("before a low byte") << QByteArray("\xB0\x41") << QByteArray("\xB0\x41");
    }
    void pinyinLoneHighByteIsCopied() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, initials);
        QCOMPARE(client::GetPinyinInitials(bytes), initials);
    }

    void pinyinRangesFollowEachOther() {
        int next = 1601;
        char letter = 'A';
        // Ranges must come in letter order from A, one per letter; a range with from above to is
        // empty and skipped, and every other one starts right after the last, so together they
        // cover 1601 to 5589 with no gap or overlap.
        for (const client::PinyinRange& range : client::PinyinRanges) {
            QCOMPARE(range.letter, letter++);
            if (range.from > range.to)
                continue;
            QCOMPARE(range.from, next);
            next = range.to + 1;
        }
        QCOMPARE(next, 5590);
    }

    void fileSize_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("bytesOnly");
        QTest::addColumn<QString>("text");
        // Under 1024 the size shows in bytes with B; from 1024 it is divided by 1024 to two
        // decimals with K, from 1048576 by 1048576 with M, so 1048575 / 1024 = 1023.999 shows as
        // 1024.00K. bytesOnly gives the plain count, and a missing file gives 0 with no unit
        // either way.
        QTest::newRow("500") << qint64(500) << false << "500B";
        QTest::newRow("1023") << qint64(1023) << false << "1023B";
        QTest::newRow("empty file") << qint64(0) << false << "0B";
        QTest::newRow("1024") << qint64(1024) << false << "1.00K";
        QTest::newRow("2048") << qint64(2048) << false << "2.00K";
        QTest::newRow("just under a megabyte") << qint64(1048575) << false << "1024.00K";
        QTest::newRow("1048576") << qint64(1048576) << false << "1.00M";
        QTest::newRow("3145728") << qint64(3145728) << false << "3.00M";
        QTest::newRow("bytes only") << qint64(3145728) << true << "3145728";
        QTest::newRow("missing") << qint64(-1) << false << "0";
        QTest::newRow("missing, bytes only") << qint64(-1) << true << "0";
    }
    void fileSize() {
        QFETCH(qint64, size);
        QFETCH(bool, bytesOnly);
        QFETCH(QString, text);
        const QString path = m_app.filePath(QStringLiteral("f.bin"));
        QFile::remove(path);
        // A size of -1 leaves the file missing; otherwise it closes at the end of this block,
        // before the size is read.
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(size));
        }
        // A relative path is taken from the current folder.
        QDir::setCurrent(m_app.path());
        QCOMPARE(client::FormatFileSize(QStringLiteral("f.bin"), bytesOnly), text);
    }

    void askTextCancelledKeepsTheValue() {
        // Escape cancels, so AskText returns false and the typed text never reaches value.
        QString value = QStringLiteral("旧名称");
        answerAskText(QStringLiteral("新名称"), Qt::Key_Escape);
        QVERIFY(!client::AskText(&m_owner, QStringLiteral("修改组"), QStringLiteral("组名称："), value));
        QCOMPARE(value, QStringLiteral("旧名称"));
    }

    void askTextConfirmedGivesTheText() {
        QString value = QStringLiteral("旧名称");
        answerAskText(QStringLiteral("新组a"), Qt::Key_Return);
        QVERIFY(client::AskText(&m_owner, QStringLiteral("新建组"), QStringLiteral("组名称："), value));
        QCOMPARE(value, QStringLiteral("新组a"));
        // OK without typing gives the value as it was.
        answerAskText(QString(), Qt::Key_Return);
        QVERIFY(client::AskText(&m_owner, QStringLiteral("t"), QStringLiteral("p"), value));
        QCOMPARE(value, QStringLiteral("新组a"));
    }

    void askTextLayout() {
        QString value = QStringLiteral("secret");
        const QString prompt = QStringLiteral("请输入新的密码，密码最长三十个字符，区分大小写，确认后立即生效。");
        // The callback checks the dialog while it is open, then presses Cancel so that AskText
        // returns.
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            dialog->grab().save(QStringLiteral("/tmp/AskText.png"));
            // Sizes are in units of a quarter of the average character width across and an eighth
            // of its height down, converted by mulDiv; with a 6 by 12 average character the dialog
            // is 180 * 6 / 4 = 270 wide.
            const QSize units = client::GetAverageCharSize(QFont(QStringLiteral("宋体"), 9));
            QCOMPARE(dialog->width(), qRound(180.0 * units.width() / 4));
            auto* label = dialog->findChild<QLabel*>();
            auto* edit = dialog->findChild<QLineEdit*>();
            const auto buttons = dialog->findChildren<QPushButton*>();
            QCOMPARE(buttons.size(), 2);
            QCOMPARE(buttons[0]->text(), QStringLiteral("确定(&O)"));
            QVERIFY(buttons[0]->isDefault());
            QCOMPARE(buttons[1]->text(), QStringLiteral("取消(&C)"));
            QVERIFY(label->height() > 2 * label->fontMetrics().height()); // the long prompt wraps
            QVERIFY(label->width() <= qRound(164.0 * units.width() / 4));
            const auto mulDiv = [](int a, int b, int c) { return qRound(double(a) * b / c); };
            const int w = units.width();
            const int h = units.height();
            QCOMPARE(label->pos(), QPoint(mulDiv(8, w, 4), mulDiv(8, h, 8)));
            QCOMPARE(edit->x(), label->x());
            QCOMPARE(edit->width(), mulDiv(164, w, 4));
            QCOMPARE(buttons[0]->geometry(),
                     QRect(mulDiv(38, w, 4), buttons[0]->y(), mulDiv(50, w, 4), mulDiv(14, h, 8)));
            QCOMPARE(buttons[1]->geometry(),
                     QRect(mulDiv(92, w, 4), buttons[0]->y(), mulDiv(50, w, 4), mulDiv(14, h, 8)));
            // The vertical gaps of 5, 15 and 13 are in pixels, not units; bottom() + 1 is the
            // first row below a widget.
            QCOMPARE(edit->y(), label->geometry().bottom() + 1 + 5);
            QCOMPARE(buttons[0]->y(), edit->geometry().bottom() + 1 + 15);
            QCOMPARE(buttons[1]->y(), buttons[0]->y());
            QCOMPARE(dialog->height(), buttons[0]->geometry().bottom() + 1 + 13);
            // Passing true as AskText's last argument gives a password edit that starts with the
            // whole current value selected and takes at most 255 characters.
            QCOMPARE(edit->echoMode(), QLineEdit::Password);
            QCOMPARE(edit->selectedText(), QStringLiteral("secret"));
            QCOMPARE(edit->maxLength(), 255);
            buttons[1]->click();
        });
        QVERIFY(!client::AskText(&m_owner, QStringLiteral("修改密码"), prompt, value, true));
        QCOMPARE(value, QStringLiteral("secret"));
    }

    void fontSize_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("size");
        QTest::addColumn<int>("points");
        // Style 1 uses the FontSize key; style 2, no style, or style 1 with no size all give 9
        // points.
        QTest::newRow("own size") << "1"
                                  << "12" << 12;
        QTest::newRow("standard size") << "2"
                                       << "12" << 9;
        QTest::newRow("nothing set") << QString() << QString() << 9;
        QTest::newRow("own size, none set") << "1" << QString() << 9;
    }
    void fontSize() {
        QFETCH(QString, style);
        QFETCH(QString, size);
        QFETCH(int, points);
        if (!style.isNull())
            client::WriteIniString(QStringLiteral("System"), QStringLiteral("FontSizeStyle"), style);
        if (!size.isNull())
            client::WriteIniString(QStringLiteral("System"), QStringLiteral("FontSize"), size);
        QWidget window;
        window.setFont(QFont(QStringLiteral("宋体"), 15));
        auto* child = new QLabel(&window);
        // Only the point size changes, so the family set on the window stays, and the child label
        // takes the new size too.
        client::ApplyFontSize(&window);
        QCOMPARE(window.font().pointSize(), points);
        QCOMPARE(window.font().family(), QStringLiteral("宋体"));
        QCOMPARE(child->font().pointSize(), points);
    }

    void fontSizeThatIsNoNumberRaises() {
        client::WriteIniString(QStringLiteral("System"), QStringLiteral("FontSizeStyle"), QStringLiteral("1"));
        client::WriteIniString(QStringLiteral("System"), QStringLiteral("FontSize"), QStringLiteral("大"));
        QWidget window;
        // With style 1, a FontSize that isn't a number throws instead of falling back to 9.
        QVERIFY_THROWS_EXCEPTION(vm::ConvertError, client::ApplyFontSize(&window));
    }

    void unzipAllIsFlatAndStaysInside() {
        const QString archive = m_app.filePath(QStringLiteral("backup.zip"));
        // One entry sits in a folder and one is named with ..; both must land directly in target
        // under their bare file names.
        writeZip(archive, {{"VmAddress.db", "db"}, {"Cfg/Main.ini", "cfg"}, {"../evil", "evil"}});
        const QString target = m_app.filePath(QStringLiteral("restore"));
        QDir().mkpath(target);
        vm::UnZip unzip;
        // The return is the number of files written, and success shows no dialog.
        QCOMPARE(client::UnzipAll(unzip, archive, target), 3);
        QCOMPARE(QDir(target).entryList(QDir::Files, QDir::Name), (QStringList{"Main.ini", "VmAddress.db", "evil"}));
        QVERIFY(!QFile::exists(m_app.filePath(QStringLiteral("evil"))));
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    void unzipAllOfNoZipShowsTheBox() {
        const QString path = m_app.filePath(QStringLiteral("notes.zip"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain text");
        file.close();
        vm::UnZip unzip;
        // A file that isn't a zip returns -1 and shows exactly one warning box.
        QCOMPARE(client::UnzipAll(unzip, path, m_app.filePath(QStringLiteral("restore"))), -1);
        const auto shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Warning);
        QCOMPARE(shown[0].caption, QStringLiteral("解压错误"));
        QCOMPARE(shown[0].text, QStringLiteral("不是一个可用的压缩文件"));
    }

    void settingsFile() {
        // Reading with a default leaves the file unmade; GetServerIP and GetUpdateServiceURL give
        // their defaults until the keys are written, then the written values.
        QCOMPARE(client::ReadIniString(QStringLiteral("System"), QStringLiteral("SkinIndex"), QStringLiteral("1")),
                 QStringLiteral("1"));
        QVERIFY(!QFile::exists(client::IniPath));
        QCOMPARE(client::GetServerIP(), QString());
        QVERIFY(client::GetUpdateServiceURL().endsWith(QStringLiteral("/webserver/onlineupdate.asmx")));
        client::WriteIniString(QStringLiteral("System"), QStringLiteral("ServerIP"), QStringLiteral("192.168.1.20"));
        client::WriteIniString(QStringLiteral("System"), QStringLiteral("UpdateServiceURL"),
                               QStringLiteral("http://127.0.0.1:8081/webserver/onlineupdate.asmx"));
        QCOMPARE(client::GetServerIP(), QStringLiteral("192.168.1.20"));
        QCOMPARE(client::GetUpdateServiceURL(), QStringLiteral("http://127.0.0.1:8081/webserver/onlineupdate.asmx"));
    }

    void userStoreRoundTrip() {
        const QString store = m_app.filePath(QStringLiteral("store.conf"));
        // The variable points the user store at a file in the temporary folder and is unset at the
        // end so it doesn't carry into later tests; a missing name reads as empty, and a second
        // write replaces the first.
        qputenv("VM_USERSTORE_FILE", QFile::encodeName(store));
        QCOMPARE(client::ReadRegString(QStringLiteral("LoginName")), QString());
        QVERIFY(client::WriteRegString(QStringLiteral("LoginName"), QStringLiteral("张三")));
        QCOMPARE(client::ReadRegString(QStringLiteral("LoginName")), QStringLiteral("张三"));
        QVERIFY(client::WriteRegString(QStringLiteral("LoginName"), QStringLiteral("admin")));
        QCOMPARE(client::ReadRegString(QStringLiteral("LoginName")), QStringLiteral("admin"));
        qunsetenv("VM_USERSTORE_FILE");
    }

    void folderPicker() {
        QString folder = QStringLiteral("left over");
        vm::Dialogs::pushFile(QStringLiteral("/home/zhang/backup"));
        // pushFile queues the answer for the next folder dialog; a chosen folder comes back with a
        // trailing slash added, / stays /, and an empty answer counts as cancel, returning false
        // and clearing folder.
        QVERIFY(client::BrowseForFolder(nullptr, QStringLiteral("选择文件夹"), QString(), folder));
        QCOMPARE(folder, QStringLiteral("/home/zhang/backup/"));
        vm::Dialogs::pushFile(QStringLiteral("/"));
        QVERIFY(client::BrowseForFolder(nullptr, QStringLiteral("选择文件夹"), QString(), folder));
        QCOMPARE(folder, QStringLiteral("/"));
        vm::Dialogs::pushFile(QString());
        QVERIFY(!client::BrowseForFolder(nullptr, QStringLiteral("选择文件夹"), QString(), folder));
        QVERIFY(folder.isEmpty());
    }
};

QTEST_MAIN(TestCommon)
#include "TestCommon.moc"
