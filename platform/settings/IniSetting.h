#pragma once

#include "platform/text/Convert.h"

#include <QString>

namespace vm {

// One key of a program's INI file with the value used when it is missing. Nothing is cached: every read and write
// goes through the program's own pair of routines (Access::read / Access::write), which open the file anew.
// Texts are UTF-8 literals, so a program's table is a list of constants that needs no start-up.
template <typename Access> struct IniSetting {
    const char* section;
    const char* key;
    const char* defaultValue;

    QString sectionName() const { return QString::fromUtf8(section); }
    QString keyName() const { return QString::fromUtf8(key); }
    QString defaultText() const { return QString::fromUtf8(defaultValue); }

    // The stored text, or the default.
    QString text() const { return text(defaultText()); }
    // For the rare reader whose default is a value of the run (the current program title, say).
    QString text(const QString& fallback) const { return Access::read(sectionName(), keyName(), fallback); }
    // The stored value as a number; a text that does not convert throws ConvertError.
    int toInt() const { return vm::toInt(text()); }
    // The stored value as on/off ("1"/"0", any number, True/False); a text that does not convert throws ConvertError.
    bool toBool() const { return vm::toBool(text()); }

    void write(const QString& value) const { Access::write(sectionName(), keyName(), value); }
    void writeInt(int value) const { write(QString::number(value)); }
    // On/off keys hold "1" or "0".
    void writeBool(bool on) const { write(on ? QStringLiteral("1") : QStringLiteral("0")); }
};

} // namespace vm
