#pragma once
// The plug-in's two logs, a trace log (<Name>.log) and an error log (<Name>Err.log), kept in the user's
// own data folder (owner-only files). Each load of the plug-in writes one section framed by a start and
// an end banner into each. A log that has reached 1 MB when it is opened is started anew. Lines are
// GBK text ended by CR LF. Every line passes through MaskSecrets: a run of eight or more digits (a card
// or account number) keeps only its last four. Callers log steps and counts, never passwords,
// documents or balances.
#include <QString>

namespace pluglog {

constexpr qint64 SizeLimit = 1048576;

// The folder of the logs; by default "Larkspend/PluginLogs" in the user's data folder.
QString LogFolder();
// Tests point the logs elsewhere; an empty folder restores the default.
void SetLogFolder(const QString &Folder);

// Opens both logs for the plug-in Name and writes the start banners; a log already open is closed first.
void InitLog(const QString &Name);
// Writes the end banners and closes both logs.
void CloseLog();
bool IsOpen();
QString TracePath();
QString ErrorPath();

void Log(const QString &Text);
void LogErr(const QString &Text);

QString MaskSecrets(const QString &Text);
// A text of a bank's page (an alert, a box) for a log line: every digit becomes '#', so that no amount,
// card or account number reaches the log, however the page groups or separates it.
QString MaskFigures(const QString &Text);
// A number for a log line: "****" and its last four characters (the whole of a shorter one as "****").
QString MaskNumber(const QString &Number);

// Opens the logs when made and closes them when destroyed: one per load of a plug-in.
class TLogSession
{
public:
    explicit TLogSession(const QString &Name) { InitLog(Name); }
    ~TLogSession() { CloseLog(); }
    TLogSession(const TLogSession &) = delete;
    TLogSession &operator=(const TLogSession &) = delete;
};

} // namespace pluglog
