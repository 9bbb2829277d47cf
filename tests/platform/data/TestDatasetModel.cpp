#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "tests/support/AppFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// The table model a grid shows a dataset through, checked against the item model contract.
class TestDatasetModel : public QObject {
    Q_OBJECT
private slots:
    void followsDataset();
};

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
    ds.addLookupField("SexName", vm::FieldType::Text, "Sex", &sex, "SexID", "SexName");
    vm::DatasetModel model(&ds);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    ds.open();
    QCOMPARE(model.rowCount(), 2);
    const int name = model.columnOf("Name");
    const int sexName = model.columnOf("SexName");
    const int birth = model.columnOf("BirthDay");
    QCOMPARE(model.headerData(name, Qt::Horizontal).toString(), QStringLiteral("Name"));
    QCOMPARE(model.data(model.index(1, sexName)).toString(), QStringLiteral("女"));
    QCOMPARE(model.data(model.index(0, birth)).toString(), QStringLiteral("1980-03-07"));
    QVERIFY(model.data(model.index(1, birth), vm::DatasetModel::IsNullRole).toBool());

    QSignalSpy current(&model, &vm::DatasetModel::currentRowChanged);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    ds.next();
    QCOMPARE(current.count(), 1);
    QCOMPARE(current.last().first().toInt(), 1);
    ds.edit();
    ds.fieldByName("Sex")->setValue(1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.last().first().toModelIndex().row(), 1);
    QCOMPARE(model.data(model.index(1, sexName)).toString(), QStringLiteral("男"));
    ds.post();
    ds.append();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.rowCount(), 3);
    ds.fieldByName("Name")->setValue("new");
    QCOMPARE(model.data(model.index(2, name)).toString(), QStringLiteral("new"));
    ds.cancel();
    QCOMPARE(removed.count(), 1);
    ds.first();
    ds.deleteRecord();
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, name)).toString(), QStringLiteral("李四"));

    changed.clear();
    ds.disableControls();
    ds.edit();
    ds.fieldByName("Name")->setValue("quiet");
    QCOMPARE(changed.count(), 0);
    ds.enableControls();
    QCOMPARE(changed.count(), 1);
    ds.close();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestDatasetModel)
#include "TestDatasetModel.moc"
