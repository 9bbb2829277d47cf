#pragma once

#include <QString>

namespace vm {

enum class FieldType { Integer, Float, Boolean, Text, Memo, Date, DateTime, Blob };

// The field type of a declared column type ("VarChar(50)", "SmallInt", "DateTime", "Image", ...); size gets the
// declared text length, 0 when there is none.
FieldType fieldTypeFromDeclared(const QString& declared, int* size = nullptr);

} // namespace vm
