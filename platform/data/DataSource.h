#pragma once

#include "platform/data/Dataset.h"

#include <QObject>
#include <QPointer>

namespace vm {

// Joins data-aware controls to a dataset: they learn here when the current row, a value or the state changed, and
// nothing while the dataset's controls are disabled (one refresh when they are enabled again).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset);
    // Typing into a control puts a browsing dataset into edit state (on by default).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

signals:
    // Every control reloads: the dataset opened, closed, scrolled, or its row was posted or cancelled.
    void dataChanged();
    // One field of the current row changed.
    void fieldChanged(vm::Field* field);
    void stateChanged();

private:
    void connectDataset();
    bool quiet() const;

    QPointer<Dataset> m_dataset;
    bool m_autoEdit = true;
};

} // namespace vm
