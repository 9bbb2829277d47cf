#pragma once

#include <QString>

class QWidget;

// Opens a program's help file in the desktop's viewer. The viewer says nothing when the file is missing, so then
// an information box tells the user that no help file is installed and where the README with the instructions is;
// a file the desktop cannot open gives an error box.
void ShowHelpFile(QWidget* owner, const QString& helpFile);

// The box's text for a help file that is not there; appPath is the program's folder, searched first for a README.
QString MissingHelpFileText(const QString& helpFile, const QString& appPath);
