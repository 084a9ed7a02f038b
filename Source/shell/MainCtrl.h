#pragma once
// The page controller (TMainCtrl): shows pages by class name and number in the main window's client
// panel, keeps them in the page cache (at most 15 pages that are not fixed; pages whose class name
// holds "CENTERFM" after its first letter never evict another), keeps the back and forward history
// and the side bar in step, opens and closes the book, and dispatches the add-new actions of the
// menus, links and drop-downs.
//
// One process-wide instance (MainCtrl), made by the main window and freed with it. It owns the book
// object, the page cache and the history. User interface thread only.
#include "History.h"
#include "MainWindowSite.h"
#include "PageTable.h"
#include "SideBar.h"

#include "tvObject.h"
#include "UserMessages.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class TBook;
class TChildForm;
class TLsDropDownList;
class TLsStrings;
class TLsTreeCloumDropDownList;

// The work of later parts that the controller calls; an empty member stands for a part not built
// yet (see each member for what that gives).
struct TMainCtrlHooks
{
    // The account wizard of wizard kind 1 to 19, run with Param; the new account's ID (0 none).
    // Empty: no wizard, 0.
    std::function<int(int WizardKind, int Param)> RunAccountWizard;
    // The account-kind chooser limited to Kinds: the chosen kind, 0 when cancelled. Empty: 0.
    std::function<int(quint16 Kinds)> ChooseAccountKind;
    // The account-group editor for a new group: its result. Empty: 0.
    std::function<int()> NewAccountGroup;
    // The help controller: opens Topic of the help file (the contents when empty).
    std::function<void(const QString &Topic)> ShowHelp;
    // Themes: the colour scheme loads a theme (false: none loaded); the holder applies the scheme's
    // bitmaps (may throw); whether the scheme in force is the default one.
    std::function<bool(const QString &ThemeName)> LoadTheme;
    std::function<void()> ApplyThemeBitmaps;
    std::function<bool()> IsDefaultScheme;
    // The conversion of a book of the old format (table TBBeta): exports the open book's data into
    // File (0 ok) / imports File into the new open book (0 ok), each reporting its progress to
    // ProgressWnd (UM_PROGRESSMAX, UM_PROGRESSSTEP). Empty: the conversion is not available and
    // such a book is refused.
    std::function<int(const QString &File, const QString &SourceVersion, QObject *ProgressWnd)> ExportForUpgrade;
    std::function<int(const QString &File, QObject *ProgressWnd)> ImportForUpgrade;
    // The transaction entry dialogs: a new entry of TransType with the account, object and table
    // kind (0 recorded, 1 settled, 2 planned) preset; the dialog's modal result (1 saved, 2
    // cancelled), -1 when the kind has no dialog. Empty: -1, nothing shown.
    std::function<int(int TransType, int AcctId, int ObjectId, int Mode)> NewTransaction;
    // The transaction kind whose TTransType member name is exactly Member ("TTT_Inc"); -1 for any
    // other text. Empty: no kind is known by name.
    std::function<int(const QString &Member)> TransTypeOfMember;
    // The add-new of the preset-description lists: the new description's ID in NewId (-1 when
    // cancelled), the descriptions loaded into DropDown again; true on OK. Empty: false, NewId -1.
    std::function<bool(int &NewId, TLsTreeCloumDropDownList *DropDown)> AddNewCaption;
};

class TMainCtrl : public TtvObject
{
public:
    // Makes the page cache, the history (bound to the two buttons) and the book object on the
    // settings' connection; points the side bar's change event at SideBarChange.
    TMainCtrl(QObject *MainWindowHandle, TSideBar *SideBar, QWidget *ClientPanel, TMainWindowSite *Site = nullptr,
              QWidget *BackButton = nullptr, QWidget *ForwardButton = nullptr);
    // Empties the side bar, closes every page, frees the book object.
    ~TMainCtrl() override;
    TMainCtrl(const TMainCtrl &) = delete;
    TMainCtrl &operator=(const TMainCtrl &) = delete;

    static TMainCtrlHooks &Hooks();

    // --- pages ---------------------------------------------------------------------------------
    bool ShowForm(const QString &Name, int Id, bool Silent, int Page);
    // Nil when the name is not in the page table, LookupOnly is set, no factory makes it or its
    // factory throws. TNavigateFm with a number 1 to 4 is listed in group 5.
    TChildForm *CreatePage(const QString &Name, int Id, int &Index, int &Group, bool LookupOnly);
    bool ClosePage(int Index, int Id, bool ShowNext);
    void RefreshCurrentPage();
    void UpdateCanPrint();
    void UpdateCaption(const QString &Title);
    void ShowHomePage();
    // Closes the investing group's pages and removes its side-bar header; false when its page on
    // screen would not close (everything then stays).
    bool HideInvestingCenter();
    void ShowInvestingItem();
    void ShowDiagnoseItem();
    void CloseAccountRegister(int AcctId, int AcctKind);
    void RenameAccountRegister(int AcctId, int AcctKind, const QString &NewName);
    void SideBarChange(const QString &ClassName, int Id, bool &Refused);
    // The fixed entries of the side bar.
    void ResetSideBar();
    // The single instances of the resident pages (TNavigateFm, TKnowLedgeBaseFm, TFrmGuideMap);
    // CreatePage hands them out. Given a maker, the page is made when first asked for: a page with a
    // browser then starts the web engine when the user opens it, not with the window.
    void SetResidentPage(const QString &Name, TChildForm *Page);
    void SetResidentPage(const QString &Name, std::function<TChildForm *()> Make);
    // Shows the current page (it is docked) and gives it the focus.
    void ShowCurrentPage();

    // --- history ---------------------------------------------------------------------------------
    bool GoBack();
    bool GoForward();
    void GoToHistory(int Position);
    // Titles of the cached pages before (after) the current position, nearest first, at most 10,
    // each with its position.
    void GetBackList(QStringList &Titles, QList<int> &Positions);
    void GetForwardList(QStringList &Titles, QList<int> &Positions);

    // --- book -------------------------------------------------------------------------------------
    bool OpenBook(const QString &FileName, bool NoCheck);
    // False, with the pages and the book as they were, while the current page refuses to close.
    bool CloseBook();
    bool IsBookOpenElsewhere(const QString &FileName) const;
    TBook *Book() const { return m_book.get(); }

    // --- new items --------------------------------------------------------------------------------
    int NewAccount(int Kind, int Param, bool OpenRegister);
    int NewAccountOfKinds(quint16 Kinds, bool OpenRegister);
    static quint16 NeedsToKinds(quint16 Needs);
    int NewAccountOfNeeds(quint16 Needs, bool OpenRegister);
    int NewAccountOfGroup(int Group, bool OpenRegister);
    int NewAccountGroup();
    void GuideAccount(quint16 Kinds);
    bool NewDictItem(const QString &DictName, int &NewId);
    bool AddNewDictItem(const QString &DictName, int &NewId, TLsDropDownList *DropDown);
    bool AddNewCategory(const QString &DictName, int &NewId, TLsTreeCloumDropDownList *TreeDropDown);
    int AddNewAccountOfGroup(TLsDropDownList *DropDown, int Group, bool OpenRegister);
    int AddNewAccountOfNeeds(TLsDropDownList *DropDown, quint16 Needs, bool OpenRegister);
    int AddNewAccountOfKind(TLsDropDownList *DropDown, int Kind, int Param, bool OpenRegister);
    void FillAccountList(TLsStrings *List, quint16 Kinds);
    // The add dialog of a dictionary key (compared without case): stores the new item's ID in NewId
    // (NewId holds the security kind on entry for "Security") and returns NewId > 0. An empty dialog
    // removes the key.
    static void RegisterDictDialog(const QString &Key, std::function<bool(int &NewId)> Dialog);

    // --- other --------------------------------------------------------------------------------------
    void ShowHelp(const QString &Topic);
    void SetTheme(const QString &ThemeName);

    // --- state ---------------------------------------------------------------------------------------
    bool Busy = false;
    QPointer<QObject> MainWindowHandle;
    QPointer<QWidget> ClientPanel;
    std::unique_ptr<THistory> PageCache;
    std::unique_ptr<THistoryObject> History;
    TSideBar *SideBar;
    TMainWindowSite *Site;
    int NavigateIndex = 11;
    bool Upgrading = false;
    QString StartPage;
    QPointer<TChildForm> CurrentPage;
    // The name the current page was shown under (its registered class name).
    QString CurrentName() const { return m_currentName; }
    // The title last set through UpdateCaption.
    QString Caption;

private:
    bool checkPageLimit(const QString &Name, bool IsNew);
    // Whether Name is in the page table and has a factory or a resident page.
    bool canMakePage(const QString &Name) const;
    // Creates and prepares a page; nil refuses (the page freed unless resident).
    TChildForm *makePage(const QString &Name, int Id, int &Index, int &Group);
    void dock(TChildForm *Page);
    bool upgradeOldBook();
    bool upgradeWithConversion(const QString &File);
    static void freePage(TChildForm *Page);
    TChildForm *residentPage(const QString &Name);
    friend class THistory;

    QString m_currentName; // the name the current page was shown under
    TMainWindowSite m_nullSite;
    std::unique_ptr<TBook> m_book;
    QHash<QString, QPointer<TChildForm>> m_resident; // upper-cased name -> page
    QHash<QString, std::function<TChildForm *()>> m_residentMakers; // upper-cased name -> maker, until made
};

// The controller of the process; null while none exists.
extern TMainCtrl *MainCtrl;
// Cleared by the first OpenBook that gets as far as its checks: the first open after the start does
// not report a book that another instance holds.
extern bool FirstOpenQuiet;
