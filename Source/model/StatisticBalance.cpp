// The balance, holding and dealing-line queries of TStatistic: each prepares the filters from the
// caller's report set and fills one fixed SQL text with them.
#include "Statistic.h"

#include "StatisticFormat.h"

namespace {

using statisticfmt::fillArgs;
using statisticfmt::sqlDate;

// The lines are summed once per account and object, and the names are joined to those sums
// afterwards. The chosen accounts come first and their lines are read from the account and date
// index, which holds every column the sum needs: "+0" on f.ID and a.TransID keeps the plan from
// walking the whole statement instead. A line counts only with its transaction (whose kind tells a
// given-up right's line). The order is that of the grouping the rows were once made by. The last
// place holder may limit the lines to objects of one kind before they are summed.
const char HoldingSQL[] =
    "SELECT h.AcctID,h.TransObjectID,c.ObjectTypeID as ObjType,b.AcctType as AType,b.Owner as PersonID,h.ASum,"
    "iif(IsNull(d.AsSave),false,not(d.AsSave)) as Zero,iif((not zero) or isnull(zero),h.ASum,0) as Quant,b.CurrType as "
    "LocalCurr FROM (((SELECT a.AcctID,a.TransObjectID,Sum(iif((t.TransType=65 and a.CategoryID=23) or (a.CategoryID=71 "
    "or a.CategoryID=76), 0, a.Amount)) AS ASum FROM (TBStdAcct AS f INNER JOIN TBStatement AS a ON a.AcctID=f.ID+0) "
    "INNER JOIN TBTransaction AS t ON t.ID=a.TransID+0 WHERE a.TransDate<=#%s# and f.Id %s in (%s)  and f.hideflag=0  and "
    "f.AcctType %s in (%s) and a.TransObjectID %s in (%s) %s GROUP BY a.AcctID,a.TransObjectID) AS h INNER JOIN TBStdAcct AS "
    "b ON b.ID=h.AcctID) LEFT JOIN TBStdTransObject AS c ON c.TransObjID=h.TransObjectID) LEFT JOIN TBInsure AS d ON "
    "d.AcctID=h.AcctID ORDER BY b.AcctType,iif(IsNull(d.AsSave),false,not(d.AsSave)),b.Owner,h.AcctID,c.ObjectTypeID,"
    "b.CurrType,h.TransObjectID";

const char AssetAcctSQL[] =
    "SELECT a.AcctID,b.AcctType as AType,b.Owner as PersonID,b.CurrType as LocalCurr FROM (Tbstatement AS a inner join "
    "TBStdAcct as b on a.AcctID=b.ID) left join TBInsure as d on  d.AcctID=a.AcctID WHERE  a.TransDate<=#%s#   and b.Id "
    "%s in (%s)   and b.hideflag=0  and b.AcctType %s in (%s) and a.TransObjectID %s in (%s)   and (IsNull(d.AsSave) or "
    "d.AsSave=true) and b.Owner %s in (%s) GROUP BY a.AcctID, b.AcctType, b.Owner, b.CurrType";

const char PeriodBalanceSQL[] =
    "Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as "
    "PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name "
    "from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on "
    "f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and "
    "b.transdate>=#%s# and b.transdate<=#%s# and a.PersonID %s in (%s) Group By f.AcctType,f.ID,f.Name,f.CurrType,"
    "a.PersonId,b.TransObjectID";

const char BalanceSQL[] =
    "Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as "
    "PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name "
    "from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on "
    "f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and "
    "b.transdate<=#%s# and a.PersonID %s in (%s) Group By f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID";

const char AssetBalanceSQL[] =
    "Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,iif(f.AcctType=6,a.PersonID,0) as "
    "PersonID,b.TransObjectID,Sum(b.Amount) as Bala,sum(b.Cost) as HoldCost FROM((select id,AcctType,CurrType ,Name "
    "from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType %s in (%s)) as f left join TBStatement AS b on "
    "f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s) and "
    "b.transdate<=#%s# and a.PersonID %s in (%s) and (a.TransType<>65 or b.TransObjectID<>f.CurrType)  Group By "
    "f.AcctType,f.ID,f.Name,f.CurrType,a.PersonId,b.TransObjectID";

const char SecuCashBalanceSQL[] =
    "Select f.Id as AcctId, f.Name as AcctName,f.AcctType,f.CurrType as LocalCurr,b.TransObjectID,Sum(b.Amount) as Bala "
    "FROM((select id,AcctType,CurrType ,Name from TBStdAcct where Id %s in (%s) and hideflag=0 and AcctType in (8,10)) "
    "as f left join TBStatement AS b on f.id=b.acctid) left join TBTransaction AS a on a.id=b.TransID WHERE  "
    "b.TransObjectID in (select TransObjID from TBStdTransObject where ObjectTypeID=1) and b.transdate<=#%s# and "
    "a.PersonID %s in (%s) and (a.TransType<>65 or b.TransObjectID<>f.CurrType)  Group By f.AcctType,f.ID,f.Name,"
    "f.CurrType,a.PersonId,b.TransObjectID";

// AcctId is qualified by k outside the derived table, since TBInsure e has an AcctId column too.
const char MonthBalanceSQL[] =
    "select  k.AcctId,  AcctName,  AcctType,  LocalCurr,  PersonID,  TransObjectID,  sum(k.Amount) as Bala,  "
    "g.ObjectTypeID, TransMonth  from  ((  SELECT f.Id AS AcctId,   f.Name AS AcctName,  f.AcctType,      f.CurrType AS "
    "LocalCurr,  iif(f.AcctType = 6, a.PersonID, 0) AS PersonID,  b.TransObjectID,  iif(a.transtype=65 and "
    "b.categoryid=23, 0, b.Amount) as Amount,   (Year(b.transdate) * 100 + month(b.transdate)) AS TransMonth  FROM (  ( "
    " SELECT id, AcctType, CurrType, Name  FROM TBStdAcct  WHERE Id %s IN (%s)  AND hideflag=0  AND AcctType %s IN (%s) "
    " ) AS f LEFT JOIN TBStatement AS b ON f.id = b.acctid ) LEFT JOIN   TBTransaction AS a ON a.id = b.TransID   WHERE "
    "b.TransObjectID %s IN (%s)  AND b.transdate >= #%s#  AND b.transdate <= #%s#  AND a.PersonID %s IN (%s)  ) as k "
    "left join TBStdTransObject as g on g.TransObjID=k.TransObjectID)  left join TbInsure as e on k.acctid=e.acctid "
    "where IsNull(e.AsSave) or e.AsSave=true  GROUP BY AcctType, k.AcctId, AcctName, LocalCurr, PersonId,ObjectTypeID, "
    "TransObjectID, TransMonth     order by TransMonth, AcctType, k.AcctId, AcctName, LocalCurr, PersonId, "
    "TransObjectID ";

// The fee lines are found through their transaction: "+0" keeps the account index, which would have
// the database read every counter-line of the book for each line listed, out of the plan.
const char DebtTransSQL[] =
    "SELECT e.id, e.transtype,iif(e.AType=6, e.personid,0) as PersonID, e.TransDate, e.acctid,e.transobjectid, e.quant, "
    "e.fundid, c.fee,e.AType,e.Description,t.name AS TransName,e.CurrType as LocalCurr FROM((SELECT a.ID, a.Description,"
    "a.TransType,f.AcctType as AType,f.CurrType,a.PersonID, b.TransDate, b.acctid, b.transobjectid, b.amount AS quant,"
    "iif(a.AcctNo1=b.acctid,a.AcctNo2,a.AcctNo1)  AS fundid FROM((select id,AcctType,CurrType from TBStdAcct where Id "
    "%s in (%s)  and hideflag=0  and AcctType %s in (%s)) as f left join TBStatement AS b on f.id=b.acctid) left join  "
    "TBTransaction AS a on a.id=b.TransID WHERE  b.TransObjectID %s in (%s)  and b.transdate>=#%s#  and "
    "b.transdate<=#%s# and a.PersonID %s in (%s) ) AS e LEFT JOIN (select transid,amount as fee from tbstatement where "
    "(acctid+0=-1) and (categoryid in (3,4,52,53))) AS c ON e.id=c.transid) left join TBTransType as t on "
    "t.ID=e.TransType";

// The money movements of a period summed per account, currency, day and transaction: the account's and
// the transaction's columns follow from those keys.
const char AcctCapitalDetailSQL[] =
    "select a.AcctID,a.TransObjectID,a.TransID,a.TransDate,Sum(a.Amount) as Amount,e.categoryID,e.Description,"
    "iif(e.AcctNo2<>AcctId,e.AcctNo2,iif(e.AcctNo1<>AcctID,e.AcctNo1,0))as CAcct,e.transType,e.TransName,c.CurrType as "
    "AcctCurrType,c.AcctType,c.AcctTypeName from(((select TBStdAcct.*,TBAcctType.Name as AcctTypeName from TBStdAcct "
    "left join TBAcctType on TBAcctType.ID=TBStdAcct.AcctType where TBStdAcct.ID %s in (%s)  and TBStdAcct.hideflag=0  "
    "and TBStdAcct.AcctType in (%d,%d,%d,%d,%d,%d,%d,%d) and TBStdAcct.Cacct=0) as c left join TBStatement as a on "
    "a.AcctID+0=c.Id) Left join TBStdTransObject as d on d.TransObjID=a.TransObjectId+0) left join (select TBTransaction.*,"
    "TBTransType.Name as TransName from TBTransaction left join TBTransType on TBTransType.ID=TBTransaction.TransType "
    "where TBTransaction.TransType not in (60,61,66,67) ) as e on e.Id=a.TransID where a.Transdate>=#%s# and "
    "a.Transdate<=#%s# and d.ObjectTypeid=%d and d.TransObjID %s in (%s) and e.personId %s in (%s) %s Group By "
    "a.AcctID,a.TransObjectID, a.TransDate,a.TransID";

// The goods accounts first, each account's lines of the period read from its account and date index
// (the date range sits in the join, so that the accounts lead), then the line's object, transaction,
// kind of transaction and goods unit by their keys. The lines are summed per account, object, day,
// transaction and unit: the account's, object's and transaction's columns follow from their keys.
const char PracChangeDetailSQL[] =
    " SELECT a.AcctID,a.TransObjectID,a.TransID,a.TransDate,Sum(a.Amount) AS Amount, e.categoryID,"
    "TBPracObj.MessureObjID, iif(e.AcctNo2<>a.AcctId,e.AcctNo2,iif(e.AcctNo1<>a.AcctID,e.AcctNo1,0)) AS CAcct, "
    "e.transType,t.Name as TransName,c.Name as AcctName,d.ObjName,c.CurrType AS AcctCurrType, c.AcctType,"
    "k.Name as AcctTypeName,e.Sum2 as CurrSum FROM (((((TBStdAcct AS c LEFT JOIN TBAcctType AS k ON "
    "k.ID=c.AcctType) LEFT JOIN TBStatement AS a ON (a.AcctID=c.ID and a.Transdate>=#%s# and a.Transdate<=#%s#)) "
    "LEFT JOIN TBStdTransObject AS d ON d.TransObjID=a.TransObjectId) LEFT JOIN TBTransaction AS e ON "
    "e.Id=a.TransID) LEFT JOIN TBTransType AS t ON t.ID=e.TransType) Left join TBPracObj on "
    "TBPracObj.TransObjID=a.TransObjectID WHERE c.ID %s in (%s) and c.hideflag=0 and c.AcctType in (%d) and "
    "d.ObjectTypeid=%d and d.TransObjID %s in (%s) GROUP BY a.AcctID,a.TransObjectID,a.TransDate,a.TransID,"
    "TBPracObj.MessureObjID";

const char ExchangeDetailSQL[] =
    " SELECT  c.ID as AcctId,c.Name as AcctName, a.*,  iif(AcctNo1=AcctID and Sum1<0,AssetID1,iif(AcctNo2=AcctID and "
    "Sum2<0,AssetID2,Null)) as OutCurrID, iif(AcctNo1=AcctID and Sum1>0,AssetID1,iif(AcctNo2=AcctID and Sum2>0,AssetID2,"
    "Null)) as InCurrId, iif(AcctNo1=AcctID and Sum1<0,abs(Sum1),iif(AcctNo2=AcctID and Sum2<0,abs(Sum2),Null)) as "
    "OutSum, iif(AcctNo1=AcctID and Sum1>0,abs(Sum1),iif(AcctNo2=AcctID and Sum2>0,abs(Sum2),Null)) as InSum, "
    "iif(AcctNo1=AcctID and AcctNo2<>AcctID,AcctNo2,iif(AcctNo2=AcctID and AcctNo1<>AcctID,AcctNo1,0)) AS CAcct, b.Name "
    "as TransName FROM TBStdAcct as c ,TBTransaction AS a,TBTransType as b WHERE c.AcctType=%d and (c.Id %s in (%s)) "
    "and a.personID %s in (%s)  and c.hideflag=0  and (a.AcctNo1=c.Id or (a.AcctNo2=c.ID and a.AcctNo2<>a.AcctNo1)) and "
    "a.TransType=b.ID and ((a.AssetID1 %s in (%s)) or (a.AssetID1=0)) and ((a.AssetID2 %s in (%s)) or (a.AssetID2=0)) "
    "and a.TDate>=#%s# and a.TDate<=#%s# ";

// The dealing lines. Only two kinds of line can make a row: a line of one of the dealing accounts
// (a sub-select of account IDs), read from its account and date index, and a line of another
// account (the cash side) in a transaction whose first account is a dealing account, read through
// the transaction's key from those accounts' transactions of the period (their account and date
// index, which tells the account and day without the row; a deal's lines carry its date). A line
// of another account that is not in a deal makes no row: its own account is no dealing account.
// The two sets share no line, so one pass over the lines reads each set by its index ("or") and
// nothing is copied aside; every other account's lines are never read. The lines are summed
// per deal, dealing account, object, currency and day, the deal first so that the sort compares
// little; the deal's own columns are joined to the sums afterwards, once per row. Every summed
// line has its deal (its person is tested), so that join is written "left": the sums are then
// handed over as they are made instead of being stored aside first.
const char InvestDetailSQL[] =
    "SELECT g.AcctId,g.TransObjectID,g.TransID,g.TransDate,g.AMT,g.DCost,e.categoryID,iif(((TransType >= 11 and "
    "TransType <= 32)or(TransType >= 60 and TransType <= "
    "68)),iif(e.AcctNo2<>e.AcctNo1,e.AcctNo2,0),iif(e.AcctNo2<>g.AcctId,e.AcctNo2,iif(e.AcctNo1<>g.AcctId,e.AcctNo1,0"
    "))) AS CAcct,e.transType,t.Name as "
    "TransName,g.MessureID,e.Price,e.Description,e.PersonID,iif(TransType=64,0,e.Commission) as "
    "Commission,e.TotalFee,iif(((TransType >= 11 and TransType <= 32)or(TransType >= 60 and TransType <= "
    "65)or(TransType=69)),iif(TransType=64,e.Commission*e.Sum1,e.Sum1),0) as Quantity FROM ((SELECT "
    "iif(((d.TransType >= 11 and d.TransType <= 32)or(d.TransType >= 60 and d.TransType <= 68)),d.AcctNo1,a.AcctID) "
    "as AcctId,iif(((d.TransType >= 11 and d.TransType <= 32)or(d.TransType >= 60 and d.TransType <= "
    "68)),d.AssetID1,a.TransObjectID) as "
    "TransObjectID,a.TransID,a.TransDate,Sum(iif(a.TransObjectID=c.CurrType,iif((((d.TransType=60 or "
    "d.TransType=61)or(d.TransType >= 66 and d.TransType <= 68)) and a.CategoryID<>71 and "
    "a.CategoryID<>76),0,iif(d.TransType=65 and a.CategoryID=23,0,iif(d.TransType=60 or d.TransType=61 or "
    "d.TransType=66 or d.TransType=67,-a.Amount,a.Amount))),0)) AS AMT,Sum(a.Cost) as DCost,c.CurrType AS MessureID "
    "FROM (TBStatement AS a INNER JOIN TBStdAcct AS c ON c.ID=a.AcctID) LEFT JOIN TBTransaction AS d ON "
    "d.Id=a.TransID WHERE a.TransDate>=#%s# and a.TransDate<=#%s# and (a.AcctID in (%s) or (a.TransID in (SELECT "
    "s.ID FROM TBTransaction AS s WHERE s.AcctNo1 in (%s) and s.TDate>=#%s# and s.TDate<=#%s#) and not (a.AcctID in "
    "(%s)))) and c.ID %s in (%s) and c.hideflag=0 and c.AcctType<>11 and iif(c.AcctType Not in (%d),((d.TransType >= "
    "11 and d.TransType <= 32)or(d.TransType >= 60 and d.TransType <= 68)), not isnull(d.TransType)) %s and "
    "d.personID %s in (%s) GROUP BY a.TransID,iif(((d.TransType >= 11 and d.TransType <= 32)or(d.TransType >= 60 and "
    "d.TransType <= 68)),d.AcctNo1,a.AcctID),iif(((d.TransType >= 11 and d.TransType <= 32)or(d.TransType >= 60 and "
    "d.TransType <= 68)),d.AssetID1,a.TransObjectID),c.CurrType,a.TransDate) AS g LEFT JOIN TBTransaction AS e ON "
    "e.Id=g.TransID) LEFT JOIN TBTransType AS t ON t.ID=e.TransType WHERE g.TransObjectID %s in (%s) and g.AcctId in "
    "(%s)";

// One integer as text, or "NULL" (which keeps no row) for anything else: the filter comes from the
// report settings file and goes into the SQL as it stands.
QString singleInteger(const QString &Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    return ok ? QString::number(value) : QStringLiteral("NULL");
}

} // namespace

void TStatistic::GetHoldingOfTypeSQL(TReportSet &Set, QString &SQL, int ObjectType)
{
    PrepareFilters(Set);
    const QString ofType =
        ObjectType > 0
            ? QStringLiteral("and a.TransObjectID in (select TransObjID from TBStdTransObject where ObjectTypeID=%1)")
                  .arg(ObjectType)
            : QString();
    SQL = fillArgs(HoldingSQL, {sqlDate(Set.GetEndDate()), AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, ofType});
    LastSQL = SQL;
}

void TStatistic::GetAssetAcctSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(AssetAcctSQL, {sqlDate(Set.GetEndDate()), AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList,
                                  PersonNot, PersonList});
    LastSQL = SQL;
}

void TStatistic::GetPeriodBalanceSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(PeriodBalanceSQL, {AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, sqlDate(Set.GetBeginDate()),
                                      sqlDate(Set.GetEndDate()), PersonNot, PersonList});
}

void TStatistic::GetBalanceSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(BalanceSQL, {AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, sqlDate(Set.GetEndDate()),
                                PersonNot, PersonList});
}

void TStatistic::GetAssetBalanceSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(AssetBalanceSQL, {AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, sqlDate(Set.GetEndDate()),
                                     PersonNot, PersonList});
}

void TStatistic::GetSecuCashBalanceSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(SecuCashBalanceSQL, {AcctNot, AcctList, sqlDate(Set.GetEndDate()), PersonNot, PersonList});
}

void TStatistic::GetMonthBalanceSQL(TReportSet &Set, QString &SQL, TDateTime BeginDate)
{
    PrepareFilters(Set);
    SQL = fillArgs(MonthBalanceSQL, {AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, sqlDate(BeginDate),
                                     sqlDate(Set.GetEndDate()), PersonNot, PersonList});
}

void TStatistic::GetDebtTransSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(DebtTransSQL, {AcctNot, AcctList, KindNot, KindList, ObjNot, ObjList, sqlDate(Set.GetBeginDate()),
                                  sqlDate(Set.GetEndDate()), PersonNot, PersonList});
}

void TStatistic::GetAcctCapitalDetailSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    // A chosen category list keeps only incomes and expenses of those categories.
    const bool chosen = !CateList.isEmpty() && CateList != QLatin1String("-1") && CateList != QLatin1String("0");
    const QString cateClause = (chosen ? QStringLiteral("and e.TransType in (1,2) and a.categoryID %1 in (%2)")
                                       : QStringLiteral("and a.categoryID %1 in (%2)"))
                                   .arg(CateNot, CateList);
    QStringList args{AcctNot, AcctList};
    for (int kind : {1, 2, 3, 4, 8, 9, 10, 12})
        args << QString::number(kind);
    args << sqlDate(Set.GetBeginDate()) << sqlDate(Set.GetEndDate()) << QStringLiteral("1") << ObjNot << ObjList
         << PersonNot << PersonList << cateClause;
    SQL = fillArgs(AcctCapitalDetailSQL, args);
}

void TStatistic::GetPracChangeDetailSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(PracChangeDetailSQL, {sqlDate(Set.GetBeginDate()), sqlDate(Set.GetEndDate()), AcctNot, AcctList,
                                         QStringLiteral("11"), QStringLiteral("2"), ObjNot, ObjList});
}

void TStatistic::GetExchangeDetailSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    SQL = fillArgs(ExchangeDetailSQL, {QStringLiteral("12"), AcctNot, AcctList, PersonNot, PersonList, ObjNot, ObjList,
                                       ObjNot, ObjList, sqlDate(Set.GetBeginDate()), sqlDate(Set.GetEndDate())});
}

void TStatistic::GetInvestDetailSQL(TReportSet &Set, QString &SQL)
{
    PrepareFilters(Set);
    const int kind = Set.InvestKind == 4 ? 10 : Set.InvestKind == 5 ? 9 : 8;
    const bool filtered = !SecuTypeFilter.isEmpty();
    const QString filter = singleInteger(SecuTypeFilter);
    const QString extra = kind != 8 && filtered ? QStringLiteral(" and c.CurrType=") + filter : QString();
    // The dealing accounts: the rows kept are of these accounts, so only their lines and the cash
    // lines of their deals are read.
    const QString dealing =
        kind == 8 && filtered
            ? QStringLiteral("select AcctID from TbSecurityAcct where  SecuAcctType=%1 and AcctID is not null").arg(filter)
            : QStringLiteral("select ID from TbstdAcct where  AcctType=%1").arg(kind);
    const QString begin = sqlDate(Set.GetBeginDate()), end = sqlDate(Set.GetEndDate());
    SQL = fillArgs(InvestDetailSQL, {begin, end, dealing, dealing, begin, end, dealing, AcctNot, AcctList,
                                     QString::number(kind), extra, PersonNot, PersonList, ObjNot, ObjList, dealing});
}
