/*
 * Connects the help, the about box and crash handling to the hooks of the main program.
 * InstallHelpAboutAndCrash only stores handlers, which run when help or the about command is
 * called for, while ShowPendingCrashReport displays a record left by a crash.
 */
#include "About.h"

#include "CrashReport.h"
#include "DialogFormUnt.h"
#include "HelpUnit.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "ThemeUI.h"

#include "SettingUT.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

// The box has no parent, so the caller owns it and must delete it, as ShowAboutBox does through
// its unique_ptr.
TDialogForm *CreateAboutBox()
{
    auto *box = new TDialogForm;
    box->setObjectName(QStringLiteral("TAboutForm"));
    box->setWindowTitle(QStringLiteral("关于Tovrin Larkspend Brellan版"));
    QWidget *client = box->ClientPanel();
    auto *layout = new QVBoxLayout(client);
    auto *image = new QLabel(client);
    image->setObjectName(QStringLiteral("ImageLarkspend"));
    // The built-in picture stands in when there is no theme object or its splash image is null.
    const QPixmap splash = ThemeUIFm && !ThemeUIFm->imgThemeSplash.isNull() ? ThemeUIFm->imgThemeSplash
                                                                             : TThemeUIFm::BuiltInSplash();
    image->setPixmap(splash);
    image->setAlignment(Qt::AlignCenter);
    auto *version = new QLabel(QStringLiteral("版本: 5.60"), client);
    version->setObjectName(QStringLiteral("RzLabelVersion"));
    layout->addWidget(image);
    layout->addWidget(version);
    return box;
}

void ShowAboutBox()
{
    std::unique_ptr<TDialogForm> box(CreateAboutBox());
    box->exec();
}

void InstallHelpAboutAndCrash(const QString &CrashRecordFile)
{
    TMainCtrl::Hooks().ShowHelp = [](const QString &Topic) {
        // Made at the first help request and kept until the program ends, so the help path is read
        // from Settings then, not at installation, and later changes to it are not picked up here.
        static std::unique_ptr<THelpCtr> help;
        if (!help)
            help = std::make_unique<THelpCtr>(QStringLiteral("TMainForm"), Settings ? Settings->GetHelpPath() : QString());
        QWidget *owner = QApplication::activeWindow();
        if (Topic.isEmpty())
            help->ShowDefault(owner);
        else
            help->ShowTopic(owner, Topic);
    };
    TMainForm::Hooks().Commands.insert(QStringLiteral("mmiAbout"), ShowAboutBox);
    // An empty file name leaves the crash handler uninstalled.
    if (!CrashRecordFile.isEmpty())
        InstallCrashHandler(CrashRecordFile);
}

void ShowPendingCrashReport(const QString &CrashRecordFile)
{
    TCrashRecord record;
    if (TakeCrashRecord(CrashRecordFile, record))
        ShowCrashReport(QApplication::activeWindow(), record);
}
