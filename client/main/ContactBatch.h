#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace vm {
class Connection;
class Dataset;
} // namespace vm

namespace client {

// A row of the contact list as the grid picked it: the list's row and the key the grid showed there.
struct ListedContact {
    int row = -1;
    QVariant key;
};

// Runs a change of many contacts of the list as one: the list's controls disabled, so its grid is brought up to
// date once at the end, and one transaction. A failure takes every change back, reloads the list so that it shows
// the database as it is, and throws a DbError whose message is failureText followed by the reason.
void RunContactBatch(vm::Dataset* contacts, const QString& failureText, const std::function<void()>& change);

// Deletes the contacts, each found by its row (no scan of the list) and checked against its key, and then makes
// `next` the current row (a row of before the deletion; none when its row is -1).
void DeleteListedContacts(vm::Dataset* contacts, const QList<ListedContact>& rows, const ListedContact& next);
// Files the contacts of these keys under another group in the database; the caller reads the list again.
void MoveContacts(vm::Connection& connection, const QVariantList& keys, int groupId);

} // namespace client
