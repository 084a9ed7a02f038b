#include "EntityBook.h"
#include "FillDropDown.h"

#include <QHash>

#include <functional>

namespace fill_drop_down_test {

using entitytest::EntityBook;

namespace {

// Endings expected after a name. Categories get a comma, the word for expense or income and a
// marker; contacts and institutions get the marker alone, and family members get nothing. Expense
// shares its marker with institutions, and income with contacts.
const QString Exp = QStringLiteral(",支  出`$00426CC4");
const QString Inc = QStringLiteral(",收  入`$003E7749");
const QString Contact = QStringLiteral("`$003E7749");
const QString Institution = QStringLiteral("`$00426CC4");

// The text is put in last, so a percent sign followed by a digit in a name is not taken for a
// placeholder.
QString line(int Key, const QString &Text) { return QStringLiteral("%1|%2").arg(Key).arg(Text); }

// Keeps the order of the items, so comparing two results checks the sorting as well as the
// content.
QStringList lines(const TLsStrings &Items)
{
    QStringList list;
    for (int i = 0; i < Items.Count(); ++i)
        list << line(Items.Objects(i), Items.Strings(i));
    return list;
}

// Joins the lines into one string, so that a failed comparison prints readable text, line by line.
std::string S(const QStringList &Lines) { return Lines.join(QLatin1Char('\n')).toStdString(); }

// A currency's stored name: Chinese name, character 4, abbreviation.
QString currency(const char *Name, const char *Abbr)
{
    return QString::fromUtf8(Name) + QChar(4) + QLatin1String(Abbr);
}

// The book of these tests:
// accounts 1 A现金 (cash), 2 B工资卡, 3 C美元活期 (USD), 4 D信用卡 (with capital account 2), 5 E旧存折
// (finished), 6 F隐藏 (hidden), 7 G注销 (written off), 8 H股票 (with capital account 2);
// categories: expense 110 {111, 112, 113 hidden}, 147 hidden {148 hidden}, system 7 (hidden);
// income 100 {101, 102}, system 3 (hidden) and 52;
// persons 1 A爸爸, 2 B妈妈 (family), 3 C同事 (contact), 4 D银行, 5 E保险 (institutions);
// securities 20 沪A (class 1), 21 深B (3), 22 港H (4), 23 欧股 (6, EUR), 24 美股其他 (6, USD), 25 指数
// (class 0); funds 30 基金甲 (RMB), 31 基金乙 (USD); bonds 40 国债甲, 41 国债乙 (RMB); goods 50 电视机
// (type 1), 51 沙发 (2), 52 相机 (3); the template's currencies and goods types.
// Holdings: account 8 holds 20 (100), 21 (0), 30 (0) and 40 (5); account 1 holds 20.
class FillBook : public EntityBook
{
protected:
    void SetUp() override
    {
        EntityBook::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the statements below would run with no book open.
        if (HasFatalFailure())
            return;
        // Account 5 is marked finished with -1 and account 7 written off with 1. Either mark keeps
        // an account out of a fill, unless the caller names it as IncludeID.
        native(QStringLiteral(
            "insert into TBStdAcct(ID, Name, AcctType, cacct, CurrType, HideFlag, Finished, WriteOff) values "
            "(1, 'A现金', 1, 0, 1, 0, 0, 0), (2, 'B工资卡', 2, 0, 1, 0, 0, 0), (3, 'C美元活期', 2, 0, 2, 0, 0, 0),"
            "(4, 'D信用卡', 3, 2, 1, 0, 0, 0), (5, 'E旧存折', 2, 0, 1, 0, -1, 0), (6, 'F隐藏', 1, 0, 1, 1, 0, 0),"
            "(7, 'G注销', 2, 0, 1, 0, 0, 1), (8, 'H股票', 8, 2, 1, 0, 0, 0)"));
        // Trims the template's categories to twelve, so that the expected lists can name every one
        // of them.
        native(QStringLiteral("delete from TBCategory where ID not in (3,7,52,100,101,102,110,111,112,113,147,148)"));
        native(QStringLiteral("update TBCategory set HideFlag=1 where ID in (113,147,148)"));
        native(QStringLiteral("delete from TBPerson"));
        // Type is a plain number here, 0 to 2, whereas the fills take a set of PersonKind flags
        // joined with a bitwise or.
        native(QStringLiteral("insert into TBPerson(ID, Name, Type) values (1, 'A爸爸', 0), (2, 'B妈妈', 0), "
                              "(3, 'C同事', 1), (4, 'D银行', 2), (5, 'E保险', 2)"));
        // ObjectTypeID tells goods (2), securities (3), funds (4) and bonds (5) apart. Each object
        // also needs a row with the same TransObjID in the table of its own kind, written below.
        native(QStringLiteral("insert into TBStdTransObject(TransObjID, ObjectTypeID, ObjName) values "
                              "(20, 3, '沪A'), (21, 3, '深B'), (22, 3, '港H'), (23, 3, '欧股'), (24, 3, '美股其他'), "
                              "(25, 3, '指数'), (30, 4, '基金甲'), (31, 4, '基金乙'), (40, 5, '国债甲'), "
                              "(41, 5, '国债乙'), (50, 2, '电视机'), (51, 2, '沙发'), (52, 2, '相机')"));
        // The fills ask for a class, not for SecuType: 2 comes out in class 1, 7 in class 3, 9 in
        // class 4 and 11 in class 6. In class 6 the currency decides as well, so 23 and 24 never
        // appear in the same class fill.
        native(QStringLiteral("insert into TBSecurities(TransObjID, SecuType, CurrType) values "
                              "(20, 2, 0), (21, 7, 0), (22, 9, 0), (23, 11, 4), (24, 11, 2), (25, 0, 0)"));
        native(QStringLiteral("insert into TBOpenFund(TransObjID, CurrType) values (30, 1), (31, 2)"));
        native(QStringLiteral("insert into TBDebtObject(TransObjID, CurrType) values (40, 1), (41, 1)"));
        native(QStringLiteral("insert into TBPracObj(TransObjID, Type) values (50, 1), (51, 2), (52, 3)"));

        // A sum of 0 stands for a holding that is sold out, which is not the same as having no
        // entry. Object 21 in account 8 is missing from the held securities of class 3, but
        // appears when the caller passes 21 as the ID to keep. Bond 41 has no entry at all and is
        // kept in the same way.
        held.insert(key(8, 20), 100);
        held.insert(key(8, 21), 0);
        held.insert(key(8, 30), 0);
        held.insert(key(8, 40), 5);
        held.insert(key(1, 20), 1);
        TDicBalanceCacheLink link;
        // The lambda reads the fixture's map at the time of the call, so the link must not outlive
        // the fixture; TearDown replaces it with an empty one.
        link.FindItem = [this](int AcctID, int ObjectID, double &LastSum) {
            const auto it = held.constFind(key(AcctID, ObjectID));
            // Reports an unknown pair by returning false and leaves LastSum untouched. A pair with
            // a sum of 0 counts as found.
            if (it == held.cend())
                return false;
            LastSum = *it;
            return true;
        };
        SetDicBalanceCacheLink(link);
        // Comes last, because the dictionary tables have to be built from the rows written above.
        RebuildDicTables();
    }

    void TearDown() override
    {
        // The dictionary goes first, while the book and the balance link it was set up with are
        // still there. FillWithoutABook relies on DicTables being null afterwards.
        FreeDicTables();
        SetDicBalanceCacheLink({});
        EntityBook::TearDown();
    }

    // Packs both IDs into one number, the account in the upper 32 bits: key(8, 20) is 8 *
    // 4294967296 + 20 = 34359738388. The cast to quint32 keeps a negative object ID from spilling
    // into the account's half.
    static qint64 key(int AcctID, int ObjectID) { return (qint64(AcctID) << 32) | quint32(ObjectID); }

    QHash<qint64, double> held;
};

// Fills a new drop-down, tree drop-down or list with one routine and returns its lines.
using Fill = std::function<QStringList()>;
// Returns a closure that makes its target anew on each run, so no filter or Tag passes from one
// case to the next through the target. The lines are copied out before the target is destroyed.
Fill drop(std::function<void(TLsDropDownList *)> Run)
{
    return [Run] {
        TLsDropDownList d;
        Run(&d);
        return lines(*d.Items());
    };
}
Fill tree(std::function<void(TLsTreeCloumDropDownList *)> Run)
{
    return [Run] {
        TLsTreeCloumDropDownList t;
        Run(&t);
        return lines(*t.Items());
    };
}
Fill list(std::function<void(TLsStrings *)> Run)
{
    return [Run] {
        TLsStrings s;
        // No case expects key 4242, so a fill that only appended its lines would fail.
        s.Add(QStringLiteral("stale"), 4242); // every list fill starts afresh
        Run(&s);
        return lines(s);
    };
}

// The routine and argument texts only label a failure. What is really called stands in run, so the
// two have to be kept in step by hand.
struct FillCase
{
    const char *routine;
    const char *arguments;
    Fill run;
    QStringList expected;
};

} // namespace

TEST_F(FillBook, EveryRoutineGivesItsLines)
{
    // There is no line for account 6: it is hidden, and no case expects to see it.
    const QString acct1 = line(1, QStringLiteral("A现金")), acct2 = line(2, QStringLiteral("B工资卡")),
                  acct3 = line(3, QStringLiteral("C美元活期")), acct4 = line(4, QStringLiteral("D信用卡")),
                  acct5 = line(5, QStringLiteral("E旧存折")), acct7 = line(7, QStringLiteral("G注销")),
                  acct8 = line(8, QStringLiteral("H股票"));
    // Two leading spaces mark a child category. The expected order is expense before income, each
    // parent followed by its children, and the system's categories at the end of their half.
    const QString c110 = line(110, QStringLiteral("食品酒水") + Exp),
                  c111 = line(111, QStringLiteral("  早午晚餐") + Exp),
                  c112 = line(112, QStringLiteral("  水果零食") + Exp),
                  c113 = line(113, QStringLiteral("  烟酒茶") + Exp),
                  c147 = line(147, QStringLiteral("其他杂项") + Exp),
                  c148 = line(148, QStringLiteral("  其他支出") + Exp), c7 = line(7, QStringLiteral("对账支出") + Exp),
                  c100 = line(100, QStringLiteral("职业收入") + Inc),
                  c101 = line(101, QStringLiteral("  工资收入") + Inc),
                  c102 = line(102, QStringLiteral("  奖金收入") + Inc), c3 = line(3, QStringLiteral("利息") + Inc),
                  c52 = line(52, QStringLiteral("利息收入") + Inc);
    const QString p1 = line(1, QStringLiteral("A爸爸")), p2 = line(2, QStringLiteral("B妈妈")),
                  p3 = line(3, QStringLiteral("C同事") + Contact), p4 = line(4, QStringLiteral("D银行") + Institution),
                  p5 = line(5, QStringLiteral("E保险") + Institution);
    const QString s20 = line(20, QStringLiteral("沪A")), s21 = line(21, QStringLiteral("深B")),
                  s22 = line(22, QStringLiteral("港H")), s23 = line(23, QStringLiteral("欧股")),
                  s24 = line(24, QStringLiteral("美股其他")), s25 = line(25, QStringLiteral("指数"));
    const QString f30 = line(30, QStringLiteral("基金甲")), f31 = line(31, QStringLiteral("基金乙")),
                  b40 = line(40, QStringLiteral("国债甲")), b41 = line(41, QStringLiteral("国债乙")),
                  g50 = line(50, QStringLiteral("电视机")), g51 = line(51, QStringLiteral("沙发")),
                  g52 = line(52, QStringLiteral("相机"));
    // The types begin with an entry for all goods under key 0, ahead of the six real ones.
    const QStringList types{line(0, QStringLiteral("<所有物品>")), line(1, QStringLiteral("家用电器")),
                            line(2, QStringLiteral("家具家私")),   line(3, QStringLiteral("数码产品")),
                            line(4, QStringLiteral("交通工具")),   line(5, QStringLiteral("收藏品")),
                            line(6, QStringLiteral("其他物品"))};
    const QStringList currencies{line(1, currency("人民币", "RMB")),    line(2, currency("美元", "USD")),
                                 line(3, currency("港元", "HKD")),      line(4, currency("欧元", "EUR")),
                                 line(5, currency("日元", "JPY")),      line(6, currency("英镑", "GBP")),
                                 line(7, currency("加拿大元", "CAD")),  line(8, currency("瑞士法郎", "CHF")),
                                 line(9, currency("澳大利亚元", "AUD"))};
    // Turns expected lines into their display form, for the person list fill. Each line is cut at
    // its first bar, so 3|C同事 with its marker gives key 3 and the rest; the rest goes through
    // DicDisplayText and the key is put back. The expectation uses the program's own function, so
    // this case does not test what that function does.
    auto display = [](QStringList Lines) {
        for (QString &l : Lines)
            l = line(l.section(QLatin1Char('|'), 0, 0).toInt(), DicDisplayText(l.section(QLatin1Char('|'), 1)));
        return Lines;
    };

    // In the first case the kind set is 0, and the other account filters are then ignored: RMB
    // accounts are listed although currency 2 is asked for. Hidden, finished and written-off
    // accounts stay out even so.
    const FillCase cases[] = {
        // Accounts.
        {"FillAcctDropDown",
         "no kinds: CAcctFilter 1 and currency 2 ignored",
         drop([](auto *d) { FillAcctDropDown(0, 0, d, 1, QStringLiteral(",2,"), -1); }),
         {acct1, acct2, acct3, acct4, acct8}},
        {"FillAcctDropDown",
         "kinds 1-4, any capital account, any currency",
         drop([](auto *d) {
             // CAcctFilter 3 accepts accounts with and without a capital account, so 4 is listed
             // beside 1 to 3. Account 8 is missing only because its kind is not in the set.
             FillAcctDropDown(KindSet({1, 2, 3, 4}), 0, d, 3, QString(), -1);
         }),
         {acct1, acct2, acct3, acct4}},
        {"FillAcctDropDown",
         "kind 2, no capital account, RMB",
         drop([](auto *d) { FillAcctDropDown(KindSet({2}), 0, d, 1, QStringLiteral(",1,"), -1); }),
         {acct2}},
        {"FillAcctDropDown",
         "kinds 1-3 and 8 with a capital account",
         drop([](auto *d) {
             // CAcctFilter 0 wants a capital account. Accounts 1 to 3 have the right kind but
             // cacct 0, which leaves 4 and 8.
             FillAcctDropDown(KindSet({1, 2, 3, 8}), 0, d, 0, QString(), -1);
         }),
         {acct4, acct8}},
        {"FillAcctDropDown",
         "IncludeID of a finished account",
         drop([](auto *d) { FillAcctDropDown(KindSet({2}), 0, d, 3, QString(), 5); }),
         {acct2, acct3, acct5}},
        {"FillAcctDropDown",
         "IncludeID of a written-off account",
         drop([](auto *d) { FillAcctDropDown(KindSet({2}), 0, d, 3, QString(), 7); }),
         {acct2, acct3, acct7}},
        {"FillAcctDropDown",
         "IncludeID already listed, twice the same IncludeID",
         drop([](auto *d) {
             // Three fills of one target. Account 2 is listed anyway and must not appear twice; 5
             // is added by the second fill and must still be there just once after the third.
             FillAcctDropDown(KindSet({2}), 0, d, 3, QString(), 2);
             FillAcctDropDown(KindSet({2}), 0, d, 3, QString(), 5);
             FillAcctDropDown(KindSet({2}), 0, d, 3, QString(), 5);
         }),
         {acct2, acct3, acct5}},
        {"FillAcctStrings",
         "kind 2 with a finished account",
         list([](auto *s) { FillAcctStrings(KindSet({2}), 0, s, 3, QString(), 5); }),
         {acct2, acct3, acct5}},
        {"FillAcctStrings",
         "IncludeID already listed",
         list([](auto *s) { FillAcctStrings(KindSet({2}), 0, s, 3, QString(), 3); }),
         {acct2, acct3}},
        // Categories.
        {"FillCategoryDropDown",
         "visible only",
         drop([](auto *d) { FillCategoryDropDown(d, false); }),
         {c110, c111, c112, c100, c101, c102, c52}},
        {"FillCategoryDropDown",
         "hidden included",
         drop([](auto *d) { FillCategoryDropDown(d, true); }),
         {c110, c111, c112, c113, c147, c148, c7, c100, c101, c102, c3, c52}},
        {"FillCategoryTreeDropDown",
         "visible only",
         tree([](auto *t) { FillCategoryTreeDropDown(t, false); }),
         {c110, c111, c112, c100, c101, c102, c52}},
        {"FillUserCategoryDropDown",
         "visible, not the system's",
         drop([](auto *d) { FillUserCategoryDropDown(d); }),
         {c110, c111, c112, c100, c101, c102}},
        {"RemoveHiddenCategories",
         "current: a hidden child of a hidden parent",
         drop([](auto *d) {
             // The removal works on a list filled with the hidden categories. Keeping 148 also
             // keeps its hidden parent 147, as a child line needs its parent above it; 113, 7 and
             // 3 go.
             FillCategoryDropDown(d, true);
             RemoveHiddenCategories(d, 148);
         }),
         {c110, c111, c112, c147, c148, c100, c101, c102, c52}},
        {"RemoveHiddenCategories",
         "current: a hidden child of a visible parent",
         drop([](auto *d) {
             // The parent 110 is visible and stays anyway, so only 113 itself is spared. The
             // hidden pair 147 and 148 goes.
             FillCategoryDropDown(d, true);
             RemoveHiddenCategories(d, 113);
         }),
         {c110, c111, c112, c113, c100, c101, c102, c52}},
        {"RemoveHiddenCategoriesTree",
         "current: a hidden top category, not its hidden child",
         tree([](auto *t) {
             // Sparing works upwards only: the current category 147 stays, but its hidden child
             // 148 is removed.
             FillCategoryTreeDropDown(t, true);
             RemoveHiddenCategoriesTree(t, 147);
         }),
         {c110, c111, c112, c147, c100, c101, c102, c52}},
        // Persons.
        {"FillPersonDropDown",
         "kinds 5: family and institutions",
         drop([](auto *d) { FillPersonDropDown(PersonKindFamily | PersonKindInstitution, d); }),
         {p1, p2, p4, p5}},
        {"FillPersonDropDown", "contacts", drop([](auto *d) { FillPersonDropDown(PersonKindContact, d); }), {p3}},
        {"FillPersonDropDown",
         "kinds 0: everybody",
         drop([](auto *d) { FillPersonDropDown(0, d); }),
         {p1, p2, p3, p4, p5}},
        {"FillPersonDropDown",
         "kinds 0 after contacts: the remembered filter stays",
         drop([](auto *d) {
             // The first fill leaves its filter on the target, and a second one with kinds 0
             // reuses it. On a fresh target the same call lists everybody, as the case before
             // shows.
             FillPersonDropDown(PersonKindContact, d);
             FillPersonDropDown(0, d);
         }),
         {p3}},
        {"FillPersonTreeDropDown",
         "family",
         tree([](auto *t) { FillPersonTreeDropDown(PersonKindFamily, t); }),
         {p1, p2}},
        {"FillPersonStrings", "contacts and institutions",
         list([](auto *s) { FillPersonStrings(PersonKindContact | PersonKindInstitution, s); }), display({p3, p4, p5})},
        // Currencies.
        {"FillCurrencyDropDown", "", drop([](auto *d) { FillCurrencyDropDown(d); }), currencies},
        {"FillCurrencyStrings", "", list([](auto *s) { FillCurrencyStrings(s); }), currencies},
        // Securities.
        {"FillSecuritiesDropDown", "class 1", drop([](auto *d) { FillSecuritiesDropDown(1, d, 0); }), {s20}},
        {"FillSecuritiesDropDown", "class 2", drop([](auto *d) { FillSecuritiesDropDown(2, d, 0); }), {}},
        {"FillSecuritiesDropDown", "class 3", drop([](auto *d) { FillSecuritiesDropDown(3, d, 0); }), {s21}},
        {"FillSecuritiesDropDown", "class 4", drop([](auto *d) { FillSecuritiesDropDown(4, d, 0); }), {s22}},
        {"FillSecuritiesDropDown", "class 6, EUR", drop([](auto *d) { FillSecuritiesDropDown(6, d, 4); }), {s23}},
        {"FillSecuritiesDropDown", "class 6, USD", drop([](auto *d) { FillSecuritiesDropDown(6, d, 2); }), {s24}},
        {"FillSecuritiesDropDown",
         "class 0 after class 1",
         drop(
             [](auto *d) {
                 // Class 0 must empty a drop-down that already has lines. The list fill differs:
                 // there class 0 gives the index, 25.
                 FillSecuritiesDropDown(1, d, 0);
                 FillSecuritiesDropDown(0, d, 0);
             }),
         {}},
        {"FillSecuritiesStrings", "class 0", list([](auto *s) { FillSecuritiesStrings(0, s, 0); }), {s25}},
        {"FillSecuritiesStrings", "class 6, USD", list([](auto *s) { FillSecuritiesStrings(6, s, 2); }), {s24}},
        {"FillAllSecuritiesDropDown",
         "after class 3",
         drop(
             [](auto *d) {
                 // The filter left by class 3 must not narrow the full list, which also includes
                 // the class 0 entry.
                 FillSecuritiesDropDown(3, d, 0);
                 FillAllSecuritiesDropDown(d);
             }),
         {s20, s21, s22, s23, s24, s25}},
        {"FillHeldSecuritiesDropDown",
         "class 1, account 8",
         drop([](auto *d) { FillHeldSecuritiesDropDown(1, -1, 8, d, 0); }),
         {s20}},
        {"FillHeldSecuritiesDropDown",
         "class 3, all sold",
         drop([](auto *d) { FillHeldSecuritiesDropDown(3, -1, 8, d, 0); }),
         {}},
        {"FillHeldSecuritiesDropDown",
         "class 3, all sold, kept",
         drop([](auto *d) { FillHeldSecuritiesDropDown(3, 21, 8, d, 0); }),
         {s21}},
        {"FillHeldSecuritiesStrings",
         "class 1, an account holding nothing",
         list([](auto *s) { FillHeldSecuritiesStrings(1, s, -1, 2, 0); }),
         {}},
        // Funds.
        {"FillFundDropDown", "RMB", drop([](auto *d) { FillFundDropDown(1, d); }), {f30}},
        {"FillFundStrings", "USD", list([](auto *s) { FillFundStrings(2, s); }), {f31}},
        {"FillAllFundDropDown",
         "after USD",
         drop(
             [](auto *d) {
                 FillFundDropDown(2, d);
                 FillAllFundDropDown(d);
             }),
         {f30, f31}},
        {"FillHeldFundDropDown", "RMB, sold out", drop([](auto *d) { FillHeldFundDropDown(1, -1, d, 8); }), {}},
        {"FillHeldFundDropDown",
         "RMB, sold out, kept",
         drop([](auto *d) { FillHeldFundDropDown(1, 30, d, 8); }),
         {f30}},
        {"FillHeldFundStrings", "USD, not held", list([](auto *s) { FillHeldFundStrings(2, -1, s, 8); }), {}},
        // Bonds.
        {"FillDebtObjDropDown", "RMB", drop([](auto *d) { FillDebtObjDropDown(1, d); }), {b40, b41}},
        {"FillDebtObjStrings", "USD", list([](auto *s) { FillDebtObjStrings(2, s); }), {}},
        {"FillAllDebtObjDropDown", "", drop([](auto *d) { FillAllDebtObjDropDown(d); }), {b40, b41}},
        {"FillHeldDebtObjDropDown",
         "RMB, account 8",
         drop([](auto *d) { FillHeldDebtObjDropDown(1, -1, d, 8); }),
         {b40}},
        {"FillHeldDebtObjStrings",
         "RMB, account 8, 41 kept",
         list([](auto *s) { FillHeldDebtObjStrings(1, 41, s, 8); }),
         {b40, b41}},
        // Household goods.
        {"FillPracObjDropDown", "type 0", drop([](auto *d) { FillPracObjDropDown(d, 0); }), {g50, g51, g52}},
        {"FillPracObjDropDown", "type 1", drop([](auto *d) { FillPracObjDropDown(d, 1); }), {g50, g51, g52}},
        {"FillPracObjDropDown", "type 2", drop([](auto *d) { FillPracObjDropDown(d, 2); }), {g51}},
        {"FillPracObjStrings", "type 3", list([](auto *s) { FillPracObjStrings(s, 3); }), {g52}},
        {"FillPracTypeDropDown", "", drop([](auto *d) { FillPracTypeDropDown(d); }), types},
        {"FillPracTypeStrings", "", list([](auto *s) { FillPracTypeStrings(s); }), types},
    };
    for (const FillCase &c : cases) {
        // All cases fail on the same source line, so the trace is what tells them apart.
        SCOPED_TRACE(std::string(c.routine) + " " + c.arguments);
        // The fill runs only here. EXPECT rather than ASSERT lets the remaining cases run after a
        // failure.
        EXPECT_EQ(S(c.run()), S(c.expected));
    }
}

TEST_F(FillBook, ARefillShowsWhatTheRememberingFillChose)
{
    TLsDropDownList funds, other, accounts, persons;
    FillFundDropDown(1, &funds);
    FillFundDropDown(2, &other); // the shared dictionary filter moves on
    // The refill must use the filter kept on the target itself. With the dictionary's current
    // filter, moved on to USD by the other fill, it would show 31 instead of 30.
    FillDropDownFromDic(DicTables->GetTransObjectTable()->Funds.get(), &funds);
    EXPECT_EQ(funds.Items()->Keys(), QList<int>{30});
    ASSERT_TRUE(funds.DicFilter);
    EXPECT_EQ(funds.DicFilter->Code1, QStringLiteral(",1,"));
    EXPECT_EQ(funds.Tag, 1);

    // The fill of all funds replaces the remembered currency, so the refill below gives both funds
    // although another target has just asked for USD.
    FillAllFundDropDown(&funds);
    EXPECT_EQ(funds.Tag, 0);
    FillFundDropDown(2, &other);
    FillDropDownFromDic(DicTables->GetTransObjectTable()->Funds.get(), &funds);
    EXPECT_EQ(funds.Items()->Keys(), (QList<int>{30, 31}));

    // IncludeID adds account 5 to this fill only and is not part of what is remembered. The refill
    // therefore shows account 2 alone.
    FillAcctDropDown(KindSet({2}), 0, &accounts, 1, QStringLiteral(",1,"), 5);
    FillAcctDropDown(0, 0, &other, 3, QString(), -1);
    FillDropDownFromDic(DicTables->GetAcctTable(), &accounts);
    EXPECT_EQ(accounts.Items()->Keys(), QList<int>{2});

    FillPersonDropDown(PersonKindInstitution, &persons);
    FillPersonDropDown(PersonKindFamily, &other);
    FillDropDownFromDic(DicTables->GetPersonTable(), &persons);
    EXPECT_EQ(persons.Items()->Keys(), (QList<int>{4, 5}));
}

TEST_F(FillBook, TagsAndForgottenFilters)
{
    TLsDropDownList d;
    // Sets a filter first, so that the check after the class 0 fill shows it being dropped and not
    // merely never set.
    FillSecuritiesDropDown(1, &d, 0);
    ASSERT_TRUE(d.DicFilter);
    FillSecuritiesDropDown(0, &d, 0);
    EXPECT_FALSE(d.DicFilter) << "class 0 forgets the filter";
    EXPECT_EQ(d.Tag, 0);

    TLsDropDownList goods;
    FillPracObjDropDown(&goods, 3);
    EXPECT_EQ(goods.Tag, 1);
    EXPECT_FALSE(goods.DicFilter) << "goods fills remember nothing";
    FillPracTypeDropDown(&goods);
    EXPECT_EQ(goods.Tag, 1) << "the goods-type fill leaves Tag alone";
    // Tag goes back to 0 for type 1, which matches the case table, where type 1 lists all goods
    // just as type 0 does.
    FillPracObjDropDown(&goods, 1);
    EXPECT_EQ(goods.Tag, 0);

    TLsDropDownList cleared;
    FillCurrencyDropDown(&cleared);
    cleared.SetText(QStringLiteral("人民币"));
    ClearDropDownList(&cleared);
    EXPECT_EQ(cleared.Items()->Count(), 0);
    EXPECT_FALSE(cleared.DicFilter);
    EXPECT_EQ(cleared.Tag, 0);
}

TEST_F(FillBook, TransactionKindLists)
{
    TLsStrings kinds;
    kinds.Add(QStringLiteral("stale"), 99);
    FillTransTypeStrings(&kinds);
    // Thirteen of the 70 kinds are left out, which gives 57. The loop below names those thirteen,
    // and also 99, the stale entry that has to be gone.
    EXPECT_EQ(kinds.Count(), 70 - 13);
    for (int skipped : {11, 12, 15, 20, 21, 27, 28, 41, 44, 45, 49, 50, 51, 99})
        EXPECT_EQ(kinds.IndexOfObject(skipped), -1) << skipped;
    EXPECT_EQ(S(lines(kinds).mid(0, 2)),
              S({line(0, QStringLiteral("资金开户/余额调整")), line(1, QStringLiteral("收入"))}));

    TLsStrings other;
    other.Add(QStringLiteral("keep"), 99);
    FillNonIncExpTransTypes(&other);
    // This routine appends: the entry already there stays first, followed by the 70 kinds without
    // 1 and 2.
    EXPECT_EQ(other.Count(), 1 + 68);
    EXPECT_EQ(other.IndexOfObject(1), -1);
    EXPECT_EQ(other.IndexOfObject(2), -1);
    EXPECT_EQ(other.Strings(0), QStringLiteral("keep"));

    // Makes the next query fail while the list still holds 57 entries, so a count of 0 shows that
    // it was cleared. Each test has its own copy of the book, so the lost table harms no other.
    native(QStringLiteral("drop table TBTransType"));
    FillTransTypeStrings(&kinds);
    EXPECT_EQ(kinds.Count(), 0) << "a failed query leaves the list cleared";
}

TEST_F(FillBook, Lookups)
{
    EXPECT_EQ(GetCurrencyName(2), QStringLiteral("美元"));
    EXPECT_EQ(GetCurrencyName(99), QString());
    EXPECT_EQ(GetAcctCurrType(3), QStringLiteral("2"));
    EXPECT_EQ(GetAcctCurrType(6), QStringLiteral("1")) << "hidden accounts have their currency";
    EXPECT_EQ(GetAcctCurrType(99), QString());
    EXPECT_FALSE(IsOnlineInsureArea(QStringLiteral("北京")));

    // With no transactions the first date falls back to 1900-01-01 and the last to today.
    EXPECT_EQ(jetdate::formatDate(GetFirstTransDate()), QStringLiteral("1900-01-01"));
    EXPECT_EQ(GetLastTransDate(), jetdate::today());
    native(QStringLiteral("insert into TBTransaction(ID, TransType, TDate) values (1, 1, 39500), (2, 2, 39600.5), "
                          "(3, 2, 39400)"));
    // Dates are day numbers with the time as a fraction, so 39600.5 is noon. The earliest row has
    // the highest ID, which shows that the date decides and not the order of entry.
    EXPECT_EQ(GetFirstTransDate(), 39400);
    EXPECT_EQ(GetLastTransDate(), 39600.5);

    EXPECT_EQ(GetPendingOrderBuySum(8), 0);
    // Order 1 is settled by its second transaction; 2 still waits; 3 belongs to another account.
    native(QStringLiteral("insert into TBTransaction(ID, TransType, AcctNo2, TransBID, Sum2) values "
                          "(10, 60, 8, 1, -1000), (11, 62, 8, 1, 1000), (12, 61, 8, 2, -500.25), (13, 66, 9, 3, -70), "
                          "(14, 1, 8, 4, -9)"));
    // Order 1 has two rows and counts as settled, and order 3 is in account 9. Row 14 stands alone
    // under its TransBID but has a kind that is not counted. That leaves -500.25, returned with
    // its sign turned.
    EXPECT_DOUBLE_EQ(GetPendingOrderBuySum(8), 500.25);
    // Without the table the lookups must give the same defaults as for an empty one instead of
    // failing.
    native(QStringLiteral("drop table TBTransaction"));
    EXPECT_EQ(GetPendingOrderBuySum(8), 0);
    EXPECT_EQ(jetdate::formatDate(GetFirstTransDate()), QStringLiteral("1900-01-01"));
}

TEST(FillWithoutABook, TargetsStayAndLookupsAreEmpty)
{
    // The rest means something only without dictionary tables, so the test stops here if an
    // earlier one left them behind.
    ASSERT_EQ(DicTables, nullptr);
    TLsDropDownList d;
    // The fills have to return before they clear their target, so this line must survive all five,
    // even the account fill that names an IncludeID.
    d.AddItem(QStringLiteral("keep"), 1);
    FillAcctDropDown(0, 0, &d, 3, QString(), 5);
    FillCategoryDropDown(&d, true);
    FillPersonDropDown(1, &d);
    FillCurrencyDropDown(&d);
    FillHeldFundDropDown(1, -1, &d, 8);
    EXPECT_EQ(d.Items()->Count(), 1);
    EXPECT_EQ(GetCurrencyName(1), QString());
    EXPECT_EQ(GetAcctCurrType(1), QString());
}
} // namespace fill_drop_down_test
