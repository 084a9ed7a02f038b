#pragma once
// TImport reads an exchange document into the open book. Merging is not there yet: ImportFromFile
// reads nothing and answers -1, which the import dialog reports as a failed import.
#include "ExportImportUT.h"

class TImport : public TInOut
{
public:
    TImport();

    // Asks before it changes the book when set.
    bool AskBeforeImport = false;

    // 0 imported, -1 failed, -2 declined by the user.
    virtual int ImportFromFile(const QString &FileName, QObject *ProgressWnd);
};
