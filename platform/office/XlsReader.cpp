#include "platform/office/XlsReader.h"

#include <QFile>

#include <freexl.h>

#include <cmath>

namespace vm {

QString XlsReader::reason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法打开");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("不是Excel 97-2003工作簿(.xls)");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有Excel 97-2003工作簿");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("工作簿的字符串表无法读取");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("工作簿的字符集无法转换");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("文件已损坏或不完整");
    default:
        return QStringLiteral("工作簿无法读取(错误%1)").arg(code);
    }
}

XlsReader::~XlsReader() {
    close();
}

bool XlsReader::open(const QString& path) {
    close();
    m_error.clear();
    // freexl calls a short file of another kind damaged: the compound file's signature tells them apart.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        m_error = reason(FREEXL_INVALID_CFBF_HEADER);
        return false;
    }
    file.close();
    const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (rc != FREEXL_OK) {
        m_error = reason(rc);
        if (m_handle)
            freexl_close(m_handle);
        m_handle = nullptr;
        return false;
    }
    unsigned int protection = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED) {
        close();
        m_error = QStringLiteral("工作簿已加密");
        return false;
    }
    if (!selectSheet(0)) {
        close();
        m_error = QStringLiteral("工作簿中没有可读的工作表");
        return false;
    }
    return true;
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
    case FREEXL_CELL_DATETIME: {
        // A date-time at midnight reads as the date alone, as the program writes dates.
        QString text = QString::fromUtf8(cell.value.text_value);
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
        return text;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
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
