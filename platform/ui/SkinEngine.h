#pragma once

#include "platform/ui/Skin.h"

#include <QObject>

#include <functional>
#include <optional>

class QWidget;

namespace vm {

// Puts a skin of a store on every window of the application while it is on. A widget whose "Tag" property is 99
// keeps its own look, and the per-window handler may refuse a window (by its class name).
class SkinEngine : public QObject {
    Q_OBJECT
public:
    // A widget carrying this value in its "Tag" property keeps its own look under the skin.
    static constexpr int KeepLookTag = 99;

    explicit SkinEngine(QObject* parent = nullptr);
    ~SkinEngine() override;

    void setStore(SkinStore store) { m_store = std::move(store); }
    const SkinStore& store() const { return m_store; }

    // Loads skin `index` of the store; an index outside the store loads nothing (false) and the held skin stays.
    bool loadFromStore(int index);
    // The store number of the held skin, -1 when none was loaded yet.
    int loadedIndex() const { return m_loaded; }

    // Switching off takes the skin from every window; do it before the skinned windows are torn down.
    void setActive(bool on);
    bool isActive() const { return m_active; }

    // Entry `entry` (0-5) of the held skin's colour table; the palette's colours while no skin was loaded.
    QColor color(int entry) const;

    // The window's class name in, whether it takes the skin out. Without a handler every window does.
    using FormSkinHandler = std::function<bool(const QString& className)>;
    void setFormSkinHandler(FormSkinHandler handler) { m_formSkin = std::move(handler); }

    // A window's class name as the handler sees it: its "className" property when set, else its C++ class name
    // without namespace.
    static QString classNameOf(const QWidget* window);
    // Whether the widget shows the skin now.
    bool isSkinned(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    bool keepsOwnLook(const QWidget* widget) const;
    void exempt(QWidget* widget);

    SkinStore m_store;
    int m_loaded = -1;
    bool m_active = false;
    FormSkinHandler m_formSkin;
};

} // namespace vm
