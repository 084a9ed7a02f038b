#pragma once
// What the tests of reads that stand for a grouping select share: accounts saved through their
// kinds, and a table of report sets (periods, account and object lists) whose lists name the
// book's accounts and objects by words.
#include "BussAccountUT.h"
#include "JetDate.h"
#include "ReportSet.h"
#include "StdAcct.h"
#include "Transfer.h"

#include <gtest/gtest.h>

#include <QHash>

#include <memory>

namespace readcases {

inline TDateTime on(int y, int m, int d) { return jetdate::encodeDate(y, m, d); }

// A new account of Kind as its wizard saves it; its ID.
inline int saveAccount(int Kind, const QString &Name, int Curr, int Owner = 0, bool Hide = false)
{
    std::unique_ptr<TStdAcct> a = NewAcctOfType(Kind);
    a->Name = Name;
    a->CurrType = Curr;
    a->Owner = Owner;
    a->HideFlag = Hide;
    EXPECT_TRUE(a->Save()) << Name.toStdString();
    return a->ID;
}

// Quantity of Object moved from one account to another (or within one) as the transfer dialog
// saves it.
inline void saveTransfer(int From, int To, int Object, double Quantity, TDateTime When)
{
    TCashXfer t;
    t.SetTransDate(When);
    t.SetFromAcct(From);
    t.SetToAcct(To);
    t.SetObject(Object);
    t.SetAmount(Currency::fromDouble(Quantity));
    ASSERT_TRUE(t.Save());
}

// Given of currency From changed into Got of currency To inside Acct, as the exchange dialog saves it.
inline void saveExchange(int Acct, int From, double Given, int To, double Got, TDateTime When)
{
    TCurrExchange t;
    t.SetTransDate(When);
    t.SetAcct(Acct);
    t.FromObject = From;
    t.ToObject = To;
    t.SetOutAmount(Currency::fromDouble(Given));
    t.InAmount = Currency::fromDouble(Got);
    ASSERT_TRUE(t.Save());
}

struct ReadCase
{
    const char *name;
    TDateTime begin, end;
    const char *accounts; // the set's account list ("" all), words for IDs
    const char *objects;  // the set's object list, words for IDs
    size_t rows;          // how many the book gives
};

// The case's period and lists into Set, each word of IDs replaced by its ID.
inline void fillSet(const ReadCase &Case, const QHash<QString, int> &IDs, TReportSet &Set)
{
    auto list = [&IDs](const char *Text) {
        QStringList items = QString::fromLatin1(Text).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (QString &item : items)
            if (IDs.contains(item))
                item = QString::number(IDs.value(item));
        return items.join(QLatin1Char(','));
    };
    Set.SetBeginDate(Case.begin);
    Set.SetEndDate(Case.end);
    Set.AcctSetString = list(Case.accounts);
    Set.ObjSetStr = list(Case.objects);
}

} // namespace readcases
