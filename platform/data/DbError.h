#pragma once

#include <QString>
#include <stdexcept>

namespace vm {

// A database or dataset failure; message() is the text the program shows in its error box. For the common failures
// of the database (locked, full, read-only, ...) it says so in plain words and details() holds the database's own
// text; otherwise message() is the database's text and details() is empty.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& details = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details) {}
    QString message() const { return m_message; }
    QString details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// The database's own words behind an error, for the details of its box; empty for other errors.
inline QString detailsOf(const std::exception& e) {
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db ? db->details() : QString();
}

} // namespace vm
