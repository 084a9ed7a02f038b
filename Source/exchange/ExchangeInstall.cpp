#include "ExchangeInstall.h"

#include "ExportDataUFM.h"
#include "ExportUt.h"
#include "ImportDataUFM.h"
#include "ImportUt.h"
#include "UpgradeInstall.h"

#include "HTMLNavigate.h"
#include "MainCtrl.h"
#include "MainUnit.h"

#include <QApplication>

void InstallExchange()
{
    TMainFormHooks &hooks = TMainForm::Hooks();
    hooks.Commands.insert(QStringLiteral("mmiExport"), [] { ShowExportDataDlg(MainForm); });
    hooks.Commands.insert(QStringLiteral("mmiImport"), [] { ShowImportDataDlg(MainForm); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_ExportData"), [] { ShowExportDataDlg(nullptr); });
    THTMLNavigate::RegisterCommand(QStringLiteral("_ImportData"), [] { ShowImportDataDlg(nullptr); });
    // The conversion of an old book: every kind of it, all dates, into the file the controller names.
    TMainCtrl::Hooks().ExportForUpgrade = [](const QString &File, const QString &SourceVersion, QObject *ProgressWnd) {
        TExport exporter;
        exporter.OptionSection.clear();
        exporter.SelectAllKinds();
        exporter.AcctFilter = 0;
        exporter.BeginDate = 0;
        exporter.EndDate = jetdate::encodeDate(3000, 1, 1);
        exporter.SetSourceVersion(SourceVersion);
        exporter.SetForUpgrade(true);
        return exporter.ExportToFile(File, ProgressWnd);
    };
    // The new book is emptied of its persons, accounts and own categories, then takes every kind of
    // the old book's document.
    TMainCtrl::Hooks().ImportForUpgrade = [](const QString &File, QObject *ProgressWnd) {
        TImport importer;
        importer.OptionSection.clear();
        importer.SelectAllKinds();
        if (!importer.ClearForUpgrade())
            return -1;
        return importer.ImportFromFile(File, ProgressWnd);
    };
    InstallUpgrade();
}
