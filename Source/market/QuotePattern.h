#pragma once
// The pattern of a quote configuration run over a quote page. Page and pattern are GBK bytes, the
// pattern compiled without options (PCRE2, 8-bit, no UTF); only the first match counts and values
// come from named groups. The pattern comes from outside: a page over MaxPageBytes is not read, and
// every match runs under depth and heap limits and one budget of steps for the whole search (all
// start positions together, counted by a callout before each item of the pattern), so a pattern
// that backtracks without end fails its fetch within a fraction of a second instead of holding
// the worker. A step can be long (a repeat over thousands of bytes is one item), so the callout
// also ends the search at a deadline of the matching thread's CPU time, and when that thread is
// asked to end (QThread::requestInterruption: a closed panel's worker). A pattern with a
// back-reference is refused: one reference compares a whole group's length in a single step, and
// a quote pattern needs none.
#include "Currency.h"
#include "JetDate.h"

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QString>

#include <memory>

namespace market {

class TQuotePattern
{
public:
    static constexpr qsizetype MaxPageBytes = 1024 * 1024;
    static constexpr quint32 MatchLimit = 1000000;
    static constexpr quint32 DepthLimit = 5000;
    static constexpr quint32 HeapLimitKiB = 20000;
    // Steps of one whole search; about a third of a second.
    static constexpr quint64 StepBudget = 5000000;
    // CPU time of one whole search, however long its steps.
    static constexpr int DeadlineMs = 300;

    explicit TQuotePattern(const QString &Pattern = QString());
    ~TQuotePattern();
    TQuotePattern(const TQuotePattern &) = delete;
    TQuotePattern &operator=(const TQuotePattern &) = delete;

    QString Pattern() const { return m_pattern; }
    // False for a pattern that does not compile or holds a back-reference.
    bool IsValid() const;

    enum class TResult { Matched, NoMatch, Failed };
    // Why a search Failed.
    enum class TFailure { None, Invalid, PageTooBig, Limit, Deadline, Ended };
    // The texts of the named groups of the first match (a group that took no part: empty). Failed
    // for an invalid pattern, a page over the limit, or a search that ran into a limit, spent its
    // budget, passed its deadline (Deadline milliseconds of CPU time) or whose thread is ending.
    TResult Match(const QByteArray &Page, QHash<QString, QString> &Groups, int Deadline = DeadlineMs,
                  TFailure *Why = nullptr) const;

private:
    struct TCompiled;
    QString m_pattern;
    std::unique_ptr<TCompiled> m_compiled;
};

// The quote of a security.
struct TStockPriceRec
{
    Currency OpeningPrice, PreviousClose, Price, High, Low, Change;
    QString ChangePercent = QStringLiteral("0.00%");
};

// The quote of a fund.
struct TFundQuote
{
    TDateTime Date = 0;
    Currency NetWorth, AccumulationNetWorth;
};

// The groups' values; a group the pattern lacks reads "0", a text that is no number 0. False when
// the match failed, or the previous close is 0 with a change.
bool ParseStockQuote(const TQuotePattern &Pattern, const QByteArray &Page, TStockPriceRec &Quote);
bool ParseFundQuote(const TQuotePattern &Pattern, const QByteArray &Page, TFundQuote &Quote);
// Change / previous close x 100 rounded half to even to two decimals, grouped, with "%"; "0.00%"
// for no change. False for a change on a previous close of 0.
bool ChangePercentText(Currency Change, Currency PreviousClose, QString &Text);

} // namespace market

Q_DECLARE_METATYPE(market::TStockPriceRec)
Q_DECLARE_METATYPE(market::TFundQuote)
