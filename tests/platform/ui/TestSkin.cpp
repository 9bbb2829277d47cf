/*
 * Checks the built-in skins of vm::SkinStore against the widgets they style. Every picture a
 * skin's style sheet names must load. A size set with vm::setWindowFontSize must reach controls
 * under an application-wide skin, both on a window that is already shown and on a vm::FormDialog
 * that is sized while it is being built. Disabled controls must draw differently from enabled ones
 * under each skin. Tests that set the application style sheet clear it again through a scope
 * guard, so the tests after them run unskinned.
 */
#include "platform/ui/FontSize.h"
#include "platform/ui/FormDialog.h"
#include "platform/ui/Skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

class TestSkin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A picture a style sheet cannot load is simply not drawn (scroll bars and combo boxes without arrows).
    void picturesOfEverySkinLoad() {
        // The loop below walks every index up to count(), so this fixed count of four also fixes
        // how many skins the picture and disabled-control tests cover.
        const vm::SkinStore store = vm::SkinStore::builtIn();
        QCOMPARE(store.count(), 4);
        // Group 1 is the text inside url( up to the first closing parenthesis, which QImage then
        // opens as a file or resource path.
        const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        for (int i = 0; i < store.count(); ++i) {
            QStringList pictures;
            for (const QRegularExpressionMatch& match : url.globalMatch(store.skin(i).styleSheet))
                pictures << match.captured(1);
            // Each skin's sheet must name exactly five pictures, so a lost or extra url() fails
            // even when all the others load.
            QCOMPARE(pictures.size(), 5);
            for (const QString& picture : pictures)
                QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        }
    }

    // A size set on a window under a skin reaches every control that takes its parent's font, also after the
    // window was shown and styled and when it changes again; a control with a font of its own keeps it.
    void fontSizeUnderSkinReachesEveryControl() {
        // Skin 1 goes on the whole application rather than the window, so its rules reach every
        // widget created below.
        qApp->setStyleSheet(vm::SkinStore::builtIn().skin(1).styleSheet);
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QWidget window;
        // The window gets an explicit 9 pt font, which its children inherit at first.
        window.setFont(QFont(window.font().family(), 9));
        auto* layout = new QVBoxLayout(&window);
        auto* panel = new QFrame(&window);
        auto* inner = new QVBoxLayout(panel);
        // The followers sit at two depths, some inside the frame and some directly in the window,
        // so the size must also pass through a parent in between.
        const QList<QWidget*> followers{new QLabel(QStringLiteral("姓名"), panel),
                                        new QLineEdit(panel),
                                        new QComboBox(panel),
                                        new QTreeWidget(panel),
                                        new QPushButton(QStringLiteral("确定"), &window),
                                        new QSpinBox(&window)};
        // Each control joins the layout of its own parent, chosen by comparing its parentWidget
        // with the frame.
        for (QWidget* control : followers)
            (control->parentWidget() == panel ? inner : layout)->addWidget(control);
        layout->addWidget(panel);
        auto* own = new QLabel(QStringLiteral("标题"), &window);
        QFont ownFont = own->font();
        ownFont.setPointSize(9);
        ownFont.setBold(true);
        // setFont marks this label's font as set explicitly, so later changes to the window's font
        // must leave its 9 pt bold alone.
        own->setFont(ownFont);
        layout->addWidget(own);
        window.show();
        // Waiting for exposure lets the style sheet polish every control before the size changes,
        // which is the case the test is about.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Two sizes in turn, 13 and then 10, show that a second change propagates too, not only
        // the first step away from 9.
        for (int points : {13, 10}) {
            vm::setWindowFontSize(&window, points);
            for (QWidget* control : followers)
                QVERIFY2(control->font().pointSize() == points, qPrintable(QStringLiteral("%1 has %2 pt, not %3")
                                                                               .arg(control->metaObject()->className())
                                                                               .arg(control->font().pointSize())
                                                                               .arg(points)));
            // Under both sizes the label with its own font stays at 9 pt and bold.
            QCOMPARE(own->font().pointSize(), 9);
            QVERIFY(own->font().bold());
        }
    }

    // A dialog takes the size when it is made, before its controls: they show it too.
    void dialogSizeUnderSkinReachesItsControls() {
        qApp->setStyleSheet(vm::SkinStore::builtIn().skin(0).styleSheet);
        const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QWidget owner;
        // The callback sets 13 pt; the test expects FormDialog to call it during construction,
        // before any control below exists, so the controls only inherit that size.
        vm::FormDialog dialog(&owner, [](QWidget* w) { vm::setWindowFontSize(w, 13); });
        auto* layout = new QVBoxLayout(&dialog);
        const QList<QWidget*> controls{new QLabel(QStringLiteral("分组"), &dialog), new QLineEdit(&dialog),
                                       new QComboBox(&dialog), new QCheckBox(QStringLiteral("生日提醒"), &dialog)};
        for (QWidget* control : controls)
            layout->addWidget(control);
        // The buttons are made after the other controls, and the OK button is checked with them.
        dialog.createButtons();
        layout->addWidget(dialog.okButton());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (QWidget* control : controls + QList<QWidget*>{dialog.okButton()})
            QVERIFY2(control->font().pointSize() == 13, control->metaObject()->className());
    }

    // A control switched off must look so under every skin (the options' size list while "小字体" is chosen).
    void disabledControlsLookDisabled() {
        const vm::SkinStore store = vm::SkinStore::builtIn();
        for (int i = 0; i < store.count(); ++i) {
            QWidget window;
            // Each skin goes on its own window rather than the application, so nothing needs
            // restoring and the window is destroyed at the end of each pass.
            window.setStyleSheet(store.skin(i).styleSheet);
            auto* layout = new QVBoxLayout(&window);
            auto* combo = new QComboBox(&window);
            combo->addItem(QStringLiteral("12"));
            auto* edit = new QLineEdit(QStringLiteral("文字"), &window);
            auto* spin = new QSpinBox(&window);
            spin->setValue(5);
            auto* check = new QCheckBox(QStringLiteral("生日提醒"), &window);
            auto* radio = new QRadioButton(QStringLiteral("大字体"), &window);
            const QList<QWidget*> controls{combo, edit, spin, check, radio};
            for (QWidget* control : controls)
                layout->addWidget(control);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Setting the state back to enabled first means every control is grabbed once in each
            // state under the same skin.
            for (QWidget* control : controls) {
                control->setEnabled(true);
                const QImage enabled = control->grab().toImage();
                control->setEnabled(false);
                const QImage disabled = control->grab().toImage();
                // Any pixel difference passes, so this proves only that the skin draws the
                // disabled state differently, not how it looks.
                QVERIFY2(enabled != disabled,
                         qPrintable(QStringLiteral("%1 under skin %2").arg(control->metaObject()->className()).arg(i)));
            }
        }
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets and qApp->setStyleSheet need.
QTEST_MAIN(TestSkin)
#include "TestSkin.moc"
