#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace vm::report {

class Report;

// A template that cannot be read; text() is the message for the user.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The report template stream: JSON under a magic key with the format version; properties equal to their defaults
// are left out. Nothing in a template binds code: it names no events, scripts or statements, and data fields are
// looked up only in the pipeline the program gives the report.
class ReportTemplate {
public:
    static constexpr int FormatVersion = 1;
    static constexpr qint64 MaxSize = 8 * 1024 * 1024;
    static inline const char* MagicKey = "VmReportTemplate";

    static QByteArray save(const Report& report);
    // Checks the whole template, then replaces the report's whole layout with it; on any fault throws TemplateError
    // and leaves the report as it was.
    static void load(Report& report, const QByteArray& bytes);
};

} // namespace vm::report
