/*
 * Asks the user for one file to open or save and returns its path, or an empty string when the
 * choice is cancelled. A chooser installed through SetFileChooser answers instead of the dialog,
 * for every caller, until it is replaced; an empty one brings the dialog back.
 */
#include "FileChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

TFileChooser &chooser()
{
    static TFileChooser instance;
    return instance;
}

QString fileDialog(const TFileChoice &Choice)
{
    QFileDialog dialog(QApplication::activeWindow(), Choice.Title, Choice.Folder, Choice.Filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(Choice.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Choice.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Choice.DefaultSuffix);
    if (Choice.Save && !Choice.DefaultSuffix.isEmpty()) {
        // A save offering several kinds of file: the kind chosen gives the name its extension.
        const QFileInfo start(Choice.Folder);
        // completeBaseName drops only the last extension: "book.2.xls" gives "book.2".
        const QString proposed = start.isDir() ? QString() : start.completeBaseName(); // a proposed name, not a folder
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, proposed](const QString &Filter) {
            static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
            const QRegularExpressionMatch m = pattern.match(Filter);
            if (!m.hasMatch())
                return;
            // Only the first pattern counts: "(*.txt *.csv)" gives "txt". A filter such as "*.*"
            // does not match, so the suffix stays as it was.
            dialog.setDefaultSuffix(m.captured(1));
            if (!proposed.isEmpty())
                dialog.selectFile(proposed + QLatin1Char('.') + m.captured(1));
        });
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void SetFileChooser(TFileChooser Chooser) { chooser() = std::move(Chooser); }

QString ChooseFile(const TFileChoice &Choice) { return chooser() ? chooser()(Choice) : fileDialog(Choice); }
