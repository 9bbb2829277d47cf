// Makes a new SQLite database of the contact directory: vmaddress-createdb [--sample N] FILE [SCRIPT]
// Without SCRIPT the tables of sql/sqlite.sql (built in) are created; --sample adds made-up groups, N contacts and
// a diary entry for today.
#include "platform/data/GbkCollation.h"
#include "platform/data/SqliteScript.h"
#include "tools/SampleData.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

namespace {

bool addSample(const QString& fileName, int contacts, QString* error) {
    bool added = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sample"));
        db.setDatabaseName(fileName);
        if (!db.open())
            *error = db.lastError().text();
        else if (vm::registerGbkCollation(db, error))
            added = tools::addSampleData(db, contacts, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sample"));
    return added;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    int sample = -1;
    if (!args.isEmpty() && args[0] == QLatin1String("--sample")) {
        bool ok = false;
        sample = args.size() > 1 ? args[1].toInt(&ok) : -1;
        if (!ok || sample < 0)
            sample = -2;
        args = args.mid(2);
    }
    if (sample == -2 || args.isEmpty() || args.size() > 2 || args[0].startsWith(QLatin1Char('-'))) {
        err << "usage: vmaddress-createdb [--sample N] FILE [SCRIPT]\n";
        return 2;
    }
    QFile script(args.size() == 2 ? args[1] : QStringLiteral(":/sql/sqlite.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        err << "cannot read " << script.fileName() << ": " << script.errorString() << "\n";
        return 1;
    }
    QString error;
    if (!vm::createSqliteDatabase(args[0], script.readAll(), &error)) {
        err << "vmaddress-createdb: " << error << "\n";
        return 1;
    }
    // A database without its sample is removed, so the next run makes it again.
    if (sample >= 0 && !addSample(args[0], sample, &error)) {
        QFile::remove(args[0]);
        err << "vmaddress-createdb: " << error << "\n";
        return 1;
    }
    return 0;
}
