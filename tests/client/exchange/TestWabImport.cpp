/*
 * Tests the WAB address-book import against an in-memory source. FakeWabSource hands out one row
 * per entry with name, email, an id and an object type, then serves each entry's property list by
 * the id it gave out. Single-entry helpers check how tags are named, how values become text and
 * how properties fill a TWabEntry. ImportTarget gives a SQLite-backed group and contact dataset
 * for the storing tests. Those tests push a file name for the scripted file dialog before each
 * ImportWabContacts call, then compare the database, the dataset and a model over it, including
 * after refused inserts and a commit blocked by another connection's lock.
 */
#include "client/core/U_Common.h"
#include "client/exchange/U_Wab.h"
#include "platform/data/Connection.h"
#include "platform/data/Dataset.h"
#include "platform/data/DatasetModel.h"
#include "platform/data/DbFailure.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/AppFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <ctime>

using namespace client;

namespace {

// Property identifiers the tests use.
enum : quint16 {
    Mobile = 0x3A1C,
    Company = 0x3A16,
    Birthday = 0x3A42,
    Street = 0x3A5D,
    BusinessPhone = 0x3A08,
    OwnPhone = 0x800A,
    BusinessFax = 0x3A24,
    Postal = 0x3A2A,
    HomePhone = 0x3A09,
    HomeFax = 0x3A25,
    Gender = 0x3A4D,
    Pager = 0x3A21,
    Office = 0x3A19,
};

// Puts the identifier in the high 16 bits and the type in the low 16; type 30 is the one
// WabValueToText prints as a string, so text(Mobile, ...) gives 0x3A1C001E, the tag in the mobile
// row of propertyNames.
WabValue text(quint16 id, const QString& value) {
    return {quint32(id) << 16 | 30, value};
}

// Type 3 prints as a 32-bit integer; number(Gender, 2) gives tag 0x3A4D0003.
WabValue number(quint16 id, int value) {
    return {quint32(id) << 16 | 3, value};
}

// File time of a UTC moment.
WabValue time(quint16 id, const QDateTime& utc) {
    // Milliseconds times 10000 give 100-nanosecond ticks, shifted by a fixed offset; type 64 is
    // the type carried by the birthday row of propertyNames (0x3A420040).
    return {quint32(id) << 16 | 64, (utc.toMSecsSinceEpoch() * 10000) + 116444736000000000LL};
}

// One address-book entry; as objectTypes shows, the import keeps object types 6 and 8 and drops 3,
// and properties is what properties() returns for the entry.
struct FakeEntry {
    QString name;
    QString email;
    int objectType = 6;
    QList<WabValue> properties;
};

class FakeWabSource : public WabSource {
public:
    explicit FakeWabSource(QList<FakeEntry> entries, bool isLoaded = true)
        : m_entries(std::move(entries)), m_loaded(isLoaded) {}
    bool loaded() const override { return m_loaded; }
    // Records the path the import passed and rewinds, so one source can be imported several times,
    // as storedAsContacts does.
    void open(const QString& fileName) override {
        opened = fileName;
        m_next = 0;
    }
    // Returns std::nullopt once every entry has been handed out. Each row's binary id is the
    // entry's index as decimal text, "1" for the second entry, which properties() turns back into
    // an index.
    std::optional<QList<WabValue>> nextRow() override {
        if (m_next >= m_entries.size())
            return std::nullopt;
        const FakeEntry& e = m_entries[m_next];
        const QByteArray id = QByteArray::number(m_next++);
        return QList<WabValue>{text(0x3001, e.name),
                               text(0x3003, e.email),
                               text(0x3A50, QString()),
                               {0x0FFF0102, id},
                               number(0x0FFE, e.objectType)};
    }
    // Throws only for the entry whose id equals failOn; the default "none" never equals a decimal
    // index, so nothing fails until a test sets it.
    QList<WabValue> properties(const QByteArray& entryId) override {
        if (failOn == entryId)
            throw WabError(QStringLiteral("MAPI_E_CORRUPT_DATA"));
        return m_entries[entryId.toInt()].properties;
    }
    // Stays empty until open() is called, which lets a test show the source was never opened.
    QString opened;
    QByteArray failOn = "none";

private:
    QList<FakeEntry> m_entries;
    bool m_loaded;
    int m_next = 0;
};

// Imports a one-entry source and returns its entry; list.value(0) yields a default TWabEntry if
// the import kept nothing.
TWabEntry readOne(const QList<WabValue>& properties, const QString& name = QStringLiteral("张三")) {
    FakeWabSource source({{name, QStringLiteral("z@example.com"), 6, properties}});
    const TAddList list = ImportWabFile(source, QStringLiteral("a.wab"));
    return list.value(0);
}

// A database with the group 同事, and the group list and its contacts the import stores through.
struct ImportTarget {
    // The group is inserted before the datasets open, so groups holds it; contacts reads GroupID
    // 1, the id the expected dumps show imported rows stored under.
    ImportTarget() {
        QVERIFY2(fx.isValid(), qPrintable(fx.error()));
        QVERIFY(fx.exec(QStringLiteral("insert into ContactGroup (GroupName, ParentGroupID) values ('同事', 0)")));
        connection.setConnectionString(fx.connectionString());
        connection.open();
        groups.setConnection(&connection);
        groups.setSql(QStringLiteral("Select * from ContactGroup"));
        groups.open();
        contacts.setConnection(&connection);
        contacts.setSql(QStringLiteral("Select * from ContactManInfo Where GroupID=1"));
        contacts.open();
    }
    vm::test::AppFixture fx;
    vm::Connection connection;
    vm::Dataset groups;
    vm::Dataset contacts;
};

// The names the list holds, sorted, as one text.
QString listedNames(const vm::Dataset& contacts) {
    // Reads the dataset's buffered rows rather than the database, so comparing the result with an
    // SQL dump shows whether the dataset matches what was committed; the sort and the '|' join
    // match the ordered group_concat used there.
    const int name = contacts.fieldByName(QStringLiteral("Name"))->index();
    QStringList names;
    for (int row = 0; row < contacts.recordCount(); ++row)
        names << contacts.valueAt(row, name).toString();
    names.sort();
    return names.join(QLatin1Char('|'));
}

} // namespace

class TestWabImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vm::Dialogs::setScripted(true); }

    void propertyNames_data() {
        QTest::addColumn<quint32>("tag");
        QTest::addColumn<QString>("name");
        QTest::newRow("mobile") << quint32(0x3A1C001E) << "MOBILE_TELEPHONE_NUMBER";
        // The name depends only on the identifier: the mobile identifier with type 3 still names
        // MOBILE_TELEPHONE_NUMBER.
        QTest::newRow("by identifier, any type") << quint32(0x3A1C0003) << "MOBILE_TELEPHONE_NUMBER";
        QTest::newRow("office phone") << quint32(0x3A08001E) << "BUSINESS_TELEPHONE_NUMBER";
        QTest::newRow("pager") << quint32(0x3A21001E) << "PAGER_TELEPHONE_NUMBER";
        QTest::newRow("gender") << quint32(0x3A4D0002) << "GENDER";
        QTest::newRow("birthday") << quint32(0x3A420040) << "BIRTHDAY";
        // Identifiers without a name, the book's own 0x800A among them, print as four upper-case
        // hex digits in brackets.
        QTest::newRow("the book's own") << quint32(0x800A001E) << "[800A]";
        QTest::newRow("unknown") << quint32(0x1234001E) << "[1234]";
    }
    void propertyNames() {
        QFETCH(quint32, tag);
        QFETCH(QString, name);
        QCOMPARE(WabPropertyName(tag), name);
    }

    void valueTexts_data() {
        QTest::addColumn<quint32>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("16-bit") << 2u << QVariant(-7) << "-7";
        QTest::newRow("32-bit") << 3u << QVariant(123456) << "123456";
        QTest::newRow("float") << 4u << QVariant(1.5) << "1.5";
        QTest::newRow("double") << 5u << QVariant(0.1) << "0.1";
        // An error value prints as empty text.
        QTest::newRow("error") << 10u << QVariant(5) << "";
        QTest::newRow("boolean") << 11u << QVariant(1) << "1";
        QTest::newRow("string") << 30u << QVariant(QStringLiteral("北京")) << "北京";
        // A 4-byte binary also shows its bytes in reverse order as hex, 01 02 03 04 giving
        // 04030201; any other size shows only the size.
        QTest::newRow("4 bytes") << 258u << QVariant(QByteArray("\x01\x02\x03\x04", 4))
                                 << "[Binary - Size: 4 bytes] (04030201)";
        QTest::newRow("other bytes") << 258u << QVariant(QByteArray(16, 'x')) << "[Binary - Size: 16 bytes]";
        // The unknown type is printed in hex: 0x48 gives 48.
        QTest::newRow("unknown type") << 0x48u << QVariant(1) << "[Unknown type 48]";
    }
    void valueTexts() {
        QFETCH(quint32, type);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // The identifier is fixed at 0x3A40, so only the type chooses the formatting.
        QCOMPARE(WabValueToText({0x3A400000u | type, value}), text);
    }

    // A later property overwrites; pager and office location look at the fields as they stand at that moment.
    void propertyOrder_data() {
        QTest::addColumn<QList<WabValue>>("properties");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("corpPhone");
        QTest::addColumn<QString>("corpPhone2");
        // The pager fills the mobile number while that is still empty.
        QTest::newRow("pager alone") << QList<WabValue>{text(Pager, "9001")} << "9001"
                                     << ""
                                     << ""
                                     << "";
        // With a mobile already set, the pager goes to the notes behind the 传呼机: prefix.
        QTest::newRow("pager after mobile") << QList<WabValue>{text(Mobile, "139"), text(Pager, "9001")} << "139"
                                            << "传呼机:9001"
                                            << ""
                                            << "";
        // A later mobile overwrites the pager's number, and nothing reaches the notes.
        QTest::newRow("pager before mobile") << QList<WabValue>{text(Pager, "9001"), text(Mobile, "139")} << "139"
                                             << ""
                                             << ""
                                             << "";
        QTest::newRow("office alone") << QList<WabValue>{text(Office, "A座3楼")} << ""
                                      << ""
                                      << "A座3楼"
                                      << "";
        // Office location goes to the business phone while that is empty, otherwise to the second
        // business phone; written first, it is then overwritten by the phone.
        QTest::newRow("office after phone") << QList<WabValue>{text(BusinessPhone, "010-1"), text(Office, "A座")} << ""
                                            << ""
                                            << "010-1"
                                            << "A座";
        QTest::newRow("office before phone") << QList<WabValue>{text(Office, "A座"), text(BusinessPhone, "010-1")} << ""
                                             << ""
                                             << "010-1"
                                             << "";
        // Whichever of the two phone properties comes last holds the business phone.
        QTest::newRow("the book's own phone wins when later")
            << QList<WabValue>{text(BusinessPhone, "010-1"), text(OwnPhone, "010-2")} << ""
            << ""
            << "010-2"
            << "";
    }
    void propertyOrder() {
        QFETCH(QList<WabValue>, properties);
        const TWabEntry entry = readOne(properties);
        QTEST(entry.MobileNumber, "mobile");
        QTEST(entry.Notes, "notes");
        QTEST(entry.BusinessPhone, "corpPhone");
        QTEST(entry.BusinessPhone2, "corpPhone2");
    }

    void textsCutOnCharacters() {
        // Sixteen two-byte characters are 32 bytes, so the display name keeps 15; the postal code
        // 1000831 keeps its first 6 characters.
        const TWabEntry cut = readOne({text(Postal, "1000831")}, QString(16, QChar(0x5F20)));
        QCOMPARE(cut.DisplayName, QString(15, QChar(0x5F20))); // 30 bytes
        // After the one-byte 'a', a fifteenth two-byte character would reach 31 bytes, so the cut
        // stops at 14.
        const TWabEntry odd = readOne({}, QStringLiteral("a") + QString(16, QChar(0x5F20)));
        QCOMPARE(odd.DisplayName, QStringLiteral("a") + QString(14, QChar(0x5F20))); // 29 bytes, no half character
        QCOMPARE(cut.PostalCode, QStringLiteral("100083"));
    }

    void birthdayInLocalTime_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("day");
        // Midnight UTC on 15 June 1990 is 08:00 the same day in Beijing but 20:00 on the 14th in
        // New York, so the stored day follows the local zone.
        QTest::newRow("Beijing") << QByteArray("Asia/Shanghai") << "1990-06-15";
        QTest::newRow("New York") << QByteArray("America/New_York") << "1990-06-14";
    }
    void birthdayInLocalTime() {
        QFETCH(QByteArray, zone);
        // TZ is restored and tzset called again before the comparison, so a failing QTEST does not
        // leave later tests in the changed zone.
        const QByteArray old = qgetenv("TZ");
        qputenv("TZ", zone);
        // tzset makes the C library's local-time functions reread TZ; without it the new zone
        // might not take effect.
        tzset();
        const TWabEntry entry = readOne({time(Birthday, QDateTime(QDate(1990, 6, 15), QTime(0, 0), Qt::UTC))});
        qputenv("TZ", old);
        tzset();
        QTEST(entry.BirthdayText, "day");
    }

    // Object type 3 is dropped while 6 and 8 are kept in source order, and open() receives the
    // path unchanged.
    void objectTypes() {
        FakeWabSource source({{QStringLiteral("用户"), {}, 6, {}},
                              {QStringLiteral("容器"), {}, 3, {}},
                              {QStringLiteral("通讯组"), {}, 8, {}}});
        const TAddList list = ImportWabFile(source, QStringLiteral("/tmp/x.wab"));
        QCOMPARE(source.opened, QStringLiteral("/tmp/x.wab"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].DisplayName, QStringLiteral("用户"));
        QCOMPARE(list[1].DisplayName, QStringLiteral("通讯组"));
    }

    void storedAsContacts() {
        ImportTarget t;
        QWidget owner;

        const QList<FakeEntry> entries = {
            {QStringLiteral("张三"),
             QStringLiteral("zs@example.com"),
             6,
             {text(Mobile, "13900000000"), text(Company, "长城公司"), text(HomePhone, "010-6"), number(Gender, 2),
              time(Birthday, QDateTime(QDate(1980, 1, 2), QTime(12, 0), Qt::UTC))}},
            {QStringLiteral("Li Si"), {}, 6, {number(Gender, 1), text(HomeFax, "010-7")}},
            {QStringLiteral("王五"), {}, 8, {number(Gender, 0)}},
        };
        FakeWabSource source(entries);
        // Queues the path the scripted file dialog hands the import; one is pushed before each
        // import expected to ask for a file.
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        // A list on the contacts hears of the stored rows once, not row by row.
        vm::DatasetModel list(&t.contacts);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        ImportWabContacts(&owner, source, t.groups, t.contacts);
        // No rowsInserted and a single modelReset: the model is rebuilt once after all three rows
        // are stored.
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(list.rowCount(), 3);
        // In the expected dump PY holds initials for the Chinese names and the name itself for the
        // Latin one; gender 2 stores Sex 1, gender 1 stores 2 and 0 stores null; the noon UTC
        // birthday becomes the date at midnight; home phone and home fax go to PersonPhone and
        // PersonPhone2; the type-8 entry is stored too.
        QCOMPARE(t.fx.dump(QStringLiteral("select GroupID, Name, PY, Email, MobilePhone, CorpName, PersonPhone, "
                                          "PersonPhone2, Sex, BirthDay from ContactManInfo order by ContactManID")),
                 QStringLiteral("1:张三:ZS:zs@example.com:13900000000:长城公司:010-6::1:1980-01-02 00:00:00|"
                                "1:Li Si:Li Si:::::010-7:2:<null>|"
                                "1:王五:WW::::::<null>:<null>"));

        // The same file again stores every entry again.
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        // Nothing checks for duplicates: the second run adds three more rows, giving 6.
        ImportWabContacts(&owner, source, t.groups, t.contacts);
        QCOMPARE(t.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("6"));

        // A source that fails while reading stores nothing.
        FakeWabSource failing(entries);
        // properties() throws for the second entry; the count stays 6, so the first entry, read
        // before the failure, is not stored either.
        failing.failOn = "1";
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        QVERIFY_THROWS_EXCEPTION(WabError, ImportWabContacts(&owner, failing, t.groups, t.contacts));
        QCOMPARE(t.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("6"));

        // Linux has no library to read the files.
        const std::unique_ptr<WabSource> system = SystemWabSource();
        // Here the system source reports no library, and the import throws the WabError text below
        // and stores nothing.
        QVERIFY(!system->loaded());
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        try {
            ImportWabContacts(&owner, *system, t.groups, t.contacts);
            QFAIL("the import went on without the library");
        } catch (const WabError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Error loading WAB API"));
        }
        QCOMPARE(t.fx.dump(QStringLiteral("select count(*) from ContactManInfo")), QStringLiteral("6"));

        // Without a group nothing is read.
        t.groups.close();
        // GroupID -5 matches no group, so groups opens empty.
        t.groups.setSql(QStringLiteral("Select * from ContactGroup Where GroupID=-5"));
        t.groups.open();
        // Clearing the recorded dialogs lets the test count only this call's message.
        vm::Dialogs::clearShown();
        FakeWabSource unread(entries);
        // With no group the import shows one message and returns before opening the source, so
        // opened stays empty.
        ImportWabContacts(&owner, unread, t.groups, t.contacts);
        QCOMPARE(unread.opened, QString());
        QCOMPARE(vm::Dialogs::shown().size(), 1);
        QCOMPARE(vm::Dialogs::shown().first().text, QStringLiteral("请先添加分组！"));
    }

    // The database refusing one entry ends the import there; the entries stored before it stay.
    void storingErrorKeepsEarlierRows() {
        ImportTarget t;
        // The trigger refuses only the insert of 坏; the insert of 好一 before it in the same import
        // stays.
        QVERIFY(t.fx.exec(QStringLiteral("create trigger refuse before insert on ContactManInfo when new.Name = '坏' "
                                         "begin select raise(abort, 'refused'); end")));
        QWidget owner;
        FakeWabSource source({{QStringLiteral("好一"), {}, 6, {}},
                              {QStringLiteral("坏"), {}, 6, {}},
                              {QStringLiteral("好二"), {}, 6, {}}});
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        // The import throws at 坏, so 好二 is never stored, and the contacts dataset is back in
        // Browse rather than left mid-insert.
        QVERIFY_THROWS_EXCEPTION(std::exception, ImportWabContacts(&owner, source, t.groups, t.contacts));
        QCOMPARE(t.fx.dump(QStringLiteral("select Name from ContactManInfo")), QStringLiteral("好一"));
        QCOMPARE(t.contacts.state(), vm::Dataset::State::Browse);
    }

    // Whatever failed, the list ends as the database is and the first error is the one reported.
    void failureLeavesListAsDatabase_data() {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("readerHoldsLock");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("reported");
        // abort undoes only the refused statement, so 好一 is committed beside the old row.
        QTest::newRow("statement refused, earlier rows committed") << "abort" << false << "好一|老"
                                                                   << "refused";
        // rollback undoes the whole transaction, leaving only the row present before the import.
        QTest::newRow("statement rolled the transaction back") << "rollback" << false << "老"
                                                               << "refused";
        // With no trigger all three inserts succeed but the commit fails as busy; nothing is
        // stored and the busy text is reported.
        QTest::newRow("commit refused by a reader's lock")
            << "" << true << "老" << vm::plainDbFailureText(vm::DbFailure::Busy);
        // Both the statement and the commit fail; the trigger's text, the first error, is the one
        // reported.
        QTest::newRow("statement refused, then the commit") << "abort" << true << "老"
                                                            << "refused";
    }
    void failureLeavesListAsDatabase() {
        QFETCH(QString, refusal);
        QFETCH(bool, readerHoldsLock);
        QFETCH(QString, stored);
        QFETCH(QString, reported);
        ImportTarget t;
        // The old row is added and contacts reopened so the dataset holds it before the import
        // starts.
        QVERIFY(t.fx.exec(QStringLiteral("insert into ContactManInfo (GroupID, Name) values (1, '老')")));
        t.contacts.close();
        t.contacts.open();
        if (!refusal.isEmpty())
            QVERIFY(t.fx.exec(QStringLiteral("create trigger refuse before insert on ContactManInfo when new.Name = "
                                             "'坏' begin select raise(%1, 'refused'); end")
                                  .arg(refusal)));
        // The fixture's connection reads in an open transaction: its shared lock keeps any commit from finishing.
        if (readerHoldsLock) {
            // begin without a commit keeps the fixture connection's transaction, and its read
            // lock, open.
            QVERIFY(t.fx.exec(QStringLiteral("begin; select count(*) from ContactManInfo")));
            // A zero busy timeout makes the import's connection fail at once on the lock instead
            // of waiting.
            t.connection.execute(QStringLiteral("PRAGMA busy_timeout = 0"));
        }
        vm::DatasetModel list(&t.contacts);
        QWidget owner;
        FakeWabSource source({{QStringLiteral("好一"), {}, 6, {}},
                              {refusal.isEmpty() ? QStringLiteral("好二") : QStringLiteral("坏"), {}, 6, {}},
                              {QStringLiteral("好三"), {}, 6, {}}});
        vm::Dialogs::pushFile(QStringLiteral("/data/book.wab"));
        QString text;
        try {
            ImportWabContacts(&owner, source, t.groups, t.contacts);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        }
        // The reader's transaction is ended before any comparison, so a failing QCOMPARE does not
        // leave the lock held.
        if (readerHoldsLock)
            QVERIFY(t.fx.exec(QStringLiteral("rollback")));
        QCOMPARE(text, reported);
        QCOMPARE(t.fx.dump(QStringLiteral("select group_concat(Name, '|') from (select Name from ContactManInfo "
                                          "order by Name)")),
                 stored);
        // The dataset and the model over it must match the committed rows, not the rows the import
        // tried to add.
        QCOMPARE(listedNames(t.contacts), stored);
        QCOMPARE(list.rowCount(), t.contacts.recordCount());
        QCOMPARE(t.contacts.state(), vm::Dataset::State::Browse);
    }
};

QTEST_MAIN(TestWabImport)
#include "TestWabImport.moc"
