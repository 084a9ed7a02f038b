/*
 * Loads the journal's rows for a period and works out the figures shown and searched.
 * OpenWasteBook runs the text from WasteBookSQL, copies each record into a row and has
 * CalcInflowOutflow turn its two stored sums into an inflow or an outflow. The totals and the
 * search then work on those loaded rows without going back to the database. Amounts stay 64-bit
 * integers; doubles come in just for the rate and for a typed number.
 */
#include "WasteBookRows.h"

#include "AccountFigure.h"
#include "Book.h"
#include "BusiSetting.h"
#include "DBAccess.h"
#include "JetDataSet.h"
#include "JetField.h"
#include "PriceMemory.h"
#include "MoneyText.h"


#include <cmath>

namespace registers {

// Cacct tells CalcInflowOutflow which sum to read. For kinds below 11 it is 1 without a second
// account, 2 with just a second one and 0 with both; from 11 on it is 2 when Sum2 is set and
// nonzero, else 0. The left joins keep rows lacking a category, person or currency, whereas the
// account is matched in the where clause, so a hidden account drops its rows.
QString WasteBookSQL(TDateTime Begin, TDateTime End)
{
    return QStringLiteral(
               "SELECT g.ID1,e.*,p.name as Person,c.ChineseName as CurrName,IIf(e.transtype In (1,2),g.cname,e.transname) "
               "AS CategoryName FROM (((select a.ID,a.ID as TransId,f.currtype,f.name,iif(a.AcctNo1<>0,a.AcctNo1,a.AcctNo2) as "
               "XX,AcctNO1,AcctNO2,a.Description,TransType,PersonID,FIID,Tdate as TransDate,CategoryID,AssetID1,AssetID2,Sum1,"
               "Sum2,iif((TransType<11),iif((AcctNo2=0)or(AcctNo2 is null),1,iif((AcctNo1=0)or(AcctNo1 is null),2,0)),iif(("
               "Sum2=0)or(Sum2 is null),0,2)) as Cacct,b.Name as TransName FROM TBTransaction AS a, TBTransType as b,tbStdacct "
               "AS f WHERE a.transtype in(1,2,3,4,5,6,7,8,9,10,13,14,15,17,18,19,22,23,24,25,26,29,30,31,32,33,34,35,36,37,38,"
               "39,40,42,43,46,47,48,52,55,56,57,58,59,60,61,62,63,64,66,67,68) and a.TDate>=#%1# and a.TDate<=#%2# and "
               "f.HideFlag=0 and f.writeoff=0 and a.TransType=b.ID and iif(a.AcctNo1<>0,a.AcctNo1=f.ID,a.AcctNo2=f.ID)) e LEFT "
               "JOIN TBCategory AS g ON e.CategoryID=g.ID) LEFT JOIN TbPerson AS p ON e.personid=p.ID) LEFT JOIN TBCurrency AS "
               "c ON e.Currtype=c.ID ORDER BY e.transdate,e.id")
        .arg(jetdate::formatDate(std::floor(Begin)), jetdate::formatDate(std::floor(End)));
}

void CalcInflowOutflow(TWasteBookRow &Row)
{
    // Both are cleared first, and the branches below then set exactly one, even for a zero amount,
    // which becomes Exp 0. For an ordinary kind, Cacct 2 with Sum2 -500000 gives Exp 500000, and
    // Cacct 0 with Sum1 300000 gives Exp 300000, because a transfer's sign is ignored.
    Row.Inc.reset();
    Row.Exp.reset();
    qint64 a = 0;
    if (Row.TransType == 9)
        a = Row.Sum1 + Row.Sum2;
    else
        a = Row.Cacct == 2 ? Row.Sum2 : Row.Sum1;
    // Tested ahead of the sign rules, so this kind puts its amount in Inc as it stands, even when
    // zero or negative.
    if (Row.TransType == 57)
        Row.Inc = a;
    else if (Row.Cacct > 0 && a != 0) {
        if (a > 0)
            Row.Inc = a;
        else
            Row.Exp = -a;
    } else
        Row.Exp = a < 0 ? -a : a;
}

bool OpenWasteBook(TBaseQuery &Query, TDateTime Begin, TDateTime End, QVector<TWasteBookRow> &Rows)
{
    Rows.clear();
    if (!Query.OpenSQL(WasteBookSQL(Begin, End), jet::FetchMode::ForwardOnly))
        return false;
    // Fields looked up once; the loop reads by pointer.
    auto f = [&Query](const char *Name) { return Query.FieldByName(QLatin1String(Name)); };
    jet::Field *id = f("TransId"), *id1 = f("ID1"), *xx = f("XX"), *a1 = f("AcctNO1"), *a2 = f("AcctNO2"),
               *kind = f("TransType"), *person = f("PersonID"), *cat = f("CategoryID"), *curr = f("currtype"),
               *cacct = f("Cacct"), *date = f("TransDate"), *name = f("name"), *catName = f("CategoryName"),
               *currName = f("CurrName"), *personName = f("Person"), *desc = f("Description"), *s1 = f("Sum1"),
               *s2 = f("Sum2");
    while (!Query.Eof()) {
        TWasteBookRow r;
        r.TransId = id->AsInteger();
        r.ID1 = id1->AsInteger();
        r.XX = xx->AsInteger();
        r.AcctNo1 = a1->AsInteger();
        r.AcctNo2 = a2->AsInteger();
        r.TransType = kind->AsInteger();
        r.PersonID = person->AsInteger();
        r.CategoryID = cat->AsInteger();
        r.CurrType = curr->AsInteger();
        r.Cacct = cacct->AsInteger();
        r.TransDate = date->AsDateTime();
        r.Name = name->AsString();
        r.CategoryName = catName->AsString();
        r.CurrName = currName->AsString();
        r.Person = personName->AsString();
        r.Description = desc->AsString();
        r.Sum1 = s1->AsCurrency().raw;
        r.Sum2 = s2->AsCurrency().raw;
        // Needs the kind, Cacct and both sums already read, and must precede the move, after which
        // r can no longer be relied on.
        CalcInflowOutflow(r);
        Rows.append(std::move(r));
        Query.Next();
    }
    Query.Close();
    return true;
}

// Halves round away from zero: rate 0.5 turns 3 into 2 and -3 into -2. The amount passes through a
// double, which holds integers exactly up to 2^53.
qint64 ToBaseCurrency(double Rate, qint64 Amount) { return std::llround(Rate * static_cast<double>(Amount)); }

TRateSource BookRateSource()
{
    // The base currency is captured once, while PriceMemory is looked up at each call. After a
    // change of base currency the caller needs a new source.
    const int base = TheBusiSetting ? TheBusiSetting->GetBaseCurrency() : 1;
    return [base](int CurrType) { return PriceMemory ? PriceMemory->GetRate(CurrType, base) : 1.0; };
}

qint64 TWasteBookTotals::Diff() const
{
    // Inc 10050 and Exp 5049 print as 1.01 and 0.50, so the result is 5100, or 0.51. Subtracting
    // first would give 5001, which prints as 0.50 and contradicts the two figures beside it.
    return (CentsHalfAway(Currency::fromRaw(Inc)) - CentsHalfAway(Currency::fromRaw(Exp))).raw;
}

TWasteBookTotals CalcWasteBookTotals(const QVector<const TWasteBookRow *> &Rows, const TRateSource &Rate)
{
    TWasteBookTotals t;
    for (const TWasteBookRow *r : Rows) {
        if (r->AcctNo2 > 0)
            continue;
        // Rates are taken per row, as the rows may differ in currency; an empty Rate counts them
        // all one to one.
        const double rate = Rate ? Rate(r->CurrType) : 1.0;
        t.Inc += ToBaseCurrency(rate, r->Inc.value_or(0));
        t.Exp += ToBaseCurrency(rate, r->Exp.value_or(0));
    }
    return t;
}

bool WasteBookRowPasses(const TWasteBookRow &Row, const TWasteBookSearch &Search)
{
    const qint64 m = Row.Amount();
    const QString k = Search.Keyword.trimmed();
    if (!k.isEmpty()) {
        bool hit = false;
        for (const QString &text : {jetdate::formatDate(Row.TransDate), Row.Name, Row.CategoryName, Row.CurrName, Row.Person,
                                    Row.Description})
            if (text.contains(k, Qt::CaseInsensitive)) {
                hit = true;
                break;
            }
        if (!hit) {
            bool number = false;
            const double v = k.toDouble(&number);
            if (!number || std::llround(v * 10000) != m)
                return false;
        }
    }
    if (Search.AcctId > 0 && Row.XX != Search.AcctId)
        return false;
    if (Search.PersonId > 0 && Row.PersonID != Search.PersonId)
        return false;
    if (Search.CategoryKey >= 0) {
        // One key serves two number ranges. Key 7 asks for kind 7; key 215 asks for category 215
        // and, with IncludeChild, also for rows whose category has 215 as its parent.
        if (Search.CategoryKey < 100) {
            if (Row.TransType != Search.CategoryKey)
                return false;
        } else if (Row.CategoryID != Search.CategoryKey && !(Search.IncludeChild && Row.ID1 == Search.CategoryKey))
            return false;
    }
    // Both bounds are inclusive, and being optional they let 0 count as a real bound.
    if (Search.AtLeast && m < *Search.AtLeast)
        return false;
    if (Search.AtMost && m > *Search.AtMost)
        return false;
    return true;
}

QString WasteBookMoneyText(qint64 Amount)
{
    return moneytext::Grouped(Currency::fromRaw(Amount));
}

} // namespace registers
