/*
 * Forwards a dataset's signals to data-aware controls as dataChanged, fieldChanged and
 * stateChanged, and drops them while the dataset reports its controls disabled. setDataset cuts
 * every connection to the previous dataset before wiring the new one. The lambdas check quiet()
 * each time they fire, not when they are connected.
 */
#include "platform/data/DataSource.h"

#include "platform/data/Dataset.h"

namespace vm {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent) {
    setDataset(dataset);
}

void DataSource::setDataset(Dataset* dataset) {
    // Without this, a replaced dataset would keep emitting into this source.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    // Emitted even for a null dataset, so controls clear themselves.
    connectDataset();
    emit dataChanged();
}

bool DataSource::quiet() const {
    // A null dataset, including one destroyed since it was set (the QPointer then reads null), is
    // never quiet.
    return m_dataset && m_dataset->controlsDisabled();
}

void DataSource::connectDataset() {
    if (!m_dataset)
        return;
    auto all = [this] {
        if (!quiet())
            emit dataChanged();
    };
    connect(m_dataset, &Dataset::afterOpen, this, all);
    connect(m_dataset, &Dataset::afterClose, this, all);
    connect(m_dataset, &Dataset::afterScroll, this, all);
    connect(m_dataset, &Dataset::afterPost, this, all);
    connect(m_dataset, &Dataset::afterCancel, this, all);
    connect(m_dataset, &Dataset::afterDelete, this, all);
    // Passed on without the quiet() check: it fires when the disable count returns to zero, and it
    // is the one refresh that stands for everything suppressed meanwhile.
    connect(m_dataset, &Dataset::controlsRefresh, this, &DataSource::dataChanged);
    connect(m_dataset, &Dataset::fieldChanged, this, [this](Field* f) {
        if (!quiet())
            emit fieldChanged(f);
    });
    connect(m_dataset, &Dataset::stateChanged, this, [this] {
        if (!quiet())
            emit stateChanged();
    });
}

} // namespace vm
