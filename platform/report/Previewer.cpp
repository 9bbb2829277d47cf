#include "platform/report/Previewer.h"

namespace vm::report {

namespace {

// The engine's registry of the previewer class: one entry, set at program start and cleared at its end.
PreviewerFactory& registered() {
    static PreviewerFactory factory;
    return factory;
}

} // namespace

CustomPreviewer::CustomPreviewer(QWidget* parent) : QDialog(parent) {}

void registerPreviewer(PreviewerFactory factory) {
    registered() = std::move(factory);
}

void unregisterPreviewer() {
    registered() = nullptr;
}

bool hasPreviewer() {
    return bool(registered());
}

CustomPreviewer* createPreviewer(QWidget* parent) {
    return registered() ? registered()(parent) : nullptr;
}

} // namespace vm::report
