#pragma once

#include <QString>

namespace vm {
class DataGrid;
class Dataset;
} // namespace vm

namespace client {

// The caption column of AddressFieldCustom for a grid column's field, in lower case: the grid shows the sex
// through its looked-up name, whose caption is the one of Sex.
QString CaptionColumnName(const QString& gridField);

// Makes the caption row in force current: the group's own row while SingleList is set, else (or when the group
// has none) the shared row 0; with neither, the current row stays.
void PositionCaptionRow(vm::Dataset* fieldCustom, int groupId, bool singleList);

// Every grid column whose field has a caption column takes its caption from the current caption row.
void ApplyFixedFieldCaptions(vm::DataGrid* grid, const vm::Dataset* fieldCustom);

// Reopens the CustomField row (seeding FieldName1-20 when the table is empty) and captions the grid's
// CustomField1-50 columns from it.
void LoadCustomFieldCaptions(vm::DataGrid* grid, vm::Dataset* customField);

} // namespace client
