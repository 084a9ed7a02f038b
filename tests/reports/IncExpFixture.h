#pragma once
// The income and expense reports' book: made from the template, with the base currency 人民币, 美元
// at 7.0000, the categories 工资 (income), 餐饮 with its child 午餐, and 旅游, a cash account and a
// dollar account, and lines added by the test; the settings and the price cache of the book are the
// process-wide ones while the test runs.
#include "ReportFixture.h"

#include "Book.h"
#include "BusiSetting.h"
#include "PriceMemory.h"

#include <map>
#include <memory>

namespace incexptest {

inline constexpr int Cash = 1, Dollars = 2, Usd = 2;
inline constexpr int Salary = 500, Food = 501, Lunch = 502, Travel = 503;

class IncExpBook : public reporttest::ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (1, \"现金\", 1, 1, 0, 0)"));
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, CurrType, HideFlag, cacct) values (2, \"美元户\", 2, 2, 0, 0)"));
        for (const auto &[id, parent, name, kind] :
             {std::tuple{Salary, 0, "工资", 1}, std::tuple{Food, 0, "餐饮", 2}, std::tuple{Lunch, Food, "午餐", 2},
              std::tuple{Travel, 0, "旅游", 2}})
            category(id, parent, QString::fromUtf8(name), kind);
        exec(QStringLiteral("update TBStdPrice set MessureQuant=7 where ObjectID=2 and MessureObjectID=1"));
        m_savedSetting = TheBusiSetting;
        m_setting = std::make_unique<TBusiSetting>();
        m_setting->Load();
        TheBusiSetting = m_setting.get();
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
    }
    void TearDown() override
    {
        pagesOwned.clear();
        reporttest::pump();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        TheBusiSetting = m_savedSetting;
        m_setting.reset();
        ReportTest::TearDown();
    }

    void category(int Id, int Parent, const QString &Name, int Kind)
    {
        exec(QStringLiteral("insert into TBCategory (ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag) "
                            "values (%1, %2, \"%3\", %4, 0, 0, \"\", 0)")
                 .arg(Id).arg(Parent).arg(Name).arg(Kind));
    }
    // One transaction of Kind with its account line and the counter line (account -1).
    void add(int Acct, int Category, int Kind, TDateTime Day, double Amount, const QString &Descr = {}, int Person = 0)
    {
        const int currency = Acct == Dollars ? Usd : 1;
        const QString text = reporttest::dayText(Day);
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
    // 2024-03: 工资 +8,000; 午餐 −50 and −30; 旅游 −100 dollars.
    void fixture()
    {
        using reporttest::day;
        add(Cash, Salary, 1, day(2024, 3, 5), 8000, QStringLiteral("三月工资"));
        add(Cash, Lunch, 2, day(2024, 3, 6), -50);
        add(Cash, Lunch, 2, day(2024, 3, 7), -30);
        add(Dollars, Travel, 2, day(2024, 3, 10), -100, QStringLiteral("门票"));
    }
    // The price cache read again (after the test changed the rates).
    void reloadPrices() { m_prices->Load(); }

    // The expected sum in the base currency, worked out from the book with the test's own select.
    double sumOf(const QString &Where)
    {
        return value(QStringLiteral("select sum(s.Amount * iif(s.TransObjectID=2, 7, 1)) as S from TBStatement s, TBCategory c "
                                    "where s.AcctID>0 and s.CategoryID=c.ID and ")
                         + Where,
                     QStringLiteral("S"))
            .toDouble();
    }

    // The printed lines of every page: the visible texts of one row joined by "|", a red amount
    // marked with "!".
    static QStringList lines(reports::TReportDoc &Doc)
    {
        QStringList out;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            std::map<int, QStringList> rows;
            for (const reports::TPlacedMemo &m : Doc.PageMemos(p))
                rows[m.Top] << m.Memo.Text + (m.Memo.FontColor == QColor(Qt::red) ? QStringLiteral("!") : QString());
            for (const auto &[top, cells] : rows)
                out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // A page of class T as the controller makes it, deleted with the test.
    template <class T>
    T *newPage()
    {
        auto *page = reports::NewReportPage<T>();
        page->resize(1000, 700);
        pagesOwned.emplace_back(page);
        return page;
    }

    std::vector<std::unique_ptr<QWidget>> pagesOwned;

private:
    std::unique_ptr<TBusiSetting> m_setting;
    std::unique_ptr<TPriceMemory> m_prices;
    TBusiSetting *m_savedSetting = nullptr;
    TPriceMemory *m_savedPrices = nullptr;
};

} // namespace incexptest
