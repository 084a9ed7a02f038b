#pragma once
// The one way the book dialogs ask for a file: a non-native Qt file dialog, which tests replace with
// a chooser of their own so that no desktop is needed.
#include <QString>

#include <functional>

struct TFileChoice
{
    bool Save = false;
    QString Title;
    QString Filter;        // Qt form: "账薄文件(*.ls4);;所有文件(*.*)"
    QString DefaultSuffix; // without the dot
    QString Folder;        // the first folder shown
};

// The chosen file, empty when cancelled.
using TFileChooser = std::function<QString(const TFileChoice &Choice)>;

// Replaces the chooser (an empty one restores the file dialog).
void SetFileChooser(TFileChooser Chooser);
QString ChooseFile(const TFileChoice &Choice);
