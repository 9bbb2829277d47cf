/*
 * Binds a line edit to a field and writes on every text change. Text and Memo fields are written
 * at once, first cut to a GBK byte limit with the caret kept in place. Other types are tried on
 * each change; if the write throws, the change is marked pending and written again, with any error
 * reported, when editing finishes. load resets the shown text, the read-only state and the pending
 * mark.
 */
#include "platform/data/widgets/DBEdit.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/text/Gbk.h"

#include <QSignalBlocker>

#include <stdexcept>

namespace vm {

namespace {
bool isTextField(const Field* f) {
    return f && (f->dataType() == FieldType::Text || f->dataType() == FieldType::Memo);
}
} // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBEdit::load);
    connect(this, &QLineEdit::textChanged, this, &DBEdit::changed);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::finished);
}

int DBEdit::byteLimit() const {
    const Field* f = m_link.field();
    const int column = isTextField(f) ? f->size() : 0;
    // Takes the smaller positive limit. For example, column 20 with m_maxBytes 10 gives 10; column
    // 20 with 0 gives 20; a non-text field with 0 gives 0, meaning no limit.
    return m_maxBytes > 0 && (column <= 0 || m_maxBytes < column) ? m_maxBytes : column;
}

void DBEdit::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    setText(f ? f->asString() : QString());
    setReadOnly(f && !m_link.canWrite());
    // The beginning of a long text is what identifies it; where one can type, the caret stays at the end.
    if (isReadOnly())
        setCursorPosition(0);
    m_pending = false;
}

void DBEdit::changed(const QString& shown) {
    Field* f = m_link.field();
    if (!f)
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
    if (!isTextField(f)) {
        // Half-typed numbers and dates do not convert yet: the last word is had when editing ends.
        try {
            // A plain write: a failure here is kept quiet, and finished() reports it if the text
            // still doesn't convert.
            m_link.write(shown);
            m_pending = false;
        } catch (const std::runtime_error&) {
            m_pending = true;
        }
        return;
    }
    QString text = shown;
    const int limit = byteLimit();
    if (limit > 0 && gbkLength(text) > limit) {
        int cursor = cursorPosition();
        // fitTyped works from the value before this change and the new text, and moves cursor to
        // fit the cut result.
        text = fitTyped(f->asString(), text, &cursor, limit);
        // Blocked so the cut text doesn't re-enter changed.
        const QSignalBlocker block(this);
        setText(text);
        setCursorPosition(cursor);
        noticeCut(this, limit);
    }
    writeOrReport(this, m_link, text);
}

void DBEdit::finished() {
    if (!m_pending || !m_link.field())
        return;
    m_pending = false;
    writeOrReport(this, m_link, text());
}

} // namespace vm
