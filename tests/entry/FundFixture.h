#pragma once
// A book with a fund account (yuan) and three funds for the fund dialogs: holdings bought and sold
// through the model, front-end or back-end, and the driving of the dialogs by control name.
#include "EntryFixture.h"

#include "AcctDicAdapter.h"
#include "StockTrans.h"

#include <QLabel>
#include <QRadioButton>

namespace entrytest {

constexpr int FundAcct = 10;    // 我的基金, RMB
constexpr int DollarFund = 11;  // a fund account in dollars
constexpr int Growth = 100;     // 519001 成长基金: subscription 1.5 %, redemption 0.5 %
constexpr int ValueFund = 101;     // 519002 价值基金: subscription 1.2 %, redemption 0.5 %
constexpr int BondFund = 102;     // 519003 债券基金: no rates

class FundTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                              "(10, '我的基金', 10, 1), (11, '美元基金', 10, 2)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 4, '成长基金'), (101, 4, '价值基金'), (102, 4, '债券基金')"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) VALUES "
                              "(100, '某某成长混合型基金', '成长基金', 0.015, 0.005, '519001', 1),"
                              "(101, '某某价值基金', '价值基金', 0.012, 0.005, '519002', 1),"
                              "(102, '某某债券基金', '债券基金', 0, 0, '519003', 1)"));
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        boxes.clear();
    }
    void TearDown() override
    {
        RemoveDicAdapters();
        EntryTest::TearDown();
    }

    // Units of Fund bought into (or sold from) the fund account at Price, paid from (or to) the
    // account itself, without fees.
    int buy(int Fund, double Units, double Price, int ChargeMode = 0, int DaysAgo = 10)
    {
        TFundBuy deal;
        return store(deal, Fund, Units, Price, ChargeMode, DaysAgo);
    }
    int sell(int Fund, double Units, double Price, int ChargeMode = 0)
    {
        TFundSell deal;
        return store(deal, Fund, Units, Price, ChargeMode, 5);
    }
    int store(TStockTrans &Deal, int Fund, double Units, double Price, int ChargeMode, int DaysAgo)
    {
        Deal.SetSecuAcct(FundAcct);
        Deal.ObjectID = Fund;
        Deal.Price = Price;
        Deal.ChargeMode = ChargeMode;
        Deal.SetQuantity(Currency::fromDouble(Units));
        Deal.SetAmount(Currency::fromDouble(Units * Price));
        Deal.SetTransDate(jetdate::today() - DaysAgo);
        EXPECT_TRUE(Deal.Save());
        return Deal.ID;
    }
    // A header column of a stored transaction in ten-thousandths.
    qint64 raw(int TransId, const char *Column)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT CAST(ROUND(%1*10000) AS INTEGER) FROM TBTransaction WHERE ID=%2")
                                     .arg(QString::fromLatin1(Column))
                                     .arg(TransId))
            .trimmed()
            .toLongLong();
    }
    static QString text(QWidget *Dialog, const char *Name)
    {
        auto *e = child<QLineEdit>(Dialog, Name);
        return e ? e->text() : QString();
    }
    // Types Text into the edit and leaves it, as the user would.
    static void type(QWidget *Dialog, const char *Name, const QString &Text)
    {
        if (auto *e = child<QLineEdit>(Dialog, Name)) {
            e->setText(Text);
            leave(e);
        }
    }
    // Chooses Key in the drop-down as the user would (its close-up handler runs).
    static void choose(QWidget *Dialog, const char *Name, int Key)
    {
        if (auto *d = child<shell::TLsDropDownList>(Dialog, Name)) {
            d->SetKey(Key);
            if (d->OnCloseUp)
                d->OnCloseUp(d);
        }
    }
    static bool shown(QWidget *Dialog, const char *Name)
    {
        auto *w = child<QWidget>(Dialog, Name);
        return w && w->isVisibleTo(Dialog);
    }
};

} // namespace entrytest
