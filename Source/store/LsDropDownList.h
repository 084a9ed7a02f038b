#pragma once
// The lists that the dictionary fill routines fill, without any widget: a list of texts with an
// integer key each (TLsStrings), the drop-down lookup edit (TLsDropDownList) and the grid-column
// drop-down (TLsTreeCloumDropDownList). The widgets of the user interface wrap or derive from these
// classes: they show Items, follow their changes through TLsStrings::OnChange, and override the
// virtual members to keep their edit text in step.
//
// An item's text may carry a second column after its first comma and a colour tag after a backquote
// (see DicTable.h); the static helpers below give what the edit and the two list columns show.
#include "DicTable.h"

#include "Color.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

// Texts with an integer key each (the ID of the row an item stands for).
class TLsStrings
{
public:
    int Count() const { return int(m_texts.size()); }
    // Index must be 0 .. Count() - 1 (ELsError otherwise).
    QString Strings(int Index) const;
    int Objects(int Index) const;
    void SetString(int Index, const QString &Text);
    void Add(const QString &Text, int Key); // appends
    void Insert(int Index, const QString &Text, int Key); // Index 0 .. Count() (ELsError otherwise)
    void Delete(int Index);
    void Clear();
    int IndexOf(const QString &Text) const; // the first item with that text, -1 when none
    int IndexOfObject(int Key) const;       // the first item with that key, -1 when none
    const QStringList &Texts() const { return m_texts; }
    const QList<int> &Keys() const { return m_keys; }

    // Changes between BeginUpdate and the last EndUpdate are told once, at that EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Called after every change (or once after an update); empty: nobody listens.
    std::function<void()> OnChange;

private:
    void Changed();

    QStringList m_texts;
    QList<int> m_keys;
    // Each key's first index, made on the first look-up of a long list and kept while items are
    // appended: a list of thousands of securities filled item by item looks every key up.
    mutable QHash<int, int> m_firstOfKey;
    mutable bool m_firstOfKeyValid = false;
    int m_updating = 0;
    bool m_pending = false;
};

// BeginUpdate for the life of the scope, EndUpdate when it is left (also by an exception).
class TLsStringsUpdate
{
public:
    explicit TLsStringsUpdate(TLsStrings *Strings) : m_strings(Strings) { m_strings->BeginUpdate(); }
    ~TLsStringsUpdate() { m_strings->EndUpdate(); }
    TLsStringsUpdate(const TLsStringsUpdate &) = delete;
    TLsStringsUpdate &operator=(const TLsStringsUpdate &) = delete;

private:
    TLsStrings *m_strings;
};

// The drop-down lookup edit's list: its items, the filter that filled it last, and its edit text.
class TLsDropDownList
{
public:
    TLsDropDownList();
    virtual ~TLsDropDownList();
    TLsDropDownList(const TLsDropDownList &) = delete;
    TLsDropDownList &operator=(const TLsDropDownList &) = delete;

    // Replaces the text of the item whose key is Key, or appends (Text, Key): never two items with
    // one key.
    virtual void AddItem(const QString &Text, int Key);
    // Empties the edit text and the items (no longer a list of accounts); DicFilter and Tag stay.
    virtual void Clear();
    virtual QString GetText() const { return m_text; }
    virtual void SetText(const QString &Text) { m_text = Text; }

    TLsStrings *Items() { return &m_items; }
    const TLsStrings *Items() const { return &m_items; }

    // The dictionary filter that the last remembering fill used (owned; nullptr until then), and
    // its on/off state in Tag (1 on, 0 off).
    std::unique_ptr<TIndex> DicFilter;
    int Tag = 0;
    // Filled with accounts (FillAcctDropDown): a dialog checks at save that the chosen one is still
    // in the book.
    bool ListsAccounts = false;

    // What the edit shows of an item's text: DicDisplayText.
    static QString EditText(const QString &Text);
    // The two columns of the list: before and after the first comma, else the first character 4,
    // else the first "|" (neither part trimmed), else the whole text trimmed of blanks and control
    // characters and nothing (the colour tag cut off first).
    static void ListColumns(const QString &Text, QString &Left, QString &Right);
    // The colour tag after the backquote ("$00bbggrr", or a decimal number); false when the text has
    // none or it is no number.
    static bool ItemColor(const QString &Text, TColor &Color);

private:
    TLsStrings m_items;
    QString m_text;
};

// The grid-column drop-down's list: items, a filter applied when it is set, and its Tag.
class TLsTreeCloumDropDownList
{
public:
    TLsTreeCloumDropDownList();
    virtual ~TLsTreeCloumDropDownList();
    TLsTreeCloumDropDownList(const TLsTreeCloumDropDownList &) = delete;
    TLsTreeCloumDropDownList &operator=(const TLsTreeCloumDropDownList &) = delete;

    // As TLsDropDownList::AddItem.
    virtual void AddItem(const QString &Text, int Key);
    virtual void ClearItems();

    TLsStrings *Items() { return &m_items; }
    const TLsStrings *Items() const { return &m_items; }

    std::unique_ptr<TIndex> DicFilter; // applied by FillTreeDropDownFromDic when set
    int Tag = 0;                       // its on/off state

private:
    TLsStrings m_items;
};
