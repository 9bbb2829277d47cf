#include "platform/ui/Skin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

class TestSkin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A picture a style sheet cannot load is simply not drawn (scroll bars and combo boxes without arrows).
    void picturesOfEverySkinLoad() {
        const vm::SkinStore store = vm::SkinStore::builtIn();
        QCOMPARE(store.count(), 4);
        const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
        for (int i = 0; i < store.count(); ++i) {
            QStringList pictures;
            for (const QRegularExpressionMatch& match : url.globalMatch(store.skin(i).styleSheet))
                pictures << match.captured(1);
            QCOMPARE(pictures.size(), 5);
            for (const QString& picture : pictures)
                QVERIFY2(!QImage(picture).isNull(), qPrintable(picture));
        }
    }

    // A control switched off must look so under every skin (the options' size list while "小字体" is chosen).
    void disabledControlsLookDisabled() {
        const vm::SkinStore store = vm::SkinStore::builtIn();
        for (int i = 0; i < store.count(); ++i) {
            QWidget window;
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
            for (QWidget* control : controls) {
                control->setEnabled(true);
                const QImage enabled = control->grab().toImage();
                control->setEnabled(false);
                const QImage disabled = control->grab().toImage();
                QVERIFY2(enabled != disabled,
                         qPrintable(QStringLiteral("%1 under skin %2").arg(control->metaObject()->className()).arg(i)));
            }
        }
    }
};

QTEST_MAIN(TestSkin)
#include "TestSkin.moc"
