// Makes a new SQLite database of the contact directory: vmaddress-createdb FILE [SCRIPT]
// Without SCRIPT the tables of sql/sqlite.sql (built in) are created.
#include "platform/data/SqliteScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 2 || args.size() > 3 || args[1].startsWith(QLatin1Char('-'))) {
        err << "usage: vmaddress-createdb FILE [SCRIPT]\n";
        return 2;
    }
    QFile script(args.size() == 3 ? args[2] : QStringLiteral(":/sql/sqlite.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        err << "cannot read " << script.fileName() << ": " << script.errorString() << "\n";
        return 1;
    }
    QString error;
    if (!vm::createSqliteDatabase(args[1], script.readAll(), &error)) {
        err << "vmaddress-createdb: " << error << "\n";
        return 1;
    }
    return 0;
}
