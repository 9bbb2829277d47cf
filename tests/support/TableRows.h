#pragma once

#include "platform/office/TableSource.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace vm::test {

// Rows for the file writers, held whole: headers and one list of values a row.
class Table : public vm::TableSource {
public:
    QStringList headers;
    QList<QVariantList> rows;
    int columnCount() const override { return int(headers.size()); }
    int rowCount() const override { return int(rows.size()); }
    QString header(int column) const override { return headers.at(column); }
    QVariant value(int row, int column) const override { return rows.at(row).value(column); }
};

} // namespace vm::test
