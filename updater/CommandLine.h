#pragma once

#include <QString>
#include <QStringList>

namespace updater {

// Splits a command line into its tokens, the program's own path first. Blanks and control characters separate
// tokens outside double quotes; a double quote opens a stretch that runs to the next one (or to the end of the
// line) and the quotes are dropped; a backslash is an ordinary character, so "C:\Prog\Update\" keeps its final
// backslash. An argument that starts with an empty pair of quotes loses the pair and the blanks after it.
QStringList splitCommandLine(const QString& line);

// The updater's three arguments; an argument the command line does not give is empty.
struct UpdateArguments {
    QString downloadFolder;
    QString programFolder;
    QString programToStart;

    // From a token list whose first token is the program's own path.
    static UpdateArguments fromTokens(const QStringList& tokens);
};

} // namespace updater
