/*
 * Tests vm::FormDialog and vm::ButtonEdit. FormDialog needs a parent, creates OK and Cancel
 * buttons, fixes its size and places itself once, on the desktop or over its parent; it also runs
 * a font hook as it is built. ButtonEdit is a line edit with a button inside its right edge.
 * SampleDialog builds a form as callers do: fields in a layout, then createButtons, then
 * buttonRow() added to the layout. Both test classes run under one QApplication in the custom
 * main.
 */
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/ChineseUi.h"
#include "platform/ui/FormDialog.h"

#include <QDir>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Pictures for a person to look at, when VM_SCREENSHOTS names a folder.
void shoot(QWidget* w, const QString& name) {
    // Without the variable nothing is saved, so normal runs write no files.
    const QString folder = qEnvironmentVariable("VM_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

QPointF centreOf(const QRect& r) {
    // QRectF is used because QRect::center rounds to whole pixels, which would add error to the
    // centring check.
    return QRectF(r).center();
}

// A small form as the programs build them: two labelled edits and the button row.
class SampleDialog : public vm::FormDialog {
public:
    // The hook goes to the base constructor, so it runs during construction. The test shows that
    // children added afterwards still take its font.
    explicit SampleDialog(QWidget* parent, const FontHook& hook = {}) : vm::FormDialog(parent, hook) {
        setWindowTitle(QStringLiteral("端口设置"));
        auto* layout = new QVBoxLayout(this);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("服务器端口"), new QLineEdit(QStringLiteral("5989"), this));
        auto* folder = new vm::ButtonEdit(this);
        folder->setText(QStringLiteral("/home/用户/备份"));
        form->addRow(QStringLiteral("备份路径"), folder);
        layout->addLayout(form);
        // buttonRow() is added after createButtons, so it holds the buttons just made.
        createButtons(QStringLiteral("确定(&O)"), QStringLiteral("取消(&C)"));
        layout->addLayout(buttonRow());
    }
};

} // namespace

class TestFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vm::setUpChineseUi(); }

    // Building without a parent throws std::invalid_argument.
    void refusesToStandWithoutParent() { QVERIFY_THROWS_EXCEPTION(std::invalid_argument, vm::FormDialog(nullptr)); }

    void buttonsHaveChineseCaptionsAndOkIsDefault() {
        QWidget parent;
        vm::FormDialog plain(&parent);
        // Without arguments, the captions are the Chinese OK and Cancel.
        plain.createButtons();
        QCOMPARE(plain.okButton()->text(), QStringLiteral("确定"));
        QCOMPARE(plain.cancelButton()->text(), QStringLiteral("取消"));
        QVERIFY(plain.okButton()->isDefault());
        QVERIFY(!plain.cancelButton()->isDefault());
        // A second call keeps the first buttons, so the OK caption does not change.
        plain.createButtons(QStringLiteral("导入"), QStringLiteral("关闭"));
        QCOMPARE(plain.okButton()->text(), QStringLiteral("确定"));

        SampleDialog own(&parent);
        QCOMPARE(own.okButton()->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(own.cancelButton()->text(), QStringLiteral("取消(&C)"));
    }

    void buttonsAndKeysEndTheDialog_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("cancelHandlerRan");
        QTest::newRow("OK") << "ok" << int(QDialog::Accepted) << false;
        QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected) << true;
        QTest::newRow("Esc") << "esc" << int(QDialog::Rejected) << true;
        QTest::newRow("Enter takes the default button") << "enter" << int(QDialog::Accepted) << false;
    }
    void buttonsAndKeysEndTheDialog() {
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(bool, cancelHandlerRan);
        QWidget parent;
        SampleDialog dialog(&parent);
        bool ranCancel = false;
        // This shows whether a close runs the Cancel button's clicked handlers; the Esc row
        // expects that it does.
        connect(dialog.cancelButton(), &QPushButton::clicked, [&ranCancel] { ranCancel = true; });
        // finished must fire exactly once, whichever way the dialog is closed.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // For "enter", Return is pressed in the line edit and must trigger the default OK button.
        if (action == QLatin1String("ok"))
            QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        else if (action == QLatin1String("cancel"))
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        else if (action == QLatin1String("esc"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            QTest::keyClick(dialog.findChild<QLineEdit*>(), Qt::Key_Return);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), result);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ranCancel, cancelHandlerRan);
    }

    // Esc rejects even when createButtons was never called.
    void escWithoutButtonsRejects() {
        QWidget parent;
        vm::FormDialog dialog(&parent);
        dialog.setClientSize(200, 100);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
    }

    void fixedSizeFromClientSizeOrLayout() {
        QWidget parent;
        vm::FormDialog given(&parent);
        given.setClientSize(333, 381);
        given.show();
        // setClientSize sets the whole size, and minimum equal to maximum stops the user from
        // resizing.
        QCOMPARE(given.size(), QSize(333, 381));
        QCOMPARE(given.minimumSize(), given.maximumSize());

        SampleDialog laidOut(&parent);
        laidOut.show();
        QVERIFY(laidOut.width() > 0);
        QCOMPARE(laidOut.minimumSize(), laidOut.maximumSize());
        // Without a client size, the fixed size comes from the layout's size hint.
        QCOMPARE(laidOut.size(), laidOut.sizeHint());
        QVERIFY(laidOut.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!laidOut.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        shoot(&laidOut, QStringLiteral("FormDialog"));

        vm::FormDialog sizeable(&parent);
        // A sizeable dialog starts at the given size but can still be resized.
        sizeable.setSizeable(true);
        sizeable.setClientSize(598, 448);
        sizeable.show();
        QCOMPARE(sizeable.size(), QSize(598, 448));
        sizeable.resize(400, 300);
        QCOMPARE(sizeable.size(), QSize(400, 300));
    }

    void centring_data() {
        QTest::addColumn<bool>("parentShown");
        QTest::addColumn<int>("placement");
        QTest::addColumn<bool>("onParent");
        QTest::newRow("desktop, parent shown") << true << int(vm::FormDialog::Placement::DesktopCentre) << false;
        QTest::newRow("over the parent") << true << int(vm::FormDialog::Placement::ParentCentre) << true;
        QTest::newRow("over a hidden parent: desktop")
            << false << int(vm::FormDialog::Placement::ParentCentre) << false;
    }
    void centring() {
        QFETCH(bool, parentShown);
        QFETCH(int, placement);
        QFETCH(bool, onParent);
        QWidget parent;
        parent.setGeometry(20, 30, 500, 400);
        if (parentShown) {
            parent.show();
            QVERIFY(QTest::qWaitForWindowExposed(&parent));
        }
        vm::FormDialog dialog(&parent);
        dialog.setPlacement(vm::FormDialog::Placement(placement));
        dialog.setClientSize(200, 100);
        dialog.show();
        // The reference area is the parent's frame when centring over it, otherwise the primary
        // screen's available area.
        const QRect area = onParent ? parent.frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
        const QPointF offset = centreOf(dialog.frameGeometry()) - centreOf(area);
        // This allows one pixel of rounding, summed over both axes.
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2 off").arg(offset.x()).arg(offset.y())));
    }

    void centringKeepsTheDialogOnTheScreen() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget parent;
        // The parent sits near the bottom-right corner, so a 300×200 dialog centred on it would
        // run off the screen and must be kept inside.
        parent.setGeometry(screen.right() - 150, screen.bottom() - 100, 140, 90);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        vm::FormDialog dialog(&parent);
        dialog.setPlacement(vm::FormDialog::Placement::ParentCentre);
        dialog.setClientSize(300, 200);
        dialog.show();
        QVERIFY(screen.contains(dialog.frameGeometry()));
    }

    void placedOnceOnly() {
        QWidget parent;
        vm::FormDialog dialog(&parent);
        dialog.setClientSize(200, 100);
        dialog.show();
        // A move between showings must survive hiding and showing again, so placement happens only
        // on the first show.
        dialog.move(5, 7);
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(5, 7));
    }

    void fontHookRunsAtCreationAndChildrenFollow() {
        QWidget parent;
        int calls = 0;
        SampleDialog dialog(&parent, [&calls](QWidget* w) {
            ++calls;
            QFont font = w->font();
            font.setPointSize(13);
            w->setFont(font);
        });
        // The hook runs exactly once, inside construction.
        QCOMPARE(calls, 1);
        QCOMPARE(dialog.font().pointSize(), 13);
        // The OK button and the edit show the 13-point size as well, although the hook only set
        // the dialog's font.
        QCOMPARE(dialog.okButton()->font().pointSize(), 13);
        QCOMPARE(dialog.findChild<QLineEdit*>()->font().pointSize(), 13);
    }

    void fontHookFailureFailsTheCreation() {
        QWidget parent;
        // An exception from the hook propagates out of the constructor.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 SampleDialog(&parent, [](QWidget*) { throw std::runtime_error("FontSize"); }));
    }
};

class TestButtonEdit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttonSitsInsideTheRightEdge() {
        vm::ButtonEdit edit;
        edit.resize(240, 24);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QRect button = edit.button()->geometry();
        QVERIFY(edit.rect().contains(button));
        // The button must end within 4 pixels of the right edge; this is checked again after
        // resizing.
        QVERIFY(button.right() >= edit.width() - 4);
        QCOMPARE(edit.button()->text(), QStringLiteral("…"));
        // The right text margin is at least the button's width, so typed text does not run under
        // the button.
        QVERIFY(edit.textMargins().right() >= button.width());
        edit.resize(300, 30);
        QVERIFY(edit.button()->geometry().right() >= edit.width() - 4);
    }

    void buttonAndAltDownEmitTheSignal_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("editable") << false;
        QTest::newRow("read-only") << true;
    }
    void buttonAndAltDownEmitTheSignal() {
        QFETCH(bool, readOnly);
        vm::ButtonEdit edit;
        edit.setReadOnly(readOnly);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QSignalSpy clicked(&edit, &vm::ButtonEdit::buttonClicked);
        QTest::mouseClick(edit.button(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // Alt+Down emits the same signal as a click, in read-only mode too.
        QTest::keyClick(&edit, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicked.count(), 2);
        // A disabled edit emits nothing.
        edit.setEnabled(false);
        QTest::mouseClick(edit.button(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 2);
    }

    void typingStaysInTheEdit() {
        vm::ButtonEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QSignalSpy clicked(&edit, &vm::ButtonEdit::buttonClicked);
        QTest::keyClicks(&edit, QStringLiteral("abc"));
        // Down without Alt is an ordinary key and emits nothing.
        QTest::keyClick(&edit, Qt::Key_Down);
        QCOMPARE(edit.text(), QStringLiteral("abc"));
        QCOMPARE(clicked.count(), 0);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Results are OR'd together, so a failure in either class gives a non-zero exit.
    int status = 0;
    {
        // Each test object lives in its own block, so it is destroyed before the next class runs.
        TestFormDialog test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestButtonEdit test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "TestFormDialog.moc"
