/*
 * Creates the QApplication, sets up the Chinese UI and runs the client.
 */
#include "client/core/ClientEntry.h"
#include "platform/ui/ChineseUi.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    vm::setUpChineseUi();
    return client::RunClient();
}
