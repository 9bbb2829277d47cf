/*
 * Keeps a band's components and its save list in step: adopt takes ownership, sets the component's
 * back-pointer and lists a saving text component once, and remove drops it from both. Each add,
 * each remove and each setter that changes a value ends in resetLayout, which notifies the owning
 * report when there is one.
 */
#include "platform/report/Band.h"

#include "platform/report/Report.h"

namespace vm::report {

Band::Band(Report* report, BandKind kind, int height) : m_report(report), m_kind(kind), m_height(height) {}

// The save list holds raw pointers into m_components, so it is emptied first and no entry is left
// pointing at a destroyed component.
Band::~Band() {
    m_saveList.clear();
    m_components.clear();
}

void Band::setHeight(int height) {
    if (m_height == height)
        return;
    m_height = height;
    resetLayout();
}

void Band::setVisible(bool visible) {
    if (m_visible == visible)
        return;
    m_visible = visible;
    resetLayout();
}

void Band::setSave(bool on) {
    if (m_save == on)
        return;
    m_save = on;
    resetLayout();
}

void Band::adopt(std::unique_ptr<Component> component) {
    component->m_band = this;
    auto* text = dynamic_cast<CustomText*>(component.get());
    m_components.push_back(std::move(component));
    // Only a text component whose save flag is already on joins the list, at its end; the contains
    // check keeps each entry unique.
    if (text && text->save() && !m_saveList.contains(text))
        m_saveList.append(text);
    resetLayout();
}

void Band::remove(Component* component) {
    for (auto it = m_components.begin(); it != m_components.end(); ++it) {
        if (it->get() == component) {
            if (auto* text = dynamic_cast<CustomText*>(component))
                m_saveList.removeAll(text);
            m_components.erase(it);
            resetLayout();
            return;
        }
    }
}

Component* Band::findComponent(const QString& name) const {
    for (const auto& c : m_components) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

void Band::resetLayout() {
    if (m_report)
        m_report->notifyChanged();
}

} // namespace vm::report
