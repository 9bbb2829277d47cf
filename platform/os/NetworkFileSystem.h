#pragma once

#include <QString>

namespace vm {

// SQLite's locks are not reliable on network shares, so a database file there must not be shared by several
// writers. These tell such a file apart.

// The kind of network file system `path` (or, for a file not made yet, its nearest existing folder) lies on:
// "nfs", "cifs", "smb2" or "fuse.sshfs"; empty when it is local or cannot be told.
QString networkFileSystem(const QString& path);

// The kind from statfs's magic number and, for FUSE, the mount table's type name ("fuse.sshfs").
QString networkFileSystemOf(unsigned long magic, const QString& mountType);

// Tests stand in for the file system (null restores the real one).
using NetworkFileSystemProbe = QString (*)(const QString& path);
void setNetworkFileSystemProbe(NetworkFileSystemProbe probe);

} // namespace vm
