/*
 * Fills two fixed sets of figures from the book: ten income and expense amounts from a report's
 * monthly averages, and seven asset and debt amounts from account balances. ImportIncExp prepares
 * a report set, lets TStatistic compute the averages and sorts them into fields by category name;
 * ImportAssets adds up account figures by kind. Results are matched to the field name lists by
 * position alone, so a list and its result must change together.
 */
#include "DiagnoseData.h"

#include "AccountFigure.h"
#include "AcctObjBalance.h"
#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "DicList.h"
#include "ErrProcess.h"
#include "JetDate.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>

namespace diagnose {

const std::array<QString, 10> IncExpFields = {
    QStringLiteral("i_Salary"), QStringLiteral("i_Bonus"),     QStringLiteral("i_Rent"),
    QStringLiteral("i_Invest"), QStringLiteral("i_Other"),     QStringLiteral("o_Food"),
    QStringLiteral("o_Life"),   QStringLiteral("o_Repayment"), QStringLiteral("o_Insurance"),
    QStringLiteral("o_Other")};
const std::array<QString, 7> AssetFields = {QStringLiteral("a_Cash"),  QStringLiteral("a_Saving"),
                                            QStringLiteral("a_PublicDebt"), QStringLiteral("a_Stock"),
                                            QStringLiteral("a_Fund"),  QStringLiteral("a_Other"),
                                            QStringLiteral("d_Debt")};

std::array<double, 10> IncExpAmounts(const std::vector<TMonthIncExpEntry> &Averages)
{
    enum { Salary, Bonus, Rent, Invest, OtherIn, Food, Life, Repayment, Insurance, OtherOut };
    std::array<qint64, 10> cents{};
    qint64 expenses = 0; // the ordinary categories' expenses, of which living costs are the part not food
    for (const TMonthIncExpEntry &e : Averages) {
        // Summing unsigned integer cents lets an expense count by its size and keeps rounding
        // errors out until the final division by 100.
        const qint64 amount = std::llabs(qint64(e.Value));
        const QString n = e.Name.trimmed();
        // Lines of one name (two categories of that name, or one per person) are added up.
        if (e.CType == 1) {
            // Names must match exactly after trimming; income under any other name lands in
            // OtherIn.
            if (n == QStringLiteral("工资") || n == QStringLiteral("薪水"))
                cents[Salary] += amount;
            else if (n == QStringLiteral("奖金"))
                cents[Bonus] += amount;
            else if (n == QStringLiteral("房屋租金") || n == QStringLiteral("租金"))
                cents[Rent] += amount;
            else if (n == QStringLiteral("投资收益"))
                cents[Invest] += amount;
            else
                cents[OtherIn] += amount;
            continue;
        }
        if (e.ParentID >= 100)
            expenses += amount;
        // A line with a ParentID of 100 or more that matches no name here is not lost: it is
        // already in expenses and reaches Life by the subtraction.
        if (n == QStringLiteral("食物"))
            cents[Food] += amount;
        else if (n == QStringLiteral("还款") || n == QStringLiteral("付款") || n == QStringLiteral("分期付款"))
            cents[Repayment] += amount;
        else if (n == QStringLiteral("保险支出"))
            cents[Insurance] += amount;
        else if (e.ParentID < 100)
            cents[OtherOut] += amount;
        // Recomputed after each expense line, so the last pass leaves the final value. Food of
        // 80000 cents and another 50000, both with ParentID 100 or more, make expenses 130000 and
        // Life 50000, returned as 500.0.
        cents[Life] = expenses - cents[Food];
    }
    std::array<double, 10> out{};
    for (int i = 0; i < 10; ++i)
        out[i] = double(cents[i]) / 100.0;
    return out;
}

void PrepareReportSet(TReportSet &Set, const QString &BookFile)
{
    Set.SetBook(BookFile);
    Set.Section = QStringLiteral("TRptMonthIncExpfm");
    Set.ShowObjRange = true;
    Set.ShowPersonRange = true;
    Set.EnabledGroupByPerson = true;
    Set.EnabledListDetail = false;
    Set.EnabledListChild = true;
    Set.ListChild = true;
    Set.AcctSetString.clear();
    Set.AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    Set.AcctTypeSet = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 10);
    Set.CategorySetStr.clear();
    Set.DateSectIndex = 1;
    Set.ReportIndex = 19;
    // Loading comes last so that saved settings override the defaults above; without a book name
    // or settings file the defaults stand.
    try {
        if (!BookFile.isEmpty() && QFileInfo::exists(Set.GetIniFile()->FileName))
            Set.LoadFromIni();
    } catch (const std::exception &) {
        // A damaged section leaves the defaults and what was read before it.
    }
}

std::array<double, 10> ImportIncExp(const QString &BookFile)
{
    TReportSet set;
    PrepareReportSet(set, BookFile);
    // Set after PrepareReportSet, whose loaded settings could otherwise replace these values.
    set.ListChild = false;
    set.DateSectIndex = 10;
    const QDate today = jetdate::toDate(jetdate::today());
    // Covers twelve full months plus the current one so far: on 17 May the range opens on 1 May of
    // last year. Using day 1 also keeps the date valid when today is 29 February.
    set.SetBeginDate(jetdate::fromDate(QDate(today.year() - 1, today.month(), 1)));
    set.SetEndDate(jetdate::today());
    std::vector<TMonthIncExpEntry> averages;
    TStatistic statistic;
    statistic.GetMonthIncExp(averages, set);
    return IncExpAmounts(averages);
}

std::array<double, 7> ImportAssets()
{
    std::array<double, 16> kinds{};
    double claims = 0;
    // Without the balance object or a connection all seven amounts are 0.
    if (!AcctObjBalance || !CurrentConnection)
        return {};
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    TDicList accounts;
    if (accounts.OpenAcctList(QString(), 0, TKindSet(), QString(), true, nullptr, false, false, false)) {
        for (accounts.Query->First(); !accounts.Query->Eof(); accounts.Query->Next()) {
            const int id = accounts.Query->FieldByName(u"ID")->AsInteger();
            const int kind = accounts.Query->FieldByName(u"AcctType")->AsInteger();
            // The bounds protect the index into kinds; accounts with HideFlag set are left out.
            if (kind < 1 || kind > 15 || accounts.Query->FieldByName(u"HideFlag")->AsInteger() != 0)
                continue;
            // The account's figure as the balance sheet prints it.
            const double value = AccountFigureIn(id, AcctObjBalance->GetAcctBalance(id, true), base).toDouble();
            // Kinds 3 and 6 split by sign: +500 goes to claims and ends in a_Other, -2000 stays in
            // kinds and ends in d_Debt as 2000.
            if ((kind == 3 || kind == 6) && value > 0)
                claims += value;
            else
                kinds[kind] += value;
        }
        accounts.Query->Close();
    }
    const auto sum = [&](std::initializer_list<int> Kinds) {
        double s = 0;
        for (int k : Kinds)
            s += kinds[k];
        return s;
    };
    // The absolute value is taken after adding, so accounts within one field net out first: 300
    // and -100 give 200.
    return {std::fabs(sum({1, 2})), std::fabs(sum({5})),  std::fabs(sum({9})), std::fabs(sum({8})),
            std::fabs(sum({10})),   std::fabs(sum({4, 7, 11, 12, 13, 14, 15}) + claims), std::fabs(sum({3, 6}))};
}

QString FieldText(double Amount)
{
    // 1234.5 becomes 123450 cents, then "1234" and ".50", whose last zero is cut; 0.05 keeps its
    // "05". The sign is dropped, and a whole amount such as 100 skips the branch and keeps its
    // zeros.
    const qint64 cents = std::llround(std::fabs(Amount) * 100.0);
    QString text = QString::number(cents / 100);
    const int rest = int(cents % 100);
    if (rest != 0) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

} // namespace diagnose
