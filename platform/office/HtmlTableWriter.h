#pragma once

#include "platform/office/TableSource.h"

#include <QString>

namespace vm {

// An HTML page in UTF-8 holding one table: a header row, then the rows; all text escaped.
class HtmlTableWriter {
public:
    static QByteArray page(const TableSource& table, const QString& title);
    static bool write(const QString& path, const TableSource& table, const QString& title, QString* error = nullptr);
};

} // namespace vm
