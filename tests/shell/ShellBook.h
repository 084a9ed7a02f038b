/*
 * Drives a real TMainCtrl in which the surroundings are recorders and the pages answer as
 * scripted. A test registers page names through PageClasses, then acts on the controller, which
 * ShellBookTest builds on the widgets, side bar and site it owns. Pages made by add() take their
 * answers from public fields, and the outcome is read back from those pages, the recorders, or
 * history(). Page classes, controller hooks and the folder override outlive a single test, so the
 * fixture and PageClasses undo them afterwards.
 */
#pragma once
// The page controller on a book of its own installation (BookFixture), with test pages registered
// under the program's page names, a side bar and a main window that record what the controller
// does to them, and the two history buttons.
#include "../model/BookFixture.h"

#include "GeneratedPages.h"
#include "MainCtrl.h"
#include "PageProtocol.h"
#include "PageTable.h"

#include <QPushButton>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>

namespace shelltest {

// A page whose protocol answers are set by the test.
class TestPage : public TChildForm
{
public:
    explicit TestPage(QString title) : Title(std::move(title)) {}
    QString GetTitle() override { return Title; }
    int GetPage() override { return Tab; }
    void SetPage(int Value) override
    {
        // Negative values are recorded but leave the tab alone: after SetPage(2) and SetPage(-1)
        // the calls read 2, -1 and GetPage() still gives 2.
        SetPageCalls << Value;
        if (Value >= 0)
            Tab = Value;
    }
    void RefreshData() override
    {
        ++Refreshes;
        TChildForm::RefreshData();
    }
    bool GetCanPrint() override { return CanPrint; }
    void ApplyTheme() override { ++Themes; }
    bool HandleMessage(win::WindowMessageEvent &Message) override
    {
        // Logged before any answer is chosen, so Received also holds the messages that go on to
        // the base class. The two questions answered below never reach it.
        Received << Message.msg();
        if (Message.msg() == UM_CANLEAVE) {
            Message.setResult(MayLeave);
            return true;
        }
        if (Message.msg() == UM_CANCLOSE) {
            Message.setResult(RefuseClose ? 1 : 0);
            return true;
        }
        return TChildForm::HandleMessage(Message);
    }

    QString Title;
    int Tab = 0;
    QList<int> SetPageCalls;
    int Refreshes = 0;
    int Themes = 0;
    bool CanPrint = false;
    qint64 MayLeave = 0;
    bool RefuseClose = false;
    QList<quint32> Received;
};

struct SideEntry
{
    int Group = 0;
    int Index = 0;
    QString Title;
    int Id = 0;
    QString ClassName;
    bool Header = false;
};

class RecordingSideBar : public TSideBar
{
public:
    void Clear() override { Entries.clear(); }
    // Finds the header whose Index is AfterGroup, steps over the pages below it and inserts before
    // the next header. With rows H1, page, page, H2 and AfterGroup 1, at moves from 1 to 3 and the
    // new header lands before H2. A negative or unknown AfterGroup appends at the end.
    void AddHeader(const QString &ClassName, const QString &Caption, int Index, int AfterGroup) override
    {
        // A header carries its own index as its group and has Id 0, so the methods that match by
        // index and Id 0 reach headers too.
        SideEntry e{Index, Index, Caption, 0, ClassName, true};
        for (int i = 0; i < Entries.size(); ++i) {
            if (AfterGroup >= 0 && Entries.at(i).Header && Entries.at(i).Index == AfterGroup) {
                int at = i + 1;
                while (at < Entries.size() && !Entries.at(at).Header)
                    ++at;
                Entries.insert(at, e);
                return;
            }
        }
        Entries.append(e);
    }
    // Appends at the end whatever the Group, so the rows keep the order of the calls, and the new
    // entry becomes the selected one.
    void AddEntry(int Group, int Index, const QString &Title, int Id, const QString &ClassName) override
    {
        Entries.append({Group, Index, Title, Id, ClassName, false});
        Selected = ClassName + QLatin1Char('/') + QString::number(Id);
    }
    // Class names match in any case, but Selected takes the spelling the entry was added with.
    // Without a match the earlier selection stays.
    void SelectEntry(const QString &ClassName, int Id) override
    {
        for (const SideEntry &e : Entries)
            if (e.ClassName.compare(ClassName, Qt::CaseInsensitive) == 0 && e.Id == Id)
                Selected = e.ClassName + QLatin1Char('/') + QString::number(Id);
    }
    void RemoveEntries(int Index, int Id) override
    {
        Entries.removeIf([&](const SideEntry &e) { return e.Index == Index && e.Id == Id; });
    }
    void RemoveIndex(int Index) override
    {
        Entries.removeIf([&](const SideEntry &e) { return e.Index == Index; });
    }
    bool HasIndex(int Index) const override
    {
        // Headers count here, while listed() looks at pages only.
        return std::any_of(Entries.begin(), Entries.end(), [&](const SideEntry &e) { return e.Index == Index; });
    }
    void SetEntryCaption(int Index, int Id, const QString &Caption) override
    {
        for (SideEntry &e : Entries)
            if (e.Index == Index && e.Id == Id)
                e.Title = Caption;
    }
    void SetLocked(bool Locked) override { this->Locked = Locked; }
    bool IsVisible() const override { return true; }
    void Repaint() override { ++Repaints; }

    // The entries of pages (not headers) as "Group:Index:Id".
    QStringList pages() const
    {
        QStringList list;
        for (const SideEntry &e : Entries)
            if (!e.Header)
                list << QStringLiteral("%1:%2:%3").arg(e.Group).arg(e.Index).arg(e.Id);
        return list;
    }
    bool listed(int Index, int Id) const
    {
        return std::any_of(Entries.begin(), Entries.end(),
                           [&](const SideEntry &e) { return !e.Header && e.Index == Index && e.Id == Id; });
    }

    QList<SideEntry> Entries;
    QString Selected;
    bool Locked = false;
    int Repaints = 0;
};

class RecordingSite : public TMainWindowSite
{
public:
    // Locked is a plain flag, not a count: one unlock ends any number of locks. Notices keeps the
    // text of each lock.
    void LockWindow(const QString &Notice) override
    {
        Locked = true;
        Notices << Notice;
    }
    void UnlockWindow() override { Locked = false; }
    void SetTitle(const QString &Title) override { this->Title = Title; }
    void SetCanPrint(bool CanPrint) override { this->CanPrint = CanPrint; }
    void AddRecentBook(const QString &FileName) override { Recent << FileName; }
    void MarkThemeMenu(const QString &Theme, bool DefaultScheme) override
    {
        MarkedTheme = Theme;
        MarkedDefault = DefaultScheme;
    }
    void RepaintWorkPanel() override { ++WorkPanelRepaints; }

    bool Locked = false;
    QStringList Notices;
    QString Title;
    bool CanPrint = false;
    QStringList Recent;
    QString MarkedTheme;
    bool MarkedDefault = false;
    int WorkPanelRepaints = 0;
};

// Registers test pages under page names for one test and removes them afterwards.
class PageClasses
{
public:
    ~PageClasses()
    {
        for (const QString &name : m_names)
            pagetable::RegisterPageClass(name, nullptr);
    }
    // A page whose title is its name, adjusted by Setup.
    void add(const QString &Name, std::function<void(TestPage &)> Setup = {})
    {
        m_names << Name;
        // The factory runs after add() has returned, so Name and Setup are captured by copy. It
        // also writes to made through this, which is why the destructor must replace it before the
        // object goes.
        pagetable::RegisterPageClass(Name, [this, Name, Setup] {
            auto *page = new TestPage(Name);
            if (Setup)
                Setup(*page);
            made << page;
            return page;
        });
    }
    // Pages from such a factory are not entered in made, and need not be of type TestPage.
    void addFactory(const QString &Name, TPageFactory Factory)
    {
        m_names << Name;
        pagetable::RegisterPageClass(Name, std::move(Factory));
    }
    // Pages in order of creation, not owned: an item turns null once its page is deleted.
    QList<QPointer<TestPage>> made;

private:
    QStringList m_names;
};

class ShellBookTest : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // lines below would run on a half-made fixture.
        if (HasFatalFailure())
            return;
        book.reset(); // the controller has its own book object
        genpages::FolderOverride() = folder.file(QStringLiteral("pages")); // the user's data folder
        FirstOpenQuiet = true;
        Settings->SetKeepOpenWindows(false);
        makeController();
    }
    void TearDown() override
    {
        // The controller goes first, while the hooks, the folder override and the book's
        // installation it was working with are still in place.
        ctrl.reset();
        TMainCtrl::Hooks() = TMainCtrlHooks();
        genpages::FolderOverride().clear();
        BookFixture::TearDown();
    }
    void makeController()
    {
        // The old controller is destroyed before the new one is built. With the assignment alone
        // both would exist for a moment on the same widgets.
        ctrl.reset();
        ctrl = std::make_unique<TMainCtrl>(&mainWindow, &sideBar, &clientPanel, &site, &backButton, &forwardButton);
    }
    // Index of a page name in the page table.
    static int indexOf(const QString &Name)
    {
        // Stays -1 if the lookup does not set it.
        int index = -1;
        int group = -1;
        pagetable::LookupPage(Name, index, group);
        return index;
    }
    // The cast is unchecked: use it only while the current page came from PageClasses::add(). It
    // gives null when there is no page.
    TestPage *current() const { return static_cast<TestPage *>(ctrl->CurrentPage.data()); }
    QString currentTitle() const { return ctrl->CurrentPage ? ctrl->CurrentPage->GetTitle() : QString(); }
    // The history as "Name/Id" items, the current one in brackets.
    QString history() const
    {
        // With A/0 and B/3 in the history and Position 1, the result is "A/0 [B/3]".
        QStringList items;
        for (int i = 0; i < ctrl->History->Count(); ++i) {
            const QString item = ctrl->History->GetName(i) + QLatin1Char('/') + QString::number(ctrl->History->GetId(i));
            items << (i == ctrl->History->Position ? QLatin1Char('[') + item + QLatin1Char(']') : item);
        }
        return items.join(QLatin1Char(' '));
    }

    QObject mainWindow;
    QWidget clientPanel;
    QPushButton backButton;
    QPushButton forwardButton;
    RecordingSideBar sideBar;
    RecordingSite site;
    PageClasses pages;
    // Declared last so that it is destroyed first, since it holds pointers to the members above.
    std::unique_ptr<TMainCtrl> ctrl;
};

} // namespace shelltest
