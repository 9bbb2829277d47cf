/*
 * Builds menus and tool buttons from CommandDef and MenuDef tables and keeps each action by its
 * command name, in creation order. update recomputes an action's enabled state whenever the action
 * is created, connected or has its rights changed. A command is enabled only when its name is not
 * denied and it has a handler. connectHandlers matches each unhandled name to a receiver slot
 * named after it, and submenus are marked handled as soon as they are created. Because
 * connectHandlers visits only names already remembered, the tables must be built before it runs.
 */
#include "client/main/CommandSet.h"

#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QToolBar>
#include <QToolButton>

namespace client {

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

void describe(QAction* action, const CommandDef& def) {
    action->setObjectName(text(def.name));
    action->setText(text(def.caption));
    // Hints show beside the pointer only; the status bar keeps its own panels.
    if (*def.hint)
        action->setToolTip(text(def.hint));
    if (*def.shortcut)
        action->setShortcut(QKeySequence(text(def.shortcut)));
}

} // namespace

// A name added twice replaces the earlier action in the hash but appears twice in m_order.
void CommandSet::remember(QAction* action, const QString& name) {
    m_actions.insert(name, action);
    m_order.append(name);
}

QAction* CommandSet::addCommand(QMenu* menu, const CommandDef& def) {
    // A submenu needs no handler: it is marked handled so connectHandlers skips it, and only
    // rights can disable it; its children are added recursively.
    if (def.isSubmenu()) {
        auto* submenu = new QMenu(text(def.caption), menu);
        submenu->setObjectName(text(def.name));
        QAction* action = menu->addMenu(submenu);
        describe(action, def);
        m_menus.insert(text(def.name), submenu);
        remember(action, text(def.name));
        m_handled.insert(text(def.name));
        fillMenu(submenu, def.children);
        return action;
    }
    auto* action = new QAction(menu);
    describe(action, def);
    menu->addAction(action);
    remember(action, text(def.name));
    // A new command has no handler yet, so this leaves it disabled until connectHandlers finds its
    // slot.
    update(action->objectName());
    return action;
}

void CommandSet::fillMenu(QMenu* menu, const std::vector<CommandDef>& items) {
    for (const CommandDef& def : items) {
        if (def.isSeparator())
            menu->addSeparator();
        else
            addCommand(menu, def);
    }
}

QMenu* CommandSet::buildMenu(const MenuDef& def, QWidget* parent) {
    auto* menu = new QMenu(text(def.caption), parent);
    menu->setObjectName(text(def.name));
    menu->menuAction()->setObjectName(text(def.name));
    m_menus.insert(text(def.name), menu);
    fillMenu(menu, def.items);
    return menu;
}

QToolButton* CommandSet::addToolButton(QToolBar* toolBar, const CommandDef& def) {
    auto* action = new QAction(toolBar);
    describe(action, def);
    // The button shows the caption with its accelerator underlined, as a menu item does.
    action->setIconText(text(def.caption));
    remember(action, text(def.name));
    update(action->objectName());

    auto* button = new QToolButton(toolBar);
    button->setObjectName(text(def.name));
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    if (*def.dropDown) {
        // The drop-down menu must already be built under that name; an unknown name leaves a plain
        // button without a menu.
        if (QMenu* dropDown = m_menus.value(text(def.dropDown))) {
            button->setMenu(dropDown);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    toolBar->addWidget(button);
    return button;
}

void CommandSet::connectHandlers(QObject* receiver) {
    const QMetaObject* meta = receiver->metaObject();
    for (const QString& name : std::as_const(m_order)) {
        if (m_handled.contains(name))
            continue;
        // For a command named "X" the slot looked up is "XClick()", a signature with no arguments.
        const QByteArray slot = (name + QStringLiteral("Click()")).toLatin1();
        const int index = meta->indexOfSlot(slot.constData());
        // A name with no matching slot stays unhandled and disabled, so a later call with another
        // receiver can still connect it.
        if (index < 0)
            continue;
        QAction* action = m_actions.value(name);
        const QMetaMethod handler = meta->method(index);
        QObject::connect(action, &QAction::triggered, receiver,
                         [receiver, handler] { handler.invoke(receiver, Qt::DirectConnection); });
        m_handled.insert(name);
        update(name);
    }
}

bool CommandSet::isConnected(const QString& name) const {
    return m_handled.contains(name);
}

void CommandSet::setAllowed(const QString& name, bool allowed) {
    if (allowed)
        m_denied.remove(name);
    else
        m_denied.insert(name);
    // Both rights and handler are checked again, so allowing a command that has no handler still
    // leaves it disabled.
    update(name);
}

void CommandSet::update(const QString& name) {
    // Unknown names are ignored, so setAllowed may be called before a command is built; the denial
    // is kept and applied when the command is later created.
    if (QAction* action = m_actions.value(name))
        action->setEnabled(isAllowed(name) && isConnected(name));
}

} // namespace client
