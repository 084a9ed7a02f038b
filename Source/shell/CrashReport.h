#pragma once
// The crash report: a handler of the hardware faults (SIGSEGV, SIGBUS, SIGFPE) writes a short record
// with async-signal-safe calls only and lets the fault end the program as it would have; the next
// start reads the record and, when the fault lay in the program's own code, shows the report dialog
// TExternalExceptionFm. No memory of the process goes into the report.
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

class QWidget;

struct TCrashRecord
{
    int Signal = 0;
    quint64 Offset = 0;  // the faulting instruction's offset into the program image
    bool Inside = false; // the instruction lay in the program image
    qint64 Time = 0;     // seconds since 1970, UTC
    QString ClassName() const;
    QString Message() const;
};

// Installs the handler; the record goes to RecordFile. The program image is the main executable.
void InstallCrashHandler(const QString &RecordFile);
// Reads and removes the record of RecordFile; false when there is none or it cannot be read.
bool TakeCrashRecord(const QString &RecordFile, TCrashRecord &Record);
// Parses the text of a record.
bool ParseCrashRecord(const QByteArray &Text, TCrashRecord &Record);
// Whether Address lies in the main executable's image, and its offset there.
bool AddressInProgramImage(quintptr Address, quint64 &Offset);
// The memo lines of the report.
QStringList CrashReportLines(const TCrashRecord &Record, const QString &PageClass, const QString &PageTitle);
// Tests look at the dialog here instead of its modal run (empty: the dialog runs modally).
extern std::function<void(QDialog *)> CrashDialogShown;
// Shows the report dialog for a record inside the program; nothing for one outside. True when shown.
bool ShowCrashReport(QWidget *Owner, const TCrashRecord &Record);
