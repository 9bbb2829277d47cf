#pragma once

#include <QHash>
#include <QString>

namespace vm {

// What an INI file holds, parsed once and parsed again only when the file changed, so a reader that asks often
// pays one stat instead of a read and a parse, and still sees a rewritten file at its next refresh, as with
// IniFile. Lookups follow IniFile::readString (first matching section, first matching key, any letter case).
class IniCache {
public:
    // What tells one version of a file from another.
    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 mtimeSec = 0;
        qint64 mtimeNsec = 0;
        qint64 ctimeSec = 0;
        qint64 ctimeNsec = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp&) const = default;
    };

    explicit IniCache(const QString& path = {});

    const QString& path() const { return m_path; }
    // Another file: what was parsed is forgotten.
    void setPath(const QString& path);

    // Looks at the file once and parses it again when it changed since the last parse.
    void refresh();
    // The next refresh parses whatever the file's stamp says (after this program wrote the file itself).
    void invalidate() { m_valid = false; }
    // The value as of the last refresh, or the default.
    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;

    // Nanoseconds since the epoch on the file system's clock; tests move it to make a file look old.
    using Clock = qint64 (*)();
    void setClock(Clock clock) { m_clock = clock; }
    static qint64 realTime();

    // What the file system says of the file now; tests stand in a file system that keeps whole seconds (none: the
    // real one).
    using StampReader = Stamp (*)(const QString& path);
    void setStampReader(StampReader reader) { m_stampReader = reader; }
    static Stamp stampOf(const QString& path);

    // How often the file was read and parsed.
    int parseCount() const { return m_parseCount; }

private:
    void parse(const Stamp& stamp);

    QString m_path;
    // The path as the file system takes it, made once: the look at every refresh needs it.
    QByteArray m_encodedPath;
    Stamp m_stamp;
    bool m_valid = false;
    int m_parseCount = 0;
    Clock m_clock = &realTime;
    StampReader m_stampReader = nullptr;
    // Folded section name -> folded key -> value.
    QHash<QString, QHash<QString, QString>> m_values;
};

} // namespace vm
