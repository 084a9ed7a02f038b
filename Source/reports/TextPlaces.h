#pragma once
// Places of texts in a report's text list, each text stored once: a report of many lines keeps in
// each line the place of its repeated texts (accounts, categories, kinds) rather than a copy.
#include <QHash>
#include <QString>
#include <QStringList>

namespace reports {

class TTextPlaces
{
public:
    explicit TTextPlaces(QStringList &Texts) : m_texts(Texts) {}
    // The place of Text in the list, added at its end the first time.
    int operator()(const QString &Text)
    {
        auto it = m_placeOf.find(Text);
        if (it == m_placeOf.end()) {
            it = m_placeOf.insert(Text, int(m_texts.size()));
            m_texts << Text;
        }
        return *it;
    }

private:
    QStringList &m_texts;
    QHash<QString, int> m_placeOf;
};

} // namespace reports
