#pragma once
// A book made from the template with known balances for the reports of assets, debts and claims:
// 美元 at 7 yuan, the person 张三, helpers for accounts and lines, the book's own sums and the
// figures a built report prints.
#include "ReportFixture.h"

#include "ColorUnit.h"
#include "LsChart.h"

#include "PriceMemory.h"

#include <QImage>
#include <QLabel>

namespace reporttest {

using reports::TPlacedMemo;
using reports::TReportDoc;

constexpr int Usd = 2;

class AssetBook : public ReportTest
{
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        if (HasFatalFailure())
            return;
        today = day(2024, 5, 15);
        exec(QStringLiteral("delete from TBStdPrice where ObjectID=%1 or MessureObjectID=%1").arg(Usd));
        exec(QStringLiteral("insert into TBStdPrice (PriceDate, ObjectID, MessureObjectID, ObjectQuant, MessureQuant) "
                            "values (#2024-01-01#, %1, 1, 1, 7)").arg(Usd));
        exec(QStringLiteral("insert into TBPerson (ID, Name, Type) values (901, \"张三\", 0)"));
        m_savedPrices = PriceMemory;
        m_prices = std::make_unique<TPriceMemory>();
        m_prices->Load();
        PriceMemory = m_prices.get();
    }
    void TearDown() override
    {
        pump();
        PriceMemory = m_savedPrices;
        m_prices.reset();
        ReportTest::TearDown();
    }

    void account(int Id, const QString &Name, int Kind, int Currency = 1)
    {
        exec(QStringLiteral("insert into TBStdAcct (ID, Name, AcctType, cacct, CurrType, Owner, HideFlag, WriteOff) "
                            "values (%1, \"%2\", %3, 0, %4, 0, 0, 0)").arg(Id).arg(Name).arg(Kind).arg(Currency));
    }
    // One transaction with its line on the account (in Object) and the outside world's counter-line.
    void line(int Acct, double Amount, const QString &Day, int Object = 1, int Person = 0)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, PersonID, Description) "
                            "values (0, #%1#, 0, %2, %3, \"\")").arg(Day).arg(Acct).arg(Person));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (int acct : {Acct, -1})
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, TransDate) "
                                "values (%1, %2, 0, %3, %4, 0, #%5#)")
                     .arg(trans).arg(acct).arg(Object)
                     .arg(QString::number(acct == -1 ? -Amount : Amount, 'f', 2), Day));
    }
    void fixtureBook()
    {
        account(101, QStringLiteral("钱包"), 1);
        account(102, QStringLiteral("美元活期"), 2, Usd);
        account(103, QStringLiteral("信用卡A"), 3);
        account(104, QStringLiteral("借给张三"), 6);
        account(105, QStringLiteral("房贷"), 6);
        account(106, QStringLiteral("活期"), 2);
        line(101, 5000, QStringLiteral("2024-03-01"));
        line(102, 100, QStringLiteral("2024-03-02"), Usd);
        line(103, -1200, QStringLiteral("2024-03-03"));
        line(104, 3000, QStringLiteral("2024-03-04"), 1, 901);
        line(105, -10000, QStringLiteral("2024-03-05"));
        line(106, 250, QStringLiteral("2024-03-06"));
        line(106, -250, QStringLiteral("2024-03-07"));
        line(101, 999, QStringLiteral("2024-04-10")); // after the statement's day
    }

    // The book's own figures: an account's balance up to the day, in the base currency.
    double bookValue(int Acct, const QString &Day = QStringLiteral("2024-03-31"))
    {
        return value(QStringLiteral("select sum(s.Amount * iif(s.TransObjectID=1, 1, "
                                    "(select p.MessureQuant/p.ObjectQuant from TBStdPrice p where p.ObjectID=s.TransObjectID "
                                    "and p.MessureObjectID=1))) as V from TBStatement s where s.AcctID=%1 and s.TransDate<=#%2#")
                         .arg(Acct).arg(Day),
                     QStringLiteral("V")).toDouble();
    }

    // A fixed period Begin..End (ISO days) for a report set.
    void setPeriod(TReportSet &Set, const QString &Begin, const QString &End)
    {
        Set.DateSectIndex = 11;
        const QDate b = QDate::fromString(Begin, Qt::ISODate), e = QDate::fromString(End, Qt::ISODate);
        Set.SetBeginDate(day(b.year(), b.month(), b.day()));
        Set.SetEndDate(day(e.year(), e.month(), e.day()));
    }

    struct Figure
    {
        QString text;
        bool red = false;
        bool found = false;
    };
    // The Nth amount (0-based) printed right of Label on the same line of the report.
    static Figure figureIn(TReportDoc &Doc, const QString &Label, int Nth = 0)
    {
        Figure f;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            const QList<TPlacedMemo> memos = Doc.PageMemos(p);
            for (const TPlacedMemo &m : memos) {
                if (m.Memo.Text != Label)
                    continue;
                int n = 0;
                for (const TPlacedMemo &a : memos)
                    if (a.Top == m.Top && a.Left > m.Left && (a.Align & Qt::AlignRight) && n++ == Nth) {
                        f.text = a.Memo.Text;
                        f.red = a.Memo.FontColor == QColor(Qt::red);
                        f.found = true;
                        return f;
                    }
            }
        }
        return f;
    }
    static QStringList textsIn(TReportDoc &Doc)
    {
        QStringList all;
        for (int p = 0; p < Doc.PageCount(); ++p)
            for (const TPlacedMemo &m : Doc.PageMemos(p))
                all << m.Memo.Text;
        return all;
    }


    // The colour the chart shows at its edge, where no slice is drawn.
    static QColor chartEdgeColour(TLsChart *Chart)
    {
        return Chart->grab().toImage().pixelColor(2, 2);
    }

    std::unique_ptr<TPriceMemory> m_prices;

private:
    TPriceMemory *m_savedPrices = nullptr;
};

// A colour scheme whose chart colours the test sets, the previous scheme back afterwards.
class OwnChartColours
{
public:
    OwnChartColours(TColor Chart, TColor Header)
    {
        m_made = !ColorScheme;
        if (m_made)
            CreateColorScheme();
        m_kept = ColorScheme->ChildForm;
        set(Chart, Header);
    }
    ~OwnChartColours()
    {
        ColorScheme->ChildForm = m_kept;
        if (m_made)
            FreeColorScheme();
    }
    void set(TColor Chart, TColor Header)
    {
        ColorScheme->ChildForm.ChartColor = Chart;
        ColorScheme->ChildForm.ChartHeaderColor = Header;
    }

private:
    bool m_made = false;
    TChildFormTheme m_kept;
};

} // namespace reporttest
