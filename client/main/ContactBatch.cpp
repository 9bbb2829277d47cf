#include "client/main/ContactBatch.h"

#include "client/main/ControlsDisabled.h"
#include "platform/data/Dataset.h"
#include "platform/data/PreparedStatement.h"
#include "platform/data/Transaction.h"

#include <algorithm>

namespace client {

namespace {

const QString KeyField = QStringLiteral("ContactManID");

// Puts the list on the contact's row: the row the grid gave when it still holds that contact, else wherever the
// contact stands now. False when the list no longer holds it.
bool MoveToContact(vm::Dataset* contacts, int keyColumn, const ListedContact& contact) {
    if (contact.row >= 0 && contact.row < contacts->recordCount() &&
        contacts->valueAt(contact.row, keyColumn) == contact.key) {
        contacts->setRecNo(contact.row + 1);
        return true;
    }
    return contacts->locate(KeyField, {contact.key});
}

} // namespace

void RunContactBatch(vm::Dataset* contacts, const QString& failureText, const std::function<void()>& change) {
    const ControlsDisabled disabled(contacts);
    try {
        vm::Transaction transaction(*contacts->connection());
        change();
        transaction.commit();
    } catch (const std::exception& e) {
        // The transaction is rolled back by now; the list still shows what was taken back.
        throw vm::reloadAfterFailure(*contacts, e, failureText);
    }
}

void DeleteListedContacts(vm::Dataset* contacts, const QList<ListedContact>& rows, const ListedContact& next) {
    if (rows.isEmpty())
        return;
    const int keyColumn = contacts->fieldByName(KeyField)->index();
    // From the last row up, so that the rows still to delete keep their places.
    QList<ListedContact> byRow = rows;
    std::sort(byRow.begin(), byRow.end(), [](const ListedContact& a, const ListedContact& b) { return a.row > b.row; });
    int deletedAbove = 0;
    for (const ListedContact& contact : byRow) {
        if (!MoveToContact(contacts, keyColumn, contact))
            continue;
        if (contact.row < next.row)
            ++deletedAbove;
        contacts->deleteRecord();
    }
    if (next.row >= 0 && !contacts->isEmpty())
        MoveToContact(contacts, keyColumn, {next.row - deletedAbove, next.key});
}

void MoveContacts(vm::Connection& connection, const QVariantList& keys, int groupId) {
    // The list is read again afterwards: the rows are written by key, as the list would post them, without
    // editing each one in the list first.
    vm::PreparedStatement update(connection,
                                 QStringLiteral("Update ContactManInfo Set GroupID = ? Where ContactManID = ?"));
    for (const QVariant& key : keys)
        update.execute({{QString(), groupId}, {QString(), key}});
}

} // namespace client
