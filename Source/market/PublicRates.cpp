#include "PublicRates.h"

#include <QSet>

#include "BookUnit.h"
#include "ReplyNumbers.h"

#include "BondCalc.h"
#include "DBAccess.h"
#include "DepositRate.h"
#include "ErrProcess.h"
#include "TransObject.h"

#include "JetConnection.h"

#include <functional>
#include <limits>
#include <vector>

namespace market {

namespace {

// A LIKE pattern that matches texts beginning with Text, its wildcards taken literally.
QString startsWithPattern(const QString &Text)
{
    QString escaped = Text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return escaped + QLatin1Char('%');
}

jet::Connection *connection() { return CurrentConnection ? CurrentConnection->GetConnection() : nullptr; }

// The first currency whose Chinese name is Name or begins with it; 0 when there is none.
int currencyOfName(const QString &Name)
{
    jet::Connection *c = connection();
    if (!c || Name.isEmpty())
        return 0;
    jet::Statement st = c->prepare(QStringLiteral(
        "SELECT TransObjID FROM TBCurrency WHERE ChineseName = ?1 OR ChineseName LIKE ?2 ESCAPE '\\' ORDER BY TransObjID LIMIT 1"));
    st.bindText(1, Name);
    st.bindText(2, startsWithPattern(Name));
    return st.step() ? int(st.columnInt(0)) : 0;
}

// Every currency whose Chinese name begins with Name or whose abbreviation is Abbr.
std::vector<int> currenciesOf(const QString &Name, const QString &Abbr)
{
    std::vector<int> ids;
    jet::Connection *c = connection();
    if (!c)
        return ids;
    jet::Statement st = c->prepare(QStringLiteral(
        "SELECT TransObjID FROM TBCurrency WHERE ChineseName LIKE ?1 ESCAPE '\\' OR EnglishAbbr = ?2 ORDER BY TransObjID"));
    st.bindText(1, startsWithPattern(Name));
    st.bindText(2, Abbr);
    while (st.step())
        ids.push_back(int(st.columnInt(0)));
    return ids;
}

bool anyEmpty(std::initializer_list<QString> Fields)
{
    for (const QString &f : Fields)
        if (f.trimmed().isEmpty())
            return true;
    return false;
}

// Runs Apply for each line inside one unit; Apply returns 1 stored, 0 skipped, -1 refused by the book.
template <class Line>
int applyInUnit(const QList<Line> &Lines, const TRunContext &Context, bool &Failed,
                const std::function<int(const Line &)> &Apply, const std::function<bool()> &Finish = {})
{
    Failed = false;
    TApplyUnit unit;
    if (!unit.Started()) {
        Failed = true;
        return 0;
    }
    int stored = 0;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        Context.Progress(int(i), int(Lines.size()));
        if (Context.Aborted()) {
            unit.Rollback();
            return 0;
        }
        int result = -1;
        try {
            result = Apply(Lines.at(i));
        } catch (const std::exception &e) {
            TErrProcess::WriteExceptionLog(e, QStringLiteral("market.apply"));
        }
        if (result < 0) {
            unit.Rollback();
            Failed = true;
            return 0;
        }
        stored += result;
    }
    if (Context.Aborted()) {
        unit.Rollback();
        return 0;
    }
    if ((Finish && stored > 0 && !Finish()) || !unit.Commit()) {
        unit.Rollback();
        Failed = true;
        return 0;
    }
    return stored;
}

} // namespace

QList<TDepositRateLine> ReadDepositRates(const TReplyDocument &Document)
{
    QList<TDepositRateLine> lines;
    for (const TReplyRecord &r : Document.Records(QStringLiteral("INFORMBSAVERATE")))
        lines.append({QStringLiteral("人民币"), r.Field(QStringLiteral("TYPEID")), r.Field(QStringLiteral("SAVEENDTERM")),
                      r.Field(QStringLiteral("RATE"))});
    for (const TReplyRecord &r : Document.Records(QStringLiteral("INFOFOREIGNSAVERATE"))) {
        const QString id = r.Field(QStringLiteral("ID"));
        int n = 0;
        const QString kind = ReadWholeNumber(id, n) && n >= 2 && n <= 6 ? QStringLiteral("2") : id;
        const QString name = r.Field(QStringLiteral("MoneyID")) == QLatin1String("3") ? QStringLiteral("港元")
                                                                                       : r.Field(QStringLiteral("CURRNAME"));
        lines.append({name, kind, r.Field(QStringLiteral("SAVEENDTERM")), r.Field(QStringLiteral("RATE"))});
    }
    for (const TReplyRecord &r : Document.Records(QStringLiteral("INFOOTHERSAVERATE")))
        lines.append({QStringLiteral("人民币"), QStringLiteral("6"), r.Field(QStringLiteral("SAVETERM")),
                      r.Field(QStringLiteral("RATE"))});
    return lines;
}

int DepositRecordCount(const TReplyDocument &Document)
{
    return Document.Count(QStringLiteral("INFORMBSAVERATE")) + Document.Count(QStringLiteral("INFOFOREIGNSAVERATE"))
           + Document.Count(QStringLiteral("INFOOTHERSAVERATE"));
}

QList<TExchangeRateLine> ReadExchangeRates(const TReplyDocument &Document)
{
    QList<TExchangeRateLine> lines;
    for (const TReplyRecord &r : Document.Records(QStringLiteral("INFOQUOTEPRICE")))
        lines.append({r.Field(QStringLiteral("CURRNAME")), r.Field(QStringLiteral("CURRSYMBOL")),
                      r.Field(QStringLiteral("SELLPRICE"))});
    return lines;
}

QList<TFeeLine> ReadFees(const TReplyDocument &Document)
{
    QList<TFeeLine> lines;
    for (const TReplyRecord &r : Document.Records(QStringLiteral("InfoDealFee")))
        lines.append({r.Field(QStringLiteral("BondType")), r.Field(QStringLiteral("YJ")), r.Field(QStringLiteral("YHS")),
                      r.Field(QStringLiteral("ZDYJ")), r.Field(QStringLiteral("GHF")), r.Field(QStringLiteral("FJF")),
                      r.Field(QStringLiteral("JSF")), r.Field(QStringLiteral("JYGF"))});
    return lines;
}

bool DepositTypeOf(int Kind, int &Term, int &DepoType)
{
    static const int types[] = {0, 2, 40, 20, 50, 30, 25, 10};
    if (Kind >= 1 && Kind <= 7) {
        DepoType = types[Kind];
        return true;
    }
    if (Kind == 8 && (Term == 1 || Term == 7)) {
        DepoType = Term == 1 ? 60 : 61;
        Term = 0;
        return true;
    }
    return false;
}

int FeeTypeOf(int BondType)
{
    static const int types[] = {0, 5, 6, 7, 8, 10, 1, 2, 3, 4, 9};
    return BondType >= 1 && BondType <= 10 ? types[BondType] : 0;
}

int ApplyDepositRates(const QList<TDepositRateLine> &Lines, const TRunContext &Context, bool &Failed)
{
    // Of two records for one rate the first holds, as for prices: a later one never overwrites it.
    QSet<QString> seen;
    return applyInUnit<TDepositRateLine>(Lines, Context, Failed, [&seen](const TDepositRateLine &Line) {
        if (anyEmpty({Line.Currency, Line.Kind, Line.Term, Line.Rate}))
            return 0;
        const int currency = currencyOfName(Line.Currency.trimmed());
        if (currency < 1)
            return 0;
        int term = -1, kind = 0;
        qint64 rate = -1;
        if (!ReadWholeNumber(Line.Term, term))
            term = -1;
        if (!ReadTenThousandths(Line.Rate, rate))
            rate = -1;
        if (term < 0 || rate < 1 || rate > std::numeric_limits<int>::max() || !ReadWholeNumber(Line.Kind, kind))
            return 0;
        int depoType = 0;
        if (!DepositTypeOf(kind, term, depoType))
            return 0;
        const QString key = QStringLiteral("%1|%2|%3").arg(currency).arg(depoType).arg(term);
        if (seen.contains(key))
            return 0;
        seen.insert(key);
        return SetSavingRate(currency, depoType, term, int(rate)) ? 1 : -1;
    });
}

int ApplyExchangeRates(const QList<TExchangeRateLine> &Lines, const TRunContext &Context, bool &Failed)
{
    QSet<QString> seen;
    return applyInUnit<TExchangeRateLine>(Lines, Context, Failed, [&seen](const TExchangeRateLine &Line) {
        const QString name = Line.Name.trimmed(), abbr = Line.Abbr.trimmed();
        qint64 price = -1;
        if (!ReadTenThousandths(Line.Price, price))
            price = -1;
        if (price < 0 || name.isEmpty() || abbr.isEmpty() || abbr.compare(QLatin1String("RMB"), Qt::CaseInsensitive) == 0)
            return 0;
        const QString key = name + QLatin1Char('|') + abbr.toUpper();
        if (seen.contains(key))
            return 0;
        seen.insert(key);
        const std::vector<int> ids = currenciesOf(name, abbr);
        if (ids.empty()) {
            for (int cashOrBill : {0, 1}) {
                TCurrencyObj currency;
                currency.ChineseName = name;
                currency.EnglishAbbr = abbr;
                currency.RMBPrice = Currency::fromRaw(price);
                currency.CashOrBill = cashOrBill;
                if (!currency.Save())
                    return -1;
            }
            return 1;
        }
        for (int id : ids) {
            TCurrencyObj currency;
            if (!currency.Load(id))
                return -1;
            currency.RMBPrice = Currency::fromRaw(price);
            if (!currency.Save())
                return -1;
        }
        return 1;
    });
}

int ApplyFees(const QList<TFeeLine> &Lines, TBondCalc &Calc, const TRunContext &Context, bool &Failed)
{
    Calc.LoadFees(0);
    QSet<int> seen;
    const int stored = applyInUnit<TFeeLine>(
        Lines, Context, Failed,
        [&Calc, &seen](const TFeeLine &Line) {
            if (anyEmpty({Line.BondType, Line.YJ, Line.YHS, Line.ZDYJ, Line.GHF, Line.FJF, Line.JSF, Line.JYGF}))
                return 0;
            int bondType = 0;
            const int feeType = ReadWholeNumber(Line.BondType, bondType) ? FeeTypeOf(bondType) : 0;
            if (feeType == 0 || seen.contains(feeType))
                return 0;
            seen.insert(feeType);
            TTransFeeRec rec;
            Calc.GetFeeRec(feeType, 0, rec);
            // Read from the decimal text as sent: exchange fees such as 0.00487 % have more places than
            // four, and a value that is no number leaves the field as it was.
            const auto take = [](const QString &Text, double &Field, bool Percent) {
                if (!IsPlainDecimal(Text))
                    return;
                const double v = Text.trimmed().toDouble();
                if (v >= 0)
                    Field = Percent ? v / 100.0 : v;
            };
            take(Line.YJ, rec.YJFL, true);
            take(Line.YHS, rec.YHSL, true);
            take(Line.JSF, rec.JSFL, true);
            take(Line.JYGF, rec.JYGF, true);
            take(Line.ZDYJ, rec.ZDYJ, false);
            take(Line.GHF, rec.GHF, false);
            take(Line.FJF, rec.FJF, false);
            rec.Type = feeType;
            Calc.SetFeeRec(rec);
            return 1;
        },
        [&Calc] { return Calc.SaveFees(0); });
    if (stored == 0)
        Calc.LoadFees(0); // the schedule as the book holds it
    return stored;
}

} // namespace market
