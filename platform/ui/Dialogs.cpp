/*
 * Routes every message box, file dialog, folder dialog and print dialog through one place. That
 * place either shows the real Qt dialog, with Chinese captions and button texts, or, in scripted
 * mode, shows nothing and answers from queues. A single function-local Script holds the mode, the
 * queued button answers, the queued file answers and a record of every message box. setScripted
 * empties every queue, so it must come before tests push answers. File, folder and print dialogs
 * all draw from one file queue, in the order they are called.
 */
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QQueue>

namespace vm {

namespace {

// Holds the state of scripted mode, shared by every Dialogs call in the process.
struct Script {
    bool on = false;
    QQueue<QMessageBox::StandardButton> answers;
    // Each entry pairs a path with the filter to report back; an empty path reads as cancelled.
    QQueue<QPair<QString, QString>> files;
    QList<Dialogs::Shown> shown;
};

Script& script() {
    static Script s;
    return s;
}

QMessageBox::Icon iconOf(Dialogs::Kind kind) {
    switch (kind) {
    case Dialogs::Kind::Information:
        return QMessageBox::Information;
    case Dialogs::Kind::Warning:
        return QMessageBox::Warning;
    case Dialogs::Kind::Error:
        return QMessageBox::Critical;
    case Dialogs::Kind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QString buttonText(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return QStringLiteral("确定");
    case QMessageBox::Cancel:
        return QStringLiteral("取消");
    case QMessageBox::Yes:
        return QStringLiteral("是(&Y)");
    case QMessageBox::No:
        return QStringLiteral("否(&N)");
    case QMessageBox::Help:
        return QStringLiteral("&帮助");
    case QMessageBox::Abort:
        return QStringLiteral("&中止");
    case QMessageBox::Retry:
        return QStringLiteral("&重试");
    case QMessageBox::Ignore:
        return QStringLiteral("&跳过");
    default:
        return QString();
    }
}

// This order of preference applies when no answer is queued and no default is given: Yes|No gives
// Yes, and an empty set gives Ok.
QMessageBox::StandardButton firstButton(QMessageBox::StandardButtons buttons) {
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Abort,
                   QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::Help}) {
        if (buttons.testFlag(b))
            return b;
    }
    return QMessageBox::Ok;
}

// An empty queue gives an empty pair, which callers read as cancelled.
QPair<QString, QString> nextFile() {
    auto& s = script();
    return s.files.isEmpty() ? QPair<QString, QString>() : s.files.dequeue();
}

} // namespace

QString Dialogs::defaultCaption(Kind kind) {
    switch (kind) {
    case Kind::Information:
        return QStringLiteral("信息");
    case Kind::Warning:
        return QStringLiteral("警告");
    case Kind::Error:
        return QStringLiteral("错误");
    case Kind::Confirmation:
        return QStringLiteral("确认");
    }
    return QString();
}

QMessageBox::StandardButton Dialogs::message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton, const QString& details) {
    const QString title = caption.isEmpty() ? defaultCaption(kind) : caption;
    auto& s = script();
    if (s.on) {
        // Every box is recorded before it is answered, whether or not an answer is queued, so
        // tests see each box in order.
        s.shown.append({kind, title, text, details});
        if (!s.answers.isEmpty())
            return s.answers.dequeue();
        return defaultButton != QMessageBox::NoButton ? defaultButton : firstButton(buttons);
    }
    QMessageBox box(iconOf(kind), title, text, buttons, parent);
    // Only the buttons that buttonText knows are renamed; any other button keeps Qt's own text.
    for (QAbstractButton* button : box.buttons()) {
        const QString t = buttonText(box.standardButton(button));
        if (!t.isEmpty())
            button->setText(t);
    }
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(details);
    // For a box built only from standard buttons, exec returns the value of the standard button
    // pressed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Dialogs::information(QWidget* parent, const QString& text, const QString& caption, const QString& details) {
    message(parent, Kind::Information, caption, text, QMessageBox::Ok, QMessageBox::NoButton, details);
}

void Dialogs::warning(QWidget* parent, const QString& text, const QString& caption, const QString& details) {
    message(parent, Kind::Warning, caption, text, QMessageBox::Ok, QMessageBox::NoButton, details);
}

void Dialogs::error(QWidget* parent, const QString& text, const QString& caption, const QString& details) {
    message(parent, Kind::Error, caption, text, QMessageBox::Ok, QMessageBox::NoButton, details);
}

bool Dialogs::confirm(QWidget* parent, const QString& text, const QString& caption) {
    // Yes is the default, so pressing Enter in a real box, or running scripted with no queued
    // answer, confirms.
    return message(parent, Kind::Confirmation, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

bool Dialogs::print(QWidget* parent, QPrinter* printer) {
    if (script().on) {
        // The queued path becomes the PDF file the printer writes; no other printer settings are
        // changed.
        const QString path = nextFile().first;
        if (path.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return true;
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString Dialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                 QString* selectedFilter) {
    if (script().on) {
        const auto f = nextFile();
        if (selectedFilter && !f.second.isEmpty())
            *selectedFilter = f.second;
        return f.first;
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter, selectedFilter);
}

QStringList Dialogs::getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                      const QString& filter) {
    if (script().on) {
        const QString f = nextFile().first;
        // One queued path holds several files separated by newlines; its filter part is not used.
        return f.isEmpty() ? QStringList() : f.split(QLatin1Char('\n'));
    }
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString Dialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                 QString* selectedFilter, Overwrite overwrite) {
    if (script().on) {
        const auto f = nextFile();
        if (selectedFilter && !f.second.isEmpty())
            *selectedFilter = f.second;
        return f.first;
    }
    const QFileDialog::Options options =
        overwrite == Overwrite::Replace ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter, selectedFilter, options);
}

QString Dialogs::getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) {
    // The filter half of the queued answer is dropped here.
    if (script().on)
        return nextFile().first;
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

QString Dialogs::qtFilter(const QString& pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read two at a time, and an odd part at the end is ignored: "Text
    // (*.txt)|*.txt;*.log|All|*.*" gives "Text (*.txt *.log);;All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        // The last "(" starts the text's own pattern list, which is cut off and rebuilt from the
        // patterns part.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            text.truncate(open);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        filters << text.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// Answers, files and the record are cleared whether the mode is switched on or off, so what one
// test leaves never reaches the next.
void Dialogs::setScripted(bool on) {
    auto& s = script();
    s.on = on;
    s.answers.clear();
    s.files.clear();
    s.shown.clear();
}

bool Dialogs::isScripted() {
    return script().on;
}

void Dialogs::pushAnswer(QMessageBox::StandardButton answer) {
    script().answers.enqueue(answer);
}

void Dialogs::pushFile(const QString& path, const QString& selectedFilter) {
    script().files.enqueue({path, selectedFilter});
}

QList<Dialogs::Shown> Dialogs::shown() {
    // Returns a copy of the record; clearShown empties the original.
    return script().shown;
}

void Dialogs::clearShown() {
    script().shown.clear();
}

} // namespace vm
