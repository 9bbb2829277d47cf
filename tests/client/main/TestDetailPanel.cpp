/*
 * Tests the main window's detail panel: which contact's records and photo it loads on each row
 * change, how opening and closing it through its title label changes heights, arrows and the
 * stored DetailState, which custom pages it shows, how captions follow their source rows, and how
 * photos are fitted and long texts shown. Each test gets a fresh fixture from init and usually
 * calls showMain, selects a group and moves rows with goTo. It then reads the SQL text of
 * ADOQ_ContactInfo and ADOQ_Tmp to see what was loaded. A recorded dialog box or a changed SQL
 * string is the evidence of each behaviour.
 */
#include "client/contacts/PhotoImage.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/data/widgets/DBEdit.h"
#include "platform/data/widgets/DBLabel.h"
#include "platform/settings/IniFile.h"
#include "platform/ui/Dialogs.h"
#include "shared/TdxDBGrid.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>

#include <memory>

using namespace client;

class TestDetailPanel : public QObject {
    Q_OBJECT
private:
    // Rebuilt for every test by init and destroyed by cleanup, so the database, ini values and
    // window never carry over between tests.
    std::unique_ptr<vm::test::MainWindowFixture> t;
    // Null until showMain runs; tests that read it before showMain would crash.
    TFm_Main* main = nullptr;

    // Shows the window at a fixed 1025 by 661 so the panel heights and photo geometry compared
    // below come out the same on every run.
    void showMain() { main = t->showMain(false, QSize(1025, 661)); }
    void goTo(int contactManId) {
        // Fails the test at once if the ID is not in the current contact list, for example when
        // the wrong group is selected.
        QVERIFY(main->ADOQ_Contact->locate(QStringLiteral("ContactManID"), {contactManId}));
        // Runs pending events so any row-change work queued by the locate has finished before the
        // caller checks the panel.
        QCoreApplication::processEvents();
    }
    // In these tests JPEG bytes go with picType 2, BMP with 1 and the GIF with 3.
    void addPhoto(int owner, const QByteArray& bytes, int picType) {
        t->exec("Insert into Pic (ContactManID, PicType, Picture) values (?, ?, ?)", {owner, picType, bytes});
    }
    void addRecord(int owner, const char* person) {
        t->exec("Insert into ContactInfo (ContactManID, ContactMan) values (?, ?)", {owner, QString::fromUtf8(person)});
    }
    // Recorded SQL stays as last set, so it shows the last contact the panel loaded, not the
    // current row.
    QString recordsSql() const { return main->ADOQ_ContactInfo->sql(); }
    QString photoSql() const { return main->ADOQ_Tmp->sql(); }
    // Compared exactly with QCOMPARE, so these strings must match the window's query text
    // character for character.
    static QString recordsOf(int id) {
        return QStringLiteral("Select * from ContactInfo Where ContactManID=") + QString::number(id);
    }
    static QString photosOf(int id) {
        // Unlike recordsOf, this text has a space after the equals sign, and the exact comparisons
        // depend on it.
        return QStringLiteral("Select * from Pic Where ContactManID= ") + QString::number(id);
    }
    QStringList visibleTabs() const {
        // Pages hidden by options stay in the widget, so only the visible ones are collected, in
        // widget order.
        QStringList tabs;
        for (int i = 0; i < main->PC1->count(); ++i) {
            if (main->PC1->isTabVisible(i))
                tabs << main->PC1->tabText(i);
        }
        return tabs;
    }

private Q_SLOTS:
    void init() {
        // The tests rely on the contacts getting IDs 1 to 4 in this order: 1 to 3 in group 1, with
        // 2 and 3 sharing a name, and 4 in group 2.
        t = std::make_unique<vm::test::MainWindowFixture>(vm::test::MainWindowOptions()
                                                              .group(1, QStringLiteral("A"))
                                                              .group(2, QStringLiteral("B"))
                                                              .contact(QStringLiteral("张三"), 1)
                                                              .contact(QStringLiteral("李四"), 1)
                                                              .contact(QStringLiteral("李四"), 1)
                                                              .contact(QStringLiteral("王五"), 2));
    }
    void cleanup() {
        // The pointer came from the fixture's window, so it is cleared with the fixture and no
        // test can reach a window from an earlier run.
        main = nullptr;
        t.reset();
    }

    // Each row change with the panel open loads that contact's records and first photo; closed, it loads nothing
    // but the picture is still cleared; opened again, the last contact's rows stay until the next row change.
    void rowChangesOpenClosedReopened() {
        // Contact 1 gets one record and contact 2 gets two, so the record counts below tell which
        // contact was loaded.
        addRecord(1, "甲");
        addRecord(2, "乙");
        addRecord(2, "丙");
        addPhoto(1, picturebytes::encoded(40, 30, Qt::red, "JPEG"), 2);
        showMain();
        // The contact current when the window first shows is loaded at once.
        QVERIFY(main->ADOQ_Contact->isActive() && !main->ADOQ_Contact->isEmpty());
        // The first contact is whichever the list starts on, so its ID is read back rather than
        // assumed.
        QCOMPARE(recordsSql(), recordsOf(main->ADOQ_Contact->fieldByName(QStringLiteral("ContactManID"))->asInteger()));
        t->select(1);
        goTo(1);
        QCOMPARE(recordsSql(), recordsOf(1));
        QCOMPARE(photoSql(), photosOf(1));
        QCOMPARE(main->ADOQ_ContactInfo->recordCount(), 1);
        QVERIFY(main->Image1->isVisible());
        QCOMPARE(main->dxDBGrid2->model()->rowCount(), 1);

        goTo(2);
        QCOMPARE(recordsSql(), recordsOf(2));
        QCOMPARE(main->ADOQ_ContactInfo->recordCount(), 2);
        // Contact 2 has no photo, so the image is hidden rather than left showing contact 1's
        // picture.
        QVERIFY(!main->Image1->isVisible());

        goTo(1);
        QVERIFY(main->Image1->isVisible());
        // A click on the title toggles the panel; FDetailState 2 is the closed state, 1 the open
        // one.
        QTest::mouseClick(main->LblAccountTotal, Qt::LeftButton);
        QCOMPARE(main->FDetailState, 2);
        goTo(2);
        // While the panel is closed nothing reloads, so the SQL still names contact 1 even though
        // the row is now 2.
        QCOMPARE(recordsSql(), recordsOf(1));
        QVERIFY(main->Image1->pixmap().isNull());

        QTest::mouseClick(main->LblAccountTotal, Qt::LeftButton);
        QCOMPARE(main->FDetailState, 1);
        // Reopening reloads nothing by itself; the rows of contact 1 stay until the next row
        // change.
        QCOMPARE(recordsSql(), recordsOf(1));
        goTo(3);
        QCOMPARE(recordsSql(), recordsOf(3));
        QCOMPARE(photoSql(), photosOf(3));
        // None of these changes may raise a box.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // In a group of thousands the panel follows the row as in a small one: the last contact's records are loaded.
    void thousandsOfContacts() {
        // The fixture made by init is destroyed first, so only one exists while this larger one is
        // built.
        t.reset();
        t = std::make_unique<vm::test::MainWindowFixture>(
            vm::test::MainWindowOptions().group(1, QStringLiteral("A")).generated(3000));
        addRecord(3000, "末");
        showMain();
        t->select(1);
        // All 3000 generated contacts are in the list, so the locate below has to reach the last
        // row.
        QCOMPARE(main->ADOQ_Contact->recordCount(), 3000);
        goTo(3000);
        QCOMPARE(main->DBEdit1->text(), QStringLiteral("联系人3000"));
        QCOMPARE(recordsSql(), recordsOf(3000));
        QCOMPARE(main->ADOQ_ContactInfo->recordCount(), 1);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // Another client deleted a contact, with its records and photo, after the list was read: moving to it shows the
    // list's text and loads nothing, without a box; moving on loads the next contact as usual.
    void contactDeletedMeanwhile() {
        addRecord(2, "乙");
        addRecord(3, "丙");
        addPhoto(2, picturebytes::encoded(40, 30, Qt::red, "JPEG"), 2);
        showMain();
        t->select(1);
        goTo(1);
        // Records, photo and contact are removed behind the window's back while its list still
        // holds the row for contact 2.
        t->exec("delete from ContactInfo where ContactManID=?", {2});
        t->exec("delete from Pic where ContactManID=?", {2});
        t->exec("delete from ContactManInfo where ContactManID=?", {2});
        goTo(2);
        // The edit shows the name still held in the list, while the queries still run for ID 2 and
        // simply return nothing.
        QCOMPARE(main->DBEdit1->text(), QStringLiteral("李四"));
        QCOMPARE(recordsSql(), recordsOf(2));
        QCOMPARE(photoSql(), photosOf(2));
        QCOMPARE(main->ADOQ_ContactInfo->recordCount(), 0);
        QCOMPARE(main->dxDBGrid2->model()->rowCount(), 0);
        // Either outcome passes: a hidden image or a visible one with no picture.
        QVERIFY(!main->Image1->isVisible() || main->Image1->pixmap().isNull());
        shoot(main, QStringLiteral("DetailPanel_deleted_contact"));
        goTo(3);
        QCOMPARE(main->ADOQ_ContactInfo->recordCount(), 1);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // Two rows with the same name reload like any other row change; a change of the name reloads too.
    void sameNameAndNameChange() {
        showMain();
        t->select(1);
        goTo(2);
        QCOMPARE(recordsSql(), recordsOf(2));
        // A marker query: if the next row change reloads, the SQL is replaced by the contact's
        // query again; if not, the marker stays.
        main->ADOQ_ContactInfo->setSql(QStringLiteral("Select 1"));
        // Contact 3 has the same name as contact 2, so this checks that reloading follows the row,
        // not the name.
        goTo(3);
        QCOMPARE(main->DBEdit1->text(), QStringLiteral("李四"));
        QCOMPARE(recordsSql(), recordsOf(3));

        // The marker again, now to detect a reload caused only by editing the name field.
        main->ADOQ_ContactInfo->setSql(QStringLiteral("Select 1"));
        main->ADOQ_Contact->edit();
        main->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("赵六"));
        QCOMPARE(recordsSql(), recordsOf(3));
        // Cancelling drops the edit so the fixture is torn down with the name unchanged.
        main->ADOQ_Contact->cancel();
    }

    // While a contact is being added nothing is loaded, and the picture is cleared.
    void addingLoadsNothing() {
        addPhoto(1, picturebytes::encoded(40, 30, Qt::red, "BMP"), 1);
        showMain();
        t->select(1);
        goTo(1);
        QVERIFY(main->Image1->isVisible());
        // Appending starts a new, unsaved row; the queries stay on contact 1, showing that nothing
        // was loaded for it.
        main->ADOQ_Contact->append();
        main->ADOQ_Contact->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("新人"));
        QCOMPARE(recordsSql(), recordsOf(1));
        QCOMPARE(photoSql(), photosOf(1));
        QVERIFY(main->Image1->pixmap().isNull());
        main->ADOQ_Contact->cancel();
    }

    // The toggle writes the state and sets the heights; the photo panel is 205 by 259 while open.
    void toggleHeightsAndIni() {
        showMain();
        // Open state: panel 282 high with the photo panel at 205 by 259; closed, it drops to 22.
        QCOMPARE(main->Pnl_Detail->height(), 282);
        QCOMPARE(main->Pnl_Pic->size(), QSize(205, 259));
        QVERIFY(main->ImgRIght->isVisible());
        QVERIFY(!main->ImgDown->isVisible());
        shoot(main, QStringLiteral("DetailPanel_open"));

        QTest::mouseClick(main->LblAccountTotal, Qt::LeftButton);
        // Each click writes the new state to the Style section of the ini at once, not on closing
        // the window.
        QCOMPARE(t->iniValue("Style", "DetailState"), QStringLiteral("2"));
        QCOMPARE(main->Pnl_Detail->height(), 22);
        QVERIFY(main->ImgDown->isVisible());
        QVERIFY(!main->ImgRIght->isVisible());
        shoot(main, QStringLiteral("DetailPanel_closed"));

        QTest::mouseClick(main->LblAccountTotal, Qt::LeftButton);
        QCOMPARE(t->iniValue("Style", "DetailState"), QStringLiteral("1"));
        QCOMPARE(main->Pnl_Detail->height(), 282);
        QCOMPARE(main->Pnl_Pic->size(), QSize(205, 259));

        // Dragging the splitter: the photo panel follows the panel's height.
        const QList<int> sizes = main->Splitter2->sizes();
        // Moves 40 pixels from the upper pane to the panel, so the photo panel grows from 259 to
        // 299.
        main->Splitter2->setSizes({sizes[0] - 40, sizes[1] + 40});
        QCoreApplication::processEvents();
        QCOMPARE(main->Pnl_Pic->height(), 299);
    }

    // Hovering the title: bold, underlined, hand cursor; leaving restores the plain label.
    void titleHover() {
        showMain();
        // Local, scene and global positions all at (2, 2), inside the label; sendEvent delivers it
        // at once, so the checks can follow directly.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(main->LblAccountTotal, &enter);
        QVERIFY(main->LblAccountTotal->font().bold());
        QVERIFY(main->LblAccountTotal->font().underline());
        QCOMPARE(main->LblAccountTotal->cursor().shape(), Qt::PointingHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(main->LblAccountTotal, &leave);
        QVERIFY(!main->LblAccountTotal->font().bold());
        QVERIFY(!main->LblAccountTotal->font().underline());
        QCOMPARE(main->LblAccountTotal->cursor().shape(), Qt::ArrowCursor);
        // Hovering alone must not toggle the panel; the state stays open.
        QCOMPARE(main->FDetailState, 1);
    }

    // A stored state of 2 starts closed; any other value leaves the designed height and both arrows and loads
    // nothing until the first click, which opens the panel.
    void storedState_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("down");
        // Columns: stored DetailState, expected panel height and visibility of the right and down
        // arrows. Only 2 is read as closed; 5 and 0 both leave the designed height of 280 with
        // both arrows showing.
        QTest::newRow("closed") << "2" << 22 << false << true;
        QTest::newRow("unknown") << "5" << 280 << true << true;
        QTest::newRow("zero") << "0" << 280 << true << true;
    }
    void storedState() {
        QFETCH(QString, stored);
        QFETCH(int, height);
        QFETCH(bool, right);
        QFETCH(bool, down);
        // Written before showMain so the window reads it at start-up.
        t->ini("Style", "DetailState", stored);
        showMain();
        t->select(1);
        goTo(2);
        QCOMPARE(main->Pnl_Detail->height(), height);
        QCOMPARE(main->ImgRIght->isVisible(), right);
        QCOMPARE(main->ImgDown->isVisible(), down);
        // Nothing is loaded in any of these rows, even though the row changed to contact 2.
        QVERIFY(recordsSql().isEmpty());
        // The photo query may hold other text, but not one for a contact's photos.
        QVERIFY(!photoSql().startsWith(QLatin1String("Select * from Pic")));

        QTest::mouseClick(main->LblAccountTotal, Qt::LeftButton);
        // The first click opens the panel from any stored value and writes 1.
        QCOMPARE(t->iniValue("Style", "DetailState"), QStringLiteral("1"));
        QCOMPARE(main->Pnl_Detail->height(), 282);
        // Opening leaves the records unloaded; only the following row change loads contact 1.
        QVERIFY(recordsSql().isEmpty());
        goTo(1);
        QCOMPARE(recordsSql(), recordsOf(1));
    }

    // The second and third custom pages by the options; the first page is active after every application.
    void customTabs_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("third");
        QTest::addColumn<QStringList>("tabs");
        const QString basic = QStringLiteral("基本信息"), custom = QStringLiteral("自定义字段信息"),
                      custom2 = QStringLiteral("自定义II字段信息"), custom3 = QStringLiteral("自定义III字段信息"),
                      records = QStringLiteral("联系记录");
        // Columns: ShowCustomField2 and ShowCustomField3 as written to the System section, then
        // the visible page titles expected after AfterOptions.
        QTest::newRow("neither") << "0"
                                 << "0" << QStringList{basic, custom, records};
        QTest::newRow("second") << "1"
                                << "0" << QStringList{basic, custom, custom2, records};
        QTest::newRow("third") << "0"
                               << "1" << QStringList{basic, custom, custom3, records};
        QTest::newRow("both") << "1"
                              << "1" << QStringList{basic, custom, custom2, custom3, records};
    }
    void customTabs() {
        QFETCH(QString, second);
        QFETCH(QString, third);
        QFETCH(QStringList, tabs);
        showMain();
        QCOMPARE(visibleTabs(), QStringList({QStringLiteral("基本信息"), QStringLiteral("自定义字段信息"),
                                             QStringLiteral("联系记录")}));
        // Leaves the last page current so the final check proves AfterOptions moved back to the
        // first page rather than never leaving it.
        main->PC1->setCurrentIndex(main->PC1->count() - 1);
        t->ini("System", "ShowCustomField2", second);
        t->ini("System", "ShowCustomField3", third);
        // AfterOptions rereads the options written just above and applies them to the pages.
        main->AfterOptions();
        QCOMPARE(visibleTabs(), tabs);
        QCOMPARE(main->PC1->currentIndex(), 0);
    }

    // The labels show the caption row in force and the custom captions, and follow a change of either at once.
    void captionsFollowTheRowInForce() {
        // Gives custom field 7 a caption in the database before the window reads it.
        t->exec("Update CustomField Set FieldName7='爱好'");
        showMain();
        t->select(1);
        // Finds a caption label by its Lbl_ name; a missing label returns a marker text, so the
        // comparison fails with a message instead of a null dereference.
        const auto caption = [this](const char* field) {
            auto* label =
                main->Pnl_Detail->findChild<vm::DBLabel*>(QStringLiteral("Lbl_") + QString::fromLatin1(field));
            return label ? label->text() : QStringLiteral("<none>");
        };
        QCOMPARE(caption("Name"), t->dm->ADOQ_FieldCustom->fieldByName(QStringLiteral("Name"))->asString());
        // Label and source column names can differ, such as SexName shown from the Sex column and
        // EMail from Email.
        QCOMPARE(caption("SexName"), t->dm->ADOQ_FieldCustom->fieldByName(QStringLiteral("Sex"))->asString());
        QCOMPARE(caption("EMail"), t->dm->ADOQ_FieldCustom->fieldByName(QStringLiteral("Email"))->asString());
        QCOMPARE(caption("CustomField7"), QStringLiteral("爱好"));
        QVERIFY(!caption("Name").isEmpty());

        // The row is only edited, never posted, so the label must follow the field value while the
        // edit is pending.
        t->dm->ADOQ_FieldCustom->edit();
        t->dm->ADOQ_FieldCustom->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("客户名"));
        QCOMPARE(caption("Name"), QStringLiteral("客户名"));
        t->dm->ADOQ_FieldCustom->cancel();
        main->ADOQ_CustomField->edit();
        main->ADOQ_CustomField->fieldByName(QStringLiteral("FieldName40"))->setValue(QStringLiteral("简介"));
        QCOMPARE(caption("CustomField40"), QStringLiteral("简介"));
        // Cancel both edits so neither caption change reaches the database.
        main->ADOQ_CustomField->cancel();
    }

    // The photo fitted into the open panel's 205 by 259: natural size when it fits, else its longer side on the
    // panel's shorter side; centred. A GIF is fitted like the others.
    void photoFit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("picType");
        QTest::addColumn<QRect>("place");
        // Worked example for landscape: 400 by 300 is scaled to the width, 205 by 153.75 kept as
        // 153, then centred down by (259 - 153) / 2 = 53.
        QTest::newRow("landscape jpeg") << picturebytes::encoded(400, 300, Qt::darkGreen, "JPEG") << 2
                                        << QRect(0, 53, 205, 153);
        // Portrait: the longer side 400 goes to 205, giving 153 by 205, centred at x (205 - 153) /
        // 2 = 26 and y (259 - 205) / 2 = 27.
        QTest::newRow("portrait bmp") << picturebytes::encoded(300, 400, Qt::darkBlue, "BMP") << 1
                                      << QRect(26, 27, 153, 205);
        // Smaller: 120 by 160 fits unscaled, centred at x (205 - 120) / 2 = 42 and y (259 - 160) /
        // 2 = 49.
        QTest::newRow("smaller jpeg") << picturebytes::encoded(120, 160, Qt::darkRed, "JPEG") << 2
                                      << QRect(42, 49, 120, 160);
        // Wide: 410 by 100 halves to 205 by 50, centred at y (259 - 50) / 2 = 104.
        QTest::newRow("wide gif") << picturebytes::gif(410, 100) << 3 << QRect(0, 104, 205, 50);
        QTest::newRow("exact fit") << picturebytes::encoded(205, 259, Qt::gray, "BMP") << 1 << QRect(0, 0, 205, 259);
    }
    void photoFit() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, picType);
        QFETCH(QRect, place);
        addPhoto(2, bytes, picType);
        // A second, tiny photo for the same contact; the expected rectangles come from the first,
        // so the first-inserted photo is the one shown.
        addPhoto(2, picturebytes::encoded(10, 10, Qt::black, "BMP"), 1);
        showMain();
        t->select(1);
        goTo(2);
        QCOMPARE(main->Pnl_Pic->size(), QSize(205, 259));
        QVERIFY(main->Image1->isVisible());
        QCOMPARE(main->Image1->geometry(), place);
        shoot(main->Pnl_Detail,
              QStringLiteral("DetailPanel_photo_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    }

    // A photo that does not decode: a box, and no picture.
    void unreadablePhoto() {
        addPhoto(1, QByteArray("not a picture"), 2);
        showMain();
        t->select(1);
        // Moving to contact 2 first makes the next move a real row change onto contact 1 when the
        // panel is open.
        goTo(2);
        // Boxes from start-up are dropped so the count below holds only the one from the bad
        // photo.
        vm::Dialogs::clearShown();
        goTo(1);
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        // The decoder's reason follows the box's own words.
        QString reason;
        // Decoding the same bytes directly yields the reason text, so the expected box text does
        // not hard-code the decoder's wording.
        QVERIFY(DecodePicture(QByteArray("not a picture"), 2, &reason).isNull());
        QCOMPARE(vm::Dialogs::shown().at(0).text, QStringLiteral("照片无法显示：") + reason);
        QVERIFY(!main->Image1->isVisible());
    }

    // A text longer than its box shows its beginning, which names it, also after paging and with the panel narrow.
    void longTextsShowTheirBeginning() {
        const QString corp = QStringLiteral("成都鼎盛食品股份有限公司第二分公司华西片区营销服务中心");
        const QString address = QStringLiteral("四川省成都市高新区天府大道北段1700号环球中心W6区1205室");
        t->exec("Update ContactManInfo Set CorpName=?, Address=? where ContactManID in (1, 2)", {corp, address});
        showMain();
        t->select(1);
        // Visits 1, 2 and back to 1, so the check also covers returning to a contact after paging
        // away.
        for (int id : {1, 2, 1}) {
            goTo(id);
            for (const char* name : {"DBDetail_CorpName", "DBDetail_Address"}) {
                auto* edit = main->Pnl_Detail->findChild<QLineEdit*>(QString::fromLatin1(name));
                QVERIFY2(edit, name);
                QCOMPARE(edit->text(), QString::fromLatin1(name).endsWith("CorpName") ? corp : address);
                // The text must be wider than its box, or the start-of-text check would prove
                // nothing.
                QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width(), name);
                // Painting the edit first lets it settle its scroll position before the caret is
                // checked.
                edit->grab();
                QCOMPARE(edit->cursorPosition(), 0);
                // The caret sits at the left edge: the box is not scrolled to the end.
                QVERIFY2(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() <
                             edit->fontMetrics().horizontalAdvance(QStringLiteral("成")),
                         name);
            }
        }
        shoot(main->Pnl_Detail, QStringLiteral("DetailPanel_longTexts"));
    }

    // Each page and the records grid, looked at.
    void pagesPictured() {
        t->ini("System", "ShowCustomField2", QStringLiteral("1"));
        t->ini("System", "ShowCustomField3", QStringLiteral("1"));
        t->exec("Update ContactManInfo Set MobilePhone='13900000000', Remark2='备注内容', CustomField7='c7' "
                "where ContactManID=1");
        addRecord(1, "甲");
        addPhoto(1, picturebytes::encoded(300, 400, Qt::darkCyan, "JPEG"), 2);
        showMain();
        t->select(1);
        // Moving away and back forces a row change onto contact 1 with the panel open, loading its
        // record and photo.
        goTo(2);
        goTo(1);
        QCOMPARE(main->DBEdit1->text(), QStringLiteral("张三"));
        QVERIFY(main->DBEdit1->isReadOnly());
        QCOMPARE(main->dxDBGrid2->model()->rowCount(), 1);
        const QStringList shown = {
            QStringLiteral("RecID"),          QStringLiteral("ContactDate"),   QStringLiteral("ContactMan"),
            QStringLiteral("ContactType"),    QStringLiteral("ContactMethod"), QStringLiteral("ContactAddress"),
            QStringLiteral("ContactContent"), QStringLiteral("RecordDate"),    QStringLiteral("Remark")};
        QStringList fields;
        for (const vm::GridColumn* column : main->dxDBGrid2->shownColumns())
            fields << column->fieldName();
        QCOMPARE(fields, shown);
        // These columns are not among the shown columns above and must also not be offered for
        // customizing.
        for (const char* hidden : {"ContactID", "ContactManID", "CustomerType"})
            QVERIFY(!main->dxDBGrid2->column(QString::fromLatin1(hidden))->isCustomizable());
        for (int i = 0; i < main->PC1->count(); ++i) {
            main->PC1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // Page names are numbered from 1.
            shoot(main->Pnl_Detail, QStringLiteral("DetailPanel_page%1").arg(i + 1));
        }
    }
};

QTEST_MAIN(TestDetailPanel)
#include "TestDetailPanel.moc"
