/*
 * Tests the data layer's Dataset against a real SQLite database from the test fixture, plus its
 * row encoding, the in-memory MemData and an SQL Server column mapping. Before each test, and
 * before each data row of editing, init builds a fresh fixture database seeded with three contacts
 * and opens a Connection on it. cleanup drops the connection before the fixture. Each test points
 * a Dataset at that connection, opens a query, moves, edits, posts, cancels or deletes, then
 * checks the dataset's state and cursor, and checks the table through dump. SqlServerJoin
 * overrides the fetch and write hooks, so its writes are collected as SQL text and never run.
 */
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/data/MemData.h"
#include "platform/data/RowCodec.h"
#include "tests/support/AppFixture.h"

#include <QSignalSpy>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

#include <functional>

using Act = std::function<void(vm::Dataset&)>;
// Registering the std::function type lets QTest::addColumn<Act> and QFETCH carry one lambda per
// data row of editing.
Q_DECLARE_METATYPE(Act)

namespace {

// A joined select as SQL Server answers it (the columns of both tables under their names), with the base table's
// columns as the catalogue lists them; records the statements a post would run instead of running them.
class SqlServerJoin : public vm::Dataset {
public:
    // Holds the SQL text of each write in the order the dataset asks for it; the test compares the
    // whole list, so both count and order matter.
    QStringList statements;

protected:
    // Builds the record a driver would report for a join, and passes it to
    // describeSqlServerColumns with the base table's name, its catalogue columns and its key.
    // GroupName and ParentGroupID are absent from that catalogue list; the expected statements
    // show they are then left out of every write.
    vm::QueryResult fetch() override {
        QSqlRecord record;
        // Length and auto-value are set as a driver would report them; only the key column is
        // marked auto-valued.
        auto add = [&record](const char* name, QMetaType::Type type, int length, bool autoValue = false) {
            QSqlField f(QString::fromLatin1(name), QMetaType(type));
            f.setLength(length);
            f.setAutoValue(autoValue);
            record.append(f);
        };
        add("ContactManID", QMetaType::Int, 10, true);
        add("Name", QMetaType::QString, 20);
        add("GroupID", QMetaType::Int, 10);
        add("GroupName", QMetaType::QString, 30); // from ContactGroup
        add("ParentGroupID", QMetaType::Int, 10); // from ContactGroup
        vm::QueryResult r;
        r.columns = vm::Connection::describeSqlServerColumns(
            record, "ContactManInfo", {"ContactManID", "Name", "Sex", "GroupID", "CorpName"}, {"ContactManID"});
        // The writer is sized for the five columns, and the cells follow record order: key 7, Name
        // "x", GroupID 1, GroupName "g", ParentGroupID 0. The second argument of addText is the
        // byte length.
        vm::RowCodec::Writer w(5);
        w.addInt(7);
        w.addText("x", 1);
        w.addInt(1);
        w.addText("g", 1);
        w.addInt(0);
        r.rows.push_back(w.finish());
        return r;
    }
    QVariant applyInsert(const QString& table, const QStringList& columns, const QVariantList& values,
                         const vm::Field*) override {
        // Only the built statement's SQL text is kept; bound values are dropped, so the test
        // checks column lists and WHERE shape, not values.
        statements << insertStatement(table, columns, values).sql;
        return 8;
    }
    void applyUpdate(const QString& table, const QStringList& columns, const QVariantList& values,
                     const QStringList& whereColumns, const QVariantList& whereValues) override {
        statements << updateStatement(table, columns, values, whereColumns, whereValues).sql;
    }
    void applyDelete(const QString& table, const QStringList& whereColumns, const QVariantList& whereValues) override {
        statements << deleteStatement(table, whereColumns, whereValues).sql;
    }
    // An empty result means nothing is read back from a database after a post.
    vm::QueryResult refetch(const QString&, const QStringList&, const QString&, const QVariant&) override { return {}; }
};

} // namespace

// Dataset semantics on a real SQLite database made from the schema.
class TestDataset : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowCodecRoundTrip();
    void editing_data();
    void editing();
    void blobRoundTrip();
    void lookupFollowsKey();
    void calculatedFieldSeesRow();
    void locate();
    void keylessTableUpdatesItsRow();
    void textCutAtGbkSize();
    void datesStoredInProgramFormat();
    void insertReadsDefaults();
    void insertsWithoutReadBack();
    void signalsAndControls();
    void reopenKeepsFieldObjects();
    void memData();
    void sqlServerJoinWritesBaseTableOnly();

private:
    // From the expected strings, rows are joined by "|", columns by ":", and NULL is shown as
    // "<null>".
    QString dump(const QString& sql) const { return m_fx->dump(sql); }
    std::unique_ptr<vm::test::AppFixture> m_fx;
    std::unique_ptr<vm::Connection> m_conn;
};

void TestDataset::init() {
    m_fx = std::make_unique<vm::test::AppFixture>();
    QVERIFY2(m_fx->isValid(), qPrintable(m_fx->error()));
    // The seed covers a NULL, a text and an empty Remark, and a NULL Sex in the third row.
    // Inserting into the empty table gives the keys 1, 2 and 3 that the tests expect.
    QVERIFY(m_fx->exec(QStringLiteral("insert into ContactManInfo (Name, Remark, Sex) values ('张三', NULL, 1);"
                                      "insert into ContactManInfo (Name, Remark, Sex) values ('李四', 'x', 2);"
                                      "insert into ContactManInfo (Name, Remark, Sex) values ('王五', '', NULL)")));
    m_conn = std::make_unique<vm::Connection>();
    m_conn->setConnectionString(m_fx->connectionString());
    m_conn->open();
}

void TestDataset::cleanup() {
    // The connection goes first because it was opened on the fixture's database through its
    // connection string.
    m_conn.reset();
    m_fx.reset();
}

void TestDataset::rowCodecRoundTrip() {
    // The explicit length is needed because of the leading zero byte; the one-argument char*
    // constructor would stop there.
    const QByteArray blob("\0\x01\xff", 3);
    const QByteArray longText(300, 'x');
    // Nine cells cover both qint64 extremes, a negative double, an empty text, a 300-byte text, a
    // blob containing a zero byte and 0xff, and nulls in the middle and in last place.
    vm::RowCodec::Writer w(9);
    w.addInt(-1);
    w.addNull();
    w.addInt(std::numeric_limits<qint64>::min());
    w.addDouble(-2.5);
    w.addText("", 0);
    w.addText(longText.constData(), longText.size());
    w.addBlob(blob.constData(), blob.size());
    w.addInt(std::numeric_limits<qint64>::max());
    w.addNull();
    const QByteArray row = w.finish();
    // cell must be given the same column count the writer was built with to find cell i.
    auto at = [&](int i) { return vm::RowCodec::cell(row, 9, i); };
    QCOMPARE(at(0).toInt(), -1);
    QCOMPARE(at(1).tag, vm::RowCodec::Null);
    QCOMPARE(at(2).toInt(), std::numeric_limits<qint64>::min());
    QCOMPARE(at(3).toDouble(), -2.5);
    QCOMPARE(at(4).tag, vm::RowCodec::Text);
    // An empty text keeps the Text tag with size 0, so it stays distinct from Null.
    QCOMPARE(at(4).size, 0);
    QCOMPARE(QByteArray(at(5).data, at(5).size), longText);
    QCOMPARE(QByteArray(at(6).data, at(6).size), blob);
    QCOMPARE(at(7).toInt(), std::numeric_limits<qint64>::max());
    QCOMPARE(at(8).tag, vm::RowCodec::Null);
}

// Each row gives an action, the table dump expected afterwards, the final state, the 1-based recNo
// and a substring of the expected DbError message; an empty string means no error may escape.
void TestDataset::editing_data() {
    QTest::addColumn<Act>("act");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("error");
    using S = vm::Dataset::State;
    // This is the table untouched; the third Remark is an empty string, so nothing follows its
    // last colon.
    const QString seeded = QStringLiteral("1:张三:<null>|2:李四:x|3:王五:");

    // Moving off an edited row posts it, and the cursor ends on row 2.
    QTest::newRow("edit then move posts") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.fieldByName("Name")->setValue(QStringLiteral("赵六"));
        ds.next();
    }) << QStringLiteral("1:赵六:<null>|2:李四:x|3:王五:")
                                          << int(S::Browse) << 2 << QString();
    // The check throws DbError, so a failure shows up through the error column instead of passing
    // silently.
    QTest::newRow("cancel restores") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.fieldByName("Name")->setValue("changed");
        ds.cancel();
        if (ds.fieldByName("Name")->asString() != QStringLiteral("张三"))
            throw vm::DbError("value not restored");
    }) << seeded << int(S::Browse) << 1
                                     << QString();
    // Leaving an unchanged row writes nothing, and the dump stays equal to the seed.
    QTest::newRow("edit without change writes nothing") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.last();
    }) << seeded << int(S::Browse) << 3 << QString();
    // A new row reports recNo -1 until it is posted. The key 4 comes back from the database, and
    // the row then sits at number 4.
    QTest::newRow("append reads back its key") << Act([](vm::Dataset& ds) {
        ds.append();
        if (ds.recNo() != -1)
            throw vm::DbError("a new row has no number");
        ds.fieldByName("Name")->setValue("new");
        ds.post();
        if (ds.fieldByName("ContactManID")->asInteger() != 4)
            throw vm::DbError("key not read back");
    }) << seeded + QStringLiteral("|4:new:<null>")
                                               << int(S::Browse) << 4 << QString();
    QTest::newRow("insert then cancel") << Act([](vm::Dataset& ds) {
        ds.next();
        ds.insert();
        ds.fieldByName("Name")->setValue("gone");
        ds.cancel();
    }) << seeded << int(S::Browse) << 2 << QString();
    // After row 3 is deleted the new row gets key 4 rather than 3, so keys come from the database,
    // not from the row count; three rows remain, so recNo is 3.
    QTest::newRow("deleted key not reused") << Act([](vm::Dataset& ds) {
        ds.last();
        ds.deleteRecord();
        ds.append();
        ds.fieldByName("Name")->setValue("z");
        ds.post();
    }) << QStringLiteral("1:张三:<null>|2:李四:x|4:z:<null>")
                                            << int(S::Browse) << 3 << QString();
    // Deleting drops the pending edit along with the row, and the cursor lands on the following
    // row, which becomes number 1.
    QTest::newRow("delete while editing") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.fieldByName("Name")->setValue("dropped");
        ds.deleteRecord();
        if (ds.fieldByName("Name")->asString() != QStringLiteral("李四"))
            throw vm::DbError("not on the next row");
    }) << QStringLiteral("2:李四:x|3:王五:")
                                          << int(S::Browse) << 1 << QString();
    // Row 1 gets "" through the post done by next, and row 2 is cleared to NULL. The third row's
    // stored "" must then read as non-null, so NULL and empty survive both writing and reading.
    QTest::newRow("null and empty kept apart") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.fieldByName("Remark")->setValue(QString(""));
        ds.next();
        ds.edit();
        ds.fieldByName("Remark")->clear();
        ds.post();
        if (!ds.fieldByName("Remark")->isNull())
            throw vm::DbError("null lost");
        ds.next();
        if (ds.fieldByName("Remark")->isNull())
            throw vm::DbError("empty text read as null");
    }) << QStringLiteral("1:张三:|2:李四:<null>|3:王五:")
                                               << int(S::Browse) << 3 << QString();
    // The trigger created in editing aborts any update that sets Name to 'bad', so the post inside
    // next fails. The row must stay in Edit on row 1 with the value kept, and the rethrow lets
    // editing see "name refused".
    QTest::newRow("failed post stays in edit") << Act([](vm::Dataset& ds) {
        ds.edit();
        ds.fieldByName("Name")->setValue("bad");
        try {
            ds.next();
        } catch (const vm::DbError&) {
            if (ds.fieldByName("Name")->asString() != QStringLiteral("bad"))
                throw vm::DbError("the edited value was lost");
            throw;
        }
    }) << seeded << int(S::Edit) << 1 << QStringLiteral("name refused");
    QTest::newRow("setting a value in browse state")
        << Act([](vm::Dataset& ds) { ds.fieldByName("Name")->setValue("x"); }) << seeded << int(S::Browse) << 1
        << QStringLiteral("not in edit or insert mode");
    // The always-false condition gives zero rows, so recNo is 0; deleteRecord must then throw
    // rather than touch the table.
    QTest::newRow("delete on an empty result") << Act([](vm::Dataset& ds) {
        ds.close();
        ds.setSql("select ContactManID, Name, Remark from ContactManInfo where 1 > 2");
        ds.open();
        ds.deleteRecord();
    }) << seeded << int(S::Browse) << 0 << QStringLiteral("empty dataset");
}

void TestDataset::editing() {
    QFETCH(Act, act);
    QFETCH(QString, table);
    QFETCH(int, state);
    QFETCH(int, recNo);
    QFETCH(QString, error);
    // Created per data row, because init rebuilds the database before each one; it exists only to
    // make the "failed post stays in edit" row fail.
    QVERIFY(m_fx->exec("create trigger refuse before update on ContactManInfo when new.Name = 'bad' "
                       "begin select raise(abort, 'name refused'); end"));
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select ContactManID, Name, Remark from ContactManInfo order by ContactManID");
    ds.open();
    QString raised;
    // Only DbError is caught, so any other exception escaping an action fails the test outright.
    try {
        act(ds);
    } catch (const vm::DbError& e) {
        raised = e.message();
    }
    if (error.isEmpty())
        QVERIFY2(raised.isEmpty(), qPrintable(raised));
    else
        QVERIFY2(raised.contains(error), qPrintable(raised));
    // dump reads the table through the fixture, so this checks what reached the database, not the
    // dataset's own copy.
    QCOMPARE(dump("select ContactManID, Name, Remark from ContactManInfo order by ContactManID"), table);
    QCOMPARE(int(ds.state()), state);
    QCOMPARE(ds.recNo(), recNo);
}

// Five MiB with a position-dependent byte pattern, so a cut-off, shifted or partly written blob
// cannot compare equal.
void TestDataset::blobRoundTrip() {
    QByteArray picture(5 * 1024 * 1024, Qt::Uninitialized);
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char((unsigned(i) * 7919u) >> 3);
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("Select * from Pic Where ContactManID= 1");
    ds.open();
    ds.append();
    ds.fieldByName("ContactManID")->setValue(1);
    ds.fieldByName("Picture")->setValue(picture);
    ds.post();
    // Closing and reopening makes the comparison below run on bytes read back from the table.
    ds.close();
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName("Picture")->asBytes().size(), picture.size());
    QVERIFY(ds.fieldByName("Picture")->asBytes() == picture);
}

void TestDataset::lookupFollowsKey() {
    vm::Dataset sex;
    sex.setConnection(m_conn.get());
    sex.setSql("select * from Sex");
    sex.open();
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    // SexName is filled by matching this row's Sex against SexID in the sex dataset and taking
    // SexName from the match, with size 50.
    ds.addLookupField("SexName", vm::FieldType::Text, "Sex", &sex, "SexID", "SexName", 50);
    ds.open();
    vm::Field* name = ds.fieldByName("SexName");
    QCOMPARE(name->asString(), QStringLiteral("男"));
    // valueAt reads another row without moving the cursor; its row index is 0-based, so 1 is the
    // second contact, whose Sex is 2. The third contact's NULL Sex finds no match and gives null.
    QCOMPARE(ds.valueAt(1, name->index()).toString(), QStringLiteral("女"));
    QVERIFY(ds.valueAt(2, name->index()).isNull());
    ds.edit();
    // Changing the key during an edit updates the lookup at once; a key with no match, like 9,
    // leaves it null, and the lookup field itself refuses a value.
    ds.fieldByName("Sex")->setValue(2);
    QCOMPARE(name->asString(), QStringLiteral("女"));
    ds.fieldByName("Sex")->setValue(9);
    QVERIFY(name->isNull());
    QVERIFY_THROWS_EXCEPTION(vm::DbError, name->setValue("男"));
}

void TestDataset::calculatedFieldSeesRow() {
    QVERIFY(m_fx->exec("update ContactManInfo set BirthDay = '1980-03-07 00:00:00' where ContactManID = 2"));
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    // Calculated fields hold no stored data and get their values from the calcFields handler each
    // time a row is read.
    vm::Field* recId = ds.addCalculatedField("RecID", vm::FieldType::Integer);
    vm::Field* birth = ds.addCalculatedField("PersonBirth2", vm::FieldType::Text, 10);
    // The handler uses recNo, or 1 for a new row, whose recNo is -1, and fills PersonBirth2 only
    // when BirthDay is set.
    connect(&ds, &vm::Dataset::calcFields, &ds, [&](vm::Dataset* d) {
        d->fieldByName("RecID")->setValue(d->recNo() == -1 ? 1 : d->recNo());
        vm::Field* b = d->fieldByName("BirthDay");
        if (!b->isNull())
            d->fieldByName("PersonBirth2")->setValue(b->asDate().toString("MM-dd"));
    });
    ds.open();
    // Only row 2 has a birthday, so row 1's PersonBirth2 is empty.
    QCOMPARE(recId->asInteger(), 1);
    QVERIFY(birth->asString().isEmpty());
    // valueAt runs the handler for the row asked for, with recNo reporting that row. Index 1 gives
    // row 2's "03-07", and index 2 gives RecID 3.
    QCOMPARE(ds.valueAt(1, birth->index()).toString(), QStringLiteral("03-07"));
    QCOMPARE(ds.valueAt(2, recId->index()).toInt(), 3);
    ds.next();
    QCOMPARE(birth->asString(), QStringLiteral("03-07"));
    ds.edit();
    // Setting BirthDay in edit recomputes at once: 1990-12-01 becomes "12-01".
    ds.fieldByName("BirthDay")->setValue(QDate(1990, 12, 1));
    QCOMPARE(birth->asString(), QStringLiteral("12-01"));
    ds.cancel();
    // The new row's RecID is 1 through the -1 case, while other rows still compute from their own
    // numbers.
    ds.append();
    QCOMPARE(recId->asInteger(), 1);
    QCOMPARE(ds.valueAt(2, recId->index()).toInt(), 3);
    ds.cancel();

    // A handler that fails gives an empty value and a warning (views read these while they paint), and leaves the
    // dataset reading its current row, not the row it was calculating.
    QMetaObject::Connection failing =
        connect(&ds, &vm::Dataset::calcFields, &ds, [](vm::Dataset*) { throw vm::DbError("calc failed"); });
    ds.first();
    // Must come before the call that warns; if the warning never arrives, QTest fails the test.
    QTest::ignoreMessage(QtWarningMsg, "field 'RecID' could not be computed: calc failed");
    QVERIFY(ds.valueAt(1, recId->index()).isNull());
    disconnect(failing);
    // Row 1 and its Name show that the failed calculation for index 1 did not leave the cursor on
    // the second row.
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("张三"));
}

void TestDataset::locate() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    ds.open();
    // A hit moves the cursor; a miss, as with "nobody", leaves it where it was, here on row 3.
    QVERIFY(ds.locate("ContactManID", {3}));
    QCOMPARE(ds.fieldByName("Name")->asString(), QStringLiteral("王五"));
    QVERIFY(!ds.locate("Name", {"nobody"}));
    QCOMPARE(ds.recNo(), 3);
    // Several fields are joined with ";" and take their values in the same order; the text "2"
    // matches the integer Sex 2.
    QVERIFY(ds.locate("Name;Sex", {QStringLiteral("李四"), "2"}));
    QCOMPARE(ds.recNo(), 2);
    // A null value matches only the NULL Remark of row 1, not the empty text of row 3.
    QVERIFY(ds.locate("Remark", {QVariant()}));
    QCOMPARE(ds.recNo(), 1);
    QVERIFY(ds.locate("Remark", {"X"}, vm::Dataset::CaseInsensitive));
    QCOMPARE(ds.recNo(), 2);
    // Without PartialKey the value must match whole; with it, a leading part is enough.
    QVERIFY(!ds.locate("Name", {QStringLiteral("王")}));
    QVERIFY(ds.locate("Name", {QStringLiteral("王")}, vm::Dataset::PartialKey));
    QCOMPARE(ds.recNo(), 3);
}

void TestDataset::keylessTableUpdatesItsRow() {
    QVERIFY(
        m_fx->exec("insert into SysParam values ('PassLogin', '1'); insert into SysParam values ('SingleList', '0')"));
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("Select * from SysParam Where ParamName=:ParamName");
    // Binds the :ParamName placeholder in the SQL, so only the SingleList row is selected.
    ds.setParameter("ParamName", "SingleList");
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    ds.edit();
    ds.fieldByName("ParamValue")->setValue("1");
    ds.post();
    ds.deleteRecord();
    // Only PassLogin:1 remains, so the update and the delete touched the selected row alone and
    // left the other row as it was.
    QCOMPARE(dump("select ParamName, ParamValue from SysParam"), QStringLiteral("PassLogin:1"));
}

void TestDataset::textCutAtGbkSize() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo");
    ds.open();
    vm::Field* zip = ds.fieldByName("ZipCode");
    // Size counts GBK bytes, where each of these Chinese characters takes two. Ten of them fill
    // all 20 bytes, so "ab" is dropped. After "a", nine fit in 19 bytes, and a tenth would make
    // 21.
    QCOMPARE(zip->size(), 20);
    ds.edit();
    zip->setValue(QStringLiteral("一二三四五六七八九十ab"));
    QCOMPARE(zip->asString(), QStringLiteral("一二三四五六七八九十"));
    zip->setValue(QStringLiteral("a一二三四五六七八九十"));
    QCOMPARE(zip->asString(), QStringLiteral("a一二三四五六七八九"));
    // Characters GBK lacks are kept as they are (one byte each, as their "?"), not turned into "?".
    zip->setValue(QStringLiteral("Müllerstraße 12😀一二"));
    QCOMPARE(zip->asString(), QStringLiteral("Müllerstraße 12😀一"));
}

// The dump shows dates and date-times written as "yyyy-MM-dd HH:mm:ss", and a date given as text
// such as "2024-5-6" written as zero-padded "2024-05-06".
void TestDataset::datesStoredInProgramFormat() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    ds.open();
    ds.edit();
    ds.fieldByName("BirthDay")->setValue(QDate(1980, 3, 7));
    ds.fieldByName("LastContactDate")->setValue(QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)));
    ds.fieldByName("AddTime")->setValue(QStringLiteral("2024-5-6"));
    ds.post();
    QCOMPARE(dump("select BirthDay, LastContactDate, AddTime from ContactManInfo where ContactManID = 1"),
             QStringLiteral("1980-03-07 00:00:00:2024-01-02 13:04:05:2024-05-06"));
    // The stored midnight time is not shown: the date field reads back as the date alone.
    QCOMPARE(ds.fieldByName("BirthDay")->asString(), QStringLiteral("1980-03-07"));
    QCOMPARE(ds.fieldByName("LastContactDate")->asDateTime(), QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)));
    ds.edit();
    // Text that is not a date is refused, while an empty string makes the field null.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, ds.fieldByName("AddTime")->setValue("not a date"));
    ds.fieldByName("AddTime")->setValue("");
    QVERIFY(ds.fieldByName("AddTime")->isNull());
}

void TestDataset::insertReadsDefaults() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("Select * from AddressFieldCustom");
    ds.open();
    ds.append();
    ds.fieldByName("Name")->setValue(QStringLiteral("姓名"));
    ds.post();
    // 0 was never set by the dataset, so it is the table's default read back after the insert.
    QCOMPARE(ds.fieldByName("NewGroupID")->value(), QVariant(0));
    QCOMPARE(dump("select NewGroupID, Name from AddressFieldCustom"), QStringLiteral("0:姓名"));
    // A field cleared on purpose is written as NULL, which this column refuses: the row stays in insert state.
    ds.append();
    ds.fieldByName("NewGroupID")->clear();
    QVERIFY_THROWS_EXCEPTION(vm::DbError, ds.post());
    QCOMPARE(ds.state(), vm::Dataset::State::Insert);
    // The failed post keeps the new row: still Insert, still numbered -1. After NewGroupID is set,
    // it posts with the unset Name as NULL.
    QCOMPARE(ds.recNo(), -1);
    ds.fieldByName("NewGroupID")->setValue(3);
    ds.post();
    QCOMPARE(dump("select NewGroupID, Name from AddressFieldCustom"), QStringLiteral("0:姓名|3:<null>"));
}

// Without the read-back an insert keeps the values posted and the key the database gave; rows posted one after
// another that fill other columns each write their own columns.
void TestDataset::insertsWithoutReadBack() {
    vm::Dataset custom;
    custom.setConnection(m_conn.get());
    custom.setSql("Select * from AddressFieldCustom");
    custom.open();
    // Switched off after open; the insert still takes place, but the dataset keeps only what was
    // posted.
    custom.setReadBackInserts(false);
    custom.append();
    custom.fieldByName("Name")->setValue(QStringLiteral("甲"));
    custom.post();
    // The table stored its default 0, but the dataset does not reread it, so the field stays null.
    QVERIFY(custom.fieldByName("NewGroupID")->isNull());
    QCOMPARE(dump("select NewGroupID, Name from AddressFieldCustom"), QStringLiteral("0:甲"));

    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("Select * from ContactManInfo");
    ds.open();
    ds.setReadBackInserts(false);
    // Each pair is Name then Sex, and null means the field is left unset. Rows 6 and 7 check that
    // a column set on an earlier row is not written again.
    const QList<QVariantList> posts = {{QStringLiteral("赵"), QVariant()},
                                       {QStringLiteral("钱"), 1},
                                       {QStringLiteral("孙"), QVariant()},
                                       {QVariant(), 2}};
    QVariantList keys;
    for (const QVariantList& p : posts) {
        ds.append();
        if (!p[0].isNull())
            ds.fieldByName("Name")->setValue(p[0]);
        if (!p[1].isNull())
            ds.fieldByName("Sex")->setValue(p[1]);
        ds.post();
        keys << ds.fieldByName("ContactManID")->value();
    }
    // Keys 4 to 7 are still reported, so the generated key comes back even without the read-back.
    QCOMPARE(keys, QVariantList({4, 5, 6, 7}));
    QCOMPARE(dump("select ContactManID, Name, Sex from ContactManInfo where ContactManID > 3"),
             QStringLiteral("4:赵:<null>|5:钱:1|6:孙:<null>|7:<null>:2"));
    // Three seeded rows plus four posted; the cursor stays on the last one, whose Sex is 2.
    QCOMPARE(ds.recordCount(), 7);
    QCOMPARE(ds.fieldByName("Sex")->value(), QVariant(2));
}

void TestDataset::signalsAndControls() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    QSignalSpy opened(&ds, &vm::Dataset::afterOpen);
    QSignalSpy scrolled(&ds, &vm::Dataset::afterScroll);
    QSignalSpy state(&ds, &vm::Dataset::stateChanged);
    QSignalSpy changed(&ds, &vm::Dataset::fieldChanged);
    QSignalSpy refresh(&ds, &vm::Dataset::controlsRefresh);
    ds.open();
    // Opening sends afterOpen once and also afterScroll once, for landing on the first row.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(scrolled.count(), 1);
    ds.next();
    QCOMPARE(scrolled.count(), 2);
    ds.edit();
    ds.fieldByName("Name")->setValue("n");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().value<vm::Field*>()->fieldName(), QStringLiteral("Name"));
    ds.post();
    // stateChanged fires for the open, the edit and the post.
    QCOMPARE(state.count(), 3); // browse, edit, browse
    // Disabling nests: controlsRefresh is sent only when enableControls brings the count back to
    // zero, and then once.
    ds.disableControls();
    ds.disableControls();
    QVERIFY(ds.controlsDisabled());
    ds.enableControls();
    QCOMPARE(refresh.count(), 0);
    ds.enableControls();
    QVERIFY(!ds.controlsDisabled());
    QCOMPARE(refresh.count(), 1);
}

void TestDataset::reopenKeepsFieldObjects() {
    vm::Dataset ds;
    ds.setConnection(m_conn.get());
    ds.setSql("select * from ContactManInfo order by ContactManID");
    ds.open();
    // The lowercase lookup works, so field names match without regard to case.
    vm::Field* name = ds.fieldByName("name");
    ds.close();
    ds.open();
    // The same Field object survives close and open, and reads the reopened cursor's first row.
    QCOMPARE(ds.fieldByName("Name"), name);
    QCOMPARE(name->asString(), QStringLiteral("张三"));
    QVERIFY_THROWS_EXCEPTION(vm::DbError, ds.fieldByName("NoSuchField"));
    ds.close();
    ds.setSql("select * from NoSuchTable");
    // A failed open throws and leaves the dataset inactive.
    QVERIFY_THROWS_EXCEPTION(vm::DbError, ds.open());
    QVERIFY(!ds.isActive());
}

void TestDataset::memData() {
    vm::MemData mem;
    // Fields must be added before open; adding one afterwards throws, as the last check shows.
    mem.addField("Key", vm::FieldType::Text, 10);
    mem.addField("Caption", vm::FieldType::Text, 50);
    mem.open();
    for (const char* key : {"a", "b", "c"}) {
        mem.append();
        mem.fieldByName("Key")->setValue(key);
        mem.fieldByName("Caption")->setValue(QString::fromLatin1(key).toUpper());
    }
    // Three rows after one post means each append posted the row before it; the post stores the
    // third.
    mem.post();
    QCOMPARE(mem.recordCount(), 3);
    QVERIFY(mem.locate("Key", {"b"}));
    // Deleting "b" moves the cursor to the next row, "c", whose Caption is "C".
    mem.deleteRecord();
    QCOMPARE(mem.recordCount(), 2);
    QCOMPARE(mem.fieldByName("Caption")->asString(), QStringLiteral("C"));
    // lookup returns Caption from the row where Key is "a".
    QCOMPARE(mem.lookup("Key", {"a"}, "Caption").toString(), QStringLiteral("A"));
    QVERIFY_THROWS_EXCEPTION(vm::DbError, mem.addField("Late", vm::FieldType::Integer));
}

// On SQL Server the columns of a joined table are never written into the base table.
void TestDataset::sqlServerJoinWritesBaseTableOnly() {
    // Runs without a connection, because the overridden fetch supplies the row and the apply hooks
    // collect SQL.
    SqlServerJoin ds;
    ds.open();
    ds.edit();
    ds.fieldByName("Name")->setValue("y");
    ds.fieldByName("GroupName")->setValue("h");
    ds.fieldByName("ParentGroupID")->setValue(3);
    // The UPDATE sets only Name: the joined GroupName and ParentGroupID changes are left out, and
    // unchanged GroupID is not written. Its WHERE uses the key.
    ds.post();
    ds.append();
    ds.fieldByName("Name")->setValue("z");
    ds.fieldByName("GroupID")->setValue(2);
    ds.fieldByName("GroupName")->setValue("h");
    // The INSERT names Name and GroupID only, leaving out the auto-valued key and the joined
    // GroupName.
    ds.post();
    ds.deleteRecord();
    QCOMPARE(ds.statements, (QStringList{"UPDATE [ContactManInfo] SET [Name] = ? WHERE [ContactManID] = ?",
                                         "INSERT INTO [ContactManInfo] ([Name], [GroupID]) VALUES (?, ?)",
                                         "DELETE FROM [ContactManInfo] WHERE [ContactManID] = ?"}));
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestDataset)
#include "TestDataset.moc"
