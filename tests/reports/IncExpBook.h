#pragma once
// A template book with a yuan account and a dollar account (7 yuan a dollar), income and expense
// categories of the test's choosing, the book's settings and price cache loaded, and the printed
// lines of a report page read back: the visible texts of one printed row joined by "|", a red
// text marked with "!", blank background cells left out.
#include "ReportFixture.h"

#include "Book.h"
#include "BusiSetting.h"
#include "DicTable.h"
#include "PriceMemory.h"

#include <map>
#include <memory>

namespace incexpbook {

using namespace reporttest;

inline constexpr int Cash = 1, Dollars = 2, Usd = 2;

class IncExpBookTest : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (2, \"美元户\", 2, 2, 0, 0)"));
        exec(QStringLiteral("update TBStdPrice set MessureQuant=7 where ObjectID=2 and MessureObjectID=1"));
        m_savedSetting = TheBusiSetting;
        m_setting = std::make_unique<TBusiSetting>();
        m_setting->Load();
        TheBusiSetting = m_setting.get();
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
        RebuildDicTables(); // the lookup lists of the open book, as the program has them
    }
    void TearDown() override
    {
        pump();
        FreeDicTables();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        TheBusiSetting = m_savedSetting;
        m_setting.reset();
        ReportTest::TearDown();
    }

    void category(int ID, int Parent, const QString &Name, int Kind)
    {
        exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) "
                            "values (%1, %2, \"%3\", %4, 0, 0, \"\", 0)")
                 .arg(ID).arg(Parent).arg(Name).arg(Kind));
    }

    // One transaction of Kind with its account's line and the outside world's counter-line.
    void add(int Acct, int Category, int Kind, TDateTime Day, double Amount, const QString &Descr = {}, int Person = 0)
    {
        const int currency = Acct == Dollars ? Usd : 1;
        const QString text = dayText(Day);
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (%1, #%2#, %3, %4, %5, \"%6\")")
                 .arg(Kind).arg(text).arg(Category).arg(Acct).arg(Person).arg(Descr));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (int acct : {Acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) "
                                "values (%1, %2, %3, %4, %5, #%6#)")
                     .arg(trans).arg(acct).arg(Category).arg(currency)
                     .arg(QString::number(acct == -1 ? -Amount : Amount, 'f', 2), text));
    }

    // The sum in yuan of the account lines of the categories in Where (the test's own select).
    double sumOf(const QString &Where)
    {
        return value(QStringLiteral("select sum(s.Amount * iif(s.TransObjectID=2, 7, 1)) as S from TBStatement s, TBCategory c "
                                    "where s.AcctID>0 and s.CategoryID=c.ID and ")
                         + Where,
                     QStringLiteral("S"))
            .toDouble();
    }

    static QStringList lines(reports::TReportFormFm *Page) { return reporttest::printedRows(Page->Report); }
    static QString money(double Value) { return reports::FormatAmount(2, true, Value) + (Value < 0 ? QStringLiteral("!") : QString()); }

private:
    std::unique_ptr<TBusiSetting> m_setting;
    std::unique_ptr<TPriceMemory> m_prices;
    TBusiSetting *m_savedSetting = nullptr;
    TPriceMemory *m_savedPrices = nullptr;
};

} // namespace incexpbook
