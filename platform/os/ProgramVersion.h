#pragma once

#include <QString>

namespace vm {

// The version built into the programs, four numbers ("1.0.5.0").
QString programVersion();

// The version of a program file: ours for the running program, empty for any other file (Linux programs carry
// no version resource).
QString fileVersion(const QString& filePath);

} // namespace vm
