/*
 * Keeps three process-wide callbacks, each in a function-local static built on first use, so a
 * setter works even during another file's static initialisation. An empty callback is tested
 * before each call, because calling an empty std::function throws.
 */
#include "PageHost.h"

#include <QPrinterInfo>

namespace {

CurrentPageSource &currentPageSource()
{
    static CurrentPageSource source;
    return source;
}

ShowHelpHandler &showHelpHandler()
{
    static ShowHelpHandler handler;
    return handler;
}

PrinterListSource &printerListSource()
{
    static PrinterListSource source;
    return source;
}

} // namespace

void SetCurrentPageSource(CurrentPageSource Source) { currentPageSource() = std::move(Source); }

TChildForm *GetCurrentPage() { return currentPageSource() ? currentPageSource()() : nullptr; }

void SetShowHelpHandler(ShowHelpHandler Handler) { showHelpHandler() = std::move(Handler); }

void ShowHelpTopic(const QString &Topic)
{
    if (showHelpHandler())
        showHelpHandler()(Topic);
}

void SetPrinterListSource(PrinterListSource Source) { printerListSource() = std::move(Source); }

QStringList InstalledPrinters()
{
    // A set source wins even when it returns an empty list.
    if (printerListSource())
        return printerListSource()();
    return QPrinterInfo::availablePrinterNames();
}
