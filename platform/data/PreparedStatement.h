#pragma once

#include "platform/data/Connection.h"

#include <memory>

namespace vm {

// One statement prepared once and run many times with other values: a bulk update in one transaction pays for
// parsing and planning once. Values bind as in Connection::execute (defined beside it). Failures throw DbError.
class PreparedStatement {
public:
    PreparedStatement(Connection& connection, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Runs the statement with these values; returns the rows it changed.
    qint64 execute(const SqlParams& params);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vm
