#include "platform/data/Transaction.h"

#include "platform/data/Connection.h"
#include "platform/data/DataLog.h"
#include "platform/data/DbError.h"

namespace vm {

Transaction::Transaction(Connection& connection) : m_connection(connection) {
    m_connection.beginTransaction();
}

Transaction::~Transaction() {
    if (!m_open)
        return;
    try {
        m_connection.rollbackTransaction();
    } catch (const DbError& e) {
        // A destructor must not throw; the database drops the transaction with the connection anyway.
        qCWarning(lcData) << "rollback failed:" << e.message();
    }
}

void Transaction::commit() {
    m_connection.commitTransaction();
    m_open = false;
}

} // namespace vm
