#pragma once

#include "platform/report/TextMeasurer.h"
#include "platform/report/Units.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace vm::report {

enum class TextAlignment { LeftJustified, RightJustified, Centered, FullJustified };

// One wrapped line; paragraphEnd marks the last line of a paragraph of a fully justified text, which is drawn
// without stretching.
struct WrappedLine {
    QString text;
    bool paragraphEnd = false;
    bool operator==(const WrappedLine&) const = default;
};
using WrappedLines = QList<WrappedLine>;

// Tab positions in device pixels.
struct TabStops {
    static constexpr int MaxCount = 100;
    int count = 0;
    std::array<double, MaxCount> positions{};
};

struct Justification {
    QString line;   // the line, spaced out when it had no blank to stretch
    int first = -1; // index of the first and last character that is not a blank; -1 on an empty line
    int last = -1;
    int blanks = 0;   // blanks between first and last
    double extra = 0; // pixels added to each of those blanks
};

// Breaks plain text into the lines that fit a rectangle. Positions count the text's bytes in the double-byte code
// page; a character is never split. Lengths are thousandths of a millimetre, measured on the given device.
class PlainText {
public:
    // Wraps text into rect from currentPosition (bytes already placed) on; currentPosition comes back as the bytes
    // consumed. tabStops holds integers in thousandths of a millimetre; entries that are not integers are skipped.
    static void WordWrapText(const TextMeasurer& measurer, const QString& text, const Rect& rect,
                             TextAlignment alignment, bool autoSize, const QFont& font, bool charWrap, int leading,
                             const QStringList* tabStops, int& currentPosition, WrappedLines& lines);
    // Width in device pixels with tabs expanded; without positions a tab stop falls every eight average character
    // widths, and after the last position as well.
    static double TabbedTextWidth(const TextMeasurer& measurer, const QFont& font, const QString& text,
                                  const TabStops& tabs);
    // How a line of a fully justified text is stretched over the width (device pixels).
    static Justification JustifyLine(const TextMeasurer& measurer, const QFont& font, double width, const QString& line,
                                     const TabStops& tabs);
    // A blank after every character but the last; returns the blanks inserted.
    static int SpaceOutLine(QString& line, int& first, int& last);
    // Lines of the font (plus leading) that fit the height; lineHeight receives one line's height.
    static int LinesPerHeight(const TextMeasurer& measurer, const QFont& font, int leading, int height,
                              int& lineHeight);
    static TabStops ConvertTabStops(const QStringList& tabStops, double dpi);
    static QString RemoveAllOccurrences(QString text, const QString& pattern);
};

} // namespace vm::report
