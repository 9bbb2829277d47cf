#pragma once

#include <QDate>
#include <QString>

namespace vm {
class Dataset;
class Dialect;
} // namespace vm

namespace client {

// The contacts whose next birthday is at most lookAheadDays days after the day bound as ":Today", nearest first.
QString BirthdayReminderSql(const vm::Dialect& dialect, int lookAheadDays);
// The diary entries of the day bound as ":Today" that hold text, oldest first.
QString DiaryReminderSql(const vm::Dialect& dialect);

// The reminder's lines ("1.张三今天过生日.", "2.李四还有3天过生日.", then today's diary entry), each ending with CR LF,
// read through the query (the main window's ADOQ_Alert on its connection). A failing birthday statement ends the
// reminder with an empty text; a failing diary statement throws.
QString BuildReminderText(vm::Dataset* query, int lookAheadDays, const QDate& today);

} // namespace client
