#include "PdfPrint.h"

#include "FileChooser.h"

#include "WebBrowserEx.h"
#include "MemoryFile.h"
#include "WholeFile.h"
#include "tvUtils.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QTimer>


namespace {

QPrinter *&pdfPrintTargetPrinter()
{
    static QPrinter *printer = nullptr;
    return printer;
}

} // namespace

QString UserFilesFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString ExportFileName(const QString &Title, const QDate &Today, const QString &Suffix)
{
    QString name = Title;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return name + QLatin1Char('_') + Today.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('.') + Suffix;
}

bool WritePdfFile(const QString &FileName, const std::function<bool(QPrinter &Printer)> &Paint)
{
    if (FileName.isEmpty())
        return false;
    // The printer only writes by name. The name it gets is this process's own descriptor of a file in
    // memory: no folder anybody else may write holds a name of it, and no name can be swapped for a
    // link meanwhile. The finished document then goes to the target through the whole-file writer
    // (every write checked, synced, renamed relative to the target folder's descriptor, mode 0600: a
    // printed page holds the household's accounts and amounts).
    const TMemoryFile memory;
    if (!memory.isValid())
        return false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(memory.path());
        if (!Paint(printer))
            return false;
    }
    const QByteArray document = memory.contents();
    if (!document.startsWith("%PDF"))
        return false;
    return WriteWholeFile(FileName, document, TWholeFile::Private);
}

TPrintWaitCursor::TPrintWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TPrintWaitCursor::~TPrintWaitCursor() { QApplication::restoreOverrideCursor(); }

TPrintIntoFile::TPrintIntoFile(QPrinter *Target) : m_saved(pdfPrintTargetPrinter()) { pdfPrintTargetPrinter() = Target; }

TPrintIntoFile::~TPrintIntoFile() { pdfPrintTargetPrinter() = m_saved; }

QPrinter *PrinterIntoFile() { return pdfPrintTargetPrinter(); }

bool PrintWebIntoFile(TWebBrowserEx *Web)
{
    QPrinter *file = PrinterIntoFile();
    if (!file || !Web || !Web->HasDocument())
        return false;
    // The engine prints asynchronously; the file is only renamed into place after this returns.
    bool printed = false;
    QEventLoop wait;
    QObject::connect(Web, &TWebBrowserEx::printFinished, &wait, [&](bool Ok) {
        printed = Ok;
        wait.quit();
    });
    QTimer::singleShot(120000, &wait, &QEventLoop::quit);
    Web->print(file);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    return printed;
}

bool PrintToChosenPdf(const QString &Title, const QDate &Today, const std::function<bool(const QString &FileName)> &Write,
                      const std::function<bool()> &Stopped)
{
    TFileChoice choice;
    choice.Save = true;
    choice.Title = QStringLiteral("打印到PDF文件");
    choice.Filter = QStringLiteral("PDF文件(*.pdf)");
    choice.DefaultSuffix = QStringLiteral("pdf");
    choice.Folder = QDir(UserFilesFolder()).filePath(ExportFileName(Title, Today, QStringLiteral("pdf")));
    QString chosen = ChooseFile(choice);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        chosen += QStringLiteral(".pdf");
    bool written = false;
    ClearWholeFileFailure();
    {
        TPrintWaitCursor wait;
        written = Write(chosen);
    }
    if (written)
        ShowMsgBox(QStringLiteral("没有安装打印机，已打印到PDF文件：") + QDir::toNativeSeparators(chosen), QString(),
                   MB_ICONINFORMATION);
    else if (Stopped && Stopped())
        ShowMsgBox(QStringLiteral("打印已中止，PDF文件没有写入：") + QDir::toNativeSeparators(chosen), QString(),
                   MB_ICONINFORMATION);
    else
        ShowMsgBox(WithReason(QStringLiteral("PDF文件没有写入：") + QDir::toNativeSeparators(chosen), LastWholeFileFailure()));
    return written;
}

bool PrintIntoChosenPdf(const QString &Title, const QDate &Today, const std::function<bool()> &Print)
{
    return PrintToChosenPdf(Title, Today, [&Print](const QString &FileName) {
        return WritePdfFile(FileName, [&Print](QPrinter &Pdf) {
            TPrintIntoFile into(&Pdf);
            return Print();
        });
    });
}
