#pragma once
// The news items and the advert record the maker's news service sends, kept for the whole run, and
// the reader of the service's reply.
#include "JetDate.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// One news item; the fields are named after the reply's attributes.
struct TNews
{
    QString ID;
    QString URL;
    QString NavStyle;
    QString Title;
    QString Text; // an HTML fragment
    TDateTime PubDate = 0; // 0 when the reply's date is not a date
};

// The advert: its picture's address and the address a click opens.
struct TAdPicture
{
    QString ID;
    QString PictureUrl;
    QString Link;
};

class TNewsList
{
public:
    // The most items kept: a new one beyond it pushes out the oldest, so that the list of a long run
    // stays small whatever the service sends.
    static constexpr int MaxItems = 300;
    // The most read IDs remembered (the oldest are forgotten first).
    static constexpr int MaxRead = 1000;

    void Add(std::unique_ptr<TNews> Item);
    // The first item whose ID equals ID exactly; null when none.
    TNews *Find(const QString &ID) const;
    void MarkRead(const QString &ID);
    // Whether the user opened an item of this ID (ignoring case).
    bool IsRead(const QString &ID) const;
    // The item at the current index; null when the index is outside the list.
    TNews *Current() const;
    // The next item, from the first again after the last; null for an empty list.
    TNews *Next();
    // Marks the current item read and removes it; then the item at the current index, or at 0 when the
    // index fell off the end; null when the list is empty.
    TNews *RemoveCurrentAndNext();

    int Count() const { return int(m_items.size()); }
    TNews *Item(int Index) const { return m_items.at(size_t(Index)).get(); }
    int CurrentIndex() const { return m_current; }
    QStringList ReadList() const { return m_read; }
    void Clear();

private:
    std::vector<std::unique_ptr<TNews>> m_items;
    QStringList m_read;
    int m_current = -1;
};

// What one reply held: its interval, the items not yet known and the advert, if any.
struct TNewsReply
{
    int Interval = 0;
    std::vector<std::unique_ptr<TNews>> Items;
    std::optional<TAdPicture> Picture;
};

// Reads the text of a reply of the service against Known: items whose ID was read there, or repeated
// in the reply, are left out; an item listed there comes again, to replace the listed one. Empty
// when the document has no COMMENDLIST root or its INTERVAL is not an integer. Of more than
// TNewsList::MaxItems items only the last that many are kept.
std::optional<TNewsReply> ReadNewsText(const QString &Reply, const TNewsList &Known);
// The same for the reply's bytes, read strictly in the encoding the answer's Charset, else the
// document's declaration, names (GBK when neither does, as the service writes): bytes that are no
// text of that encoding give no reply, never text with replacement characters.
std::optional<TNewsReply> ReadNewsReply(const QByteArray &Reply, const TNewsList &Known, const QString &Charset = QString());

// Moves the reply's items into List, an item of a listed ID in place of the listed one, and its
// advert into Picture (user-interface thread).
void MergeNewsReply(TNewsReply &Reply, TNewsList &List, TAdPicture &Picture);

// The news list and the advert of the run.
TNewsList &NewsList();
TAdPicture &AdPicture();
