#pragma once

#include "platform/data/FieldType.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace vm {

// What a statement's column is and where it comes from.
struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;     // declared text length, 0 when unknown
    QString table;    // the table the column is read from, empty for expressions
    QString origin;   // the column's name in that table
    bool key = false; // part of the table's primary key
    bool autoIncrement = false;
};

// The rows of a statement, each encoded with RowCodec.
struct QueryResult {
    QList<ColumnInfo> columns;
    std::vector<QByteArray> rows;
};

} // namespace vm
