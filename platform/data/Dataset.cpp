/*
 * Holds a query's result as a vector of rows encoded by RowCodec, moves a cursor over them and
 * writes edits back to one table through the connection. open fetches with the SQL and parameters,
 * rebuilds the Field objects and enters Browse. edit or insert copies the current row into
 * m_buffer, setFieldValue changes the buffer, and post turns the changes into INSERT or UPDATE
 * statements before re-encoding the row; cancel drops them. Calculated fields are filled by the
 * calcFields signal into a per-row vector cached in m_calcCache, and lookup fields read another
 * dataset through a key index it keeps. invalidate clears both caches whenever rows or fields
 * change, and navigation first posts or cancels a pending edit.
 */
#include "platform/data/Dataset.h"

#include "platform/data/DataLog.h"
#include "platform/data/DbError.h"
#include "platform/data/RowCodec.h"
#include "platform/text/DateFormats.h"

#include <exception>
#include <utility>

namespace vm {

namespace {

// Converts a stored cell to the QVariant for the field's type. Where a cell's storage class
// differs from the field type, a rule below converts it; otherwise the value comes back as stored.
QVariant decodeCell(const RowCodec::Cell& c, FieldType type) {
    switch (c.tag) {
    case RowCodec::Null:
        return {};
    case RowCodec::Int: {
        const qint64 v = c.toInt();
        switch (type) {
        case FieldType::Float:
            return double(v);
        case FieldType::Boolean:
            return v != 0;
        case FieldType::Text:
        case FieldType::Memo:
            return QString::number(v);
        default:
            // Integers that fit in int come back as int, others as qint64; e.g. 3000000000 stays
            // qint64.
            return v >= INT_MIN && v <= INT_MAX ? QVariant(int(v)) : QVariant(v);
        }
    }
    case RowCodec::Double: {
        const double d = c.toDouble();
        // Fifteen significant digits, so a stored 0.1 shows as "0.1" in a text field.
        if (type == FieldType::Text || type == FieldType::Memo)
            return QString::number(d, 'g', 15);
        return d;
    }
    case RowCodec::Text: {
        if (type == FieldType::Blob)
            return QByteArray(c.data, c.size);
        const QString s = QString::fromUtf8(c.data, c.size);
        if (type == FieldType::Date || type == FieldType::DateTime) {
            const QDateTime dt = DateFormats::parseDateTime(s);
            // A text that does not parse as a date is handed back as text instead of becoming
            // null; encodeRow writes such text back unchanged.
            if (!dt.isValid())
                return s;
            return type == FieldType::Date ? QVariant(dt.date()) : QVariant(dt);
        }
        if (type == FieldType::Integer || type == FieldType::Float) {
            bool ok = false;
            const double d = s.toDouble(&ok);
            // An Integer field truncates toward zero through qint64, so "12.7" reads as 12; text
            // that is no number stays text.
            if (ok)
                return type == FieldType::Float ? QVariant(d) : QVariant(qint64(d));
        }
        return s;
    }
    case RowCodec::Blob:
        if (type == FieldType::Text || type == FieldType::Memo)
            return QString::fromUtf8(c.data, c.size);
        return QByteArray(c.data, c.size);
    }
    return {};
}

// Joins the converted key values into one string, each followed by a control-character separator,
// so ("a","bc") and ("ab","c") give different keys. Values beyond the given fields are taken as
// text without conversion.
QString lookupKey(const QVariantList& values, const QList<Field*>& fields) {
    QString key;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant v = i < fields.size() ? fields[i]->convert(values[i]) : values[i];
        key += Field::toText(v, i < fields.size() ? fields[i]->dataType() : FieldType::Text);
        key += QChar(0x1f);
    }
    return key;
}

// Two nulls are equal here and a null never equals a non-null; other values compare with QVariant
// equality.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset() = default;

// Changing the statement closes the dataset and drops the parameters set for the old text.
void Dataset::setSql(const QString& sql) {
    close();
    m_sql = sql;
    m_params.clear();
}

// Parameter names match without regard to case; a new name is appended, so the order in which
// names were first set is kept.
void Dataset::setParameter(const QString& name, const QVariant& value) {
    for (SqlParam& p : m_params) {
        if (!p.name.compare(name, Qt::CaseInsensitive)) {
            p.value = value;
            return;
        }
    }
    m_params.append({name, value});
}

QueryResult Dataset::fetch() {
    if (!m_connection)
        throw DbError(QStringLiteral("the dataset has no connection"));
    return m_connection->select(m_sql, m_params);
}

qint64 Dataset::execSql() {
    if (!m_connection)
        throw DbError(QStringLiteral("the dataset has no connection"));
    return m_connection->execute(m_sql, m_params);
}

void Dataset::open() {
    // Opening an open dataset does nothing; to run the statement again, close first.
    if (isActive())
        return;
    // Fetched before anything changes, so a failing select throws with the dataset still closed.
    QueryResult result = fetch();
    emit aboutToReset();
    m_columns = result.columns;
    m_rows = std::move(result.rows);
    // Built after m_columns is set. The cursor goes to row 0 for a non-empty result and to -1 for
    // an empty one.
    buildFields(m_columns);
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    m_pendingRow = false;
    m_buffer.clear();
    invalidate();
    m_state = State::Browse;
    // reset, stateChanged, afterOpen and afterScroll go out in that order, after every member is
    // consistent.
    emit reset();
    emit stateChanged();
    emit afterOpen();
    emit afterScroll();
}

void Dataset::close() {
    if (!isActive())
        return;
    emit aboutToReset();
    m_rows.clear();
    // Frees the row storage itself, not only its contents.
    m_rows.shrink_to_fit();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_pendingRow = false;
    m_buffer.clear();
    invalidate();
    m_state = State::Inactive;
    emit reset();
    emit stateChanged();
    emit afterClose();
}

void Dataset::buildFields(const QList<ColumnInfo>& columns) {
    // Existing Field objects are taken over by name and kind where they match a new column, so
    // Field pointers taken before a reopen still point at fields of this dataset.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    auto take = [&](const QString& name, Field::Kind kind) -> std::unique_ptr<Field> {
        for (auto& f : old) {
            if (f && f->m_kind == kind && !f->m_name.compare(name, Qt::CaseInsensitive))
                return std::move(f);
        }
        return nullptr;
    };
    for (int c = 0; c < columns.size(); ++c) {
        const ColumnInfo& info = columns[c];
        std::unique_ptr<Field> f = take(info.name, Field::Kind::Data);
        if (!f)
            f = std::make_unique<Field>(this, info.name, info.type, info.size, Field::Kind::Data);
        f->m_type = info.type;
        f->m_size = info.size;
        f->m_column = c;
        f->m_key = info.key;
        f->m_autoIncrement = info.autoIncrement;
        // Fields of one table share its name's text: a posted row compares every field's table with it, and shared
        // texts compare equal at once.
        f->m_table =
            !m_fields.empty() && m_fields.back()->m_table == info.table ? m_fields.back()->m_table : info.table;
        // The origin is the column's name in its base table, falling back to the result name;
        // statements written back use it.
        f->m_origin = info.origin.isEmpty() ? info.name : info.origin;
        m_fields.push_back(std::move(f));
    }
    // Calculated and lookup fields survive every rebuild and follow the data fields.
    for (auto& f : old) {
        if (f && f->m_kind != Field::Kind::Data)
            m_fields.push_back(std::move(f));
    }
    // Non-data fields are renumbered: the m_column of each becomes its slot in the
    // calculated-values vector, counted from zero.
    m_calcCount = 0;
    for (int i = 0; i < int(m_fields.size()); ++i) {
        m_fields[size_t(i)]->m_index = i;
        if (m_fields[size_t(i)]->m_kind != Field::Kind::Data)
            m_fields[size_t(i)]->m_column = m_calcCount++;
    }
}

Field* Dataset::addCalculatedField(const QString& name, FieldType type, int size) {
    auto f = std::make_unique<Field>(this, name, type, size, Field::Kind::Calculated);
    f->m_index = int(m_fields.size());
    // Its slot in each row's calculated vector; invalidate drops cached vectors sized for the old
    // count.
    f->m_column = m_calcCount++;
    m_fields.push_back(std::move(f));
    invalidate();
    return m_fields.back().get();
}

Field* Dataset::addLookupField(const QString& name, FieldType type, const QString& keyFields, Dataset* lookupDataset,
                               const QString& lookupKeyFields, const QString& lookupResultField, int size) {
    auto f = std::make_unique<Field>(this, name, type, size, Field::Kind::Lookup);
    f->m_index = int(m_fields.size());
    f->m_column = m_calcCount++;
    f->m_keyFields = keyFields;
    f->m_lookupDataset = lookupDataset;
    f->m_lookupKeyFields = lookupKeyFields;
    f->m_lookupResultField = lookupResultField;
    // Lookup fields are read-only because their value comes from lookupDataset, never from the
    // row.
    f->m_readOnly = true;
    m_fields.push_back(std::move(f));
    invalidate();
    return m_fields.back().get();
}

Field* Dataset::findField(const QString& name) const {
    for (const auto& f : m_fields) {
        if (!f->m_name.compare(name, Qt::CaseInsensitive))
            return f.get();
    }
    return nullptr;
}

// Throws DbError naming the dataset and the field, where findField returns null.
Field* Dataset::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

QStringList Dataset::fieldNames() const {
    QStringList names;
    for (const auto& f : m_fields)
        names << f->m_name;
    return names;
}

// Names are separated by ";" with blanks trimmed; an unknown name throws through fieldByName.
QList<Field*> Dataset::fieldList(const QString& names) const {
    QList<Field*> list;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << fieldByName(n.trimmed());
    return list;
}

int Dataset::recordCount() const {
    // The row being inserted is in m_rows but is not counted until it is posted.
    return int(m_rows.size()) - (m_pendingRow ? 1 : 0);
}

// Returns the one-based record number of a row, 0 for no row and -1 for the pending inserted row.
// Example: with the pending row at index 2, row 1 gives 2 and row 3 gives 3, because the rows
// after it count as if it were absent.
int Dataset::rowNumber(int row) const {
    if (row < 0)
        return 0;
    if (m_pendingRow) {
        if (row == m_current)
            return -1;
        if (row > m_current)
            return row;
    }
    return row + 1;
}

int Dataset::recNo() const {
    // While calcFields runs for some row, recNo reports that row rather than the cursor's.
    return rowNumber(m_calcTarget ? m_calcRow : m_current);
}

void Dataset::checkActive() const {
    if (!isActive())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
}

void Dataset::checkBrowseMode() {
    checkActive();
    // Leaving a row that is being edited posts it if a value was set and cancels it otherwise. A
    // failing post throws here, so the cursor does not move.
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Dataset::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void Dataset::invalidate() {
    // Called whenever the rows, the current row's stored values or the field list change; both
    // caches are rebuilt on demand.
    m_calcCache.clear();
    m_lookupIndexes.clear();
}

void Dataset::scrolled() {
    emit afterScroll();
}

void Dataset::first() {
    checkBrowseMode();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    scrolled();
}

void Dataset::last() {
    checkBrowseMode();
    // In an empty dataset the cursor becomes -1 here, with both bof and eof true.
    m_current = int(m_rows.size()) - 1;
    m_eof = true;
    m_bof = m_rows.empty();
    scrolled();
}

void Dataset::next() {
    checkBrowseMode();
    if (m_current + 1 < int(m_rows.size())) {
        ++m_current;
        m_bof = m_eof = false;
    } else {
        // At the last row only eof is set and the cursor stays.
        m_eof = true;
    }
    scrolled();
}

void Dataset::prior() {
    checkBrowseMode();
    if (m_current > 0) {
        --m_current;
        m_bof = m_eof = false;
    } else {
        m_bof = true;
    }
    scrolled();
}

void Dataset::moveBy(int distance) {
    checkBrowseMode();
    // An empty dataset stays where it is and emits no afterScroll.
    if (m_rows.empty())
        return;
    const int target = m_current + distance;
    m_bof = target < 0;
    m_eof = target >= int(m_rows.size());
    // Example: with 5 rows, current 3 and distance 4, target 7 sets eof and the cursor stops at 4.
    m_current = std::clamp(target, 0, int(m_rows.size()) - 1);
    scrolled();
}

void Dataset::setRecNo(int recNo) {
    // Record numbers count from one, rows from zero.
    moveTo(recNo - 1);
}

void Dataset::moveTo(int row) {
    checkBrowseMode();
    if (m_rows.empty())
        return;
    m_current = std::clamp(row, 0, int(m_rows.size()) - 1);
    m_bof = m_eof = false;
    scrolled();
}

// Scans from the first row and moves to the first match. Text fields, or any search value given as
// a string, compare as text, with case and prefix matching taken from options. Other types compare
// after the wanted value is converted to the field's type, and a null matches only a null.
bool Dataset::locate(const QString& keyFields, const QVariantList& values, LocateOptions options) {
    checkBrowseMode();
    const QList<Field*> fields = fieldList(keyFields);
    // Throws before moving when the number of fields and values differ.
    if (fields.size() != values.size())
        throw DbError(QStringLiteral("%1: locate needs one value per field").arg(objectName()));
    for (int row = 0; row < int(m_rows.size()); ++row) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i) {
            const QVariant v = valueAt(row, fields[i]->m_index);
            const QVariant& want = values[i];
            if (want.isNull() || v.isNull()) {
                match = want.isNull() == v.isNull();
                continue;
            }
            const FieldType type = fields[i]->dataType();
            if (type == FieldType::Text || type == FieldType::Memo || want.typeId() == QMetaType::QString) {
                const QString have = Field::toText(v, type);
                const QString text = want.toString();
                const Qt::CaseSensitivity cs = options & CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = options & PartialKey ? have.startsWith(text, cs) : !have.compare(text, cs);
            } else {
                match = sameValue(v, fields[i]->convert(want));
            }
        }
        if (match) {
            moveTo(row);
            return true;
        }
    }
    return false;
}

// Builds, once for each keyFields text, a map from lookup key to row, kept until invalidate.
const QHash<QString, int>& Dataset::lookupIndex(const QString& keyFields) const {
    auto it = m_lookupIndexes.find(keyFields);
    if (it != m_lookupIndexes.end())
        return *it;
    QHash<QString, int> index;
    const QList<Field*> fields = fieldList(keyFields);
    // Rows are walked from last to first, so when several rows share a key the first row is
    // inserted last and wins.
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        // The unposted new row is left out of lookups.
        if (m_pendingRow && row == m_current)
            continue;
        QVariantList values;
        for (Field* f : fields)
            values << valueAt(row, f->m_index);
        index.insert(lookupKey(values, fields), row);
    }
    return *m_lookupIndexes.insert(keyFields, index);
}

QVariant Dataset::lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) const {
    if (!isActive())
        return {};
    const QList<Field*> fields = fieldList(keyFields);
    // Any null key value gives a null result without searching.
    for (const QVariant& v : values) {
        if (v.isNull())
            return {};
    }
    QString key;
    try {
        key = lookupKey(values, fields);
    } catch (const DbError&) {
        // A key that cannot be turned into key text gives null rather than an error.
        return {};
    }
    const auto& index = lookupIndex(keyFields);
    const auto it = index.constFind(key);
    if (it == index.constEnd())
        return {};
    // An unknown result field throws DbError.
    return valueAt(*it, fieldByName(resultField)->m_index);
}

bool Dataset::usesBuffer(int row) const {
    // Only the current row reads from the edit buffer, and only in Edit or Insert state; every
    // other row reads its stored encoding.
    return (m_state == State::Edit || m_state == State::Insert) && row == m_current && row >= 0;
}

QVariant Dataset::storedValue(int row, int column) const {
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    return decodeCell(RowCodec::cell(m_rows[size_t(row)], int(m_columns.size()), column), m_columns[column].type);
}

std::vector<QVariant> Dataset::decodeRow(int row) const {
    std::vector<QVariant> values(m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        values[size_t(c)] = storedValue(row, c);
    return values;
}

// Encodes one value per column as RowCodec cells chosen by the column's type; values must hold at
// least one entry per column.
QByteArray Dataset::encodeRow(const std::vector<QVariant>& values) const {
    RowCodec::Writer w(int(m_columns.size()));
    for (int c = 0; c < m_columns.size(); ++c) {
        const QVariant& v = values[size_t(c)];
        // Most cells of a new row were never set: their empty variant is known null without asking its type.
        if (!v.isValid() || v.isNull()) {
            w.addNull();
            continue;
        }
        switch (m_columns[c].type) {
        case FieldType::Integer:
        case FieldType::Boolean:
            // Booleans are stored as the integers 0 or 1, which decodeCell turns back into bool.
            w.addInt(v.toLongLong());
            break;
        case FieldType::Float:
            w.addDouble(v.toDouble());
            break;
        case FieldType::Blob: {
            const QByteArray b = v.toByteArray();
            w.addBlob(b.constData(), b.size());
            break;
        }
        case FieldType::Date:
        case FieldType::DateTime: {
            // A text the field could not read as a date is kept as it was.
            const QString text = v.typeId() == QMetaType::QString       ? v.toString()
                                 : m_columns[c].type == FieldType::Date ? DateFormats::formatDate(v.toDate())
                                                                        : DateFormats::formatDateTime(v.toDateTime());
            const QByteArray t = text.toUtf8();
            w.addText(t.constData(), t.size());
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            w.addText(t.constData(), t.size());
        }
        }
    }
    return w.finish();
}

QVariant Dataset::valueAt(int row, int fieldIndex) const {
    // fieldIndex must be a valid index into m_fields; it is not checked.
    const Field* f = m_fields[size_t(fieldIndex)].get();
    if (f->m_kind == Field::Kind::Data)
        return usesBuffer(row) ? m_buffer[size_t(f->m_column)] : storedValue(row, f->m_column);
    // Calculated and lookup fields are computed for the row and never stored in it.
    return calculatedValue(row, f);
}

QVariant Dataset::fieldValue(const Field* f) const {
    // Inside calcFields, reads go to the row being calculated and calculated fields to the vector
    // being filled, so a handler can read values it has just set.
    const int row = m_calcTarget ? m_calcRow : m_current;
    if (m_calcTarget && f->m_kind == Field::Kind::Calculated)
        return (*m_calcTarget)[size_t(f->m_column)];
    if (row < 0)
        return {};
    return valueAt(row, f->m_index);
}

QVariant Dataset::calculatedValue(int row, const Field* f) const {
    // Rows outside the stored range give null without computing.
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    // Views read cells while they paint: a lookup or calculation that fails shows an empty cell and is logged once,
    // never thrown into the paint event.
    try {
        return computeValue(row, f);
    } catch (const std::exception& e) {
        calculationFailed(f, QString::fromUtf8(e.what()));
    } catch (...) {
        calculationFailed(f, QStringLiteral("unknown error"));
    }
    return {};
}

void Dataset::calculationFailed(const Field* f, const QString& message) const {
    // Failures are remembered by field and message, so the same failure is logged once however
    // often the cell is painted.
    const QString key = f->m_name + QChar(0x1f) + message;
    if (m_loggedFailures.contains(key))
        return;
    m_loggedFailures.insert(key);
    const QString owner = objectName().isEmpty() ? QString() : objectName() + QStringLiteral(": ");
    qCWarning(lcData).noquote() << owner +
                                       QStringLiteral("field '%1' could not be computed: %2").arg(f->m_name, message);
}

QVariant Dataset::computeValue(int row, const Field* f) const {
    // Lookup values are not cached here; the lookup dataset's key index makes each one a hash
    // search.
    if (f->m_kind == Field::Kind::Lookup) {
        if (!f->m_lookupDataset)
            return {};
        QVariantList keys;
        for (Field* k : fieldList(f->m_keyFields))
            keys << valueAt(row, k->m_index);
        return f->m_lookupDataset->lookup(f->m_lookupKeyFields, keys, f->m_lookupResultField);
    }
    // One calcFields emission fills every calculated field of the row, so the cached vector
    // answers all of them.
    auto cached = m_calcCache.constFind(row);
    if (cached != m_calcCache.constEnd())
        return (*cached)[size_t(f->m_column)];
    std::vector<QVariant> values(static_cast<size_t>(m_calcCount));
    // Restores the previous row and target on every exit, an exception included. A handler that
    // reads a calculated field of another row computes it with that row's own vector, then returns
    // to this one.
    struct Restore {
        const Dataset* ds;
        int row;
        std::vector<QVariant>* target;
        ~Restore() {
            ds->m_calcRow = row;
            ds->m_calcTarget = target;
        }
    } restore{this, m_calcRow, m_calcTarget};
    m_calcRow = row;
    m_calcTarget = &values;
    std::exception_ptr failure;
    try {
        emit const_cast<Dataset*>(this)->calcFields(const_cast<Dataset*>(this));
    } catch (...) {
        failure = std::current_exception();
    }
    // The values set before a failure stand; the row is not computed again at every paint.
    if (m_calcCache.size() > 4096)
        m_calcCache.clear();
    // Once more than 4096 rows are cached, the whole cache is emptied before this row is added;
    // single rows are not evicted.
    m_calcCache.insert(row, values);
    if (failure)
        std::rethrow_exception(failure);
    return values[size_t(f->m_column)];
}

void Dataset::setFieldValue(Field* f, const QVariant& value) {
    // Inside calcFields, a calculated field takes the value, converted to its type, into the row's
    // vector.
    if (m_calcTarget && f->m_kind == Field::Kind::Calculated) {
        (*m_calcTarget)[size_t(f->m_column)] = f->convert(value);
        return;
    }
    if (f->m_kind != Field::Kind::Data || f->m_readOnly)
        throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(f->m_name));
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    m_buffer[size_t(f->m_column)] = f->convert(value);
    // Marked even when the value is null, so post sends an explicit NULL instead of leaving the
    // column to its default.
    m_assigned[size_t(f->m_column)] = true;
    m_modified = true;
    // The row's calculated values depend on the buffer and are recomputed.
    m_calcCache.remove(m_current);
    emit fieldChanged(f);
    emit rowChanged(m_current);
}

void Dataset::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // Editing an empty dataset starts an insert instead.
    if (isEmpty()) {
        insert();
        return;
    }
    // The buffer starts as the stored row, so post can compare each value with what was read.
    m_buffer = decodeRow(m_current);
    m_assigned.assign(m_columns.size(), false);
    m_modified = false;
    setState(State::Edit);
}

void Dataset::append() {
    checkBrowseMode();
    insertBlankRow(int(m_rows.size()));
}

void Dataset::insert() {
    checkBrowseMode();
    // Inserts before the current row, or at row 0 when there is none.
    insertBlankRow(std::max(m_current, 0));
}

void Dataset::insertBlankRow(int at) {
    // Views hear of the row before m_rows changes, and get rowInserted after.
    emit rowAboutToBeInserted(at);
    // Every new row starts as the same row of NULLs: encoded once per column count.
    if (m_blankRowColumns != m_columns.size()) {
        m_blankRow = encodeRow(std::vector<QVariant>(m_columns.size()));
        m_blankRowColumns = m_columns.size();
    }
    // Inserting shifts the later rows, so invalidate below drops the caches indexed by row.
    m_rows.insert(m_rows.begin() + at, m_blankRow);
    m_current = at;
    m_pendingRow = true;
    m_buffer.assign(m_columns.size(), QVariant());
    m_assigned.assign(m_columns.size(), false);
    m_modified = false;
    m_bof = m_eof = false;
    invalidate();
    emit rowInserted(m_current);
    setState(State::Insert);
    scrolled();
}

// The table of the first key field is preferred, then that of the first data field naming a table.
// Only fields of that table are written.
QString Dataset::writeTable() const {
    for (const auto& f : m_fields) {
        if (f->m_kind == Field::Kind::Data && f->m_key && !f->m_table.isEmpty())
            return f->m_table;
    }
    for (const auto& f : m_fields) {
        if (f->m_kind == Field::Kind::Data && !f->m_table.isEmpty())
            return f->m_table;
    }
    throw DbError(QStringLiteral("%1: the statement names no table to write to").arg(objectName()));
}

// Fills the WHERE terms that find the current row as it was read. Key columns take stored values,
// not buffer values, so a changed key still finds the old row.
void Dataset::writeWhere(const QString& table, QStringList* columns, QVariantList* values) const {
    for (const auto& f : m_fields) {
        if (f->m_kind == Field::Kind::Data && f->m_key && f->m_table == table) {
            *columns << f->m_origin;
            *values << storedValue(m_current, f->m_column);
        }
    }
    if (!columns->isEmpty())
        return;
    // Without a key the row is found by all its values, as the original cursors did.
    for (const auto& f : m_fields) {
        // Blob and memo columns are left out of the match.
        if (f->m_kind == Field::Kind::Data && f->m_table == table && f->m_type != FieldType::Blob &&
            f->m_type != FieldType::Memo) {
            *columns << f->m_origin;
            *values << storedValue(m_current, f->m_column);
        }
    }
}

// Does nothing outside Edit and Insert. A DbError from writing leaves state, buffer and rows as
// they were, so the post can be made again.
void Dataset::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    const QString table = writeTable();
    if (m_state == State::Insert) {
        // Taken out while in use, so a post made meanwhile (none is expected) builds its own.
        QStringList columns = std::exchange(m_postColumns, {});
        QVariantList values = std::exchange(m_postValues, {});
        // The lists come from the previous insert, emptied but with their capacity; room for every
        // field is reserved up front.
        columns.reserve(qsizetype(m_fields.size()));
        values.reserve(qsizetype(m_fields.size()));
        // keyField is the first key field of the table marked auto-increment; the database is
        // asked for its generated value.
        const Field* keyField = nullptr;
        for (const auto& f : m_fields) {
            if (f->m_kind != Field::Kind::Data || f->m_table != table)
                continue;
            if (f->m_key && f->m_autoIncrement && !keyField)
                keyField = f.get();
            const QVariant& v = m_buffer[size_t(f->m_column)];
            // Columns never assigned and still null are left out so the database fills in its
            // defaults; an assigned null is sent.
            if (!m_assigned[size_t(f->m_column)] && (!v.isValid() || v.isNull()))
                continue;
            columns << f->m_origin;
            values << v;
        }
        const QVariant key = applyInsert(table, columns, values, keyField);
        columns.clear();
        values.clear();
        // The emptied lists keep their capacity for the next insert.
        m_postColumns = std::move(columns);
        m_postValues = std::move(values);
        // SQLite gives every row a rowid, so rows of keyless tables are read back too.
        const bool byRowid = !keyField && m_connection && m_connection->engine() == Dialect::Engine::Sqlite;
        // The generated key goes into the buffer only when the key column was left null.
        if (keyField && !key.isNull() && m_buffer[size_t(keyField->m_column)].isNull())
            m_buffer[size_t(keyField->m_column)] = keyField->convert(key);
        // With m_readBackInserts set, the row is read again by its key, or by rowid on SQLite when
        // there is no key field, so defaults and computed columns show.
        if ((keyField || byRowid) && !key.isNull() && m_readBackInserts) {
            QStringList wanted;
            QList<const Field*> fields;
            for (const auto& f : m_fields) {
                if (f->m_kind == Field::Kind::Data && f->m_table == table) {
                    wanted << f->m_origin;
                    fields << f.get();
                }
            }
            try {
                const QueryResult fresh =
                    refetch(table, wanted, keyField ? keyField->m_origin : QStringLiteral("rowid"), key);
                // Only an answer of exactly one row is copied into the buffer.
                if (fresh.rows.size() == 1) {
                    for (int i = 0; i < fields.size(); ++i) {
                        // The columns come back in the order of wanted, which follows fields, so
                        // cell i belongs to fields[i].
                        const RowCodec::Cell c = RowCodec::cell(fresh.rows[0], int(fresh.columns.size()), i);
                        m_buffer[size_t(fields[i]->m_column)] = decodeCell(c, fields[i]->m_type);
                    }
                }
            } catch (const DbError&) {
                // The row is written; what the refresh would add are the column defaults.
            }
        }
    } else {
        QStringList columns;
        QVariantList values;
        for (const auto& f : m_fields) {
            if (f->m_kind != Field::Kind::Data || f->m_table != table)
                continue;
            const QVariant& v = m_buffer[size_t(f->m_column)];
            // Only values that differ from the stored row are sent; an edit that changed nothing
            // posts without a statement.
            if (sameValue(v, storedValue(m_current, f->m_column)))
                continue;
            columns << f->m_origin;
            values << v;
        }
        if (!columns.isEmpty()) {
            QStringList whereColumns;
            QVariantList whereValues;
            writeWhere(table, &whereColumns, &whereValues);
            applyUpdate(table, columns, values, whereColumns, whereValues);
        }
    }
    // The buffer, read-back values included, becomes the stored row whichever branch ran.
    m_rows[size_t(m_current)] = encodeRow(m_buffer);
    m_buffer.clear();
    m_pendingRow = false;
    m_modified = false;
    invalidate();
    setState(State::Browse);
    emit rowChanged(m_current);
    emit afterPost();
}

void Dataset::cancel() {
    if (m_state == State::Insert) {
        const int removed = m_current;
        emit rowAboutToBeRemoved(removed);
        // Views get rowAboutToBeRemoved before the erase and rowRemoved after, with the same
        // index.
        m_rows.erase(m_rows.begin() + removed);
        m_pendingRow = false;
        m_buffer.clear();
        m_modified = false;
        // Example: if the pending row was the last of 3, 2 remain after the erase and the cursor
        // moves to row 1. With no rows left it is -1 and bof and eof are both true.
        m_current = std::min(removed, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.empty();
        invalidate();
        m_state = State::Browse;
        emit rowRemoved(removed);
        emit stateChanged();
        emit afterCancel();
        scrolled();
    } else if (m_state == State::Edit) {
        m_buffer.clear();
        m_modified = false;
        m_calcCache.remove(m_current);
        // Cancelling an edit leaves m_rows unchanged; only the row's cached calculated values are
        // dropped.
        setState(State::Browse);
        emit rowChanged(m_current);
        emit afterCancel();
    }
}

void Dataset::deleteRecord() {
    checkActive();
    // Deleting a pending insert only discards it; nothing reaches the database.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw DbError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
    // The database row is deleted first; if that throws, the local row stays.
    const QString table = writeTable();
    QStringList whereColumns;
    QVariantList whereValues;
    writeWhere(table, &whereColumns, &whereValues);
    applyDelete(table, whereColumns, whereValues);
    const int removed = m_current;
    emit rowAboutToBeRemoved(removed);
    m_rows.erase(m_rows.begin() + removed);
    m_buffer.clear();
    m_modified = false;
    m_current = std::min(removed, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.empty();
    invalidate();
    // The state before deletion decides whether stateChanged is emitted, so it goes out only when
    // the state really changes.
    const bool wasEditing = m_state != State::Browse;
    m_state = State::Browse;
    emit rowRemoved(removed);
    if (wasEditing)
        emit stateChanged();
    emit afterDelete();
    scrolled();
}

void Dataset::disableControls() {
    // Calls nest: only the first records the row, and only the matching last enableControls emits
    // controlsRefresh.
    if (m_disableCount++ == 0)
        m_rowWhenDisabled = m_current;
}

void Dataset::enableControls() {
    // An enable without a matching disable is ignored.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        emit controlsRefresh();
}

namespace {

// Builds terms joined by AND, with one positional "?" per non-null value, and appends the values
// to params in the same order. Nulls become IS NULL because "= NULL" matches no row in SQL.
QString whereClause(const QStringList& columns, const QVariantList& values, SqlParams* params) {
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i) {
        if (values[i].isNull()) {
            terms << QStringLiteral("[%1] IS NULL").arg(columns[i]);
        } else {
            terms << QStringLiteral("[%1] = ?").arg(columns[i]);
            params->append({QString(), values[i]});
        }
    }
    return terms.join(QStringLiteral(" AND "));
}

} // namespace

QVariant Dataset::applyInsert(const QString& table, const QStringList& columns, const QVariantList& values,
                              const Field* keyField) {
    if (!m_connection)
        throw DbError(QStringLiteral("the dataset has no connection"));
    // Rows posted one after another mostly fill the same columns: their statement text is made once.
    if (table != m_insertTable || columns != m_insertColumns) {
        // The text is rebuilt only when the table or the column list changes; the values always go
        // in as new parameters.
        m_insertSql = insertStatement(table, columns, values).sql;
        m_insertTable = table;
        m_insertColumns = columns;
        // A copy of its own: the caller's list is emptied and used again for the next row.
        m_insertColumns.detach();
    }
    SqlParams params = std::exchange(m_insertParams, {});
    params.reserve(values.size());
    for (const QVariant& v : values)
        params.append({QString(), v});
    QVariant key;
    // On SQLite the key is asked for even without a key field, so post can read the row back by
    // rowid; other keyless inserts run as plain statements and return null.
    if (keyField || m_connection->engine() == Dialect::Engine::Sqlite)
        key = m_connection->insertReturningKey(m_insertSql, params);
    else
        m_connection->execute(m_insertSql, params);
    params.clear();
    m_insertParams = std::move(params);
    return key;
}

Dataset::Statement Dataset::insertStatement(const QString& table, const QStringList& columns,
                                            const QVariantList& values) {
    Statement st;
    if (columns.isEmpty()) {
        // With no columns to set, DEFAULT VALUES still inserts a row.
        st.sql = QStringLiteral("INSERT INTO [%1] DEFAULT VALUES").arg(table);
        return st;
    }
    QStringList names, marks;
    for (int i = 0; i < columns.size(); ++i) {
        names << QLatin1Char('[') + columns[i] + QLatin1Char(']');
        marks << QStringLiteral("?");
        st.params.append({QString(), values[i]});
    }
    st.sql = QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                 .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return st;
}

void Dataset::applyUpdate(const QString& table, const QStringList& columns, const QVariantList& values,
                          const QStringList& whereColumns, const QVariantList& whereValues) {
    if (!m_connection)
        throw DbError(QStringLiteral("the dataset has no connection"));
    const Statement st = updateStatement(table, columns, values, whereColumns, whereValues);
    // Zero rows changed means the WHERE values no longer match the database row, which is reported
    // as a conflict.
    if (m_connection->execute(st.sql, st.params) == 0)
        throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since "
                                     "it was last read."));
}

void Dataset::applyDelete(const QString& table, const QStringList& whereColumns, const QVariantList& whereValues) {
    if (!m_connection)
        throw DbError(QStringLiteral("the dataset has no connection"));
    const Statement st = deleteStatement(table, whereColumns, whereValues);
    if (m_connection->execute(st.sql, st.params) == 0)
        throw DbError(QStringLiteral("Row cannot be located for deleting. Some values may have been changed since "
                                     "it was last read."));
}

Dataset::Statement Dataset::updateStatement(const QString& table, const QStringList& columns,
                                            const QVariantList& values, const QStringList& whereColumns,
                                            const QVariantList& whereValues) {
    Statement st;
    QStringList sets;
    for (int i = 0; i < columns.size(); ++i) {
        sets << QStringLiteral("[%1] = ?").arg(columns[i]);
        // SET values go into params before the WHERE values, in the order their "?" marks appear
        // in the text.
        st.params.append({QString(), values[i]});
    }
    const QString where = whereClause(whereColumns, whereValues, &st.params);
    st.sql = QStringLiteral("UPDATE [%1] SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where);
    return st;
}

Dataset::Statement Dataset::deleteStatement(const QString& table, const QStringList& whereColumns,
                                            const QVariantList& whereValues) {
    Statement st;
    const QString where = whereClause(whereColumns, whereValues, &st.params);
    st.sql = QStringLiteral("DELETE FROM [%1] WHERE %2").arg(table, where);
    return st;
}

QueryResult Dataset::refetch(const QString& table, const QStringList& columns, const QString& keyColumn,
                             const QVariant& key) {
    // No connection gives an empty result, which post treats as nothing read back.
    if (!m_connection)
        return {};
    QStringList names;
    for (const QString& c : columns)
        names << QLatin1Char('[') + c + QLatin1Char(']');
    return m_connection->select(
        QStringLiteral("SELECT %1 FROM [%2] WHERE [%3] = ?").arg(names.join(QStringLiteral(", ")), table, keyColumn),
        {{QString(), key}});
}

// After a failed write, cancels any pending edit and re-reads the dataset so it shows the database
// again. A failing reload adds its own text on a new line. The error is returned, carrying details
// of the first failure, for the caller to throw.
DbError reloadAfterFailure(Dataset& dataset, const std::exception& failure, const QString& prefix) {
    QString reason = prefix + QString::fromUtf8(failure.what());
    try {
        if (dataset.state() == Dataset::State::Edit || dataset.state() == Dataset::State::Insert)
            dataset.cancel();
        dataset.close();
        dataset.open();
    } catch (const std::exception& reload) {
        reason += QLatin1Char('\n') + QString::fromUtf8(reload.what());
    }
    return DbError(reason, detailsOf(failure));
}

} // namespace vm
