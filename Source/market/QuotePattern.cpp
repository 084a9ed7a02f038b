#include "QuotePattern.h"

#include "ReplyNumbers.h"

#include "Gbk.h"
#include "MoneyText.h"

#include <QThread>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <ctime>

namespace market {

struct TQuotePattern::TCompiled
{
    pcre2_code *Code = nullptr;
    pcre2_match_context *Context = nullptr;
    ~TCompiled()
    {
        pcre2_match_context_free(Context);
        pcre2_code_free(Code);
    }
};

TQuotePattern::TQuotePattern(const QString &Pattern) : m_pattern(Pattern)
{
    if (Pattern.isEmpty())
        return;
    const QByteArray bytes = gbk::encode(Pattern);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // The automatic callouts count the steps of the whole search against one budget.
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(bytes.constData()), PCRE2_SIZE(bytes.size()),
                                     PCRE2_AUTO_CALLOUT, &error, &offset, nullptr);
    if (!code)
        return;
    uint32_t backReferences = 0;
    if (pcre2_pattern_info(code, PCRE2_INFO_BACKREFMAX, &backReferences) != 0 || backReferences > 0) {
        pcre2_code_free(code);
        return;
    }
    m_compiled = std::make_unique<TCompiled>();
    m_compiled->Code = code;
    m_compiled->Context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(m_compiled->Context, MatchLimit);
    pcre2_set_depth_limit(m_compiled->Context, DepthLimit);
    pcre2_set_heap_limit(m_compiled->Context, HeapLimitKiB);
}

TQuotePattern::~TQuotePattern() = default;

bool TQuotePattern::IsValid() const { return m_compiled && m_compiled->Code && m_compiled->Context; }

namespace {

// CPU time of the calling thread, in nanoseconds.
qint64 threadCpuNs()
{
    timespec now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What ends a search: the steps left, the CPU deadline and the thread's request to end. The clock
// and the thread are read every few steps only; a step is at most a repeat of 65535 bytes.
struct TSearchBounds
{
    static constexpr quint64 CheckEvery = 64;
    quint64 Left = 0;
    quint64 Steps = 0;
    qint64 DeadlineNs = 0;
    QThread *Thread = nullptr;
    TQuotePattern::TFailure Why = TQuotePattern::TFailure::None;
};

int countStep(pcre2_callout_block *, void *Data)
{
    auto *bounds = static_cast<TSearchBounds *>(Data);
    if (bounds->Left == 0) {
        bounds->Why = TQuotePattern::TFailure::Limit;
        return PCRE2_ERROR_CALLOUT;
    }
    --bounds->Left;
    if (++bounds->Steps % TSearchBounds::CheckEvery != 0)
        return 0;
    if (bounds->Thread && bounds->Thread->isInterruptionRequested()) {
        bounds->Why = TQuotePattern::TFailure::Ended;
        return PCRE2_ERROR_CALLOUT;
    }
    if (threadCpuNs() >= bounds->DeadlineNs) {
        bounds->Why = TQuotePattern::TFailure::Deadline;
        return PCRE2_ERROR_CALLOUT;
    }
    return 0;
}

} // namespace

TQuotePattern::TResult TQuotePattern::Match(const QByteArray &Page, QHash<QString, QString> &Groups, int Deadline,
                                             TFailure *Why) const
{
    Groups.clear();
    TFailure failure = TFailure::None;
    if (!Why)
        Why = &failure;
    *Why = TFailure::None;
    if (!IsValid()) {
        *Why = TFailure::Invalid;
        return TResult::Failed;
    }
    if (Page.size() > MaxPageBytes) {
        *Why = TFailure::PageTooBig;
        return TResult::Failed;
    }
    pcre2_code *code = m_compiled->Code;
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context *context = pcre2_match_context_copy(m_compiled->Context);
    if (!data || !context) {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        *Why = TFailure::Limit;
        return TResult::Failed;
    }
    TSearchBounds bounds;
    bounds.Left = StepBudget;
    bounds.DeadlineNs = threadCpuNs() + qint64(qMax(Deadline, 0)) * 1000000;
    bounds.Thread = QThread::currentThread();
    pcre2_set_callout(context, countStep, &bounds);
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(Page.constData()), PCRE2_SIZE(Page.size()), 0, 0,
                               data, context);
    pcre2_match_context_free(context);
    if (rc == PCRE2_ERROR_NOMATCH) {
        pcre2_match_data_free(data);
        return TResult::NoMatch;
    }
    if (rc < 0) {
        pcre2_match_data_free(data);
        *Why = bounds.Why == TFailure::None ? TFailure::Limit : bounds.Why;
        return TResult::Failed;
    }
    uint32_t count = 0;
    uint32_t entrySize = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &count);
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entrySize);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    const PCRE2_SIZE *vector = pcre2_get_ovector_pointer(data);
    const uint32_t pairs = pcre2_get_ovector_count(data);
    for (uint32_t i = 0; i < count; ++i) {
        const PCRE2_SPTR entry = table + size_t(i) * entrySize;
        const uint32_t number = (uint32_t(entry[0]) << 8) | entry[1];
        const QString name = QString::fromLatin1(reinterpret_cast<const char *>(entry + 2));
        QString text;
        if (number < pairs && number < uint32_t(rc) && vector[2 * number] != PCRE2_UNSET
            && vector[2 * number + 1] >= vector[2 * number])
            text = gbk::decode(Page.mid(qsizetype(vector[2 * number]), qsizetype(vector[2 * number + 1] - vector[2 * number])));
        // Duplicate names (?J) keep the first group that took part.
        if (!Groups.value(name).isEmpty())
            continue;
        Groups.insert(name, text);
    }
    pcre2_match_data_free(data);
    return TResult::Matched;
}

namespace {

// A group the pattern lacks reads "0"; a text that is no number gives 0.
Currency amountOf(const QHash<QString, QString> &Groups, const QString &Name)
{
    qint64 raw = 0;
    if (!ReadTenThousandths(Groups.value(Name, QStringLiteral("0")), raw))
        raw = 0;
    return Currency::fromRaw(raw);
}

bool readGroups(const TQuotePattern &Pattern, const QByteArray &Page, QHash<QString, QString> &Groups)
{
    return Pattern.Match(Page, Groups) != TQuotePattern::TResult::Failed;
}

} // namespace

bool ChangePercentText(Currency Change, Currency PreviousClose, QString &Text)
{
    if (Change.isZero()) {
        Text = QStringLiteral("0.00%");
        return true;
    }
    if (PreviousClose.isZero())
        return false;
    // Hundredths of a percent, exactly: Change / Close x 100 x 100, the tie to the even one.
    const __int128 numerator = __int128(Change.raw) * 10000;
    const __int128 denominator = PreviousClose.raw;
    __int128 quotient = numerator / denominator;
    const __int128 remainder = numerator % denominator;
    if (remainder != 0) {
        const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        const __int128 whole = denominator < 0 ? -denominator : denominator;
        const bool negative = (numerator < 0) != (denominator < 0);
        if (twice > whole || (twice == whole && (quotient % 2) != 0))
            quotient += negative ? -1 : 1;
    }
    constexpr __int128 limit = __int128(1) << 56;
    if (quotient > limit || quotient < -limit)
        return false;
    Text = moneytext::Grouped(Currency::fromRaw(qint64(quotient) * 100), 2) + QLatin1Char('%');
    return true;
}

bool ParseStockQuote(const TQuotePattern &Pattern, const QByteArray &Page, TStockPriceRec &Quote)
{
    Quote = TStockPriceRec();
    QHash<QString, QString> groups;
    if (!readGroups(Pattern, Page, groups))
        return false;
    if (!groups.isEmpty()) {
        Quote.OpeningPrice = amountOf(groups, QStringLiteral("openingprice"));
        Quote.PreviousClose = amountOf(groups, QStringLiteral("closingprice"));
        Quote.Price = amountOf(groups, QStringLiteral("price"));
        Quote.High = amountOf(groups, QStringLiteral("max"));
        Quote.Low = amountOf(groups, QStringLiteral("min"));
    }
    if (Quote.Price.isZero()) {
        const Currency close = Quote.PreviousClose;
        Quote = TStockPriceRec();
        Quote.PreviousClose = close;
        return true;
    }
    qint64 change = 0;
    if (__builtin_sub_overflow(Quote.Price.raw, Quote.PreviousClose.raw, &change))
        return false;
    Quote.Change = Currency::fromRaw(change);
    return ChangePercentText(Quote.Change, Quote.PreviousClose, Quote.ChangePercent);
}

bool ParseFundQuote(const TQuotePattern &Pattern, const QByteArray &Page, TFundQuote &Quote)
{
    Quote = TFundQuote();
    QHash<QString, QString> groups;
    if (!readGroups(Pattern, Page, groups))
        return false;
    if (groups.isEmpty())
        return true;
    TDateTime date = 0;
    const QString dateText = groups.value(QStringLiteral("date"), QStringLiteral("0")).trimmed();
    Quote.Date = jetdate::parseDate(dateText, date) ? date : 0;
    Quote.NetWorth = amountOf(groups, QStringLiteral("networth"));
    Quote.AccumulationNetWorth = amountOf(groups, QStringLiteral("accumulationnetworth"));
    return true;
}

} // namespace market
