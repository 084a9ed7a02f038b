#pragma once
// Printing into a PDF file, for a machine without any printer queue: while a page prints, the
// program's printer (Printer(), PrintGR.h) writes into a file the user named in a save dialog that
// starts in the documents folder. Also where the files the pages write go and what they are called.
#include <QDate>
#include <QString>

#include <functional>

class QPrinter;
class TWebBrowserEx;

// The folder the save dialogs of printed and exported pages start in: the user's documents folder,
// or the home folder when there is none.
QString UserFilesFolder();
// The proposed name: Title, "_", the date as yyyy-mm-dd, "." and Suffix ("xls" unless given);
// characters a file name cannot hold become "_".
QString ExportFileName(const QString &Title, const QDate &Today, const QString &Suffix = QStringLiteral("xls"));

// A PDF file painted by Paint on a high-resolution PDF printer into a file in memory of this
// process's own, then written whole over the target with mode 0600 (a printed page holds the
// household's accounts and amounts);
// false when Paint fails, paints nothing or the file cannot be written (an older file of that name
// then stays as it was).
bool WritePdfFile(const QString &FileName, const std::function<bool(QPrinter &Printer)> &Paint);

// The hourglass while a print runs, for the life of the object.
class TPrintWaitCursor
{
public:
    TPrintWaitCursor();
    ~TPrintWaitCursor();
    TPrintWaitCursor(const TPrintWaitCursor &) = delete;
    TPrintWaitCursor &operator=(const TPrintWaitCursor &) = delete;
};

// While it lives, the program's printer is Target: the print routines paint into it and ask no print
// dialog (the file was chosen already).
class TPrintIntoFile
{
public:
    explicit TPrintIntoFile(QPrinter *Target);
    ~TPrintIntoFile();
    TPrintIntoFile(const TPrintIntoFile &) = delete;
    TPrintIntoFile &operator=(const TPrintIntoFile &) = delete;

private:
    QPrinter *m_saved;
};
// The file's printer while a TPrintIntoFile lives, else null.
QPrinter *PrinterIntoFile();
// Prints Web's document into the file's printer and returns once the engine is done (at most two
// minutes): the file is complete when the print returns. False without such a printer, without a
// document or when the engine did not print.
bool PrintWebIntoFile(TWebBrowserEx *Web);

// A print on a machine without any printer: asks for a PDF file ("打印到PDF文件", proposing
// Title_yyyy-MM-dd.pdf in the documents folder), lets Write fill it and says where it went
// ("没有安装打印机，已打印到PDF文件：…") or that it was not written ("PDF文件没有写入：…"). False when
// cancelled or not written; when Stopped (if given) says the user stopped the print, the last words
// are "打印已中止，PDF文件没有写入：…".
bool PrintToChosenPdf(const QString &Title, const QDate &Today, const std::function<bool(const QString &FileName)> &Write,
                      const std::function<bool()> &Stopped = {});
// The same where the printing paints on the program's printer: Print runs with that printer writing
// into the chosen file and tells whether it printed.
bool PrintIntoChosenPdf(const QString &Title, const QDate &Today, const std::function<bool()> &Print);
