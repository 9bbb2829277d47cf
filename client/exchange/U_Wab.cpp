/*
 * Reads the entries of an address-book file through a WabSource and stores them as contacts.
 * ReadWabContacts walks the contents table row by row. For each kept row it turns the first three
 * columns and the entry's properties into text with WabValueToText and WabPropertyName, and
 * ApplyProperty folds the named properties into a TWabEntry. Every text is cut to its Capacity in
 * GBK bytes. ImportWabContacts asks for the file and reads the whole list before it touches the
 * contacts. StoreWabEntries then inserts one contact per entry, inside a transaction when the
 * dataset has a connection. The source SystemWabSource returns is never loaded, so through it the
 * import throws before any file is opened.
 */
#include "client/exchange/U_Wab.h"

#include "client/core/U_Common.h"
#include "platform/data/Dataset.h"
#include "platform/data/Field.h"
#include "platform/data/Transaction.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"

#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QTimeZone>

#include <exception>
#include <optional>

namespace client {

namespace {

// Byte limits of the TWabEntry texts, passed to assign; they match the capacities noted beside the
// struct's fields.
enum Capacity {
    DisplayNameBytes = 30,
    EmailBytes = 80,
    BirthdayBytes = 10,
    HomePageBytes = 100,
    OrgNameBytes = 100,
    PhoneBytes = 20,
    StreetBytes = 100,
    PostalCodeBytes = 6,
    NotesBytes = 200,
};

// Published property identifiers by name; 0x800A, the address book's own, is deliberately absent.
const QHash<quint16, QString>& PropertyNames() {
    // Keyed by the identifier alone, the upper 16 bits of a tag, so a property is found whatever
    // its type.
    static const QHash<quint16, QString> names = {
        {0x0FFE, QStringLiteral("OBJECT_TYPE")},
        {0x0FFF, QStringLiteral("ENTRYID")},
        {0x3001, QStringLiteral("DISPLAY_NAME")},
        {0x3002, QStringLiteral("ADDRTYPE")},
        {0x3003, QStringLiteral("EMAIL_ADDRESS")},
        {0x3004, QStringLiteral("COMMENT")},
        {0x3A06, QStringLiteral("GIVEN_NAME")},
        {0x3A08, QStringLiteral("BUSINESS_TELEPHONE_NUMBER")},
        {0x3A09, QStringLiteral("HOME_TELEPHONE_NUMBER")},
        {0x3A11, QStringLiteral("SURNAME")},
        {0x3A16, QStringLiteral("COMPANY_NAME")},
        {0x3A17, QStringLiteral("TITLE")},
        {0x3A18, QStringLiteral("DEPARTMENT_NAME")},
        {0x3A19, QStringLiteral("OFFICE_LOCATION")},
        {0x3A1C, QStringLiteral("MOBILE_TELEPHONE_NUMBER")},
        {0x3A21, QStringLiteral("PAGER_TELEPHONE_NUMBER")},
        {0x3A24, QStringLiteral("BUSINESS_FAX_NUMBER")},
        {0x3A25, QStringLiteral("HOME_FAX_NUMBER")},
        {0x3A26, QStringLiteral("COUNTRY")},
        {0x3A27, QStringLiteral("LOCALITY")},
        {0x3A28, QStringLiteral("STATE_OR_PROVINCE")},
        {0x3A29, QStringLiteral("STREET_ADDRESS")},
        {0x3A2A, QStringLiteral("POSTAL_CODE")},
        {0x3A42, QStringLiteral("BIRTHDAY")},
        {0x3A44, QStringLiteral("MIDDLE_NAME")},
        {0x3A4D, QStringLiteral("GENDER")},
        {0x3A4F, QStringLiteral("NICKNAME")},
        {0x3A50, QStringLiteral("PERSONAL_HOME_PAGE")},
        {0x3A51, QStringLiteral("BUSINESS_HOME_PAGE")},
        {0x3A56, QStringLiteral("CONTACT_EMAIL_ADDRESSES")},
        {0x3A59, QStringLiteral("HOME_ADDRESS_CITY")},
        {0x3A5A, QStringLiteral("HOME_ADDRESS_COUNTRY")},
        {0x3A5B, QStringLiteral("HOME_ADDRESS_POSTAL_CODE")},
        {0x3A5C, QStringLiteral("HOME_ADDRESS_STATE_OR_PROVINCE")},
        {0x3A5D, QStringLiteral("HOME_ADDRESS_STREET")},
    };
    return names;
}

// Every text of an entry goes through here, so each stays within its capacity in GBK bytes, as
// TWabEntry requires.
void assign(QString& field, const QString& text, int capacity) {
    field = vm::leftGbk(text, capacity);
}

// Ticks of 100 ns from 1601-01-01 to 1970-01-01.
constexpr qint64 FileTimeEpochOffset = 116444736000000000LL;

// Integer division drops the sub-millisecond part. For example, ticks equal to FileTimeEpochOffset
// give 0 ms, which is 1970-01-01 00:00:00 UTC, then shown in local time.
QString FileTimeText(qint64 ticks) {
    const qint64 msecs = (ticks - FileTimeEpochOffset) / 10000;
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc()).toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Every method reports "nothing". loaded() is false, so ImportWabFile throws before open() is ever
// reached.
class UnavailableWabSource : public WabSource {
public:
    bool loaded() const override { return false; }
    void open(const QString&) override { throw WabError(QStringLiteral("Error loading WAB API")); }
    std::optional<QList<WabValue>> nextRow() override { return std::nullopt; }
    QList<WabValue> properties(const QByteArray&) override { return {}; }
};

// The checks are independent ifs, so properties arrive in the library's order and a later one can
// replace an earlier value. BUSINESS_TELEPHONE_NUMBER and the unnamed "[800A]" both write
// BusinessPhone, and whichever comes last wins.
void ApplyProperty(TWabEntry& entry, const QString& name, const QString& text) {
    if (name == QLatin1String("MOBILE_TELEPHONE_NUMBER"))
        assign(entry.MobileNumber, text, PhoneBytes);
    if (name == QLatin1String("COMPANY_NAME"))
        assign(entry.OrgName, text, OrgNameBytes);
    if (name == QLatin1String("BIRTHDAY"))
        assign(entry.BirthdayText, text, BirthdayBytes);
    if (name == QLatin1String("HOME_ADDRESS_STREET"))
        assign(entry.HomeStreet, text, StreetBytes);
    if (name == QLatin1String("BUSINESS_TELEPHONE_NUMBER"))
        assign(entry.BusinessPhone, text, PhoneBytes);
    if (name == QLatin1String("[800A]"))
        assign(entry.BusinessPhone, text, PhoneBytes);
    if (name == QLatin1String("BUSINESS_FAX_NUMBER"))
        assign(entry.BusinessFaxNumber, text, PhoneBytes);
    if (name == QLatin1String("POSTAL_CODE"))
        assign(entry.PostalCode, text, PostalCodeBytes);
    if (name == QLatin1String("HOME_TELEPHONE_NUMBER"))
        assign(entry.HomePhone, text, PhoneBytes);
    if (name == QLatin1String("HOME_FAX_NUMBER"))
        assign(entry.HomeFaxNumber, text, PhoneBytes);
    // An empty text leaves Gender at 0, which StoreWabEntries maps to no Sex value.
    if (name == QLatin1String("GENDER") && !text.isEmpty())
        entry.Gender = text.toInt();
    // The result depends on order. A pager seen before the mobile number fills MobileNumber, and a
    // later MOBILE_TELEPHONE_NUMBER then replaces it unconditionally. Seen after, it is appended
    // to Notes, and the whole Notes is cut back to 200 bytes.
    if (name == QLatin1String("PAGER_TELEPHONE_NUMBER")) {
        if (entry.MobileNumber.isEmpty())
            assign(entry.MobileNumber, text, PhoneBytes);
        else
            assign(entry.Notes, entry.Notes + QStringLiteral("传呼机:") + text, NotesBytes);
    }
    // Fills the first empty one of BusinessPhone and BusinessPhone2; when both already hold text
    // the value is dropped.
    if (name == QLatin1String("OFFICE_LOCATION")) {
        if (entry.BusinessPhone.isEmpty())
            assign(entry.BusinessPhone, text, PhoneBytes);
        else if (entry.BusinessPhone2.isEmpty())
            assign(entry.BusinessPhone2, text, PhoneBytes);
    }
}

void SetText(vm::Dataset& contacts, const char* field, const QString& text) {
    contacts.fieldByName(QString::fromLatin1(field))->setValue(text);
}

// Each entry as a new contact inserted at the list's current row.
void StoreWabEntries(const TAddList& entries, const QVariant& groupId, vm::Dataset& contacts) {
    for (const TWabEntry& entry : entries) {
        // The row is inserted before any field is set, so a failure below leaves a half-filled row
        // that the catch cancels before the error goes on.
        contacts.insert();
        try {
            contacts.fieldByName(QStringLiteral("GroupID"))->setValue(groupId);
            SetText(contacts, "Name", entry.DisplayName);
            SetText(contacts, "PY", GetPinyinInitials(entry.DisplayName));
            SetText(contacts, "Email", entry.EmailAddress);
            SetText(contacts, "Url", entry.HomePage);
            SetText(contacts, "MobilePhone", entry.MobileNumber);
            SetText(contacts, "CorpName", entry.OrgName);
            // A birthday text that does not parse leaves BirthDay as the insert left it rather
            // than failing the row.
            const QDate birthday = vm::DateFormats::parseDate(entry.BirthdayText);
            if (birthday.isValid())
                contacts.fieldByName(QStringLiteral("BirthDay"))->setValue(birthday);
            SetText(contacts, "Address", entry.HomeStreet);
            SetText(contacts, "CorpPhone", entry.BusinessPhone);
            SetText(contacts, "CorpPhone2", entry.BusinessPhone2);
            SetText(contacts, "FaxNum", entry.BusinessFaxNumber);
            SetText(contacts, "ZipCode", entry.PostalCode);
            SetText(contacts, "PersonPhone", entry.HomePhone);
            SetText(contacts, "PersonPhone2", entry.HomeFaxNumber);
            // The library's gender: 1 female, 2 male.
            if (entry.Gender == 2)
                contacts.fieldByName(QStringLiteral("Sex"))->setValue(1);
            else if (entry.Gender == 1)
                contacts.fieldByName(QStringLiteral("Sex"))->setValue(2);
            SetText(contacts, "Remark", entry.Notes);
            contacts.post();
        } catch (...) {
            // Cancelling discards only the current unposted row. Rows posted in earlier iterations
            // stay, and the rethrow ends the loop.
            contacts.cancel();
            throw;
        }
    }
}

} // namespace

// Whatever it is asked, this source stays unloaded, so a real import through it always ends in
// WabError.
std::unique_ptr<WabSource> SystemWabSource() {
    return std::make_unique<UnavailableWabSource>();
}

// The identifier is the upper 16 bits. Tag 0x3001001E gives 0x3001 and so "DISPLAY_NAME"; tag
// 0x800A001E is not in the table and gives "[800A]", upper-case hex without leading zeros.
QString WabPropertyName(quint32 tag) {
    const quint16 id = quint16(tag >> 16);
    const auto found = PropertyNames().constFind(id);
    if (found != PropertyNames().constEnd())
        return *found;
    return QStringLiteral("[%1]").arg(QString::number(id, 16).toUpper());
}

QString WabValueToText(const WabValue& value) {
    // The type is the lower 16 bits of the tag; the cases follow the value kinds listed with
    // WabValue.
    const quint16 type = quint16(value.tag & 0xFFFF);
    switch (type) {
    case 2:
        // Narrowing casts keep only the type's width: type 2 is read as a signed 16-bit number,
        // type 3 as signed 32-bit, and type 11 as unsigned 16-bit.
        return QString::number(qint16(value.value.toInt()));
    case 3:
        return QString::number(qint32(value.value.toLongLong()));
    case 4:
    case 5:
        return QString::number(value.value.toDouble(), 'g', 15);
    case 10:
        // Type 10 carries no value and becomes an empty text, which ApplyProperty and assign treat
        // as nothing.
        return QString();
    case 11:
        return QString::number(quint16(value.value.toUInt()));
    case 30:
        return value.value.toString();
    case 64:
        return FileTimeText(value.value.toLongLong());
    case 258: {
        const QByteArray bytes = value.value.toByteArray();
        // Only a four-byte value also shows its content: the bytes read as one 32-bit word in host
        // byte order, printed as eight hex digits with leading zeros.
        if (bytes.size() == 4) {
            quint32 first = 0;
            memcpy(&first, bytes.constData(), 4);
            return QStringLiteral("[Binary - Size: %1 bytes] (%2)")
                .arg(bytes.size())
                .arg(QString::number(first, 16).rightJustified(8, QLatin1Char('0')));
        }
        return QStringLiteral("[Binary - Size: %1 bytes]").arg(bytes.size());
    }
    default:
        // The type is printed in lower-case hex, so type 0x101 gives "[Unknown type 101]".
        return QStringLiteral("[Unknown type %1]").arg(QString::number(type, 16));
    }
}

TAddList ReadWabContacts(WabSource& source) {
    TAddList list;
    while (const std::optional<QList<WabValue>> row = source.nextRow()) {
        // Columns 0 to 4 are read by index below, so a shorter row ends the whole read with
        // WabError instead of indexing past its end.
        if (row->size() < 5)
            throw WabError(QStringLiteral("the contents table gave a row of %1 columns").arg(row->size()));
        const int objectType = row->at(4).value.toInt();
        // Rows of any other object type are skipped without error and produce no entry.
        if (objectType != 6 && objectType != 8)
            continue;
        TWabEntry entry;
        assign(entry.DisplayName, WabValueToText(row->at(0)), DisplayNameBytes);
        assign(entry.EmailAddress, WabValueToText(row->at(1)), EmailBytes);
        assign(entry.HomePage, WabValueToText(row->at(2)), HomePageBytes);
        // Column 3 carries the entry id. Each property is named and converted before ApplyProperty
        // picks out the ones it knows, and unknown names are ignored there.
        for (const WabValue& property : source.properties(row->at(3).value.toByteArray()))
            ApplyProperty(entry, WabPropertyName(property.tag), WabValueToText(property));
        list.append(entry);
    }
    return list;
}

TAddList ImportWabFile(WabSource& source, const QString& fileName) {
    // Checked before open, so an unloaded library fails the same way whatever file was chosen.
    if (!source.loaded())
        throw WabError(QStringLiteral("Error loading WAB API"));
    source.open(fileName);
    return ReadWabContacts(source);
}

void ImportWabContacts(QWidget* owner, WabSource& source, vm::Dataset& groups, vm::Dataset& contacts) {
    // The group check comes before the file dialog, so nothing is asked or read without a group to
    // put the contacts in.
    if (groups.isEmpty()) {
        vm::Dialogs::information(owner, QStringLiteral("请先添加分组！"));
        return;
    }
    const QString fileName = vm::Dialogs::getOpenFileName(owner, QStringLiteral("打开"), QString(),
                                                          QStringLiteral("Outlook地址本文件(*.wab)"));
    if (fileName.isEmpty())
        return;
    // The whole file is read here, before the contacts change at all. A read error throws with the
    // list and its grid untouched.
    const TAddList entries = ImportWabFile(source, fileName);
    // Read once, so every entry goes to the group at the current row of groups.
    const QVariant groupId = groups.fieldByName(QStringLiteral("GroupID"))->value();
    // The list's grid is brought up to date once, and the rows are written in one transaction; the rows stored
    // before a failing one stay.
    contacts.disableControls();
    // The guard re-enables the controls on every way out, including the rethrows below.
    const auto enable = qScopeGuard([&contacts] { contacts.enableControls(); });
    std::optional<vm::Transaction> transaction;
    if (contacts.connection())
        transaction.emplace(*contacts.connection());
    // A storing error is held rather than thrown, so the commit still runs and keeps the rows
    // posted before the failing one.
    std::exception_ptr failure;
    try {
        StoreWabEntries(entries, groupId, contacts);
    } catch (...) {
        failure = std::current_exception();
    }
    if (transaction) {
        try {
            transaction->commit();
        } catch (...) {
            // After some statement errors SQLite has rolled back on its own and the commit only says there is no
            // transaction: the statement's error is the one the user needs.
            if (!failure)
                failure = std::current_exception();
            // Rolled back before the list is read again, so that it shows none of the import.
            transaction.reset();
            try {
                // Rethrown only to catch it as std::exception for reloadAfterFailure, which reads
                // the list again and gives the error to throw.
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                throw vm::reloadAfterFailure(contacts, e);
            }
        }
    }
    // Reached when the commit succeeded or there was no transaction. The storing error is reported
    // only now, after the earlier rows are kept.
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace client
