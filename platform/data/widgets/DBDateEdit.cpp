#include "platform/data/widgets/DBDateEdit.h"

#include "platform/data/Field.h"
#include "platform/data/widgets/DataControl.h"
#include "platform/os/Clock.h"
#include "platform/text/DateFormats.h"
#include "platform/ui/Notice.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace vm {

namespace {
// The date that stands for NULL: below every date a contact can have, shown as the blank special text.
const QDate NullDate(1752, 9, 14);

const QRegularExpression& wholeDate() {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(?:(\\d{2})(\\d{2})|([-/.])(\\d{1,2})\\4(\\d{1,2}))$"));
    return re;
}

// What can still grow into one of the typed forms.
const QRegularExpression& partialDate() {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{0,8}|\\d{4}([-/.])\\d{0,2}|\\d{4}([-/.])\\d{1,2}\\3\\d{0,2})$"));
    return re;
}
} // namespace

DBDateEdit::DBDateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(DateFormats::ShortDate);
    setMinimumDate(NullDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(NullDate);
    calendarWidget()->installEventFilter(this);
    connect(&m_link, &FieldLink::refresh, this, &DBDateEdit::load);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::changed);
}

QDate DBDateEdit::parseTyped(const QString& text, bool* isEmpty) {
    const QString t = text.trimmed();
    if (isEmpty)
        *isEmpty = t.isEmpty();
    const QRegularExpressionMatch m = wholeDate().match(t);
    if (!m.hasMatch())
        return {};
    const int year = m.captured(1).toInt();
    const bool compact = !m.captured(2).isEmpty();
    const QDate d(year, (compact ? m.captured(2) : m.captured(5)).toInt(),
                  (compact ? m.captured(3) : m.captured(6)).toInt());
    return d.isValid() && d > NullDate ? d : QDate();
}

QString DBDateEdit::notADateNotice(const QString& text) {
    return QStringLiteral("“%1”不是日期，仍是原来的日期。可输入如 1985-06-15、1985/6/15 或 19850615。")
        .arg(text.trimmed());
}

void DBDateEdit::setNull() {
    setDate(NullDate);
}

void DBDateEdit::load() {
    const QSignalBlocker block(this);
    const Field* f = m_link.field();
    const QDate d = f ? f->asDate() : QDate();
    m_typing = false;
    setDate(d.isValid() && d > NullDate ? d : NullDate);
    setReadOnly(f && !m_link.canWrite());
}

void DBDateEdit::changed(const QDate& date) {
    if (!m_link.field())
        return;
    if (!m_link.canWrite()) {
        load();
        return;
    }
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

QValidator::State DBDateEdit::validate(QString& input, int& pos) const {
    bool empty = false;
    if (parseTyped(input, &empty).isValid() || empty) {
        // While keys come in, "1985-6-1" may still grow into "1985-6-15": the base would show it as a finished
        // date and refuse the next digit. It is taken when typing ends.
        const QRegularExpressionMatch m = wholeDate().match(input.trimmed());
        if (m_typing && m.hasMatch() && m.captured(2).isEmpty() && m.captured(6).size() < 2)
            return QValidator::Intermediate;
        return QValidator::Acceptable;
    }
    if (partialDate().match(input.trimmed()).hasMatch())
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

QDateTime DBDateEdit::dateTimeFromText(const QString& text) const {
    bool empty = false;
    const QDate typed = parseTyped(text, &empty);
    if (empty)
        return QDateTime(NullDate, QTime(0, 0));
    if (typed.isValid())
        return QDateTime(typed, QTime(0, 0));
    return QDateEdit::dateTimeFromText(text);
}

// Typed text goes in as it is, not section by section, while the box is empty, wholly selected or already holds
// such text.
bool DBDateEdit::typingFreely() const {
    const QLineEdit* edit = lineEdit();
    return m_typing || isNull() || (edit->hasSelectedText() && edit->selectedText() == edit->text());
}

void DBDateEdit::typeFreely(const QString& text) {
    QLineEdit* edit = lineEdit();
    if (!m_typing) {
        m_beforeTyping = date();
        // The base edits a shown date part by part; from the empty box it takes text as it comes. The field keeps
        // its date until the typed one is complete.
        if (!isNull()) {
            const QSignalBlocker block(this);
            setDate(NullDate);
        }
        m_typing = true;
        edit->selectAll();
    }
    edit->insert(text);
}

// A text that is no date gives way to the date that was there before typing began, and the user is told.
void DBDateEdit::finishTyping() {
    if (!m_typing)
        return;
    m_typing = false;
    const QString text = lineEdit()->text();
    bool empty = false;
    const QDate typed = parseTyped(text, &empty);
    if (typed.isValid() || empty) {
        setDate(empty ? NullDate : typed);
        return;
    }
    setDate(m_beforeTyping);
    Notice::show(this, notADateNotice(text));
}

bool DBDateEdit::event(QEvent* event) {
    // The base moves between the date's parts on Tab and, on an empty box, never leaves it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            QWidget::focusNextPrevChild(forward);
            return true;
        }
    }
    return QDateEdit::event(event);
}

void DBDateEdit::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const QLineEdit* edit = lineEdit();
    const bool allSelected = edit->hasSelectedText() && edit->selectedText() == edit->text();
    if (!m_typing && (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && allSelected))) {
        setNull();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        finishTyping();
    const QString text = event->text();
    const bool printable =
        !text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    if (printable && typingFreely()) {
        typeFreely(text);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DBDateEdit::focusOutEvent(QFocusEvent* event) {
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

bool DBDateEdit::eventFilter(QObject* watched, QEvent* event) {
    // An empty date's calendar opens at this month, not at the date that stands for NULL.
    if (watched == calendarWidget() && event->type() == QEvent::Show && isNull()) {
        const QDate today = Clock::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace vm
