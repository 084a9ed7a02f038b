#pragma once
// The companion on an installation of its own (the book tests' fixture: fresh runtime and
// configuration folders, a book from the template as the user's default book), with its own
// settings in a fresh "Larkspend.ini", its book access and its main window. What the window would
// start or open is recorded; message boxes and the password prompt are recorded and answered.
#include "../model/BookFixture.h"

#include "EntryLists.h"
#include "KobbinBook.h"
#include "KobbinMainFm.h"
#include "KobbinRadioGroup.h"
#include "KobbinRemindTimer.h"
#include "KobbinSettings.h"
#include "KobbinSkin.h"
#include "RecordFm.h"
#include "SettingFm.h"
#include "UnLockFm.h"

#include "IniUnt.h"
#include "LsBmpButton.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "OpenOutside.h"
#include "SettingUT.h"
#include "tvDatetimePicker.h"

#include "Gbk.h"
#include "JetConnection.h"
#include "GlobalVar.h"
#include "UserFolders.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include "../shell/ModalDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace companiontest {

// Lets the application run its queue until Done holds (at most a few seconds).
inline bool pumpUntil(const std::function<bool()> &Done, int Ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > Ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

inline void pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct Started
{
    QString program;
    QStringList args;
};

class CompanionFixture : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        book.reset(); // the companion keeps its own book object
        setDefaultDB(home);
        // The skins the build drew beside the programs.
        SetKobbinSkinFolder(testenv::programDir() + QStringLiteral("/../Picture/KobbinFace"));
        iniFile = folder.file(QStringLiteral("Larkspend.ini"));
        kobbinSettings = std::make_unique<TKobbinSettings>(iniFile);
        kbook = std::make_unique<TKobbinBook>(settings->DBConnect());
        programFolder = folder.file(QStringLiteral("prog"));
        QDir().mkpath(programFolder);
        makeMainForm();
    }

    void TearDown() override
    {
        BrowserOpener() = m_savedOpener;
        mainForm.reset();
        kbook.reset();
        kobbinSettings.reset();
        pump();
        SetKobbinSkinFolder(QString());
        BookFixture::TearDown();
    }

    bool mainProgramRuns = false;

    void makeMainForm()
    {
        mainForm = std::make_unique<TKobbinMainFm>(*kbook, *kobbinSettings);
        mainForm->ProgramFolder = programFolder;
        mainForm->StartProgram = [this](const QString &program, const QStringList &args) {
            started.push_back({program, args});
            return startSucceeds;
        };
        BrowserOpener() = [this](const QUrl &url) {
            opened << url.toString();
            return browserFound;
        };
        mainForm->OnQuit = [this] { ++quits; };
        // A test that only posts the main program's notice says meanwhile that the main program runs.
        mainForm->MainProgramRunning = [this] { return mainProgramRuns || MainProgramRuns(); };
    }

    static void setDefaultDB(const QString &file)
    {
        TLsRegistry registry;
        ASSERT_TRUE(registry.OpenProductKey(win::RootKey::CurrentUser, true));
        ASSERT_TRUE(registry.WriteString(QStringLiteral("DefaultDB"), file));
    }

    // Starts the main window and opens the entry window through the menu item.
    TRecordFm *openEntry()
    {
        mainForm->Start();
        mainForm->actOpenRecord->trigger();
        pump();
        return mainForm->RecordForm();
    }

    // Stores Password in the default book, as the main program does.
    void setBookPassword(const QString &Password)
    {
        TBook other(settings->DBConnect());
        QString hash;
        ASSERT_EQ(other.CanOpenBook(home, hash), BookCheck::Accepted);
        ASSERT_EQ(other.OpenBook(home, hash), 0);
        ASSERT_TRUE(other.SetPassword(Password));
        other.CloseBook();
    }

    jet::Connection *jetConn() { return settings->DBConnect()->GetConnection(); }
    QString rows(const QString &sql) { return testenv::rowsText(*jetConn(), sql); }
    QString cell(const QString &sql)
    {
        jet::Statement st = jetConn()->prepare(sql);
        return st.step() ? (st.columnIsNull(0) ? QStringLiteral("<null>") : st.columnText(0)) : QString();
    }
    int intCell(const QString &sql) { return cell(sql).toInt(); }
    void native(const QString &sql) { jetConn()->executeNative(sql); }
    // A money account made behind the companion's back; its ID.
    int addAccount(const QString &name, int acctType = 1, int currType = 1)
    {
        jet::Statement st =
            jetConn()->prepare(QStringLiteral("INSERT INTO TBStdAcct (Name, AcctType, CurrType) VALUES (?1, ?2, ?3)"));
        st.bindText(1, name);
        st.bindInt(2, acctType);
        st.bindInt(3, currType);
        st.run();
        return int(jetConn()->lastInsertRowId());
    }
    // Runs SQLite SQL on the default book while it is closed.
    void editHome(const QString &sql) { booktest::editBook(home, sql); }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const booktest::ShownBox &box : boxes)
            texts << box.text;
        return texts;
    }

    QString iniFile;
    QString programFolder;
    std::unique_ptr<TKobbinSettings> kobbinSettings;
    std::unique_ptr<TKobbinBook> kbook;
    std::unique_ptr<TKobbinMainFm> mainForm;
    std::vector<Started> started;
    bool startSucceeds = true;
    QStringList opened;
    bool browserFound = true; // whether the user's browser takes an address
    int quits = 0;

private:
    std::function<bool(const QUrl &)> m_savedOpener = BrowserOpener();
};

} // namespace companiontest
