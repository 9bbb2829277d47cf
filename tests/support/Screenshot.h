#pragma once

#include <QDir>
#include <QPixmap>
#include <QWidget>

// Pictures of windows for a person to look at, when VM_SCREENSHOTS names a folder.
inline void shoot(QWidget* w, const QString& name) {
    const QString folder = qEnvironmentVariable("VM_SCREENSHOTS");
    if (!folder.isEmpty())
        w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
