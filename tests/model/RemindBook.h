#pragma once
// A book opened through the book object (so with its price and balance caches, dictionaries and
// settings record, as the reminder engine finds them in the program), with helpers that put
// accounts, statement lines, securities, funds, prices, budgets and goals into it by SQL and reload
// the caches afterwards. The book's reminder engine is freed after each test.
#include "BookFixture.h"
#include "Reminder.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "PriceMemory.h"
#include "TransType.h"

#include <QDate>

#include <memory>

namespace remindtest {

inline TDateTime day(int Y, int M, int D) { return jetdate::encodeDate(Y, M, D); }
inline QString dayText(TDateTime D) { return jetdate::toDate(D).toString(QStringLiteral("yyyy-MM-dd")); }

class RemindBook : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(book->OpenBook(home, QString()), 0);
        q = std::make_unique<TLsQuery>();
    }
    void TearDown() override
    {
        q.reset();
        FreeBookReminder();
        BookFixture::TearDown();
    }

    void exec(const QString &Sql) { ASSERT_TRUE(q->ExecSQL(Sql)) << qPrintable(Sql); }
    int maxID(const QString &Table, const QString &Column = QStringLiteral("ID"))
    {
        QString v;
        q->GetSQLValue(QStringLiteral("select max(%1) as M from %2").arg(Column, Table), QStringLiteral("M"), v);
        return v.toInt();
    }
    // What an open does after the rows changed behind the caches' back.
    void reloadCaches()
    {
        PriceMemory->Load();
        InitAcctObjBalance();
        RebuildDicTables();
    }

    int addAccount(const QString &Name, int Kind, int CurrType = 1)
    {
        exec(QStringLiteral("insert into TBStdAcct (Name,AcctType,cacct,CurrType,HideFlag,Finished,WriteOff) "
                            "values(\"%1\",%2,0,%3,0,0,0)")
                 .arg(Name)
                 .arg(Kind)
                 .arg(CurrType));
        return maxID(QStringLiteral("TBStdAcct"));
    }
    void addLine(int Acct, int Object, double Amount, TDateTime Date, int Category = 0)
    {
        // Lines count for the balance cache only under a transaction header.
        if (!q->HasRecords(QStringLiteral("select ID from TBTransaction where ID=1")))
            exec(QStringLiteral("insert into TBTransaction (ID,TransType,TDate) values(1,%1,#2020-01-01#)").arg(TTT_Exp));
        exec(QStringLiteral("insert into TBStatement (TransID,AcctID,CategoryID,TransObjectID,Amount,TransDate) "
                            "values(1,%1,%2,%3,%4,#%5#)")
                 .arg(Acct)
                 .arg(Category)
                 .arg(Object)
                 .arg(QString::number(Amount, 'f', 4), dayText(Date)));
    }
    // The account's only line on Object becomes Amount; the caches follow.
    void setHolding(int Acct, int Object, double Amount)
    {
        exec(QStringLiteral("delete from TBStatement where AcctID=%1 and TransObjectID=%2").arg(Acct).arg(Object));
        addLine(Acct, Object, Amount, day(2020, 1, 1));
        reloadCaches();
    }
    // A security (Kind 3) or fund (4) priced in currency object 1.
    int addInvestment(int Kind, const QString &Name)
    {
        exec(QStringLiteral("insert into TBStdTransObject (ObjectTypeID,ObjName) values(%1,\"%2\")").arg(Kind).arg(Name));
        const int id = maxID(QStringLiteral("TBStdTransObject"), QStringLiteral("TransObjID"));
        if (Kind == 3)
            exec(QStringLiteral("insert into TBSecurities (TransObjID,SecuName,SecuCode,SecuType,CurrType) "
                                "values(%1,\"%2\",\"000002\",1,1)")
                     .arg(id)
                     .arg(Name));
        else
            exec(QStringLiteral("insert into TBOpenFund (TransObjID,FullName,ShortName,Code,CurrType) "
                                "values(%1,\"%2\",\"%2\",\"000001\",1)")
                     .arg(id)
                     .arg(Name));
        return id;
    }
    // A price newer than every earlier one (one a day from 2021-01-01 on), so it is the latest.
    void addPrice(int Object, double Price)
    {
        static int n = 0;
        exec(QStringLiteral("insert into TBStdPrice (PriceDate,ObjectID,MessureObjectID,ObjectQuant,MessureQuant) "
                            "values(#%1#,%2,1,1,%3)")
                 .arg(dayText(day(2021, 1, 1) + n++))
                 .arg(Object)
                 .arg(QString::number(Price, 'f', 4)));
        reloadCaches();
    }
    void addSetting(int Kind, int Object, double Min, double Max)
    {
        exec(QStringLiteral("insert into TBRemindSetting (RemindType,ObjectID,MinValue,MaxValue) values(%1,%2,%3,%4)")
                 .arg(Kind)
                 .arg(Object)
                 .arg(QString::number(Min, 'f', 4), QString::number(Max, 'f', 4)));
    }
    // A budget in currency 1 with the same amount in every month for each category.
    int addBudget(const QList<QPair<int, double>> &Lines)
    {
        exec(QStringLiteral("insert into TBBudget (Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay) "
                            "values(\"提醒预算\",\"\",1,#2026-01-01#,#2026-12-31#,1)"));
        const int id = maxID(QStringLiteral("TBBudget"));
        for (const auto &[category, amount] : Lines) {
            QStringList sums;
            for (int m = 1; m <= 12; ++m)
                sums << QString::number(amount, 'f', 2);
            exec(QStringLiteral("insert into TBBudgetItem (BudgetID,categoryID,Sum1,Sum2,Sum3,Sum4,Sum5,Sum6,Sum7,"
                                "Sum8,Sum9,Sum10,Sum11,Sum12) values(%1,%2,%3)")
                     .arg(id)
                     .arg(category)
                     .arg(sums.join(QLatin1Char(','))));
        }
        return id;
    }
    int addGoal(const QString &Name, int Type, double Value, TDateTime End, const QList<int> &Accts)
    {
        exec(QStringLiteral("insert into TBGoalSetting (Name,BeginDate,EndDate,GoalValue,GoalType) "
                            "values(\"%1\",#2026-01-01#,#%2#,%3,%4)")
                 .arg(Name, dayText(End), QString::number(Value, 'f', 4))
                 .arg(Type));
        const int id = maxID(QStringLiteral("TBGoalSetting"));
        for (int acct : Accts)
            exec(QStringLiteral("insert into TBGoalAcctRelation (GoalID,AcctID) values(%1,%2)").arg(id).arg(acct));
        return id;
    }

    static QStringList texts(const TRemindList &List)
    {
        QStringList t;
        for (const RRemind &r : List)
            t << r.RemindText;
        return t;
    }
    // The records of one kind.
    static TRemindList ofKind(const TRemindList &List, int Kind)
    {
        TRemindList out;
        for (const RRemind &r : List)
            if (r.RemindType == Kind)
                out.push_back(r);
        return out;
    }

    std::unique_ptr<TLsQuery> q;
};

} // namespace remindtest
