#pragma once

#include <QString>
#include <QStringList>
#include <deque>

namespace server {

// The request log: lines in memory only, the oldest dropped beyond the limit so a flood cannot exhaust memory.
class RequestLog {
public:
    static constexpr int DefaultLimit = 100000;

    explicit RequestLog(int limit = DefaultLimit) : m_limit(limit) {}

    void append(const QString& line);
    void clear() { m_lines.clear(); }
    int count() const { return static_cast<int>(m_lines.size()); }
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    int m_limit;
    std::deque<QString> m_lines;
};

} // namespace server
