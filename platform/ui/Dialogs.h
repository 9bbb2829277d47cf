#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

class QPrinter;
class QWidget;

namespace vm {

// Every message box and file dialog of the programs goes through here. In scripted mode (tests) nothing is shown:
// answers come from a queue and every box is recorded.
class Dialogs {
public:
    enum class Kind { Information, Warning, Error, Confirmation };

    struct Shown {
        Kind kind;
        QString caption;
        QString text;
        QString details;
    };

    // Boxes with the Chinese titles "信息", "警告", "错误", "确认" unless a caption is given.
    // details, when given, is behind the box's "显示详细信息" button (the database's own words of an error, say).
    static void information(QWidget* parent, const QString& text, const QString& caption = QString(),
                            const QString& details = QString());
    static void warning(QWidget* parent, const QString& text, const QString& caption = QString(),
                        const QString& details = QString());
    static void error(QWidget* parent, const QString& text, const QString& caption = QString(),
                      const QString& details = QString());
    // Yes/No question; true for Yes.
    static bool confirm(QWidget* parent, const QString& text, const QString& caption = QString());
    // The general form: buttons "确定", "取消", "是(&Y)", "否(&N)", ...; returns the button pressed.
    static QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
                                               const QString& details = QString());

    // File dialogs; an empty text when cancelled. selectedFilter receives the filter chosen.
    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr);
    static QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                        const QString& filter = QString());
    // Replace: an existing file is taken without the question whether to overwrite it.
    enum class Overwrite { Ask, Replace };
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                                   const QString& filter = QString(), QString* selectedFilter = nullptr,
                                   Overwrite overwrite = Overwrite::Ask);
    static QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

    // The print dialog; false when cancelled. Scripted, the next file answer is where the printer writes its pages
    // as PDF (empty = cancelled).
    static bool print(QWidget* parent, QPrinter* printer);

    static QString defaultCaption(Kind kind);
    // "text|patterns|text|patterns" with patterns split by ";" as Windows dialogs take them, turned into Qt's
    // "text (patterns);;..." form: each text's own "(...)" is replaced by exactly its patterns, blank-separated.
    static QString qtFilter(const QString& pairs);

    // Scripted mode for tests.
    static void setScripted(bool on);
    static bool isScripted();
    // Next answer of a message box; without one queued, the default button (or the first of the box) is taken.
    static void pushAnswer(QMessageBox::StandardButton answer);
    // Next answer of a file or folder dialog (empty = cancelled); selectedFilter is reported back when given.
    static void pushFile(const QString& path, const QString& selectedFilter = QString());
    static QList<Shown> shown();
    static void clearShown();
};

} // namespace vm
