#include "TranslList.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The texts of the lists. Place holders: %d for IDs, %s for a date written "yyyy-MM-dd" between #.
//
// Cash: Iterbala is Inc - Exp, so that a transfer between two sides of the same account (both
// account numbers this one) nets to 0 instead of counting only the money that came in.
// The account's rows are read as two sides, each off the index that leads with its account column
// and then the date ((AcctNo1, TDate, ID) and (AcctNo2, TDate, ID)): the first side every
// transaction whose first account is this one, the second side those whose second account is this
// one and whose first is not (so that a transfer inside the account is listed once; the second side
// reads the partial index of the rows whose two accounts differ, so a securities account, whose every
// trade names it twice, does not walk all its trades to find its first row). Both sides come
// in date and ID order, and the ordered union merges them without sorting, so the first screen costs
// what its rows cost, whatever the size of the book or of the account.
// Loans and claims: TransID is the transaction's ID (the registers key their running balance by it).

// One side of the cash list; %s is the side's own test on the account columns.
#define LS_CASH_SIDE(ACCOUNT_TEST)                                                                              \
    "SELECT a.ID,a.ID as TransId, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, " \
    " AcctNO1,AcctNO2,  a.Description, TransType, PersonID,FIID,Tdate as TransDate, %d as AID, a.CategoryID "      \
    ",AssetID1 ,AssetID2,Sum1 ,Sum2, iif(AcctNO1=AID and AssetID1=%d and Sum1>0,Sum1, iif(AcctNO2=AID and "        \
    "AssetID2=%d and Sum2>0,Sum2,NULL)) as Inc,  iif(AcctNO1=AID and AssetID1=%d and Sum1<0,abs(Sum1), "           \
    "iif(AcctNO2=AID and AssetID2=%d and Sum2<0,abs(Sum2),NULL)) as Exp , iif(isnull(Inc) and "                    \
    "isnull(Exp),Null,iif(isnull(Inc),0,Inc)-iif(isnull(Exp),0,Exp))  as Iterbala ,b.Name as TransName, "          \
    "IIf(a.transtype In (1,2),g.cname,iif(XX>0,f.name+\"|\"+b.Name,b.Name)) AS CategoryName "                       \
    "FROM ((TBTransaction AS a INNER JOIN TBTransType as b ON a.TransType=b.ID) LEFT JOIN tbStdacct AS f ON "      \
    "f.ID=iif(a.AcctNo1<>%d and a.AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2))) LEFT JOIN TBCategory AS g " \
    "ON a.CategoryID = g.ID WHERE " ACCOUNT_TEST " and a.TDate>=#%s# and a.TDate<=#%s# and (a.TransType not in "   \
    "(62, 63, 68))"

const char CashSQL[] = LS_CASH_SIDE("a.AcctNo1=%d") " UNION ALL " LS_CASH_SIDE(
    "a.AcctNo2=%d and (a.AcctNo1 is null or a.AcctNo1<>a.AcctNo2)") " ORDER BY TransDate, ID";

#undef LS_CASH_SIDE

// One side of the investment list, read like the cash list's sides; %s is the side's own test on the
// account columns.
#define LS_INVEST_SIDE(ACCOUNT_TEST)                                                                              \
    "SELECT a.ID, %d as AcctID, TDate as Transdate, iif(AcctNo1<>AcctID and AcctNo1>0,a.AcctNo1 , "                \
    "iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=%d,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as "          \
    "TransObjectID, iif(TransType=64,abs(Sum1)*Commission,(iif((TransType >=11 and TransType<=32)or(TransType "   \
    ">=60 and TransType<=65 and TransType<>64)or(TransType=69) ,abs(Sum1),Null))) AS "                             \
    "Quantity,abs(iif((TransType>=11 and TransType<=32)or(TransType >=60 and "                                    \
    "TransType<=65)or(TransType=69),Sum2,iif(AcctNo1=AcctID,Sum1,Sum2))) as AMT,  "                               \
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,a.Description, PersonID, "          \
    "iif(TransType=64,0,a.Commission) as Commission, TotalFee, FIID, iif((TransType >=11 and "                     \
    "TransType<=32)or(TransType >=60 and TransType<=65)or(TransType=69) "                                          \
    ",iif(a.AcctNo2=AcctID,0,a.AcctNo2),iif(AcctNo1<>AcctID,AcctNo1,iif(a.AcctNo2=AcctID,0,a.AcctNo2))) as "       \
    "CAcct,b.Name as TransName FROM TBTransaction AS a , TBTransType as b , TBStdAcct as c WHERE "                 \
    "a.TransType=b.Id and c.id=%d and " ACCOUNT_TEST "   and (  (c.AcctType=9 and a.TransType not "                \
    "in (62, 63))or(c.AcctType=8 and a.TransType not in (62, 68))or(c.AcctType=10 and a.TransType not in "         \
    "(63))) and TDate>=#%s# and TDate<=#%s#"

// Securities, bonds and funds: the same two sides as the cash list, so that the first screen is read
// off the account's own indexes in date order instead of sorting every row of the account first.
const char InvestSQL[] = LS_INVEST_SIDE("a.AcctNo1=%d") " UNION ALL " LS_INVEST_SIDE(
    "a.AcctNo2=%d and (a.AcctNo1 is null or a.AcctNo1<>a.AcctNo2)") " ORDER BY Transdate, ID";

#undef LS_INVEST_SIDE

const char FixedDepositSQL[] =
    "SELECT a.ID, %d as AcctID, TDate as Transdate, AssetID1 as TransObjectID,iif(AcctNo1=AcctID,iif(AcctNo1=Ac"
    "ctNo2,0,sum1),iif(AcctNo2=AcctID,Sum2,0)) AS Corpus,  iif(Corpus>0,Corpus,0) as Inc, "
    "iif(Corpus<0,abs(Corpus),0) as Decr, iif(Sum2<>0,abs(Sum2)-abs(Sum1),0) AS Interest,   "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID, iif(AcctNo1<>%d and "
    "AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1<>AcctID,AcctNo1,AcctNo2) AS "
    "CAcct, Description,PersonID,  FIID ,b.Name as TransName,c.ASum as Iterbala FROM TBTransaction AS a , "
    "TbtransType as B , (select TransID ,Sum(Amount) as ASum From TBStatement where TransDate>=#%s# and "
    "TransDate<=#%s# and AcctId=%d Group By TransID) as c  WHERE a.TransType=b.Id and c.TransId=a.ID and  "
    "(AcctNo1=%d or AcctNo2=%d) and a.TDate>=#%s# and a.TDate<=#%s#   Group by iif(AcctNo1<>%d and "
    "AcctNo1>0,a.AcctNo1 ,a.AcctNo2) ,TransType, b.Name,Tdate,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.cat"
    "egoryID, Description, PersonID,FIID, a.ID,c.ASum ORDER BY  [Tdate], [a.ID]";

// The lines of the two joins are found by their transaction ("+" keeps the account-and-date index
// out of their plan: through it every line of the account, or of every income and expense, was
// read again for each transaction).
const char DebtSQL[] =
    "SELECT a.ID,a.ID as TransID, %d as AcctID, TDate as Transdate, AssetID1 as TransObjectID,abs(c.ASum) AS "
    "Corpus, (c.ASum) AS IterBala,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as "
    "XX, iif(c.ASum>0,c.ASum,0) as Inc, iif(c.ASum<0,abs(c.ASum),0) as Decr,  abs(d.ISum) AS Interest,   "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,d.ISum,categoryID, "
    "iif(AcctNo1<>AcctID,AcctNo1,AcctNo2) AS CAcct, Description,PersonID, "
    "Inc+Decr+iif(isNull(Interest),0,Interest) as Charge, FIID ,b.Name as TransName FROM ((TBTransaction AS a "
    " left join TBTransType as b on b.ID=a.TransType) left join (select TransID ,Amount as ASum From "
    "TBStatement where +TransDate>=#%s# and +TransDate<=#%s# and +AcctId=%d ) as c on c.TransID=a.ID) left join "
    "(select TransID ,Amount as ISum From TBStatement where +TransDate>=#%s# and +TransDate<=#%s# and +AcctId=-1 "
    "and +categoryID in(52,53) ) as d on d.TransID=a.ID  WHERE (AcctNo1=%d or AcctNo2=%d)and a.TDate>=#%s# and "
    "a.TDate<=#%s#  ORDER BY  [Tdate], [a.ID] ";

const char AssetSQL[] =
    "SELECT a.ID, %d as AcctID, Tdate as Transdate,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 "
    ",iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX,  iif((AcctNo1=AcctId)and(Sum1>0),Sum1,iif((AcctNo2=AcctId)and(Sum2>"
    "0),Sum2,0)) as Inc, iif((AcctNo1=AcctId)and(Sum1<0),abs(Sum1),iif((AcctNo2=AcctId)and(Sum2<0),abs(Sum2),0)"
    ") as Decr, iif((AcctNo1=AcctId),Sum1,iif((AcctNo2=AcctId),Sum2,0)) as IterBala,iif((AcctNo1=AcctId)and "
    "(AcctNo2>0),-Sum2,iif((AcctNo2=AcctId)and (AcctNo1>0),-Sum1,0)) as AMT,  "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID, Description, PersonID,  FIID ,b.Name "
    "as TransName FROM TBTransaction AS a,TBTransType as B WHERE b.id=a.TransType and (AcctNo1=%d or "
    "AcctNo2=%d)  and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY [Tdate], [a.ID]";

const char PracSQL[] =
    "SELECT a.ID,%d as AcctID, Tdate as Transdate, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 "
    ",iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=AcctID,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as "
    "TransObjectID,Sum1 AS Quantity, abs(Sum2) AS AMT,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,c"
    "ategoryID,  Price,  Description,  PersonID,   FIID,b.Name as TransName , iif(TransType >39 and "
    "TransType<40 ,AcctNo2,NULL) as CAcct FROM TBTransaction AS a ,TBTransType as b WHERE b.ID=a.TransType "
    "and (AcctNo1=%d or AcctNo2=%d )  and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY  [Tdate], [a.ID]";

const char ExchangeSQL[] =
    "SELECT  a.ID, %d as AcctID, a.Tdate as TransDate,  TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,c"
    "ategoryID, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, "
    "iif(AcctNo1=AcctID and Sum1<0,AssetID1,iif(AcctNo2=AcctID and Sum2<0,AssetID2,Null)) as "
    "OutCurr,iif(AcctNo1=AcctID and Sum1>0,AssetID1,iif(AcctNo2=AcctID and Sum2>0,AssetID2,Null)) as InCurr, "
    "iif(AcctNo1=AcctID and Sum1<0,abs(Sum1),iif(AcctNo2=AcctID and Sum2<0,abs(Sum2),Null)) as OutSum, "
    "iif(AcctNo1=AcctID and Sum1>0,abs(Sum1),iif(AcctNo2=AcctID and Sum2>0,abs(Sum2),Null)) as "
    "InSum,iif(AcctNo1=AcctID and AcctNo2<>AcctID,AcctNo2,iif(AcctNo2=AcctID and "
    "AcctNo1<>AcctID,AcctNo1,Null)) AS CAcct,Price,  abs(Price) as absPrice , Description, PersonID,b.Name as "
    "TransName FROM TBTransaction AS a,TBTransType as b WHERE a.TransType=b.ID and (a.TransType not in (62, "
    "63)) and ( a.AcctNo1=%d or a.AcctNo2=%d) and a.TDate>=#%s# and a.TDate<=#%s# ORDER BY  Tdate, a.ID";

const char InsureSQL[] =
    "SELECT a.ID, %d as AcctID, Tdate as Transdate,iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 "
    ",iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, c.ASum as Iterbala, iif(AcctNo2=AcctId,abs(Sum1),iif(Sum1>0,Sum1,0)"
    ") as Inc, iif(AcctNo2=AcctId,0,iif(Sum1<0,abs(Sum1),0)) as Decr,   "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID, Description,  PersonID,  FIID, "
    "(AcctNo2 ) AS CAcct,b.Name as TransName FROM TBTransaction AS a,TBTransType as b, (select TransID "
    ",Sum(Amount) as ASum From TBStatement where TransDate>=#%s# and TransDate<=#%s# and AcctId=%d Group By "
    "TransID) as c  WHERE b.Id=a.TransType and c.TransId=a.ID and (AcctNo1=%d or AcctNo2=%d)  and "
    "a.TDate>=#%s# and a.TDate<=#%s#  Group by iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 ,a.AcctNo2) "
    ",TransType, b.Name,Tdate,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,a.categoryID,Description, "
    "PersonID,FIID, a.ID,c.ASum  ORDER BY  [Tdate], [a.ID]";

const char GoldSQL[] =
    "SELECT a.ID, %d as AcctID, TDate as Transdate, iif(AcctNo1<>AcctID and AcctNo1>0,a.AcctNo1 , "
    "iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=%d,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as "
    "TransObjectID, iif(TransType >=53 and TransType<=56 ,abs(Sum1),Null) AS Quantity,abs(iif((TransType>=53 "
    "and TransType<=56),Sum2,iif(AcctNo1=AcctID,Sum1,Sum2))) as AMT,  "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,Description, PersonID, "
    "Commission, TotalFee, FIID, iif((TransType >=11 and TransType<=32)or((TransType >=60 and TransType<=63)) "
    ",iif(a.AcctNo2=AcctID,0,a.AcctNo2),iif(AcctNo1<>AcctID,AcctNo1,iif(a.AcctNo2=AcctID,0,a.AcctNo2))) as "
    "CAcct,b.Name as TransName FROM TBTransaction AS a , TBTransType as b   WHERE a.TransType=b.Id and "
    "(AcctNo1=%d or AcctNo2=%d)   and TDate>=#%s# and TDate<=#%s# ORDER BY Tdate, a.ID";

const char MoneyProductSQL[] =
    " SELECT a.transId,a.AcctID,a.TransObjectID,a.transdate,b.Name as AcctName,c.TransType, d.Name as "
    "TransName,c.Description,iif(c.AcctNo1=a.AcctID,AcctNo2,AcctNo1) as CAcct, "
    "iif(c.AcctNo1=a.AcctID,abs(c.Sum2),abs(c.Sum1)) as TransSum, c.Sum1+c.SUm2 as Income  from "
    "(((TBstatement as a left join TBstdacct as b on a.AcctId=b.ID) left join TBTransaction as C on "
    "a.transID=c.id) left join TBTransType as d on c.TransType=d.ID)  where b.AcctType=15 and a.CategoryID=0";

// The earliest and latest day that a date of the book can be written as ("0100-01-01" to
// "9999-12-31"), so that any serial gives a date literal the select accepts.
constexpr double FirstSqlDay = -657434.0;
constexpr double LastSqlDay = 2958465.0;

// The whole day of Date as the short date text; never taken from outside text.
QByteArray translListSqlDate(TDateTime Date)
{
    const double day = std::isnan(Date) ? 0.0 : std::clamp(std::trunc(Date), FirstSqlDay, LastSqlDay);
    return jetdate::toDate(day).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
}

} // namespace

QString CashTransListSQL(int AcctID, int CurrencyID, TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    const int a = AcctID, c = CurrencyID;
    return SqlFormat(CashSQL, a, a, a, c, c, c, c, a, a, a, b.constData(), e.constData(), // first side
                     a, a, a, c, c, c, c, a, a, a, b.constData(), e.constData());       // second side
}

QString InvestTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    const int a = AcctID;
    return SqlFormat(InvestSQL, a, a, a, a, a, b.constData(), e.constData(), // first side
                     a, a, a, a, a, b.constData(), e.constData());          // second side
}

QString FixedDepositTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    return SqlFormat(FixedDepositSQL, AcctID, AcctID, AcctID, b.constData(), e.constData(), AcctID, AcctID, AcctID,
                     b.constData(), e.constData(), AcctID);
}

QString DebtTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    return SqlFormat(DebtSQL, AcctID, AcctID, AcctID, b.constData(), e.constData(), AcctID, b.constData(),
                     e.constData(), AcctID, AcctID, b.constData(), e.constData());
}

QString DebtTransTotalsSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    // The list's joins and conditions (its kind-name join adds no row), summed rather than listed.
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    return SqlFormat("SELECT Count(*) AS N, Sum(c.ASum) AS S, Sum(d.ISum) AS J FROM (TBTransaction AS a left join (select TransID "
                     ",Amount as ASum From TBStatement where +TransDate>=#%s# and +TransDate<=#%s# and +AcctId=%d ) as c "
                     "on c.TransID=a.ID) left join (select TransID ,Amount as ISum From TBStatement where "
                     "+TransDate>=#%s# and +TransDate<=#%s# and +AcctId=-1 and +categoryID in(52,53) ) as d on "
                     "d.TransID=a.ID WHERE (AcctNo1=%d or AcctNo2=%d) and a.TDate>=#%s# and a.TDate<=#%s#",
                     b.constData(), e.constData(), AcctID, b.constData(), e.constData(), AcctID, AcctID, b.constData(),
                     e.constData());
}

QString AssetTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    return SqlFormat(AssetSQL, AcctID, AcctID, AcctID, AcctID, AcctID, translListSqlDate(BeginDate).constData(),
                     translListSqlDate(EndDate).constData());
}

QString PracTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    return SqlFormat(PracSQL, AcctID, AcctID, AcctID, AcctID, AcctID, translListSqlDate(BeginDate).constData(),
                     translListSqlDate(EndDate).constData());
}

QString ExchangeTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    return SqlFormat(ExchangeSQL, AcctID, AcctID, AcctID, AcctID, AcctID, translListSqlDate(BeginDate).constData(),
                     translListSqlDate(EndDate).constData());
}

QString InsureTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    return SqlFormat(InsureSQL, AcctID, AcctID, AcctID, b.constData(), e.constData(), AcctID, AcctID, AcctID,
                     b.constData(), e.constData(), AcctID);
}

QString GoldTransListSQL(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    return SqlFormat(GoldSQL, AcctID, AcctID, AcctID, AcctID, AcctID, translListSqlDate(BeginDate).constData(),
                     translListSqlDate(EndDate).constData());
}

QString MoneyProductTransListSQL(int AcctID, bool ShowFinished, bool ShowWriteOff, bool ShowHidden)
{
    QString sql = QString::fromUtf8(MoneyProductSQL);
    if (AcctID != 0)
        sql += SqlFormat(" and a.AcctID=%d", AcctID);
    // Unset flags of older rows count as "no".
    if (!ShowFinished)
        sql += QStringLiteral(" and (b.Finished=0 or b.Finished is null)");
    if (!ShowWriteOff)
        sql += QStringLiteral(" and (b.WriteOff=0 or b.WriteOff is null)");
    if (!ShowHidden)
        sql += QStringLiteral(" and (b.HideFlag=0 or b.HideFlag is null)");
    return sql + QStringLiteral(" ORDER BY a.transdate, a.transId");
}

TTranslList::TTranslList(TLsQuery *AQuery)
    : OwnsQuery(AQuery == nullptr), Query(AQuery ? AQuery : new TLsQuery())
{
}

TTranslList::~TTranslList()
{
    if (OwnsQuery)
        delete Query;
}

QString NewestFirstSQL(const QString &Sql)
{
    const qsizetype at = Sql.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (at < 0)
        return Sql;
    QStringList terms = Sql.mid(at + 10).split(QLatin1Char(','));
    for (QString &t : terms)
        t = t.trimmed() + QStringLiteral(" DESC");
    return Sql.left(at) + QStringLiteral(" ORDER BY ") + terms.join(QLatin1Char(','));
}

QString ListCountSQL(const QString &Sql)
{
    const qsizetype at = Sql.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    return QStringLiteral("SELECT Count(*) AS N FROM (") + (at < 0 ? Sql : Sql.left(at)) + QStringLiteral(") AS n");
}

namespace {

qint64 countOf(TLsQuery &Query, const QString &Sql)
{
    qint64 n = -1;
    if (Query.OpenSQL(Sql, jet::FetchMode::ForwardOnly) && !Query.Eof())
        n = Query.FieldByName(u"N")->AsInteger();
    Query.Close();
    return n;
}

} // namespace

int CashTransListCount(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    // The rows of the list's two sides counted from their account-and-date indexes alone, less
    // the rows it leaves out by kind (62, 63, 68, and a kind TBTransType does not know, which its
    // inner join drops), found by the kind index: the count of the list without reading its rows.
    TLsQuery q;
    if (!q.OpenSQL(QStringLiteral("select ID from TBTransType order by ID"), jet::FetchMode::ForwardOnly))
        return -1;
    QList<qint64> kinds;
    for (; !q.Eof(); q.Next())
        kinds << q.FieldByName(u"ID")->AsInteger();
    q.Close();
    const QByteArray b = translListSqlDate(BeginDate), e = translListSqlDate(EndDate);
    const QString window = SqlFormat(" and a.TDate>=#%s# and a.TDate<=#%s#", b.constData(), e.constData());
    const qint64 first = countOf(q, SqlFormat("select Count(*) as N from TBTransaction as a where a.AcctNo1=%d", AcctID) + window);
    const qint64 second = countOf(q, SqlFormat("select Count(*) as N from TBTransaction as a where a.AcctNo2=%d and "
                                               "(a.AcctNo1 is null or a.AcctNo1<>a.AcctNo2)", AcctID) + window);
    if (first < 0 || second < 0)
        return -1;
    QString leftOut;
    if (kinds.isEmpty()) {
        leftOut = QStringLiteral("1=1");
    } else {
        if (kinds.last() - kinds.first() > 4096)
            return -1; // kinds too scattered to list: the caller counts the list itself
        QStringList listed{QStringLiteral("62"), QStringLiteral("63"), QStringLiteral("68")};
        for (qint64 t = kinds.first(); t <= kinds.last(); ++t)
            if (!std::binary_search(kinds.begin(), kinds.end(), t))
                listed << QString::number(t);
        leftOut = QStringLiteral("a.TransType is null or a.TransType<%1 or a.TransType>%2 or a.TransType in (%3)")
                      .arg(kinds.first())
                      .arg(kinds.last())
                      .arg(listed.join(QLatin1Char(',')));
    }
    // "+" keeps the account and date indexes out: the few rows of those kinds come off the kind index.
    const qint64 dropped = countOf(
        q, QStringLiteral("select Count(*) as N from TBTransaction as a where (%1) and (+a.AcctNo1=%2 or (+a.AcctNo2=%2 and "
                          "(a.AcctNo1 is null or a.AcctNo1<>a.AcctNo2))) and +a.TDate>=#%3# and +a.TDate<=#%4#")
               .arg(leftOut)
               .arg(AcctID)
               .arg(QString::fromLatin1(b), QString::fromLatin1(e)));
    if (dropped < 0)
        return -1;
    return int(first + second - dropped);
}

bool TTranslList::openNewestFirst(const QString &Sql, int Count)
{
    // The rows counted by the book (unless the caller counted them), then read from the newest back
    // as they are shown.
    int n = Count;
    if (n < 0) {
        TLsQuery count;
        n = int(countOf(count, ListCountSQL(Sql)));
    }
    if (n >= 0 && Query->OpenSQL(NewestFirstSQL(Sql), jet::FetchMode::OnDemand)) {
        Total = n;
        return true;
    }
    return false;
}

bool TTranslList::OpenCashTransList(int AcctID, int CurrencyID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    const QString sql = CashTransListSQL(AcctID, CurrencyID, BeginDate, EndDate);
    // Counted from the indexes: counting the list select itself reads every row and its joins.
    if (NewestFirst && openNewestFirst(sql, CashTransListCount(AcctID, BeginDate, EndDate)))
        return true;
    // A register of any size shows its first screen as soon as its first rows are read.
    return Query->OpenSQL(sql, jet::FetchMode::OnDemand);
}

bool TTranslList::OpenInvestTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(InvestTransListSQL(AcctID, BeginDate, EndDate), jet::FetchMode::OnDemand);
}

bool TTranslList::OpenFixedDepositTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    const QString sql = FixedDepositTransListSQL(AcctID, BeginDate, EndDate);
    if (NewestFirst && openNewestFirst(sql))
        return true;
    return Query->OpenSQL(sql);
}

bool TTranslList::OpenDebtTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    m_debtTotals = {};
    const QString sql = DebtTransListSQL(AcctID, BeginDate, EndDate);
    if (NewestFirst) {
        // The rows counted and their principal and interest summed in one pass over the list's joins.
        TLsQuery totals;
        int count = -1;
        if (totals.OpenSQL(DebtTransTotalsSQL(AcctID, BeginDate, EndDate), jet::FetchMode::ForwardOnly) && !totals.Eof()) {
            count = totals.FieldByName(u"N")->AsInteger();
            m_debtTotals = {true, totals.FieldByName(u"S")->AsFloat(), totals.FieldByName(u"J")->AsFloat()};
        }
        totals.Close();
        if (count >= 0 && openNewestFirst(sql, count))
            return true;
        m_debtTotals = {};
    }
    return Query->OpenSQL(sql);
}

bool TTranslList::TakeDebtTotals(double &Principal, double &Interest)
{
    const TDebtTotals totals = m_debtTotals;
    m_debtTotals = {};
    Principal = totals.Principal;
    Interest = totals.Interest;
    return totals.Known;
}

bool TTranslList::OpenAssetTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(AssetTransListSQL(AcctID, BeginDate, EndDate));
}

bool TTranslList::OpenPracTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(PracTransListSQL(AcctID, BeginDate, EndDate));
}

bool TTranslList::OpenExchangeTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(ExchangeTransListSQL(AcctID, BeginDate, EndDate));
}

bool TTranslList::OpenInsureTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(InsureTransListSQL(AcctID, BeginDate, EndDate));
}

bool TTranslList::OpenGoldTransList(int AcctID, TDateTime BeginDate, TDateTime EndDate)
{
    Total = -1;
    return Query->OpenSQL(GoldTransListSQL(AcctID, BeginDate, EndDate));
}

bool TTranslList::OpenMoneyProductTransList(int AcctID, bool ShowFinished, bool ShowWriteOff, bool ShowHidden)
{
    Total = -1;
    return Query->OpenSQL(MoneyProductTransListSQL(AcctID, ShowFinished, ShowWriteOff, ShowHidden));
}
