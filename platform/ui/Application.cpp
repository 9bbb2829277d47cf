#include "platform/ui/Application.h"

#include "platform/data/DbError.h"
#include "platform/ui/Dialogs.h"

#include <exception>

namespace vm {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowException(e);
    }
    return false;
}

void Application::ShowException(const std::exception& e) {
    // Our own error classes (conversion, database) keep their message in UTF-8 behind what().
    Dialogs::error(activeWindow(), QString::fromUtf8(e.what()), QString(), detailsOf(e));
}

} // namespace vm
