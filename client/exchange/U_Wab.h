#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

class QWidget;

namespace vm {
class Dataset;
}

namespace client {

// One entry of an address book as the import reads it. Texts hold at most their capacity in GBK bytes.
struct TWabEntry {
    QString DisplayName;  // 30
    QString EmailAddress; // 80
    qint32 Gender = 0;
    QString BirthdayText;      // 10
    QString HomePage;          // 100
    QString OrgName;           // 100
    QString BusinessPhone;     // 20
    QString BusinessPhone2;    // 20
    QString HomeStreet;        // 100
    QString MobileNumber;      // 20
    QString BusinessFaxNumber; // 20
    QString PostalCode;        // 6
    QString HomePhone;         // 20
    QString HomeFaxNumber;     // 20
    QString Notes;             // 200
};

using TAddList = QList<TWabEntry>;

// A property of an address-book entry: its tag (identifier in the upper 16 bits, type in the lower) and value.
// Values by type: 2, 3, 11 integers; 4, 5 doubles; 30 a string; 64 a file time (100 ns ticks since 1601-01-01
// UTC) as qint64; 258 bytes; 10 no value.
struct WabValue {
    quint32 tag = 0;
    QVariant value;
};

class WabError : public std::runtime_error {
public:
    explicit WabError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Where the entries come from: the address-book library of the platform, or a fake in tests.
class WabSource {
public:
    virtual ~WabSource() = default;
    virtual bool loaded() const = 0;
    // Opens the file; throws WabError when the library refuses it.
    virtual void open(const QString& fileName) = 0;
    // The next row of the contents table with its five columns (display name, e-mail address, home page, entry
    // id, object type); nothing after the last.
    virtual std::optional<QList<WabValue>> nextRow() = 0;
    // All properties of the entry, in the library's order.
    virtual QList<WabValue> properties(const QByteArray& entryId) = 0;
};

// The platform's address-book library: Linux has none that reads these files, so it never counts as loaded.
std::unique_ptr<WabSource> SystemWabSource();

// The name of a property by its identifier; "[800A]" style for identifiers the table does not hold.
QString WabPropertyName(quint32 tag);
QString WabValueToText(const WabValue& value);

TAddList ReadWabContacts(WabSource& source);
// Throws WabError "Error loading WAB API" when the library is not loaded.
TAddList ImportWabFile(WabSource& source, const QString& fileName);

// The import command: asks for the file and stores its entries as contacts of the group at the current row of
// groups, inserted into contacts at its current row. Nothing is read without a group; an error while storing ends
// the import with the contacts stored before it kept. When the transaction fails as a whole (a refused commit, or
// a statement error after which the database rolled back), contacts is read again and the first error is thrown.
void ImportWabContacts(QWidget* owner, WabSource& source, vm::Dataset& groups, vm::Dataset& contacts);

} // namespace client
