/*
 * Qt Test suite for the options dialog TFm_Option, run against an AdminFixture that supplies a
 * database, an ini file and an owner window. Each test gets a fresh fixture in init and loses it
 * in cleanup. The host() helper builds the OptionsHost whose applyStyle and setFontSize callbacks
 * record their arguments in appliedStyles and fontSizes, so tests can see what OK applied. Tests
 * seed ini keys or SysParam and UserInfo rows, build the dialog, drive its controls, then compare
 * shown values, ini keys read through allKeys, database rows, globals and recorded callbacks. Each
 * test that activates a SkinEngine deactivates it before it returns.
 */
#include "AdminFixture.h"
#include "client/admin/U_Option.h"
#include "client/core/Settings.h"
#include "platform/ui/ButtonEdit.h"
#include "platform/ui/SkinEngine.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

using namespace client;

namespace {

// Every key the dialog writes, in the order of the settings table.
const QList<QPair<const char*, const char*>> WrittenKeys = {
    {"System", "ProgramName"},      {"System", "ExitTip"},          {"System", "MaxStart"},
    {"System", "TrayOn"},           {"System", "SearchChange"},     {"System", "GroupDisplayAll"},
    {"System", "ShowCustomField2"}, {"System", "ShowCustomField3"}, {"Data", "SortIndex"},
    {"System", "BirthAlert"},       {"System", "BirthDays"},        {"System", "AutoBack"},
    {"System", "AutoBackPath"},     {"System", "FontSizeStyle"},    {"System", "FontSize"},
    {"System", "SkinIndex"}};

} // namespace

// Slots run under QTEST_MAIN in declaration order, with init before and cleanup after each one;
// every _data slot supplies the rows for the slot of the same name without the suffix.
class TestOptions : public QObject {
    Q_OBJECT
private:
    // Rebuilt in init and released in cleanup, so the ini file, database and owner window never
    // carry over from one test to the next.
    std::unique_ptr<AdminFixture> f;
    // Style indices passed to the host's applyStyle callback, in call order; an empty list means
    // no style was applied.
    QList<int> appliedStyles;
    // Point sizes passed to the host's setFontSize callback, in call order.
    QList<int> fontSizes;

    // Builds a new OptionsHost for each dialog, with the fixture's owner as its window; the
    // lambdas capture this, so the host must not outlive the test object.
    OptionsHost host() {
        OptionsHost h;
        h.window = f->owner.get();
        h.applyStyle = [this](int style) { appliedStyles << style; };
        h.setFontSize = [this](int points) { fontSizes << points; };
        return h;
    }
    // Returns one SysParam value as the fixture's dump text; the name goes into the query text
    // through arg, so callers pass fixed parameter names.
    QString sysParam(const char* name) const {
        return f->fx.dump(QStringLiteral("select ParamValue from SysParam where ParamName='%1'").arg(name));
    }
    // Joins "key=value" for each WrittenKeys entry, in table order and separated by spaces, e.g.
    // "ProgramName=新名称 ExitTip=1 ..."; section names are left out of the text, and an absent key
    // shows whatever f->ini returns for it.
    QString allKeys() const {
        QStringList values;
        for (const auto& k : WrittenKeys)
            values << QString::fromLatin1(k.second) + QLatin1Char('=') + f->ini(k.first, k.second);
        return values.join(QLatin1Char(' '));
    }

private Q_SLOTS:
    // Fresh fixture and emptied recording lists, so every recorded callback belongs to the current
    // test.
    void init() {
        f = std::make_unique<AdminFixture>();
        appliedStyles.clear();
        fontSizes.clear();
    }
    // Runs after each test function, so the fixture is dropped even when a comparison failed.
    void cleanup() { f.reset(); }

    // With no ini file and only the fixture's data, checks the title, the designed 333x381 size,
    // the four tabs, the first tab current and each control's default state; it also checks that
    // opening shows no message box, creates no ini file and leaves both SysParam values as they
    // were.
    void emptySettingsShow() {
        TFm_Option dialog(host());
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("选项"));
        QCOMPARE(dialog.size(), QSize(333, 381));
        QCOMPARE(dialog.PageControl1->count(), 4);
        QStringList pages;
        for (int i = 0; i < 4; ++i)
            pages << dialog.PageControl1->tabText(i);
        QCOMPARE(pages, QStringList({"系统", "数据", "界面皮肤", "字体"}));
        QCOMPARE(dialog.PageControl1->currentIndex(), 0);
        QCOMPARE(dialog.Edt_ProgramName->text(), QStringLiteral("测试通讯录"));
        QVERIFY(dialog.Cbx_Max->isChecked());
        QVERIFY(dialog.Cbx_TrayOn->isChecked());
        for (QCheckBox* off :
             {dialog.CBx_Exit, dialog.Cbx_SearchChange, dialog.Cbx_GroupDisplayAll, dialog.Cbx_ShowCustomField2,
              dialog.Cbx_ShowCustomField3, dialog.Cbx_SingleList, dialog.Cbx_AutoBack})
            QVERIFY2(!off->isChecked(), qPrintable(off->objectName()));
        QVERIFY(dialog.Cbx_BirthAlert->isChecked());
        // With nothing stored, the birth days spin box starts at 0.
        QCOMPARE(dialog.SE_BirthDays->value(), 0);
        QCOMPARE(dialog.Cbx_SortIndex->currentText(), QStringLiteral("记录添加顺序"));
        QVERIFY(dialog.RB_SmallFont->isChecked());
        QCOMPARE(dialog.cbxFontSize->currentText(), QStringLiteral("9"));
        // The size list stays disabled while the small font radio is checked; only choosing the
        // big font enables it.
        QVERIFY(!dialog.cbxFontSize->isEnabled());
        // The password-login box, the user name and the database path come from the fixture's
        // database, not from the ini file.
        QVERIFY(dialog.CbxPassLogin->isChecked());
        QCOMPARE(dialog.EdtUserName->text(), QStringLiteral("zs"));
        QCOMPARE(dialog.Edt_DBPath->text(), f->fx.databasePath());
        // The start-up's style: its button and its picture.
        QVERIFY(dialog.RadioButton2->isChecked());
        QCOMPARE(dialog.Notebook1->currentWidget()->objectName(), QStringLiteral("Style2"));
        // Loaded, never shown.
        for (QWidget* hidden : std::initializer_list<QWidget*>{
                 dialog.CbxPassLogin, dialog.EdtUserName, dialog.Cbx_AutoBack, dialog.Edt_DBPath, dialog.Edt_DirName})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        // vm::Dialogs records message boxes instead of showing them; an empty list means loading
        // reported no error.
        QVERIFY(vm::Dialogs::shown().isEmpty());
        // The ini file's existence is the test that merely opening the dialog saved nothing.
        QVERIFY2(!QFile::exists(IniPath), "opening writes nothing");
        QCOMPARE(sysParam("PassLogin"), QStringLiteral("1"));
        QCOMPARE(sysParam("SingleList"), QStringLiteral("0"));
    }

    // Each row stores one ini key and names the control, Qt property and value expected after
    // loading. The edge rows show the limits: SortIndex 7 selects no item (index -1), BirthDays 30
    // shows 10, and FontSize 15 has no list entry, so that index is -1 too.
    void storedValuesShow_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("shown");
        QTest::newRow("program name") << "System"
                                      << "ProgramName"
                                      << "我的通讯录"
                                      << "Edt_ProgramName"
                                      << "text" << QVariant("我的通讯录");
        QTest::newRow("exit tip") << "System"
                                  << "ExitTip"
                                  << "1"
                                  << "CBx_Exit"
                                  << "checked" << QVariant(true);
        QTest::newRow("max start off") << "System"
                                       << "MaxStart"
                                       << "0"
                                       << "Cbx_Max"
                                       << "checked" << QVariant(false);
        // Boolean keys take the words True and false as well as 1 and 0, in either case.
        QTest::newRow("tray True") << "System"
                                   << "TrayOn"
                                   << "True"
                                   << "Cbx_TrayOn"
                                   << "checked" << QVariant(true);
        QTest::newRow("tray false") << "System"
                                    << "TrayOn"
                                    << "false"
                                    << "Cbx_TrayOn"
                                    << "checked" << QVariant(false);
        QTest::newRow("search change") << "System"
                                       << "SearchChange"
                                       << "1"
                                       << "Cbx_SearchChange"
                                       << "checked" << QVariant(true);
        QTest::newRow("sort 3") << "Data"
                                << "SortIndex"
                                << "3"
                                << "Cbx_SortIndex"
                                << "currentText" << QVariant("所在分组");
        QTest::newRow("sort outside") << "Data"
                                      << "SortIndex"
                                      << "7"
                                      << "Cbx_SortIndex"
                                      << "currentIndex" << QVariant(-1);
        QTest::newRow("birth days") << "System"
                                    << "BirthDays"
                                    << "5"
                                    << "SE_BirthDays"
                                    << "value" << QVariant(5);
        QTest::newRow("birth days beyond") << "System"
                                           << "BirthDays"
                                           << "30"
                                           << "SE_BirthDays"
                                           << "value" << QVariant(10);
        QTest::newRow("custom II") << "System"
                                   << "ShowCustomField2"
                                   << "1"
                                   << "Cbx_ShowCustomField2"
                                   << "checked" << QVariant(true);
        QTest::newRow("big font") << "System"
                                  << "FontSizeStyle"
                                  << "1"
                                  << "RB_BigFont"
                                  << "checked" << QVariant(true);
        QTest::newRow("size 12") << "System"
                                 << "FontSize"
                                 << "12"
                                 << "cbxFontSize"
                                 << "currentText" << QVariant("12");
        QTest::newRow("size 15 not listed") << "System"
                                            << "FontSize"
                                            << "15"
                                            << "cbxFontSize"
                                            << "currentIndex" << QVariant(-1);
        // The button checked here is the same one checked when nothing is stored, so the row holds
        // only if a stored SkinIndex does not move the style button.
        QTest::newRow("skin not read") << "System"
                                       << "SkinIndex"
                                       << "2"
                                       << "RadioButton2"
                                       << "checked" << QVariant(true);
    }
    // Writes the row's key, builds the dialog without show(), finds the control by object name and
    // compares the named property.
    void storedValuesShow() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QString, control);
        QFETCH(QString, property);
        QFETCH(QVariant, shown);
        // No show() follows, so the dialog takes its values while it is being built.
        f->writeIni(qPrintable(section), qPrintable(key), stored);
        TFm_Option dialog(host());
        // A misspelt control name makes findChild return null, and the QVERIFY below stops the row
        // before property() is called on it.
        QObject* widget = dialog.findChild<QObject*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->property(qPrintable(property)), shown);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // The second row shows that an empty PassLogin value loads as checked, the same as "1".
    void sysParamsShow_data() {
        QTest::addColumn<QString>("singleList");
        QTest::addColumn<QString>("passLogin");
        QTest::addColumn<bool>("singleChecked");
        QTest::addColumn<bool>("passChecked");
        QTest::newRow("on, off") << "1"
                                 << "0" << true << false;
        QTest::newRow("empty pass login counts as 1") << "0"
                                                      << "" << false << true;
    }
    void sysParamsShow() {
        QFETCH(QString, singleList);
        QFETCH(QString, passLogin);
        QFETCH(bool, singleChecked);
        QFETCH(bool, passChecked);
        // Values are bound, not pasted into the SQL, and inserted before the dialog exists so its
        // constructor reads them.
        f->run(QStringLiteral("insert into SysParam values ('SingleList', ?), ('PassLogin', ?)"),
               {singleList, passLogin});
        TFm_Option dialog(host());
        QCOMPARE(dialog.Cbx_SingleList->isChecked(), singleChecked);
        QCOMPARE(dialog.CbxPassLogin->isChecked(), passChecked);
    }

    // A value that does not convert stops the loading there: an error box, the later controls keep their
    // defaults, and the style button still shows the style in force.
    void badValueStopsLoading_data() {
        // Rows name one numeric key in either section that will hold a value that does not
        // convert.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("section");
        QTest::newRow("max start") << "MaxStart"
                                   << "System";
        QTest::newRow("sort index") << "SortIndex"
                                    << "Data";
    }
    // Puts a good value before the bad key (ExitTip) and two after it (AutoBack, FontSizeStyle),
    // so both sides of the stop can be checked.
    void badValueStopsLoading() {
        QFETCH(QString, key);
        QFETCH(QString, section);
        f->writeIni("System", "ExitTip", "1");
        f->writeIni(qPrintable(section), qPrintable(key), QStringLiteral("是"));
        f->writeIni("System", "AutoBack", "1");
        f->writeIni("System", "FontSizeStyle", "1");
        // StyleIndex is the global style in force; the button number is the index plus one, so 2
        // should check RadioButton3 and show page Style3.
        StyleIndex = 2;
        TFm_Option dialog(host());
        // Exactly one error box, for the failed conversion.
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
        QVERIFY(dialog.CBx_Exit->isChecked()); // before the bad value
        // Keys after the bad one keep their defaults: AutoBack stays unchecked despite "1", and
        // the small font stays chosen despite FontSizeStyle 1.
        QVERIFY(!dialog.Cbx_AutoBack->isChecked());
        QVERIFY(dialog.RB_SmallFont->isChecked());
        // The user name is still filled after the stop, so it does not depend on the ini loading
        // reaching its end.
        QCOMPARE(dialog.EdtUserName->text(), QStringLiteral("zs"));
        QVERIFY(dialog.RadioButton3->isChecked());
        QCOMPARE(dialog.Notebook1->currentWidget()->objectName(), QStringLiteral("Style3"));
    }

    // OK without changes writes every key with the value shown, both parameters and the user's login name.
    void okWritesWhatIsShown() {
        // Nothing is changed between show and OK, so every value written is the one loaded.
        TFm_Option dialog(host());
        dialog.show();
        dialog.BtnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // FontSizeStyle=2 is what the small font writes, SkinIndex=1 is the style in force, and
        // AutoBackPath is empty because no folder was chosen.
        QCOMPARE(allKeys(), QStringLiteral("ProgramName=测试通讯录 ExitTip=0 MaxStart=1 TrayOn=1 SearchChange=0 "
                                           "GroupDisplayAll=0 ShowCustomField2=0 ShowCustomField3=0 SortIndex=0 "
                                           "BirthAlert=1 BirthDays=0 AutoBack=0 AutoBackPath= FontSizeStyle=2 "
                                           "FontSize=9 SkinIndex=1"));
        QCOMPARE(sysParam("SingleList"), QStringLiteral("0"));
        QCOMPARE(sysParam("PassLogin"), QStringLiteral("1"));
        // The signed-in user's login name is written back unchanged, so user 2 still reads zs.
        QCOMPARE(f->fx.dump("select UserID, LoginName from UserInfo order by UserID"),
                 QStringLiteral("1:Admin|2:zs|3:ls|4:ww"));
        // OK applies the font once, at 9 points for the small font, and the style once, and
        // StyleIndex stays 1.
        QCOMPARE(fontSizes, QList<int>({9}));
        QCOMPARE(appliedStyles, QList<int>({1}));
        QCOMPARE(StyleIndex, 1);
    }

    // Changes one control of each kind, hidden ones included by setting them directly, then
    // follows every change to the ini file, SysParam, UserInfo, the globals and the host
    // callbacks.
    void okWritesChanges() {
        TFm_Option dialog(host());
        dialog.show();
        dialog.Edt_ProgramName->setText(QStringLiteral("新名称"));
        dialog.CBx_Exit->setChecked(true);
        dialog.Cbx_Max->setChecked(false);
        dialog.Cbx_SingleList->setChecked(true);
        dialog.Cbx_SortIndex->setCurrentIndex(2);
        dialog.SE_BirthDays->setValue(3);
        dialog.Cbx_ShowCustomField3->setChecked(true);
        dialog.CbxPassLogin->setChecked(false);
        dialog.EdtUserName->setText(QStringLiteral("zhang"));
        // Queues the folder the next folder prompt returns; the edit's button takes it and adds a
        // trailing slash, so "/srv/backup" becomes "/srv/backup/".
        vm::Dialogs::pushFile(QStringLiteral("/srv/backup"));
        dialog.Edt_DirName->button()->click();
        QCOMPARE(dialog.Edt_DirName->text(), QStringLiteral("/srv/backup/"));
        // A mouse click rather than setChecked, so the radio's click handling runs and enables the
        // size list.
        QTest::mouseClick(dialog.RB_BigFont, Qt::LeftButton);
        QVERIFY(dialog.cbxFontSize->isEnabled());
        // findText picks the item by its text, so the test holds whatever the list's index for 12
        // is.
        dialog.cbxFontSize->setCurrentIndex(dialog.cbxFontSize->findText(QStringLiteral("12")));
        // The style buttons sit on the third page, so it is made current before RadioButton4 is
        // clicked.
        dialog.PageControl1->setCurrentIndex(2);
        QTest::mouseClick(dialog.RadioButton4, Qt::LeftButton);
        dialog.BtnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // RadioButton4 is written as SkinIndex=3, the button number minus one, and FontSizeStyle=1
        // marks the big font.
        QCOMPARE(allKeys(), QStringLiteral("ProgramName=新名称 ExitTip=1 MaxStart=0 TrayOn=1 SearchChange=0 "
                                           "GroupDisplayAll=0 ShowCustomField2=0 ShowCustomField3=1 SortIndex=2 "
                                           "BirthAlert=1 BirthDays=3 AutoBack=0 AutoBackPath=/srv/backup/ "
                                           "FontSizeStyle=1 FontSize=12 SkinIndex=3"));
        // The chosen folder also reaches the global AutoBackPathValue.
        QCOMPARE(AutoBackPathValue, QStringLiteral("/srv/backup/"));
        QCOMPARE(sysParam("SingleList"), QStringLiteral("1"));
        QCOMPARE(sysParam("PassLogin"), QStringLiteral("0"));
        QCOMPARE(f->fx.dump("select UserID, LoginName from UserInfo order by UserID"),
                 QStringLiteral("1:Admin|2:zhang|3:ls|4:ww"));
        // The global login name follows the new name, and setFontSize and applyStyle each run once
        // with the new choices.
        QCOMPARE(CurLoginName, QStringLiteral("zhang"));
        QCOMPARE(fontSizes, QList<int>({12}));
        QCOMPARE(appliedStyles, QList<int>({3}));
    }

    // The dialog shows the global backup path in Edt_DirName; a queued empty string stands for a
    // cancelled prompt and must leave that text as it was.
    void folderChoiceCancelled() {
        AutoBackPathValue = QStringLiteral("/old/");
        TFm_Option dialog(host());
        QCOMPARE(dialog.Edt_DirName->text(), QStringLiteral("/old/"));
        vm::Dialogs::pushFile(QString());
        // The button's slot is called directly instead of clicking, with the same queued result.
        dialog.Edt_DirNameEditButtons0Click();
        QCOMPARE(dialog.Edt_DirName->text(), QStringLiteral("/old/"));
    }

    // A user removed while signed in: no login name is written anywhere, the rest goes on.
    void removedUserChangesNoRow() {
        // Marks user 2, the signed-in zs, as no longer valid, and snapshots UserInfo so any row
        // change shows.
        f->run(QStringLiteral("update UserInfo set IsValid=0 where UserID=2"));
        const QString before = f->fx.dump("select * from UserInfo order by UserID");
        TFm_Option dialog(host());
        dialog.show();
        dialog.EdtUserName->setText(QStringLiteral("ls"));
        dialog.BtnOK->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(f->fx.dump("select * from UserInfo order by UserID"), before);
        // Neither the table nor CurLoginName takes the new name, yet SkinIndex is still written,
        // so OK carries on after skipping the login name.
        QCOMPARE(CurLoginName, QStringLiteral("zs"));
        QCOMPARE(f->ini("System", "SkinIndex"), QStringLiteral("1"));
    }

    // Checks before anything is written; the dialog stays open.
    void refusals_data() {
        // Each row sets up one failing check and gives the exact message the check must show.
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("bigFontWithoutSize");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty user name") << "" << false << "用户名不能为空!";
        QTest::newRow("big font, no size") << "zs" << true << "请选择字号!";
    }
    // In the big-font row, the stored size 15 is not in the list, so choosing the big font leaves
    // no size selected.
    void refusals() {
        QFETCH(QString, userName);
        QFETCH(bool, bigFontWithoutSize);
        QFETCH(QString, message);
        if (bigFontWithoutSize)
            f->writeIni("System", "FontSize", "15");
        TFm_Option dialog(host());
        dialog.show();
        dialog.EdtUserName->setText(userName);
        if (bigFontWithoutSize)
            QTest::mouseClick(dialog.RB_BigFont, Qt::LeftButton);
        const QByteArray iniBefore = QFile::exists(IniPath) ? QByteArray("exists") : QByteArray();
        dialog.BtnOK->click();
        // shownTexts lists the texts of the recorded message boxes: exactly one, with the row's
        // message.
        QCOMPARE(shownTexts(), QStringList{message});
        QVERIFY(dialog.isVisible());
        // ExitTip and FontSizeStyle are still missing and no callback ran, so the check refused OK
        // before any write.
        QCOMPARE(f->ini("System", "ExitTip"), QStringLiteral("<missing>"));
        QCOMPARE(f->ini("System", "FontSizeStyle"), QStringLiteral("<missing>"));
        QVERIFY(appliedStyles.isEmpty() && fontSizes.isEmpty());
    }

    // A size not in the list with the small font: an empty size is stored and the window goes to 9 points.
    void smallFontWithUnlistedSize() {
        // 15 leaves the size list at index -1; with the small font, OK writes an empty FontSize
        // and FontSizeStyle 2, and the host is asked for 9 points.
        f->writeIni("System", "FontSize", "15");
        TFm_Option dialog(host());
        dialog.show();
        dialog.BtnOK->click();
        QCOMPARE(f->ini("System", "FontSize"), QString());
        QCOMPARE(f->ini("System", "FontSizeStyle"), QStringLiteral("2"));
        QCOMPARE(fontSizes, QList<int>({9}));
    }

    // The size chosen is previewed on the whole dialog, under a skin too: its edits and lists as well as its labels.
    void fontControls() {
        // Activates built-in skin 1 so the preview is checked with a skin in force.
        vm::SkinEngine skin;
        skin.setStore(vm::SkinStore::builtIn());
        skin.loadFromStore(1);
        skin.setActive(true);
        TFm_Option dialog(host());
        dialog.show();
        QTest::mouseClick(dialog.RB_BigFont, Qt::LeftButton);
        QVERIFY(dialog.cbxFontSize->isEnabled());
        // The list runs upward from 9 by one point, so index 3 is 12 points and index 4 is 13.
        for (int index : {3, 4}) {
            dialog.cbxFontSize->setCurrentIndex(index);
            // setCurrentIndex never emits activated, which only a user's choice sends, so the
            // signal is emitted by hand to reach the preview.
            emit dialog.cbxFontSize->activated(index);
            const int points = index + 9;
            QCOMPARE(dialog.font().pointSize(), points);
            // Each control kind is checked on its own, so one that keeps the old size fails with
            // its object name.
            for (QWidget* control : QList<QWidget*>{dialog.cbxFontSize, dialog.RB_BigFont, dialog.Edt_ProgramName,
                                                    dialog.Cbx_SortIndex, dialog.SE_BirthDays, dialog.BtnOK})
                QVERIFY2(control->font().pointSize() == points, qPrintable(control->objectName()));
        }
        // Pictures of the font page and the system page at 13 points, taken while the skin is
        // active.
        dialog.PageControl1->setCurrentIndex(3);
        shoot(&dialog, QStringLiteral("options-13pt-font-page"));
        dialog.PageControl1->setCurrentIndex(0);
        shoot(&dialog, QStringLiteral("options-13pt-system-page"));
        // Going back to the small font disables the size list again.
        QTest::mouseClick(dialog.RB_SmallFont, Qt::LeftButton);
        QVERIFY(!dialog.cbxFontSize->isEnabled());
        // Deactivates the skin so later tests start without it.
        skin.setActive(false);
    }

    // At the large size the dialog grows until every caption is whole, whether the size was stored before it
    // opened or is being previewed; at 9 pt it keeps its designed size.
    void captionsWholeAtLargeFont_data() {
        // "stored" opens with 13 points from the ini file; "previewed" opens at 9 points and picks
        // 13 inside the dialog.
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored") << true;
        QTest::newRow("previewed") << false;
    }
    void captionsWholeAtLargeFont() {
        QFETCH(bool, stored);
        vm::SkinEngine skin;
        skin.setStore(vm::SkinStore::builtIn());
        skin.loadFromStore(1);
        skin.setActive(true);
        if (stored) {
            f->writeIni("System", "FontSizeStyle", "1");
            f->writeIni("System", "FontSize", "13");
        }
        TFm_Option dialog(host());
        dialog.show();
        // Before the preview, the dialog must still have its designed size.
        if (!stored) {
            QCOMPARE(dialog.size(), QSize(333, 381));
            shoot(&dialog, QStringLiteral("options-9"));
            QTest::mouseClick(dialog.RB_BigFont, Qt::LeftButton);
            dialog.cbxFontSize->setCurrentIndex(4);
            emit dialog.cbxFontSize->activated(4);
        }
        // Both rows must end at 13 points before the captions are measured.
        QCOMPARE(dialog.font().pointSize(), 13);
        int checked = 0;
        // Makes each page current in turn so its widgets are visible, then measures every visible
        // captioned control on it.
        for (int page = 0; page < dialog.PageControl1->count(); ++page) {
            dialog.PageControl1->setCurrentIndex(page);
            // Delivers posted layout events so the sizes measured belong to the page just shown.
            QCoreApplication::sendPostedEvents();
            for (QWidget* control : dialog.PageControl1->currentWidget()->findChildren<QWidget*>()) {
                if (!control->isVisible())
                    continue;
                QSize needed;
                // Labels with text, check boxes and radio buttons must reach their size hint; a
                // group box only needs its minimum width, since a height of 0 always passes.
                if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty())
                    needed = label->sizeHint();
                else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
                    needed = control->sizeHint();
                else if (qobject_cast<QGroupBox*>(control))
                    needed = QSize(control->minimumSizeHint().width(), 0);
                else
                    continue;
                ++checked;
                const QString name = control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
                QVERIFY2(control->width() >= needed.width() && control->height() >= needed.height(), qPrintable(name));
                // The control's rectangle, mapped into dialog coordinates, must lie inside the
                // dialog, so the window edge cuts off no caption.
                const QRect onDialog(control->mapTo(&dialog, QPoint(0, 0)), control->size());
                QVERIFY2(dialog.rect().contains(onDialog), qPrintable(name));
            }
        }
        // Every caption on view, on all four pages.
        QCOMPARE(checked, 21);
        dialog.PageControl1->setCurrentIndex(0);
        shoot(&dialog, QStringLiteral("options-13"));
        // Choosing index 0, 9 points, must bring the dialog back to exactly 333x381.
        if (!stored) {
            dialog.cbxFontSize->setCurrentIndex(0);
            emit dialog.cbxFontSize->activated(0);
            QCOMPARE(dialog.size(), QSize(333, 381));
        }
        // Skin off so later tests start without it.
        skin.setActive(false);
    }

    // A database error stops OK at its step: what came before stays written, nothing after is, the dialog stays.
    void databaseErrorStopsAtItsStep_data() {
        // Each row gives an SQLite trigger clause that fails one of OK's writes, an ini key
        // written before that write and one that must not be written after it.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("writtenKey");
        QTest::addColumn<QString>("unwrittenKey");
        QTest::addColumn<QString>("passLogin");
        // Here OK has written up to TrayOn when the SingleList update fails, and never reaches
        // GroupDisplayAll.
        QTest::newRow("single list") << "before update on SysParam when new.ParamName='SingleList'"
                                     << "TrayOn"
                                     << "GroupDisplayAll"
                                     << "1";
        QTest::newRow("login name") << "before update on UserInfo"
                                    << "AutoBack"
                                    << "FontSize"
                                    << "1";
        QTest::newRow("pass login") << "before update on SysParam when new.ParamName='PassLogin'"
                                    << "AutoBack"
                                    << "FontSize"
                                    << "1";
    }
    // The trigger is created after the dialog has loaded, so only OK's writes meet it.
    void databaseErrorStopsAtItsStep() {
        QFETCH(QString, trigger);
        QFETCH(QString, writtenKey);
        QFETCH(QString, unwrittenKey);
        QFETCH(QString, passLogin);
        TFm_Option dialog(host());
        dialog.show();
        QVERIFY(
            f->run(QStringLiteral("create trigger refuse %1 begin select raise(abort, 'refused'); end").arg(trigger)));
        // Unchecking PassLogin means a completed PassLogin update would store "0"; each row
        // expects "1".
        dialog.CbxPassLogin->setChecked(false);
        dialog.BtnOK->click();
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Error);
        QVERIFY(dialog.isVisible());
        // The key before the failing step exists and the one after it is still missing.
        QVERIFY(f->ini("System", qPrintable(writtenKey)) != QLatin1String("<missing>"));
        QCOMPARE(f->ini("System", qPrintable(unwrittenKey)), QStringLiteral("<missing>"));
        // No style is applied when OK stops.
        QCOMPARE(sysParam("PassLogin"), passLogin);
        QVERIFY(appliedStyles.isEmpty());
    }

    // The preview changes the style in force only while the dialog is open; closing reads the stored one again.
    void stylePreview_data() {
        // Columns: the button clicked, whether BitBtn1 is pressed, OK or Cancel, the picture
        // expected, StyleIndex after closing, the stored SkinIndex and the styles applied.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("pressSet");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("previewPage");
        QTest::addColumn<int>("styleAfter");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("applied");
        // Cancel without BitBtn1 puts StyleIndex back to 1 and stores and applies nothing.
        QTest::newRow("vista, cancel") << "RadioButton3" << false << false << "Style3" << 1 << "<missing>"
                                       << QList<int>{};
        // BitBtn1 stores and applies 2, and Cancel does not undo that.
        QTest::newRow("vista, set, cancel") << "RadioButton3" << true << false << "Style3" << 2 << "2" << QList<int>{2};
        // RadioButton4 leaves picture Style2 in place but still stores and applies 3.
        QTest::newRow("xp keeps the picture, ok")
            << "RadioButton4" << false << true << "Style2" << 3 << "3" << QList<int>{3};
        QTest::newRow("default, ok") << "RadioButton1" << false << true << "Style1" << 0 << "0" << QList<int>{0};
    }
    // The dialog lives in an inner block so it is destroyed before the globals are checked.
    void stylePreview() {
        QFETCH(QString, chosen);
        QFETCH(bool, pressSet);
        QFETCH(bool, ok);
        QFETCH(QString, previewPage);
        QFETCH(int, styleAfter);
        QFETCH(QString, stored);
        QFETCH(QList<int>, applied);
        {
            TFm_Option dialog(host());
            dialog.show();
            dialog.PageControl1->setCurrentIndex(2);
            auto* button = dialog.findChild<QRadioButton*>(chosen);
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(dialog.Notebook1->currentWidget()->objectName(), previewPage);
            // While the dialog is open, the global StyleIndex follows the selected button.
            QCOMPARE(StyleIndex, dialog.GetSelectedStyle());
            if (pressSet)
                dialog.BitBtn1->click();
            if (ok)
                dialog.BtnOK->click();
            else
                dialog.BtnCancel->click();
            QVERIFY(!dialog.isVisible());
        }
        QCOMPARE(StyleIndex, styleAfter);
        QCOMPARE(f->ini("System", "SkinIndex"), stored);
        QCOMPARE(appliedStyles, applied);
    }

    // One dialog at most: asking again while it is open brings it to the front; it is freed when it closes.
    void oneDialogAtMost() {
        // seen counts dialogs shown; openDialogs is the count taken while the first is open.
        int seen = 0;
        int openDialogs = 0;
        // The callback runs once the dialog is shown; ShowOptions returns only after the dialog
        // closes, since seen is already 1 on return.
        auto watch = whenShown<TFm_Option>([&](TFm_Option* dialog) {
            ++seen;
            ShowOptions(host()); // as the tray's item would while the dialog is open
            openDialogs = f->owner->findChildren<TFm_Option*>().size();
            dialog->BtnCancel->click();
        });
        ShowOptions(host());
        QCOMPARE(seen, 1);
        QCOMPARE(openDialogs, 1);
        // No TFm_Option is left under the owner once the first has closed.
        QCOMPARE(f->owner->findChildren<TFm_Option*>().size(), 0);
        // Another one opens once the first has gone.
        auto again = whenShown<TFm_Option>([&](TFm_Option* dialog) {
            ++seen;
            dialog->BtnCancel->click();
        });
        ShowOptions(host());
        QCOMPARE(seen, 2);
    }

    // Pictures of the four pages under two styles, for a person to look at.
    void pictures() {
        // Built-in styles 0 and 1, with every page shot under each.
        vm::SkinEngine skin;
        skin.setStore(vm::SkinStore::builtIn());
        for (int style : {0, 1}) {
            skin.loadFromStore(style);
            skin.setActive(true);
            // A new dialog for each style, so each picture shows it built under that skin.
            TFm_Option dialog(host());
            dialog.show();
            for (int page = 0; page < 4; ++page) {
                dialog.PageControl1->setCurrentIndex(page);
                QVERIFY(dialog.PageControl1->currentWidget()->isVisible());
                shoot(&dialog, QStringLiteral("options-style%1-page%2").arg(style).arg(page + 1));
            }
            skin.setActive(false);
        }
    }
};

// QTEST_MAIN builds the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOptions)
#include "TestOptions.moc"
