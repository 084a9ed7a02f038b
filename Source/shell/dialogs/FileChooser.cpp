/*
 * Asks the user for one file name, through a replaceable function when one has been set and
 * through a Qt file dialog otherwise; an empty string means that nothing was chosen.
 */
#include "FileChooser.h"

#include <QApplication>
#include <QFileDialog>

namespace {

TFileChooser &chooser()
{
    // Built at the first call, so a chooser can be set even during static initialisation.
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

} // namespace

void SetFileChooser(TFileChooser Chooser) { chooser() = std::move(Chooser); }

QString ChooseFile(const TFileChoice &Choice) { return chooser() ? chooser()(Choice) : fileDialog(Choice); }
