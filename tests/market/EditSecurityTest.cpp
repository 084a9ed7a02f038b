// The security editor and the code conversion, driven by their controls on a template book.
#include "MasterFixture.h"

#include "EditSecurity.h"

#include "LsDropDownEdit.h"

#include "AcctKinds.h"
#include "AcctObjBalance.h"
#include "StockTrans.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace edit_security_test {

using namespace mastertest;
using market::TEditSecurityFm;
using market::TSecurityCodeConvertFm;

namespace {

// Drives the security editor and the code conversion through their own controls, then compares
// what the dialogs report with what the book holds. A test fills the fields, calls the OK handler
// and reads its return value, the dialog's Result, the last message box and the stored rows.
// Converting a code either renames the security or, when the new code already exists, merges the
// two, and the merge tests check tables, prices and rollback. The last test also compares the
// global balance cache, as text, with a cache freshly loaded from the book.
class EditSecurity : public MasterFixture
{
protected:
    // Reads the table itself and not a dialog, so a test sees the code as it was stored.
    QString codeOf(int Id)
    {
        return value(QStringLiteral("select SecuCode from TBSecurities where TransObjID=%1").arg(Id), QStringLiteral("SecuCode"));
    }
};

// Every cached (account, object) pair with its sums, as text.
QString cacheText(const TAcctObjBalance &Cache)
{
    // The text follows the iteration order of this list, so two caches compare equal only when
    // they hold the same pairs with the same sums in the same order.
    TAcctObjBalanceItemList items;
    Cache.CopyItemsTo(items);
    QString text;
    for (const auto &[key, item] : items)
        text += QStringLiteral("%1/%2: %3 %4 %5\n")
                    .arg(item->AcctID)
                    .arg(item->TransObjectID)
                    .arg(item->LastSum)
                    .arg(item->CurrenctSum)
                    .arg(item->LastCost);
    return text;
}

// What a load of the book gives now.
QString freshCacheText()
{
    // A cache of its own, apart from the global AcctObjBalance. Filled by the load query up to
    // today, it is the reference that the incrementally updated global cache has to match.
    TAcctObjBalance fresh;
    fresh.SQLText = AcctObjBalanceLoadSQL(jetdate::today());
    fresh.Refresh(nullptr);
    return cacheText(fresh);
}

// Units of Object dealt in Acct at Price each, through the transaction classes.
template <class TDeal>
void deal(int Acct, int Object, qint64 Units, double Price)
{
    TDeal d;
    d.SetSecuAcct(Acct);
    d.ObjectID = Object;
    d.Price = Price;
    d.SetQuantity(Currency::fromUnits(Units));
    // No fee enters the amount: 300 units at 10 make 3000.
    d.SetAmount(Currency::fromDouble(double(Units) * Price));
    // Five days back, so the deal lies before the day up to which freshCacheText loads.
    d.SetTransDate(jetdate::today() - 5);
    // A failed assertion leaves only this helper. The calling test goes on and shows the failure
    // again in its own cache checks.
    ASSERT_TRUE(d.Save());
}

QList<int> offered(const TEditSecurityFm &Dialog)
{
    // The type number is the item's data, its name only the text. Reading in display order makes
    // the comparison check the order of the types too.
    QList<int> types;
    for (int i = 0; i < Dialog.RzComboBoxType->count(); ++i)
        types << Dialog.RzComboBoxType->itemData(i).toInt();
    return types;
}

} // namespace

TEST_F(EditSecurity, TheChecksRunInOrderOnTheTextsAsTheyWillBeStored)
{
    // Takes the code 600000, which the duplicate rows below run into. Its id is used again at the
    // end for the edit of an existing security.
    const int pufa = addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    const struct {
        const char *name;
        const char *code;
        const char *message; // empty: saved
    } cases[] = {
        {"   ", "600000", "请输入证券名称！"},       // the name first, before the code is looked at
        {"   ", "", "请输入证券名称！"},
        {"工商银行", "  ", "请输入证券代码！"},
        {"工商银行", "600000", "已有相同代码的证券存在，请重新输入证券代码！"},
        {"工商银行", "  600000 ", "已有相同代码的证券存在，请重新输入证券代码！"},
        {"工商银行", "601398", ""},
    };
    // Each row gets a new dialog and an emptied box list, so lastBox() can only show a message of
    // this row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        TEditSecurityFm dialog;
        dialog.StartNew(0, 2);
        dialog.RzEditName->setText(QString::fromUtf8(c.name));
        dialog.RzEditCode->setText(QString::fromUtf8(c.code));
        // Counted right before the click: a refused save must leave the number as it is, an
        // accepted one adds exactly one row.
        const int before = count(QStringLiteral("from TBSecurities"));
        const bool saved = dialog.RzButtonOKClick();
        // An empty message has the terminating zero as its first character, so this expects a save
        // for just those rows. For them lastBox() must be empty as well.
        EXPECT_EQ(saved, *c.message == 0);
        EXPECT_EQ(lastBox(), QString::fromUtf8(c.message));
        EXPECT_EQ(count(QStringLiteral("from TBSecurities")), before + (saved ? 1 : 0));
        // A refusal leaves Result at 0, so a caller cannot take it for the id of a saved security.
        if (!saved)
            EXPECT_EQ(dialog.Result, 0);
    }
    // Its own code is no duplicate.
    TEditSecurityFm dialog;
    ASSERT_TRUE(dialog.LoadSecurity(pufa));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改股票"));
    // Only the name changes. The code stays 600000, which is in the table under this very id, so
    // the duplicate check has to leave out the record being edited.
    dialog.RzEditName->setText(QStringLiteral("浦发"));
    EXPECT_TRUE(dialog.RzButtonOKClick());
    // After an edit Result carries the id of the edited security.
    EXPECT_EQ(dialog.Result, pufa);
    EXPECT_EQ(value(QStringLiteral("select SecuName from TBSecurities where TransObjID=%1").arg(pufa), QStringLiteral("SecuName")),
              QStringLiteral("浦发"));
}

TEST_F(EditSecurity, AUsedSecurityKeepsItsTypeAndTheOtherShareShowsItsCurrency)
{
    const int used = addSecurity(QStringLiteral("000001"), QStringLiteral("平安银行"), 1);
    // Makes the security count as used in the book, which is what locks its type box below.
    useObject(used);
    TEditSecurityFm dialog;
    ASSERT_TRUE(dialog.LoadSecurity(used));
    EXPECT_FALSE(dialog.RzComboBoxType->isEnabled());
    EXPECT_EQ(dialog.SelectedType(), 1);
    // The dialog is never shown, so isVisible() would be false for every control in it. isHidden()
    // tells whether this control itself was hidden.
    EXPECT_TRUE(dialog.edtCurrType->isHidden());

    const int other = addSecurity(QStringLiteral("AAPL"), QStringLiteral("苹果"), 1);
    TEditSecurityFm second;
    ASSERT_TRUE(second.LoadSecurity(other));
    // Nothing refers to this security yet, so its type may still change.
    EXPECT_TRUE(second.RzComboBoxType->isEnabled());
    // findData looks for the type number 11, not for a position. Making it current is what has to
    // reveal the currency control, without a reload.
    second.RzComboBoxType->setCurrentIndex(second.RzComboBoxType->findData(11));
    EXPECT_FALSE(second.edtCurrType->isHidden());
    second.edtCurrType->SetKey(2);
    ASSERT_TRUE(second.RzButtonOKClick());
    // The key chosen in the drop-down is what gets stored, here 2.
    EXPECT_EQ(value(QStringLiteral("select CurrType from TBSecurities where TransObjID=%1").arg(other), QStringLiteral("CurrType")),
              QStringLiteral("2"));
}

TEST_F(EditSecurity, AnAccountsMarketKindNarrowsTheTypes)
{
    // Pairs an account's market kind with the types it may hold. The numbers do not run in step:
    // kind 2 gives type 8 and kind 3 gives type 7. Kind 0 sets no limit and gives all eleven.
    const struct {
        int kind;
        QList<int> types;
    } cases[] = {{1, {1, 2, 3, 4, 5, 6}}, {2, {8}},  {3, {7}}, {4, {9}},
                 {5, {10}},               {6, {11}}, {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        TEditSecurityFm dialog;
        // The list is narrowed before StartNew, so the preselection has to work on the narrowed
        // list and must not bring the other types back.
        dialog.FillTypes(market::SecurityTypesOfKind(c.kind));
        dialog.StartNew(-1, 0);
        EXPECT_EQ(offered(dialog), c.types);
        // Type 0 asks for no particular one, so the first offered is selected: 1 for kind 1, but 7
        // for kind 3.
        EXPECT_EQ(dialog.SelectedType(), c.types.first());
    }
    // The list's editor offers all eleven and preselects the filter's type, the first for 0.
    TEditSecurityFm dialog;
    dialog.StartNew(0, 8);
    EXPECT_EQ(dialog.RzComboBoxType->currentText(), QStringLiteral("沪市B股"));
    // The same dialog is started again, so the selection must go back to the first type and not
    // stay on 8.
    dialog.StartNew(0, 0);
    EXPECT_EQ(dialog.RzComboBoxType->currentText(), QStringLiteral("深市股票"));
}

TEST_F(EditSecurity, ANewCodeRenamesAndOnlyFourToEightLettersAndDigitsPass)
{
    // The loop converts this one security again and again. The refused codes leave it alone, then
    // the accepted ones rename it to A1B2 and at last to 600001.
    const int id = addSecurity(QStringLiteral("780001"), QStringLiteral("新股"), 2);
    // The refused codes fail in different ways: nothing entered, only three characters, a
    // full-width digit, a Chinese character, a hyphen and a blank inside. Blanks around a code are
    // no reason to refuse it, as the last row shows.
    const struct {
        const char *code;
        bool accepted;
    } cases[] = {{"", false},        {"abc", false},       {"60１0", false}, {"600中", false},
                 {"60-01", false},   {"12 34", false}, {"A1B2", true},   {" 600001 ", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        TSecurityCodeConvertFm dialog;
        ASSERT_TRUE(dialog.LoadSecurity(id));
        dialog.RzEditCode2->setText(QString::fromUtf8(c.code));
        EXPECT_EQ(dialog.RzButtonOKClick(), c.accepted);
        // Success is reported as a plain 1, and a refusal leaves 0.
        EXPECT_EQ(dialog.Result, c.accepted ? 1 : 0);
        // An empty field has its own message. Any other refused text gets the one that states the
        // rule for codes.
        if (!c.accepted)
            EXPECT_EQ(lastBox(), *c.code ? QStringLiteral("请输入由4至8位字母和数字构成的合法代码！")
                                         : QStringLiteral("请输入上市后代码！"));
    }
    // The last accepted code is stored without its outer blanks, and the count shows that renaming
    // changed the row in place instead of adding another.
    EXPECT_EQ(codeOf(id), QStringLiteral("600001"));
    EXPECT_EQ(count(QStringLiteral("from TBSecurities")), 1);
}

TEST_F(EditSecurity, ConvertingToAnExistingCodeMergesEveryReference)
{
    const int kept = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
    const int subscribed = addSecurity(QStringLiteral("780036"), QStringLiteral("招行申购"), 2);
    // The security stands in both asset columns of one row, so a merge that moves only the first
    // is noticed.
    exec(QStringLiteral("insert into TBTransaction(TransType,AssetID1,AssetID2) values(10,%1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBPlanTransaction(TransType,AssetID1) values(10,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBOldStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID,MinValue,MaxValue) values(3,%1,1,2)").arg(subscribed));
    // The same number under another kind of reminder, to catch an update that forgets to look at
    // RemindType.
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID,MinValue,MaxValue) values(1,%1,1,2)").arg(subscribed));
    TSecuritiesObj a, b;
    ASSERT_TRUE(a.Load(subscribed));
    ASSERT_TRUE(b.Load(kept));
    // The two securities overlap on the second day only: 11 for the one that goes, 20 for the one
    // that stays. The merge has to settle that clash.
    const TDateTime first = jetdate::encodeDate(2024, 3, 1), second = jetdate::encodeDate(2024, 3, 2);
    ASSERT_GT(a.AddPrice(nullptr, first, Currency::fromUnits(10)), 0);
    ASSERT_GT(a.AddPrice(nullptr, second, Currency::fromUnits(11)), 0);
    ASSERT_GT(b.AddPrice(nullptr, second, Currency::fromUnits(20)), 0);

    TSecurityCodeConvertFm dialog;
    ASSERT_TRUE(dialog.LoadSecurity(subscribed));
    // The first field shows the present code, the second takes the new one.
    EXPECT_EQ(dialog.RzEditCode1->text(), QStringLiteral("780036"));
    dialog.RzEditCode2->setText(QStringLiteral("600036"));
    ASSERT_TRUE(dialog.RzButtonOKClick());
    EXPECT_EQ(dialog.Result, 1);
    // The security must be gone from both tables that share its id, not only from TBSecurities.
    EXPECT_EQ(count(QStringLiteral("from TBSecurities where TransObjID=%1").arg(subscribed)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStdTransObject where TransObjID=%1").arg(subscribed)), 0);
    // Each query runs with the kept id, which had no rows of its own here, so exactly one row
    // means that the reference was moved and neither lost nor doubled.
    for (const char *where : {"from TBTransaction where AssetID1=%1 and AssetID2=%1", "from TBStatement where TransObjectID=%1",
                              "from TBPlanTransaction where AssetID1=%1", "from TBPlanStatement where TransObjectID=%1",
                              "from TBOldStatement where TransObjectID=%1",
                              "from TBRemindSetting where RemindType=3 and ObjectID=%1"})
        EXPECT_EQ(count(QString::fromLatin1(where).arg(kept)), 1) << where;
    // A reminder of another kind names an account, not the security.
    EXPECT_EQ(count(QStringLiteral("from TBRemindSetting where RemindType=1 and ObjectID=%1").arg(subscribed)), 1);
    // The book's latest price: the kept share keeps its own, one row.
    EXPECT_EQ(count(QStringLiteral("from TBStdPrice where ObjectID=%1").arg(subscribed)), 0);
    EXPECT_EQ(count(QStringLiteral("from TBStdPrice where ObjectID=%1").arg(kept)), 1);
    // Loaded anew, because b was read before the merge and may hold older values.
    TSecuritiesObj merged;
    ASSERT_TRUE(merged.Load(kept));
    // On the day both had a price, the kept security's 20 wins over the 11.
    EXPECT_EQ(merged.GetPrice(second), Currency::fromUnits(20));
    Q_UNUSED(first);
}

TEST_F(EditSecurity, AMergeThatFailsHalfWayChangesNothingAndSaysSo)
{
    const int kept = addSecurity(QStringLiteral("600036"), QStringLiteral("招商银行"), 2);
    const int subscribed = addSecurity(QStringLiteral("780036"), QStringLiteral("招行申购"), 2);
    // The references belong to the security that would go, so a merge left half done shows up as a
    // changed id in one of these tables.
    exec(QStringLiteral("insert into TBTransaction(TransType,AssetID1) values(10,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBPlanStatement(TransID,AcctID,TransObjectID) values(1,1,%1)").arg(subscribed));
    exec(QStringLiteral("insert into TBRemindSetting(RemindType,ObjectID,MinValue,MaxValue) values(3,%1,1,2)").arg(subscribed));
    // Joins the ids of each table into one string, so a single comparison covers all five tables.
    auto state = [this] {
        QString s;
        for (const char *sql : {"select group_concat(AssetID1) as V from TBTransaction", "select group_concat(TransObjectID) as V from TBStatement",
                                "select group_concat(TransObjectID) as V from TBPlanStatement",
                                "select group_concat(ObjectID) as V from TBRemindSetting",
                                "select group_concat(TransObjID) as V from TBSecurities"})
            s += value(QString::fromLatin1(sql), QStringLiteral("V")) + QLatin1Char(';');
        return s;
    };
    const QString before = state();
    // Makes the merge fail at two different steps: when the reminders are moved and when the old
    // object's row is deleted. Both times the changes already made must be undone.
    for (const char *table : {"TBRemindSetting", "TBStdTransObject"}) {
        SCOPED_TRACE(table);
        boxes.clear();
        // RAISE(ABORT) makes SQLite refuse the statement, which stands in for a database error in
        // the middle of the merge.
        CurrentConnection->GetConnection()->executeNative(
            QStringLiteral("CREATE TRIGGER refuse_merge BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                .arg(QLatin1String(QByteArray(table) == "TBRemindSetting" ? "UPDATE" : "DELETE"), QLatin1String(table)));
        TSecurityCodeConvertFm dialog;
        // The second round can load the security again only because the first failure left it in
        // place.
        ASSERT_TRUE(dialog.LoadSecurity(subscribed));
        dialog.RzEditCode2->setText(QStringLiteral("600036"));
        EXPECT_FALSE(dialog.RzButtonOKClick());
        EXPECT_EQ(dialog.Result, 0);
        EXPECT_EQ(lastBox(), QStringLiteral("代码转换失败，两个证券都没有改变！"));
        EXPECT_EQ(state(), before);
        // Both rounds use the same trigger name, so it must be dropped before the next one can be
        // created.
        CurrentConnection->GetConnection()->executeNative(QStringLiteral("DROP TRIGGER refuse_merge"));
    }
    Q_UNUSED(kept);
}

// A merge moves holdings from one code to another: what the program holds in memory follows, so the
// register and the next sale see the merged quantity.
TEST_F(EditSecurity, AMergeLeavesTheBalanceCacheAsAFreshLoadWouldHaveIt)
{
    TSecurityAcct acct;
    acct.Name = QStringLiteral("股票账户");
    acct.SetSecuAcctType(1); // A shares, in renminbi
    ASSERT_TRUE(acct.Save());
    // The two securities differ in type, 1 and 2, so this merge also crosses types.
    const int kept = addSecurity(QStringLiteral("000001"), QStringLiteral("平安银行"), 1);
    const int subscribed = addSecurity(QStringLiteral("780999"), QStringLiteral("新股申购"), 2);
    deal<TStockBuy>(acct.ID, kept, 300, 10);
    deal<TStockBuy>(acct.ID, subscribed, 200, 8);
    ASSERT_NE(AcctObjBalance, nullptr);
    // The cache must match the book before the merge, or a later difference could come from the
    // two purchases. Standard strings make the texts readable in a failure report.
    ASSERT_EQ(cacheText(*AcctObjBalance).toStdString(), freshCacheText().toStdString());

    TSecurityCodeConvertFm dialog;
    ASSERT_TRUE(dialog.LoadSecurity(subscribed));
    dialog.RzEditCode2->setText(QStringLiteral("000001"));
    ASSERT_TRUE(dialog.RzButtonOKClick());
    EXPECT_EQ(cacheText(*AcctObjBalance).toStdString(), freshCacheText().toStdString());
    // The pair of the merged security must leave the cache altogether, not stay behind with a zero
    // sum.
    EXPECT_EQ(AcctObjBalance->FindItem(acct.ID, subscribed), nullptr);
    ASSERT_NE(AcctObjBalance->FindItem(acct.ID, kept), nullptr);
    // The purchases of 300 and 200 now stand under one code as 500.
    EXPECT_DOUBLE_EQ(AcctObjBalance->FindItem(acct.ID, kept)->LastSum, 500);

    // 450 is more than either code held alone, so the sale draws on the merged holding and leaves
    // 50.
    deal<TStockSell>(acct.ID, kept, 450, 11);
    EXPECT_EQ(cacheText(*AcctObjBalance).toStdString(), freshCacheText().toStdString());
    EXPECT_DOUBLE_EQ(AcctObjBalance->FindItem(acct.ID, kept)->LastSum, 50);
}

} // namespace edit_security_test
