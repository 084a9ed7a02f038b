#pragma once
// An open book (through the book object, so that backups work) with accounts of every money kind,
// a securities account, a security and a fund, the backup folder in the test folder, and helpers
// that write transactions through the transaction classes and read the book and the balance cache
// back as text.
//
// Accounts: 2 cash, 5 current, 6 credit card (all in currency 1), 16 a current account in currency
// 2, 14 and 15 foreign-exchange accounts in currencies 2 and 3, 50 a securities account, 60 a major
// asset, 70 an insurance policy (saving). Objects: 100 a security, 102 a fund, 103 a treasury bond.
#include "BookFixture.h"

#include "AcctObjBalance.h"
#include "TransKinds.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace settletest {

inline constexpr int Cash = 2;
inline constexpr int Bank = 5;
inline constexpr int Card = 6;
inline constexpr int UsdBank = 16;
inline constexpr int UsdFx = 14;
inline constexpr int HkdFx = 15;
inline constexpr int Stocks = 50;
inline constexpr int House = 60;
inline constexpr int Policy = 70;

inline constexpr int Rmb = 1;
inline constexpr int Usd = 2;
inline constexpr int Hkd = 3;
inline constexpr int Share = 100;
inline constexpr int Fund = 102;
inline constexpr int Bond = 103;

inline constexpr int Fruit = 112; // an expense category
inline constexpr int Salary = 101; // an income category

inline TDateTime on(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }
inline Currency money(double v) { return Currency::fromDouble(v); }

class SettleBook : public booktest::BookFixture
{
protected:
    void SetUp() override
    {
        BookFixture::SetUp();
        if (HasFatalFailure())
            return;
        backup = folder.file(QStringLiteral("backup"));
        ASSERT_TRUE(QDir().mkpath(backup));
        settings->SetBackupPath(backup);
        ASSERT_EQ(checkAndOpen(home), 0);
        boxes.clear();
        q = std::make_unique<TLsQuery>();
        native(QStringLiteral(
            "INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES (2, '现金', 1, 1), (5, '工资卡', 2, 1),"
            "(6, '信用卡', 3, 1), (16, '美元活期', 2, 2), (14, '美元汇户', 12, 2), (15, '港元汇户', 12, 3),"
            "(50, '股票账户', 8, 1), (60, '住房', 7, 1), (70, '分红险', 13, 1)"));
        native(QStringLiteral("INSERT INTO TBInsure (AcctID, AsSave) VALUES (70, -1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (102, 4, '成长基金'), (103, 5, '凭证式国债')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(100, '浦发银行', '600000', 2, 1)"));
        InitAcctObjBalance();
    }

    void TearDown() override
    {
        q.reset();
        BookFixture::TearDown();
    }

    void native(const QString &sql) { book->Connection->GetConnection()->executeNative(sql); }
    QString value(const QString &sql)
    {
        QString v;
        q->GetSQLValue(sql, QStringLiteral("V"), v);
        return v;
    }
    int count(const QString &fromWhere) { return value(QStringLiteral("select count(*) as V ") + fromWhere).toInt(); }

    // Income (category 101) or expense (112) of one account; positive: income.
    int incExp(int acct, double amount, TDateTime date)
    {
        TIncExp t;
        t.SetCategory(amount >= 0 ? Salary : Fruit);
        t.SetAcctID(acct);
        t.SetSum(money(amount >= 0 ? amount : -amount));
        t.SetTransDate(date);
        t.Description = QStringLiteral("收支");
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    int transfer(int from, int to, double amount, TDateTime date)
    {
        TCashXfer t;
        t.SetFromAcct(from);
        t.SetToAcct(to);
        t.SetObject(Rmb);
        t.SetAmount(money(amount));
        t.SetTransDate(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // One line of a holding (kind 0, 11, 12 ...), quantity and cost signed as given.
    int holding(int kind, int acct, int object, double quantity, double cost, TDateTime date)
    {
        TAcctBalaAdjust t;
        t.Category.TransType = quint8(kind);
        t.AcctID = acct;
        t.ObjectID = object;
        t.Quantity = money(quantity);
        t.Cost = money(cost);
        t.Sign = quantity >= 0 ? 1 : -1;
        t.SetTransDate(date);
        EXPECT_TRUE(t.Save());
        return t.ID;
    }

    // Every (account, object) of the lines: quantity and cost over all dates, and the quantity up
    // to Day, through SQLite's own SQL.
    QString holdings(TDateTime day)
    {
        jet::Statement st = book->Connection->GetConnection()->prepare(
            QStringLiteral("SELECT AcctID, TransObjectID, round(sum(Amount),4), round(sum(Cost),4),"
                           " round(sum(CASE WHEN TransDate <= %1 THEN Amount ELSE 0 END),4)"
                           " FROM TBStatement WHERE AcctID > 0 GROUP BY AcctID, TransObjectID ORDER BY 1, 2")
                .arg(day));
        QString text;
        while (st.step())
            text += QStringLiteral("%1|%2|%3|%4|%5\n")
                        .arg(st.columnInt(0))
                        .arg(st.columnInt(1))
                        .arg(st.columnDouble(2))
                        .arg(st.columnDouble(3))
                        .arg(st.columnDouble(4));
        return text;
    }
    // The cache's pairs with their sums (over all dates, up to today, cost).
    static QString cacheText(const TAcctObjBalance *cache)
    {
        if (!cache)
            return QStringLiteral("<no cache>");
        TAcctObjBalanceItemList items;
        cache->CopyItemsTo(items);
        QString text;
        for (const auto &[key, item] : items)
            text += QStringLiteral("%1|%2|%3|%4|%5\n")
                        .arg(item->AcctID)
                        .arg(item->TransObjectID)
                        .arg(item->LastSum)
                        .arg(item->CurrenctSum)
                        .arg(item->LastCost);
        return text;
    }
    // A fresh load of the cache from the book.
    static QString freshCache()
    {
        TAcctObjBalance fresh;
        fresh.SQLText = AcctObjBalanceLoadSQL(jetdate::today());
        fresh.Refresh(nullptr);
        return cacheText(&fresh);
    }
    // Rows of a table, in ID order, through SQLite's own SQL.
    QString rows(const QString &table, const QString &where = QStringLiteral("1"))
    {
        return testenv::rowsText(*book->Connection->GetConnection(),
                                 QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY ID").arg(table, where));
    }
    QString recordedTables() { return rows(QStringLiteral("TBTransaction")) + rows(QStringLiteral("TBStatement")); }
    // The lines of one transaction as "acct|category|object|amount|cost".
    QStringList lines(int transID)
    {
        jet::Statement st = book->Connection->GetConnection()->prepare(
            QStringLiteral("SELECT AcctID, CategoryID, TransObjectID, Amount, Cost FROM TBStatement WHERE TransID=%1 ORDER BY ID")
                .arg(transID));
        QStringList out;
        while (st.step())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(st.columnInt(0))
                       .arg(st.columnInt(1))
                       .arg(st.columnInt(2))
                       .arg(st.columnDouble(3))
                       .arg(st.columnDouble(4));
        return out;
    }
    int lastTransID() { return value(QStringLiteral("select max(ID) as V from TBTransaction")).toInt(); }

    QString backup;
    std::unique_ptr<TLsQuery> q;
};

} // namespace settletest
