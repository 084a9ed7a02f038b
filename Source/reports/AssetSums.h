#pragma once
// The values per account as of a report set's end date, summed in memory from the balance rows:
// the reports of assets, debts and claims and the composition charts read them. Nothing is written
// to the book, so a read-only book reports as well and the book's change counter stays put.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "Currency.h"
#include "DealtPrice.h"

class TReportSet;
struct TBalanceRow;
struct TBalanceRows;

namespace reports {

// Rounds to ten-thousandths, the book's precision for amounts, as RoundCurrency rounds (half to
// even): the one rounding of every page.
double RoundAmount(double Value);
// Rounds to the cent as the reports print amounts (half away from zero, from the exact
// ten-thousandths). The statements take each account's value to the cent before they sum it, so
// every printed sum is the sum of the printed figures above it.
double RoundCents(double Value);
Currency RoundCents(Currency Value);
// An exact amount (a product not yet rounded) taken to the cent once, half away from zero.
double CentsOf(double Exact);
// An account's figure in another currency as the asset pages print it (AccountFigure): Quant, its
// value in its own currency, to the cent, converted at Rate and taken to the cent.
double CentsIn(double Quant, double Rate);

// Prices and rates of the price cache for the asset reports; remembers every currency whose rate
// into the wanted unit is not known, so that the report can say so under its figures. A security or
// fund without any price is valued at its latest deal instead (remembered too, for the same note).
class TRateBook
{
public:
    // The value of one unit of Object in units of Measure (1 for equal IDs and unknown rates).
    double Rate(int Object, int Measure);
    // Amount of Object converted into Measure, rounded.
    double Convert(double Amount, int Object, int Measure) { return RoundAmount(Amount * Rate(Object, Measure)); }
    // The objects whose rate was missing, by ID.
    const QSet<int> &Missing() const { return m_missing; }
    // The holdings valued at their latest deal, by ID (MarkDealt: by a caller that priced one so).
    const QSet<int> &Dealt() const { return m_dealt; }
    void MarkDealt(int Object) { m_dealt.insert(Object); }
    void Clear()
    {
        m_missing.clear();
        m_dealt.clear();
        m_dealtPrices = TDealtPrices();
    }

private:
    QSet<int> m_missing;
    QSet<int> m_dealt;
    TDealtPrices m_dealtPrices;
};

// The rates into one measure of the objects of a walk of lines, each asked of Book once; the lines
// of one object mostly follow one another, so the last object's rate is kept at hand.
class TWalkRates
{
public:
    TWalkRates(TRateBook &Book, int Measure) : m_book(Book), m_measure(Measure) {}
    double Of(int Object)
    {
        if (m_known && Object == m_object)
            return m_rate;
        auto it = m_rates.constFind(Object);
        if (it == m_rates.cend())
            it = m_rates.insert(Object, m_book.Rate(Object, m_measure));
        m_object = Object;
        m_rate = *it;
        m_known = true;
        return m_rate;
    }

private:
    TRateBook &m_book;
    int m_measure;
    QHash<int, double> m_rates;
    int m_object = 0;
    double m_rate = 1;
    bool m_known = false;
};

struct TAcctSum
{
    int AcctId = 0;
    QString AcctName;
    int AType = 0;
    int LocalCurr = 0;
    double Quant = 0; // the account's value in its own currency
};

// AcctId -> the cash a stock or fund account holds, in the account's currency.
using TSecuCashMap = QHash<int, double>;

// The balance rows of the set's accounts up to its end date that the asset reports read: the
// assets' rows and, WithCash, the cash of the securities and fund accounts, from one read of the
// lines. False when the lines could not be read.
bool ReadAssetBalances(TReportSet &Set, bool WithCash, TBalanceRows &Rows);

// The cash map from the rows of the securities cash.
void FillSecuCashMap(const QList<TBalanceRow> &CashRows, TRateBook &Rates, TSecuCashMap &Map);

// Each account's value from the asset rows (accounts with rows only): the objects' balances
// converted into the account's currency, or for stock and fund accounts with AtCost their holding
// cost plus their cash.
void FillAcctSums(const QList<TBalanceRow> &AssetRows, bool AtCost, const TSecuCashMap &Cash, TRateBook &Rates,
                  QList<TAcctSum> &Sums);

// The owner of every account that passes the set's filters of accounts, kinds and owners (not
// hidden; insurance only when it counts as savings). The callers look up the accounts of their
// balance rows, which have lines of the set's objects up to its end date. False on failure.
bool FillAssetAccounts(TReportSet &Set, QHash<int, int> &OwnerOf);

// The ChineseName of a currency, the Name of a person ("无" for 0).
QString CurrencyName(int Id);
QString PersonName(int Id);
// The note under a report whose figures used a stand-in price: "缺少汇率：" and the currencies without a
// rate (counted at 1), "缺少价格：" and the other objects without a price (counted at 1), "按最近成交价计："
// and the holdings valued at their latest deal, each part only when it names something, joined by
// "；"; names in the order of the ids. Empty when nothing is named.
QString MissingRatesText(const QSet<int> &Missing, const QSet<int> &Dealt = {});
// The same note for everything Rates remembered.
QString MissingRatesText(const TRateBook &Rates);
// The base currency of the open book.
int BaseCurrencyId();

} // namespace reports
