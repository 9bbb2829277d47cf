#include "platform/ui/ChineseUi.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace vm {

void substituteChineseFonts() {
    QFont::insertSubstitution(QStringLiteral("宋体"), SongTiStandIn);
    QFont::insertSubstitution(QStringLiteral("SimSun"), SongTiStandIn);
}

bool loadQtChineseTranslation() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setUpChineseUi() {
    static bool done = false;
    if (done)
        return;
    done = true;
    substituteChineseFonts();
    loadQtChineseTranslation();
}

} // namespace vm
