/*
 * Turns a loan account into one repayment table: posted transactions, rate changes and planned
 * instalments become rows of the same type, which are then sorted and formatted as cell texts.
 * BuildPaySchedule starts from the balance before the period and carries it through the posted
 * rows, while the planned rows count down separately from the loan's RemainSum. TransType tells
 * the row kinds apart: -2 is a rate change, -1 a planned instalment, and posted rows keep their
 * stored type.
 */
#include "DebtSchedule.h"

#include "DebtAcct.h"
#include "TranslList.h"

#include "BusinessUT.h"
#include "MoneyText.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace registers {

// Sums amounts strictly before the start day, with any time of day dropped; the result stays 0 if
// the query does not open.
double DebtOpeningBalance(int AcctID, TDateTime BeginDate)
{
    TLsQuery query;
    double sum = 0;
    if (query.OpenSQL(SqlFormat("select sum(Amount) as S from TBStatement where AcctID=%d and TransDate<#%s#", AcctID,
                                qUtf8Printable(jetdate::formatDate(std::floor(BeginDate)))))) {
        if (query.RecordCount() > 0)
            sum = query.FieldByName("S")->AsCurrency().toDouble();
        query.Close();
    }
    return sum;
}

double CeilCents(double Value)
{
    // Going through millionths absorbs binary noise before rounding up: 12.3400000001 stays 12.34,
    // but 12.340001 becomes 12.35.
    const qint64 micro = std::llround(Value * 1e6);
    qint64 cents = micro / 10000;
    if (micro % 10000 > 0)
        ++cents;
    return double(cents) / 100.0;
}

double RoundCents2(double Value) { return std::nearbyint(Value * 100.0) / 100.0; }

TPaySchedule BuildPaySchedule(TDebtAcct &Loan, TDateTime BeginDate, TDateTime EndDate)
{
    TPaySchedule result;
    std::vector<TPayScheduleData> &rows = result.Rows;

    // Posted rows of the period, with the principal outstanding after each.
    TLsQuery query;
    if (query.OpenSQL(DebtTransListSQL(Loan.ID, BeginDate, EndDate))) {
        double balance = DebtOpeningBalance(Loan.ID, BeginDate);
        for (; !query.Eof(); query.Next()) {
            TPayScheduleData r;
            r.SortType = 0;
            r.TransType = query.FieldByName("TransType")->AsInteger();
            r.TransID = query.FieldByName("ID")->AsInteger();
            r.PayDate = std::floor(query.FieldByName("Transdate")->AsFloat());
            r.Corpus = query.FieldByName("Corpus")->AsFloat();
            r.Interest = query.FieldByName("Interest")->AsFloat();
            balance += query.FieldByName("IterBala")->AsFloat();
            // The sign is dropped, so a debt and a claim both show a positive remainder.
            r.RemainSum = std::fabs(std::round(balance * 10000) / 10000);
            rows.push_back(r);
        }
        query.Close();
    }

    // Rate changes.
    for (const TDebtRateData &rate : Loan.GetRates()) {
        TPayScheduleData r;
        r.SortType = 1;
        r.TransType = -2;
        r.PayDate = std::floor(rate.TDate);
        // The Interest field holds a fraction here, not money; PayScheduleTexts multiplies it by
        // 100, so 0.049 shows as 4.9%.
        r.Interest = rate.Rate;
        rows.push_back(r);
    }

    // Planned instalments.
    TPayList plan;
    Loan.GetRepaySchedule(plan);
    // Counted in whole ten-thousandths so that repeated subtraction gathers no floating-point
    // drift.
    qint64 remain = std::llround(std::fabs(Loan.RemainSum) * 10000);
    const QDate first = jetdate::toDate(Loan.GetNextPayDate());
    const int n = int(plan.size());
    for (int i = 0; i < n; ++i) {
        const double p = plan[size_t(i)].Principal, q = plan[size_t(i)].Interest;
        const bool last = i == n - 1;
        // The last instalment takes whatever principal is left, which brings the remainder to
        // exactly 0 despite earlier rounding.
        const double principal = last ? double(remain) / 10000 : RoundCents2(p);
        const double instalment = q == 0 ? principal : CeilCents(p + q);
        // Interest absorbs the rounding: 100.004 plus 5.003 gives principal 100.00, instalment
        // 105.01 and interest 5.01.
        const double interest = last ? CeilCents(q) : instalment - principal;
        remain -= std::llround(principal * 10000);
        result.RemainInterest += interest;
        TPayScheduleData r;
        r.SortType = 1;
        r.TransType = -1;
        // Months are added to the first date, not the previous one, so a short month does not
        // shift later dates.
        r.PayDate = Loan.AlignToPayDay(jetdate::fromDate(first.addMonths(i * Loan.PayFreq)));
        r.Corpus = principal;
        r.Interest = interest;
        r.RemainSum = double(remain) / 10000;
        rows.push_back(r);
    }

    // Posted rows come first; rate changes and instalments follow, mixed by date.
    std::stable_sort(rows.begin(), rows.end(), [](const TPayScheduleData &a, const TPayScheduleData &b) {
        if (a.SortType != b.SortType)
            return a.SortType < b.SortType;
        if (a.PayDate != b.PayDate)
            return a.PayDate < b.PayDate;
        if (a.TransID != b.TransID)
            return a.TransID < b.TransID;
        return a.TransType < b.TransType;
    });
    return result;
}

QStringList PayScheduleTexts(const TPayScheduleData &Row, int Number)
{
    const bool rate = Row.TransType == -2;
    QStringList texts;
    texts << (Number > 0 ? QString::number(Number) : QString());
    texts << jetdate::toDate(Row.PayDate).toString(QStringLiteral("yyyy-MM-dd"));
    texts << (rate || Row.TransType == 0 ? QString() : moneytext::Grouped(Row.Corpus + Row.Interest, 2));
    texts << (rate ? QStringLiteral("利率调整") : Row.TransType == 0 ? QStringLiteral("开户/调整") : moneytext::Grouped(Row.Corpus, 2));
    texts << (rate ? moneytext::Grouped(Row.Interest * 100, 4) + QLatin1Char('%') : Row.Interest == 0 ? QString() : moneytext::Grouped(Row.Interest, 2));
    texts << (rate ? QString() : moneytext::Grouped(Row.RemainSum, 2));
    return texts;
}

} // namespace registers
