/*
 * Reads zip archives through libzip and extracts them flat. Each public call opens the archive
 * again and discards it on return through the unique_ptr deleters. Entry names are decoded from
 * UTF-8 or GBK, and flatName() reduces each to a base name. writeEntry() streams an entry through
 * EntryOutput, which writes either a QSaveFile or a new temporary file and replaces the target
 * only when the data is whole. unzip() sends every entry down that path. extractFile() first picks
 * one entry by name and adds a size limit, a head check and fixed permissions.
 */
#include "platform/zip/UnZip.h"

#include "platform/text/Gbk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <zip.h>

namespace vm {

namespace {

struct ArchiveCloser {
    // zip_discard closes without writing anything back; every archive here is opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, FileCloser>;

Archive openArchive(const QString& path) {
    // Checked first so that a missing file gets its own message rather than NotAZipText.
    if (!QFileInfo(path).isFile())
        throw ZipError(QStringLiteral("找不到文件 ") + path);
    int error = 0;
    // encodeName turns the path into the local file-system encoding that zip_open expects.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        throw ZipError(UnZip::NotAZipText);
    return Archive(archive);
}

// Names written by Windows tools are in the local code page (GBK); names flagged as UTF-8 come back unchanged
// under the strict rule, while unflagged ones would be converted from CP437.
QString entryName(zip_t* archive, zip_uint64_t index) {
    const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
    if (!raw)
        return {};
    const QByteArray rawName(raw);
    const char* strict = zip_get_name(archive, index, ZIP_FL_ENC_STRICT);
    // An unflagged name with a byte above 0x7F comes back converted under the strict rule, differs
    // from the raw bytes, and is therefore decoded as GBK.
    if (strict && rawName == QByteArray(strict))
        return QString::fromUtf8(rawName);
    return fromGbk(rawName);
}

bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // On Unix the high 16 bits of the external attributes hold st_mode, whose S_IFMT part tells a
    // link apart.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

QFile::Permissions permissionsOf(zip_t* archive, zip_uint64_t index, QFile::Permissions current) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return current;
    // For example st_mode 0100755 gives mode 0755: owner rwx, group r-x, other r-x.
    const zip_uint32_t mode = (attributes >> 16) & 0777;
    // A Unix entry with no permission bits falls through to the DOS read-only check below.
    if (opsys == ZIP_OPSYS_UNIX && mode != 0) {
        QFile::Permissions p;
        const std::pair<zip_uint32_t, QFile::Permissions> bits[] = {{0400, QFile::ReadOwner | QFile::ReadUser},
                                                                    {0200, QFile::WriteOwner | QFile::WriteUser},
                                                                    {0100, QFile::ExeOwner | QFile::ExeUser},
                                                                    {0040, QFile::ReadGroup},
                                                                    {0020, QFile::WriteGroup},
                                                                    {0010, QFile::ExeGroup},
                                                                    {0004, QFile::ReadOther},
                                                                    {0002, QFile::WriteOther},
                                                                    {0001, QFile::ExeOther}};
        for (const auto& [bit, perm] : bits) {
            if (mode & bit)
                p |= perm;
        }
        // p starts empty, so `current` plays no part in a Unix mode.
        return p;
    }
    // DOS attributes: only "read-only" means something here.
    if (attributes & 0x01)
        return current & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    return current;
}

// Where an entry's bytes go until they are whole. Without permissions a QSaveFile, which gives a file it replaces
// that file's permissions; with them a file created with those permissions (less the umask), so that it is never
// more open while it is written, and renamed over the target once whole.
class EntryOutput {
public:
    // Exactly one of m_save and m_file is used, chosen by whether permissions were given.
    EntryOutput(const QString& target, std::optional<QFile::Permissions> created) : m_target(target) {
        if (!created) {
            m_save.emplace(target);
            if (!m_save->open(QIODevice::WriteOnly))
                throw ZipError(QStringLiteral("无法写入文件 ") + target);
            return;
        }
        const QFileInfo info(target);
        // The temporary file sits in the target's folder, so the rename stays within one file
        // system. For a target /d/a.txt it becomes /d/.a.txt.<uuid>.tmp.
        m_file.setFileName(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".tmp"));
        // NewOnly: never through a link, never into a file that exists.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, *created))
            throw ZipError(QStringLiteral("无法写入文件 ") + target);
        // Set only after the open succeeded, so the destructor never removes a file it did not
        // create.
        m_ours = true;
    }
    ~EntryOutput() {
        // Runs when an exception leaves writeEntry or when commit fails, so no partial temporary
        // file remains.
        if (m_ours && !m_committed) {
            m_file.close();
            QFile::remove(m_file.fileName());
        }
    }
    EntryOutput(const EntryOutput&) = delete;
    EntryOutput& operator=(const EntryOutput&) = delete;

    bool write(const char* data, qint64 length) {
        // A short write counts as a failure just like an error.
        return (m_save ? m_save->write(data, length) : m_file.write(data, length)) == length;
    }
    bool commit() {
        if (m_save)
            return m_save->commit();
        // Flushed and checked before the rename, so a write error never replaces the target.
        const bool flushed = m_file.flush();
        m_file.close();
        if (!flushed || m_file.error() != QFileDevice::NoError)
            return false;
        // rename() replaces the target (a link standing there too, never what it points to) in one step.
        m_committed =
            ::rename(QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_target).constData()) == 0;
        return m_committed;
    }

private:
    QString m_target;
    std::optional<QSaveFile> m_save;
    QFile m_file;
    bool m_ours = false; // m_file is a file of ours, removed unless it became the target
    bool m_committed = false;
};

// The defaults mean no size limit, the QSaveFile route and no head check, as unzip() uses them.
struct WriteOptions {
    qint64 maxSize = -1; // < 0: no limit
    std::optional<QFile::Permissions> created;
    const UnZip::HeadCheck* headCheck = nullptr;
};

// The count of bytes read is checked against the limit and against the stated size, which may lie: an entry that
// yields more than its archive says is damaged and is not unpacked any further.
void writeEntry(zip_t* archive, zip_uint64_t index, const QString& storedName, const QString& target,
                const WriteOptions& options = {}) {
    ZipFile in(zip_fopen_index(archive, index, 0));
    if (!in)
        throw ZipError(QStringLiteral("无法解压文件 ") + storedName);
    zip_stat_t st;
    zip_stat_init(&st);
    // -1 when the archive states no size; only maxSize bounds the entry then.
    const qint64 stated =
        zip_stat_index(archive, index, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : -1;
    // One 64 KiB buffer holds the head first and then each following chunk.
    char buffer[65536];
    const auto read = [&](char* into, qint64 length) {
        // zip_fread gives 0 at the end of the entry and a negative value on error.
        const zip_int64_t n = zip_fread(in.get(), into, static_cast<zip_uint64_t>(length));
        if (n < 0)
            throw ZipError(QStringLiteral("无法解压文件 ") + storedName);
        return static_cast<qint64>(n);
    };
    qint64 total = 0;
    const auto count = [&](qint64 n) {
        total += n;
        // Counted before each write. With maxSize 1000, a single 1500-byte read throws before any
        // of it reaches the file.
        if (options.maxSize >= 0 && total > options.maxSize)
            throw ZipError(UnZip::TooLargeText);
        if (stated >= 0 && total > stated)
            throw ZipError(QStringLiteral("无法解压文件 ") + storedName);
    };
    // The head is looked at in memory, before the output exists.
    qint64 held = 0;
    if (options.headCheck && options.headCheck->check) {
        // A negative length becomes 0, and a length above 65536 becomes the buffer size.
        const qint64 length = std::clamp<qint64>(options.headCheck->length, 0, sizeof buffer);
        // Loops because a read may return less than asked. It stops at the entry's end, so a short
        // entry hands check fewer bytes.
        while (held < length) {
            const qint64 n = read(buffer + held, length - held);
            if (n == 0)
                break;
            held += n;
        }
        // A throw from check leaves nothing on disk, since the output is created only afterwards.
        options.headCheck->check(QByteArray(buffer, held), stated);
    }
    EntryOutput out(target, options.created);
    // The head is already in the buffer, so it is written first rather than read again.
    if (held > 0) {
        count(held);
        if (!out.write(buffer, held))
            throw ZipError(QStringLiteral("无法写入文件 ") + target);
    }
    while (true) {
        const qint64 n = read(buffer, sizeof buffer);
        if (n == 0)
            break;
        count(n);
        if (!out.write(buffer, n))
            throw ZipError(QStringLiteral("无法写入文件 ") + target);
    }
    // On a failed commit the throw runs EntryOutput's destructor, which removes the temporary
    // file.
    if (!out.commit())
        throw ZipError(QStringLiteral("无法写入文件 ") + target);
}

} // namespace

// For example "docs\sub/../a.txt" becomes "docs/sub/../a.txt", whose last section is "a.txt".
// "dir/" gives an empty last section and so no name.
QString UnZip::flatName(const QString& storedName) {
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return {};
    }
    return name;
}

QList<UnZip::Entry> UnZip::readZipDir() const {
    Archive archive = openArchive(m_zipName);
    QList<Entry> entries;
    // A negative count, which libzip returns on error, skips the loop.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive.get(), i, 0, &st) != 0)
            throw ZipError(NotAZipText);
        Entry e;
        e.name = entryName(archive.get(), i);
        // An unstated size is listed as 0.
        e.size = (st.valid & ZIP_STAT_SIZE) ? static_cast<qint64>(st.size) : 0;
        // Tested on the decoded name; both separators count because either may come from the
        // archive.
        e.isDirectory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        e.isLink = isLinkEntry(archive.get(), i);
        entries.append(e);
    }
    return entries;
}

int UnZip::unzip() const {
    Archive archive = openArchive(m_zipName);
    const QDir dest(m_destDir);
    if (!dest.exists() && !QDir().mkpath(m_destDir))
        throw ZipError(QStringLiteral("无法创建文件夹 ") + m_destDir);
    int written = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString stored = entryName(archive.get(), i);
        const QString name = flatName(stored);
        // Directory entries have no flat name; links are never written.
        if (name.isEmpty() || isLinkEntry(archive.get(), i))
            continue;
        // Entries sharing a flat name meet here. With overwrite the later one replaces the
        // earlier, and each write counts; without it the first stays.
        const QString target = dest.filePath(name);
        const QFileInfo existing(target);
        // exists() follows links, so a dangling link shows only through isSymLink().
        if (existing.exists() || existing.isSymLink()) {
            if (!m_overwrite)
                continue;
            // A real folder under that name cannot be replaced by a file.
            if (existing.isDir() && !existing.isSymLink())
                throw ZipError(QStringLiteral("无法写入文件 ") + target);
            // Never write through a link left in the folder; a read-only file is replaced as well.
            if (existing.isSymLink() || !existing.isWritable())
                QFile::remove(target);
        }
        // No limit and no permissions here, so the QSaveFile route keeps a replaced file's
        // permissions.
        writeEntry(archive.get(), i, stored, target);
        if (m_keepAttributes) {
            zip_stat_t st;
            zip_stat_init(&st);
            // Applied after the write is committed. If the file cannot be opened read-write, its
            // time is left as it is.
            if (zip_stat_index(archive.get(), i, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
                QFile file(target);
                if (file.open(QIODevice::ReadWrite))
                    file.setFileTime(QDateTime::fromSecsSinceEpoch(st.mtime), QFileDevice::FileModificationTime);
            }
            // The current permissions go in so that a DOS read-only flag only clears the write
            // bits.
            QFile::setPermissions(target, permissionsOf(archive.get(), i, QFile::permissions(target)));
        }
        ++written;
    }
    return written;
}

bool UnZip::extractFile(const QString& name, const QString& target, qint64 maxSize, QFile::Permissions permissions,
                        const HeadCheck& headCheck) const {
    Archive archive = openArchive(m_zipName);
    zip_int64_t found = -1;
    QString stored;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // The loop does not stop at a match, so the last matching entry wins.
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString candidate = entryName(archive.get(), i);
        // Compared with the flat name ignoring case, so "A.TXT" matches a stored "x/a.txt". Links
        // never match.
        if (flatName(candidate).compare(name, Qt::CaseInsensitive) == 0 && !isLinkEntry(archive.get(), i)) {
            found = i;
            stored = candidate;
        }
    }
    if (found < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), found, 0, &st) != 0)
        throw ZipError(NotAZipText);
    // A negative maxSize counts as 0 here, so only an entry whose stated size is 0, or that states
    // none, gets past this check.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(qMax<qint64>(maxSize, 0)))
        throw ZipError(TooLargeText);
    // Passing permissions makes writeEntry create a new file with them rather than use QSaveFile.
    writeEntry(archive.get(), found, stored, target, {maxSize, permissions, &headCheck});
    // Opened up to what was asked where the umask took bits away; the file was never more open than that.
    constexpr QFile::Permissions modeBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                                            QFile::ExeOther;
    // Only the nine mode bits are compared. With umask 022 and 0664 requested, the file was
    // created 0644 and is set to 0664 here.
    if ((QFile::permissions(target) & modeBits) != (permissions & modeBits) &&
        !QFile::setPermissions(target, permissions & modeBits))
        throw ZipError(QStringLiteral("无法写入文件 ") + target);
    return true;
}

} // namespace vm
