#include "platform/ui/ChineseUi.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DigitsOnlyFilter.h"
#include "platform/ui/FocusMover.h"
#include "platform/ui/Tray.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What answerBox read from the box: its title, its icon, the button texts sorted so that row data
// need not follow the button layout, and the default button's text, which stays empty when the box
// has none.
struct SeenBox {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Reads the message box once it is up, then presses the key on it.
void answerBox(SeenBox& seen, Qt::Key key, int triesLeft = 200) {
    // Polls every 10 ms for the modal box; after 200 tries it gives up and leaves seen empty,
    // which the caller's comparisons then report. seen is captured by reference and stays valid
    // because the caller is blocked in the box's event loop.
    QTimer::singleShot(10, [&seen, key, triesLeft] {
        // The cast yields null while no modal widget is active or another kind of dialog is, and
        // both cases retry.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (triesLeft > 0)
                answerBox(seen, key, triesLeft - 1);
            return;
        }
        seen.title = box->windowTitle();
        seen.icon = box->icon();
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        seen.buttons.sort();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        // The key goes to the box itself, so mnemonics, Return and Escape are handled as a user's
        // press would be.
        QTest::keyClick(box, key);
        // A key that answers nothing must fail the test, not leave the box open for good.
        QTimer::singleShot(2000, box, [box] { box->done(QMessageBox::NoButton); });
    });
}

} // namespace

class TestUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Windows dialog filters turned into Qt's: exactly the listed patterns, blank-separated.
    void qtFilter_data() {
        // Each pairs string alternates description and patterns separated by |; the result keeps
        // the description's words, puts the real patterns in parentheses separated by blanks, and
        // joins several filters with ;;.
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("expected");
        // A description that already ends in the same patterns comes through unchanged.
        QTest::newRow("one") << "Bitmaps (*.bmp)|*.bmp"
                             << "Bitmaps (*.bmp)";
        // The description names *.ico but the pattern half does not, so the parenthesis is rebuilt
        // from the real patterns: All (*.gif *.jpg).
        QTest::newRow("text lists more than the patterns") << "All (*.gif;*.jpg;*.ico)|*.gif;*.jpg|GIF (*.gif)|*.gif"
                                                           << "All (*.gif *.jpg);;GIF (*.gif)";
        // Patterns are split at semicolons and the blank after each is dropped, so *.txt; *.log
        // becomes *.txt *.log.
        QTest::newRow("text without patterns") << "Text|*.txt; *.log"
                                               << "Text (*.txt *.log)";
        // A last description with no pattern after it is dropped.
        QTest::newRow("dangling text") << "A|*.a|B"
                                       << "A (*.a)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void qtFilter() {
        QFETCH(QString, pairs);
        QFETCH(QString, expected);
        QCOMPARE(vm::Dialogs::qtFilter(pairs), expected);
    }
    void portFieldTakesDigitsAndBackspaceOnly() {
        QLineEdit edit;
        vm::DigitsOnlyFilter::install(&edit);
        // Only the digits of 59a8 8-x arrive, giving 5988.
        QTest::keyClicks(&edit, QStringLiteral("59a8 8-x"));
        QCOMPARE(edit.text(), QStringLiteral("5988"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("598"));
        QTest::keyClick(&edit, Qt::Key_Left);
        // Left puts the cursor before the last 8, so Delete removes it and 598 becomes 59.
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("59"));

        QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
        QTest::keySequence(&edit, QKeySequence::Paste);
        // A paste is taken only when all of it is digits: 12ab is refused whole, not trimmed to
        // 12.
        QCOMPARE(edit.text(), QStringLiteral("59"));
        QGuiApplication::clipboard()->setText(QStringLiteral("89"));
        QTest::keySequence(&edit, QKeySequence::Paste);
        // The cursor stands at the end of 59 after the Delete, so the pasted 89 is appended.
        QCOMPARE(edit.text(), QStringLiteral("5989"));
    }

    void enterAndArrowsMoveTheFocus() {
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* user = new QComboBox;
        user->addItems({QStringLiteral("admin"), QStringLiteral("zhang")});
        auto* hidden = new QLineEdit;
        auto* disabled = new QLineEdit;
        auto* pass = new QLineEdit;
        auto* ok = new QPushButton(QStringLiteral("确定(&O)"));
        for (QWidget* w : {static_cast<QWidget*>(user), static_cast<QWidget*>(hidden), static_cast<QWidget*>(disabled),
                           static_cast<QWidget*>(pass), static_cast<QWidget*>(ok)})
            layout->addWidget(w);
        // The hidden and the disabled edits lie between the combo and the password field, and the
        // focus mover must skip both.
        hidden->hide();
        disabled->setEnabled(false);
        vm::FocusMover::install(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSignalSpy clicked(ok, &QPushButton::clicked);

        user->setFocus();
        // Down on the combo moves the focus on instead of choosing the next item, so currentIndex
        // stays 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), pass);
        QCOMPARE(user->currentIndex(), 0);
        // Up moves back over both skipped edits to the combo.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), user);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pass);
        // The keypad's Enter carries KeypadModifier and must move the focus on just as Return
        // does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), ok);
        // Reaching the button by Enter does not press it.
        QCOMPARE(clicked.count(), 0);
        // Enter on a button presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        // Pressing the button leaves the focus on it.
        QCOMPARE(QApplication::focusWidget(), ok);
    }

    void messageBoxesSpeakChinese_data() {
        // A row gives the kind, a caption (empty to use the kind's own title), the buttons, the
        // key answerBox presses, and then the title, icon, sorted button texts and result the box
        // must produce.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("answer");
        using B = QMessageBox;
        using K = vm::Dialogs::Kind;
        QTest::newRow("information") << int(K::Information) << QString() << int(B::Ok) << int(Qt::Key_Return)
                                     << QStringLiteral("信息") << int(B::Information) << QStringList{"确定"}
                                     << int(B::Ok);
        QTest::newRow("warning with its own caption")
            << int(K::Warning) << QStringLiteral("解压错误") << int(B::Ok) << int(Qt::Key_Return)
            << QStringLiteral("解压错误") << int(B::Warning) << QStringList{"确定"} << int(B::Ok);
        QTest::newRow("error") << int(K::Error) << QString() << int(B::Ok) << int(Qt::Key_Return)
                               << QStringLiteral("错误") << int(B::Critical) << QStringList{"确定"} << int(B::Ok);
        // The & marks in the Yes and No texts make N and Y choose those buttons.
        QTest::newRow("question answered with N")
            << int(K::Confirmation) << QString() << int(B::Yes | B::No) << int(Qt::Key_N) << QStringLiteral("确认")
            << int(B::Question) << QStringList{"否(&N)", "是(&Y)"} << int(B::No);
        QTest::newRow("question answered with Y")
            << int(K::Confirmation) << QString() << int(B::Yes | B::No) << int(Qt::Key_Y) << QStringLiteral("确认")
            << int(B::Question) << QStringList{"否(&N)", "是(&Y)"} << int(B::Yes);
        // Escape on a box with Cancel answers Cancel.
        QTest::newRow("OK and Cancel, Esc cancels")
            << int(K::Information) << QString() << int(B::Ok | B::Cancel) << int(Qt::Key_Escape)
            << QStringLiteral("信息") << int(B::Information) << QStringList{"取消", "确定"} << int(B::Cancel);
    }
    void messageBoxesSpeakChinese() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, buttons);
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QStringList, texts);
        QFETCH(int, answer);
        // Live mode is needed so that a real box opens; scripted mode would answer without one,
        // and answerBox would find nothing.
        vm::Dialogs::setScripted(false);
        SeenBox seen;
        // The timer is armed before message() because message() returns only once the box is
        // closed.
        answerBox(seen, Qt::Key(key));
        const auto pressed = vm::Dialogs::message(nullptr, vm::Dialogs::Kind(kind), caption, QStringLiteral("正文"),
                                                  QMessageBox::StandardButtons(buttons));
        QCOMPARE(seen.title, title);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(seen.buttons, texts);
        QCOMPARE(int(pressed), answer);
    }

    void confirmDefaultsToYes() {
        vm::Dialogs::setScripted(false);
        SeenBox seen;
        answerBox(seen, Qt::Key_Return);
        // Return picks the default button, so a true result together with the default button's
        // text shows that confirm defaults to Yes.
        QVERIFY(vm::Dialogs::confirm(nullptr, QStringLiteral("您确认退出吗？")));
        QCOMPARE(seen.defaultButton, QStringLiteral("是(&Y)"));
    }

    // Tests everywhere rely on the scripted mode: queued answers first, then the box's default.
    void scriptedBoxesAreRecordedAndAnswered() {
        // Scripted mode opens no box: each call is recorded in shown() and takes the next queued
        // answer, or the box's default once the queue is empty.
        vm::Dialogs::setScripted(true);
        vm::Dialogs::pushAnswer(QMessageBox::No);
        // The queued No is used up here, so confirm returns false.
        QVERIFY(!vm::Dialogs::confirm(nullptr, QStringLiteral("删除吗？")));
        // With the queue empty the default Yes answers, so confirm returns true.
        QVERIFY(vm::Dialogs::confirm(nullptr, QStringLiteral("退出吗？")));
        vm::Dialogs::warning(nullptr, QStringLiteral("不是一个可用的压缩文件"), QStringLiteral("解压错误"));
        // Ok is the default of an Ok and Cancel box, as in the live Escape row.
        QCOMPARE(vm::Dialogs::message(nullptr, vm::Dialogs::Kind::Information, QString(), QStringLiteral("x"),
                                      QMessageBox::Ok | QMessageBox::Cancel),
                 QMessageBox::Ok);
        // The queued path and filter answer the next file dialog, and the filter comes back
        // through the pointer.
        vm::Dialogs::pushFile(QStringLiteral("/tmp/a.xls"), QStringLiteral("Excel (*.xls)"));
        QString filter;
        QCOMPARE(vm::Dialogs::getOpenFileName(nullptr, QStringLiteral("打开"), QString(), QString(), &filter),
                 QStringLiteral("/tmp/a.xls"));
        QCOMPARE(filter, QStringLiteral("Excel (*.xls)"));
        // Nothing is queued for the save dialog, so it returns an empty name.
        QCOMPARE(vm::Dialogs::getSaveFileName(nullptr, QStringLiteral("保存")), QString());

        const QList<vm::Dialogs::Shown> shown = vm::Dialogs::shown();
        // Four entries: the two confirms, the warning and the information box; the count shows
        // that the file dialogs are not recorded.
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].kind, vm::Dialogs::Kind::Confirmation);
        // The empty caption was replaced by the kind's own title.
        QCOMPARE(shown[0].caption, QStringLiteral("确认"));
        QCOMPARE(shown[0].text, QStringLiteral("删除吗？"));
        QCOMPARE(shown[2].kind, vm::Dialogs::Kind::Warning);
        QCOMPARE(shown[2].caption, QStringLiteral("解压错误"));
        QCOMPARE(shown[3].caption, QStringLiteral("信息"));
        // Switching scripted mode off also clears the record.
        vm::Dialogs::setScripted(false);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // The window may hide into the tray only while our icon is really shown there: a notification area that
    // appears after the icon was switched on gets the icon first; none, or a picture-less icon, keeps the window.
    void trayHoldsTheWindowOnlyWithItsIconShown_data() {
        // areaAtStart is what the override reports while the tray is built and its icon set;
        // areaWhenAsked is what it reports when holdsWindow is called.
        QTest::addColumn<bool>("areaAtStart");
        QTest::addColumn<bool>("areaWhenAsked");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("holds");
        QTest::newRow("no notification area") << false << false << true << true << false;
        QTest::newRow("area from the start") << true << true << true << true << true;
        // The area appears only after setActive, and holdsWindow must then show the icon and
        // answer true.
        QTest::newRow("area appears later") << false << true << true << true << true;
        // An icon that was shown does not hold the window once the area is gone.
        QTest::newRow("area goes away") << true << false << true << true << false;
        QTest::newRow("icon without a picture") << true << true << false << true << false;
        QTest::newRow("icon switched off") << true << true << true << false << false;
    }
    void trayHoldsTheWindowOnlyWithItsIconShown() {
        QFETCH(bool, areaAtStart);
        QFETCH(bool, areaWhenAsked);
        QFETCH(bool, picture);
        QFETCH(bool, active);
        QFETCH(bool, holds);
        // The override is set before the Tray exists, so construction and setActive see
        // areaAtStart.
        vm::Tray::setAvailableOverride(areaAtStart);
        vm::Tray tray;
        QPixmap image(16, 16);
        image.fill(Qt::darkBlue);
        if (picture)
            tray.setIcon(QIcon(image));
        tray.setActive(active);
        // Changing the override between setup and the question models an area that comes or goes
        // meanwhile.
        vm::Tray::setAvailableOverride(areaWhenAsked);
        QCOMPARE(tray.holdsWindow(), holds);
        auto* icon = tray.findChild<QSystemTrayIcon*>();
        // The tray's own QSystemTrayIcon child must be visible exactly when the window is held, so
        // a true answer never comes without a visible icon.
        QCOMPARE(icon && icon->isVisible(), holds);
        // Clearing the override keeps it from leaking into later rows and tests.
        vm::Tray::setAvailableOverride(std::nullopt);
    }

    void chineseFontsAndStandardTexts() {
        vm::setUpChineseUi();
        // The requested face is not installed as such; after setUpChineseUi the font matcher
        // resolves it to SongTiStandIn.
        QCOMPARE(QFontInfo(QFont(QStringLiteral("宋体"), 9)).family(), vm::SongTiStandIn);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }

    // Every Windows Chinese face name gets a stand-in whose ASCII characters are half as wide as a Chinese one, on
    // the screen and at a printer's resolution, and a font keeps the name it was given.
    void windowsFacesKeepHalfWidthAscii_data() {
        QTest::addColumn<QString>("face");
        QTest::addColumn<QString>("standIn");
        for (const QString& face : vm::windowsSerifFaces())
            QTest::newRow(qPrintable(face)) << face << vm::SongTiStandIn;
        for (const QString& face : vm::windowsSansFaces())
            QTest::newRow(qPrintable(face)) << face << vm::HeiTiStandIn;
    }
    void windowsFacesKeepHalfWidthAscii() {
        QFETCH(QString, face);
        QFETCH(QString, standIn);
        vm::setUpChineseUi();
        // 96 dpi stands for a screen and 1200 for a printer; an 8 by 8 image carrying that
        // resolution is the paint device.
        for (const int dpi : {96, 1200}) {
            QImage device(8, 8, QImage::Format_RGB32);
            // Resolution is stored per metre: 96 / 0.0254 is about 3779.5, rounded to 3780.
            device.setDotsPerMeterX(qRound(dpi / 0.0254));
            device.setDotsPerMeterY(qRound(dpi / 0.0254));
            for (const int points : {9, 10, 18}) {
                QFont font(face);
                font.setPointSize(points);
                QCOMPARE(font.family(), face);
                QCOMPARE(QFontInfo(font).family(), standIn);
                const QFontMetricsF metrics(font, &device);
                // The width of one Chinese character is the unit every ASCII width is measured
                // against.
                const double em = metrics.horizontalAdvance(QStringLiteral("中"));
                QVERIFY(em > 0);
                // Every printable ASCII character, space through tilde, must be exactly half that
                // width.
                for (char c = ' '; c <= '~'; ++c)
                    QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(QLatin1Char(c)) * 2, em),
                             qPrintable(QStringLiteral("'%1' at %2 pt, %3 dpi: %4 of %5")
                                            .arg(QLatin1Char(c))
                                            .arg(points)
                                            .arg(dpi)
                                            .arg(metrics.horizontalAdvance(QLatin1Char(c)))
                                            .arg(em)));
                // Thirteen characters at half an em each make 6.5 em, so widths add up along a
                // string with no kerning.
                QCOMPARE(metrics.horizontalAdvance(QStringLiteral("0755-26123456")), em * 6.5);
            }
        }
    }
};

// QTEST_MAIN provides the QApplication the clipboard, dialogs and fonts need.
QTEST_MAIN(TestUi)
#include "TestUi.moc"
