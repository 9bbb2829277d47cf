#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace vm {

// Reads the cells of an .xls workbook (BIFF8, and BIFF5 texts in the workbook's code page). Whole-number cells
// come back as qint64 and their text has neither exponent nor ".0", so phone numbers typed as numbers read back as
// typed. Cells in a date format read as "yyyy-MM-dd", with " HH:mm:ss" when the time is not midnight; a time of
// day alone (a day number below 1 in the 1900 date system; in the 1904 system day 0 is the date 1904-01-01) as
// "HH:mm:ss"; a day number past 9999-12-31 in the workbook's system as the number. A formula cell reads as its
// stored result; an error value reads as empty. The used range runs from A1 to the last cell the sheet holds (blank
// formatted cells included).
class XlsReader {
public:
    XlsReader() = default;
    ~XlsReader();
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    // False with a reason in errorString() (missing, not an .xls workbook, damaged, encrypted, ...).
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_open; }
    QString errorString() const { return m_error; }

    // The worksheets, hidden ones included, in workbook order.
    QStringList sheetNames() const;
    bool selectSheet(int index);
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // The workbook counts its days from 1904-01-01 (day 0) rather than from 1899-12-30.
    bool dates1904() const { return m_1904; }

    // Null for an empty cell; qint64, double, bool or QString otherwise (dates and times as text).
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;

    static QString numberText(double value);

    // A number format's code is a date or time format (the built-in codes by number, others by their text).
    static bool isDateFormat(int code, const QString& format);
    // Excel's day number as the text value() gives a date cell; empty when it names no day this reads.
    static QString serialText(double serial, bool from1904);

    enum class Kind : quint8 { Blank, Number, Date, Text, Boolean };
    struct Cell {
        quint16 column;
        Kind kind;
        bool flag;     // the value of a Boolean
        qint32 string; // index into the strings of a Text
        double number;
    };

private:
    struct Sheet {
        QString name;
        quint32 offset;
    };
    const Cell* cellAt(int row, int column) const;
    bool readGlobals();
    bool readSheet(quint32 offset);
    void addCell(quint32 row, Cell cell);

    bool m_open = false;
    QByteArray m_stream;
    bool m_biff8 = true;
    bool m_1904 = false;
    int m_codepage = 1252;
    QList<Sheet> m_sheets;
    std::vector<bool> m_dateXf; // by XF index: the cell's format is a date format
    // The shared-string table, then the texts the selected sheet holds itself.
    std::vector<QString> m_strings;
    size_t m_shared = 0;
    std::vector<std::vector<Cell>> m_cells; // by row, in column order
    int m_rows = 0;
    int m_columns = 0;
    QString m_error;
};

} // namespace vm
