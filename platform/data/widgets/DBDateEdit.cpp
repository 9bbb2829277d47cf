#include "platform/data/widgets/DBDateEdit.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/text/DateFormats.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace vm {

namespace {
// The date that stands for NULL: below every date a contact can have, shown as the blank special text.
const QDate NullDate(1752, 9, 14);
} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(DateFormats::ShortDate);
    setMinimumDate(NullDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(NullDate);
    connect(&m_link, &FieldLink::refresh, this, &DBDateEdit::load);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::changed);
}

void DBDateEdit::setNull() {
    setDate(NullDate);
}

void DBDateEdit::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    const QDate d = f ? f->asDate() : QDate();
    setDate(d.isValid() && d > NullDate ? d : NullDate);
    setReadOnly(f && !m_link.canWrite());
}

void DBDateEdit::changed(const QDate& date) {
    if (date == NullDate) {
        writeOrReport(this, m_link, QVariant());
        return;
    }
    // Only the day is chosen here: a time the field holds stays.
    const Field* f = m_link.field();
    const QDateTime stored = f && !f->isNull() ? f->asDateTime() : QDateTime();
    if (stored.isValid() && stored.time() != QTime(0, 0))
        writeOrReport(this, m_link, QDateTime(date, stored.time()));
    else
        writeOrReport(this, m_link, date);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete && !isReadOnly()) {
        setNull();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

} // namespace vm
