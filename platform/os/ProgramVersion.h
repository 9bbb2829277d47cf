#pragma once

#include <QString>

namespace vm {

// The version built into the programs, four numbers ("1.0.5.0").
QString programVersion();

// The version of a program file: ours for the running program, empty for any other file (Linux programs carry
// no version resource).
QString fileVersion(const QString& filePath);

// The short form of a version: the last part cut off, then the last remaining "." removed
// ("1.0.5.0" gives "1.05", "1.0" gives "1", a text without "." gives "").
QString shortVersion(const QString& version);

} // namespace vm
