#pragma once

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vm {

class Dataset;

// A month of days under a weekday header, the week from Sunday: each cell shows its day, one lunar line and the
// text of its date's entry in a bound dataset. A click selects the day; days of the neighbouring months are dimmed,
// today and the shown date marked. Fixed size, no scroll bars.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int CellWidth = 97;
    static constexpr int CellHeight = 55;
    static constexpr int Columns = 7;
    static constexpr int Rows = 7; // the header and six weeks

    explicit MonthGrid(QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // An invalid date is ignored; changed() follows every change of the shown date.
    void setDate(const QDate& date);
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }

    // A day beyond the new month's end becomes its last day (29 February a year on is the 28th).
    void prevMonth();
    void nextMonth();
    void prevYear();
    void nextYear();

    // Each cell shows the content of the rows whose date field falls on its day; the first such row wins.
    void setDataset(Dataset* dataset, const QString& dateField, const QString& contentField);
    QString entryText(const QDate& date) const;

    // The first cell's date (a Sunday on or before the 1st) and the cell under a point (invalid outside the weeks).
    QDate firstShownDate() const;
    QDate dateAt(const QPoint& pos) const;
    QRect cellRect(const QDate& date) const;

    QSize sizeHint() const override;

signals:
    void changed();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void moveTo(const QDate& date);
    void entriesChanged();
    void readEntries() const;
    void paintHeader(QPainter& p) const;
    void paintCell(QPainter& p, const QDate& date, const QRect& r) const;

    QDate m_date;
    QPointer<Dataset> m_dataset;
    QString m_dateField;
    QString m_contentField;
    mutable QHash<QDate, QString> m_entries;
    mutable bool m_entriesRead = false;
};

} // namespace vm
