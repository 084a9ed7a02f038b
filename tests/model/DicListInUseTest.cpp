// The lists of what the book's lines name (objects of every kind, accounts), on a book written
// through the program's own accounts, objects and transactions: each list gives what some line
// names, in its own order (ties by ID), and looks each one up in the lines' index, so that its work
// does not grow with the lines of the book (counted in SQLite's steps).
#include "ModelBook.h"
#include "ReadCases.h"
#include "SavedObjects.h"

#include "DicList.h"
#include "IncExp.h"
#include "PracTrans.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "TransType.h"

#include "JetConnection.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <vector>

namespace dic_list_in_use_test {

namespace {

constexpr int Rmb = 1;
using readcases::on;
Currency money(double v) { return Currency::fromDouble(v); }

class InUseBook : public modeltest::ModelBook
{
protected:
    void SetUp() override
    {
        ModelBook::SetUp();
        if (HasFatalFailure())
            return;
        Bank = readcases::saveAccount(2, QStringLiteral("工资卡"), Rmb);
        Idle = readcases::saveAccount(2, QStringLiteral("备用卡"), Rmb); // no line names it
        Stocks = readcases::saveAccount(8, QStringLiteral("股票账户"), Rmb);
        Funds = readcases::saveAccount(10, QStringLiteral("基金账户"), Rmb);
        Bonds = readcases::saveAccount(9, QStringLiteral("国债账户"), Rmb);
        Home = readcases::saveAccount(11, QStringLiteral("家里"), Rmb);

        Share = security(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
        Warrant = security(QStringLiteral("580001"), QStringLiteral("认沽权证"), 2);
        ListedBond = security(QStringLiteral("010107"), QStringLiteral("国债0107"), 4);
        security(QStringLiteral("000002"), QStringLiteral("万科A"), 1); // never traded
        Fund = testenv::saveFund(QStringLiteral("519001"), QStringLiteral("成长基金"), QStringLiteral("某某成长混合型基金"));
        // Two treasury bonds of one name: by object ID.
        Treasury = bond(QStringLiteral("凭证式国债"));
        Treasury2 = bond(QStringLiteral("凭证式国债"));
        bond(QStringLiteral("储蓄国债")); // never bought
        TPracObject tv;
        tv.PracName = QStringLiteral("电视机");
        tv.SetMessureObjID(Rmb);
        tv.Value = money(100);
        ASSERT_TRUE(tv.Save());
        Tv = tv.ID;

        deal(TTT_StockBuy, Stocks, Share, 1000, 10050);
        deal(TTT_StockBuy, Stocks, Warrant, 100, 50);
        deal(TTT_StockBuy, Stocks, ListedBond, 10, 1010);
        deal(TTT_FundBuy, Funds, Fund, 2000, 2030);
        deal(TTT_NMarketBondBuy, Bonds, Treasury, 1000, 1000);
        deal(TTT_NMarketBondBuy, Bonds, Treasury2, 500, 500);
        TPracAssetBuy buy;
        buy.SetTransDate(on(2024, 3, 1));
        buy.GoodsAcct = Home;
        buy.GoodsObj = Tv;
        buy.CashAcct = Bank;
        buy.SetQuantity(money(1));
        buy.SetAmount(money(3000));
        ASSERT_TRUE(buy.Save());
        ASSERT_EQ(logRecords(), 0) << logText().toStdString();
    }

    int security(const QString &Code, const QString &Name, int Type)
    {
        return testenv::saveSecurity(Code, Name, Type, Rmb);
    }
    int bond(const QString &Name)
    {
        TNMarketBondObject b;
        b.DebtName = Name;
        b.ParValue = money(100);
        EXPECT_TRUE(b.Save()) << Name.toStdString();
        return b.ID;
    }
    // A purchase paid from the bank account, as the dealing dialogs save it.
    void deal(int Kind, int Acct, int Object, double Quantity, double Amount)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_NE(t, nullptr) << Kind;
        t->SetSecuAcct(Acct);
        t->ObjectID = Object;
        t->CashAcct = Bank;
        t->SetQuantity(money(Quantity));
        t->SetAmount(money(Amount));
        t->SetTransDate(on(2024, 3, 1));
        ASSERT_TRUE(t->Save()) << Kind;
    }
    // Count more expense lines in the bank account (in RMB), each saved as the register saves it.
    void spend(int Count)
    {
        for (int i = 0; i < Count; ++i) {
            TIncExp e;
            e.SetCategory(111);
            e.SetAcctID(Bank);
            e.SetSum(money(1 + i % 7));
            e.SetTransDate(on(2024, 4, 1 + i % 28));
            ASSERT_TRUE(e.Save()) << i;
        }
    }

    int Bank = 0, Idle = 0, Stocks = 0, Funds = 0, Bonds = 0, Home = 0;
    int Share = 0, Warrant = 0, ListedBond = 0, Fund = 0, Treasury = 0, Treasury2 = 0, Tv = 0;
};

// The values of Column in every row of the list, in order.
QStringList column(TDicList &List, const char *Column)
{
    QStringList out;
    for (List.Query->First(); !List.Query->Eof(); List.Query->Next())
        out << List.Query->FieldByName(Column)->AsString();
    return out;
}

QStringList ids(std::initializer_list<int> IDs)
{
    QStringList out;
    for (int id : IDs)
        out << QString::number(id);
    return out;
}

} // namespace

TEST_F(InUseBook, ListsOfWhatTheLinesNameLookEachUpNotReadEveryLine)
{
    struct Case
    {
        const char *name;
        std::function<bool(TDicList &)> open;
        const char *column;
        QStringList expected; // in order
    };
    const std::vector<Case> cases = {
        {"currencies", [](TDicList &l) { return l.OpenTransObjects(1, 0, true); }, "TransObjID", ids({Rmb})},
        {"goods", [](TDicList &l) { return l.OpenTransObjects(2, 0, true); }, "TransObjID", ids({Tv})},
        {"securities", [](TDicList &l) { return l.OpenTransObjects(3, 0, true); }, "TransObjID",
         ids({Share, Warrant, ListedBond})},
        {"A shares by code", [](TDicList &l) { return l.OpenTransObjects(3, 2, true); }, "TransObjID",
         ids({Warrant, Share})},
        {"funds", [](TDicList &l) { return l.OpenTransObjects(4, 0, true); }, "TransObjID", ids({Fund})},
        {"treasury bonds, one name by ID", [](TDicList &l) { return l.OpenTransObjects(5, 0, true); }, "TransObjID",
         ids({Treasury, Treasury2})},
        {"every object", [](TDicList &l) { return l.OpenTransObjects(9, 0, true); }, "TransObjID",
         ids({Rmb, Share, Warrant, ListedBond, Fund, Treasury, Treasury2, Tv})},
        // By kind, currency and name: the two current accounts' kind first; the idle one left out.
        {"accounts", [](TDicList &l) { return l.OpenAcctList(QString(), 0, {}, QString(), true, nullptr, true, false, true); },
         "ID", ids({Bank, Stocks, Bonds, Funds, Home})},
    };
    sqlite3 *db = conn.GetConnection()->handle();
    // The SQLite steps of opening and reading a list, and its rows.
    auto open = [db](const Case &c, qint64 &Steps) {
        Steps = 0;
        sqlite3_progress_handler(
            db, 1, [](void *count) { return ++*static_cast<qint64 *>(count), 0; }, &Steps);
        TDicList list;
        const QStringList found = c.open(list) ? column(list, c.column) : QStringList{QStringLiteral("not opened")};
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        return found.join(QLatin1Char(',')).toStdString();
    };
    std::vector<qint64> before;
    for (const Case &c : cases) {
        qint64 steps = 0;
        EXPECT_EQ(open(c, steps), c.expected.join(QLatin1Char(',')).toStdString()) << c.name;
        before.push_back(steps);
    }
    // Three hundred more lines of an account and an object already in use.
    spend(300);
    for (size_t i = 0; i < cases.size(); ++i) {
        qint64 steps = 0;
        EXPECT_EQ(open(cases[i], steps), cases[i].expected.join(QLatin1Char(',')).toStdString()) << cases[i].name;
        EXPECT_LT(steps - before[i], 200) << cases[i].name << ": " << before[i] << " steps, then " << steps;
    }
}

} // namespace dic_list_in_use_test
