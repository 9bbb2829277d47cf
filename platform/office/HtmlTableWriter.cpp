/*
 * Writes a TableSource as a minimal UTF-8 HTML page holding one bordered table: a header row, then
 * one row per data row, with every cell escaped. write saves the page to disk through QSaveFile.
 */
#include "platform/office/HtmlTableWriter.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>

namespace vm {

namespace {

QString cellText(const QVariant& v) {
    // Dates and date-times get fixed yyyy-MM-dd formats, so the text does not depend on the
    // locale; other values use QVariant's own conversion.
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return v.toString();
    }
}

// Escaped text; an empty cell keeps its borders with a non-breaking space.
QString cell(const QString& text) {
    return text.isEmpty() ? QStringLiteral("&nbsp;") : text.toHtmlEscaped();
}

} // namespace

QByteArray HtmlTableWriter::page(const TableSource& table, const QString& title) {
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n"
                           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>");
    html += title.toHtmlEscaped();
    html += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    const int columns = table.columnCount();
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th>") + cell(table.header(c)) + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n");
    const int rows = table.rowCount();
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td>") + cell(cellText(table.value(r, c))) + QStringLiteral("</td>");
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html.toUtf8();
}

bool HtmlTableWriter::write(const QString& path, const TableSource& table, const QString& title, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any existing file unchanged. The failing step's message goes to error when a pointer
    // is given.
    if (!file.open(QIODevice::WriteOnly) || file.write(page(table, title)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vm
