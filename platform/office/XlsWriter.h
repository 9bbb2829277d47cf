#pragma once

#include "platform/office/TableSource.h"

#include <QString>

namespace vm {

// Writes an Excel 97-2003 workbook (BIFF8 in an OLE2 compound file): a header row, then the rows. Text goes in
// UTF-16 through the shared string table, numbers as NUMBER cells. A sheet holds at most 65,535 rows below its
// header; more rows continue on further sheets named "<sheet>2", "<sheet>3", ...
class XlsWriter {
public:
    static constexpr int MaxRowsPerSheet = 65535;
    static constexpr int MaxColumns = 256;

    // False with a reason in error when the file cannot be written.
    static bool write(const QString& path, const TableSource& table,
                      const QString& sheetName = QStringLiteral("Sheet1"), QString* error = nullptr);
    // The Workbook stream alone (for callers that package it themselves and for tests).
    static QByteArray workbookStream(const TableSource& table, const QString& sheetName);
};

} // namespace vm
