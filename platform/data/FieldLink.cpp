/*
 * Binds a control to one field of the dataset behind a data source. The field is looked up again
 * by name on every call, so it follows the dataset as it opens and closes. The source's signals
 * are turned into refresh. m_writing mutes refreshes while the link writes its own value.
 */
#include "platform/data/FieldLink.h"

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

namespace vm {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource* source) {
    // Drops every connection from the old source to this link, so a replaced source no longer
    // triggers refresh.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &FieldLink::refresh);
        connect(source, &DataSource::stateChanged, this, [this] {
            if (!m_writing)
                emit refresh();
        });
        connect(source, &DataSource::fieldChanged, this, [this](Field* f) {
            // A control does not reload what it is writing itself (the caret would jump).
            Field* mine = field();
            // A calculated or lookup field reloads on any field change, since its value can follow
            // from other fields of the row.
            if (!m_writing && (f == mine || (mine && mine->kind() != Field::Kind::Data)))
                emit refresh();
        });
    }
    emit refresh();
}

void FieldLink::setFieldName(const QString& name) {
    m_fieldName = name;
    emit refresh();
}

Field* FieldLink::field() const {
    Dataset* ds = m_source ? m_source->dataset() : nullptr;
    if (!ds || !ds->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

QVariant FieldLink::value() const {
    Field* f = field();
    return f ? f->value() : QVariant();
}

bool FieldLink::canWrite() const {
    Field* f = field();
    if (m_readOnly || !f || f->isReadOnly() || f->kind() != Field::Kind::Data)
        return false;
    const Dataset::State state = f->dataset()->state();
    // In browse state writing is still allowed when the source lets write start editing by itself.
    return state == Dataset::State::Edit || state == Dataset::State::Insert || m_source->autoEdit();
}

void FieldLink::write(const QVariant& value) {
    Field* f = field();
    if (!f)
        return;
    Dataset* ds = f->dataset();
    if (ds->state() == Dataset::State::Browse && !m_source->autoEdit())
        return;
    // Set before edit(), so the state change and field change raised there do not refresh the
    // control; cleared on both paths, also when setValue throws.
    m_writing = true;
    try {
        if (ds->state() == Dataset::State::Browse)
            ds->edit();
        f->setValue(value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

} // namespace vm
