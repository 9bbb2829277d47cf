/*
 * Splits a raw command line into tokens in one pass, and turns the tokens after the program path
 * into the updater's three arguments, so fromTokens expects a list shaped like the one
 * splitCommandLine returns.
 */
#include "updater/CommandLine.h"

namespace updater {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

} // namespace

QStringList splitCommandLine(const QString& line) {
    QStringList tokens;
    const qsizetype size = line.size();
    qsizetype i = 0;
    for (;;) {
        // Skipping empty quote pairs before a token starts means a lone pair never yields an empty
        // token: for a "" b the tokens are a and b.
        for (;;) {
            while (i < size && isBlank(line.at(i)))
                ++i;
            if (i + 1 < size && line.at(i) == u'"' && line.at(i + 1) == u'"')
                i += 2;
            else
                break;
        }
        if (i >= size)
            break;
        QString token;
        bool quoted = false;
        for (; i < size; ++i) {
            const QChar c = line.at(i);
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && isBlank(c))
                break;
            else
                token += c;
        }
        tokens << token;
    }
    return tokens;
}

UpdateArguments UpdateArguments::fromTokens(const QStringList& tokens) {
    // value gives an empty string for any index past the end.
    return {tokens.value(1), tokens.value(2), tokens.value(3)};
}

} // namespace updater
