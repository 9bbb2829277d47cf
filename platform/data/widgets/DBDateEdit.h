#pragma once

#include "platform/data/FieldLink.h"

#include <QDateEdit>

namespace vm {

class DataSource;

// A date field with a drop-down calendar. NULL shows as an empty box; Delete (or clearing the box) makes the field
// NULL again. A date can also be typed whole as 19850615, 1985-06-15, 1985/6/15 or 1985.6.15; a text that is no
// date keeps the date that was there and says so. Tab and Shift+Tab move on to the next control.
class DBDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink* link() { return &m_link; }
    bool isNull() const { return date() == minimumDate(); }
    void setNull();

    // The date a typed text stands for: invalid when it is none; empty text is the null date.
    static QDate parseTyped(const QString& text, bool* isEmpty = nullptr);
    static QString notADateNotice(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QValidator::State validate(QString& input, int& pos) const override;
    QDateTime dateTimeFromText(const QString& text) const override;

private:
    void load();
    void changed(const QDate& date);
    bool typingFreely() const;
    void typeFreely(const QString& text);
    void finishTyping();

    FieldLink m_link;
    QDate m_beforeTyping;
    bool m_typing = false;
};

} // namespace vm
