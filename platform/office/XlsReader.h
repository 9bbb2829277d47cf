#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vm {

// Reads the cells of an .xls workbook (BIFF5/BIFF8). Whole-number cells come back as qint64 and their text has
// neither exponent nor ".0", so phone numbers typed as numbers read back as typed. Cells in a date format read as
// "yyyy-MM-dd", with " HH:mm:ss" when the time is not midnight. The used range runs from A1 to the last used cell.
class XlsReader {
public:
    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    // False with a reason in errorString() (missing, not an .xls workbook, damaged, encrypted, ...).
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    QString errorString() const { return m_error; }

    QStringList sheetNames() const;
    bool selectSheet(int index);
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }

    // Null for an empty cell; qint64, double or QString otherwise (dates and times as text).
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    static QString numberText(double value);

private:
    static QString reason(int code);

    const void* m_handle = nullptr;
    int m_rows = 0;
    int m_columns = 0;
    QString m_error;
};

} // namespace vm
