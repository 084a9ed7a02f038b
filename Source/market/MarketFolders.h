#pragma once
// Where the online update keeps its files: the day caches of closing prices and net values
// ("Data/Stock" of the installation) and the weekly information pages ("html/info"). Each is the
// installation's folder when the program can write there, otherwise the same path under the user's
// data folder (TSettings::UserDataFolder), as the settings files do. Both folders are without a
// trailing '/' and are not created here.
#include <QString>

namespace market {

QString StockCacheFolder();
QString InfoFolder();
// Whether files can be made in Folder (made when missing): a real attempt, so that it also holds
// for a user whom permission bits do not stop.
bool CanWriteInto(const QString &Folder);

} // namespace market
