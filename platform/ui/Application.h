#pragma once

#include <QApplication>

namespace vm {

// The programs' application object. An exception that a command does not catch must not cross Qt's event loop:
// it ends here, its text is shown in an error box, and the program goes on with the next event.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The general error display: the failure's own text in an error box.
    static void ShowException(const std::exception& e);
};

} // namespace vm
