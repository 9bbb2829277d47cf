#include "server/RequestLog.h"

namespace server {

void RequestLog::append(const QString& line) {
    m_lines.push_back(line);
    while (count() > m_limit)
        m_lines.pop_front();
}

QStringList RequestLog::lines() const {
    return QStringList(m_lines.begin(), m_lines.end());
}

} // namespace server
