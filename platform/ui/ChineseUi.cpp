#include "platform/ui/ChineseUi.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>

namespace vm {

QStringList windowsSerifFaces() {
    return {QStringLiteral("宋体"),        QStringLiteral("SimSun"),      QStringLiteral("MS Song"),
            QStringLiteral("新宋体"),      QStringLiteral("NSimSun"),     QStringLiteral("仿宋"),
            QStringLiteral("FangSong"),    QStringLiteral("仿宋_GB2312"), QStringLiteral("FangSong_GB2312"),
            QStringLiteral("楷体"),        QStringLiteral("KaiTi"),       QStringLiteral("楷体_GB2312"),
            QStringLiteral("KaiTi_GB2312")};
}

QStringList windowsSansFaces() {
    return {QStringLiteral("黑体"), QStringLiteral("SimHei")};
}

void substituteChineseFonts() {
    // The wider Zen Hei stays last, for a machine where neither half-em face is installed.
    const QString last = QStringLiteral("WenQuanYi Zen Hei");
    // Serif names try the Ming face first and sans names the Hei face first; each list ends with
    // Zen Hei.
    for (const QString& face : windowsSerifFaces())
        QFont::insertSubstitutions(face, {SongTiStandIn, HeiTiStandIn, last});
    for (const QString& face : windowsSansFaces())
        QFont::insertSubstitutions(face, {HeiTiStandIn, SongTiStandIn, last});
}

bool loadQtChineseTranslation() {
    // The translator is parented to the application object, so it lives as long as the
    // application; it is deleted at once when the file cannot be loaded.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void setUpChineseUi() {
    // A second call returns at once, so the translator is installed only once.
    static bool done = false;
    if (done)
        return;
    done = true;
    substituteChineseFonts();
    // The false result is ignored: without the file, Qt's standard dialogs simply keep their
    // untranslated texts.
    loadQtChineseTranslation();
}

} // namespace vm
