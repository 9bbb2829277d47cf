/*
 * Shared helpers for data-bound controls: writing a value through a FieldLink and showing any
 * refusal in an error dialog, telling the user that text was cut, and trimming typed text to a
 * field's length in GBK bytes. fitTyped compares the new text with the text before it to find the
 * part just typed, so only that part is shortened.
 */
#include "platform/data/widgets/DataControl.h"

#include "platform/data/DbError.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Notice.h"

#include <algorithm>
#include <stdexcept>

namespace vm {

bool writeOrReport(QWidget* control, FieldLink& link, const QVariant& value) {
    try {
        link.write(value);
        return true;
    } catch (const std::runtime_error& e) {
        Dialogs::error(control, QString::fromStdString(e.what()), QString(), detailsOf(e));
        emit link.refresh();
        return false;
    }
}

QString cutNotice(int maxBytes) {
    return QStringLiteral("文字超出此栏的长度（%1字节），超出的部分已截去。").arg(maxBytes);
}

void noticeCut(QWidget* control, int maxBytes) {
    Notice::show(control, cutNotice(maxBytes));
}

QString fitTyped(const QString& before, const QString& typed, int* cursor, int maxBytes) {
    const int end = std::clamp(*cursor, 0, int(typed.size()));
    // The text after the cursor was there before; so was the common beginning up to where typing started.
    const int tail = int(typed.size()) - end;
    int start = 0;
    // limit keeps the common beginning from running into the unchanged tail. Example: before
    // "abcd", typed "abXcd", cursor 3: tail is 2, limit is min(3, 4-2) = 2, start stops at 2, and
    // "X" is the inserted part.
    const int limit = std::min(end, int(before.size()) - tail);
    while (start < limit && before[start] == typed[start])
        ++start;
    const QString head = typed.left(start);
    const QString rest = typed.mid(end);
    const int room = maxBytes - gbkLength(head) - gbkLength(rest);
    // If the kept text alone is already over the limit, the whole text is cut from the left and
    // the cursor is kept inside what remains.
    if (room < 0) {
        const QString cut = leftGbk(typed, maxBytes);
        *cursor = std::min(end, int(cut.size()));
        return cut;
    }
    const QString inserted = leftGbk(typed.mid(start, end - start), room);
    *cursor = int(head.size() + inserted.size());
    return head + inserted + rest;
}

} // namespace vm
