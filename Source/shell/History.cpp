#include "History.h"

#include "Book.h"
#include "BusinessUT.h"
#include "MainCtrl.h"
#include "PageProtocol.h"
#include "PageTable.h"

#include <cstdlib>

// ------------------------------------------------------------------------------------------------
// THistory

THistory::THistory(TMainCtrl *Ctrl) : m_ctrl(Ctrl) {}

THistory::~THistory()
{
    // The controller closes the pages before it lets the cache go; what is left is freed here.
    for (const Entry &e : m_entries) {
        if (e.Page && !e.Page->ResidentPage)
            TMainCtrl::freePage(e.Page);
    }
}

void THistory::Add(const QString &Name, int Id, TChildForm *Page)
{
    Entry e;
    e.Name = Name.toUpper();
    e.Id = Id;
    e.Index = Page ? Page->PageIndex : 0;
    e.Page = Page;
    e.Fixed = Page && Page->FixedPage;
    m_entries.append(e);
    Position = int(m_entries.size()) - 1;
}

int THistory::IndexOf(const QString &Name, int Id, bool AnyId)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if (e.Name.compare(Name, Qt::CaseInsensitive) == 0 && (AnyId || e.Id == Id)) {
            m_entries.move(i, m_entries.size() - 1);
            return int(m_entries.size()) - 1;
        }
    }
    return -1;
}

void THistory::GetEntry(int Index, QString &Name, int &Id) const
{
    if (Index < 0 || Index >= m_entries.size()) {
        Name.clear();
        Id = -1;
        return;
    }
    Name = m_entries.at(Index).Name;
    Id = m_entries.at(Index).Id;
}

TChildForm *THistory::GetPage(int Index) const
{
    return Index < 0 || Index >= m_entries.size() ? nullptr : m_entries.at(Index).Page.data();
}

void THistory::SetPage(int Index, TChildForm *Page)
{
    if (Index >= 0 && Index < m_entries.size())
        m_entries[Index].Page = Page;
}

int THistory::GetIndex(int Index) const
{
    return Index < 0 || Index >= m_entries.size() ? -1 : m_entries.at(Index).Index;
}

void THistory::Delete(int Index, bool SelectNext)
{
    if (Index < 0 || Index >= m_entries.size())
        return;
    m_entries.removeAt(Index);
    if (SelectNext)
        Position = Index < m_entries.size() ? Index : Index - 1;
    if (Position >= m_entries.size())
        Position = int(m_entries.size()) - 1;
}

void THistory::Remove(int Index, int Id, bool SelectNext, bool AnyId, QString &ClassName)
{
    ClassName.clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &e = m_entries.at(i);
        if (e.Index == Index && (AnyId || e.Id == Id)) {
            if (e.Page)
                ClassName = e.Name;
            Delete(i, SelectNext);
            return;
        }
    }
}

void THistory::Clear()
{
    m_entries.clear();
    Position = -1;
}

int THistory::CountUnfixed() const
{
    int n = 0;
    for (const Entry &e : m_entries)
        n += e.Page && !e.Fixed ? 1 : 0;
    return n;
}

void THistory::closeAndFree(TChildForm *Page, int EntryId)
{
    QPointer<TChildForm> page = Page;
    m_ctrl->ClosePage(Page->PageIndex, EntryId, false);
    if (page && !page->ResidentPage)
        TMainCtrl::freePage(page);
}

bool THistory::EvictOldest()
{
    for (const Entry &e : m_entries) {
        if (e.Page && !e.Fixed) {
            closeAndFree(e.Page, e.Id);
            return true;
        }
    }
    return false;
}

bool THistory::CloseUnfixed(bool GoToFixed)
{
    TChildForm *current = m_ctrl->CurrentPage;
    if (!current)
        return false;
    if (!current->FixedPage && !current->GetCanClose())
        return false;
    if (GoToFixed) {
        while (m_ctrl->CurrentPage && !m_ctrl->CurrentPage->FixedPage) {
            if (!m_ctrl->History->Back()) {
                m_ctrl->ShowForm(QStringLiteral("TFinanceCenterFm"), 0, false, 0);
                break;
            }
        }
    }
    for (int i = 0; i < m_entries.size();) {
        const Entry &e = m_entries.at(i);
        if (!e.Page || e.Page->FixedPage) {
            ++i;
            continue;
        }
        // ClosePage removes the entry, so the same index holds the next one.
        const int before = int(m_entries.size());
        closeAndFree(e.Page, e.Id);
        if (m_entries.size() == before)
            ++i;
    }
    if (GoToFixed && m_ctrl->CurrentPage)
        m_ctrl->CurrentPage->update();
    return true;
}

bool THistory::CloseAll()
{
    if (!m_entries.isEmpty() && !CloseUnfixed(false))
        return false;
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (i >= m_entries.size())
            continue;
        const Entry &e = m_entries.at(i);
        if (!e.Page)
            continue;
        QPointer<TChildForm> page = e.Page;
        if (i != 0)
            m_ctrl->ClosePage(page->PageIndex, page->PageId, false);
        if (page && !page->ResidentPage)
            TMainCtrl::freePage(page);
    }
    m_ctrl->CurrentPage = nullptr;
    Clear();
    return true;
}

bool THistory::CloseGroup(int Group)
{
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (i >= m_entries.size())
            continue;
        const Entry &e = m_entries.at(i);
        if (!e.Page)
            continue;
        int index = -1;
        int group = -1;
        pagetable::LookupPage(e.Name, index, group);
        if (index != Group && group != Group)
            continue;
        QPointer<TChildForm> page = e.Page;
        m_ctrl->ClosePage(page->PageIndex, page->PageId, false);
        if (page && !page->ResidentPage)
            TMainCtrl::freePage(page);
    }
    return true;
}

bool THistory::SaveToBook(TBook &Book)
{
    QList<THistoryItem> list;
    for (const Entry &e : m_entries) {
        if (e.Fixed)
            continue;
        QString name = e.Name;
        if (e.Page && (e.Page->RegisterPage || e.Page->ResidentPage)) {
            const int tab = e.Page->GetPage();
            if (tab > 0)
                name += QLatin1Char('|') + QString::number(tab);
        }
        list.append({name, e.Id});
    }
    // Written once the pages are closed: a page that refuses to close keeps the book as it was.
    if (!CloseAll())
        return false;
    Book.SaveHistory(list);
    return true;
}

void THistory::RestoreFromBook(TBook &Book)
{
    QList<THistoryItem> list;
    Book.LoadHistory(list);
    for (const THistoryItem &item : list) {
        QString name = item.ClassName;
        int tab = 0;
        const int bar = name.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            tab = name.mid(bar + 1).toInt(); // 0 when not a number
            name = name.left(bar);
        } else {
            tab = item.InnerNumber >= 0 ? 0 : 1;
        }
        m_ctrl->ShowForm(name, std::abs(item.InnerNumber), true, tab);
    }
}

// ------------------------------------------------------------------------------------------------
// THistoryObject

THistoryObject::THistoryObject(TMainCtrl *Ctrl) : m_ctrl(Ctrl) {}

void THistoryObject::SetButtons(QWidget *Back, QWidget *Forward)
{
    BackButton = Back;
    ForwardButton = Forward;
    Normalize();
}

void THistoryObject::Add(const QString &Name, int Id)
{
    if (Position < int(Items.size()) - 1)
        Items.erase(Items.begin() + (Position + 1), Items.end());
    Items.append({Name, Id});
    Position = int(Items.size()) - 1;
    Normalize();
}

bool THistoryObject::mayLeave() const
{
    TChildForm *current = m_ctrl ? m_ctrl->CurrentPage.data() : nullptr;
    return !current || SendPageMessage(current, UM_CANLEAVE) >= 0;
}

void THistoryObject::showPosition()
{
    m_ctrl->ShowForm(GetName(Position), GetId(Position), true, -1);
    TChildForm *current = m_ctrl->CurrentPage;
    if (current && (current->DataStamp < DataChangeCount || current->ResidentPage))
        current->RefreshData();
    m_ctrl->ShowCurrentPage();
    m_ctrl->UpdateCaption(QString());
}

bool THistoryObject::Back()
{
    if (!mayLeave() || Position <= 0)
        return false;
    --Position;
    Normalize();
    showPosition();
    return true;
}

bool THistoryObject::Forward()
{
    if (!mayLeave() || Position >= int(Items.size()) - 1)
        return false;
    ++Position;
    Normalize();
    showPosition();
    return true;
}

void THistoryObject::GoTo(int NewPosition)
{
    if (!mayLeave() || NewPosition < 0 || NewPosition >= Items.size())
        return;
    Position = NewPosition;
    Normalize();
    showPosition();
}

void THistoryObject::RemoveAll(const QString &Name, int Id, bool AnyId)
{
    for (int i = int(Items.size()) - 1; i >= 0; --i) {
        const THistoryRec &r = Items.at(i);
        if (r.ClassName.compare(Name, Qt::CaseInsensitive) == 0 && (AnyId || r.Id == Id)) {
            Items.removeAt(i);
            if (i <= Position)
                --Position;
        }
    }
    Normalize();
}

void THistoryObject::Truncate(int Index)
{
    if (Index < 0)
        Index = 0;
    if (Index < Items.size())
        Items.erase(Items.begin() + Index, Items.end());
    Position = Index - 1;
    Normalize();
}

void THistoryObject::DeleteCurrent()
{
    if (Position >= 0 && Position < Items.size()) {
        Items.removeAt(Position);
        --Position;
    }
    Normalize();
}

QString THistoryObject::GetName(int Index) const
{
    return Index < 0 || Index >= Items.size() ? QString() : Items.at(Index).ClassName;
}

int THistoryObject::GetId(int Index) const { return Index < 0 || Index >= Items.size() ? 0 : Items.at(Index).Id; }

bool THistoryObject::samePage(int A, int B) const
{
    return Items.at(A).ClassName.compare(Items.at(B).ClassName, Qt::CaseInsensitive) == 0
           && Items.at(A).Id == Items.at(B).Id;
}

void THistoryObject::Normalize()
{
    if (Position >= Items.size())
        Position = int(Items.size()) - 1;
    if (Position < 0 && !Items.isEmpty())
        Position = 0;
    if (Position >= 0) {
        while (Position > 0 && samePage(Position - 1, Position)) {
            Items.removeAt(Position);
            --Position;
        }
        while (Position + 1 < Items.size() && samePage(Position, Position + 1))
            Items.removeAt(Position + 1);
    }
    if (BackButton)
        BackButton->setEnabled(Position > 0);
    if (ForwardButton)
        ForwardButton->setEnabled(Position < int(Items.size()) - 1);
}
