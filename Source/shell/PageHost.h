#pragma once
// What the page and dialog bases ask of the page controller and of the machine, as replaceable
// sources: the controller installs its current page and its help; tests install their own.
#include <QString>
#include <QStringList>

#include <functional>

class TChildForm;

// The page on screen (null: none). Without a source there is no current page.
using CurrentPageSource = std::function<TChildForm *()>;
void SetCurrentPageSource(CurrentPageSource Source); // empty: none
TChildForm *GetCurrentPage();

// Opens the help topic of a page or dialog (its class name). Without a handler nothing happens.
using ShowHelpHandler = std::function<void(const QString &Topic)>;
void SetShowHelpHandler(ShowHelpHandler Handler); // empty: none
void ShowHelpTopic(const QString &Topic);

// The names of the installed printers: the system's list unless a source is set (empty: the
// system's again).
using PrinterListSource = std::function<QStringList()>;
void SetPrinterListSource(PrinterListSource Source);
QStringList InstalledPrinters();
