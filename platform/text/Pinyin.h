#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace vm {

// q = (lead - 160) * 100 + (trail - 160) of a GB2312 level-one character, by initial. I, U and V have no
// range (from > to).
struct PinyinRange {
    char letter;
    int from;
    int to;
};
inline constexpr std::array<PinyinRange, 26> PinyinRanges{{
    {'A', 1601, 1636}, {'B', 1637, 1832}, {'C', 1833, 2077}, {'D', 2078, 2273}, {'E', 2274, 2301}, {'F', 2302, 2432},
    {'G', 2433, 2593}, {'H', 2594, 2786}, {'I', 0, -1},      {'J', 2787, 3105}, {'K', 3106, 3211}, {'L', 3212, 3471},
    {'M', 3472, 3634}, {'N', 3635, 3722}, {'O', 3723, 3729}, {'P', 3730, 3857}, {'Q', 3858, 4026}, {'R', 4027, 4085},
    {'S', 4086, 4389}, {'T', 4390, 4557}, {'U', 0, -1},      {'V', 0, -1},      {'W', 4558, 4683}, {'X', 4684, 4924},
    {'Y', 4925, 5248}, {'Z', 5249, 5589},
}};

// Upper-case initials of the GB2312 level-one characters (and of 闫); other double-byte characters are dropped,
// single-byte characters are copied as they are.
QByteArray pinyinInitials(const QByteArray& gbkText);
QString pinyinInitials(const QString& text);

} // namespace vm
