#pragma once

#include <QString>
#include <QStringList>
#include <deque>

namespace server {

// The request log: a line "<date> <time>\t<client>请求连接，已通过" per answered request, in memory only, the oldest
// dropped beyond the limit so a flood cannot exhaust memory. A line is kept as its two parts, each a string the
// caller may share between lines (the stamp of one second, a client that asks again): a flood then allocates
// nothing per line. The text is put together when the log is read.
class RequestLog {
public:
    static constexpr int DefaultLimit = 100000;

    explicit RequestLog(int limit = DefaultLimit) : m_limit(limit) {}

    // client: already made printable.
    void append(const QString& stamp, const QString& client);
    void clear() { m_lines.clear(); }
    int count() const { return static_cast<int>(m_lines.size()); }
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    struct Line {
        QString stamp;
        QString client;
    };
    int m_limit;
    std::deque<Line> m_lines;
};

} // namespace server
