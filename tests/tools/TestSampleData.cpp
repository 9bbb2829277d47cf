/*
 * Checks tools::addSampleData against a fixture database while FixedClock pins the clock, so every
 * value derived from today is predictable. The tests cover the group tree and its sort order, the
 * fields and stored date formats of each contact, and birthdays on each of the next eight days.
 * They also check identical rows for equal counts and a full rollback when a table is missing. The
 * last test opens the sample in the client: a TDM_Main on the fixture's connection and a TFm_Main
 * attached to it must show the tree and counts with no dialog.
 */
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "client/main/GroupTree.h"
#include "client/main/U_Main.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TreeText.h"
#include "tools/SampleData.h"

#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>
#include <set>

using namespace client;
using vm::test::treeText;

namespace {

QString scalar(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(sql, db);
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

} // namespace

// The made-up directory of the demo and the benchmarks.
class TestSampleData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Zero contacts, fewer contacts than the ten groups, and the demo's 300; seven contacts fill
    // seven different groups because contacts take groups in turn.
    void groupsAndContacts_data() {
        QTest::addColumn<int>("contacts");
        QTest::newRow("none") << 0;
        QTest::newRow("fewer than the groups") << 7;
        QTest::newRow("demo") << 300;
    }
    void groupsAndContacts() {
        QFETCH(int, contacts);
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        const vm::test::FixedClock clock(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        QString error;
        QVERIFY2(tools::addSampleData(fx.database(), contacts, &error), qPrintable(error));

        // Rows follow SortNum. The second column is the parent's name, null for top-level groups,
        // and the third checks that SortNum equals GroupID for every group.
        QCOMPARE(fx.dump(QStringLiteral("select g.GroupName, p.GroupName, g.SortNum = g.GroupID from ContactGroup g "
                                        "left join ContactGroup p on p.GroupID = g.ParentGroupID order by g.SortNum")),
                 QStringLiteral("我的家人:<null>:1|我的同学:<null>:1|大学同学:我的同学:1|高中同学:我的同学:1|"
                                "我的同事:<null>:1|技术部:我的同事:1|销售部:我的同事:1|客户:<null>:1|"
                                "华北客户:客户:1|华南客户:客户:1"));
        QCOMPARE(scalar(fx.database(), QStringLiteral("select count(*) from ContactManInfo")).toInt(), contacts);
        // Exactly one diary entry, dated at midnight of the pinned day, with the alert flag set
        // and content present.
        QCOMPARE(fx.dump(QStringLiteral("select DiaryDate, IsAlert, Content is not null from Diary")),
                 QStringLiteral("2026-05-20 00:00:00:1:1"));

        QSqlQuery rows(QStringLiteral("select Name, PY, GroupID, BirthDay, AddTime, UpdateTime, MobilePhone, CorpName, "
                                      "Address from ContactManInfo order by ContactManID"),
                       fx.database());
        std::set<QString> names;
        std::set<int> groups;
        while (rows.next()) {
            const QString name = rows.value(0).toString();
            const QString py = rows.value(1).toString();
            names.insert(name);
            groups.insert(rows.value(2).toInt());
            // PY must equal what the client's own GetPinyinInitials gives for the same name.
            QCOMPARE(py, GetPinyinInitials(name));
            // Every character of the names has its initial: none falls outside the table.
            QVERIFY2(py.size() == name.size() && !py.contains(QLatin1Char(' ')), qPrintable(name + py));
            const QDate birthday = vm::DateFormats::parseDate(rows.value(3).toString());
            const QDate added = vm::DateFormats::parseDate(rows.value(4).toString());
            const QDate updated = vm::DateFormats::parseDate(rows.value(5).toString());
            // Ordinary birthdays use years 1955 to 2002 plus up to 364 days, and the upcoming ones
            // use 1960 onward with at most a step to the next leap year, so all fall before 2010.
            QVERIFY(birthday.isValid() && birthday.year() < 2010);
            // Stored in the forms the program writes: date-time text for BirthDay, date text for AddTime.
            QCOMPARE(rows.value(3).toString(), vm::DateFormats::formatDate(birthday) + QStringLiteral(" 00:00:00"));
            QCOMPARE(rows.value(4).toString(), vm::DateFormats::formatDate(added));
            // AddTime is 1 to 999 days before today, and UpdateTime lies between it and today
            // inclusive.
            QVERIFY2(added.isValid() && added <= updated && updated <= QDate(2026, 5, 20),
                     qPrintable(rows.value(4).toString() + rows.value(5).toString()));
            // Mobile numbers are a three-digit prefix plus eight digits, 11 characters.
            QCOMPARE(rows.value(6).toString().size(), 11);
            QVERIFY(!rows.value(7).toString().isEmpty());
            QVERIFY(rows.value(8).toString().size() >= 20);
        }
        // Contact i takes group i modulo 10, so the number of distinct groups is the smaller of
        // the contact count and the group count: 7 contacts give 7, 300 give 10.
        QCOMPARE(int(groups.size()), std::min(contacts, int(tools::sampleGroups().size())));
        if (contacts >= 300)
            QVERIFY2(names.size() > 250, "names are varied");
        if (contacts > 0)
            QVERIFY(scalar(fx.database(), QStringLiteral("select max(length(Address)) from ContactManInfo")).toInt() >
                    40);
    }

    // Every day of the coming week has a birthday, also across a year's end and on a leap day.
    void birthdaysInTheComingWeek_data() {
        // The eight days from each start cross the year's end, reach 29 February in a leap year,
        // or pass the end of February in a common year.
        QTest::addColumn<QDate>("today");
        QTest::newRow("ordinary") << QDate(2026, 5, 20);
        QTest::newRow("year's end") << QDate(2026, 12, 28);
        QTest::newRow("leap day ahead") << QDate(2028, 2, 26);
        QTest::newRow("no leap day") << QDate(2027, 2, 26);
    }
    void birthdaysInTheComingWeek() {
        QFETCH(QDate, today);
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        const vm::test::FixedClock clock(QDateTime(today, QTime(23, 59)));
        QString error;
        QVERIFY2(tools::addSampleData(fx.database(), 300, &error), qPrintable(error));
        // Offsets 0 through 7 inclusive. Contacts whose index is divisible by 20 get birthdays (i
        // / 20) % 8 days ahead. With 300 contacts that is indices 0 to 14, giving offsets 0–7 and
        // then 0–6, so every offset has at least one contact.
        for (int days = 0; days <= 7; ++days) {
            const QDate day = today.addDays(days);
            QSqlQuery q(fx.database());
            // BirthDay is stored as date-time text starting with year-month-day, so characters 6
            // to 10 are the month and day compared with MM-dd.
            q.prepare(QStringLiteral("select count(*) from ContactManInfo where substr(BirthDay, 6, 5) = ?"));
            q.addBindValue(day.toString(QStringLiteral("MM-dd")));
            QVERIFY(q.exec() && q.next());
            QVERIFY2(q.value(0).toInt() > 0, qPrintable(day.toString()));
        }
        // Every stored BirthDay must be text SQLite's date() accepts.
        QCOMPARE(fx.dump(QStringLiteral("select count(*) from ContactManInfo where date(BirthDay) is null")),
                 QStringLiteral("0"));
    }

    // Two separate databases given 50 contacts each must hold identical rows, because the
    // generator uses a fixed seed and a fixed order of draws.
    void sameCountSameContacts() {
        vm::test::AppFixture first;
        vm::test::AppFixture second;
        QVERIFY(tools::addSampleData(first.database(), 50) && tools::addSampleData(second.database(), 50));
        const QString sql = QStringLiteral("select Name, MobilePhone, Address, BirthDay from ContactManInfo");
        QCOMPARE(first.dump(sql), second.dump(sql));
    }

    // With Diary dropped, groups and contacts insert fine and only the last step fails; the
    // transaction must undo both, so the counts stay zero.
    void failureAddsNothing() {
        vm::test::AppFixture fx;
        QVERIFY(fx.exec(QStringLiteral("drop table Diary")));
        QString error;
        QVERIFY(!tools::addSampleData(fx.database(), 20, &error));
        QVERIFY2(error.contains(QStringLiteral("Diary")), qPrintable(error));
        QCOMPARE(fx.dump(QStringLiteral("select (select count(*) from ContactGroup), (select count(*) from "
                                        "ContactManInfo)")),
                 QStringLiteral("0:0"));
    }

    // The client's data module prepares the sample database and its main window lists it.
    void opensInTheClient() {
        vm::test::AppFixture fx;
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(tools::addSampleData(fx.database(), 300));
        // The client builds its file paths from these globals, and it reads the INI settings
        // written below while it starts.
        AppPath = fx.appPath();
        IniPath = AppPath + QStringLiteral("VmAddress.ini");
        CfgPath = AppPath + QStringLiteral("Cfg/");
        QDir().mkpath(CfgPath);
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("MaxStart"), QStringLiteral("0"));
        vm::IniFile(IniPath).writeString(QStringLiteral("System"), QStringLiteral("TrayOn"), QStringLiteral("0"));
        CurEditRight = 1;
        // Dialogs run scripted and their shown list is cleared, so the final check sees only what
        // this test brings up.
        vm::Dialogs::setScripted(true);
        vm::Dialogs::clearShown();
        // The guard resets the global DM_Main and scripted mode however the test ends, including a
        // failed check that returns early. It is declared before dm, so it runs after dm is
        // destroyed.
        const auto restore = qScopeGuard([] {
            DM_Main = nullptr;
            vm::Dialogs::setScripted(false);
        });

        auto dm = std::make_unique<TDM_Main>();
        DM_Main = dm.get();
        // The data module opens the fixture's connection and prepares the database before the main
        // window attaches its datasets to that connection.
        dm->ADOC_NSM->setConnectionString(fx.connectionString());
        dm->ADOC_NSM->open();
        dm->PrepareDatabase();
        auto main = std::make_unique<TFm_Main>(AppPath);
        main->AttachDatasets(dm->ADOC_NSM);
        main->resize(1100, 700);
        main->show();
        // The sample has birthdays and a diary entry for today: on a machine slow enough for the reminder's second to
        // pass, its modal window would wait for an answer nobody gives.
        main->Tim_Alert->stop();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));

        // Top-level groups appear in SortNum order, with each group's children in parentheses.
        QCOMPARE(treeText(main->TVGroup), QStringLiteral("我的家人 我的同学(大学同学 高中同学) 我的同事(技术部 销售部) "
                                                         "客户(华北客户 华南客户)"));
        // 300 contacts spread over 10 groups gives 30 per group; the window opens on a single
        // group's contacts, not on all of them.
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共30条记录"));
        main->TVGroup->expandAll();
        main->TVGroup->setCurrentItem(
            main->TVGroup->findItems(QStringLiteral("华北客户"), Qt::MatchRecursive).value(0));
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共30条记录"));
        // The selected group drives the contact query; the ninth group inserted carries GroupID 9
        // here, so ids follow insertion order.
        QCOMPARE(main->ADOQ_Contact->sql(),
                 QStringLiteral("Select * from ContactManInfo  Where GroupID=9 order by ContactManID"));
        shoot(main.get(), QStringLiteral("sample-main"));
        // Listing all contacts raises the count to the full 300.
        main->TB_AllClick();
        QCOMPARE(main->Lbl_RecordCount->text(), QStringLiteral("共300条记录"));
        // No dialog may appear during the whole run, including the reminders the alert timer was
        // stopped to avoid.
        QVERIFY(vm::Dialogs::shown().isEmpty());
    }
};

QTEST_MAIN(TestSampleData)
#include "TestSampleData.moc"
