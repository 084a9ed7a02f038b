#pragma once
// The holdings book with what the investment surveys read besides: the stock account 20 as a
// securities account of kind 1, a foreign-exchange account 30 in RMB, the template's exchange rates
// in the price cache; deals saved through their kinds and bare one-line transactions. A test fails
// when any statement was written to the error log.
#include "HoldingBook.h"

#include "ReportSet.h"
#include "StockTrans.h"

#include <gtest/gtest.h>

#include <memory>

namespace surveytest {

inline constexpr int Exchange = 30;
inline constexpr int Usd = 2;

class SurveyBook : public holdingtest::HoldingBook
{
protected:
    void SetUp() override
    {
        HoldingBook::SetUp();
        if (HasFatalFailure())
            return;
        cache->Load();
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (20, '', '', 1)"));
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES (30, '外汇账户', 12, 0, 1)"));
    }
    void TearDown() override
    {
        EXPECT_EQ(logRecords(), 0) << logText().toStdString();
        HoldingBook::TearDown();
    }

    // A deal as the dialogs save it: entered values positive, the fee total on the header.
    void deal(int kind, int acct, int object, double quantity, double amount, TDateTime when, double fee = 0, int cash = 0)
    {
        std::unique_ptr<TStdTransaction> made = TStdTransaction::CreateByTransType(kind, TransTableRecorded);
        auto *t = dynamic_cast<TStockTrans *>(made.get());
        ASSERT_TRUE(t) << kind;
        t->SetSecuAcct(acct);
        t->ObjectID = object;
        t->CashAcct = cash;
        t->SetQuantity(holdingtest::units(quantity));
        t->SetAmount(holdingtest::units(amount));
        t->TotalFee = holdingtest::units(fee);
        t->SetTransDate(when);
        ASSERT_TRUE(t->Save()) << kind;
    }
    // A transaction of Kind with one line: Amount of Object in (positive) or out of Acct.
    void line(int kind, int acct, int object, double amount, TDateTime when)
    {
        const QString day = jetdate::formatDate(when);
        exec(QStringLiteral("insert into TBTransaction (TransType, TDate, AcctNo1, AssetID1, Sum1) values (%1, #%2#, %3, %4, %5)")
                 .arg(kind).arg(day).arg(acct).arg(object).arg(amount, 0, 'f', 4));
        const int trans = value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
        exec(QStringLiteral("insert into TBStatement (TransID, AcctID, TransObjectID, Amount, TransDate) values (%1, %2, %3, %4, #%5#)")
                 .arg(trans).arg(acct).arg(object).arg(amount, 0, 'f', 4).arg(day));
    }
};

// A survey of March 2024 on the book, with closing prices of the shared price history.
class MarchSurvey : public SurveyBook
{
protected:
    void SetUp() override
    {
        SurveyBook::SetUp();
        set.SetBeginDate(jetdate::encodeDate(2024, 3, 1));
        set.SetEndDate(jetdate::encodeDate(2024, 3, 31));
    }
    void sharedPrice(const QString &code, int objType, TDateTime when, double price)
    {
        native(QStringLiteral("INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) "
                              "VALUES ('%1', %2, %3, 1, 1, %4)")
                   .arg(code)
                   .arg(when)
                   .arg(price)
                   .arg(objType));
    }
    TReportSet set;
};

} // namespace surveytest
