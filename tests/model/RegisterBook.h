#pragma once
// A template book with accounts of every kind and transactions written straight into the recorded
// tables (header and lines), for the register lists and the running balance. Money in currency
// units, dates as day serials.
#include "ModelBook.h"
#include "TransTestData.h" // day()

#include "IterBalance.h"
#include "TranslList.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace modeltest {

// The cash list as one select over every transaction of the window, read through the date index
// and filtered to the account: the rows, order and columns that the cash list must keep giving.
// Placeholders as CashTransListSQL: account x3, currency x4, account, first and last day.
inline const char CashListOneSelectSQL[] =
    "SELECT e.*, IIf(e.transtype In (1,2),g.cname,iif(xx>0,f.name+\"|\"+e.transname,e.transname)) AS "
    "CategoryName FROM ((select a.ID,a.ID as TransId, iif(AcctNo1<>%d and AcctNo1>0,a.AcctNo1 "
    ",iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX,  AcctNO1,AcctNO2,  Description, TransType, PersonID,FIID,Tdate as "
    "TransDate, %d as AID, CategoryID ,AssetID1 ,AssetID2,Sum1 ,Sum2, iif(AcctNO1=AID and AssetID1=%d and "
    "Sum1>0,Sum1, iif(AcctNO2=AID and AssetID2=%d and Sum2>0,Sum2,NULL)) as Inc,  iif(AcctNO1=AID and "
    "AssetID1=%d and Sum1<0,abs(Sum1), iif(AcctNO2=AID and AssetID2=%d and Sum2<0,abs(Sum2),NULL)) as Exp , "
    "iif(isnull(Inc) and isnull(Exp),Null,iif(isnull(Inc),0,Inc)-iif(isnull(Exp),0,Exp))  as Iterbala ,b.Name "
    "as TransName  FROM TBTransaction AS a, TBTransType as b WHERE  (%d in (a.AcctNo1, a.AcctNo2)) and  "
    "a.TDate>=#%s# and a.TDate<=#%s# and a.TransType=b.ID and (a.TransType not in (62, 63, 68))) e  LEFT JOIN "
    "tbStdacct AS f ON e.XX = f.ID) LEFT JOIN TBCategory AS g ON e.CategoryID = g.ID ORDER BY e.transdate,e.id";



// The investment list as the one select over both account columns, sorted as a whole: the rows, order
// and columns that the investment list must keep giving. Placeholders: account x6, first and last day.
inline const char InvestListOneSelectSQL[] =
    "SELECT a.ID, %d as AcctID, TDate as Transdate, iif(AcctNo1<>AcctID and AcctNo1>0,a.AcctNo1 , "
    "iif(a.AcctNo2=%d,0,a.AcctNo2)) as XX, iif(AcctNo1=%d,AssetID1,iif(AcctNo2=AcctID,AssetID2,null)) as "
    "TransObjectID, iif(TransType=64,abs(Sum1)*Commission,(iif((TransType >=11 and TransType<=32)or(TransType "
    ">=60 and TransType<=65 and TransType<>64)or(TransType=69) ,abs(Sum1),Null))) AS "
    "Quantity,abs(iif((TransType>=11 and TransType<=32)or(TransType >=60 and "
    "TransType<=65)or(TransType=69),Sum2,iif(AcctNo1=AcctID,Sum1,Sum2))) as AMT,  "
    "TransType,AcctNo1,AcctNo2,AssetID1,AssetID2,Sum1,Sum2,categoryID,  Price,a.Description, PersonID, "
    "iif(TransType=64,0,a.Commission) as Commission, TotalFee, FIID, iif((TransType >=11 and "
    "TransType<=32)or(TransType >=60 and TransType<=65)or(TransType=69) "
    ",iif(a.AcctNo2=AcctID,0,a.AcctNo2),iif(AcctNo1<>AcctID,AcctNo1,iif(a.AcctNo2=AcctID,0,a.AcctNo2))) as "
    "CAcct,b.Name as TransName FROM TBTransaction AS a , TBTransType as b , TBStdAcct as c WHERE "
    "a.TransType=b.Id and c.id=%d and (AcctNo1=%d or AcctNo2=%d)   and (  (c.AcctType=9 and a.TransType not "
    "in (62, 63))or(c.AcctType=8 and a.TransType not in (62, 68))or(c.AcctType=10 and a.TransType not in "
    "(63))) and TDate>=#%s# and TDate<=#%s# ORDER BY Tdate, a.ID";

// The accounts of the register book, by kind.
enum RegAcct : int {
    RA_Cash = 1,      // kind 1, yuan
    RA_Current = 2,   // kind 2, yuan
    RA_Dollar = 3,    // kind 2, dollars
    RA_Fixed = 5,     // kind 5
    RA_Loan = 6,      // kind 6
    RA_Asset = 7,     // kind 7
    RA_Stock = 8,     // kind 8
    RA_Bond = 9,      // kind 9
    RA_Fund = 10,     // kind 10
    RA_Goods = 11,    // kind 11
    RA_Forex = 12,    // kind 12
    RA_Insure = 13,   // kind 13
    RA_Gold = 14,     // kind 14
    RA_Product = 15,  // kind 15
    RA_Product2 = 16, // kind 15, finished, written off and hidden
};

struct RegLine
{
    int acct;
    int category;
    int object;
    double amount;
};

class RegisterBook : public ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        const struct
        {
            int id, kind, curr;
        } accts[] = {{RA_Cash, 1, 1},   {RA_Current, 2, 1}, {RA_Dollar, 2, 2}, {RA_Fixed, 5, 1},  {RA_Loan, 6, 1},
                     {RA_Asset, 7, 1},  {RA_Stock, 8, 1},   {RA_Bond, 9, 1},   {RA_Fund, 10, 1},  {RA_Goods, 11, 1},
                     {RA_Forex, 12, 1}, {RA_Insure, 13, 1}, {RA_Gold, 14, 1},  {RA_Product, 15, 1}, {RA_Product2, 15, 1}};
        for (const auto &a : accts)
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (%1, '账户%1', %2, %3)")
                       .arg(a.id)
                       .arg(a.kind)
                       .arg(a.curr));
        native(QStringLiteral("UPDATE TBStdAcct SET Finished=-1, WriteOff=1, HideFlag=1 WHERE ID=%1").arg(RA_Product2));
    }

    // A header row and its lines; returns the transaction's ID.
    int addTrans(int kind, TDateTime date, int acct1, int acct2, double sum1, double sum2,
                 const std::vector<RegLine> &lines, int asset1 = 1, int asset2 = 1, int category = 0,
                 const QString &description = QString(), double commission = 0)
    {
        jet::Connection *db = conn.GetConnection();
        jet::Statement h = db->prepare(QStringLiteral(
            "INSERT INTO TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, "
            "Description, Commission) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"));
        h.bindInt(1, kind);
        h.bindDouble(2, date);
        h.bindInt(3, category);
        h.bindInt(4, acct1);
        h.bindInt(5, acct2);
        h.bindInt(6, asset1);
        h.bindInt(7, asset2);
        h.bindDouble(8, sum1);
        h.bindDouble(9, sum2);
        h.bindText(10, description);
        h.bindDouble(11, commission);
        h.run();
        h = jet::Statement();
        const int id = int(db->lastInsertRowId());
        for (const RegLine &l : lines) {
            jet::Statement s = db->prepare(QStringLiteral(
                "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
            s.bindInt(1, id);
            s.bindInt(2, l.acct);
            s.bindInt(3, l.category);
            s.bindInt(4, l.object);
            s.bindDouble(5, l.amount);
            s.bindDouble(6, date);
            s.run();
        }
        return id;
    }

    // An income (amount > 0) or an expense of a money account in its currency.
    int addIncExp(int acct, TDateTime date, double amount, int category = 101, int currency = 1)
    {
        return addTrans(amount >= 0 ? 1 : 2, date, acct, 0, amount, 0,
                        {{acct, category, currency, amount}, {-1, category, currency, -amount}}, currency, 0, category);
    }

    // A transfer of amount from one account to another (the same account is allowed).
    int addTransfer(int from, int to, TDateTime date, double amount, int currency = 1)
    {
        return addTrans(4, date, from, to, -amount, amount, {{from, 0, currency, -amount}, {to, 0, currency, amount}},
                        currency, currency);
    }

    // A busy stretch of the cash account from the window's first day: several transactions a day
    // (incomes, expenses, money of another currency), transfers to and from another account,
    // transfers inside the account, kinds the cash list leaves out, and other accounts' rows, stored
    // out of date order; more rows than a first screen. Returns the number of days it spans.
    int addBusyDays(TDateTime first, int days = 60)
    {
        for (int d = days - 1; d >= 0; --d) {
            const TDateTime date = first + d;
            addIncExp(RA_Cash, date, 100 + d);
            addIncExp(RA_Cash, date, -(12.34 + d));
            if (d % 2 == 0)
                addTransfer(RA_Cash, RA_Current, date, 5.5);
            if (d % 3 == 0)
                addTransfer(RA_Current, RA_Cash, date, 7.25);
            if (d % 4 == 0)
                addTransfer(RA_Cash, RA_Cash, date, 3);
            if (d % 5 == 0)
                addIncExp(RA_Cash, date, -9, 101, 2);
            if (d % 7 == 0) {
                const int leftOut[] = {62, 63, 68};
                addTrans(leftOut[d / 7 % 3], date, RA_Cash, RA_Fund, -1, 1, {{RA_Cash, 0, 1, -1}});
            }
            addIncExp(RA_Current, date, 1);
        }
        return days;
    }

    // Moves a stored transaction (header and lines) to another day.
    void moveTrans(int id, TDateTime date)
    {
        const QString d = QString::number(date, 'f', 6);
        native(QStringLiteral("UPDATE TBTransaction SET TDate=%1 WHERE ID=%2").arg(d).arg(id));
        native(QStringLiteral("UPDATE TBStatement SET TransDate=%1 WHERE TransID=%2").arg(d).arg(id));
    }
    void deleteTrans(int id)
    {
        native(QStringLiteral("DELETE FROM TBStatement WHERE TransID=%1").arg(id));
        native(QStringLiteral("DELETE FROM TBTransaction WHERE ID=%1").arg(id));
    }

    // The sum of an account's lines in a currency, over all dates or up to a day, in ten-thousandths.
    Currency lineSum(int acct, int currency, TDateTime upTo = 0)
    {
        jet::Statement st = conn.GetConnection()->prepare(
            QStringLiteral("SELECT total(Amount) FROM TBStatement WHERE AcctID=%1 AND TransObjectID=%2%3")
                .arg(acct)
                .arg(currency)
                .arg(upTo > 0 ? QStringLiteral(" AND TransDate<=%1").arg(QString::number(upTo, 'f', 6)) : QString()));
        st.step();
        return Currency::fromDouble(st.columnText(0).toDouble());
    }

    // One column of every row of the open query, as text ("<null>" for NULL).
    static QStringList column(TBaseQuery &query, const char *field)
    {
        QStringList out;
        if (!query.GetActive())
            return out;
        for (query.First(); !query.Eof(); query.Next()) {
            jet::Field *f = query.FieldByName(QLatin1String(field));
            out << (f->IsNull() ? QStringLiteral("<null>") : f->AsString());
        }
        query.First();
        return out;
    }
    static QList<int> ids(TBaseQuery &query, const char *field = "ID")
    {
        QList<int> out;
        for (const QString &v : column(query, field))
            out << v.toInt();
        return out;
    }
};

} // namespace modeltest
