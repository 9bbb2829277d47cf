#pragma once

namespace vm {

class Connection;

// Several statements written as one: the constructor begins a transaction or throws DbError (nothing is written
// outside a transaction); commit() makes the writes stay; leaving the scope without commit (an exception of any
// kind, an early return) rolls them back.
//
//   vm::Transaction t(connection);
//   connection.execute(...);
//   connection.execute(...);
//   t.commit();
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DbError when the database refuses; the writes are then rolled back when the scope ends.
    void commit();

private:
    Connection& m_connection;
    bool m_open = true;
};

} // namespace vm
