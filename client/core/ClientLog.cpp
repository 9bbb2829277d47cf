/*
 * Logs an error the client passes over, under the lcClient category.
 */
#include "client/core/ClientLog.h"

#include <exception>

namespace client {

Q_LOGGING_CATEGORY(lcClient, "vmaddress.client")

void LogIgnoredError(const QString& what) {
    QString reason = QStringLiteral("unknown error");
    // Rethrowing the exception being handled is how its text is read. Outside a catch block, or
    // for an exception not derived from std::exception, the reason stays "unknown error".
    try {
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    } catch (...) {
    }
    qCWarning(lcClient).noquote() << what + QStringLiteral(": ") + reason;
}

} // namespace client
