// Report settings in the file beside a book and the report styles of the installation.
#include "ReportSet.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, so nothing stored by one test reaches another. The sets
// from makeSet and the raw helpers stored and store use the same file and section, which lets a
// test write through one side and check through the other.
class ReportSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
        // path in a folder that was not created.
        ASSERT_TRUE(folder.isValid());
        file = TReportSet::SettingsFileName(folder.file(QStringLiteral("Home.ls4")));
    }
    // A set on the test's file and section, as a report page makes it.
    std::unique_ptr<TReportSet> makeSet()
    {
        // File name and section must both be in place before LoadFromIni or SaveToIni. Each call
        // builds a new object, so values that come back in it were read from the file and not left
        // over in memory.
        auto set = std::make_unique<TReportSet>();
        set->GetIniFile()->FileName = file;
        set->Section = QStringLiteral("TRptBudgetFm");
        return set;
    }
    // The fallback text stands for a key that is not in the section, which tells a missing key
    // from a stored 0.
    QString stored(const QString &key) { return TLsIniFile::ReadIniString(file, QStringLiteral("TRptBudgetFm"), key, QStringLiteral("<none>")); }
    // Writes the text past TReportSet and its formatting. That is how values a set would not write
    // itself, such as "x7", get into the file.
    void store(const QString &key, const QString &value)
    {
        TLsIniFile ini;
        ini.FileName = file;
        ini.WriteString(QStringLiteral("TRptBudgetFm"), key, value);
    }

    testenv::TempFolder folder;
    QString file;
};

TEST_F(ReportSetTest, NamesAndFileBesideTheBook)
{
    EXPECT_EQ(file, folder.file(QStringLiteral("Home.ls4.RPTSet")));
    // Entries are pinned by their position, so a name inserted or removed ahead of them fails
    // here.
    EXPECT_EQ(DateSectNames[11], QStringLiteral("自定义日期"));
    EXPECT_EQ(DateSectNames[12], QStringLiteral("本日"));
    EXPECT_EQ(ReportTitles[16], QStringLiteral("预算收支对比"));
    EXPECT_EQ(ReportTitles[20], QStringLiteral("证券成本与市值比较图"));
}

TEST_F(ReportSetTest, NewSetDefaults)
{
    TReportSet set;
    EXPECT_TRUE(set.EnabledListDetail);
    EXPECT_TRUE(set.EnabledListChild);
    // The second period starts out as the 30 days up to today, while the first one begins at 0.
    EXPECT_EQ(set.GetBeginDate2(), jetdate::today() - 30);
    EXPECT_EQ(set.GetEndDate2(), jetdate::today());
    EXPECT_EQ(set.GetBeginDate(), 0);
    EXPECT_FALSE(set.ListDetail);
    EXPECT_EQ(set.ListCategory, 0);
}

TEST_F(ReportSetTest, DatesDropTheTimeOfDay)
{
    TReportSet set;
    const TDateTime day = jetdate::encodeDate(2024, 3, 5);
    // A TDateTime counts days and carries the time as a fraction, so day + 0.6 is 14:24 on 5
    // March. Fractions of 0.5 and above tell cutting off from rounding, which would give 6 March.
    set.SetBeginDate(day + 0.6);
    set.SetEndDate(day + 0.99);
    set.SetBeginDate2(day + 0.1);
    set.SetEndDate2(day + 0.5);
    for (TDateTime d : {set.GetBeginDate(), set.GetEndDate(), set.GetBeginDate2(), set.GetEndDate2()})
        EXPECT_EQ(d, day);
}

TEST_F(ReportSetTest, SavedOptionsComeBack)
{
    auto set = makeSet();
    set->SetReportTitle(QStringLiteral("预算[2024]对比"));
    set->AcctSetString = QStringLiteral("3,5");
    set->AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    set->CategorySetStr = QStringLiteral("101,102");
    set->ObjSetStr = QStringLiteral("1");
    set->SecuTypeStr = QStringLiteral("2");
    set->DateSectIndex = 11;
    set->DateSectIndex2 = 7;
    // The half day is there for the stored text: "2024-01-01" below shows that the time of day
    // does not reach the file.
    set->SetBeginDate(jetdate::encodeDate(2024, 1, 1) + 0.5);
    set->SetEndDate(jetdate::encodeDate(2024, 6, 30));
    set->SetBeginDate2(jetdate::encodeDate(2023, 1, 1));
    set->SetEndDate2(jetdate::encodeDate(2023, 6, 30));
    set->EnabledAcctSum = true;
    set->AcctMaxSum = QStringLiteral("1000.5");
    set->TransMinSum = QStringLiteral("-20");
    set->GroupByCategory = true;
    set->Showdescribe = true;
    // ListDetail and ListCategory get values other than the false and 0 of a new set, so the
    // reload below cannot pass on defaults alone.
    set->ListDetail = true;
    set->ListCategory = 2;
    set->DateOrderAscending = true;
    set->SumOrderAscending = true;
    set->GroupDateSect = 2;
    set->CalcSecuMethod = 3;
    // PersonSetStr, InvestKind and ShowHidden are filled in so that their missing keys below show
    // that saving leaves them out whatever they hold.
    set->PersonSetStr = QStringLiteral("7");
    set->InvestKind = 3;
    set->ShowHidden = true;
    set->SaveToIni();

    // The brackets became full-width, in the file and in memory.
    EXPECT_EQ(set->ReportTitle, QStringLiteral("预算【2024】对比"));
    EXPECT_EQ(stored(QStringLiteral("ReportTitle")), QStringLiteral("预算【2024】对比"));
    // True is written as -1 here, though a load also takes other numbers and the words true and
    // false.
    EXPECT_EQ(stored(QStringLiteral("SumOrderAscending")), QStringLiteral("-1"));
    // False is written as 0 and not skipped. A load leaves a field such as ListChild alone when
    // its key is absent, so a skipped false could not switch off a page default of true.
    EXPECT_EQ(stored(QStringLiteral("GroupByObj")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("BeginDate")), QStringLiteral("2024-01-01"));
    // Fields that live in memory only have no key.
    for (const char *key : {"PersonSetStr", "InvestKind", "ShowHidden", "ReportIndex", "AcctTypeSet"})
        EXPECT_EQ(stored(QString::fromLatin1(key)), QStringLiteral("<none>")) << key;

    // The second set shares only the file name and the section with the first, so equal values
    // must have passed through the file.
    auto back = makeSet();
    back->LoadFromIni();
    EXPECT_EQ(back->ReportTitle, QStringLiteral("预算【2024】对比"));
    EXPECT_EQ(back->AcctSetString, QStringLiteral("3,5"));
    EXPECT_EQ(back->AcctTypeSetStr, QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(back->CategorySetStr, QStringLiteral("101,102"));
    EXPECT_EQ(back->ObjSetStr, QStringLiteral("1"));
    EXPECT_EQ(back->SecuTypeStr, QStringLiteral("2"));
    EXPECT_EQ(back->DateSectIndex, 11);
    EXPECT_EQ(back->DateSectIndex2, 7);
    EXPECT_EQ(back->GetBeginDate(), jetdate::encodeDate(2024, 1, 1));
    EXPECT_EQ(back->GetEndDate(), jetdate::encodeDate(2024, 6, 30));
    EXPECT_EQ(back->GetBeginDate2(), jetdate::encodeDate(2023, 1, 1));
    EXPECT_EQ(back->GetEndDate2(), jetdate::encodeDate(2023, 6, 30));
    EXPECT_TRUE(back->EnabledAcctSum);
    EXPECT_FALSE(back->EnabledTransSum);
    EXPECT_EQ(back->AcctMaxSum, QStringLiteral("1000.5"));
    EXPECT_EQ(back->TransMinSum, QStringLiteral("-20"));
    EXPECT_TRUE(back->GroupByCategory);
    EXPECT_TRUE(back->Showdescribe);
    EXPECT_FALSE(back->GroupByObj);
    EXPECT_TRUE(back->ListDetail);
    EXPECT_EQ(back->ListCategory, 2);
    EXPECT_TRUE(back->DateOrderAscending);
    EXPECT_TRUE(back->SumOrderAscending);
    EXPECT_EQ(back->GroupDateSect, 2);
    EXPECT_EQ(back->CalcSecuMethod, 3);
    // The 7 and the true given to the first set do not travel: these fields keep what a new set
    // holds.
    EXPECT_TRUE(back->PersonSetStr.isEmpty());
    EXPECT_FALSE(back->ShowHidden);
}

TEST_F(ReportSetTest, AbsentKeysKeepThePageDefaultsExceptGroupingAndListCategory)
{
    // One stored key is enough for the section to exist. Apart from these two keys, the fields
    // preset below have no counterpart in the file.
    store(QStringLiteral("ReportTitle"), QStringLiteral("收支"));
    store(QStringLiteral("CategorySetStr"), QString()); // there, but empty: every category
    auto set = makeSet();
    // The presets come before the load, as a page would give its defaults. What is still there
    // afterwards shows which fields an absent key leaves untouched.
    set->DateSectIndex = 1;
    set->ListChild = true;
    set->CalcSecuMethod = 2;
    set->GroupDateSect = 2;
    set->ListCategory = 5;
    set->AcctSetString = QStringLiteral("9");
    set->AcctTypeSetStr = QStringLiteral("1,2,3,4,5");
    set->CategorySetStr = QStringLiteral("101");
    set->TransMinSum = QStringLiteral("10");
    set->LoadFromIni();
    EXPECT_EQ(set->ReportTitle, QStringLiteral("收支"));
    EXPECT_EQ(set->DateSectIndex, 1);
    EXPECT_TRUE(set->ListChild);
    EXPECT_EQ(set->CalcSecuMethod, 2);
    // These two do not keep the preset: without a key GroupDateSect goes from 2 to 0 and
    // ListCategory from 5 to 1. The 1 also differs from the 0 that ListCategory has in a new set.
    EXPECT_EQ(set->GroupDateSect, 0);
    EXPECT_EQ(set->ListCategory, 1);
    // A section without the lists keeps the page's own, and its texts too.
    EXPECT_EQ(set->AcctSetString, QStringLiteral("9"));
    EXPECT_EQ(set->AcctTypeSetStr, QStringLiteral("1,2,3,4,5"));
    EXPECT_EQ(set->TransMinSum, QStringLiteral("10"));
    // The stored empty text replaces the preset "101", whereas the absent AcctSetString above
    // keeps its "9".
    EXPECT_TRUE(set->CategorySetStr.isEmpty());
}

TEST_F(ReportSetTest, BooleansReadAsNumbersOrWords)
{
    const struct { const char *text; bool expected; } cases[] = {
        {"-1", true}, {"1", true}, {"2", true}, {"0", false}, {"True", true}, {"false", false},
    };
    for (const auto &c : cases) {
        store(QStringLiteral("GroupByAcct"), QString::fromLatin1(c.text));
        auto set = makeSet();
        // The field starts as the opposite of the expected value, so a load that ignored the
        // stored text would fail in every case.
        set->GroupByAcct = !c.expected;
        set->LoadFromIni();
        EXPECT_EQ(set->GroupByAcct, c.expected) << c.text;
    }
}

TEST_F(ReportSetTest, MalformedValueRaisesAndKeepsWhatWasReadBefore)
{
    store(QStringLiteral("ReportTitle"), QStringLiteral("标题"));
    store(QStringLiteral("DateSectIndex"), QStringLiteral("3"));
    // The load gives up at the first value it cannot convert and does not roll back. ReportTitle
    // and DateSectIndex are read before this key, so they already hold the file's values when the
    // exception leaves LoadFromIni.
    store(QStringLiteral("DateSectIndex2"), QStringLiteral("x7"));
    auto set = makeSet();
    EXPECT_THROW(set->LoadFromIni(), EReportSetConvertError);
    EXPECT_EQ(set->ReportTitle, QStringLiteral("标题"));
    EXPECT_EQ(set->DateSectIndex, 3);

    // The previous bad key is repaired before the next one is broken. Otherwise the load would
    // stop at the old one and never reach the new one.
    store(QStringLiteral("DateSectIndex2"), QStringLiteral("7"));
    store(QStringLiteral("BeginDate"), QStringLiteral("2024-13-45"));
    EXPECT_THROW(set->LoadFromIni(), EReportSetConvertError);
    store(QStringLiteral("BeginDate"), QStringLiteral("2024-02-03 10:30:00"));
    store(QStringLiteral("GroupByObj"), QStringLiteral("yes"));
    EXPECT_THROW(set->LoadFromIni(), EReportSetConvertError);
    // The date was taken over, without its 10:30, although the load raised: BeginDate is read
    // before GroupByObj, whose "yes" is not an accepted word.
    EXPECT_EQ(set->GetBeginDate(), jetdate::encodeDate(2024, 2, 3));
}

// The lists go into the report queries' SQL: only integers pass, rebuilt from the numbers.
TEST_F(ReportSetTest, IdListsFromTheFileAreRebuiltOrRefused)
{
    // Blanks around a number and empty items are dropped, so "1,,2," becomes "1,2". One bad item
    // refuses the whole list and not just itself. 99999999999 is made of digits only but is beyond
    // a 32-bit integer, whose largest value is 2147483647.
    const struct { const char *text; const char *list; bool valid; } cases[] = {
        {"1,2,3", "1,2,3", true},
        {" 1, 2 ,3 ", "1,2,3", true},
        {"1,,2,", "1,2", true},
        {"-1", "-1", true},
        {"", "", true},
        {"1) or (1=1", "", false},
        {"1,2;delete * from TBBudget", "", false},
        {"0x10", "", false},
        {"1.5", "", false},
        {"99999999999", "", false},
    };
    for (const auto &c : cases) {
        // Starting from a filled string shows that the result is overwritten in each case: a
        // refused list returns false and leaves it empty.
        QString list = QStringLiteral("junk");
        EXPECT_EQ(NormalizeIDList(QString::fromLatin1(c.text), list), c.valid) << c.text;
        EXPECT_EQ(list, QString::fromLatin1(c.list)) << c.text;
        if (!*c.text)
            continue; // an empty value is an absent key
        for (const char *key : {"AcctSetString", "AcctTypeSetStr", "CategorySetStr", "ObjSetStr", "SecuTypeStr"})
            store(QString::fromLatin1(key), QString::fromLatin1(c.text));
        auto set = makeSet();
        // A refused list does not raise as a malformed number or date does. The load goes on and
        // the field ends up empty.
        set->LoadFromIni();
        for (const QString &got : {set->AcctSetString, set->AcctTypeSetStr, set->CategorySetStr, set->ObjSetStr,
                                   set->SecuTypeStr})
            EXPECT_EQ(got, QString::fromLatin1(c.list)) << c.text;
    }
}

// The style objects work through a pointer to the one ini object of the fixture, so it has to
// outlive them. Several of them in one test see the same file, which is how a later object checks
// what an earlier one wrote.
class ReportTypeSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ini.FileName = folder.file(QStringLiteral("Larkspend.ini"));
    }
    QString stored(const char *key) { return ini.ReadString(QStringLiteral("ReportTypeSet"), QString::fromLatin1(key), QStringLiteral("<none>")); }

    testenv::TempFolder folder;
    TLsIniFile ini;
};

TEST_F(ReportTypeSetTest, FirstRunWritesTheDefaults)
{
    TReportTypeSet styles(&ini);
    // False here means that no styles were stored yet, not that the object is unusable. The same
    // call fills in the defaults and writes them, since the keys below exist without a SaveToIni.
    EXPECT_FALSE(styles.LoadFromIni());
    // The text is in the order red, green, blue, while the number in memory is 0x00bbggrr.
    // "#000080" therefore corresponds to 0x800000. Lower case is forced because the case of the
    // hex digits does not matter.
    EXPECT_EQ(stored("TitleStyleFontColor").toLower(), QStringLiteral("#000080"));
    // Booleans are stored as 1 and 0 in this section, unlike the -1 that the report settings use
    // for true.
    EXPECT_EQ(stored("TitleStyleBolded"), QStringLiteral("1"));
    EXPECT_EQ(stored("TitleStyleBackColor").toLower(), QStringLiteral("#ffffff"));
    EXPECT_EQ(stored("SubtotalStyleBolded"), QStringLiteral("1"));
    EXPECT_EQ(stored("AlltoldStyleBolded"), QStringLiteral("1"));
    EXPECT_EQ(stored("HeadStyleBolded"), QStringLiteral("1"));
    EXPECT_EQ(stored("PageheadStyleBolded"), QStringLiteral("0"));
    EXPECT_EQ(stored("DetailBolded"), QStringLiteral("0"));
    EXPECT_EQ(stored("DetailFontColor"), QStringLiteral("#000000"));
    EXPECT_EQ(stored("PrintColorFul"), QStringLiteral("1"));
    EXPECT_TRUE(styles.PrintColorFul);
    EXPECT_EQ(styles.TitleStyle.FontColor, color::clNavy);

    TReportTypeSet again(&ini);
    EXPECT_TRUE(again.LoadFromIni());
    EXPECT_EQ(again.TitleStyle.FontColor, color::clNavy);
    EXPECT_TRUE(again.TitleStyle.Bolded);
    EXPECT_FALSE(again.DetailStyle.Bolded);
    EXPECT_TRUE(again.PrintColorFul);
}

TEST_F(ReportTypeSetTest, ChangedStylesComeBackAndMissingKeysTakeTheirDefaults)
{
    // One key makes the section count as present, so LoadFromIni returns true and the first-run
    // defaults do not apply. The missing keys fall back to plain values instead: the title is
    // black on white and not bold, where a first run gives bold navy.
    ini.WriteString(QStringLiteral("ReportTypeSet"), QStringLiteral("DetailFontColor"), QStringLiteral("#ff0000"));
    TReportTypeSet styles(&ini);
    ASSERT_TRUE(styles.LoadFromIni());
    EXPECT_EQ(styles.DetailStyle.FontColor, 0x0000FF); // red in 0x00bbggrr
    EXPECT_EQ(styles.TitleStyle.FontColor, color::clBlack);
    EXPECT_EQ(styles.TitleStyle.BackColor, color::clWhite);
    EXPECT_FALSE(styles.TitleStyle.Bolded);
    EXPECT_FALSE(styles.PrintColorFul);

    styles.HeadStyle.SetBackColor(0x00FF00);
    styles.HeadStyle.SetBolded(true);
    styles.SetPrintColorFul(true);
    styles.SaveToIni();
    TReportTypeSet back(&ini);
    ASSERT_TRUE(back.LoadFromIni());
    EXPECT_EQ(back.HeadStyle.BackColor, 0x00FF00);
    EXPECT_TRUE(back.HeadStyle.Bolded);
    EXPECT_TRUE(back.PrintColorFul);
    // Red checks the byte order after a save and reload. The green 0x00FF00 above has its set byte
    // in the middle and reads the same both ways.
    EXPECT_EQ(back.DetailStyle.FontColor, 0x0000FF);
}

} // namespace
