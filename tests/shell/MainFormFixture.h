#pragma once
// The real main window offscreen on an installation of its own (BookFixture) with writable settings
// in fresh user folders: each makeSettings() is one more start of the program.
#include "../model/BookFixture.h"

#include "ChildFormUnt.h"
#include "GeneratedPages.h"
#include "MainCtrl.h"
#include "MainUnit.h"
#include "NewsFeed.h"
#include "PageTable.h"
#include "ThemeUI.h"

#include "BusiSetting.h"
#include "IniUnt.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace shelltest {

class MainFormFixture : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        book.reset(); // the window's controller has its own book object
        genpages::FolderOverride() = folder.file(QStringLiteral("pages")); // the user's data folder
        // The window asks no news service unless a test names one.
        m_newsAddress = TNewsFeed::ServiceAddress();
        TNewsFeed::ServiceAddress().clear();
        FirstOpenQuiet = true;
        CreateThemeHolder();
        makeSettings();
    }
    void TearDown() override
    {
        form.reset();
        TMainForm::Hooks() = TMainFormHooks();
        TMainCtrl::Hooks() = TMainCtrlHooks();
        TNewsFeed::ServiceAddress() = m_newsAddress;
        FreeThemeHolder();
        QCoreApplication::processEvents();
        genpages::FolderOverride().clear();
        BookFixture::TearDown();
    }
    // One more start: fresh settings on the same installation.
    void makeSettings()
    {
        settings.reset();
        settings = std::make_unique<TSettings>(false, install);
        boxes.clear();
    }
    TMainForm &makeForm()
    {
        form = std::make_unique<TMainForm>();
        return *form;
    }
    // Makes the window and opens File as the program does after the start.
    TMainForm &openOn(const QString &File)
    {
        makeForm();
        EXPECT_TRUE(form->Ctrl()->OpenBook(File, false)) << File.toStdString();
        return *form;
    }
    TLsIniFile &iniFile() { return *settings->IniFile(); }
    QAction *action(const QString &Name) const { return form->findChild<QAction *>(Name); }
    QMenu *menu(const QString &Name) const { return form->findChild<QMenu *>(Name); }
    TBook &openBook() const { return *form->Ctrl()->Book(); }
    QString currentClass() const
    {
        return form->Ctrl()->CurrentPage ? form->Ctrl()->CurrentPage->ClassName() : QString();
    }
    bool reducedMenu() const
    {
        return !form->findChild<QMenuBar *>(QStringLiteral("MainMenuDisable"))->isHidden()
               && form->findChild<QMenuBar *>(QStringLiteral("MainMenu"))->isHidden();
    }

    std::unique_ptr<TMainForm> form;
    QString m_newsAddress;
};

} // namespace shelltest
