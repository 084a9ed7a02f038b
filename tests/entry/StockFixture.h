#pragma once
// A book with stock accounts for the stock dialogs: an A-share account (RMB), a Shanghai B-share
// account (USD) and an H-share account, the shared database with a known public fee schedule, a
// few securities of each fee kind and holdings bought through the model.
#include "EntryFixture.h"

#include "AcctDicAdapter.h"
#include "BondCalc.h"
#include "StockTrans.h"

#include <QCheckBox>
#include <QLabel>

namespace entrytest {

constexpr int StockAcct = 10; // A shares, RMB
constexpr int BAcct = 11;     // Shanghai B shares, USD
constexpr int HAcct = 12;     // H shares
constexpr int Pufa = 100;     // 600000, Shanghai share: fee type 1
constexpr int Bond = 101;     // 010107, Shanghai bond: fee type 4
constexpr int Sfz = 102;      // 000001, Shenzhen share: fee type 5
constexpr int PutWarrant = 104;  // 580001, Shanghai warrant: fee type 12
constexpr int CallWarrant = 105; // 580901, Shanghai warrant: fee type 11
constexpr int BShare = 106;   // 900901, Shanghai B share: fee type 9
constexpr int HShare = 107;   // 00700, H share: no fee type
constexpr int NeverHeld = 108; // 600028, Shanghai share the account never held

class StockTest : public EntryTest
{
protected:
    void SetUp() override
    {
        EntryTest::SetUp();
        if (HasFatalFailure())
            return;
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        // type, commission, stamp tax, settlement, levy, minimum commission, transfer, surcharge, cap
        setPublic(1, "0.003, 0.001, 0, 0, 5, 1, 0, 0");
        setPublic(2, "0.0025, 0, 0, 0, 5, 1, 0, 0");
        setPublic(4, "0.0002, 0, 0, 0, 1, 1, 0, 0");
        setPublic(5, "0.003, 0.001, 0, 0, 5, 1, 0, 0");
        setPublic(9, "0.003, 0.001, 0.0005, 0, 1, 1, 0, 100");
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType) VALUES "
                              "(10, '股票账户', 8, 1), (11, 'B股账户', 8, 2), (12, 'H股账户', 8, 3)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, SecuAcctType) VALUES (10, 1), (11, 2), (12, 4)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行'), (101, 3, '国债0107'), (102, 3, '深发展'), (104, 3, '认沽权证'),"
                              "(105, 3, '认购权证'), (106, 3, 'B股'), (107, 3, 'H股'), (108, 3, '中国石化')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(100, '浦发银行', '600000', 2, 1), (101, '国债0107', '010107', 4, 1),"
                              "(102, '深发展', '000001', 1, 1), (104, '认沽权证', '580001', 2, 1),"
                              "(105, '认购权证', '580901', 2, 1), (106, 'B股', '900901', 8, 2),"
                              "(107, 'H股', '00700', 9, 3), (108, '中国石化', '600028', 2, 1)"));
        InstallDicAdapters();
        RebuildDicTables();
        FreeAcctObjBalance();
        InitAcctObjBalance();
        buy(StockAcct, Pufa, 10000, 10);
        buy(StockAcct, Bond, 20000, 100);
        buy(StockAcct, Sfz, 5000, 8);
        buy(StockAcct, CallWarrant, 2000, 0.5);
        buy(StockAcct, PutWarrant, 1000, 0.2);
        buy(BAcct, BShare, 5000, 0.3);
        pump();
        boxes.clear();
    }
    void TearDown() override
    {
        RemoveDicAdapters();
        EntryTest::TearDown();
    }

    void setPublic(int Type, const char *Values)
    {
        native(QStringLiteral("UPDATE lslink.TbTransFee SET (YJFL, YHSL, JSFL, JYGF, ZDYJ, GHF, FJF, JSFSX) = (%1) WHERE Type=%2")
                   .arg(QString::fromLatin1(Values))
                   .arg(Type));
    }
    // Units of Object bought into Acct at Price, without fees, paid from the account itself. Price is
    // as the purchase stores it: per unit, for a bond per 100 of face value.
    int buy(int Acct, int Object, qint64 Units, double Price)
    {
        TStockBuy deal;
        deal.SetSecuAcct(Acct);
        deal.ObjectID = Object;
        deal.Price = Price;
        deal.SetQuantity(Currency::fromUnits(Units));
        double fee = 0, commission = 0;
        const int priceUnit = TBondCalc().CalcTradeFee(Object, double(Units), Price, fee, commission, Acct);
        deal.SetAmount(Currency::fromDouble(double(Units) * Price / priceUnit));
        deal.SetTransDate(jetdate::today() - 10);
        EXPECT_TRUE(deal.Save());
        return deal.ID;
    }
    // The account's own fee rows as "type|commission|stamp tax" lines.
    QString acctFees(int Acct)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT Type, YJFL, YHSL FROM TBAcctTransFee WHERE AcctID=%1 ORDER BY Type").arg(Acct));
    }
    // The header fields of a stored transaction.
    QString header(int TransId, const char *Fields)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT %1 FROM TBTransaction WHERE ID=%2").arg(QString::fromLatin1(Fields)).arg(TransId))
            .trimmed();
    }
    // The holdings line of a transaction: "quantity|cost|esum" in currency units.
    QString holdingLine(int TransId, int Acct)
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("SELECT Amount, Cost, ESum FROM TBStatement WHERE TransId=%1 AND AcctID=%2 "
                                                "AND TransObjectID<>%3 ORDER BY ID LIMIT 1")
                                     .arg(TransId)
                                     .arg(Acct)
                                     .arg(RMB))
            .trimmed();
    }
    static QString text(QWidget *Dialog, const char *Name)
    {
        auto *e = child<QLineEdit>(Dialog, Name);
        return e ? e->text() : QString();
    }
    static QString label(QWidget *Dialog, const char *Name)
    {
        auto *l = child<QLabel>(Dialog, Name);
        return l ? l->text() : QString();
    }
    static void closeUp(QWidget *Dialog, const char *Name)
    {
        if (auto *d = child<shell::TLsDropDownList>(Dialog, Name); d && d->OnCloseUp)
            d->OnCloseUp(d);
    }
    static QList<int> keys(QWidget *Dialog, const char *Name)
    {
        QList<int> list;
        if (auto *d = child<shell::TLsDropDownList>(Dialog, Name))
            for (int i = 0; i < d->Items()->Count(); ++i)
                list << d->Items()->Objects(i);
        return list;
    }
};

} // namespace entrytest
