#include "platform/data/widgets/DBEdit.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/text/Gbk.h"

#include <QSignalBlocker>

namespace vm {

namespace {
bool isTextField(const Field* f) {
    return f && (f->dataType() == FieldType::Text || f->dataType() == FieldType::Memo);
}
} // namespace

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(&m_link, &FieldLink::refresh, this, &DBEdit::load);
    connect(this, &QLineEdit::textEdited, this, &DBEdit::edited);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::finished);
}

int DBEdit::byteLimit() const {
    const Field* f = m_link.field();
    const int column = isTextField(f) ? f->size() : 0;
    return m_maxBytes > 0 && (column <= 0 || m_maxBytes < column) ? m_maxBytes : column;
}

void DBEdit::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    setText(f ? f->asString() : QString());
    setReadOnly(f && !m_link.canWrite());
}

void DBEdit::edited(const QString& typed) {
    QString text = typed;
    const int limit = byteLimit();
    if (limit > 0 && gbkLength(text) > limit) {
        int cursor = cursorPosition();
        text = fitTyped(m_link.field()->asString(), text, &cursor, limit);
        const QSignalBlocker block(this);
        setText(text);
        setCursorPosition(cursor);
    }
    if (isTextField(m_link.field()))
        writeOrReport(this, m_link, text);
}

void DBEdit::finished() {
    const Field* f = m_link.field();
    if (!f || isTextField(f) || !isModified())
        return;
    setModified(false);
    writeOrReport(this, m_link, text());
}

} // namespace vm
