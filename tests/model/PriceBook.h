#pragma once
// A fresh copy of the template book with a fresh copy of the shared public database attached as
// "lslink", designated by CurrentConnection; an empty price cache as the open book's cache; a
// recording object dictionary; the error log in the test folder and the data-change counter at 0.
#include "BusinessUT.h"
#include "Price.h"
#include "PriceMemory.h"
#include "TransObject.h"

#include "TemplateBook.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace pricetest {

// Records what the objects tell the dictionary, one line per call; answers currency lookups from
// a table the test fills.
class RecordingObjectDic : public TTransObjectDicLink
{
public:
    void AddItem(TList List, const QString &Name, int ID, const QString &Code1) override
    {
        calls << QStringLiteral("Add|%1|%2|%3|%4").arg(List).arg(Name).arg(ID).arg(Code1);
    }
    void AddTypedItem(TList List, const QString &Name, int ID, const QString &Code1, const QString &Code2) override
    {
        calls << QStringLiteral("AddTyped|%1|%2|%3|%4|%5").arg(List).arg(Name).arg(ID).arg(Code1, Code2);
    }
    void RemoveItem(TList List, int ID) override { calls << QStringLiteral("Remove|%1|%2").arg(List).arg(ID); }
    bool FindObjectCurrency(int ObjectID, int &CurrencyID) override
    {
        if (!currencies.contains(ObjectID))
            return false;
        CurrencyID = currencies.value(ObjectID);
        return true;
    }

    QStringList calls;
    QHash<int, int> currencies;
};

inline TDateTime day(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

class PriceBook : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(testenv::copyWritable(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        savedCache = PriceMemory;
        cache = std::make_unique<TPriceMemory>();
        PriceMemory = cache.get();
        SetTransObjectDicLink(&dic);
    }

    void TearDown() override
    {
        TemplateBookTest::TearDown();
        SetTransObjectDicLink(nullptr);
        PriceMemory = savedCache;
        cache.reset();
    }

    // Makes every statement of Kind ("INSERT", "UPDATE", "DELETE") on Table fail; a temporary
    // trigger, which may name a table of the attached shared database too.
    void refuse(const QString &kind, const QString &table)
    {
        static int n = 0;
        native(QStringLiteral("CREATE TEMP TRIGGER refuse_%1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                   .arg(++n)
                   .arg(kind, table));
    }
    // The rows of TBStdPrice of one object as "date|measure|objectQuant|measureQuant", newest first.
    QStringList bookPrices(int objectID)
    {
        QStringList rows;
        if (!q->OpenSQL(QStringLiteral("select * from TBStdPrice where ObjectID=%1 order by PriceDate desc, "
                                       "MessureObjectID")
                            .arg(objectID)))
            return {QStringLiteral("<failed>")};
        while (!q->Eof()) {
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(jetdate::formatDateTime(q->FieldByName("PriceDate")->AsDateTime()))
                        .arg(q->FieldByName("MessureObjectID")->AsInteger())
                        .arg(q->FieldByName("ObjectQuant")->AsCurrency().toString(4),
                             q->FieldByName("MessureQuant")->AsCurrency().toString(4));
            q->Next();
        }
        q->Close();
        return rows;
    }
    // The shared history of a code as "date|price|currency", oldest first.
    QStringList sharedPrices(const QString &code, int objType)
    {
        QStringList rows;
        if (!q->OpenSQL(QStringLiteral("select * from TBSecuPrice where SecuCode=\"%1\" and ObjType=%2 order by Pricedate")
                            .arg(code)
                            .arg(objType)))
            return {QStringLiteral("<failed>")};
        while (!q->Eof()) {
            rows << QStringLiteral("%1|%2|%3")
                        .arg(jetdate::formatDate(q->FieldByName("Pricedate")->AsDateTime()),
                             q->FieldByName("Price")->AsCurrency().toString(4))
                        .arg(q->FieldByName("CurrType")->AsInteger());
            q->Next();
        }
        q->Close();
        return rows;
    }
    // The cached price per unit of a pair and its date, "date|price", or "-" when none.
    QString cached(int objectID, int measureID)
    {
        Currency price;
        TDateTime date = 0;
        if (!PriceMemory->GetLatestPrice(objectID, measureID, price, date))
            return QStringLiteral("-");
        return jetdate::formatDate(date) + QLatin1Char('|') + price.toString(4);
    }

    // A stored security of the given type, code and name; its ID.
    int addSecurity(const QString &code, int secuType = 2, int currType = 0, const QString &name = QStringLiteral("甲公司"))
    {
        TSecuritiesObj s;
        s.SecuCode = code;
        s.SecuName = name;
        s.SecuType = secuType;
        s.CurrType = currType;
        EXPECT_TRUE(s.Save());
        return s.ID;
    }
    int addFund(const QString &code, int currType = 1)
    {
        TOpenFundObj f;
        f.Code = code;
        f.ShortName = QStringLiteral("成长基金");
        f.FullName = QStringLiteral("某某成长混合型基金");
        f.CurrType = currType;
        EXPECT_TRUE(f.Save());
        return f.ID;
    }

    QString shared;
    TPriceMemory *savedCache = nullptr;
    std::unique_ptr<TPriceMemory> cache;
    RecordingObjectDic dic;
};

} // namespace pricetest
