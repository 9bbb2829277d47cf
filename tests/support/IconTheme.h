#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

// A desktop icon theme made for a test: each named icon is a square of one colour. While it lives it is the
// theme QIcon::fromTheme looks in; a theme without the pictures of a test stands for a desktop without a theme.
class TestIconTheme {
public:
    explicit TestIconTheme(const QMap<QString, QColor>& icons) {
        const QString theme = m_dir.filePath(QStringLiteral("vmtest"));
        QDir().mkpath(theme + QStringLiteral("/16x16/actions"));
        QFile index(theme + QStringLiteral("/index.theme"));
        if (index.open(QIODevice::WriteOnly))
            index.write("[Icon Theme]\nName=vmtest\nDirectories=16x16/actions\n\n"
                        "[16x16/actions]\nSize=16\nType=Fixed\n");
        index.close();
        for (auto it = icons.constBegin(); it != icons.constEnd(); ++it) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(it.value());
            picture.save(theme + QStringLiteral("/16x16/actions/") + it.key() + QStringLiteral(".png"));
        }
        m_oldPaths = QIcon::themeSearchPaths();
        m_oldName = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_dir.path()});
        QIcon::setThemeName(QStringLiteral("vmtest"));
    }
    ~TestIconTheme() {
        QIcon::setThemeSearchPaths(m_oldPaths);
        QIcon::setThemeName(m_oldName);
    }
    TestIconTheme(const TestIconTheme&) = delete;
    TestIconTheme& operator=(const TestIconTheme&) = delete;

    // The colour in the middle of the icon at 16 pixels.
    static QColor centre(const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); }

private:
    QTemporaryDir m_dir;
    QStringList m_oldPaths;
    QString m_oldName;
};
