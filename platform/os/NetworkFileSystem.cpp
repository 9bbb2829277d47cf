/*
 * Names the network file system a path lies on from statfs's type magic, asking the mount table
 * only for FUSE; a probe set through setNetworkFileSystemProbe answers instead, before any other
 * check.
 */
#include "platform/os/NetworkFileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <sys/vfs.h>

namespace vm {

namespace {

NetworkFileSystemProbe g_probe = nullptr;

constexpr unsigned long NfsMagic = 0x6969;
constexpr unsigned long SmbMagic = 0x517B;
constexpr unsigned long CifsMagic = 0xFF534D42;
constexpr unsigned long Smb2Magic = 0xFE534D42;
constexpr unsigned long FuseMagic = 0x65735546;

// For a path not made yet, climbs from its folder to the nearest one that exists, stopping at the
// root or when cdUp fails.
QString existingFolderOf(const QString& path) {
    QFileInfo info(path);
    if (info.exists())
        return info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    while (!dir.exists() && !dir.isRoot()) {
        if (!dir.cdUp())
            break;
    }
    return dir.absolutePath();
}

} // namespace

QString networkFileSystemOf(unsigned long magic, const QString& mountType) {
    switch (magic) {
    case NfsMagic:
        return QStringLiteral("nfs");
    case SmbMagic:
    case CifsMagic:
        return QStringLiteral("cifs");
    case Smb2Magic:
        return QStringLiteral("smb2");
    case FuseMagic:
        // Of FUSE mounts only sshfs counts; any other FUSE type gives empty.
        return mountType == QLatin1String("fuse.sshfs") ? mountType : QString();
    default:
        return {};
    }
}

QString networkFileSystem(const QString& path) {
    if (g_probe)
        return g_probe(path);
    if (path.isEmpty())
        return {};
    const QString existing = existingFolderOf(path);
    struct statfs fs {};
    if (statfs(QFile::encodeName(existing).constData(), &fs) != 0)
        return {};
    // Keeps only the low 32 bits, so a magic with bit 31 set, such as CifsMagic, matches even
    // where f_type is a signed 32-bit field.
    const auto magic = static_cast<unsigned long>(static_cast<unsigned int>(fs.f_type));
    // statfs names FUSE alone; which FUSE file system it is, only the mount table says.
    const QString mountType =
        magic == FuseMagic ? QString::fromLatin1(QStorageInfo(existing).fileSystemType()) : QString();
    return networkFileSystemOf(magic, mountType);
}

void setNetworkFileSystemProbe(NetworkFileSystemProbe probe) {
    g_probe = probe;
}

} // namespace vm
