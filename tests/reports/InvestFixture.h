#pragma once
// A small book of holdings for the reports of stocks, funds, bonds, major assets and household
// goods, made from the template with every statement line written directly (no cost method of the
// model decides a figure): accounts of each kind, securities, funds, bonds and goods, closing
// prices in the shared public database, the balance cache loaded over it, and the book's own sums
// worked out with SQL for the tests to compare with.
#include "AssetFixture.h"

#include "AcctObjBalance.h"

#include <QFile>

namespace reporttest {

constexpr int Hkd = 3;

class InvestBook : public AssetBook
{
protected:
    void SetUp() override
    {
        AssetBook::SetUp();
        if (HasFatalFailure())
            return;
        const QString shared = folder.path() + QStringLiteral("/lslink.mdb");
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
    }
    void TearDown() override
    {
        FreeAcctObjBalance();
        AssetBook::TearDown();
    }

    // Accounts of the investment kinds: stocks (8, with the securities-account kind), treasury
    // bonds (9), funds (10), major assets (7) and household goods (11).
    void stockAccount(int Id, const QString &Name, int SecuAcctType = 1, int Currency = 1)
    {
        account(Id, Name, 8, Currency);
        exec(QStringLiteral("insert into TBSecurityAcct (AcctID, code1, code2, SecuAcctType) values (%1, \"\", \"\", %2)")
                 .arg(Id)
                 .arg(SecuAcctType));
    }
    void object(int Id, int Type, const QString &Name)
    {
        exec(QStringLiteral("insert into TBStdTransObject (TransObjID, ObjectTypeID, ObjName) values (%1, %2, \"%3\")")
                 .arg(Id)
                 .arg(Type)
                 .arg(Name));
    }
    // A security: its ObjName is the code, the character 4 and the name, as the program stores it.
    void security(int Id, const QString &Code, const QString &Name, int SecuType = 2)
    {
        object(Id, 3, Code + QChar(4) + Name);
        exec(QStringLiteral("insert into TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                            "values (%1, \"%2\", \"%3\", %4, 1, 0)")
                 .arg(Id)
                 .arg(Name, Code)
                 .arg(SecuType));
    }
    void fund(int Id, const QString &Code, const QString &Name, int Currency = 1)
    {
        object(Id, 4, Code + QChar(4) + Name);
        exec(QStringLiteral("insert into TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType, IsOptional) "
                            "values (%1, \"%2\", \"%2\", \"%3\", %4, 0)")
                 .arg(Id)
                 .arg(Name, Code)
                 .arg(Currency));
    }
    void bond(int Id, const QString &Name, const QString &EndDay, const QString &PayDay, int Currency = 1)
    {
        object(Id, 5, Name);
        exec(QStringLiteral("insert into TBDebtObject (TransObjID, DebtName, PubDate, EndDate, Rate, PayDate1, PayDate2, "
                            "PayType, ParValue, CurrType) values (%1, \"%2\", #2020-01-01#, #%3#, 0.03, #%4#, #%4#, 0, 100, %5)")
                 .arg(Id)
                 .arg(Name, EndDay, PayDay)
                 .arg(Currency));
    }
    // Goods of a category (TBPracType), valued at Value a piece in the currency Measure.
    void goods(int Id, const QString &Name, int Kind, double Value, int Measure = 1)
    {
        object(Id, 2, Name);
        exec(QStringLiteral("insert into TBPracObj (TransObjID, PracName, Type, value, InitValue, MessureObjID) "
                            "values (%1, \"%2\", %3, %4, %4, %5)")
                 .arg(Id)
                 .arg(Name)
                 .arg(Kind)
                 .arg(QString::number(Value, 'f', 4))
                 .arg(Measure));
    }
    // A closing price of the shared history (ObjType 3 securities, 4 funds).
    void closingPrice(const QString &Code, int ObjType, const QString &Day, double Price)
    {
        const QDate d = QDate::fromString(Day, Qt::ISODate);
        native(QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) "
                              "VALUES ('%1', %2, %3, 1, 1, %4)")
                   .arg(Code)
                   .arg(day(d.year(), d.month(), d.day()))
                   .arg(Price)
                   .arg(ObjType));
    }

    struct Line
    {
        int Acct;
        int Object;
        double Amount;
        double Cost = 0;
        double ESum = 0;
    };
    struct Header
    {
        int Kind = 0;
        QString Day;
        int Acct = 0;
        int Object = 0;
        double Quantity = 0; // Sum1
        double Sum2 = 0;
        double Price = 0;
        double Commission = 0;
        double TotalFee = 0;
        int Acct2 = 0;
    };
    // One transaction with exactly these statement lines; its ID.
    int trans(const Header &H, const QList<Line> &Lines)
    {
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, Sum1, Sum2, "
                            "Price, Commission, TotalFee, PersonID, Description) values (%1, #%2#, 0, %3, %4, %5, %6, %7, %8, "
                            "%9, %10, 0, \"\")")
                 .arg(H.Kind)
                 .arg(H.Day)
                 .arg(H.Acct)
                 .arg(H.Acct2)
                 .arg(H.Object)
                 .arg(num(H.Quantity), num(H.Sum2), num(H.Price), num(H.Commission), num(H.TotalFee)));
        const int id = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        for (const Line &l : Lines)
            exec(QStringLiteral("insert into TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) "
                                "values (%1, %2, 0, %3, %4, %5, %6, #%7#)")
                     .arg(id)
                     .arg(l.Acct)
                     .arg(l.Object)
                     .arg(num(l.Amount), num(l.Cost), num(l.ESum), H.Day));
        return id;
    }
    // A buy (Quantity > 0) or a sale (< 0) of Object on a stock, fund or bond account in its own
    // currency: the holding's line with its cost and money (ESum, negative when paid) and the cash
    // line.
    int dealing(int Kind, int Acct, int Object, const QString &Day, double Quantity, double Cost, double Money,
                int Currency = 1, double Price = 0, double Commission = 0, double Fee = 0)
    {
        return trans({Kind, Day, Acct, Object, std::abs(Quantity), 0, Price, Commission, Fee},
                     {{Acct, Object, Quantity, Cost, Money}, {Acct, Currency, Money}});
    }
    // Money moved into (Amount > 0) or out of an account by a transaction of Kind (4 transfers).
    int cash(int Kind, int Acct, const QString &Day, double Amount, int Currency = 1)
    {
        return trans({Kind, Day, Acct, Currency, 0, 0, 0, 0, 0}, {{Acct, Currency, Amount}});
    }
    // The balance cache over the lines written so far.
    void loadBalances()
    {
        FreeAcctObjBalance();
        InitAcctObjBalance();
    }
    static QString num(double V) { return QString::number(V, 'f', 4); }

    // The book's own sums: one number of a select (field V).
    double sum(const QString &Select) { return value(Select, QStringLiteral("V")).toDouble(); }
    // The rate of Currency into yuan in the book's price rows.
    double rateToYuan(int Currency)
    {
        if (Currency == 1)
            return 1;
        return sum(QStringLiteral("select MessureQuant/ObjectQuant as V from TBStdPrice where ObjectID=%1 and "
                                  "MessureObjectID=1 order by PriceDate desc")
                       .arg(Currency));
    }

    // The page and its report (as a PDF) into the folder REPORT_SHOTS names, when it names one.
    static void shots(reports::TReportFormFm *Page, const QString &Name)
    {
        saveShot(Page, Name);
        if (const QString folder = qEnvironmentVariable("REPORT_SHOTS"); !folder.isEmpty())
            Page->Report.ExportPdf(folder + QLatin1Char('/') + Name + QStringLiteral(".pdf"));
    }

    // Every text of the report in page order.
    static QList<TPlacedMemo> memosIn(TReportDoc &Doc)
    {
        QList<TPlacedMemo> all;
        for (int p = 0; p < Doc.PageCount(); ++p)
            all += Doc.PageMemos(p);
        return all;
    }
    // The texts printed on the lines that carry Label, each line's texts left to right.
    static QList<QStringList> linesWith(TReportDoc &Doc, const QString &Label)
    {
        QList<QStringList> lines;
        for (int p = 0; p < Doc.PageCount(); ++p) {
            const QList<TPlacedMemo> memos = Doc.PageMemos(p);
            for (const TPlacedMemo &m : memos) {
                if (m.Memo.Text != Label)
                    continue;
                QList<TPlacedMemo> same;
                for (const TPlacedMemo &o : memos)
                    if (o.Top == m.Top)
                        same << o;
                std::sort(same.begin(), same.end(), [](const TPlacedMemo &a, const TPlacedMemo &b) { return a.Left < b.Left; });
                QStringList texts;
                for (const TPlacedMemo &o : same)
                    texts << o.Memo.Text;
                lines << texts;
            }
        }
        return lines;
    }
    // The text right of Label on the Nth line (0-based) that carries it.
    static QString after(TReportDoc &Doc, const QString &Label, int Line = 0)
    {
        const QList<QStringList> lines = linesWith(Doc, Label);
        if (Line >= lines.size())
            return QStringLiteral("<no line>");
        const QStringList &l = lines.at(Line);
        const qsizetype at = l.indexOf(Label);
        return at + 1 < l.size() ? l.at(at + 1) : QStringLiteral("<nothing>");
    }
};

} // namespace reporttest
