/*
 * Wraps one DesignerWindow, made in the constructor and deleted in the destructor, and passes
 * caption, tab visibility and menu straight through to it. The window's close question is
 * forwarded to onCloseQuery. onCustomSaveDoc and the report are handed to the window again on each
 * showModal, so changes to them made before a call take effect there.
 */
#include "platform/report/designer/Designer.h"

#include "platform/report/Report.h"
#include "platform/report/designer/DesignerWindow.h"

#include <QMenuBar>
#include <QScreen>

namespace vm::report {

Designer::Designer(QObject* parent) : QObject(parent) {
    m_window = new DesignerWindow;
    m_window->closeQuery = [this] { return !onCloseQuery || onCloseQuery(); };
    m_window->customSave = nullptr;
}

Designer::~Designer() {
    delete m_window.data();
}

void Designer::setReport(Report* report) {
    m_report = report;
    m_window->setReport(report);
}

QString Designer::caption() const {
    return m_window->windowTitle();
}

void Designer::setCaption(const QString& caption) {
    m_window->setWindowTitle(caption);
}

bool Designer::tabsVisible() const {
    return m_window->tabsVisible();
}

void Designer::setTabsVisible(bool visible) {
    m_window->setTabsVisible(visible);
}

QMenuBar* Designer::menu() const {
    return m_window->MainMenu;
}

void Designer::showModal(QWidget* parent) {
    m_window->customSave = onCustomSaveDoc;
    if (parent && m_window->parentWidget() != parent)
        m_window->setParent(parent, m_window->windowFlags() | Qt::Window | Qt::Dialog);
    m_window->setReport(m_report);
    m_window->exec();
}

} // namespace vm::report
