/*
 * Builds the text of a desktop entry and writes it to the user's desktop or into the applications
 * menu. Creation first looks for an entry already in the menu folders, then picks the folder,
 * builds the text, makes the folder and writes the file. An empty text from the entry builder
 * means refusal and stops the creation. No state is kept between calls: the disk is asked afresh.
 */
#include "CompanionShortcut.h"

#include "tvUtils.h"
#include "UserFolders.h"
#include "WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString ProductFolder = QStringLiteral("Tovrin Larkspend Brellan版");

QString linkFile(const QString &folder, const QString &linkName)
{
    return folder + QLatin1Char('/') + linkName + QStringLiteral(".desktop");
}

// Relative entries of the variable are skipped, and a blank variable stands for the two usual
// folders. cleanPath drops the trailing slash, so "/usr/share/" gives "/usr/share/applications".
QStringList systemApplicationFolders()
{
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.trimmed().isEmpty())
        dirs = QStringLiteral("/usr/local/share/:/usr/share/");
    QStringList folders;
    for (const QString &dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            folders << QDir::cleanPath(dir) + QStringLiteral("/applications");
    }
    return folders;
}

// The Exec key's value: the program in double quotes with the characters the key reserves escaped,
// then the escapes of a desktop entry's string values. Empty for a path that cannot be written.
QString execValue(const QString &target)
{
    if (target.contains(QLatin1Char('\n')) || target.contains(QLatin1Char('\r')) || target.contains(QChar(0)))
        return QString();
    QString quoted;
    for (const QChar c : target) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        // A single percent sign starts a field code in Exec, so a literal one is doubled.
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Done last, over the quoting backslashes too, because a reader undoes the two layers in
    // reverse: /opt/a$b first becomes "/opt/a\$b" and ends as "/opt/a\\$b".
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QString plainValue(const QString &text)
{
    QString v = text;
    return v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

} // namespace

QString CompanionDesktopEntry(const QString &Target, const QString &LinkName)
{
    const QString exec = execValue(Target);
    if (exec.isEmpty() || LinkName.isEmpty() || LinkName.contains(QLatin1Char('\n')) || LinkName.contains(QLatin1Char('\r')))
        return QString();
    const QString workFolder = QFileInfo(Target).absolutePath();
    // All three values go in by one arg call, so a %2 inside a name or path is not taken for a
    // place marker.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\nTerminal=false\n")
        .arg(plainValue(LinkName), exec, plainValue(workFolder));
}

QString CompanionMenuFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/') + ProductFolder;
}

QString CompanionProgramName() { return QStringLiteral("Kobbin"); }

bool CompanionShortcutExists()
{
    const QString name = QString::fromLatin1(CompanionLinkName);
    for (const QString &folder : systemApplicationFolders()) {
        if (QFileInfo::exists(linkFile(folder + QLatin1Char('/') + ProductFolder, name)))
            return true;
    }
    return QFileInfo::exists(linkFile(CompanionMenuFolder(), name));
}

bool CreateCompanionShortcut(const QString &Target, const QString &LinkName, int Where)
{
    // The test looks for CompanionLinkName in the menu folders only, whatever LinkName and Where
    // are.
    if (CompanionShortcutExists())
        return false;
    QString folder;
    if (Where == 1)
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    else if (Where == 2)
        folder = CompanionMenuFolder();
    else
        return false;
    // Built before the folder is made, so a refused target or name leaves no new folder behind. A
    // slash in LinkName would lead into another folder, so it is refused too.
    const QString entry = CompanionDesktopEntry(Target, LinkName);
    // A folder made here is the user's alone: a launcher another user put in it would be started as theirs.
    if (folder.isEmpty() || entry.isEmpty() || LinkName.contains(QLatin1Char('/')) || !win::MakeOwnFolder(folder))
        return false;

    TWholeFile file(linkFile(folder, LinkName));
    if (!file.open(QIODevice::WriteOnly) || file.write(entry.toUtf8()) < 0 || !file.commit())
        return false;
    // Desktops start only entries that their owner may run.
    QFile::setPermissions(linkFile(folder, LinkName),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}
