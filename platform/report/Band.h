#pragma once

#include "platform/report/Components.h"

#include <QList>

#include <memory>
#include <vector>

namespace vm::report {

class Report;

enum class BandKind { Title, Header, Detail, Footer, Summary };
inline constexpr int BandKindCount = 5;

// A band of fixed height holding components.
class Band {
public:
    Band(Report* report, BandKind kind, int height);
    ~Band();

    Report* report() const { return m_report; }
    BandKind kind() const { return m_kind; }
    int height() const { return m_height; }
    void setHeight(int height);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool save() const { return m_save; }
    void setSave(bool on);

    // The band owns what is added; returns it for convenience.
    template <typename T> T* add(std::unique_ptr<T> component) {
        T* raw = component.get();
        adopt(std::move(component));
        return raw;
    }
    template <typename T> T* add() { return add(std::make_unique<T>()); }
    void remove(Component* component);
    int componentCount() const { return int(m_components.size()); }
    Component* component(int index) const { return m_components[size_t(index)].get(); }
    Component* findComponent(const QString& name) const;

    // Text components taking part in the text-file output, in their order.
    QList<CustomText*>& saveList() { return m_saveList; }
    const QList<CustomText*>& saveList() const { return m_saveList; }
    // The band's layout changed (components moved, save settings changed).
    void resetLayout();

private:
    friend class Report;
    void adopt(std::unique_ptr<Component> component);

    Report* m_report;
    BandKind m_kind;
    int m_height;
    bool m_visible = true;
    bool m_save = false;
    std::vector<std::unique_ptr<Component>> m_components;
    QList<CustomText*> m_saveList;
};

} // namespace vm::report
