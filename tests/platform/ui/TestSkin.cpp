#include "platform/ui/Skin.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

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
};

QTEST_MAIN(TestSkin)
#include "TestSkin.moc"
