#pragma once
// The page cache (THistory) and the back and forward list (THistoryObject) of the page controller.
//
// THistory holds the pages that exist, keyed by class name and number, in order of use: the most
// recently used entry is the last. It closes pages in bulk and keeps the list of open pages in the
// book between sessions (TbHistory: the upper-cased class name, with "|" and the tab for register
// and resident pages shown on a tab above 0, and the page's number).
//
// THistoryObject is the list of pages the user visited, with the main window's back and forward
// buttons enabled by it. Items are never two adjacent entries of the same page.
//
// Both belong to the controller and run on the user interface thread only.
#include "tvObject.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class TBook;
class TChildForm;
class TMainCtrl;

class THistory : public TtvObject
{
public:
    explicit THistory(TMainCtrl *Ctrl);
    // Frees the pages left (not the resident ones).
    ~THistory() override;
    THistory(const THistory &) = delete;
    THistory &operator=(const THistory &) = delete;

    // Appends an entry (Name upper-cased) for Page with its PageIndex and FixedPage; Position := it.
    void Add(const QString &Name, int Id, TChildForm *Page);
    // The first entry of Name (without case) and Id (any with AnyId) becomes the last (most recently
    // used); its new index, or -1.
    int IndexOf(const QString &Name, int Id, bool AnyId);
    int Count() const { return int(m_entries.size()); }
    // Empty name and -1 out of range.
    void GetEntry(int Index, QString &Name, int &Id) const;
    TChildForm *GetPage(int Index) const;
    void SetPage(int Index, TChildForm *Page);
    // The side-bar index the entry was added with; -1 out of range.
    int GetIndex(int Index) const;
    // Deletes the entry; with SelectNext Position moves to the entry that took its place, else to the
    // new last one (-1 when none remain).
    void Delete(int Index, bool SelectNext);
    // Deletes the first entry whose side-bar index is Index and whose number is Id (any with AnyId);
    // ClassName := the class name of its page (empty when it had none or nothing was found).
    void Remove(int Index, int Id, bool SelectNext, bool AnyId, QString &ClassName);
    void Clear();
    // Entries with a page that is not fixed.
    int CountUnfixed() const;
    // Closes and frees (unless resident) the least recently used page that is not fixed; false
    // when there is none.
    bool EvictOldest();
    // Closes every page that is not fixed; with GoToFixed the history first goes back to a fixed
    // page (or the finance center is shown). False, closing nothing, without a current page or
    // while the current page refuses to close.
    bool CloseUnfixed(bool GoToFixed);
    // CloseUnfixed(false), then the fixed pages; the cache is empty afterwards.
    bool CloseAll();
    // Closes the pages whose group or index in the page table is Group.
    bool CloseGroup(int Group);
    // Closes every page (CloseAll) and saves the pages that were open into the book. False, with
    // nothing closed or written, while the current page refuses to close.
    bool SaveToBook(TBook &Book);
    // Shows the pages saved in the book silently (created, cached, listed, made current).
    void RestoreFromBook(TBook &Book);

    int Position = -1;

private:
    struct Entry
    {
        QString Name;
        int Id = 0;
        int Index = 0;
        QPointer<TChildForm> Page;
        bool Fixed = false;
    };
    void closeAndFree(TChildForm *Page, int EntryId);

    TMainCtrl *m_ctrl;
    QList<Entry> m_entries;
};

struct THistoryRec
{
    QString ClassName;
    int Id = 0;
};

class THistoryObject : public TtvObject
{
public:
    explicit THistoryObject(TMainCtrl *Ctrl);

    // Drops the items after Position, appends the page, moves to it.
    void Add(const QString &Name, int Id);
    bool Back();
    bool Forward();
    void GoTo(int NewPosition);
    // Deletes every item of Name (without case) and Id (any with AnyId).
    void RemoveAll(const QString &Name, int Id, bool AnyId);
    void Truncate(int Index);
    void DeleteCurrent();
    QString GetName(int Index) const;
    int GetId(int Index) const;
    int Count() const { return int(Items.size()); }
    bool IsAtStart() const { return Position == 0; }
    // Merges adjacent items of one page around Position and sets the buttons.
    void Normalize();
    // The two buttons, updated at once.
    void SetButtons(QWidget *Back, QWidget *Forward);

    QList<THistoryRec> Items;
    int Position = -1;
    QPointer<QWidget> BackButton;
    QPointer<QWidget> ForwardButton;

private:
    bool samePage(int A, int B) const;
    // Steps 4 to 6 of a move: show the item at Position silently, refresh it when stale, show it.
    void showPosition();
    // The current page's answer to "may it be left?"; true when it may.
    bool mayLeave() const;

    TMainCtrl *m_ctrl;
};
