#pragma once

#include "platform/office/TableSource.h"

#include <QHash>
#include <QString>

namespace vm {

// Writes an Excel 97-2003 workbook (BIFF8 in an OLE2 compound file): a header row, then the rows. Text goes in
// UTF-16 through the shared string table, numbers as NUMBER cells. Every font is 宋体 10. A sheet holds at most
// 65,535 rows below its header; more rows continue on further sheets named "<sheet> (2)", "<sheet> (3)", ...
class XlsWriter {
public:
    static constexpr int MaxRowsPerSheet = 65535;
    static constexpr int MaxColumns = 256;

    struct Options {
        QString sheetName = QStringLiteral("Sheet1");
        // Data cells of the text format "@", every value written as text (numbers and leading zeros as given);
        // empty cells carry the format too.
        bool textCells = false;
        // Width of the used columns in characters; 0 leaves Excel's default.
        int columnWidth = 0;
        bool centredHeader = false;
        // Number format codes by column: date and date-time values there become day serials in that format.
        QHash<int, QString> dateFormats;
    };

    // False with a reason in error when the file cannot be written. The file is written beside and renamed, so it
    // appears whole or not at all.
    static bool write(const QString& path, const TableSource& table, const Options& options, QString* error = nullptr);
    static bool write(const QString& path, const TableSource& table,
                      const QString& sheetName = QStringLiteral("Sheet1"), QString* error = nullptr);
    // A Workbook stream packaged as an .xls file.
    static bool writeWorkbook(const QString& path, QByteArray stream, QString* error = nullptr);
    // The Workbook stream alone (for callers that package it themselves and for tests).
    static QByteArray workbookStream(const TableSource& table, const Options& options);
    static QByteArray workbookStream(const TableSource& table, const QString& sheetName);
};

} // namespace vm
