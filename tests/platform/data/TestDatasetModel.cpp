/*
 * Checks that a DatasetModel mirrors a Dataset opened on the test database. Rows appear on open
 * and go away on close. Navigation and edits in the dataset reach views as currentRowChanged,
 * dataChanged, rowsInserted, rowsRemoved and rowsPosted. A QAbstractItemModelTester watches every
 * change against the item model contract. A DataGrid on the model is used to check that it finds
 * columns by field name and edits through setData. A calculated or lookup field whose computation
 * fails must give an empty cell and exactly one warning, however often it is read or painted.
 */
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"
#include "tests/support/AppFixture.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// The table model a grid shows a dataset through, checked against the item model contract.
class TestDatasetModel : public QObject {
    Q_OBJECT
private slots:
    void followsDataset();
    void gridFindsFieldsAndEdits();
    void failedCalculationShowsEmptyCell_data();
    void failedCalculationShowsEmptyCell();
};

// Two contacts are stored: row 0 with a birthday and Sex 1, and row 1 with no birthday and Sex 2,
// so both lookup keys and a null date can be checked.
void TestDatasetModel::followsDataset() {
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY(fx.exec(
        QStringLiteral("insert into ContactManInfo (Name, Sex, BirthDay) values ('张三', 1, '1980-03-07 00:00:00');"
                       "insert into ContactManInfo (Name, Sex) values ('李四', 2)")));
    vm::Connection conn;
    conn.setConnectionString(fx.connectionString());
    conn.open();
    vm::Dataset sex;
    sex.setConnection(&conn);
    sex.setSql("select * from Sex");
    sex.open();
    vm::Dataset ds;
    ds.setConnection(&conn);
    ds.setSql("select * from ContactManInfo order by ContactManID");
    // SexName matches the record's Sex value against SexID in the sex dataset and shows that row's
    // SexName; sex is opened first so the lookup has rows to search.
    ds.addLookupField("SexName", vm::FieldType::Text, "Sex", &sex, "SexID", "SexName");
    vm::DatasetModel model(&ds);
    // The tester exists before the dataset opens, so the reset done on open is checked against the
    // contract too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    ds.open();
    QCOMPARE(model.rowCount(), 2);
    const int name = model.columnOf("Name");
    const int sexName = model.columnOf("SexName");
    const int birth = model.columnOf("BirthDay");
    QCOMPARE(model.headerData(name, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.data(model.index(1, sexName)).toString(), QStringLiteral("女"));
    // BirthDay is stored with a midnight time, but the display role shows the date alone.
    QCOMPARE(model.data(model.index(0, birth)).toString(), QStringLiteral("1980-03-07"));
    // Row 1 has no BirthDay; IsNullRole separates a null from an empty display string.
    QVERIFY(model.data(model.index(1, birth), vm::DatasetModel::IsNullRole).toBool());

    // The spies are made after opening, so they count only the changes that follow.
    QSignalSpy current(&model, &vm::DatasetModel::currentRowChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy posted(&model, &vm::DatasetModel::rowsPosted);
    // Moving from row 0 to row 1 emits currentRowChanged once, carrying the new row.
    ds.next();
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().first().toInt(), 1);
    ds.edit();
    // A field set during edit emits dataChanged for the current row at once, before post, and the
    // lookup column follows the new key.
    ds.fieldByName("Sex")->setValue(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toModelIndex().row(), 1);
    QCOMPARE(model.data(model.index(1, sexName)).toString(), QStringLiteral("男"));
    // rowsPosted waits for post; field changes alone do not emit it.
    QCOMPARE(posted.count(), 0);
    ds.post();
    // The row written is named, so a sorted view places that row alone.
    QCOMPARE(posted.count(), 1);
    QCOMPARE(posted.last().first().toInt(), 1);
    // append adds an uncommitted row at the end, so the row count goes from 2 to 3.
    ds.append();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    ds.fieldByName("Name")->setValue("new");
    QCOMPARE(model.data(model.index(2, name)).toString(), QStringLiteral("new"));
    // Cancelling the append takes that row out again with one rowsRemoved.
    ds.cancel();
    QCOMPARE(removed.count(), 1);
    ds.first();
    // Deleting the first record leaves only the second contact, now at row 0.
    ds.deleteRecord();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, name)).toString(), QStringLiteral("李四"));

    // The dataChanged count is reset so that only the effects of the disabled stretch are
    // measured.
    changed.clear();
    // While controls are disabled, neither the field change nor the post reaches views;
    // enableControls then sends one dataChanged and one rowsPosted with -1.
    ds.disableControls();
    ds.edit();
    ds.fieldByName("Name")->setValue("quiet");
    ds.post();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(posted.count(), 1);
    ds.enableControls();
    QCOMPARE(changed.count(), 1);
    // Rows written while the controls were disabled are not named one by one: the views place all rows again.
    QCOMPARE(posted.count(), 2);
    QCOMPARE(posted.last().first().toInt(), -1);
    // Closing the dataset empties the model.
    ds.close();
    QCOMPARE(model.rowCount(), 0);
}

// The grid reads field names from the model's header and writes check box cells back through setData.
void TestDatasetModel::gridFindsFieldsAndEdits() {
    // Two valid users: 'a' with EditRight 0 and 'b' with EditRight 1.
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY(
        fx.exec("insert into UserInfo (UserName, LoginName, IsValid, UserType, EditRight) values ('a', 'a', 1, 1, 0);"
                "insert into UserInfo (UserName, LoginName, IsValid, UserType, EditRight) values ('b', 'b', 1, 1, 1)"));
    vm::Connection conn;
    conn.setConnectionString(fx.connectionString());
    conn.open();
    vm::Dataset users;
    users.setConnection(&conn);
    users.setSql("Select * from UserInfo Where IsValid=1");
    // RecID is calculated and has no column in the table, so its cells must not be editable.
    users.addCalculatedField("RecID", vm::FieldType::Integer);
    users.open();
    // The label differs from the field name, yet the grid still finds the column by "UserName".
    users.fieldByName("UserName")->setDisplayLabel(QStringLiteral("用户名"));
    vm::DatasetModel model(&users);
    vm::DataGrid grid;
    grid.setModel(&model);
    vm::GridColumn* name = grid.column("UserName");
    QVERIFY(name);
    // The grid's own model maps the field name to the same source column as DatasetModel.
    QCOMPARE(grid.gridModel()->sourceColumnOf("EditRight"), model.columnOf("EditRight"));

    const int right = model.columnOf("EditRight");
    QVERIFY(model.flags(model.index(0, right)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, model.columnOf("RecID"))) & Qt::ItemIsEditable));
    // setData on a browsing dataset moves to that row and puts the dataset into Edit.
    QVERIFY(model.setData(model.index(0, right), 1));
    QCOMPARE(users.state(), vm::Dataset::State::Edit);
    // Writing row 1 while row 0 is in edit posts row 0 first: the database already has a:1, while
    // b keeps its old value until the next post.
    QVERIFY(model.setData(model.index(1, right), 0));
    QCOMPARE(fx.dump("select UserName, EditRight from UserInfo order by UserID"), QStringLiteral("a:1|b:1"));
    users.post();
    QCOMPARE(fx.dump("select UserName, EditRight from UserInfo order by UserID"), QStringLiteral("a:1|b:0"));
    users.first();
    users.insert();
    // setData on another row while an insert is pending moves the dataset there; the check shows
    // it ends on record 'a'.
    QVERIFY(model.setData(model.index(1, right), 5));
    QCOMPARE(users.fieldByName("UserName")->asString(), QStringLiteral("a"));
    users.post();
    // A text that cannot convert to the integer field makes setData return false and leaves a
    // message in lastError.
    QVERIFY(!model.setData(model.index(0, right), "not a number"));
    QVERIFY(!model.lastError().isEmpty());
}

// Each case gives the failure kind and the text that the logged warning must end with.
void TestDatasetModel::failedCalculationShowsEmptyCell_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("logged");
    QTest::newRow("handler asks for a missing field") << 0 << "Field 'NoSuchField' not found";
    QTest::newRow("handler throws another exception") << 1 << "not a number";
    QTest::newRow("lookup keyed on a missing field") << 2 << "Field 'NoSuchKey' not found";
}

// Views read calculated and lookup cells while they paint: a failure there gives an empty cell and one log line,
// never an exception (which would open an error box inside the paint event, once per repaint).
void TestDatasetModel::failedCalculationShowsEmptyCell() {
    QFETCH(int, failure);
    QFETCH(QString, logged);
    vm::test::AppFixture fx;
    QVERIFY2(fx.isValid(), qPrintable(fx.error()));
    QVERIFY(fx.exec("insert into ContactManInfo (Name, Sex) values ('a', 1);"
                    "insert into ContactManInfo (Name, Sex) values ('b', 2)"));
    vm::Connection conn;
    conn.setConnectionString(fx.connectionString());
    conn.open();
    vm::Dataset sex;
    sex.setConnection(&conn);
    sex.setSql("select * from Sex");
    sex.open();
    vm::Dataset ds;
    // The object name begins the warning text matched below.
    ds.setObjectName("ADOQ_Contact");
    ds.setConnection(&conn);
    ds.setSql("select * from ContactManInfo order by ContactManID");
    ds.addCalculatedField("RecID", vm::FieldType::Integer);
    ds.addCalculatedField("Birth2", vm::FieldType::Text);
    // In case 2 the lookup keys on a field the dataset lacks, so SexName fails while the handler
    // itself succeeds.
    ds.addLookupField("SexName", vm::FieldType::Text, failure == 2 ? "NoSuchKey" : "Sex", &sex, "SexID", "SexName");
    // The handler sets RecID first and then fails in the way the case selects; case 2 finishes
    // normally.
    connect(&ds, &vm::Dataset::calcFields, this, [failure](vm::Dataset* d) {
        d->fieldByName("RecID")->setValue(d->recNo());
        if (failure == 0)
            d->fieldByName("Birth2")->setValue(d->fieldByName("NoSuchField")->asString());
        else if (failure == 1)
            throw std::runtime_error("not a number");
        else
            d->fieldByName("Birth2")->setValue("x");
    });
    ds.open();
    vm::DatasetModel model(&ds);
    // The failing column is SexName for the bad lookup and Birth2 otherwise.
    const int failing = model.columnOf(failure == 2 ? "SexName" : "Birth2");
    const int recId = model.columnOf("RecID");

    // The one allowed warning reads object name, field, then the failure's text; failOnWarning
    // turns any other warning, a repeat included, into a failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ADOQ_Contact: field '.*' could not be computed: .*" +
                                                          QRegularExpression::escape(logged)));
    QTest::failOnWarning(QRegularExpression("."));
    // Three passes over two rows read each failing cell six times, so a warning on every read
    // would fail the test.
    for (int pass = 0; pass < 3; ++pass) {
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.data(model.index(row, failing)).toString(), QString());
            QVERIFY(model.data(model.index(row, failing), Qt::EditRole).isNull());
            // What the handler set before it failed stands.
            QCOMPARE(model.data(model.index(row, recId)).toString(), QString::number(row + 1));
        }
    }
    // Painted in a grid, repeatedly.
    vm::DataGrid grid;
    grid.setModel(&model);
    grid.resize(400, 200);
    // grab paints the grid offscreen; five paints must neither throw nor log another warning.
    for (int i = 0; i < 5; ++i)
        QVERIFY(!grid.grab().isNull());
}

QTEST_MAIN(TestDatasetModel)
#include "TestDatasetModel.moc"
