#include "platform/office/XlsReader.h"

#include <freexl.h>

#include <cmath>

namespace vm {

XlsReader::~XlsReader() {
    close();
}

bool XlsReader::open(const QString& path) {
    close();
    const int rc = freexl_open(path.toLocal8Bit().constData(), &m_handle);
    if (rc != FREEXL_OK) {
        m_error = QStringLiteral("%1 (%2)").arg(path).arg(rc);
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        return false;
    }
    return selectSheet(0);
}

void XlsReader::close() {
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_rows = m_columns = 0;
}

QStringList XlsReader::sheetNames() const {
    QStringList names;
    unsigned int count = 0;
    if (!m_handle || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return names;
    for (unsigned short i = 0; i < count; ++i) {
        const char* name = nullptr;
        freexl_get_worksheet_name(m_handle, i, &name);
        names.append(QString::fromUtf8(name ? name : ""));
    }
    return names;
}

bool XlsReader::selectSheet(int index) {
    m_rows = m_columns = 0;
    if (!m_handle || freexl_select_active_worksheet(m_handle, quint16(index)) != FREEXL_OK)
        return false;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
        return false;
    m_rows = int(rows);
    m_columns = columns;
    return true;
}

QVariant XlsReader::value(int row, int column) const {
    if (!m_handle || row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    FreeXL_CellValue cell;
    if (freexl_get_cell_value(m_handle, quint32(row), quint16(column), &cell) != FREEXL_OK)
        return {};
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return qint64(cell.value.int_value);
    case FREEXL_CELL_DOUBLE: {
        const double d = cell.value.double_value;
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return qint64(d);
        return d;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(cell.value.text_value);
    default:
        return {};
    }
}

QString XlsReader::numberText(double value) {
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString XlsReader::text(int row, int column) const {
    const QVariant v = value(row, column);
    if (v.typeId() == QMetaType::Double)
        return numberText(v.toDouble());
    return v.toString();
}

} // namespace vm
