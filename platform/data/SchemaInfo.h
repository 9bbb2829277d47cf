#pragma once

#include <QStringList>

namespace vm {

class Connection;

// The names of the database's indexes.
QStringList indexNames(Connection& connection);

} // namespace vm
