#pragma once
// A book with holdings accounts and objects of fixed IDs for the tests of the dealing kinds, the
// shared public database attached (trading fees), and a balance cache that reloads the way the open
// book's does.
//
// Accounts: 7 a current account (the capital account of 20, 22 and 23), 9 another current account,
// 20 a stock account, 21 a fund account without a capital account, 22 a treasury-bond account,
// 23 a gold account; all in currency 1.
// Objects: 100 a Shanghai A share, 101 a Shanghai bond, 102 an open-end fund, 103 a treasury bond
// outside the exchanges, 104 a put-style warrant (code "580001"), 105 a call-style warrant (code
// "580901"), 10 the template's standard gold object.
#include "ModelBook.h"
#include "PriceBook.h"

#include "AcctObjBalance.h"
#include "StdTransaction.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>

namespace holdingtest {

inline constexpr int Capital = 7;
inline constexpr int Bank = 9;
inline constexpr int Stocks = 20;
inline constexpr int Funds = 21;
inline constexpr int Bonds = 22;
inline constexpr int GoldAcct = 23;

inline constexpr int Rmb = 1;
inline constexpr int Gold = 10;
inline constexpr int Share = 100;
inline constexpr int ListedBond = 101;
inline constexpr int Fund = 102;
inline constexpr int TreasuryBond = 103;
inline constexpr int PutWarrant = 104;  // fee type 12: exercise pays cash for the underlying (mode 2)
inline constexpr int CallWarrant = 105; // fee type 11: exercise delivers the underlying (mode 1)

inline TDateTime day(int d) { return jetdate::encodeDate(2024, 3, d); }
inline Currency units(double value) { return Currency::fromDouble(value); }

// Money as the shortest decimal text: "10050", "-0.5".
inline QString fmt(Currency value)
{
    QString text = value.toString(4);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

class HoldingBook : public pricetest::PriceBook
{
protected:
    void SetUp() override
    {
        PriceBook::SetUp();
        if (HasFatalFailure())
            return;
        const char *accounts[] = {
            "(7, '资金账户', 2, 0, 1)", "(9, '工资卡', 2, 0, 1)",  "(20, '股票账户', 8, 7, 1)",
            "(21, '基金账户', 10, 0, 1)", "(22, '国债账户', 9, 7, 1)", "(23, '黄金账户', 14, 7, 1)"};
        for (const char *row : accounts)
            native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES ") +
                   QString::fromUtf8(row));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (101, 3, '国债0107'), (102, 4, '成长基金'), (103, 5, '凭证式国债'),"
                              "(104, 3, '认沽权证'), (105, 3, '认购权证')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(100, '浦发银行', '600000', 2, 1), (101, '国债0107', '010107', 4, 1),"
                              "(104, '认沽权证', '580001', 2, 1), (105, '认购权证', '580901', 2, 1)"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) "
                              "VALUES (102, '某某成长混合型基金', '成长基金', 0.015, 0.005, '519001', 1)"));
        native(QStringLiteral("INSERT INTO TBDebtObject (TransObjID, DebtName, Rate, CurrType) VALUES "
                              "(103, '凭证式国债', 3.5, 1)"));
        savedBalances = AcctObjBalance;
        balances.SQLText = AcctObjBalanceLoadSQL(jetdate::today());
        AcctObjBalance = &balances;
    }

    void TearDown() override
    {
        AcctObjBalance = savedBalances;
        PriceBook::TearDown();
    }

    // The lines of a transaction as "acct|category|object|amount|cost|esum", in line order.
    QStringList lines(int transID, const QString &table = QStringLiteral("TBStatement"))
    {
        QStringList rows;
        EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from %1 where TransID=%2 order by ID").arg(table).arg(transID)));
        while (!q->Eof()) {
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(q->FieldByName("AcctID")->AsInteger())
                        .arg(q->FieldByName("CategoryID")->AsInteger())
                        .arg(q->FieldByName("TransObjectID")->AsInteger())
                        .arg(fmt(q->FieldByName("Amount")->AsCurrency()), fmt(q->FieldByName("Cost")->AsCurrency()),
                             fmt(q->FieldByName("ESum")->AsCurrency()));
            q->Next();
        }
        q->Close();
        return rows;
    }
    // The header as "kind|acct1|acct2|object1|object2|sum1|sum2".
    QString header(int transID, const QString &table = QStringLiteral("TBTransaction"))
    {
        QString text;
        EXPECT_TRUE(q->OpenSQL(QStringLiteral("select * from %1 where ID=%2").arg(table).arg(transID)));
        if (!q->Eof())
            text = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                       .arg(q->FieldByName("TransType")->AsInteger())
                       .arg(q->FieldByName("AcctNo1")->AsInteger())
                       .arg(q->FieldByName("AcctNo2")->AsInteger())
                       .arg(q->FieldByName("AssetID1")->AsInteger())
                       .arg(q->FieldByName("AssetID2")->AsInteger())
                       .arg(fmt(q->FieldByName("Sum1")->AsCurrency()), fmt(q->FieldByName("Sum2")->AsCurrency()));
        q->Close();
        return text;
    }
    // One header column as text.
    QString column(int transID, const QString &name)
    {
        return value(QStringLiteral("select %1 from TBTransaction where ID=%2").arg(name).arg(transID), name);
    }

    // A pair of the live cache as "acct|object|quantity|cost" (0 when not cached).
    QString balance(int acct, int object)
    {
        const TAcctObjBalanceItem *item = balances.FindItem(acct, object);
        return QStringLiteral("%1|%2|%3|%4")
            .arg(acct)
            .arg(object)
            .arg(fmt(units(item ? item->LastSum : 0)), fmt(units(item ? item->LastCost : 0)));
    }
    // The live cache against a fresh load of the book: the same pairs (a pair a load leaves out must
    // not linger, even at 0), each with the same sums and cost, the same costs left by pairs that hold
    // nothing, and the same held objects per account.
    void expectCacheMatchesBook()
    {
        TAcctObjBalance fresh;
        fresh.SQLText = balances.SQLText;
        fresh.Refresh(nullptr);
        std::map<QString, std::pair<QString, QString>> pairs;
        auto add = [&pairs](const TAcctObjBalance &cache, bool first) {
            TAcctObjBalanceItemList items;
            cache.CopyItemsTo(items);
            for (const auto &[key, item] : items) {
                const QString text = QStringLiteral("%1|%2|%3")
                                         .arg(fmt(units(item->LastSum)), fmt(units(item->CurrenctSum)),
                                              fmt(units(item->LastCost)));
                (first ? pairs[key].first : pairs[key].second) = text;
            }
        };
        add(balances, true);
        add(fresh, false);
        // The costs left by pairs that hold nothing, as a load finds them.
        auto addLeft = [&pairs](const TAcctObjBalance &cache, bool first) {
            for (const auto &[pair, cost] : cache.LeftCosts()) {
                QString key;
                TAcctObjBalance::MakeKey(pair.first, pair.second, key);
                (first ? pairs[QStringLiteral("left ") + key].first : pairs[QStringLiteral("left ") + key].second) =
                    fmt(units(cost));
            }
        };
        addLeft(balances, true);
        addLeft(fresh, false);
        for (auto &[key, texts] : pairs) {
            for (QString *text : {&texts.first, &texts.second})
                if (text->isEmpty())
                    *text = QStringLiteral("not cached");
            EXPECT_EQ(texts.first, texts.second) << "pair " << key.toStdString() << " (cache, book)";
        }
        const QStringList accounts = {QString::number(Capital), QString::number(Bank),  QString::number(Stocks),
                                      QString::number(Funds),   QString::number(Bonds), QString::number(GoldAcct)};
        for (const QString &acct : accounts) {
            QString live, loaded;
            GetHeldObjectIDs({acct}, live);
            AcctObjBalance = &fresh;
            GetHeldObjectIDs({acct}, loaded);
            AcctObjBalance = &balances;
            EXPECT_EQ(live, loaded) << "objects held by account " << acct.toStdString() << " (cache, book)";
        }
    }

    // The recorded transaction tables and the key counters, as text.
    QString bookState()
    {
        return modeltest::dumpTable(conn, QStringLiteral("TBTransaction")) +
               modeltest::dumpTable(conn, QStringLiteral("TBStatement")) +
               modeltest::dumpTable(conn, QStringLiteral("TBPlanTransaction")) +
               modeltest::dumpTable(conn, QStringLiteral("TBPlanStatement")) +
               modeltest::dumpTable(conn, QStringLiteral("sqlite_sequence"), QStringLiteral("name"));
    }
    // Makes every statement of Kind ("INSERT", "UPDATE", "DELETE") on Table fail until allowAll.
    void refuseAll(const QString &kind, const QString &table)
    {
        const QString name = QStringLiteral("holding_refuse_%1").arg(triggers.size());
        native(QStringLiteral("CREATE TEMP TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(name, kind, table));
        triggers << name;
    }
    void allowAll()
    {
        for (const QString &name : triggers)
            native(QStringLiteral("DROP TRIGGER temp.") + name);
        triggers.clear();
    }

    TAcctObjBalance balances;
    TAcctObjBalance *savedBalances = nullptr;
    QStringList triggers;
};

} // namespace holdingtest
