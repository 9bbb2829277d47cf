/*
 * Binds a plain text edit to a field. Each change is written, and text over the byte limit is cut
 * first. The limit is the smaller positive of the column size and m_maxBytes, counted in GBK
 * bytes. m_loading marks text the control sets itself, so changed ignores it.
 */
#include "platform/data/widgets/DBMemo.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/text/Gbk.h"

#include <QTextCursor>

namespace vm {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBMemo::load);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::changed);
}

void DBMemo::load() {
    const Field* f = m_link.field();
    const QString text = f ? f->asString() : QString();
    setReadOnly(f && !m_link.canWrite());
    // An identical text is not set again, which keeps the caret and undo history when the field
    // refreshes with the value just written.
    if (text == toPlainText())
        return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void DBMemo::changed() {
    if (m_loading)
        return;
    const Field* f = m_link.field();
    if (!f)
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
    QString text = toPlainText();
    int limit = f->size();
    // For example, column 100 with m_maxBytes 40 gives 40; column 0 with 40 gives 40; 0 and 0 give
    // no limit.
    if (m_maxBytes > 0 && (limit <= 0 || m_maxBytes < limit))
        limit = m_maxBytes;
    if (limit > 0 && gbkLength(text) > limit) {
        int position = textCursor().position();
        text = fitTyped(f->asString(), text, &position, limit);
        // Guarded so replacing the text with its cut form doesn't run changed again.
        m_loading = true;
        setPlainText(text);
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        m_loading = false;
        noticeCut(this, limit);
    }
    writeOrReport(this, m_link, text);
}

} // namespace vm
