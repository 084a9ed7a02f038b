// The drop-down's search over a long list: every keystroke filters the whole list by text and by
// pinyin initials. 5,000 items (Chinese names with codes, a quarter with a second part), search
// texts of one to four letters.
#include "Dropform.h"
#include "Gbk.h"
#include "LsDropDownList.h"
#include "PinyinInitials.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A common Chinese character (the first level of GB2312).
QChar commonCharacter(std::mt19937 &Random)
{
    std::uniform_int_distribution<int> lead(0xB0, 0xD7), trail(0xA1, 0xFE);
    QByteArray bytes;
    bytes.append(char(lead(Random)));
    bytes.append(char(trail(Random)));
    const QString text = gbk::decode(bytes);
    return text.size() == 1 && text.at(0) != QChar(0xFFFD) ? text.at(0) : QChar(u'银');
}

const TLsStrings &items()
{
    static TLsStrings list = [] {
        TLsStrings l;
        std::mt19937 random(21);
        std::uniform_int_distribution<int> length(2, 6), code(0, 999999);
        for (int i = 0; i < 5000; ++i) {
            QString name;
            for (int n = length(random); n > 0; --n)
                name += commonCharacter(random);
            const QString number = QString::number(code(random)).rightJustified(6, QLatin1Char('0'));
            QString text = i % 4 == 0 ? name + QLatin1Char(',') + number : name + number;
            if (i % 3 == 0)
                text += QStringLiteral("`$00426CC4");
            l.Add(text, i + 1);
        }
        return l;
    }();
    return list;
}

void BM_FilterItems(benchmark::State &State)
{
    static const char *const searches[] = {"z", "zg", "zgy", "zgyh"};
    const QString search = QString::fromLatin1(searches[State.range(0) - 1]);
    pinyin::EnsureLoaded();
    const TLsStrings &list = items();
    qsizetype found = 0;
    for (auto _ : State) {
        const QList<int> rows = dropform::FilterItems(list, search);
        found = rows.size();
        benchmark::DoNotOptimize(found);
    }
    State.counters["found"] = double(found);
    State.SetLabel(search.toStdString());
}
BENCHMARK(BM_FilterItems)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

// A digit search finds by text in either part.
void BM_FilterItemsDigits(benchmark::State &State)
{
    pinyin::EnsureLoaded();
    const TLsStrings &list = items();
    for (auto _ : State)
        benchmark::DoNotOptimize(dropform::FilterItems(list, QStringLiteral("60")));
}
BENCHMARK(BM_FilterItemsDigits)->Unit(benchmark::kMillisecond);

} // namespace
