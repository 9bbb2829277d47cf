#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace vm::test {

// The text of a PDF file as poppler's pdftotext lays it out.
inline QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace vm::test
