/*
 * Tests the contact search dialog and the batch company-info dialog. It checks the SQL and bound
 * parameters that SearchStatement builds from conditions and a sort index, and runs TFm_Search
 * against a real database. It checks BatchCompanyStatement and ContactIdList, and
 * TFm_ContactCompInfo writing only the ticked fields. init gives each test a fresh
 * DataModuleFixture and owner widget. Dialogs run scripted, so message boxes are recorded in
 * Dialogs::shown instead of waiting for a user.
 */
#include "client/contacts/U_ContactCompInfo.h"
#include "client/contacts/U_Search.h"
#include "client/core/U_Common.h"
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/settings/IniFile.h"
#include "platform/text/Convert.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/DataModuleFixture.h"
#include "tests/support/FixedClock.h"
#include "tests/support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace client;

namespace {

// All twenty custom fields share one :Custom parameter, joined by Or inside one bracketed And.
QString customCondition() {
    QString text = QStringLiteral(" And ( CustomField1 like :Custom ");
    for (int n = 2; n <= 19; ++n)
        text += QStringLiteral(" Or CustomField%1 like :Custom ").arg(n);
    return text + QStringLiteral(" Or CustomField20 like :Custom )");
}

// Flattens the bound parameters into name=value pairs joined by "|" in their bound order, so each
// row can compare them as one string.
QString params(const BoundStatement& s) {
    QStringList pairs;
    for (const auto& p : s.params)
        pairs << p.name + QLatin1Char('=') + p.value.toString();
    return pairs.join(QLatin1Char('|'));
}

} // namespace

class TestSearchDialogs : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<vm::test::DataModuleFixture> t;
    std::unique_ptr<QWidget> owner;

private Q_SLOTS:
    // Set once for the whole run so that no message box blocks a test.
    void initTestCase() { vm::Dialogs::setScripted(true); }
    // Clearing the shown list here makes every box count in a test come only from that test.
    void init() {
        t = std::make_unique<vm::test::DataModuleFixture>();
        owner = std::make_unique<QWidget>();
        vm::Dialogs::clearShown();
    }
    void cleanup() {
        owner.reset();
        t.reset();
    }

    void searchStatement_data() {
        QTest::addColumn<QStringList>("fields"); // group text, key, name, corp, email, mobile, custom
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("bound");
        // "2>1" is always true, so each filled condition can simply be appended with " And". Sort
        // 0 and 7 order by ContactManID, 1 by Name, 2 by CorpName and 3 by GroupID,ContactManID.
        const QString start = QStringLiteral("Select * from ContactManInfo Where 2>1 ");
        QTest::newRow("nothing filled") << QStringList{"", "", "", "", "", "", ""} << "0"
                                        << start + " Order By ContactManID"
                                        << "";
        QTest::newRow("first group item adds nothing")
            << QStringList{"   ", "-99", "", "", "", "", ""} << "1" << start + " Order By Name"
            << "";
        // The group key goes into the SQL as a number, while the name is bound as a parameter
        // wrapped in %, with its quote unchanged.
        QTest::newRow("group and name") << QStringList{"同事", "12", "O'Brien", "", "", "", ""} << "3"
                                        << start + " And GroupID= 12 And Name like :Name Order By GroupID,ContactManID"
                                        << "Name=%O'Brien%";
        QTest::newRow("four texts, blanks kept")
            << QStringList{"", "", "a", " ", "@x", "139", ""} << "2"
            << start + " And Name like :Name And CorpName like :CorpName And EMail like :EMail And MobilePhone like "
                       ":MobilePhone Order By CorpName"
            << "Name=%a%|CorpName=% %|EMail=%@x%|MobilePhone=%139%";
        // The % and _ typed by the user stay inside the value: "5%_" becomes "%5%_%".
        QTest::newRow("custom fields") << QStringList{"", "", "", "", "", "", "5%_"} << "7"
                                       << start + customCondition() + " Order By ContactManID"
                                       << "Custom=%5%_%";
    }
    void searchStatement() {
        QFETCH(QStringList, fields);
        QFETCH(QString, sort);
        // The seven columns fill SearchConditions in the order named on the "fields" column.
        const SearchConditions c{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
        const BoundStatement s = SearchStatement(c, sort);
        QTEST(s.sql, "sql");
        QTEST(params(s), "bound");
    }

    // Group 2 sits under group 1, and each group holds one O'Brien. The combo has three items, the
    // two groups plus a first item, and starts with nothing chosen.
    void searchDialog() {
        QVERIFY(t->fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('同事', 0);"
                                          "insert into ContactGroup (GroupName, ParentGroupID) values ('小组', 1);"
                                          "insert into ContactManInfo (Name, GroupID) values ('O''Brien', 2);"
                                          "insert into ContactManInfo (Name, GroupID) values ('O''Brien', 1)")));
        // Called before the dialog is built, which then lists the groups.
        t->dm->PrepareDatabase();
        TFm_Search dialog(owner.get());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("联系人搜索"));
        QCOMPARE(dialog.Cbx_Group->count(), 3);
        QCOMPARE(dialog.Cbx_Group->currentIndex(), -1);
        shoot(&dialog, QStringLiteral("search-dialog"));
        dialog.Cbx_Group->setCurrentIndex(2);
        dialog.Edt_ContactName->setText(QStringLiteral("O'Brien"));
        dialog.show();
        dialog.BitBtn1->click();
        const BoundStatement s = dialog.Result();
        QVERIFY(s.sql.contains(QStringLiteral(" And GroupID= 2 ")));
        // Run as the list would: only the chosen group, not the one above it.
        const auto rows = t->dm->ADOC_NSM->select(s.sql, s.params);
        QCOMPARE(rows.rows.size(), 1);

        // A sort option that is not a number: the box, the dialog stays, no result.
        vm::IniFile(IniPath).writeString(QStringLiteral("Data"), QStringLiteral("SortIndex"), QStringLiteral("x"));
        TFm_Search second(owner.get());
        second.show();
        second.BitBtn1->click();
        QVERIFY(second.isVisible());
        QVERIFY(second.Result().sql.isEmpty());
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        second.BitBtn2->click();
        QVERIFY(second.Result().sql.isEmpty());
    }

    // With no field ticked there is no statement at all. The five flags pick CorpName, the second
    // value, CorpPhone2, FaxNum and Remark2 in order, so the unticked second value "1" is left
    // out. UpdateTime is always set first.
    void batchStatement() {
        const CompanyValues v{QStringLiteral("O'Brien Ltd"), QStringLiteral("1"), QStringLiteral("0755-1234"),
                              QStringLiteral("f"), QString()};
        const bool none[5] = {false, false, false, false, false};
        QVERIFY(BatchCompanyStatement(QStringLiteral("0,7"), v, none).sql.isEmpty());
        const bool some[5] = {true, false, true, true, true};
        // A fixed clock makes UpdateTime deterministic; it is bound as a date only.
        vm::test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        const BoundStatement s = BatchCompanyStatement(QStringLiteral("0,7,3"), v, some);
        QCOMPARE(s.sql, QStringLiteral("Update ContactManInfo Set UpdateTime=:UpdateTime , CorpName=:CorpName, "
                                       "CorpPhone2=:CorpPhone2, FaxNum=:FaxNum, Remark2=:Remark2 Where ContactManID "
                                       "in (0,7,3)"));
        QCOMPARE(params(s), QStringLiteral("UpdateTime=2024-03-05|CorpName=O'Brien Ltd|CorpPhone2=0755-1234|FaxNum=f|"
                                           "Remark2="));
        // A leading 0 is always added, so an empty selection still gives a valid "in (0)".
        QCOMPARE(ContactIdList({7}), QStringLiteral("0,7"));
        QCOMPARE(ContactIdList({}), QStringLiteral("0"));
    }

    // Ticking enables an edit. Unticking disables it and leaves it out of the write, though the
    // text stays, so CorpName remains A and C. Remark2 is ticked but empty, so it is written as an
    // empty string, not null. FContactIDs "0,3,1" touches contacts 1 and 3 only, which leaves 乙
    // untouched with a null UpdateTime.
    void batchDialog() {
        QVERIFY(t->fx.exec(QStringLiteral(
            "insert into ContactManInfo (Name, CorpName, CorpPhone, CorpPhone2, Remark2) values ('甲', 'A', '1', '2', "
            "'r1');"
            "insert into ContactManInfo (Name, CorpName, CorpPhone, CorpPhone2, Remark2) values ('乙', 'B', '3', '4', "
            "'r2');"
            "insert into ContactManInfo (Name, CorpName) values ('丙', 'C')")));
        vm::test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        vm::Dataset list;
        list.setConnection(t->dm->ADOC_NSM);
        list.setSql(QStringLiteral("Select * from ContactManInfo Where ContactManID > :Min"));
        list.setParameter(QStringLiteral("Min"), 0);
        // Opened with a parameter so the test can check that the refresh after writing keeps both
        // statement and parameter.
        list.open();

        TFm_ContactCompInfo dialog(owner.get(), *t->dm->ADOC_NSM, &list);
        dialog.SetValues(
            {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("2"), QString(), QStringLiteral("r1")});
        dialog.FContactIDs = QStringLiteral("0,3,1");
        QVERIFY(!dialog.Edit3->isEnabled());
        dialog.Cbx_CorpPhone2->setChecked(true);
        QVERIFY(dialog.Edit3->isEnabled());
        dialog.Edit3->setText(QStringLiteral("0755-1234"));
        dialog.Cbx_Remark->setChecked(true);
        dialog.Edit5->clear();
        dialog.Cbx_CorpName->setChecked(true);
        dialog.Edit1->setText(QStringLiteral("O'Brien Ltd"));
        dialog.Cbx_CorpName->setChecked(false);
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("O'Brien Ltd"));
        QVERIFY(!dialog.Edit1->isEnabled());
        shoot(&dialog, QStringLiteral("batch-dialog"));
        dialog.show();
        dialog.BtnOk->click();
        // Written is set only after the update has gone through.
        QVERIFY(dialog.Written);
        QCOMPARE(t->fx.dump(QStringLiteral("select Name, CorpName, CorpPhone, CorpPhone2, Remark2, UpdateTime from "
                                           "ContactManInfo order by ContactManID")),
                 QStringLiteral("甲:A:1:0755-1234::2024-03-05|乙:B:3:4:r2:<null>|丙:C:<null>:0755-1234::2024-03-05"));
        // The list was read again with its own statement and parameter.
        QCOMPARE(list.recordCount(), 3);
        QCOMPARE(list.sql(), QStringLiteral("Select * from ContactManInfo Where ContactManID > :Min"));

        // Nothing ticked writes nothing, not even UpdateTime.
        TFm_ContactCompInfo idle(owner.get(), *t->dm->ADOC_NSM, &list);
        idle.FContactIDs = QStringLiteral("0,2");
        idle.show();
        idle.BtnOk->click();
        QVERIFY(!idle.Written);
        QCOMPARE(t->fx.dump(QStringLiteral("select UpdateTime from ContactManInfo where Name='乙'")),
                 QStringLiteral("<null>"));

        // Edits keep to the column's bytes, never cutting a character.
        QLineEdit* phone = dialog.Edit2;
        // Enabled by hand because its box was not ticked, so the length limit can be tested on its
        // own.
        phone->setEnabled(true);
        phone->clear();
        phone->insert(QStringLiteral("12") + QString(30, QChar(0x7535)));
        // Thirty copies of the character are cut to twenty-four whole characters after "12", so
        // the text stays within the column's byte length.
        QCOMPARE(phone->text(), QStringLiteral("12") + QString(24, QChar(0x7535)));

        // A write the database refuses keeps the dialog open with nothing written.
        QVERIFY(t->fx.exec(QStringLiteral("create trigger NoUpdate before update on ContactManInfo begin select "
                                          "raise(abort, 'refused'); end")));
        TFm_ContactCompInfo refused(owner.get(), *t->dm->ADOC_NSM, &list);
        refused.FContactIDs = QStringLiteral("0,2");
        refused.Cbx_CorpFax->setChecked(true);
        refused.Edit4->setText(QStringLiteral("fax"));
        refused.show();
        // Cleared so that the count below sees only the box about the refused write.
        vm::Dialogs::clearShown();
        refused.BtnOk->click();
        QVERIFY(refused.isVisible());
        QVERIFY(!refused.Written);
        // Exactly one box is shown, the dialog stays open, Written stays false and FaxNum stays
        // null.
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(t->fx.dump(QStringLiteral("select FaxNum from ContactManInfo where Name='乙'")),
                 QStringLiteral("<null>"));
    }
};

QTEST_MAIN(TestSearchDialogs)
#include "TestSearchDialogs.moc"
