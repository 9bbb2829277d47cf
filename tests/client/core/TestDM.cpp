/*
 * Tests the data module's database preparation, system parameters and combo filling on a real
 * SQLite file made by AppFixture. init builds a fresh fixture and a TDM_Main whose ADOC_NSM
 * connection is opened on the fixture's file. Each test then runs a module method and reads the
 * file back through the fixture's dump. dump joins columns with ':' and rows with '|', writes NULL
 * as "<null>", and returns "error: …" when the query fails. The preparation tests check what
 * PrepareDatabase adds to an older schema, that a second run changes nothing, and that existing
 * columns and rows are left alone.
 */
#include "client/core/U_DM.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QTest>

// The data module's preparation of a database and its parameters, on real SQLite files.
class TestDM : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void customFieldCaption_data();
    void customFieldCaption();
    void emptyDatabaseGetsWhatIsMissing();
    void secondRunChangesNothing();
    void existingCustomFieldsNotAltered();
    void emptyCaptionTableGetsFortyCaptions();
    void laterCaptionsGoIntoFirstRow();
    void contactInfoInOtherCaseCountsAsPresent();
    void failingStepEndsPreparation();
    void olderDatabaseGetsTheContactIndexes();
    void getSysParam_data();
    void getSysParam();
    void setSysParam();
    void fillComboFromTable();

private:
    // Reads go through the fixture's own access to the file rather than the module's connection.
    QString dump(const QString& sql) const { return m_fx->dump(sql); }
    QStringList columns(const QString& table);
    // Both are recreated per test in init, so no state carries between tests.
    std::unique_ptr<vm::test::AppFixture> m_fx;
    std::unique_ptr<client::TDM_Main> m_dm;
};

void TestDM::init() {
    m_fx = std::make_unique<vm::test::AppFixture>();
    QVERIFY2(m_fx->isValid(), qPrintable(m_fx->error()));
    m_dm = std::make_unique<client::TDM_Main>();
    // The module works on the fixture's file, not on a connection found over the network.
    m_dm->ADOC_NSM->setConnectionString(m_fx->connectionString());
    m_dm->ADOC_NSM->open();
}

// The data module is released before the fixture it was opened on.
void TestDM::cleanup() {
    m_dm.reset();
    m_fx.reset();
}

QStringList TestDM::columns(const QString& table) {
    return dump(QStringLiteral("select name from pragma_table_info('%1')").arg(table)).split(QLatin1Char('|'));
}

// Numbers sit on each change in how the caption is formed: 10 to 11, 20 to 21, 39 to 40, and the
// last one, 50.
void TestDM::customFieldCaption_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1") << 1 << QStringLiteral("自定义字段一");
    QTest::newRow("10") << 10 << QStringLiteral("自定义字段十");
    QTest::newRow("11") << 11 << QStringLiteral("自定义字段十一");
    QTest::newRow("20") << 20 << QStringLiteral("自定义字段二十");
    QTest::newRow("21") << 21 << QStringLiteral("自定义字段二十一");
    QTest::newRow("39") << 39 << QStringLiteral("自定义字段三十九");
    QTest::newRow("40") << 40 << QStringLiteral("自定义字段四十");
    QTest::newRow("50") << 50 << QStringLiteral("自定义字段五十");
}

void TestDM::customFieldCaption() {
    QFETCH(int, number);
    QFETCH(QString, caption);
    QCOMPARE(client::TDM_Main::CustomFieldCaption(number), caption);
}

// A fresh fixture database gets every missing part.
void TestDM::emptyDatabaseGetsWhatIsMissing() {
    m_dm->PrepareDatabase();
    QCOMPARE(dump("select NewGroupID, Name, Sex, PersonPhone, PersonPhone2, CorpPhone, CorpPhone2, MobilePhone, "
                  "MobilePhone2, Address, IsDefault, Url, Email, CorpEmail, OICQ, MSN, LastContactDate, FaxNum, "
                  "FaxNum2, CustomerType, StateID, CityID, ZipCode, AccountBank, AccountNo, TaxNo, CustomerTypeID, "
                  "CustomerLevelID, IsMember, CorpName, BirthDay, BirthDay2, GroupID, WangWang, FetionNo, Remark, "
                  "Remark2 from AddressFieldCustom"),
             QStringLiteral("0:姓名:性别:家庭电话:家庭电话2:单位电话:单位电话2:手机:手机2:地址:是否默认:主页:Email:"
                            "公司邮箱:QQ:MSN:最后联系时间:传真:传真2:类型:所在省份:所在城市:邮编:开户银行:帐号:税号:"
                            "客户类别:客户等级:是否会员:单位名称:出生日期:出生日期2:分组:旺旺号:飞信号:备注:备注"));
    // PrepareDatabase also leaves ADOQ_FieldCustom open on the single AddressFieldCustom row,
    // whose NewGroupID is 0.
    QVERIFY(m_dm->ADOQ_FieldCustom->isActive());
    QCOMPARE(m_dm->ADOQ_FieldCustom->recordCount(), 1);
    QCOMPARE(m_dm->ADOQ_FieldCustom->fieldByName("NewGroupID")->asInteger(), 0);
    QCOMPARE(dump("select ReportTypeID, ReportTypeName from ReportType order by ReportTypeID"),
             QStringLiteral("1:通讯录列表报表|2:通讯录地址卡报表"));

    const QStringList contact = columns("ContactManInfo");
    // One key column, 44 contact columns and 50 custom fields: 1 + 44 + 50 = 95 columns, ending at
    // CustomField50.
    QCOMPARE(contact.size(), 1 + 44 + 50);
    QCOMPARE(contact.last(), QStringLiteral("CustomField50"));
    QStringList expected;
    for (int n = 1; n <= 50; ++n)
        expected << client::TDM_Main::CustomFieldCaption(n);
    QStringList fieldNames;
    for (int n = 1; n <= 50; ++n)
        fieldNames << QStringLiteral("FieldName%1").arg(n);
    // The one CustomField row holds the captions from CustomFieldCaption for fields 1 to 50 in
    // order.
    QCOMPARE(dump("select " + fieldNames.join(", ") + " from CustomField"), expected.join(":"));
    QCOMPARE(columns("ContactInfo"),
             QStringList({"ContactID", "ContactManID", "ContactDate", "ContactMan", "CustomerType", "ContactType",
                          "ContactMethod", "ContactAddress", "ContactContent", "RecordDate", "Remark"}));
}

// Running preparation twice must leave both the schema text in sqlite_master and the rows of the
// filled tables unchanged.
void TestDM::secondRunChangesNothing() {
    m_dm->PrepareDatabase();
    const QString everything = QStringLiteral("select sql from sqlite_master order by name");
    const QString schema = dump(everything);
    const QString rows =
        dump("select * from AddressFieldCustom") + dump("select * from ReportType") + dump("select * from CustomField");
    m_dm->PrepareDatabase();
    QCOMPARE(dump(everything), schema);
    QCOMPARE(dump("select * from AddressFieldCustom") + dump("select * from ReportType") +
                 dump("select * from CustomField"),
             rows);
}

// Columns 21 to 50 already exist with other types, and a caption row exists. Preparation must
// neither redefine those columns nor fill captions into the row; FieldName2 stays null.
void TestDM::existingCustomFieldsNotAltered() {
    QString alter;
    for (int n = 21; n <= 50; ++n)
        alter += QStringLiteral("alter table ContactManInfo add CustomField%1 VarChar(120);"
                                "alter table CustomField add FieldName%1 VarChar(50);")
                     .arg(n);
    QVERIFY(m_fx->exec(alter));
    QVERIFY(m_fx->exec("insert into CustomField (FieldName1, FieldName21, FieldName50) values ('mine1', 'mine21', "
                       "'mine50')"));
    const QString schema = dump("select sql from sqlite_master where name in ('ContactManInfo', 'CustomField')");
    m_dm->PrepareDatabase();
    QCOMPARE(dump("select sql from sqlite_master where name in ('ContactManInfo', 'CustomField')"), schema);
    QCOMPARE(dump("select FieldName1, FieldName2, FieldName21, FieldName50 from CustomField"),
             QStringLiteral("mine1:<null>:mine21:mine50"));
}

// Called alone on a table with no rows, this step inserts one row with captions 1 to 40 and
// extends both tables only to field 40.
void TestDM::emptyCaptionTableGetsFortyCaptions() {
    m_dm->EnsureCustomFields21To40();
    QStringList names, expected;
    for (int n = 1; n <= 40; ++n) {
        names << QStringLiteral("FieldName%1").arg(n);
        expected << client::TDM_Main::CustomFieldCaption(n);
    }
    QCOMPARE(dump("select " + names.join(", ") + " from CustomField"), expected.join(":"));
    QVERIFY(!columns("CustomField").contains("FieldName41"));
    QCOMPARE(columns("ContactManInfo").last(), QStringLiteral("CustomField40"));
}

// With fields up to 40 present and two caption rows, preparation adds fields 41 to 50. Their
// captions go only into the row with the lowest FieldID. FieldName40 stays null in both rows, and
// the second row's new fields stay null.
void TestDM::laterCaptionsGoIntoFirstRow() {
    QString alter;
    for (int n = 21; n <= 40; ++n)
        alter += QStringLiteral("alter table ContactManInfo add CustomField%1 VarChar(100);"
                                "alter table CustomField add FieldName%1 VarChar(100);")
                     .arg(n);
    QVERIFY(m_fx->exec(alter));
    QVERIFY(m_fx->exec("insert into CustomField (FieldName1, FieldName21) values ('a1', 'a21');"
                       "insert into CustomField (FieldName1, FieldName21) values ('b1', 'b21')"));
    m_dm->PrepareDatabase();
    QStringList captions;
    for (int n = 41; n <= 50; ++n)
        captions << client::TDM_Main::CustomFieldCaption(n);
    QCOMPARE(dump("select FieldName1, FieldName21, FieldName40, FieldName41, FieldName42, FieldName43, FieldName44, "
                  "FieldName45, FieldName46, FieldName47, FieldName48, FieldName49, FieldName50 from CustomField "
                  "order by FieldID"),
             "a1:a21:<null>:" + captions.join(":") + "|b1:b21:<null>" + QString(":<null>").repeated(10));
}

// SQLite table names ignore case, so a table named "contactinfo" already counts as ContactInfo and
// is not rebuilt or extended.
void TestDM::contactInfoInOtherCaseCountsAsPresent() {
    QVERIFY(m_fx->exec("create table contactinfo (OnlyColumn Int)"));
    m_dm->EnsureContactInfoTable();
    QCOMPARE(columns("ContactInfo"), QStringList({"OnlyColumn"}));
}

// A database made before the indexes existed gets them at start-up, says so in the log, and the detail panel's
// reads by contact use them.
void TestDM::olderDatabaseGetsTheContactIndexes() {
    // Only the Pic and Accessories indexes are dropped, yet three info messages are expected,
    // including one for ContactInfo. The query plans then prove each index is used.
    QVERIFY(m_fx->exec("drop index IX_Pic_ContactManID"));
    QVERIFY(m_fx->exec("drop index IX_Accessories_ContactManID"));
    for (const char* table : {"ContactInfo", "Pic", "Accessories"})
        QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("index IX_%1_ContactManID created").arg(table)));
    m_dm->PrepareDatabase();
    for (const char* table : {"ContactInfo", "Pic", "Accessories"}) {
        const QString plan =
            dump(QStringLiteral("explain query plan select * from %1 where ContactManID = 7").arg(table));
        QVERIFY2(plan.contains(QStringLiteral("USING INDEX IX_%1_ContactManID").arg(table)), qPrintable(plan));
    }
}

// Without AddressFieldCustom, preparation throws DbError. ReportType stays empty and CustomField21
// is never added, so no step after the failure runs.
void TestDM::failingStepEndsPreparation() {
    QVERIFY(m_fx->exec("drop table AddressFieldCustom"));
    QVERIFY_THROWS_EXCEPTION(vm::DbError, m_dm->PrepareDatabase());
    QCOMPARE(dump("select count(*) from ReportType"), QStringLiteral("0"));
    QVERIFY(!columns("ContactManInfo").contains("CustomField21"));
}

// The "error" sentinel in rowsAfter means the SysParam table itself is gone.
void TestDM::getSysParam_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("rowsAfter");
    // An absent name is inserted with the default, and the default is returned.
    QTest::newRow("missing row is added") << ""
                                          << "SingleList"
                                          << "0"
                                          << "0"
                                          << "SingleList:0";
    QTest::newRow("stored value") << "insert into SysParam values ('PassLogin', '0')"
                                  << "PassLogin"
                                  << "1"
                                  << "0"
                                  << "PassLogin:0";
    // An empty or NULL stored value returns the default but is not overwritten in the table.
    QTest::newRow("empty value gives default and stays") << "insert into SysParam values ('SingleList', '')"
                                                         << "SingleList"
                                                         << "0"
                                                         << "0"
                                                         << "SingleList:";
    QTest::newRow("null value gives default") << "insert into SysParam values ('SingleList', NULL)"
                                              << "SingleList"
                                              << "0"
                                              << "0"
                                              << "SingleList:<null>";
    // A name containing a quote is stored and matched as a value, not as part of the SQL text.
    QTest::newRow("quote in the name is a value") << ""
                                                  << "it's"
                                                  << "1"
                                                  << "1"
                                                  << "it's:1";
    // When the table is missing, the read returns the default instead of throwing.
    QTest::newRow("failure gives default") << "drop table SysParam"
                                           << "PassLogin"
                                           << "1"
                                           << "1"
                                           << "error";
}

void TestDM::getSysParam() {
    QFETCH(QString, setup);
    QFETCH(QString, name);
    QFETCH(QString, defaultValue);
    QFETCH(QString, result);
    QFETCH(QString, rowsAfter);
    if (!setup.isEmpty())
        QVERIFY(m_fx->exec(setup));
    QCOMPARE(m_dm->GetSysParam(name, defaultValue), result);
    const QString rows = dump("select ParamName, ParamValue from SysParam");
    if (rowsAfter == QLatin1String("error"))
        QVERIFY2(rows.startsWith("error: "), qPrintable(rows));
    else
        QCOMPARE(rows, rowsAfter);
}

// Updates an existing row with a value containing quotes, stored literally. Setting an absent name
// adds no row, and a missing table throws DbError, unlike GetSysParam.
void TestDM::setSysParam() {
    QVERIFY(m_fx->exec("insert into SysParam values ('SingleList', '0')"));
    m_dm->SetSysParam("SingleList", "1' or '1'='1");
    m_dm->SetSysParam("PassLogin", "0");
    QCOMPARE(dump("select ParamName, ParamValue from SysParam"), QStringLiteral("SingleList:1' or '1'='1"));
    QCOMPARE(m_dm->GetSysParam("SingleList", "0"), QStringLiteral("1' or '1'='1"));
    QVERIFY(m_fx->exec("drop table SysParam"));
    QVERIFY_THROWS_EXCEPTION(vm::DbError, m_dm->SetSysParam("PassLogin", "1"));
}

// Every fill first adds a placeholder item, three spaces with data "-99", then one item per
// matching row. Filling again without clearing appends: 3 + 4 = 7 items.
void TestDM::fillComboFromTable() {
    QComboBox combo;
    m_dm->FillComboFromTable(&combo, "ContactGroup", "", "GroupName", "GroupID");
    QCOMPARE(combo.count(), 1);
    QCOMPARE(combo.itemText(0), QStringLiteral("   "));
    QCOMPARE(combo.itemData(0).toString(), QStringLiteral("-99"));

    QVERIFY(m_fx->exec(QStringLiteral("insert into ContactGroup values (5, '同事', 0, 5);"
                                      "insert into ContactGroup values (7, '朋友', 0, 7);"
                                      "insert into ContactGroup values (9, '家人', 5, 9)")));
    combo.clear();
    // The filter is passed with surrounding spaces and still selects the two top-level groups.
    m_dm->FillComboFromTable(&combo, "ContactGroup", "  ParentGroupID=0 ", "GroupName", "GroupID");
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(2), QStringLiteral("朋友"));
    QCOMPARE(combo.itemData(2).toString(), QStringLiteral("7"));
    m_dm->FillComboFromTable(&combo, "ContactGroup", "", "GroupName", "GroupID");
    QCOMPARE(combo.count(), 3 + 4);
    // Items stay in the combo, but each one's data becomes invalid.
    m_dm->FreeComboItemData(&combo);
    QCOMPARE(combo.count(), 7);
    for (int i = 0; i < combo.count(); ++i)
        QVERIFY(!combo.itemData(i).isValid());
    // An unknown table throws DbError rather than leaving the combo empty.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, m_dm->FillComboFromTable(&combo, "NoSuchTable", "", "a", "b"));
}

QTEST_MAIN(TestDM)
#include "TestDM.moc"
