/*
 * Starts the application with the Chinese UI set up, then runs the main client.
 */
#include "client/main/MainEntry.h"
#include "platform/ui/Application.h"
#include "platform/ui/ChineseUi.h"

int main(int argc, char* argv[]) {
    vm::Application app(argc, argv);
    vm::setUpChineseUi();
    return client::RunMainClient();
}
