#include "platform/ui/ChineseUi.h"
#include "platform/ui/DigitsOnlyFilter.h"
#include "platform/ui/FocusMover.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestUi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portFieldTakesDigitsAndBackspaceOnly() {
        QLineEdit edit;
        vm::DigitsOnlyFilter::install(&edit);
        QTest::keyClicks(&edit, QStringLiteral("59a8 8-x"));
        QCOMPARE(edit.text(), QStringLiteral("5988"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("598"));
        QTest::keyClick(&edit, Qt::Key_Left);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QCOMPARE(edit.text(), QStringLiteral("59"));

        QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
        QTest::keySequence(&edit, QKeySequence::Paste);
        QCOMPARE(edit.text(), QStringLiteral("59"));
        QGuiApplication::clipboard()->setText(QStringLiteral("89"));
        QTest::keySequence(&edit, QKeySequence::Paste);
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
        hidden->hide();
        disabled->setEnabled(false);
        vm::FocusMover::install(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QSignalSpy clicked(ok, &QPushButton::clicked);

        user->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), pass);
        QCOMPARE(user->currentIndex(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), user);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), pass);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(QApplication::focusWidget(), ok);
        QCOMPARE(clicked.count(), 0);
        // Enter on a button presses it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(QApplication::focusWidget(), ok);
    }

    void chineseFontsAndStandardTexts() {
        vm::setUpChineseUi();
        QCOMPARE(QFontInfo(QFont(QStringLiteral("宋体"), 9)).family(), vm::SongTiStandIn);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
};

QTEST_MAIN(TestUi)
#include "TestUi.moc"
