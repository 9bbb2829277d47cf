/*
 * Paints a six-week month view and turns clicks into a selected date. setDate is the one path that
 * changes m_date: navigation, clicks and double-clicks all go through it, and it repaints and
 * emits changed() only when the date really differs. Entries from a bound dataset are read lazily.
 * Dataset signals only mark the cache stale, and the first entryText call during the next paint
 * rebuilds it. Cell geometry comes from firstShownDate, so dateAt, cellRect and paintEvent agree
 * on which day sits in which cell.
 */
#include "platform/calendar/MonthGrid.h"

#include "platform/calendar/Festivals.h"
#include "platform/calendar/LunarCalendar.h"
#include "platform/calendar/SolarTerms.h"
#include "platform/data/Dataset.h"
#include "platform/os/Clock.h"
#include "platform/text/DateFormats.h"

#include <QMouseEvent>
#include <QPainter>

namespace vm {

namespace {

// Fixed colours that do not follow the palette; only the page background and plain text come from
// palette().
const QColor GridLine(0xc0, 0xc8, 0xd8);
const QColor HeaderBack(0xdd, 0xe6, 0xf4);
const QColor SelectedBack(0xcc, 0xe0, 0xff);
const QColor TodayFrame(0xd0, 0x20, 0x20);
const QColor Dimmed(0xa8, 0xa8, 0xa8);
const QColor Weekend(0xc0, 0x20, 0x20);
const QColor FestivalText(0xc0, 0x20, 0x20);
const QColor TermText(0x10, 0x80, 0x30);
const QColor LunarText(0x50, 0x50, 0x50);
const QColor EntryText(0x10, 0x30, 0x90);

// Turns a dataset value into a date. A null value gives an invalid date, and a date-time keeps
// only its date part. Anything else is parsed as text by DateFormats, so a row whose value does
// not parse is left out of the entries.
QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return DateFormats::parseDate(v.toString());
}

} // namespace

// Starts on today's date. The widget is fixed at 679 by 385 pixels (7 cells of 97 by 7 rows of
// 55). WA_OpaquePaintEvent tells Qt that paintEvent covers every pixel, which it does by filling
// the base colour first.
MonthGrid::MonthGrid(QWidget* parent) : QWidget(parent), m_date(Clock::today()) {
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize MonthGrid::sizeHint() const {
    return {Columns * CellWidth, Rows * CellHeight};
}

// Equal dates return early, so changed() signals only real changes, also when the user clicks the
// day already selected.
void MonthGrid::setDate(const QDate& date) {
    if (!date.isValid() || date == m_date)
        return;
    m_date = date;
    update();
    emit changed();
}

void MonthGrid::moveTo(const QDate& date) {
    setDate(date);
}

void MonthGrid::prevMonth() {
    moveTo(m_date.addMonths(-1));
}

void MonthGrid::nextMonth() {
    moveTo(m_date.addMonths(1));
}

void MonthGrid::prevYear() {
    moveTo(m_date.addYears(-1));
}

void MonthGrid::nextYear() {
    moveTo(m_date.addYears(1));
}

// Signals of the old dataset are disconnected before the new one is bound, so a rebound grid does
// not refresh for both. Every listed signal, whatever it carries, only marks the entries stale;
// the rows are read on the next paint. m_dataset is a QPointer, so a deleted dataset reads as null
// and yields no entries.
void MonthGrid::setDataset(Dataset* dataset, const QString& dateField, const QString& contentField) {
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_dateField = dateField;
    m_contentField = contentField;
    if (dataset) {
        for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::reset, &Dataset::afterPost,
                            &Dataset::afterCancel, &Dataset::afterDelete})
            connect(dataset, signal, this, &MonthGrid::entriesChanged);
        for (auto signal : {&Dataset::rowInserted, &Dataset::rowRemoved, &Dataset::rowChanged})
            connect(dataset, signal, this, &MonthGrid::entriesChanged);
        connect(dataset, &Dataset::fieldChanged, this, &MonthGrid::entriesChanged);
    }
    entriesChanged();
}

void MonthGrid::entriesChanged() {
    m_entriesRead = false;
    update();
}

void MonthGrid::readEntries() const {
    // The flag is set before the early returns. With no active dataset or a missing field, the
    // cache stays empty until the next entriesChanged instead of being read again for every cell.
    m_entriesRead = true;
    m_entries.clear();
    if (!m_dataset || !m_dataset->isActive())
        return;
    const Field* dateField = m_dataset->findField(m_dateField);
    const Field* contentField = m_dataset->findField(m_contentField);
    if (!dateField || !contentField)
        return;
    // Rows are scanned in order and an existing key is never overwritten, so the first row for a
    // date supplies its text.
    for (int row = 0; row < m_dataset->rowCount(); ++row) {
        const QDate d = dateOf(m_dataset->valueAt(row, dateField->index()));
        if (d.isValid() && !m_entries.contains(d))
            m_entries.insert(d, m_dataset->valueAt(row, contentField->index()).toString());
    }
}

QString MonthGrid::entryText(const QDate& date) const {
    if (!m_entriesRead)
        readEntries();
    return m_entries.value(date);
}

QDate MonthGrid::firstShownDate() const {
    const QDate first(m_date.year(), m_date.month(), 1);
    // dayOfWeek % 7 maps Sunday to 0, Monday to 1 and so on, which is the number of days to step
    // back. Example: a 1st on a Wednesday (3) gives the Sunday three days earlier.
    return first.addDays(-(first.dayOfWeek() % 7)); // Qt counts Monday 1 .. Sunday 7
}

QDate MonthGrid::dateAt(const QPoint& pos) const {
    // The sign of pos is tested separately because integer division truncates toward zero, so x =
    // -5 would give column 0. Row 0 is the header and gives an invalid date. Row 2, column 3 is (2
    // - 1) * 7 + 3 = 10 days after firstShownDate.
    const int column = pos.x() / CellWidth;
    const int row = pos.y() / CellHeight;
    if (pos.x() < 0 || pos.y() < 0 || column >= Columns || row < 1 || row >= Rows)
        return {};
    return firstShownDate().addDays((row - 1) * Columns + column);
}

QRect MonthGrid::cellRect(const QDate& date) const {
    // Only the 42 days from firstShownDate get a rectangle. Index i maps to column i % 7 and row i
    // / 7 + 1, below the header. Example: i = 10 gives x = 3 * 97 = 291 and y = 2 * 55 = 110.
    const qint64 i = firstShownDate().daysTo(date);
    if (i < 0 || i >= (Rows - 1) * Columns)
        return {};
    return QRect(int(i % Columns) * CellWidth, (int(i / Columns) + 1) * CellHeight, CellWidth, CellHeight);
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    paintHeader(p);
    const QDate first = firstShownDate();
    // Always paints 42 days, so days of the neighbouring months fill the first and last weeks.
    for (int i = 0; i < (Rows - 1) * Columns; ++i) {
        const QDate d = first.addDays(i);
        paintCell(p, d, cellRect(d));
    }
}

void MonthGrid::paintHeader(QPainter& p) const {
    // Column 0 is Sunday, matching firstShownDate. Columns 0 and 6, Sunday and Saturday, use the
    // weekend colour.
    static const QString Names = QStringLiteral("日一二三四五六");
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    for (int c = 0; c < Columns; ++c) {
        const QRect r(c * CellWidth, 0, CellWidth, CellHeight);
        p.fillRect(r, HeaderBack);
        p.setPen(GridLine);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(c == 0 || c == 6 ? Weekend : palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, QString(Names.at(c)));
    }
}

void MonthGrid::paintCell(QPainter& p, const QDate& date, const QRect& r) const {
    // Comparing months alone is enough because the 42 days span at most three consecutive months.
    const bool inMonth = date.month() == m_date.month();
    if (date == m_date)
        p.fillRect(r, SelectedBack);
    p.setPen(GridLine);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (date == Clock::today()) {
        p.setPen(QPen(TodayFrame, 2));
        p.drawRect(r.adjusted(2, 2, -2, -2));
    }

    const QRect inner = r.adjusted(4, 2, -4, -2);
    QFont dayFont = font();
    dayFont.setBold(true);
    dayFont.setPointSizeF(font().pointSizeF() * 1.25);
    p.setFont(dayFont);
    // Qt numbers Saturday 6 and Sunday 7. Days outside the month are dimmed whatever their
    // weekday.
    const bool weekend = date.dayOfWeek() >= 6;
    p.setPen(!inMonth ? Dimmed : weekend ? Weekend : palette().color(QPalette::Text));
    // The day number and the lunar line share the first text line, one aligned left and one
    // aligned right, both in the height of the larger day font.
    const int lineHeight = QFontMetrics(dayFont).height();
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(date.day()));

    QFont small = font();
    p.setFont(small);
    const QString line = festivals::dayLine(date);
    // For the line's colour a festival outranks a solar term, and a solar term outranks plain
    // lunar text. The text itself is whatever festivals::dayLine returns.
    QColor lineColor = LunarText;
    if (!festivals::festival(date).isEmpty())
        lineColor = FestivalText;
    else if (solarterms::termOn(date) >= 0)
        lineColor = TermText;
    p.setPen(inMonth ? lineColor : Dimmed);
    p.drawText(QRect(inner.left(), inner.top(), inner.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter, line);

    const QString entry = entryText(date);
    if (!entry.isEmpty()) {
        const QRect textRect(inner.left(), inner.top() + lineHeight, inner.width(),
                             inner.bottom() - inner.top() - lineHeight);
        p.setPen(inMonth ? EntryText : Dimmed);
        // The clip keeps wrapped entry text inside its own cell, and restore drops the clip before
        // the next cell. Line breaks become spaces and carriage returns are removed, so the text
        // flows as one paragraph broken at any character.
        p.save();
        p.setClipRect(textRect);
        QString oneLine = entry;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, oneLine);
        p.restore();
    }
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QDate d = dateAt(event->position().toPoint());
        if (d.isValid())
            setDate(d);
    }
    QWidget::mousePressEvent(event);
}

// A double-click first selects its day, so receivers of doubleClicked() can read the clicked date
// from date(). A double-click on the header or outside the weeks emits nothing.
void MonthGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QDate d = dateAt(event->position().toPoint());
        if (d.isValid()) {
            setDate(d);
            emit doubleClicked();
        }
    }
}

} // namespace vm
