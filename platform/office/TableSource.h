#pragma once

#include <QString>
#include <QVariant>

namespace vm {

// Rows handed to the file writers one cell at a time, so a large grid is never copied.
class TableSource {
public:
    virtual ~TableSource() = default;
    virtual int columnCount() const = 0;
    virtual int rowCount() const = 0;
    virtual QString header(int column) const = 0;
    // Numbers stay numbers; dates are written as text in the program's date formats.
    virtual QVariant value(int row, int column) const = 0;
};

} // namespace vm
