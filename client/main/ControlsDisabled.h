#pragma once

#include "platform/data/Dataset.h"

namespace client {

// Keeps a dataset's controls from repainting while a list is reloaded; they are enabled again however the
// reload ends.
class ControlsDisabled {
public:
    explicit ControlsDisabled(vm::Dataset* dataset) : m_dataset(dataset) { m_dataset->disableControls(); }
    ~ControlsDisabled() { m_dataset->enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    vm::Dataset* m_dataset;
};

} // namespace client
