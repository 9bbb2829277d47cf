#pragma once

#include <QString>
#include <stdexcept>

namespace vm {

// A settings or field value that does not convert; the text reaches the program's general error box.
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Text to integer: optional sign, decimal digits or "$"/"0x" hexadecimal, blanks not allowed. Throws ConvertError.
int toInt(const QString& text);
// Like toInt, but gives the fallback instead of throwing.
int toIntDef(const QString& text, int fallback);
// Text to boolean: a number (non-zero is true) or True/False in any letter case. Throws ConvertError.
bool toBool(const QString& text);

} // namespace vm
