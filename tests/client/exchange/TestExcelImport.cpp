#include "client/exchange/ImportProgress.h"
#include "client/exchange/U_MapField.h"
#include "platform/data/Connection.h"
#include "platform/data/DbFailure.h"
#include "platform/data/MemData.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"
#include "shared/TdxDBGrid.h"
#include "tests/client/exchange/ExchangeFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace client;
using exchange_test::Fixture;
using exchange_test::Table;

Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

const QDateTime Now(QDate(2026, 12, 12), QTime(9, 30));

ExcelImportSources sourcesOf(Fixture& f) {
    return {&f.contact, &f.group, &f.customField, [&f] { f.reopen(); }};
}

QString contacts(Fixture& f, const QString& columns) {
    return f.fx.dump(QStringLiteral("select %1 from ContactManInfo order by ContactManID").arg(columns));
}

QString groups(Fixture& f) {
    return f.fx.dump(
        QStringLiteral("select GroupID, GroupName, ParentGroupID, SortNum from ContactGroup order by GroupID"));
}

} // namespace

class TestExcelImport : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> f;

    // Imports the workbook through the dialog as the user would after the headers were matched.
    bool import(const Table& t, const vm::XlsWriter::Options& options = {}) {
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(f->workbook(t, options));
        return dialog.ImportRows();
    }

private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }
    void init() {
        f = std::make_unique<Fixture>();
        QVERIFY2(f->start(), qPrintable(f->fx.error()));
    }
    void cleanup() { f.reset(); }

    void sexTexts() {
        QCOMPARE(SexCodeFromText(QStringLiteral("男")), 1);
        QCOMPARE(SexCodeFromText(QStringLiteral("女")), 2);
        for (const QString& other : {QStringLiteral(" 男"), QStringLiteral("M"), QStringLiteral("male"), QString()})
            QCOMPARE(SexCodeFromText(other), -1);
    }

    // Headers matched by exact caption, first target of a caption winning; custom captions come from CustomField.
    void headersMatchCaptions() {
        QVERIFY(f->fx.exec(QStringLiteral("insert into CustomField (FieldName1, FieldName2) values ('微信', '姓名')")));
        f->customField.close();
        f->customField.open();
        Table t;
        t.headers = {QStringLiteral("姓名"),      QStringLiteral("手机"),      QStringLiteral("所在分组"),
                     QStringLiteral("单位电话1"), QStringLiteral("家庭电话1"), QStringLiteral("姓名 "),
                     QStringLiteral("email"),     QStringLiteral("微信"),      QString()};
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        QCOMPARE(dialog.dxMInnerField->recordCount(), 41);
        QCOMPARE(dialog.TargetFieldName(13), QStringLiteral("Email"));
        QCOMPARE(dialog.TargetFieldName(71), QStringLiteral("CustomField20"));
        dialog.LoadExcelColumns(f->workbook(t));
        QCOMPARE(exchange_test::shownTexts(), QStringList());
        QList<int> codes;
        QStringList captions;
        for (int i = 0; i < dialog.dxMMap->rowCount(); ++i) {
            codes << dialog.dxMMap->valueAt(i, 2).toInt();
            captions << dialog.dxMMap->valueAt(i, 3).toString();
        }
        QCOMPARE(codes, QList<int>({1, 12, 17, 0, 0, 0, 0, 52, 54}));
        QCOMPARE(captions.first(), QStringLiteral("姓名"));
        QCOMPARE(captions.at(3), QStringLiteral("不导入"));
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // One data row under the headers, converted and stored; the dump of the columns afterwards.
    void conversion_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QList<QVariantList>>("rows");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("expected");
        const QStringList nameSex{QStringLiteral("姓名"), QStringLiteral("性别")};
        using Rows = QList<QVariantList>;
        QTest::newRow("男") << nameSex << Rows{{QStringLiteral("张三"), QStringLiteral("男")}} << "Name, Sex, PY"
                            << QStringLiteral("张三:1:ZS");
        QTest::newRow("女") << nameSex << Rows{{QStringLiteral("李四"), QStringLiteral("女")}} << "Sex"
                            << "2";
        QTest::newRow("男 with blank") << nameSex << Rows{{QStringLiteral("王"), QStringLiteral(" 男")}} << "Sex"
                                       << "<null>";
        QTest::newRow("latin") << nameSex << Rows{{QStringLiteral("王"), QStringLiteral("M")}} << "Sex"
                               << "<null>";
        QTest::newRow("last sex wins") << QStringList{QStringLiteral("性别"), QStringLiteral("性别"),
                                                      QStringLiteral("姓名")}
                                       << Rows{{QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("x")}}
                                       << "Sex"
                                       << "2";
        const QStringList dates{QStringLiteral("姓名"), QStringLiteral("生日"), QStringLiteral("添加时间"),
                                QStringLiteral("更新时间")};
        QTest::newRow("date texts") << dates
                                    << Rows{{QStringLiteral("a"), QStringLiteral("1990-5-6"),
                                             QStringLiteral("2020-01-02 08:09:10"), QStringLiteral("2021-03-04")}}
                                    << "BirthDay, AddTime, UpdateTime"
                                    << QStringLiteral("1990-05-06 00:00:00:2020-01-02:2021-03-04");
        // Day numbers, as a date cell in a format the reader does not know arrives.
        QTest::newRow("day numbers") << dates << Rows{{QStringLiteral("a"), 32999.5, 45000, 59}}
                                     << "BirthDay, AddTime, UpdateTime"
                                     << QStringLiteral("1990-05-06 12:00:00:2023-03-15:1900-02-28");
        QTest::newRow("00-0-0 and empty")
            << dates << Rows{{QStringLiteral("a"), QStringLiteral("00-0-0"), QString(), QStringLiteral("00-0-0")}}
            << "BirthDay, AddTime, UpdateTime" << QStringLiteral("<null>:2026-12-12:2026-12-12");
        QTest::newRow("empty birthday") << dates << Rows{{QStringLiteral("a"), QString()}}
                                        << "BirthDay, AddTime, UpdateTime"
                                        << QStringLiteral("<null>:2026-12-12:2026-12-12");
        QTest::newRow("names joined") << QStringList{QStringLiteral("姓名"), QStringLiteral("地址"),
                                                     QStringLiteral("姓名")}
                                      << Rows{{QStringLiteral(" 张 "), QStringLiteral("北京"), QStringLiteral("三 ")}}
                                      << "Name, Address, PY" << QStringLiteral("张三:北京:ZS");
        QTest::newRow("phone as number") << QStringList{QStringLiteral("姓名"), QStringLiteral("手机")}
                                         << Rows{{QStringLiteral("a"), 13800138000LL}} << "MobilePhone"
                                         << "13800138000";
        QTest::newRow("first three blank skipped")
            << QStringList{QStringLiteral("姓名"), QStringLiteral("地址"), QStringLiteral("手机"),
                           QStringLiteral("邮编")}
            << Rows{{QString(), QStringLiteral(" "), QString(), QStringLiteral("100000")}} << "ZipCode"
            << "";
        QTest::newRow("third column alone")
            << QStringList{QStringLiteral("姓名"), QStringLiteral("地址"), QStringLiteral("手机")}
            << Rows{{QString(), QString(), QStringLiteral("139")}} << "Name, MobilePhone, PY, GroupID"
            << QStringLiteral("<null>:139::1");
        QTest::newRow("unmapped headers") << QStringList{QStringLiteral("姓名 "), QStringLiteral("单位电话1")}
                                          << Rows{{QStringLiteral("a"), QStringLiteral("1")}}
                                          << "Name, CorpPhone, GroupID" << QStringLiteral("<null>:<null>:1");
        // 30 characters are 60 GBK bytes; Name holds 50.
        QTest::newRow("cut on a character") << QStringList{QStringLiteral("姓名")} << Rows{{QString(30, QChar(0x5F20))}}
                                            << "Name" << QString(25, QChar(0x5F20));
        QTest::newRow("joined then cut") << QStringList{QStringLiteral("姓名"), QStringLiteral("姓名")}
                                         << Rows{{QStringLiteral("a") + QString(20, QChar(0x674E)),
                                                  QString(20, QChar(0x674E))}}
                                         << "Name" << QStringLiteral("a") + QString(24, QChar(0x674E));
        QTest::newRow("header only") << nameSex << Rows{} << "Name"
                                     << "";
    }
    void conversion() {
        QFETCH(QStringList, headers);
        QFETCH(QList<QVariantList>, rows);
        QFETCH(QString, columns);
        QFETCH(QString, expected);
        vm::test::FixedClock clock(Now);
        const QString groupsBefore = groups(*f);
        Table t;
        t.headers = headers;
        t.rows = rows;
        QVERIFY(import(t));
        QCOMPARE(contacts(*f, columns), expected);
        QCOMPARE(groups(*f), groupsBefore);
        QCOMPARE(f->reloads, 0);
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }

    // Group names find a group at any depth or make one root group per name (cut to the column first); an empty
    // or blank cell keeps the row in the selected group and makes no group.
    void groupNames() {
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("所在分组")};
        const QString longName = QString(30, QChar(0x7EC4));
        t.rows = {{QStringLiteral("a"), QStringLiteral("同学")},
                  {QStringLiteral("b"), QStringLiteral("新组")},
                  {QStringLiteral("c"), QStringLiteral("新组")},
                  {QStringLiteral("d"), QStringLiteral("O'Brien")},
                  {QStringLiteral("e"), longName},
                  {QStringLiteral("f"), longName + QStringLiteral("x")},
                  {QStringLiteral("g"), QString()},
                  {QStringLiteral("h"), QStringLiteral("   ")},
                  {QStringLiteral("i"), QString()}};
        QVERIFY(import(t));
        const QString cut = QString(25, QChar(0x7EC4));
        QCOMPARE(groups(*f), QStringLiteral("1:家人:0:1|2:同学:1:2|3:新组:0:3|4:O'Brien:0:4|5:%1:0:5").arg(cut));
        QCOMPARE(contacts(*f, QStringLiteral("Name, GroupID")), QStringLiteral("a:2|b:3|c:3|d:4|e:5|f:5|g:1|h:1|i:1"));
        QCOMPARE(f->reloads, 1);
    }

    // A workbook saved by LibreOffice: formula cells import their results, empty text cells and error results stay
    // empty, a rich-text name reads whole, a time of day alone lands on day 0.
    void workbookSavedByCalc() {
        vm::test::FixedClock clock(Now);
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(QStringLiteral(VM_SOURCE_DIR "/tests/platform/office/data/calc-cells.xls"));
        QCOMPARE(vm::Dialogs::shown().size(), 0);
        QList<int> codes;
        for (int i = 0; i < dialog.dxMMap->rowCount(); ++i)
            codes << dialog.dxMMap->valueAt(i, dialog.dxMMap->fieldByName(QStringLiteral("InnerFieldNum"))->index())
                         .toInt();
        QCOMPARE(codes, QList<int>({1, 12, 3, 19, 18, 6, 0, 0, 0, 0}));
        dialog.show();
        shoot(&dialog, QStringLiteral("excel-import-calc-workbook"));
        // The third column of row 4 holds a text, not a date: it is imported into the remark instead.
        dialog.dxMMap->setRecNo(3);
        dialog.dxMMap->edit();
        dialog.dxMMap->fieldByName(QStringLiteral("InnerFieldNum"))->setValue(18);
        dialog.dxMMap->post();
        QVERIFY(dialog.ImportRows());
        QCOMPARE(contacts(*f, QStringLiteral("Name, MobilePhone, Remark2, CorpName, AddTime")),
                 QStringLiteral("张三:13800138000:1980-05-17备注:<null>:2008-01-02|"
                                "李四:010-88886666:2000-02-293:<null>:1899-12-30|"
                                "<null>:<null>:只有第三列:<null>:2026-12-12|"
                                "王五加粗:合并:负:<null>:2026-12-12"));
    }

    // A workbook of the 1904 date system (saved by xlwt): day 0 is the birthday 1904-01-01, not a time on
    // 1899-12-30, and a day number in no date format counts from 1904-01-01 too.
    void workbookOf1904() {
        vm::test::FixedClock clock(Now);
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(QStringLiteral(VM_SOURCE_DIR "/tests/platform/office/data/xlwt-1904.xls"));
        QCOMPARE(vm::Dialogs::shown().size(), 0);
        QVERIFY(dialog.ImportRows());
        QCOMPARE(contacts(*f, QStringLiteral("BirthDay")),
                 QStringLiteral("2001-02-03 00:00:00|1999-09-09 09:09:09|1904-01-01 00:00:00|1904-01-01 12:00:00|"
                                "9999-12-31 00:00:00|1999-10-29 00:00:00"));
    }

    // A failure at a late row takes back every contact and group of the run, names the row and its cause, and
    // reloads the lists.
    void failureRollsBackTheRun() {
        QVERIFY(f->fx.exec(QStringLiteral("insert into ContactManInfo (Name, GroupID) values ('旧', 1)")));
        const QString contactsBefore = contacts(*f, QStringLiteral("*"));
        const QString groupsBefore = groups(*f);
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("所在分组"), QStringLiteral("生日")};
        for (int i = 0; i < 600; ++i)
            t.rows.append(
                {QStringLiteral("人%1").arg(i), QStringLiteral("组%1").arg(i % 3), QStringLiteral("2000-01-02")});
        t.rows[550][2] = QStringLiteral("明天");
        QVERIFY(!import(t));
        QCOMPARE(contacts(*f, QStringLiteral("*")), contactsBefore);
        QCOMPARE(groups(*f), groupsBefore);
        QCOMPARE(exchange_test::shownTexts(), QStringList({QStringLiteral("导入出错\n第552行: \"明天\"不是日期")}));
        QCOMPARE(f->reloads, 1);
        QCOMPARE(f->contact.recordCount(), 1);
        QCOMPARE(f->contact.state(), vm::Dataset::State::Browse);
    }

    // A database that cannot grow (a full disk) stops the run in plain words; the database's own text is in the box's
    // details, and nothing of the run stays.
    void fullDatabaseSaysSoInPlainWords() {
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("备注")};
        for (int i = 0; i < 200; ++i)
            t.rows.append({QStringLiteral("人%1").arg(i), QString(200, QChar(0x5907))});
        f->contact.connection()->execute(QStringLiteral("PRAGMA max_page_count = 1"));
        QVERIFY(!import(t));
        const QList<vm::Dialogs::Shown> shown = vm::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.startsWith(TFm_MapField::ImportFailedText + QStringLiteral("\n第")),
                 qPrintable(shown.first().text));
        QVERIFY2(shown.first().text.endsWith(QStringLiteral("行: ") + vm::plainDbFailureText(vm::DbFailure::Full)),
                 qPrintable(shown.first().text));
        QCOMPARE(shown.first().details, QStringLiteral("database or disk is full"));
        QCOMPARE(contacts(*f, QStringLiteral("count(*)")), QStringLiteral("0"));
    }

    void unreadableWorkbook() {
        const QString path = f->files.filePath(QStringLiteral("text.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("姓名,手机\n张三,139\n");
        file.close();
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(path);
        QCOMPARE(dialog.dxMMap->recordCount(), 0);
        QCOMPARE(exchange_test::shownTexts(),
                 QStringList({TFm_MapField::NoExcelText + QStringLiteral("\n不是Excel 97-2003工作簿(.xls)")}));
        QCOMPARE(vm::Dialogs::shown().first().kind, vm::Dialogs::Kind::Warning);
        vm::Dialogs::clearShown();
        dialog.show();
        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        QCOMPARE(exchange_test::shownTexts(), QStringList({TFm_MapField::ImportFailedText}));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(contacts(*f, QStringLiteral("count(*)")), QStringLiteral("0"));
    }

    // The user's choice in the sorted grid goes to the worksheet column of its row.
    void choiceInSortedGrid() {
        vm::test::FixedClock clock(Now);
        Table t;
        t.headers = {QStringLiteral("A列"), QStringLiteral("B列"), QStringLiteral("C列")};
        t.rows = {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(f->workbook(t));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        TdxDBGrid* grid = dialog.dxDBGrid1;
        grid->sortBy(grid->column(QStringLiteral("OutFieldName")), vm::GridColumn::Sort::Down);
        // View row 0 is now "C列", the third column.
        vm::GridColumn* lookup = grid->column(QStringLiteral("InnerFieldName"));
        const QModelIndex cell = grid->gridModel()->index(0, lookup->index());
        QCOMPARE(grid->gridModel()->index(0, grid->column(QStringLiteral("RecNo"))->index()).data().toString(),
                 QStringLiteral("3"));
        const QRect button = vm::GridDelegate::lookupButtonRect(grid->view()->visualRect(cell));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, button.center());
        auto* combo = grid->view()->findChild<QComboBox*>(QStringLiteral("LookupEditor"));
        QVERIFY(combo);
        QTRY_VERIFY(combo->view()->isVisible());
        // The list is a window of its own: painted over the dialog's picture where it stands.
        if (const QString folder = qEnvironmentVariable("VM_SCREENSHOTS"); !folder.isEmpty()) {
            QPixmap picture = dialog.grab();
            QWidget* popup = combo->view()->window();
            QPainter painter(&picture);
            painter.drawPixmap(dialog.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
            painter.end();
            picture.save(QDir(folder).filePath(QStringLiteral("excel-import-mapping.png")));
        }
        combo->hidePopup();
        const int name = combo->findText(QStringLiteral("姓名"));
        combo->setCurrentIndex(name);
        emit combo->activated(name);
        QCOMPARE(cell.data().toString(), QStringLiteral("姓名"));
        QVERIFY(dialog.ImportRows());
        QCOMPARE(contacts(*f, QStringLiteral("Name")), QStringLiteral("c"));
    }

    // A keyboard user sorts the grid by the target column with a click on its header, then maps two rows one after
    // the other. Saving the first row while the second is picked leaves both rows where the user saw them, the
    // open list to its row, the current cell on the edited row and column, and the keyboard in the grid, so the
    // next keys go on mapping (they reached "取消" once, closing the dialog); the import stores what was shown.
    void keyboardPicksInSortedGrid() {
        vm::test::FixedClock clock(Now);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor called with an editor")));
        Table t;
        t.headers = {QStringLiteral("姓名"), QStringLiteral("甲"), QStringLiteral("手机"), QStringLiteral("乙")};
        t.rows = {{QStringLiteral("张三"), QStringLiteral("某公司"), QStringLiteral("139"), QStringLiteral("某路1号")}};
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(f->workbook(t));
        dialog.show();
        // Without a window manager nothing activates a new window.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        TdxDBGrid* grid = dialog.dxDBGrid1;
        vm::GridView* view = grid->view();
        vm::GridColumn* target = grid->column(QStringLiteral("InnerFieldName"));
        QHeaderView* header = view->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(target->index()) + 20, header->height() / 2));
        QCOMPARE(target->sorted(), vm::GridColumn::Sort::Up);
        // Each view row: the worksheet column's name and its target.
        const auto shown = [grid, target] {
            QStringList rows;
            const int name = grid->column(QStringLiteral("OutFieldName"))->index();
            for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
                rows << grid->gridModel()->index(r, name).data().toString() + QLatin1Char(':') +
                            grid->gridModel()->index(r, target->index()).data().toString();
            return rows;
        };
        QCOMPARE(shown(), QStringList({"甲:不导入", "乙:不导入", "手机:手机", "姓名:姓名"}));
        QCOMPARE(QApplication::focusWidget(), view);
        // Keys go where a desktop sends them: to the open drop-down list, which holds the keyboard, or else to the
        // dialog's focused widget.
        const auto press = [&dialog](Qt::Key key) {
            QWidget* list = QApplication::activePopupWidget();
            QTest::keyClick(list ? list->windowHandle() : dialog.windowHandle(), key);
        };
        press(Qt::Key_Home);
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(view->currentIndex().column(), grid->column(QStringLiteral("RecNo"))->index());
        const auto pick = [&](int downs) {
            press(Qt::Key_F2);
            QTRY_VERIFY(QApplication::activePopupWidget());
            // A desktop keeps the dialog the active window under its drop-down list; the offscreen platform makes
            // the list the active window, and nothing when the list closes.
            if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
                dialog.activateWindow();
                QTRY_COMPARE(QGuiApplication::focusWindow(), dialog.windowHandle());
            }
            for (int i = 0; i < downs; ++i)
                press(Qt::Key_Down);
            press(Qt::Key_Return);
            QTRY_VERIFY(!QApplication::activePopupWidget());
            QTRY_VERIFY(!view->findChild<QComboBox*>(QStringLiteral("LookupEditor")));
        };
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        QCOMPARE(view->currentIndex().column(), target->index());
        pick(6); // 不导入 → 单位名称
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(view->currentIndex(), grid->gridModel()->index(0, target->index()));
        press(Qt::Key_Down);
        pick(4); // 不导入 → 地址
        QCOMPARE(QApplication::focusWidget(), view);
        QCOMPARE(view->currentIndex(), grid->gridModel()->index(1, target->index()));
        QCOMPARE(shown(), QStringList({"甲:单位名称", "乙:地址", "手机:手机", "姓名:姓名"}));
        QVERIFY(dialog.isVisible());
        shoot(&dialog, QStringLiteral("excel-import-keyboard-picks"));
        press(Qt::Key_Down);
        QVERIFY(dialog.isVisible());
        QCOMPARE(view->currentIndex(), grid->gridModel()->index(2, target->index()));

        QTest::mouseClick(dialog.BitBtn1, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(contacts(*f, QStringLiteral("Name, CorpName, MobilePhone, Address")),
                 QStringLiteral("张三:某公司:139:某路1号"));
    }

    // The progress window counts rows while "导入" and "取消" are locked.
    void progressWhileImporting() {
        Table t;
        t.headers = {QStringLiteral("姓名")};
        for (int i = 0; i < 2 * TFm_MapField::ProgressStep + 10; ++i)
            t.rows.append({QStringLiteral("人%1").arg(i)});
        TFm_MapField dialog(&f->owner, sourcesOf(*f));
        dialog.LoadExcelColumns(f->workbook(t));
        dialog.show();
        QStringList seen;
        bool locked = true;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (TFm_ImportProgress* p = dialog.Progress()) {
                if (seen.isEmpty())
                    shoot(p, QStringLiteral("excel-import-progress"));
                if (!seen.contains(p->LblProgress->text()))
                    seen << p->LblProgress->text();
                locked = locked && !dialog.BitBtn1->isEnabled() && !dialog.BitBtn2->isEnabled();
            }
        });
        watch.start(0);
        QVERIFY(dialog.ImportRows());
        QVERIFY(seen.contains(QStringLiteral("正在导入第 250 行，共 510 行")));
        QVERIFY(locked);
        QCOMPARE(contacts(*f, QStringLiteral("count(*)")), QStringLiteral("510"));
    }
};

QTEST_MAIN(TestExcelImport)
#include "TestExcelImport.moc"
