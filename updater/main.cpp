#include "updater/UpdateRun.h"

#include <QCoreApplication>

// Started by a main program that ends right after: copies the downloaded files over the program's and starts it
// again. The system already split the command line, so the arguments arrive as the updater's three arguments.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    updater::runUpdate(updater::UpdateArguments::fromTokens(QCoreApplication::arguments()));
    return 0;
}
