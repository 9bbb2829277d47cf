/*
 * Provides file helpers for tests, using QFile for contents and POSIX chmod and lstat for
 * permission bits. Failures in writeFile are reported through QTest macros, which fail the calling
 * test.
 */
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace vm::test {

void writeFile(const QString& path, const QByteArray& bytes, int mode) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int modeOf(const QString& path) {
    struct stat info {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace vm::test
