/*
 * Checks the contact list's helper functions one by one, with no window. These are the SQL built
 * for a group or for the whole list, each sort index, the birthday's month-day text, record
 * numbers, alternate row colours and the files that hold a group's column layout. The group
 * statement is also run against a real table, with the descendant IDs collected from the group
 * tree.
 */
#include "client/main/ContactList.h"
#include "client/main/GroupTree.h"
#include "tests/support/GroupTestDb.h"

#include <QDir>
#include <QFile>

using namespace client;

class TestContactList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sortTable_data() {
        QTest::addColumn<int>("sortIndex");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("all");
        QTest::newRow("0") << 0 << "ContactManID"
                           << "ContactManID";
        QTest::newRow("1") << 1 << "Name"
                           << "Name";
        QTest::newRow("2") << 2 << "CorpName"
                           << "CorpName";
        // Only index 3 differs: inside a group it orders by name after GroupID, and the full list
        // orders by ContactManID after GroupID.
        QTest::newRow("3") << 3 << "GroupID,Name"
                           << "GroupID,ContactManID";
        QTest::newRow("7") << 7 << "ContactManID"
                           << "ContactManID";
        QTest::newRow("-1") << -1 << "ContactManID"
                            << "ContactManID";
    }
    void sortTable() {
        QFETCH(int, sortIndex);
        QFETCH(QString, group);
        QFETCH(QString, all);
        // The double space before Where comes from the empty filter argument, so the comparison
        // includes it.
        QCOMPARE(GroupContactsStatement(12, false, QString(), sortIndex),
                 QStringLiteral("Select * from ContactManInfo  Where GroupID=12 order by ") + group);
        QCOMPARE(ShowAllStatement(sortIndex), QStringLiteral("Select * from ContactManInfo Order By ") + all);
    }

    // The statement runs against a real table, with the descendants from the walk.
    void groupStatementWithDescendants_data() {
        QTest::addColumn<bool>("displayAll");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("names");
        // Group 5 has children 7 and 8, and 9 is under 7, so the IDs cover the whole subtree;
        // group 6 and its f6 are left out.
        QTest::newRow("subgroups") << true << 5
                                   << "Select * from ContactManInfo  Where GroupID in (5,7,9,8,-1) order by  Name"
                                   << "e5 g7 h8 i9";
        QTest::newRow("no subgroups") << true << 8
                                      << "Select * from ContactManInfo  Where GroupID in (8) order by  Name"
                                      << "h8";
        // With displayAll false the descendants are not collected and the statement filters on the
        // one group.
        QTest::newRow("own group only") << false << 5 << "Select * from ContactManInfo  Where GroupID=5 order by Name"
                                        << "e5";
    }
    void groupStatementWithDescendants() {
        QFETCH(bool, displayAll);
        QFETCH(int, group);
        QFETCH(QString, statement);
        QFETCH(QString, names);
        GroupTestDb t;
        t.addGroups("5:G5:0:1 7:G7:5:1 8:G8:5:2 9:G9:7:1 6:G6:0:2");
        for (const char* row : {"i9", "g7", "h8", "e5", "f6"}) {
            // The digit after the name's letter is the contact's group, so "i9" goes to group 9.
            t.contact(QString::fromLatin1(row), row[1] - '0');
        }
        // The descendant IDs are only looked up when subgroups are shown; otherwise an empty
        // string is passed.
        const QString descendants = displayAll ? CollectDescendantGroupIDs(t.connection(), group) : QString();
        // Sort index 1 orders by Name, which gives the alphabetical names expected.
        const QString sql = GroupContactsStatement(group, displayAll, descendants, 1);
        QCOMPARE(sql, statement);
        QSqlQuery query(sql, t.db());
        QStringList listed;
        while (query.next()) {
            listed << query.value(QStringLiteral("Name")).toString();
        }
        QCOMPARE(listed.join(QLatin1Char(' ')), names);
    }

    void personBirth2_data() {
        QTest::addColumn<QVariant>("birthDay");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << QVariant(QStringLiteral("1980-03-07")) << "03-07";
        // A time after the date is ignored; only month and day are kept as MM-dd.
        QTest::newRow("text with time") << QVariant(QStringLiteral("1980-03-07 00:00:00")) << "03-07";
        QTest::newRow("date") << QVariant(QDate(1999, 12, 31)) << "12-31";
        QTest::newRow("null") << QVariant() << "";
        // A null QString variant gives an empty result, the same as a null variant.
        QTest::newRow("null text") << QVariant(QMetaType(QMetaType::QString)) << "";
    }
    void personBirth2() {
        QFETCH(QVariant, birthDay);
        QFETCH(QString, expected);
        QCOMPARE(PersonBirth2(birthDay), expected);
    }

    void recordNumbersAndRowColours() {
        // -1 gives 1, while 4 is returned unchanged.
        QCOMPARE(RecID(-1), 1);
        QCOMPARE(RecID(4), 4);
        QCOMPARE(RecordCountText(0), QStringLiteral("共0条记录"));
        // rows 2 and 4 of five are painted
        QList<bool> painted;
        for (int row = 0; row < 5; ++row) {
            painted << IsAlternateRow(row);
        }
        // Odd indexes (the second and fourth rows counting from one) get the alternate colour.
        QCOMPARE(painted, (QList<bool>{false, true, false, true, false}));
        QCOMPARE(AlternateRowColor.rgb(), QColor(0xEEEEEE).rgb());
    }

    void layoutFiles_data() {
        QTest::addColumn<bool>("singleList");
        QTest::addColumn<int>("editRight");
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("written");
        QTest::newRow("edit right") << true << 1 << 12 << true;
        // A layout file is named only with the single-list option on, the edit right and a group
        // other than 0; otherwise the result is empty.
        QTest::newRow("no edit right") << true << 0 << 12 << false;
        QTest::newRow("single list off") << false << 1 << 12 << false;
        QTest::newRow("no group") << true << 1 << 0 << false;
    }
    void layoutFiles() {
        QFETCH(bool, singleList);
        QFETCH(int, editRight);
        QFETCH(int, group);
        QFETCH(bool, written);
        const QString cfg = QStringLiteral("/opt/vm/Cfg/");
        QCOMPARE(GroupLayoutToSave(cfg, group, singleList, editRight),
                 written ? cfg + QStringLiteral("List_12_Contact.Ini") : QString());
    }

    void layoutFileToLoad() {
        QTemporaryDir dir;
        const QString cfg = dir.path() + QStringLiteral("/Cfg/");
        // without its own file a group loads the main layout
        QCOMPARE(GroupLayoutToLoad(cfg, 12), cfg + QStringLiteral("Contact.Ini"));
        QVERIFY(QDir().mkpath(cfg));
        QFile own(cfg + QStringLiteral("List_12_Contact.Ini"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        own.close();
        // An empty file is enough: only its existence is checked, and only for its own group, so
        // group 13 still gets Contact.Ini.
        QCOMPARE(GroupLayoutToLoad(cfg, 12), cfg + QStringLiteral("List_12_Contact.Ini"));
        QCOMPARE(GroupLayoutToLoad(cfg, 13), cfg + QStringLiteral("Contact.Ini"));
    }
};

QTEST_MAIN(TestContactList)
#include "TestContactList.moc"
