#include "platform/settings/IniCache.h"

#include "platform/settings/IniSyntax.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>
#include <time.h>

namespace vm {

namespace {

// A file written this close to the moment it was read may be written again with the same stamp, so it is not trusted
// yet: file times come from the kernel's coarse clock (a tick of at most 10 ms), and file systems that keep whole or
// even seconds (no nanoseconds in either time) give two seconds.
constexpr qint64 UntrustedFine = 50'000'000;
constexpr qint64 UntrustedCoarse = 2'000'000'000;

} // namespace

namespace {

IniCache::Stamp stampOfFile(const char* path) {
    IniCache::Stamp stamp;
    struct stat st {};
    if (::stat(path, &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeSec = st.st_mtim.tv_sec;
    stamp.mtimeNsec = st.st_mtim.tv_nsec;
    stamp.ctimeSec = st.st_ctim.tv_sec;
    stamp.ctimeNsec = st.st_ctim.tv_nsec;
    stamp.inode = st.st_ino;
    stamp.device = st.st_dev;
    return stamp;
}

} // namespace

IniCache::Stamp IniCache::stampOf(const QString& path) {
    return stampOfFile(QFile::encodeName(path).constData());
}

// The file system's clock, not the program's: the comparison is with times the kernel wrote.
qint64 IniCache::realTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

IniCache::IniCache(const QString& path) : m_path(path), m_encodedPath(QFile::encodeName(path)) {}

void IniCache::setPath(const QString& path) {
    if (path == m_path)
        return;
    m_path = path;
    m_encodedPath = QFile::encodeName(path);
    m_valid = false;
    m_values.clear();
}

void IniCache::refresh() {
    const Stamp stamp = m_stampReader ? m_stampReader(m_path) : stampOfFile(m_encodedPath.constData());
    if (!m_valid || !(stamp == m_stamp))
        parse(stamp);
}

void IniCache::parse(const Stamp& stamp) {
    const qint64 readAt = m_clock();
    ++m_parseCount;
    m_values.clear();
    m_stamp = stamp;
    m_valid = false;
    if (!stamp.exists) {
        m_valid = true;
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    QHash<QString, QString>* section = nullptr;
    for (const QString& line : ini::linesOf(data)) {
        QString name;
        if (ini::isSectionLine(line.trimmed(), &name)) {
            // A repeated section is not read: IniFile stops at the first one of that name.
            const QString folded = name.toCaseFolded();
            section = m_values.contains(folded) ? nullptr : &m_values[folded];
            continue;
        }
        QString key;
        QString value;
        // The first of a repeated key counts, as in IniFile.
        if (section && ini::splitKey(line, key, value) && !section->contains(key.toCaseFolded()))
            section->insert(key.toCaseFolded(), value);
    }
    // Every write moves the change time too, and nobody can set it back.
    const qint64 changedAt =
        std::max(stamp.mtimeSec * 1'000'000'000 + stamp.mtimeNsec, stamp.ctimeSec * 1'000'000'000 + stamp.ctimeNsec);
    const bool fine = stamp.mtimeNsec != 0 || stamp.ctimeNsec != 0;
    m_valid = changedAt < readAt - (fine ? UntrustedFine : UntrustedCoarse);
}

QString IniCache::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    const auto s = m_values.constFind(section.toCaseFolded());
    if (s == m_values.constEnd())
        return defaultValue;
    const auto v = s->constFind(key.toCaseFolded());
    return v == s->constEnd() ? defaultValue : *v;
}

} // namespace vm
