#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for tests that check what lands on disk.
namespace vm::test {

// Writes the bytes and sets the mode; a failure fails the calling test.
void writeFile(const QString& path, const QByteArray& bytes, int mode = 0644);
// The file's bytes, or "<missing>".
QByteArray readFile(const QString& path);
// The permission bits of the path itself (links not followed), or -1.
int modeOf(const QString& path);

} // namespace vm::test
