#include "platform/os/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace vm {

namespace {
// Mutex names may hold characters a file name cannot ("\" in "Global\..."): keep letters, digits and a few marks.
QString fileNameFor(const QString& mutexName) {
    QString name;
    for (QChar c : mutexName)
        name += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')) ? c : QLatin1Char('_');
    return name + QStringLiteral(".lock");
}
} // namespace

SingleInstance::SingleInstance(const QString& mutexName, const QString& folder) {
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(fileNameFor(mutexName));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock is stale only when its process is gone, never because it is old.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::holderText() const {
    qint64 pid = 0;
    QString host;
    QString program;
    const QString path = QDir::toNativeSeparators(m_path);
    if (m_lock->getLockInfo(&pid, &host, &program) && pid > 0)
        return QStringLiteral("锁文件“%1”由进程 %2 持有。").arg(path).arg(pid);
    return QStringLiteral("锁文件：“%1”。").arg(path);
}

bool SingleInstance::acquire() {
    if (!m_owner)
        m_owner = m_lock->tryLock(0);
    return m_owner;
}

} // namespace vm
