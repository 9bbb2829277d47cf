#pragma once

#include <QString>

namespace vm {

// The desktop's start-up entry of a program: $XDG_CONFIG_HOME/autostart/<title>.desktop.
class Autostart {
public:
    static QString entryPath(const QString& title);
    // Writes an entry that starts the program (no arguments); false when it could not be written.
    static bool write(const QString& title, const QString& programPath);
    // Removes the entry; true when there is none afterwards.
    static bool remove(const QString& title);
    static bool exists(const QString& title);
};

} // namespace vm
