/*
 * Implements Field, a typed column of a Dataset that holds no value of its own: value() and
 * setValue() go through the dataset's fieldValue and setFieldValue. The as... readers turn
 * whatever variant the dataset returns into the type asked for, and NULL reads as 0, false, or an
 * empty or invalid value. toText formats a value for display by field type. convert turns an
 * incoming value into the variant the field's type calls for and throws DbError when it cannot.
 */
#include "platform/data/Field.h"

#include "platform/data/Dataset.h"
#include "platform/data/DbError.h"
#include "platform/text/Convert.h"
#include "platform/text/DateFormats.h"
#include "platform/text/Gbk.h"

namespace vm {

namespace {

DbError notConvertible(const QVariant& value, const QString& field) {
    return DbError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field));
}

// Only QString counts as text; a QByteArray goes down the non-text branches.
bool isText(const QVariant& v) {
    return v.typeId() == QMetaType::QString;
}

} // namespace

Field::Field(Dataset* dataset, const QString& name, FieldType type, int size, Kind kind)
    : m_dataset(dataset), m_name(name), m_type(type), m_size(size), m_kind(kind) {}

QVariant Field::value() const {
    return m_dataset->fieldValue(this);
}

bool Field::isNull() const {
    return value().isNull();
}

QString Field::toText(const QVariant& v, FieldType type) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Float:
        // Gives up to 15 significant digits without trailing zeros: 0.1 shows as 0.1 and 1e20 as
        // 1e+20.
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Date:
        return DateFormats::formatDate(v.toDate());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as a date alone, so a day stored in a DateTime
        // column prints without 00:00.
        return dt.time() == QTime(0, 0) ? DateFormats::formatDate(dt.date()) : DateFormats::formatDateTime(dt);
    }
    case FieldType::Blob:
        // Blob bytes are read as UTF-8, the same encoding asBytes and convert use when a string
        // becomes bytes.
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::asString() const {
    return toText(value(), m_type);
}

int Field::asInteger() const {
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    if (isText(v))
        return toInt(v.toString());
    // qRound64 rounds to the nearest integer: 2.4 gives 2 and 2.5 gives 3.
    if (m_type == FieldType::Float)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that QVariant cannot read as a double, such as the text abc, throws ConvertError
    // instead of reading as 0.
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
    return d;
}

bool Field::asBoolean() const {
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (isText(v))
        return toBool(v.toString());
    // Either test can make the result true, so a value whose integer conversion is 0 may still be
    // true through toBool.
    return v.toLongLong() != 0 || v.toBool();
}

QDate Field::asDate() const {
    return asDateTime().date();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    if (v.isNull())
        return {};
    // A bare day becomes local midnight; text is parsed by DateFormats::parseDateTime.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return DateFormats::parseDateTime(v.toString());
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

void Field::setValue(const QVariant& value) {
    m_dataset->setFieldValue(this, value);
}

QVariant Field::convert(const QVariant& v) const {
    if (!v.isValid() || v.isNull())
        return {};
    // Text of spaces only counts as blank: number, boolean and date types store NULL for it
    // instead of failing, while Text, Memo and Blob keep it.
    const bool blank = isText(v) && v.toString().trimmed().isEmpty();
    switch (m_type) {
    case FieldType::Integer: {
        if (blank)
            return {};
        bool ok = false;
        // Text is trimmed first, so " 42 " becomes 42; text with a fraction, such as 4.5, fails
        // and throws.
        const qint64 n = isText(v) ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok)
            throw notConvertible(v, m_name);
        // Values within int range are stored as int; larger ones, such as 3000000000, stay qint64.
        return n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n);
    }
    case FieldType::Float: {
        if (blank)
            return {};
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw notConvertible(v, m_name);
        return d;
    }
    case FieldType::Boolean:
        if (blank)
            return {};
        return isText(v) ? toBool(v.toString()) : (v.toLongLong() != 0 || v.toBool());
    case FieldType::Date:
    case FieldType::DateTime: {
        if (blank)
            return {};
        // A day for a date field is taken as it is: making it a local date-time asks the time zone.
        if (m_type == FieldType::Date && v.typeId() == QMetaType::QDate && v.toDate().isValid())
            return v;
        QDateTime dt;
        if (v.typeId() == QMetaType::QDate)
            dt = v.toDate().startOfDay();
        else if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else
            dt = DateFormats::parseDateTime(v.toString());
        if (!dt.isValid())
            throw notConvertible(v, m_name);
        // A date field keeps only the day part of whatever it was given.
        if (m_type == FieldType::Date)
            return dt.date();
        return dt;
    }
    case FieldType::Blob:
        return isText(v) ? v.toString().toUtf8() : v.toByteArray();
    case FieldType::Text:
    case FieldType::Memo: {
        QString text = v.typeId() == QMetaType::QDate       ? DateFormats::formatDate(v.toDate())
                       : v.typeId() == QMetaType::QDateTime ? DateFormats::formatDateTime(v.toDateTime())
                                                            : v.toString();
        // The test counts two units per character and calls leftGbk only when that could exceed
        // m_size. With a size of 10, text of 5 characters is kept untouched, while 6 characters go
        // to leftGbk(text, 10). A size of 0 or less sets no limit.
        if (m_size > 0 && text.size() * 2 > m_size)
            text = leftGbk(text, m_size);
        return text;
    }
    }
    // Reached only for a type that no case names; the value is returned unchanged.
    return v;
}

} // namespace vm
