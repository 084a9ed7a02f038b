// Holdings objects: storing, naming, use tests, lookups and the units of their saves and deletes.
#include "PriceBook.h"

namespace trans_object_test {

using namespace pricetest;

namespace {

// Fixture for the tests below: each starts from the book that PriceBook sets up, with the price
// cache already filled. The helpers read the common object table, so they work for each kind of
// object.
class Objects : public PriceBook
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because the cache load that follows reads the book.
        // Tests rely on rates that are in it from the start, such as 7.1 for currency 2.
        PriceBook::SetUp();
        PriceMemory->Load();
    }
    // Counts objects of all kinds together, since a currency, a security, a fund, a bond and a
    // goods item each have one row in this table next to their detail row.
    int objectRows() { return count(QStringLiteral("from TBStdTransObject")); }
    // Gives the stored name, or an empty string for an ID that has no row, because the local
    // string is then left as it was created.
    QString objName(int id)
    {
        QString name;
        TStdTransObject::GetObjName(id, nullptr, name);
        return name;
    }
    static QString sep() { return QString(ObjNameSeparator); }
};

} // namespace

TEST_F(Objects, ARemittanceRateCurrencyIsStoredWithTheSuffixAndFoundByItsKind)
{
    TCurrencyObj c;
    c.ChineseName = QStringLiteral("新元");
    c.EnglishAbbr = QStringLiteral("SGD");
    // Kind 1 is what brings in the suffix: the name is set without it and read back from the table
    // with it.
    c.CashOrBill = 1;
    c.RMBPrice = Currency::fromDouble(5.3);
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(value(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(c.ID),
                    QStringLiteral("ChineseName")),
              QStringLiteral("新元(汇)"));
    EXPECT_EQ(value(QStringLiteral("select ID from TBCurrency where TransObjID=%1").arg(c.ID), QStringLiteral("ID")),
              QString::number(c.ID)); // the currency's code is its object ID
    // The stored object name puts the separator between name and abbreviation, while the display
    // name below joins the two directly.
    EXPECT_EQ(objName(c.ID), QStringLiteral("新元(汇)") + sep() + QStringLiteral("SGD"));
    QString display;
    c.GetDisplayName(display);
    EXPECT_EQ(display, QStringLiteral("新元(汇)SGD"));

    TCurrencyObj other;
    // The caller passes the plain name and the kind; the lookup matches the suffixed row for kind
    // 1 only. So the same name may still be used for kind 0.
    EXPECT_TRUE(other.NameExists(QStringLiteral("新元"), 1));
    EXPECT_FALSE(other.NameExists(QStringLiteral("新元"), 0));
    EXPECT_TRUE(other.AbbrExists(QStringLiteral("SGD"), 1));
    EXPECT_FALSE(other.AbbrExists(QStringLiteral("SGD"), 0));
    EXPECT_FALSE(c.NameExists(QStringLiteral("新元"), 1)); // not against itself

    // Its rate is a price of the fixed date, and the cache converts with it.
    EXPECT_EQ(bookPrices(c.ID), QStringList{QStringLiteral("2003-01-01|1|1.0000|5.3000")});
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(c.ID, 1), 5.3);
    // No price is stored between these two currencies, so the rate goes through currency 1: 5.3
    // for this one divided by 7.1 for currency 2, about 0.746.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(c.ID, 2), 5.3 / 7.1);
    // The second arg fills both %2 markers, so the object ID is expected twice. The first 0 is the
    // dictionary's group for currencies; bonds use 2 and goods types 5 in the tests below.
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Add|0|%1|%2|%2").arg(objName(c.ID)).arg(c.ID));

    // A name that already holds the character is stored as it is; a long one gives way to the suffix.
    TCurrencyObj named;
    named.ChineseName = QStringLiteral("美元汇");
    named.CashOrBill = 1;
    ASSERT_TRUE(named.Save());
    TCurrencyObj loaded;
    ASSERT_TRUE(loaded.Load(named.ID));
    EXPECT_EQ(loaded.ChineseName, QStringLiteral("美元汇"));
    TCurrencyObj longName;
    // Ten characters plus the three of the suffix do not fit. The name is cut to its first eight
    // so that the suffix stays whole, which gives 8 + 3 = 11 characters.
    longName.ChineseName = QStringLiteral("一二三四五六七八九十");
    longName.CashOrBill = 1;
    ASSERT_TRUE(longName.Save());
    ASSERT_TRUE(loaded.Load(longName.ID));
    EXPECT_EQ(loaded.ChineseName, QStringLiteral("一二三四五六七八(汇)"));
}

// Runs the five kinds through the same base class pointer, so the rules checked here belong to
// Save itself and not to one kind: one new common row, the largest ID, the right type, and no
// second row on a repeated save.
TEST_F(Objects, EverySaveOfANewObjectAddsOneRowAndTakesTheLargestID)
{
    TCurrencyObj currency;
    currency.ChineseName = QStringLiteral("卢布");
    TPracObject goods;
    goods.PracName = QStringLiteral("电视机");
    TSecuritiesObj security;
    security.SecuCode = QStringLiteral("600001");
    TOpenFundObj fund;
    fund.Code = QStringLiteral("110011");
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("凭证式国债");
    for (TStdTransObject *object : std::initializer_list<TStdTransObject *>{&currency, &goods, &security, &fund, &bond}) {
        // Both counters are read inside the loop, just before the save, because the objects saved
        // in earlier rounds have already raised them.
        const int before = objectRows();
        const int changes = DataChangeCount;
        ASSERT_TRUE(object->Save()) << object->ObjectTypeID;
        EXPECT_EQ(objectRows(), before + 1);
        EXPECT_EQ(QString::number(object->ID),
                  value(QStringLiteral("select max(TransObjID) as M from TBStdTransObject"), QStringLiteral("M")));
        EXPECT_EQ(value(QStringLiteral("select ObjectTypeID from TBStdTransObject where TransObjID=%1").arg(object->ID),
                        QStringLiteral("ObjectTypeID")),
                  QString::number(object->ObjectTypeID));
        EXPECT_TRUE(object->Loaded);
        // Only growth is required, not a step of one, so a save may count more than one change.
        EXPECT_GT(DataChangeCount, changes);
        // A second save updates the same rows.
        ASSERT_TRUE(object->Save());
        EXPECT_EQ(objectRows(), before + 1);
    }
    // Each detail table holds one row after two saves, so the second save did not duplicate the
    // detail row either.
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBPracObj")), 1);
}

// Each kind is saved from one object and loaded into a fresh one, so the values compared come from
// the tables and not from memory.
TEST_F(Objects, EachKindComesBackAsItWasSaved)
{
    TSecuritiesObj s;
    // The blanks around the code are trimmed by the save, while the double quotes in the name must
    // come back unchanged although the text goes through SQL.
    s.SecuCode = QStringLiteral(" 600001 ");
    s.SecuName = QStringLiteral("甲公司\"优选\"");
    s.SecuType = 11;
    s.CurrType = 4;
    s.IsOptional = true;
    ASSERT_TRUE(s.Save());
    TSecuritiesObj s2;
    ASSERT_TRUE(s2.Load(s.ID));
    EXPECT_EQ(s2.SecuCode, QStringLiteral("600001"));
    EXPECT_EQ(s2.SecuName, QStringLiteral("甲公司\"优选\""));
    EXPECT_EQ(s2.SecuType, 11);
    EXPECT_EQ(s2.CurrType, 4);
    EXPECT_TRUE(s2.IsOptional);
    EXPECT_EQ(s2.ObjectTypeID, 3);

    TOpenFundObj f;
    f.Code = QStringLiteral("110011");
    f.ShortName = QStringLiteral("成长基金");
    f.FullName = QStringLiteral("某某成长混合型证券投资基金");
    f.SGRate = 0.015;
    f.SHRate = 0.005;
    f.CurrType = 2;
    ASSERT_TRUE(f.Save());
    TOpenFundObj f2;
    ASSERT_TRUE(f2.Load(f.ID));
    EXPECT_EQ(f2.FullName, f.FullName);
    EXPECT_DOUBLE_EQ(f2.SGRate, 0.015);
    EXPECT_DOUBLE_EQ(f2.SHRate, 0.005);
    EXPECT_EQ(f2.CurrType, 2);
    // Never set on the saved fund, so this checks the default after a round trip.
    EXPECT_FALSE(f2.IsOptional);

    TNMarketBondObject b;
    b.DebtName = QStringLiteral("2024年凭证式国债(一期)");
    b.PubDate = day(2024, 3, 10);
    b.EndDate = day(2027, 3, 10);
    b.Rate = 0.025;
    b.PayDate1 = day(2025, 3, 10);
    b.PayCost1 = Currency::fromDouble(2.5);
    b.PayType = 2;
    b.ParValue = Currency::fromUnits(100);
    b.TaxFlag = true;
    ASSERT_TRUE(b.Save());
    TNMarketBondObject b2;
    ASSERT_TRUE(b2.Load(b.ID));
    EXPECT_EQ(b2.DebtName, b.DebtName);
    EXPECT_EQ(b2.PubDate, day(2024, 3, 10));
    EXPECT_EQ(b2.EndDate, day(2027, 3, 10));
    EXPECT_DOUBLE_EQ(b2.Rate, 0.025);
    EXPECT_EQ(b2.PayCost1, Currency::fromDouble(2.5));
    EXPECT_EQ(b2.PayType, 2);
    EXPECT_TRUE(b2.TaxFlag);
    // The bond was saved without setting a currency; it comes back with 1, the default.
    EXPECT_EQ(b2.CurrType, 1);

    TPracObject g;
    g.PracName = QStringLiteral("钢琴");
    g.Description = QStringLiteral("立式");
    g.SetPracType(5);
    // The setter takes a currency ID and also fills CurrName, just as SetPracType fills the type
    // name. Both names are checked on the loaded object below.
    g.SetMessureObjID(2);
    g.Value = Currency::fromUnits(1000);
    g.InitValue = Currency::fromUnits(1500);
    ASSERT_TRUE(g.Save());
    TPracObject g2;
    ASSERT_TRUE(g2.Load(g.ID));
    EXPECT_EQ(g2.PracName, QStringLiteral("钢琴"));
    EXPECT_EQ(g2.Type, 5);
    EXPECT_EQ(g2.PracTypeName, QStringLiteral("收藏品"));
    EXPECT_EQ(g2.MessureObjID, 2);
    EXPECT_EQ(g2.CurrName, QStringLiteral("美元"));
    EXPECT_EQ(g2.Value, Currency::fromUnits(1000));
    EXPECT_EQ(g2.InitValue, Currency::fromUnits(1500));
    // The price row comes from Value, not from InitValue: one item costs 1000 in currency 2. The
    // parts are date, measuring currency, quantity and price.
    EXPECT_EQ(bookPrices(g.ID), QStringList{QStringLiteral("2003-01-01|2|1.0000|1000.0000")});
    // The item is priced in currency 2 only, so its rate in currency 1 is converted: 1000 * 7.1 =
    // 7100.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(g.ID, 1), 7100);
}

// The checks read the saved object itself, not a reloaded one: Save writes the shortened texts
// back into its fields, so memory and table agree afterwards.
TEST_F(Objects, TextsAreTrimmedAndCutToTheirColumns)
{
    TSecuritiesObj s;
    s.SecuCode = QStringLiteral("1234567890");
    s.SecuName = QStringLiteral("一二三四五六七八九十一");
    ASSERT_TRUE(s.Save());
    // Ten characters are cut to the eight of the code column; the name below loses its eleventh
    // character and keeps ten.
    EXPECT_EQ(s.SecuCode, QStringLiteral("12345678"));
    EXPECT_EQ(s.SecuName, QStringLiteral("一二三四五六七八九十"));
    TPracObject g;
    g.PracName = QStringLiteral("  沙发  ");
    ASSERT_TRUE(g.Save());
    EXPECT_EQ(objName(g.ID), QStringLiteral("沙发"));
}

TEST_F(Objects, SecurityNamesAndTheUpdatedCurrencyOfItsType)
{
    TSecuritiesObj s;
    s.SecuCode = QStringLiteral("600001");
    s.SecuName = QStringLiteral("甲公司");
    s.SecuType = 8;
    s.CurrType = 2;
    ASSERT_TRUE(s.Save());
    QString display;
    s.GetDisplayName(display);
    // The display name joins code and name with a bar, while the stored object name uses the
    // common separator.
    EXPECT_EQ(display, QStringLiteral("600001|甲公司"));
    EXPECT_EQ(objName(s.ID), QStringLiteral("600001") + sep() + QStringLiteral("甲公司"));
    // The last two parts are the currency and the class derived from the type: type 8 gives 2 and
    // 2. For type 11 with currency 4 they are 4 and 6, as checked at the end.
    EXPECT_EQ(dic.calls.last(), QStringLiteral("AddTyped|1|600001|甲公司|%1|2|2").arg(s.ID));
    // The insert keeps the currency as held; an update writes it only for other shares (type 11).
    const QString curr = QStringLiteral("select CurrType from TBSecurities where TransObjID=%1").arg(s.ID);
    EXPECT_EQ(value(curr, QStringLiteral("CurrType")), QStringLiteral("2"));
    ASSERT_TRUE(s.Save());
    // The column drops to 0 on the second save although the object still holds 2. Nothing is lost
    // for type 8, because its currency follows from the type.
    EXPECT_EQ(value(curr, QStringLiteral("CurrType")), QStringLiteral("0"));
    s.SecuType = 11;
    s.CurrType = 4;
    ASSERT_TRUE(s.Save());
    EXPECT_EQ(value(curr, QStringLiteral("CurrType")), QStringLiteral("4"));
    EXPECT_EQ(dic.calls.last(), QStringLiteral("AddTyped|1|600001|甲公司|%1|4|6").arg(s.ID));
}

// Type and currency are separate mappings: types 7 and 9 share currency 3 but have classes 3 and
// 4. The types at both ends, 0 and 12, fall back to currency 1 and class 0.
TEST_F(Objects, SecurityCurrencyAndClassFollowTheType)
{
    const struct
    {
        int type, currency, klass;
    } cases[] = {{0, 1, 0}, {1, 1, 1}, {4, 1, 1}, {6, 1, 1}, {7, 3, 3}, {8, 2, 2},
                 {9, 3, 4}, {10, 2, 5}, {11, 6, 6}, {12, 1, 0}};
    for (const auto &c : cases) {
        // The second argument is the security's own currency. It is 6 in each call, yet only type
        // 11 returns it; the other types have a fixed currency.
        EXPECT_EQ(SecuCurrency(c.type, 6), c.currency) << c.type;
        EXPECT_EQ(SecuClass(c.type), c.klass) << c.type;
    }
}

TEST_F(Objects, ABondStoresItsParValueAsTodaysPricePerHundred)
{
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("凭证式国债");
    bond.ParValue = Currency::fromUnits(100);
    bond.CurrType = 1;
    ASSERT_TRUE(bond.Save());
    // Unlike the rates of currencies and goods, which carry the fixed date 2003-01-01, the bond's
    // price is dated today. The row says that 100 units cost 100.
    EXPECT_EQ(bookPrices(bond.ID),
              QStringList{jetdate::formatDate(jetdate::today()) + QStringLiteral("|1|100.0000|100.0000")});
    // The rate is per single unit: a price of 100 divided by the quantity 100 gives 1.0.
    EXPECT_DOUBLE_EQ(PriceMemory->GetRate(bond.ID, 1), 1.0);
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Add|2|凭证式国债|%1|1").arg(bond.ID));
}

// The type decides in which currency a price is measured and for what quantity it is quoted. Types
// 3 and 4 are quoted per 100 units, the others listed here per single unit.
TEST_F(Objects, SecurityPricesTakeTheClassOfTheirType)
{
    const struct
    {
        int type, currType;
        QString row; // objectQuant|measure
    } cases[] = {{2, 0, QStringLiteral("1|1.0000")},   {3, 0, QStringLiteral("1|100.0000")},
                 {4, 0, QStringLiteral("1|100.0000")}, {7, 0, QStringLiteral("3|1.0000")},
                 {9, 0, QStringLiteral("3|1.0000")},   {8, 0, QStringLiteral("2|1.0000")},
                 {10, 0, QStringLiteral("2|1.0000")},  {11, 5, QStringLiteral("5|1.0000")}};
    int code = 600100;
    for (const auto &c : cases) {
        // A new object and a new code for each case, so each price list read back holds exactly
        // one row.
        TSecuritiesObj s;
        ASSERT_TRUE(s.Load(addSecurity(QString::number(++code), c.type, c.currType)));
        ASSERT_GT(s.AddPrice(nullptr, day(2024, 3, 5), Currency::fromUnits(12)), 0) << c.type;
        // For type 7 the whole row is 2024-03-05|3|1.0000|12.0000: measured in currency 3, for one
        // unit, at a price of 12.
        EXPECT_EQ(bookPrices(s.ID), QStringList{QStringLiteral("2024-03-05|") + c.row + QStringLiteral("|12.0000")})
            << c.type;
    }
    // A given price object is cleared and used; an unknown type without one saves nothing.
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(addSecurity(QStringLiteral("600200"), 12)));
    // Zero is the result for nothing saved; a saved price returns a number above zero, as the
    // checks around it require.
    EXPECT_EQ(s.AddPrice(nullptr, day(2024, 3, 5), Currency::fromUnits(12)), 0);
    TBondprice given;
    // These two values must not survive the call. The row read back belongs to the security and is
    // measured in currency 1 for a quantity of 100.
    given.ObjectID = 9999;
    given.MessureObjectID = 7;
    ASSERT_GT(s.AddPrice(&given, day(2024, 3, 5), Currency::fromUnits(95)), 0);
    EXPECT_EQ(bookPrices(s.ID), QStringList{QStringLiteral("2024-03-05|1|100.0000|95.0000")});
}

TEST_F(Objects, ObjectsInUseAreNotDeleted)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    const int fund = addFund(QStringLiteral("110011"));
    // A reminder of funds (type 4) names both IDs: only the fund is held by it.
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID) values(4,%1)").arg(fund));
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID) values(4,%1)").arg(stock));
    TOpenFundObj f;
    ASSERT_TRUE(f.Load(fund));
    // IsUsed is what Delete goes by: the fund named by a reminder of its own kind is refused and
    // its row stays in place.
    EXPECT_TRUE(f.IsUsed());
    EXPECT_FALSE(f.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBOpenFund")), 1);
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(stock));
    EXPECT_FALSE(s.IsUsed());
    // The price gives the delete something to clean up, so the checks below can show that both the
    // price rows and the cached rate go with the object.
    ASSERT_GT(s.AddPrice(nullptr, day(2024, 3, 5), Currency::fromUnits(12)), 0);
    // Cleared here so that the list compared after the delete holds the calls of the delete alone,
    // which must be exactly one.
    dic.calls.clear();
    ASSERT_TRUE(s.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStdTransObject where TransObjID=%1").arg(stock)), 0);
    EXPECT_TRUE(bookPrices(stock).isEmpty());
    // The helper gives a dash when the cache has no rate for the pair.
    EXPECT_EQ(cached(stock, 1), QStringLiteral("-"));
    EXPECT_EQ(dic.calls, QStringList{QStringLiteral("Remove|1|%1").arg(stock)});

    // Statement lines hold goods items and bonds, planned ones too.
    TPracObject g;
    g.PracName = QStringLiteral("冰箱");
    ASSERT_TRUE(g.Save());
    EXPECT_FALSE(g.IsUsed());
    exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(g.ID));
    EXPECT_TRUE(g.IsUsed());
    TNMarketBondObject bond;
    bond.DebtName = QStringLiteral("凭证式国债");
    ASSERT_TRUE(bond.Save());
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(bond.ID));
    EXPECT_TRUE(bond.IsUsed());
    EXPECT_FALSE(bond.Delete());
    EXPECT_FALSE(TSecuritiesObj().Delete()); // never loaded or saved
}

TEST_F(Objects, ACurrencyIsUsedByEveryRowThatNamesIt)
{
    TCurrencyObj c;
    c.ChineseName = QStringLiteral("卢布");
    c.EnglishAbbr = QStringLiteral("RUB");
    ASSERT_TRUE(c.Save());
    // Its own rate is measured in currency 1, so nothing names it yet.
    EXPECT_FALSE(c.IsUsed());
    const QString users[] = {
        QStringLiteral("insert into TBBudget(CurrTypeID) values(%1)"),
        QStringLiteral("insert into TBStdAcct(Name,CurrType) values(\"x\",%1)"),
        QStringLiteral("update TBSystem set NameValue=\"%1\" where ID=1"),
        QStringLiteral("insert into TBOpenFund(TransObjID,CurrType) values(999,%1)"),
        QStringLiteral("insert into TBDebtObject(TransObjID,CurrType) values(999,%1)"),
        QStringLiteral("insert into TBStdPrice(ObjectID,MessureObjectID,ObjectQuant,MessureQuant) values(2,%1,1,1)"),
        QStringLiteral("insert into TBOldStatement(TransID,AcctID,TransObjectID) values(1,1,%1)"),
    };
    // Each reference is made in its own transaction and rolled back, so each round shows that this
    // one row alone is enough to keep the currency from being deleted.
    for (const QString &use : users) {
        conn.BeginTrans();
        exec(use.arg(c.ID));
        EXPECT_TRUE(c.IsUsed()) << use.toStdString();
        EXPECT_FALSE(c.Delete());
        conn.RollbackTrans();
    }
    TCurrencyObj base;
    ASSERT_TRUE(base.Load(1));
    EXPECT_TRUE(base.IsUsed()); // the book's base currency

    // With the references rolled back the same object can be deleted, so nothing else was holding
    // it. Its own rate goes with it and does not count as a use.
    ASSERT_TRUE(c.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBCurrency where TransObjID=%1").arg(c.ID)), 0);
    EXPECT_TRUE(bookPrices(c.ID).isEmpty());
}

// The type in the common row picks the class, and the object comes back already loaded. The result
// is null when the ID has no row, when the type has no class here, or when the detail row is not
// there.
TEST_F(Objects, CreateByIDGivesTheClassOfTheRowsType)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    const int fund = addFund(QStringLiteral("110011"));
    auto c = TStdTransObject::CreateByID(2);
    ASSERT_NE(dynamic_cast<TCurrencyObj *>(c.get()), nullptr);
    EXPECT_EQ(static_cast<TCurrencyObj *>(c.get())->EnglishAbbr, QStringLiteral("USD"));
    EXPECT_NE(dynamic_cast<TSecuritiesObj *>(TStdTransObject::CreateByID(stock).get()), nullptr);
    EXPECT_NE(dynamic_cast<TOpenFundObj *>(TStdTransObject::CreateByID(fund).get()), nullptr);
    // Object 10 does have a row, since its name is found in a later test, but it gives no object.
    EXPECT_EQ(TStdTransObject::CreateByID(10), nullptr); // the gold object
    EXPECT_EQ(TStdTransObject::CreateByID(4711), nullptr);
    // A row without its detail row is no object.
    exec(QStringLiteral("insert into TBStdTransObject(ObjectTypeID,ObjName) values(3,\"x\")"));
    const int orphan = value(QStringLiteral("select max(TransObjID) as M from TBStdTransObject"), QStringLiteral("M")).toInt();
    EXPECT_EQ(TStdTransObject::CreateByID(orphan), nullptr);
    TSecuritiesObj s;
    EXPECT_FALSE(s.Load(orphan));
    // A failed load must leave the flag unset, so callers can tell that the fields hold no stored
    // object.
    EXPECT_FALSE(s.Loaded);
}

TEST_F(Objects, TheCurrencyOfEveryKind)
{
    const struct
    {
        int secuType, currType, currency;
        QString name;
    } securities[] = {{2, 0, 1, QStringLiteral("人民币")},
                      {7, 0, 3, QStringLiteral("港元")},
                      {10, 0, 2, QStringLiteral("美元")},
                      {11, 4, 4, QStringLiteral("欧元")}};
    int code = 600000;
    for (const auto &c : securities) {
        // A marker text shows that the call really wrote the name and did not leave the old value
        // standing.
        QString name = QStringLiteral("untouched");
        EXPECT_EQ(TStdTransObject::GetObjCurrency(addSecurity(QString::number(++code), c.secuType, c.currType), name),
                  c.currency);
        EXPECT_EQ(name, c.name);
    }
    QString name;
    // A currency is its own currency, so the ID goes in and comes out as 3.
    EXPECT_EQ(TStdTransObject::GetObjCurrency(3, name), 3);
    EXPECT_EQ(name, QStringLiteral("港元"));
    EXPECT_EQ(TStdTransObject::GetObjCurrency(addFund(QStringLiteral("110011"), 2), name), 2);
    EXPECT_EQ(name, QStringLiteral("美元"));
    TPracObject g;
    g.PracName = QStringLiteral("相机");
    g.SetMessureObjID(4);
    ASSERT_TRUE(g.Save());
    EXPECT_EQ(TStdTransObject::GetObjCurrency(g.ID, name), 4);
    EXPECT_EQ(name, QStringLiteral("欧元"));
    name = QStringLiteral("untouched");
    // Without a currency the result is 0 and the name stays as the caller set it. A caller must
    // check the number before using the name.
    EXPECT_EQ(TStdTransObject::GetObjCurrency(10, name), 0);
    EXPECT_EQ(TStdTransObject::GetObjCurrency(4711, name), 0);
    EXPECT_EQ(name, QStringLiteral("untouched"));
    EXPECT_EQ(objName(10), QStringLiteral("标准黄金"));
    EXPECT_EQ(objName(4711), QString());
}

TEST_F(Objects, CodesAndNamesAreFoundExceptOnTheObjectItself)
{
    const int stock = addSecurity(QStringLiteral("600001"));
    TSecuritiesObj s;
    // The object is neither loaded nor saved yet, so no row counts as its own and the code is
    // found. After the load below the same question gives false.
    EXPECT_TRUE(s.CodeExists(QStringLiteral("600001")));
    EXPECT_FALSE(s.CodeExists(QStringLiteral("600002")));
    EXPECT_EQ(s.FindByCode(QStringLiteral("600001")), stock);
    // A double quote inside the code is part of the search text and gives 0, the result for not
    // found.
    EXPECT_EQ(s.FindByCode(QStringLiteral("60000\"1")), 0);
    ASSERT_TRUE(s.Load(stock));
    EXPECT_FALSE(s.CodeExists(QStringLiteral("600001")));

    addFund(QStringLiteral("110011"));
    TOpenFundObj f;
    EXPECT_TRUE(f.CodeExists(QStringLiteral("110011")));
    EXPECT_FALSE(f.CodeExists(QStringLiteral("110012")));

    TNMarketBondObject b;
    b.DebtName = QStringLiteral("凭证式\"国债\"");
    ASSERT_TRUE(b.Save());
    EXPECT_FALSE(b.NameExists(QStringLiteral("凭证式\"国债\"")));
    // A fresh object finds the name that the saved bond does not report against itself, and the
    // quotes in it match as well.
    EXPECT_TRUE(TNMarketBondObject().NameExists(QStringLiteral("凭证式\"国债\"")));

    TPracObject g;
    g.PracName = QStringLiteral("冰箱");
    ASSERT_TRUE(g.Save());
    EXPECT_TRUE(TPracObject().NameExists(QStringLiteral("冰箱")));
    EXPECT_FALSE(g.NameExists(QStringLiteral("冰箱")));
}

TEST_F(Objects, AFailedStatementLeavesNoHalfObject)
{
    const int rows = objectRows();
    // Refusing only the insert of the detail row shows that the common row is not left behind: the
    // count of objects is unchanged, the ID stays 0 and the dictionary is not told.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBSecurities"));
    TSecuritiesObj s;
    s.SecuCode = QStringLiteral("600001");
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(s.ID, 0);
    EXPECT_FALSE(s.Loaded);
    EXPECT_EQ(objectRows(), rows);
    EXPECT_TRUE(dic.calls.isEmpty());

    // The rate of a currency is part of its save: without it nothing is stored, not even in the cache.
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStdPrice"));
    TCurrencyObj c;
    c.ChineseName = QStringLiteral("卢布");
    c.RMBPrice = Currency::fromDouble(0.08);
    EXPECT_FALSE(c.Save());
    EXPECT_EQ(objectRows(), rows);
    // The numbers are those of the book before the save: nine currencies stored and eight rates in
    // the cache.
    EXPECT_EQ(count(QStringLiteral("from TBCurrency")), 9);
    EXPECT_EQ(PriceMemory->Count(), 8);

    // An edit that fails leaves the stored row as it was.
    TCurrencyObj usd;
    // The refusal on the price table still stands, so this edit fails on the rate. The new
    // abbreviation must not be stored either, and the cache must still answer 7.1.
    ASSERT_TRUE(usd.Load(2));
    usd.RMBPrice = Currency::fromDouble(7.3);
    usd.EnglishAbbr = QStringLiteral("USX");
    EXPECT_FALSE(usd.Save());
    // A failed edit keeps its ID, unlike a failed first save, which leaves 0.
    EXPECT_EQ(usd.ID, 2);
    EXPECT_EQ(objName(2), QStringLiteral("美元") + sep() + QStringLiteral("USD"));
    EXPECT_EQ(cached(2, 1), QStringLiteral("2003-01-01|7.1000"));
}

TEST_F(Objects, AFailedDeleteLeavesTheObjectWhole)
{
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(addSecurity(QStringLiteral("600001"))));
    ASSERT_GT(s.AddPrice(nullptr, day(2024, 3, 5), Currency::fromUnits(12)), 0);
    // The detail row, the price and the cached rate must all outlive a refusal on the common row,
    // so the delete has to work as one unit, cache included.
    refuse(QStringLiteral("DELETE"), QStringLiteral("TBStdTransObject"));
    EXPECT_FALSE(s.Delete());
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 1);
    EXPECT_EQ(bookPrices(s.ID).size(), 1);
    EXPECT_EQ(cached(s.ID, 1), QStringLiteral("2024-03-05|12.0000"));
}

TEST_F(Objects, ReferencesMoveFromOneObjectToAnotherTogether)
{
    // Object 500 stands once in each of the two asset columns, with 7 on the other side, so both
    // columns have to be moved for the count of two below.
    exec(QStringLiteral("insert into TBTransaction(TransType,AssetID1,AssetID2) values(10,500,7)"));
    exec(QStringLiteral("insert into TBTransaction(TransType,AssetID1,AssetID2) values(10,7,500)"));
    exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID) values(1,1,500)"));
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,500)"));
    ASSERT_TRUE(TStdTransObject::ReplaceObjectRefs(500, 600));
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where AssetID1=600 or AssetID2=600")), 2);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where AssetID1=500 or AssetID2=500")), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStatement where TransObjectID=600")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where TransObjectID=500")), 1); // only these two tables

    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBStatement"));
    EXPECT_FALSE(TStdTransObject::ReplaceObjectRefs(600, 700));
    // The transactions still name 600 although only the statement table was refused: both tables
    // change together or not at all.
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where AssetID1=600 or AssetID2=600")), 2);
}

TEST_F(Objects, AMergeMovesEveryReferenceKindAndTheOtherCallersKeepTheirs)
{
    // Both asset columns hold 500 here, and the check asks for 600 in both, so a move that touched
    // only one column would fail it.
    for (const char *table : {"TBTransaction", "TBOldTransaction", "TBPlanTransaction"})
        exec(QStringLiteral("insert into %1(TransType,AssetID1,AssetID2) values(10,500,500)").arg(QLatin1String(table)));
    for (const char *table : {"TBStatement", "TBOldStatement", "TBPlanStatement"})
        exec(QStringLiteral("insert into %1(TransID,AcctID,TransObjectID) values(1,1,500)").arg(QLatin1String(table)));
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID) values(3,500)"));
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID) values(1,500)")); // an account's
    // The third argument is the reminder kind to move. IDs in reminders have a meaning only
    // together with their kind, so the row of kind 1 with the same number 500 must stay.
    ASSERT_TRUE(TStdTransObject::ReplaceAllObjectRefs(500, 600, 3));
    for (const char *table : {"TBTransaction", "TBOldTransaction", "TBPlanTransaction"})
        EXPECT_EQ(count(QStringLiteral("from %1 where AssetID1=600 and AssetID2=600").arg(QLatin1String(table))), 1) << table;
    for (const char *table : {"TBStatement", "TBOldStatement", "TBPlanStatement"})
        EXPECT_EQ(count(QStringLiteral("from %1 where TransObjectID=600").arg(QLatin1String(table))), 1) << table;
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType=3 and ObjectID=600")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType=1 and ObjectID=500")), 1);

    // One failing statement undoes the others.
    refuse(QStringLiteral("UPDATE"), QStringLiteral("TBRemindSetting"));
    EXPECT_FALSE(TStdTransObject::ReplaceAllObjectRefs(600, 700, 3));
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where TransObjectID=600")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where AssetID1=600")), 1);
}

TEST_F(Objects, AMergedSecurityIsGoneAndAFailedMergeKeepsBoth)
{
    const int kept = addSecurity(QStringLiteral("600036"));
    const int merged = addSecurity(QStringLiteral("780036"));
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(merged));
    TSecuritiesObj s;
    ASSERT_TRUE(s.Load(merged));
    // The trigger stops the merge at the delete of the merged security's row. It has a name of its
    // own so that it can be dropped and the same object merged again.
    native(QStringLiteral("CREATE TEMP TRIGGER refuse_merge BEFORE DELETE ON TBSecurities BEGIN SELECT RAISE(ABORT, "
                          "'refused'); END;"));
    EXPECT_FALSE(s.MergeInto(kept));
    // The plan line still names the merged security, so moving the references and deleting the
    // object form one unit.
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where TransObjectID=%1").arg(merged)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 2);
    native(QStringLiteral("DROP TRIGGER refuse_merge"));
    ASSERT_TRUE(s.MergeInto(kept));
    EXPECT_EQ(count(QStringLiteral("from TBPlanStatement where TransObjectID=%1").arg(kept)), 1);
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 1);
    EXPECT_EQ(count(QStringLiteral("from TBStdTransObject where TransObjID=%1").arg(merged)), 0);
    EXPECT_FALSE(s.MergeInto(kept)) << "nothing merges into itself or twice";
}

TEST_F(Objects, GoodsTypesAreNamedUsedAndDeleted)
{
    TPracType t;
    t.TypeName = QStringLiteral("  乐器  ");
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(t.TypeName, QStringLiteral("乐器"));
    // Six goods types are in the book from the start, so the new one gets 7. The ID appears twice
    // in the dictionary call below.
    EXPECT_EQ(t.ID, 7);
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Add|5|乐器|7|7"));
    EXPECT_TRUE(TPracType().NameExists(QStringLiteral("乐器")));
    EXPECT_FALSE(t.NameExists(QStringLiteral("乐器")));
    t.TypeName = QStringLiteral("乐器类");
    ASSERT_TRUE(t.Save());
    // Still seven rows after the rename: the second save changed the existing type instead of
    // adding one.
    EXPECT_EQ(count(QStringLiteral("from TBPracType")), 7);

    TPracObject g;
    g.PracName = QStringLiteral("钢琴");
    g.SetPracType(t.ID);
    // The setter reads the name by ID from the book, so it shows the renamed type.
    EXPECT_EQ(g.PracTypeName, QStringLiteral("乐器类"));
    ASSERT_TRUE(g.Save());
    EXPECT_TRUE(t.IsUsed());
    EXPECT_FALSE(t.Delete());
    // The item has to go first, because a type named by an item counts as used and its delete is
    // refused.
    ASSERT_TRUE(g.Delete());
    EXPECT_FALSE(t.IsUsed());
    ASSERT_TRUE(t.Delete());
    EXPECT_EQ(dic.calls.last(), QStringLiteral("Remove|5|7"));
    EXPECT_FALSE(t.Load(7));

    // A valuation currency that does not exist is not taken.
    TPracObject h;
    h.SetMessureObjID(4711);
    // The rejected ID leaves the default of 1 in place, while an existing currency sets both the
    // ID and its name.
    EXPECT_EQ(h.MessureObjID, 1);
    h.SetMessureObjID(3);
    EXPECT_EQ(h.MessureObjID, 3);
    EXPECT_EQ(h.CurrName, QStringLiteral("港元"));
}
} // namespace trans_object_test
