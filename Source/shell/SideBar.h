#pragma once
// What the page controller does with the main window's side bar: the list of open pages, grouped
// under the center pages. Entries are found by their page index and number; a group header is the
// entry of a center page (its index is also its group), with number 0. The side bar of the main
// window implements it.
#include <QString>

#include <functional>

class TSideBar
{
public:
    virtual ~TSideBar() = default;

    // Raised when the user picks an entry; the controller sets Refused when the page cannot be shown.
    std::function<void(const QString &ClassName, int Id, bool &Refused)> OnChange;

    // Removes every entry.
    virtual void Clear() = 0;
    // Appends a group header (Index is the group), or inserts it after the group AfterGroup when that
    // is listed.
    virtual void AddHeader(const QString &ClassName, const QString &Caption, int Index, int AfterGroup = -1) = 0;
    // Adds a page's entry under Group and selects it.
    virtual void AddEntry(int Group, int Index, const QString &Title, int Id, const QString &ClassName) = 0;
    // Selects the entry of ClassName (without case) and Id, when there is one.
    virtual void SelectEntry(const QString &ClassName, int Id) = 0;
    // Removes the entries with that index and number.
    virtual void RemoveEntries(int Index, int Id) = 0;
    // Removes every entry with that index (a group's header).
    virtual void RemoveIndex(int Index) = 0;
    virtual bool HasIndex(int Index) const = 0;
    virtual void SetEntryCaption(int Index, int Id, const QString &Caption) = 0;
    // Repainting held back while locked.
    virtual void SetLocked(bool Locked) = 0;
    virtual bool IsVisible() const = 0;
    virtual void Repaint() = 0;
};
