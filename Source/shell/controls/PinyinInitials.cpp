#include "PinyinInitials.h"

#include "Gbk.h"

#include <QCoreApplication>
#include <QFile>

#include <array>
#include <mutex>

// The resource lives in a static library: it is registered by hand, from the global namespace.
static void initPinyinResource() { Q_INIT_RESOURCE(Pinyin); }

namespace {

// The initial of every BMP character, 0 for none (characters outside GBK never have one).
using Index = std::array<char, 0x10000>;

Index &index()
{
    static Index table{};
    return table;
}

bool &loaded()
{
    static bool value = false;
    return value;
}

char16_t asciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

} // namespace

void pinyin::LoadTable(const QByteArray &Table)
{
    Index &table = index();
    table.fill(0);
    const QString text = gbk::decode(Table);
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const char letter = char(line.at(0).unicode());
        for (qsizetype i = 1; i < line.size(); ++i) {
            const char16_t c = line.at(i).unicode();
            if (c < 128 || QChar::isSurrogate(c))
                continue;
            if (table[c] == 0) // the first line that holds it wins
                table[c] = letter;
        }
    }
    loaded() = true;
}

void pinyin::EnsureLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (loaded())
            return;
        initPinyinResource();
        QFile file(QStringLiteral(":/pinyin/PY"));
        LoadTable(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    });
}

QChar pinyin::InitialOf(char32_t Character)
{
    EnsureLoaded();
    if (Character >= 0x10000)
        return QLatin1Char(' ');
    const char letter = index()[Character];
    return QLatin1Char(letter ? letter : ' ');
}

QString pinyin::Initials(const QString &Text, int MaxLen)
{
    EnsureLoaded();
    const Index &table = index();
    // The first "【" and the first "】" are skipped.
    const qsizetype open = Text.indexOf(u'【');
    const qsizetype close = Text.indexOf(u'】');
    QString result;
    result.reserve(MaxLen > 0 ? MaxLen : Text.size());
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (MaxLen > 0 && result.size() >= MaxLen)
            break;
        if (i == open || i == close)
            continue;
        const char16_t c = Text.at(i).unicode();
        if (c < 128) {
            result.append(QChar(asciiUpper(c)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(Text.at(i + 1).unicode())) {
            ++i; // outside GBK: no initial
            result.append(QLatin1Char(' '));
        } else {
            const char letter = table[c];
            result.append(QLatin1Char(letter ? letter : ' '));
        }
    }
    return result;
}

// The table is read when the program's application object is made, once.
static void loadPinyinAtStart() { pinyin::EnsureLoaded(); }
Q_COREAPP_STARTUP_FUNCTION(loadPinyinAtStart)
