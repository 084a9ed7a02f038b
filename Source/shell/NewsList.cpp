/*
 * Turns the service's reply into news items and keeps them for the run, together with the IDs
 * already read. ReadNewsReply decodes the bytes and ReadNewsText parses the text into a separate
 * TNewsReply or nothing, so a reply that fails leaves the list as it was. MergeNewsReply then
 * moves the items into the list, where Next and RemoveCurrentAndNext step through them by one
 * current index. A read ID keeps its item out both at parsing and at merging.
 */
#include "NewsList.h"

#include "ReplyDecode.h"

#include <QSet>
#include <QXmlStreamReader>

void TNewsList::Add(std::unique_ptr<TNews> Item)
{
    if (!Item)
        return;
    m_items.push_back(std::move(Item));
    const int over = Count() - MaxItems;
    if (over > 0) {
        // One call adds one item, so at 301 items the oldest goes: current index 5 becomes 4,
        // still the same item, while 0 becomes -1.
        m_items.erase(m_items.begin(), m_items.begin() + over);
        // The current item keeps its place; when it went, the next call starts from the first.
        m_current = m_current >= over ? m_current - over : -1;
    }
}

TNews *TNewsList::Find(const QString &ID) const
{
    for (const auto &item : m_items)
        if (item->ID == ID)
            return item.get();
    return nullptr;
}

void TNewsList::MarkRead(const QString &ID)
{
    if (IsRead(ID))
        return;
    m_read.append(ID);
    // A forgotten ID counts as unread again, so its item can return if the service still sends it.
    if (m_read.size() > MaxRead)
        m_read.remove(0, m_read.size() - MaxRead);
}

bool TNewsList::IsRead(const QString &ID) const { return m_read.contains(ID, Qt::CaseInsensitive); }

TNews *TNewsList::Current() const
{
    return m_current >= 0 && m_current < Count() ? m_items.at(size_t(m_current)).get() : nullptr;
}

TNews *TNewsList::Next()
{
    if (m_items.empty())
        return nullptr;
    m_current = m_current >= Count() - 1 ? 0 : m_current + 1;
    return Current();
}

TNews *TNewsList::RemoveCurrentAndNext()
{
    if (TNews *current = Current()) {
        // The ID is noted before the erase destroys the item. The index stays and so meets the
        // item that followed: of three items, removing index 1 leaves the third at 1, while
        // removing index 2 goes back to 0.
        MarkRead(current->ID);
        m_items.erase(m_items.begin() + m_current);
    }
    if (m_items.empty())
        return nullptr;
    if (m_current < 0 || m_current >= Count())
        m_current = 0;
    return Current();
}

void TNewsList::Clear()
{
    m_items.clear();
    m_read.clear();
    m_current = -1;
}

namespace {

// A child's name without surrounding blanks and control characters.
QString bareName(QStringView Name)
{
    qsizetype begin = 0;
    qsizetype end = Name.size();
    auto isBlank = [](QChar c) { return c.unicode() <= 0x20 || c.category() == QChar::Other_Control; };
    while (begin < end && isBlank(Name.at(begin)))
        ++begin;
    while (end > begin && isBlank(Name.at(end - 1)))
        --end;
    return Name.mid(begin, end - begin).toString();
}

TDateTime readDate(const QString &Text)
{
    // A day that does not exist, such as 2024-02-30, or a date followed by a time does not match
    // and gives 0.
    const QDate date = QDate::fromString(Text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? jetdate::fromDate(date) : 0;
}

} // namespace

std::optional<TNewsReply> ReadNewsReply(const QByteArray &Reply, const TNewsList &Known, const QString &Charset)
{
    QString text;
    if (!DecodeReply(Reply, Charset, text))
        return std::nullopt;
    return ReadNewsText(text, Known);
}

std::optional<TNewsReply> ReadNewsText(const QString &Reply, const TNewsList &Known)
{
    // The reader gets text, so the document's own declaration is not consulted again.
    QXmlStreamReader xml(Reply);
    while (!xml.atEnd() && !xml.isStartElement())
        xml.readNext();
    if (!xml.isStartElement() || bareName(xml.name()) != QLatin1String("COMMENDLIST"))
        return std::nullopt;
    bool isNumber = false;
    // A missing INTERVAL reads as empty text, which toInt refuses, so the whole reply is dropped;
    // zero and negative numbers pass.
    const int interval = xml.attributes().value(QLatin1String("INTERVAL")).toString().trimmed().toInt(&isNumber);
    if (!isNumber)
        return std::nullopt;

    TNewsReply reply;
    reply.Interval = interval;
    QSet<QString> seen;
    // Each branch must read its element to the end, or this loop would take its children for
    // further entries of the root.
    while (xml.readNextStartElement()) {
        const QString name = bareName(xml.name());
        const QXmlStreamAttributes attributes = xml.attributes();
        auto attribute = [&](const char *Key) { return attributes.value(QLatin1String(Key)).toString(); };
        if (name == QLatin1String("COMMEND")) {
            const QString id = attribute("ID");
            // Read before the test below, so that a skipped item is consumed too.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (Known.IsRead(id) || seen.contains(id))
                continue;
            seen.insert(id);
            auto item = std::make_unique<TNews>();
            item->ID = id;
            item->URL = attribute("URL");
            item->NavStyle = attribute("NavStyle");
            item->Title = attribute("Title");
            item->PubDate = readDate(attribute("PubDate"));
            item->Text = text;
            reply.Items.push_back(std::move(item));
            // The 301st item pushes out the first, whose ID stays in seen, so a later repeat is
            // still left out.
            if (reply.Items.size() > size_t(TNewsList::MaxItems))
                reply.Items.erase(reply.Items.begin());
        } else if (name == QLatin1String("PICTURE")) {
            TAdPicture picture;
            picture.ID = attribute("ID");
            picture.Link = attribute("HREF");
            picture.PictureUrl = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            reply.Picture = picture;
        } else {
            xml.skipCurrentElement();
        }
    }
    // A document that is not well formed is not read at all.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return std::nullopt;
    return reply;
}

void MergeNewsReply(TNewsReply &Reply, TNewsList &List, TAdPicture &Picture)
{
    for (auto &item : Reply.Items) {
        // Tested again because the item may have been read since the reply was parsed.
        if (List.IsRead(item->ID))
            continue;
        // An item that comes again replaces the one kept: a reply that was read wrong once (a
        // service that sent another encoding than it said) is mended by the next right one.
        if (TNews *listed = List.Find(item->ID))
            *listed = std::move(*item);
        else
            List.Add(std::move(item));
    }
    Reply.Items.clear();
    // A reply without a picture keeps the earlier advert.
    if (Reply.Picture)
        Picture = *Reply.Picture;
}

TNewsList &NewsList()
{
    static TNewsList list;
    return list;
}

TAdPicture &AdPicture()
{
    static TAdPicture picture;
    return picture;
}
