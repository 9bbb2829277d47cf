/*
 * Tests the About box TFm_About and the ShowAbout and OpenAboutBox functions with two option sets,
 * one shaped like the client's and one like the server's. The options carry the product name,
 * title and version as callables, plus a picture and flags. The tests check the texts, sizes and
 * picture scaling, the hover styling of the two link labels, and the shell requests that clicking
 * them makes. They also check whether a second ShowAbout call focuses the open box or opens
 * another. init switches vm::Shell to recording and clears its list.
 */
#include "shared/U_About.h"

#include "platform/os/Shell.h"
#include "tests/support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

TFm_About::Options clientLike(QString* title) {
    TFm_About::Options o;
    o.productName = QStringLiteral("Velmora通讯录管理软件");
    // The title is read through the pointer each time it is asked for, so the caller's string must
    // outlive the box. With titleOnShow it is read again at show, which captionAndTexts uses by
    // changing the string in between.
    o.title = [title] { return *title; };
    o.titleOnShow = true;
    o.versionText = [] { return QStringLiteral("1.05"); };
    QPixmap picture(32, 32);
    picture.fill(Qt::darkCyan);
    o.picture = picture;
    o.stretchPicture = true;
    // single makes ShowAbout reuse an open box instead of opening a second one, as
    // clientFocusesTheOpenBox checks.
    o.single = true;
    return o;
}

TFm_About::Options serverLike() {
    TFm_About::Options o;
    o.productName = QStringLiteral("Velmora通讯录SQL网络版");
    o.title = [] { return QStringLiteral("Velmora通讯录SQL网络版"); };
    o.versionText = [] { return QStringLiteral("1.05"); };
    QPixmap picture(64, 64);
    picture.fill(Qt::darkBlue);
    o.picture = picture;
    return o;
}

QList<TFm_About*> boxes(QWidget* parent) {
    // Takes direct children only, so the tests count just the boxes made for this parent.
    return parent->findChildren<TFm_About*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
private slots:
    void init() {
        vm::Shell::setRecording(true);
        vm::Shell::clearRequests();
    }
    void captionAndTexts();
    void hoverStylesTheLinks();
    void linksOpen();
    void clientFocusesTheOpenBox();
    void serverOpensAnother();
};

void TestAbout::captionAndTexts() {
    QWidget parent;
    QString title = QStringLiteral("我的通讯录");
    {
        TFm_About box(&parent, clientLike(&title));
        QCOMPARE(box.windowTitle(), QStringLiteral("我的通讯录"));
        title = QStringLiteral("改过的标题");
        box.show();
        QCOMPARE(box.windowTitle(), QStringLiteral("改过的标题"));
        QCOMPARE(box.Label4->text(), QStringLiteral("1.05"));
        QVERIFY(box.Label1->text().startsWith(QStringLiteral("Velmora通讯录管理软件\n")));
        QVERIFY(box.Label1->text().endsWith(QStringLiteral("\nVelmora软件")));
        // The box is 330 by 190 and its picture area 49 by 49. Scaled contents are on here because
        // of stretchPicture, and off for the server options.
        QCOMPARE(box.size(), QSize(330, 190));
        QCOMPARE(box.Image1->size(), QSize(49, 49));
        QVERIFY(box.Image1->hasScaledContents());
        QCOMPARE(box.BitBtn1->text(), QStringLiteral("确定"));
        shoot(&box, QStringLiteral("about-client"));
    }
    TFm_About server(&parent, serverLike());
    server.show();
    QCOMPARE(server.windowTitle(), QStringLiteral("Velmora通讯录SQL网络版"));
    QVERIFY(!server.Image1->hasScaledContents());
    QCOMPARE(server.Label4->text(), QStringLiteral("1.05"));
    shoot(&server, QStringLiteral("about-server"));
    server.BitBtn1->click();
    QVERIFY(!server.isVisible());
}

void TestAbout::hoverStylesTheLinks() {
    QWidget parent;
    TFm_About box(&parent, serverLike());
    box.show();
    for (QLabel* label : {box.Label2, box.Label3}) {
        QVERIFY(label->font().underline());
        // Both labels stay underlined throughout. Entering makes them bold and italic with a
        // pointing-hand cursor, and leaving removes the bold, the italic and the cursor set on the
        // widget.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(label, &enter);
        QVERIFY(label->font().bold());
        QVERIFY(label->font().italic());
        QVERIFY(label->font().underline());
        QVERIFY(label->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(label, &leave);
        QVERIFY(!label->font().bold());
        QVERIFY(!label->font().italic());
        QVERIFY(label->font().underline());
        QVERIFY(!label->testAttribute(Qt::WA_SetCursor));
    }
    QVERIFY(!box.Label2->font().bold());
}

void TestAbout::linksOpen() {
    QWidget parent;
    TFm_About box(&parent, serverLike());
    box.show();
    QTest::mouseClick(box.Label2, Qt::LeftButton);
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    // Clicking Label1 opens nothing, so only the web and mail link clicks are recorded, in click
    // order.
    QTest::mouseClick(box.Label1, Qt::LeftButton);
    const auto requests = vm::Shell::requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].action, vm::Shell::Action::OpenUrl);
    QCOMPARE(requests[0].target, TFm_About::WebAddress);
    QCOMPARE(requests[1].action, vm::Shell::Action::OpenUrl);
    QCOMPARE(requests[1].target, QStringLiteral("mailto:") + TFm_About::MailAddress);
}

void TestAbout::clientFocusesTheOpenBox() {
    QWidget parent;
    QString title = QStringLiteral("T");
    int seen = -1;
    // The outer ShowAbout is modal and only returns once its box closes, so this timer runs inside
    // that box. The second call makes no new box, which is why the count is one, and OK then
    // closes the open box.
    QTimer::singleShot(0, &parent, [&] {
        QVERIFY(OpenAboutBox());
        ShowAbout(&parent, clientLike(&title)); // returns at once: the open box is focused
        seen = int(boxes(&parent).size());
        OpenAboutBox()->BitBtn1->click();
    });
    ShowAbout(&parent, clientLike(&title));
    QCOMPARE(seen, 1);
    QVERIFY(!OpenAboutBox());
    QVERIFY(boxes(&parent).isEmpty());
}

void TestAbout::serverOpensAnother() {
    QWidget parent;
    int seen = -1;
    // This uses the same nesting as the client test, but without single the inner ShowAbout opens
    // a second box. The innermost timer sees both boxes and closes them.
    QTimer::singleShot(0, &parent, [&] {
        QTimer::singleShot(0, &parent, [&] {
            seen = int(boxes(&parent).size());
            for (TFm_About* box : boxes(&parent))
                box->BitBtn1->click();
        });
        ShowAbout(&parent, serverLike());
    });
    ShowAbout(&parent, serverLike());
    QCOMPARE(seen, 2);
    QVERIFY(!OpenAboutBox());
    QVERIFY(boxes(&parent).isEmpty());
}

QTEST_MAIN(TestAbout)
#include "TestAbout.moc"
