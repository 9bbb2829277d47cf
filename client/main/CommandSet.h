#pragma once

#include "client/main/MainCommands.h"

#include <QHash>
#include <QSet>
#include <QString>

class QAction;
class QMenu;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;

namespace client {

// The actions built from command tables, found by their names. A command is enabled when the user's rights allow
// it and a handler for it exists: commands whose handler is not written yet stay visible but disabled.
class CommandSet {
public:
    // Adds the items to the menu; actions and submenus are children of the menu.
    void fillMenu(QMenu* menu, const std::vector<CommandDef>& items);
    QMenu* buildMenu(const MenuDef& def, QWidget* parent);
    // A flat tool button (caption under glyph) whose default action carries the command.
    QToolButton* addToolButton(QToolBar* toolBar, const CommandDef& def);

    // Connects each command to the receiver's slot named by the command's handler, when the receiver has it.
    void connectHandlers(QObject* receiver);

    QAction* action(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    QStringList names() const { return m_order; }

    bool isConnected(const QString& name) const;
    void setAllowed(const QString& name, bool allowed);
    bool isAllowed(const QString& name) const { return !m_denied.contains(name); }

private:
    QAction* addCommand(QMenu* menu, const CommandDef& def);
    void remember(QAction* action, const QString& name);
    void update(const QString& name);

    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QStringList m_order;
    QSet<QString> m_handled; // commands without a handler of their own (submenus) or with one connected
    QSet<QString> m_denied;
};

} // namespace client
