/*
 * Holds drop-down items as two parallel lists, texts and integer keys, and tells a listener when
 * they change. Look-ups by key scan a short list and use a hash for a longer one; the hash is
 * built on demand, kept up by appending and discarded by inserting or deleting. Both drop-down
 * classes add items through addOrReplace, which rests on that look-up. Static helpers split an
 * item's text into columns and read its colour tag.
 */
#include "LsDropDownList.h"

#include "ErrProcess.h"

namespace {

void checkIndex(int Index, int Count)
{
    if (Index < 0 || Index >= Count)
        throw ELsError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// Replaces the text of Key's item or appends one.
void addOrReplace(TLsStrings &Items, const QString &Text, int Key)
{
    const int i = Items.IndexOfObject(Key);
    if (i >= 0)
        Items.SetString(i, Text);
    else
        Items.Add(Text, Key);
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TLsStrings

QString TLsStrings::Strings(int Index) const
{
    checkIndex(Index, Count());
    return m_texts.at(Index);
}

int TLsStrings::Objects(int Index) const
{
    checkIndex(Index, Count());
    return m_keys.at(Index);
}

void TLsStrings::SetString(int Index, const QString &Text)
{
    checkIndex(Index, Count());
    m_texts[Index] = Text;
    Changed();
}

void TLsStrings::Add(const QString &Text, int Key)
{
    m_texts.append(Text);
    m_keys.append(Key);
    // A key already in the hash keeps its earlier index, since the hash answers with the first
    // item of a key. An invalid hash is left alone until the next look-up rebuilds it.
    if (m_firstOfKeyValid && !m_firstOfKey.contains(Key))
        m_firstOfKey.insert(Key, int(m_keys.size()) - 1);
    Changed();
}

void TLsStrings::Insert(int Index, const QString &Text, int Key)
{
    // The limit is one higher than elsewhere, so Index may equal Count() and the item goes to the
    // end.
    checkIndex(Index, Count() + 1);
    m_texts.insert(Index, Text);
    m_keys.insert(Index, Key);
    // Items from Index on have moved up by one, so the stored indexes no longer hold.
    m_firstOfKeyValid = false;
    Changed();
}

void TLsStrings::Delete(int Index)
{
    checkIndex(Index, Count());
    m_texts.removeAt(Index);
    m_keys.removeAt(Index);
    m_firstOfKeyValid = false;
    Changed();
}

void TLsStrings::Clear()
{
    // Clearing an empty list is no change, so OnChange is not called.
    if (m_texts.isEmpty())
        return;
    m_texts.clear();
    m_keys.clear();
    m_firstOfKey.clear();
    m_firstOfKeyValid = false;
    Changed();
}

int TLsStrings::IndexOf(const QString &Text) const { return int(m_texts.indexOf(Text)); }

int TLsStrings::IndexOfObject(int Key) const
{
    // Lists of up to 31 items are scanned without the hash; both ways give the first match.
    if (m_keys.size() < 32)
        return int(m_keys.indexOf(Key));
    if (!m_firstOfKeyValid) {
        m_firstOfKey.clear();
        m_firstOfKey.reserve(m_keys.size());
        // Going upwards and skipping known keys leaves each key's lowest index: keys starting 5,
        // 7, 5 give 0 for 5 and 1 for 7.
        for (int i = 0; i < m_keys.size(); ++i)
            if (!m_firstOfKey.contains(m_keys.at(i)))
                m_firstOfKey.insert(m_keys.at(i), i);
        m_firstOfKeyValid = true;
    }
    const auto found = m_firstOfKey.constFind(Key);
    return found == m_firstOfKey.cend() ? -1 : found.value();
}

void TLsStrings::BeginUpdate() { ++m_updating; }

void TLsStrings::EndUpdate()
{
    // Only the outermost EndUpdate reports, and only after a change; a surplus call does nothing.
    // The pending mark is cleared before OnChange, so a change made by the listener is reported
    // separately.
    if (m_updating > 0 && --m_updating == 0 && m_pending) {
        m_pending = false;
        if (OnChange)
            OnChange();
    }
}

void TLsStrings::Changed()
{
    if (m_updating > 0) {
        m_pending = true;
        return;
    }
    if (OnChange)
        OnChange();
}

// ------------------------------------------------------------------------------------------------
// TLsDropDownList

TLsDropDownList::TLsDropDownList() = default;

TLsDropDownList::~TLsDropDownList() = default;

void TLsDropDownList::AddItem(const QString &Text, int Key) { addOrReplace(m_items, Text, Key); }

void TLsDropDownList::Clear()
{
    // SetText is virtual, so an override runs while the items are still there.
    SetText(QString());
    m_items.Clear();
    ListsAccounts = false;
}

QString TLsDropDownList::EditText(const QString &Text) { return DicDisplayText(Text); }

void TLsDropDownList::ListColumns(const QString &Text, QString &Left, QString &Right)
{
    QString text = Text;
    const int tag = int(text.indexOf(QLatin1Char('`')));
    if (tag >= 0)
        text.truncate(tag);
    // The kind of separator decides, not its position: "A|B,C" is cut at the comma into "A|B" and
    // "C". With a tag, "Food,Rice`255" gives "Food" and "Rice".
    int cut = int(text.indexOf(QLatin1Char(',')));
    if (cut < 0)
        cut = int(text.indexOf(QChar(4)));
    if (cut < 0)
        cut = int(text.indexOf(QLatin1Char('|')));
    if (cut < 0) {
        // A lone name is trimmed; a first part keeps its blanks, which indent a sub-category.
        qsizetype from = 0;
        qsizetype to = text.size();
        while (from < to && text.at(from).unicode() <= ' ')
            ++from;
        while (to > from && text.at(to - 1).unicode() <= ' ')
            --to;
        Left = text.mid(from, to - from);
        Right.clear();
        return;
    }
    Left = text.left(cut);
    Right = text.mid(cut + 1);
}

bool TLsDropDownList::ItemColor(const QString &Text, TColor &Color)
{
    const int tag = int(Text.indexOf(QLatin1Char('`')));
    if (tag < 0)
        return false;
    const QString number = Text.mid(tag + 1).trimmed();
    bool ok = false;
    qint64 value = 0;
    // "$00FF0000" is read in base 16 as 16711680, "255" in base 10 as 255.
    if (number.startsWith(QLatin1Char('$')))
        value = number.mid(1).toLongLong(&ok, 16);
    else
        value = number.toLongLong(&ok, 10);
    // Parsing in 64 bits lets "$FFFFFFFF" (4294967295) pass the range test before it is narrowed
    // to 32 bits. On failure Color keeps its value.
    if (!ok || value < 0 || value > 0xFFFFFFFFLL)
        return false;
    Color = TColor(quint32(value));
    return true;
}

// ------------------------------------------------------------------------------------------------
// TLsTreeCloumDropDownList

TLsTreeCloumDropDownList::TLsTreeCloumDropDownList() = default;

TLsTreeCloumDropDownList::~TLsTreeCloumDropDownList() = default;

void TLsTreeCloumDropDownList::AddItem(const QString &Text, int Key) { addOrReplace(m_items, Text, Key); }

void TLsTreeCloumDropDownList::ClearItems() { m_items.Clear(); }
