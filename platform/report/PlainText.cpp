/*
 * Wraps plain text into lines that fit a rectangle measured in thousandths of a millimetre on a
 * TextMeasurer, and helps draw them. PlainTextParser splits the text into words, single blanks,
 * tabs and line breaks, and tracks its position as a running sum of byteWeight values. TextWrapper
 * takes those tokens and appends them to the current line while they fit. When one does not fit,
 * it either moves the word to a new line or splits it, and it stops when one more line would pass
 * the rectangle's bottom. currentPosition returns where it stopped, so a later call with the same
 * text continues in the next rectangle. The other functions expand tabs, justify a line, count
 * lines per height, convert tab-stop lists and remove a pattern.
 */
#include "platform/report/PlainText.h"

#include <QChar>

#include <vector>

namespace vm::report {

namespace {

const QString LineBreakText = QStringLiteral("\r\n");

enum class TokenKind { None, Word, Blank, Tab, LineBreak };

struct Token {
    TokenKind kind = TokenKind::None;
    QString text;
    int start = 0; // bytes of the text before the token
    // None tokens and Word tokens without text are empty; blank, tab and line-break tokens never
    // are.
    bool isEmpty() const { return kind == TokenKind::None || (kind == TokenKind::Word && text.isEmpty()); }
    void clear() { *this = Token(); }
};

// Reads words, single blanks, single tabs and line breaks; a NUL ends the text.
class PlainTextParser {
public:
    void SetParserText(const QString& text) {
        m_text = text;
        // m_end[i] is the summed weight through character i, so the position before character i is
        // m_end[i-1]. Weights 1, 2 and 1 give 1, 3 and 4, and a length of 4.
        m_end.resize(size_t(text.size()));
        int bytes = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            bytes += byteWeight(text[i]);
            m_end[size_t(i)] = bytes;
        }
        m_length = bytes;
        m_index = 0;
        m_position = 0;
        m_ended = false;
    }

    void SetParserPosition(int bytes) {
        // A position past the length marks the parser as ended, so the next token is None.
        // Otherwise the parser stops at the first character ending after the position, and the
        // position snaps back to that character's start. With ends 1, 3 and 4, position 2 gives
        // index 1 and position 1.
        m_ended = bytes > m_length;
        m_index = 0;
        while (m_index < int(m_text.size()) && m_end[size_t(m_index)] <= bytes)
            ++m_index;
        m_position = m_ended ? m_length + 1 : bytesBefore(m_index);
    }

    int position() const { return m_position; }
    int length() const { return m_length; }

    Token NextToken() {
        Token token;
        token.kind = TokenKind::Word;
        token.start = m_position;
        while (!m_ended) {
            if (m_index >= int(m_text.size()) || m_text[m_index].unicode() == 0) {
                // A NUL ends the text like its end does: all of it counts as placed.
                m_ended = true;
                // m_length + 1 lies past every valid position, so resuming from it with
                // SetParserPosition ends the parser at once.
                m_position = m_length + 1;
                break;
            }
            const QChar c = m_text[m_index];
            const bool inWord = !token.text.isEmpty();
            // A separator ends a pending word without being consumed; read first, it becomes its
            // own one-character token.
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (inWord)
                    break;
                advance();
                if (c == QLatin1Char(' ')) {
                    token.kind = TokenKind::Blank;
                    token.text = QStringLiteral(" ");
                } else if (c == QLatin1Char('\t')) {
                    token.kind = TokenKind::Tab;
                    token.text = QStringLiteral("\t");
                } else {
                    // CR LF is read as one break; lone CR and LF are breaks too. All of them give
                    // the same token text.
                    if (c == QLatin1Char('\r') && m_index < int(m_text.size()) && m_text[m_index] == QLatin1Char('\n'))
                        advance();
                    token.kind = TokenKind::LineBreak;
                    token.text = LineBreakText;
                }
                return token;
            }
            advance();
            token.text += c;
        }
        if (token.text.isEmpty())
            token.kind = TokenKind::None;
        return token;
    }

private:
    int bytesBefore(int index) const { return index > 0 ? m_end[size_t(index - 1)] : 0; }
    void advance() {
        ++m_index;
        m_position = bytesBefore(m_index);
    }

    QString m_text;
    std::vector<int> m_end; // bytes through each character
    int m_length = 0;
    int m_index = 0;
    int m_position = 0;
    bool m_ended = false;
};

// The state of one wrap.
class TextWrapper {
public:
    TextWrapper(const TextMeasurer& measurer) : m_measurer(measurer) {}

    TextAlignment alignment = TextAlignment::LeftJustified;
    Rect rect;
    bool autoSize = false;
    int currentPosition = 0;
    bool charWrap = false;
    QFont font;
    int leading = 0;
    TabStops tabs;
    bool hasTabStops = false;
    QString text;
    WrappedLines lines;

    void AssignTabStops(const QStringList* tabStops) {
        hasTabStops = tabStops && !tabStops->isEmpty();
        if (hasTabStops)
            tabs = PlainText::ConvertTabStops(*tabStops, m_measurer.dpiX());
    }

    void BeginWrap() {
        lines.clear();
        // Line height is the font's height converted to thousandths of a millimetre, plus the
        // leading.
        m_lineHeight = pixelsToThou(m_measurer.textHeight(font), m_measurer.dpiY()) + leading;
        int margin = 0;
        // With autoSize, 30% of a blank's width is added to the usable width.
        if (autoSize)
            margin = int(
                std::lround(0.3 * pixelsToThou(m_measurer.textWidth(font, QStringLiteral(" ")), m_measurer.dpiX())));
        // Unless one line fits strictly inside the rectangle, nothing is wrapped, no lines are
        // returned and currentPosition stays unchanged.
        if (rect.top + m_lineHeight < rect.bottom) {
            m_parser.SetParserText(text);
            m_parser.SetParserPosition(currentPosition);
            // When resuming mid-text, the first line is a continuation, so WrapLines drops up to
            // two blanks at its start.
            m_continuation = currentPosition != 0;
            m_availableWidth = rect.right - rect.left + margin;
            WrapLines();
        }
    }

private:
    int TextWidthOf(const QString& s) const {
        const double px = s.contains(QLatin1Char('\t')) ? PlainText::TabbedTextWidth(m_measurer, font, s, tabs)
                                                        : m_measurer.textWidth(font, s);
        return pixelsToThou(px, m_measurer.dpiX());
    }

    void AddWrappedLine(QString line, bool paragraphEnd) {
        // Trailing blanks and control characters are trimmed only when the line ends with a blank:
        // "ab \t " becomes "ab", but "ab\t" is kept.
        if (line.endsWith(QLatin1Char(' '))) {
            while (!line.isEmpty() && line.back().unicode() <= 32)
                line.chop(1);
        }
        // paragraphEnd is kept only for full justification; for other alignments every line is
        // stored as false.
        lines.append({line, paragraphEnd && alignment == TextAlignment::FullJustified});
        m_continuation = true;
    }

    // The part of word that still fits behind line, and the rest; a double-byte unit needs one "A" to spare.
    void SplitWord(const QString& line, const Token& word, QString& part, Token& rest) {
        if (m_widthOfA < 0)
            m_widthOfA = TextWidthOf(QStringLiteral("A"));
        const int a = m_widthOfA;
        const int n = int(word.text.size());
        const auto unitLength = [&](int i) {
            return word.text[i].isHighSurrogate() && i + 1 < n && word.text[i + 1].isLowSurrogate() ? 2 : 1;
        };
        // Widths grow with the prefix, so every unit up to the longest prefix that leaves an "A" to spare fits:
        // found by halving, the walk goes on from there one unit at a time.
        int accepted = 0;
        int lo = 0;
        int hi = n;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            // The search finds the longest prefix that still leaves one "A" of width free, a bound
            // that holds for every unit.
            if (TextWidthOf(line + word.text.left(mid)) <= m_availableWidth - a)
                lo = mid;
            else
                hi = mid - 1;
        }
        // The cut is moved back so it does not fall between the two halves of a surrogate pair.
        if (lo > 0 && lo < n && word.text[lo].isLowSurrogate())
            --lo;
        accepted = lo;
        for (int i = lo; i < n;) {
            const int units = unitLength(i);
            const int bytes = byteWeight(word.text[i]);
            const int w = TextWidthOf(line + word.text.left(i + units));
            // Beyond that prefix, a unit of weight 1 may use the full width, while a unit of
            // weight 2 still needs one "A" of width to spare.
            if (w > m_availableWidth - a * (bytes - 1))
                break;
            i += units;
            accepted = i;
        }
        // Without this, an over-wide first unit on an empty line would never be placed and
        // wrapping would not advance.
        if (accepted == 0 && n > 0 && line.isEmpty()) {
            // An empty line always takes its first unit, so that wrapping advances.
            accepted = unitLength(0);
        }
        part = word.text.left(accepted);
        rest.clear();
        if (accepted < n) {
            rest.kind = word.kind;
            rest.text = word.text.mid(accepted);
            // The rest starts after the accepted part, counted by weight.
            rest.start = word.start + byteLength(part);
        }
    }

    void BreakLine(QString& line, Token& rest, Token& token) {
        // A word is split under character wrap, on an empty line, or when it alone is wider than
        // the rectangle. Otherwise it moves whole to the next line, and currentPosition points at
        // its start.
        const bool split = charWrap || line.isEmpty() || TextWidthOf(token.text) > m_availableWidth;
        if (split) {
            QString part;
            SplitWord(line, token, part, rest);
            line += part;
            currentPosition = token.start + byteLength(part);
            // The word's remainder now lives in rest, so the token is cleared.
            token.clear();
        } else {
            currentPosition = token.start;
        }
        AddWrappedLine(line, false);
    }

    void FetchNextWord(QString& line, Token& rest, Token& token) {
        // The remainder of a split word comes before any new token from the parser.
        if (!rest.isEmpty()) {
            token = rest;
            rest.clear();
        } else if (token.isEmpty()) {
            token = m_parser.NextToken();
            // At the end of the text, the pending line is closed as a paragraph end, and
            // currentPosition moves past the end.
            if (token.isEmpty()) {
                if (!line.isEmpty())
                    AddWrappedLine(line, true);
                currentPosition = m_parser.position();
            }
        }
    }

    void WrapLines() {
        QString line;
        Token rest;
        int blankCount = 0;
        bool closed = false;
        bool full = false;
        Token token = m_parser.NextToken();
        while (!token.isEmpty() && !full) {
            // A line break always closes the line, so two breaks in a row give an empty line.
            if (token.kind == TokenKind::LineBreak) {
                AddWrappedLine(line, true);
                currentPosition = m_parser.position();
                line.clear();
                token.clear();
                m_continuation = false;
                blankCount = 0;
                closed = true;
            } else {
                // After a wrapped line, leading blanks are counted. On the first non-blank, up to
                // two of them are removed from the line's start: "word  next" wrapped before the
                // blanks starts "next". A third blank ends the continuation, and all three blanks
                // stay in the line.
                if (m_continuation) {
                    if (token.kind == TokenKind::Blank) {
                        if (++blankCount > 2) {
                            blankCount = 0;
                            m_continuation = false;
                        }
                    } else {
                        int drop = 0;
                        while (drop < blankCount && drop < line.size() && line[drop] == QLatin1Char(' '))
                            ++drop;
                        line.remove(0, drop);
                        blankCount = 0;
                        m_continuation = false;
                    }
                }
                if (TextWidthOf(line + token.text) <= m_availableWidth) {
                    line += token.text;
                    token.clear();
                } else {
                    BreakLine(line, rest, token);
                    line.clear();
                    closed = true;
                }
            }
            // A line has just closed; if one more line would pass the bottom, wrapping stops. With
            // a line height of 5000, top 0 and bottom 12000, it stops after the second line, since
            // 3 × 5000 exceeds 12000.
            if (closed && (lines.size() + 1) * m_lineHeight + rect.top > rect.bottom) {
                full = true;
                // The pending token starts the next rectangle.
                if (!token.isEmpty())
                    currentPosition = token.start;
            }
            if (!full)
                FetchNextWord(line, rest, token);
        }
        // When nothing was wrapped, the position is wherever the parser stopped.
        if (lines.isEmpty())
            currentPosition = m_parser.position();
    }

    const TextMeasurer& m_measurer;
    PlainTextParser m_parser;
    int m_lineHeight = 0;
    bool m_continuation = false;
    int m_availableWidth = 0;
    int m_widthOfA = -1;
};

bool isBlank(QChar c) {
    return c == QLatin1Char(' ');
}

} // namespace

void PlainText::WordWrapText(const TextMeasurer& measurer, const QString& text, const Rect& rect,
                             TextAlignment alignment, bool autoSize, const QFont& font, bool charWrap, int leading,
                             const QStringList* tabStops, int& currentPosition, WrappedLines& lines) {
    TextWrapper wrapper(measurer);
    wrapper.rect = rect;
    wrapper.alignment = alignment;
    wrapper.autoSize = autoSize;
    wrapper.charWrap = charWrap;
    wrapper.font = font;
    wrapper.leading = leading;
    wrapper.AssignTabStops(tabStops);
    wrapper.text = text;
    wrapper.currentPosition = currentPosition;
    wrapper.BeginWrap();
    currentPosition = wrapper.currentPosition;
    lines = wrapper.lines;
}

double PlainText::TabbedTextWidth(const TextMeasurer& measurer, const QFont& font, const QString& text,
                                  const TabStops& tabs) {
    // Past the last explicit stop, tabs fall on multiples of eight average character widths.
    const double interval = 8 * measurer.averageCharWidth(font);
    double x = 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype tab = text.indexOf(QLatin1Char('\t'), from);
        x += measurer.textWidth(font, text.mid(from, tab < 0 ? -1 : tab - from));
        if (tab < 0)
            break;
        double next = -1;
        for (int i = 0; i < tabs.count; ++i) {
            // A tab jumps to the first explicit stop strictly right of x. Past the last stop, it
            // moves to the next interval beyond that stop: with the last stop at 100, an interval
            // of 40 and x at 130, it lands at 140. With a zero interval, the tab adds nothing.
            if (tabs.positions[size_t(i)] > x) {
                next = tabs.positions[size_t(i)];
                break;
            }
        }
        if (next < 0) {
            const double base = tabs.count > 0 ? tabs.positions[size_t(tabs.count - 1)] : 0;
            next = interval > 0 ? base + (std::floor((x - base) / interval) + 1) * interval : x;
        }
        x = next;
        from = tab + 1;
    }
    return x;
}

// Puts a blank between every two characters, but not inside a surrogate pair, so a line without
// blanks can still be justified: "abc" becomes "a b c" with 2 inserted.
int PlainText::SpaceOutLine(QString& line, int& first, int& last) {
    QString spaced;
    const qsizetype n = line.size();
    int inserted = 0;
    for (qsizetype i = 0; i < n; ++i) {
        spaced += line[i];
        // A surrogate pair stays whole.
        if (line[i].isHighSurrogate() && i + 1 < n && line[i + 1].isLowSurrogate())
            continue;
        if (i + 1 < n) {
            spaced += QLatin1Char(' ');
            ++inserted;
        }
    }
    line = spaced;
    first = 0;
    while (first < line.size() && isBlank(line[first]))
        ++first;
    last = int(line.size()) - 1;
    while (last >= 0 && isBlank(line[last]))
        --last;
    return inserted;
}

Justification PlainText::JustifyLine(const TextMeasurer& measurer, const QFont& font, double width, const QString& line,
                                     const TabStops& tabs) {
    Justification j;
    j.line = line;
    if (line.isEmpty())
        return j;
    int first = 0;
    while (first < line.size() && isBlank(line[first]))
        ++first;
    int last = int(line.size()) - 1;
    while (last >= first && isBlank(line[last]))
        --last;
    int blanks = 0;
    for (int i = first; i <= last; ++i) {
        if (isBlank(line[i]))
            ++blanks;
    }
    // An all-blank line returns with only line set.
    if (last < first)
        return j;
    // A line without inner blanks is spaced out, and the justification then works on the spaced
    // copy.
    if (blanks == 0) {
        QString core = line.mid(first, last - first + 1);
        int f = 0;
        int l = 0;
        blanks = SpaceOutLine(core, f, l);
        j.line = core;
        first = f;
        last = l;
    }
    j.first = first;
    j.last = last;
    j.blanks = blanks;
    const double w = TabbedTextWidth(measurer, font, j.line.mid(first, last - first + 1), tabs);
    if (blanks > 0)
        j.extra = (width - w) / blanks;
    return j;
}

int PlainText::LinesPerHeight(const TextMeasurer& measurer, const QFont& font, int leading, int height,
                              int& lineHeight) {
    double cell = measurer.textHeight(font);
    if (leading != 0)
        cell += thouToPixels(leading, measurer.dpiY());
    // The cell is cut down to whole pixels and converted back into lineHeight. A 100-pixel height
    // with a 23-pixel cell holds 4 lines.
    const int cellPx = int(cell);
    const int heightPx = thouToPixels(height, measurer.dpiY());
    lineHeight = pixelsToThou(cellPx, measurer.dpiY());
    return cellPx > 0 ? heightPx / cellPx : 0;
}

TabStops PlainText::ConvertTabStops(const QStringList& tabStops, double dpi) {
    TabStops tabs;
    for (const QString& entry : tabStops) {
        // At most MaxCount stops are kept. Entries that are not numbers are skipped and do not
        // count toward the limit.
        if (tabs.count >= TabStops::MaxCount)
            break;
        bool ok = false;
        const int thou = entry.trimmed().toInt(&ok);
        if (!ok)
            continue;
        tabs.positions[size_t(tabs.count++)] = thouToPixels(thou, dpi);
    }
    return tabs;
}

QString PlainText::RemoveAllOccurrences(QString text, const QString& pattern) {
    // An empty pattern is always found at index 0, so the loop below would never end.
    if (pattern.isEmpty())
        return text;
    qsizetype at;
    // Each search restarts at the beginning, so occurrences formed by a removal go too: "aabb"
    // without "ab" becomes "ab", then "".
    while ((at = text.indexOf(pattern)) >= 0)
        text.remove(at, pattern.size());
    return text;
}

} // namespace vm::report
