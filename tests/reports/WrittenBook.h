#pragma once
// A book made from the template in which everything a report reads is written by the program's own
// writers: accounts through their kind's class, securities through the security class, closing
// prices through the security's price (which also writes the shared price history), incomes,
// expenses and deals through the transaction classes. The shared public database is a copy in the
// test's folder; the settings, price cache, balance cache and lookup lists are the open book's while
// the test runs.
#include "ReportFixture.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "BusiSetting.h"
#include "BussAccountUT.h"
#include "DicTable.h"
#include "IncExp.h"
#include "Price.h"
#include "PriceMemory.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransObject.h"
#include "Transfer.h"

#include "SavedObjects.h"

#include <memory>

namespace writtenbook {

using reporttest::day;

inline constexpr int Rmb = 1, Usd = 2;
// Categories of the template.
inline constexpr int JobIncome = 100, Salary = 101, Bonus = 102, Food = 110, Meals = 111, Fruit = 112;
// Security types.
inline constexpr int ShanghaiShare = 2, ShanghaiBond = 4;

class WrittenBook : public reporttest::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString shared = folder.path() + QStringLiteral("/lslink.mdb");
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        m_savedSetting = TheBusiSetting;
        m_setting = std::make_unique<TBusiSetting>();
        m_setting->Load();
        TheBusiSetting = m_setting.get();
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
        RebuildDicTables();
        InitAcctObjBalance();
    }
    void TearDown() override
    {
        madePages.clear();
        reporttest::pump();
        FreeAcctObjBalance();
        FreeDicTables();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        TheBusiSetting = m_savedSetting;
        m_setting.reset();
        ReportTest::TearDown();
    }

    // An account of Kind as its class saves it; its ID.
    int account(int Kind, const QString &Name, int Currency = Rmb)
    {
        std::unique_ptr<TStdAcct> acct = NewAcctOfType(Kind);
        EXPECT_TRUE(acct) << Kind;
        if (!acct)
            return 0;
        acct->Name = Name;
        acct->CurrType = Currency;
        EXPECT_TRUE(acct->Save()) << Name.toStdString();
        return acct->ID;
    }
    // Value yuan a unit of Object, as the currency page saves a rate.
    void rate(int Object, double Value)
    {
        TCurrencyPrice p;
        p.ObjectID = Object;
        p.MessureObjectID = Rmb;
        p.ObjectQuant = Currency::fromUnits(1);
        p.MessureQuant = Currency::fromDouble(Value);
        ASSERT_TRUE(p.SaveReplacingInverse());
    }
    // A security as its editor saves it; its ID.
    int security(const QString &Code, const QString &Name, int SecuType)
    {
        return testenv::saveSecurity(Code, Name, SecuType, Rmb);
    }
    // A closing price as the price entry saves it (a listed bond's per 100 of face value).
    void closingPrice(int Security, TDateTime Day, double Price)
    {
        TSecuritiesObj s;
        ASSERT_TRUE(s.Load(Security));
        EXPECT_GT(s.AddPrice(nullptr, Day, Currency::fromDouble(Price)), 0);
    }
    // An income (Category of type 1) or an expense of Amount (entered positive) on Acct.
    int incExp(int Acct, int Category, TDateTime Day, double Amount, const QString &Description = {})
    {
        TIncExp t;
        t.SetAcctID(Acct);
        t.SetCategory(Category);
        t.SetSum(Currency::fromDouble(Amount));
        t.SetTransDate(Day);
        t.Description = Description;
        EXPECT_TRUE(t.Save());
        return t.ID;
    }
    // Amount of Object moved from one account to another, as the transfer's window saves it.
    void transfer(int From, int To, TDateTime Day, double Amount, int Object = Rmb)
    {
        TCashXfer t;
        t.SetFromAcct(From);
        t.SetToAcct(To);
        t.SetObject(Object);
        t.SetAmount(Currency::fromDouble(Amount));
        t.SetTransDate(Day);
        ASSERT_TRUE(t.Save()) << From << " " << To;
    }
    // Quantity units of Object moved into Acct at Cost, without money (securities, kind 11).
    void moveIn(int Acct, int Object, TDateTime Day, double Quantity, double Cost = 0)
    {
        TStockIn t;
        t.SetAcct(Acct);
        t.ObjectID = Object;
        t.SetQuantity(Currency::fromDouble(Quantity));
        t.SetCost(Currency::fromDouble(Cost));
        t.SetTransDate(Day);
        EXPECT_TRUE(t.Save());
    }
    // A deal of Kind (13 buy, 14 sale, ...) of Quantity units for Amount money (both entered
    // positive) at Price on the stock account Acct; its ID.
    int deal(int Kind, int Acct, int Object, TDateTime Day, double Quantity, double Amount, double Price = 0)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(Kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        EXPECT_TRUE(t) << Kind;
        if (!t)
            return 0;
        t->SetSecuAcct(Acct);
        t->ObjectID = Object;
        t->SetQuantity(Currency::fromDouble(Quantity));
        t->SetAmount(Currency::fromDouble(Amount));
        t->Price = Price;
        t->SetTransDate(Day);
        EXPECT_TRUE(t->Save()) << Kind;
        return t->ID;
    }

    // A report page of class T made as the controller makes it, freed with the test.
    template <class T>
    T *newPage()
    {
        T *page = reports::NewReportPage<T>();
        page->resize(1000, 700);
        madePages.emplace_back(page);
        return page;
    }
    // Every visible text of the report, page by page.
    static QStringList textsOf(reports::TReportDoc &Doc)
    {
        QStringList texts;
        for (int p = 0; p < Doc.PageCount(); ++p)
            for (const reports::TPlacedMemo &m : Doc.PageMemos(p))
                texts << m.Memo.Text;
        return texts;
    }

    std::vector<std::unique_ptr<QWidget>> madePages;

private:
    std::unique_ptr<TBusiSetting> m_setting;
    std::unique_ptr<TPriceMemory> m_prices;
    TBusiSetting *m_savedSetting = nullptr;
    TPriceMemory *m_savedPrices = nullptr;
};

} // namespace writtenbook
