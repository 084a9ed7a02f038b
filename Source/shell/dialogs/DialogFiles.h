#pragma once
// What the book dialogs share about files and errors.
#include <QString>
#include <QStringList>

#include <exception>

// The names of the files of Folder that end in Ext (any letter case), without folders and hidden
// files, sorted without regard to case.
QStringList FilesWithExtension(const QString &Folder, const QString &Ext);

// The text of an error raised into a dialog: an ELsError's message, else the exception's own text.
QString ErrorText(const std::exception &e);
