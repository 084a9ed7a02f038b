#include "ImportUt.h"

TImport::TImport() { OptionSection = QStringLiteral("ImportOption"); }

int TImport::ImportFromFile(const QString &FileName, QObject *ProgressWnd)
{
    Q_UNUSED(FileName);
    this->ProgressWnd = ProgressWnd;
    return -1;
}
