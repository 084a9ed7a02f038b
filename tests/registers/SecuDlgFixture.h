#pragma once
// The book of the securities dialog tests: the entry fixture's accounts plus securities accounts of
// several sub-kinds and a fund account, a listed share, a new share applied for and a fund, and the
// shared database linked (its public fee schedule).
#include "EntryFixture.h"

#include "TemplateBook.h"

namespace secudlgtest {

constexpr int StockAcct = 10;  // 股票账户, A shares, RMB
constexpr int HShareAcct = 11; // 港股账户, H shares
constexpr int FundAcct = 12;   // 基金账户, RMB
constexpr int BShareAcct = 13; // 沪B账户, Shanghai B shares
constexpr int OtherStock = 14; // 另一股票账户, A shares, RMB
constexpr int Share = 100;     // 浦发银行 600000
constexpr int NewShare = 106;  // 新股 601999
constexpr int Fund = 102;      // 成长基金

class SecuDlgTest : public entrytest::EntryTest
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
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType) VALUES "
                              "(10, '股票账户', 8, 0, 1), (11, '港股账户', 8, 0, 3), (12, '基金账户', 10, 0, 1),"
                              "(13, '沪B账户', 8, 0, 2), (14, '另一股票账户', 8, 0, 1)"));
        native(QStringLiteral("INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES "
                              "(10, '', '', 1), (11, '', '', 4), (13, '', '', 2), (14, '', '', 1)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '浦发银行' || char(4) || '600000'), (106, 3, '新股'), (102, 4, '成长基金')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType) VALUES "
                              "(100, '浦发银行', '600000', 2, 1), (106, '新股', '601999', 2, 1)"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType) "
                              "VALUES (102, '某某成长混合型基金', '成长基金', 0.015, 0.005, '519001', 1)"));
        RebuildDicTables();
    }

    int countOf(int Kind, int TransBID)
    {
        return count(QStringLiteral("from TBTransaction where TransType=%1 and TransBID=%2").arg(Kind).arg(TransBID));
    }
    double sumOf(const QString &Column, int Kind)
    {
        return value(QStringLiteral("select %1 as V from TBTransaction where TransType=%2").arg(Column).arg(Kind),
                     QStringLiteral("V"))
            .toDouble();
    }
};

} // namespace secudlgtest
