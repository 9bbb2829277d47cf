#pragma once

#include <QString>
#include <stdexcept>

namespace vm {

// A database or dataset failure; message() is the text the program shows in its error box (for database errors,
// the database's own text).
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vm
