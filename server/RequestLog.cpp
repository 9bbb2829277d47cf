/*
 * Keeps request lines as stamp/client pairs in a bounded deque and formats them when read.
 */
#include "server/RequestLog.h"

namespace server {

void RequestLog::append(const QString& stamp, const QString& client) {
    m_lines.push_back({stamp, client});
    // With limit 3, a fourth append drops the oldest line.
    while (count() > m_limit)
        m_lines.pop_front();
}

QStringList RequestLog::lines() const {
    QStringList lines;
    lines.reserve(count());
    for (const Line& line : m_lines)
        lines << line.stamp + QLatin1Char('\t') + line.client + QStringLiteral("请求连接，已通过");
    return lines;
}

} // namespace server
