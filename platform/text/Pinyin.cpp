#include "platform/text/Pinyin.h"

#include "platform/text/Gbk.h"

namespace vm {

QByteArray pinyinInitials(const QByteArray& gbkText) {
    static const QByteArray yan = toGbk(QStringLiteral("闫"));
    QByteArray result;
    result.reserve(gbkText.size());
    int pos = 0;
    while (pos < gbkText.size()) {
        const quint8 lead = quint8(gbkText[pos]);
        if (pos + 1 < gbkText.size() && lead >= 160 && quint8(gbkText[pos + 1]) >= 160) {
            // 闫 is a level-two character, outside every range, yet a common surname. Compared in place: a copy
            // of every character costs more than the rest of the routine.
            if (yan.size() == 2 && gbkText[pos] == yan[0] && gbkText[pos + 1] == yan[1]) {
                result += 'Y';
            } else {
                const int q = (lead - 160) * 100 + (quint8(gbkText[pos + 1]) - 160);
                for (const PinyinRange& range : PinyinRanges) {
                    if (q >= range.from && q <= range.to) {
                        result += range.letter;
                        break;
                    }
                }
            }
            pos += 2;
        } else {
            result += gbkText[pos];
            ++pos;
        }
    }
    return result;
}

QString pinyinInitials(const QString& text) {
    return fromGbk(pinyinInitials(toGbk(text)));
}

} // namespace vm
