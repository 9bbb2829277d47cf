#pragma once

#include "platform/office/TableSource.h"

#include <QString>

// The workbook the import benchmarks read, and the sqlite3 shell's way of importing the same rows: ".import" of the
// rows as CSV into a temporary table, then one INSERT ... SELECT into ContactManInfo doing the conversions SQL can do
// (sex texts to codes, trimmed texts with empty ones NULL, the date as a date-time, groups found or made by name,
// today's date for AddTime and UpdateTime, rows whose first three cells are blank skipped), with the pinyin
// initials worked out beforehand into the CSV.
namespace bench {

class ImportBook : public vm::TableSource {
public:
    // Without groups the rows have no column 所在分组 and land in the selected group.
    ImportBook(int rows, bool groups) : m_rows(rows), m_groups(groups) {}
    int columnCount() const override { return m_groups ? 6 : 5; }
    int rowCount() const override { return m_rows; }
    QString header(int column) const override;
    QVariant value(int row, int column) const override;
    bool hasGroups() const { return m_groups; }
    static constexpr int GroupNames = 20;

private:
    int m_rows;
    bool m_groups;
};

// The rows as LibreOffice's CSV conversion writes the workbook (the texts the cells show), and the names' initials.
void writeImportCsv(const ImportBook& book, const QString& path);
// The shell's script importing the CSV; rows without a group go to selectedGroup.
QString importScript(const ImportBook& book, const QString& csvPath, int selectedGroup);
// The workbook (dates formatted as dates) and its CSV, written into the folder.
struct ImportFiles {
    QString xls;
    QString csv;
};
ImportFiles writeImportFiles(const ImportBook& book, const QString& folder);

} // namespace bench
