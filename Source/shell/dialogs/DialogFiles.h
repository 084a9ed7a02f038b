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

// The text of a box that says an operation failed by e (logged): Head and e's text, or, when the
// disk gave Reason, Head and on the next line Reason (e's own text, SQLite's English, only in the log).
QString FailureBoxText(const QString &Head, const std::exception &e, const QString &Reason);

// Moves File to the user's trash. False, with File where it was, when no trash takes it: Qt 6.4
// without a trash folder "moves it to the trash" into "files" of the working folder; such a move
// is put back.
bool MoveFileToTrash(const QString &File);
