// The add-new actions of the controller: accounts through the wizards and the kind chooser, dictionary
// items through their dialogs, and the theme switch.
#include "ShellBook.h"

#include "LsDropDownList.h"

namespace dispatch_test {

using namespace shelltest;

namespace {

constexpr quint16 kinds(std::initializer_list<int> members)
{
    quint16 set = 0;
    for (int k : members)
        set |= quint16(1u << k);
    return set;
}

class DispatchTest : public ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        if (HasFatalFailure())
            return;
        TMainCtrl::Hooks().RunAccountWizard = [this](int Kind, int Param) {
            wizards << QStringLiteral("%1/%2").arg(Kind).arg(Param);
            return wizardResult;
        };
        TMainCtrl::Hooks().ChooseAccountKind = [this](quint16 Offered) {
            offered << Offered;
            return chosenKind;
        };
    }
    void TearDown() override
    {
        for (const char *key : {"Currency", "Family", "Category"})
            TMainCtrl::RegisterDictDialog(QString::fromLatin1(key), nullptr);
        ShellBookTest::TearDown();
    }

    QStringList wizards;
    int wizardResult = 0;
    QList<quint16> offered;
    int chosenKind = 0;
};

TEST(NeedsToKinds, EachNeedGivesItsKinds)
{
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({1})), kinds({1}));
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({2})), kinds({2, 3, 5}));
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({3})), kinds({8, 9, 10, 12, 14, 15}));
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({4, 5, 6})), kinds({6, 7, 11, 13}));
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({7})), 0);
    EXPECT_EQ(TMainCtrl::NeedsToKinds(kinds({8, 9, 10})), kinds({2, 3, 14, 15}));
    EXPECT_EQ(TMainCtrl::NeedsToKinds(0), kinds({1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(DispatchTest, OneKindInUseRunsItsWizardDirectly)
{
    wizardResult = 0;
    EXPECT_EQ(ctrl->NewAccountOfGroup(5, false), 0);
    EXPECT_EQ(wizards, QStringList{QStringLiteral("6/0")}) << "group 5: loans, the one kind 6";
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DispatchTest, SeveralKindsGoThroughTheChooser)
{
    Settings->SetUseAcctTypes(kinds({1, 2, 3, 8}));
    chosenKind = 0;
    EXPECT_EQ(ctrl->NewAccountOfGroup(0, false), 0);
    EXPECT_EQ(offered, QList<quint16>{kinds({1, 2, 3, 8})}) << "every kind in use";
    EXPECT_TRUE(wizards.isEmpty()) << "cancelled";
    chosenKind = 8;
    wizardResult = 12;
    EXPECT_EQ(ctrl->NewAccountOfGroup(1, false), 12);
    EXPECT_EQ(offered.last(), kinds({1, 2, 3})) << "group 1 asks for kinds 1, 2, 3 and 5";
    EXPECT_EQ(wizards, QStringList{QStringLiteral("8/0")});
}

TEST_F(DispatchTest, KindsNotInUseAreOfferedOnlyAfterTheQuestion)
{
    Settings->SetUseAcctTypes(kinds({1}));
    answerYes = false;
    EXPECT_EQ(ctrl->NewAccountOfGroup(5, false), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("新建的账户类型不在您的理财需求中，需要扩充你的理财需求吗？"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("新建账户"));
    EXPECT_TRUE(wizards.isEmpty());
    EXPECT_EQ(Settings->UseAcctTypes(), kinds({1}));

    answerYes = true;
    wizardResult = 3;
    EXPECT_EQ(ctrl->NewAccountOfGroup(5, false), 3);
    EXPECT_EQ(wizards, QStringList{QStringLiteral("6/0")});
    EXPECT_EQ(Settings->UseAcctTypes(), kinds({1, 6}));
}

TEST_F(DispatchTest, WithoutWizardsNothingIsMade)
{
    TMainCtrl::Hooks() = TMainCtrlHooks();
    EXPECT_EQ(ctrl->NewAccount(1, 0, true), 0);
    EXPECT_EQ(ctrl->NewAccountOfGroup(0, true), 0);
    EXPECT_EQ(ctrl->NewAccountGroup(), 0);
}

TEST_F(DispatchTest, ANewAccountOpensItsRegisterOnItsTab)
{
    pages.add(QStringLiteral("TFixedAcctRegisterFm"), [](TestPage &p) { p.RegisterPage = true; });
    pages.add(QStringLiteral("TOpenFundsRegisterFm"), [](TestPage &p) { p.RegisterPage = true; });
    wizardResult = 42;
    EXPECT_EQ(ctrl->NewAccount(18, 7, true), 42);
    EXPECT_EQ(wizards, QStringList{QStringLiteral("18/7")});
    EXPECT_EQ(currentTitle(), QStringLiteral("TFixedAcctRegisterFm"));
    EXPECT_EQ(ctrl->CurrentPage->PageId, 42);
    EXPECT_EQ(current()->Tab, 1);
    EXPECT_EQ(ctrl->NewAccount(10, 0, true), 42);
    EXPECT_EQ(currentTitle(), QStringLiteral("TOpenFundsRegisterFm"));
    EXPECT_EQ(current()->Tab, 2);
    EXPECT_EQ(ctrl->NewAccount(20, 0, true), 0) << "no wizard kind 20";
}

TEST_F(DispatchTest, DictionaryKeysIgnoreCaseAndAKeyWithoutDialogIsRefused)
{
    int calls = 0;
    TMainCtrl::RegisterDictDialog(QStringLiteral("Currency"), [&calls](int &NewId) {
        ++calls;
        NewId = 7;
        return true;
    });
    int id = 0;
    EXPECT_TRUE(ctrl->NewDictItem(QStringLiteral("cURRENCY"), id));
    EXPECT_EQ(id, 7);
    id = 0;
    EXPECT_FALSE(ctrl->NewDictItem(QStringLiteral("Family"), id)) << "its dialog is not built";
    EXPECT_FALSE(ctrl->NewDictItem(QString(), id));
    EXPECT_FALSE(ctrl->NewDictItem(QStringLiteral("Nothing"), id));
    EXPECT_EQ(calls, 1);
}

TEST_F(DispatchTest, ANewDictionaryItemIsLookedUpInTheRefilledDropDown)
{
    ASSERT_TRUE(ctrl->OpenBook(home, false));
    int dialogResult = 1;
    TMainCtrl::RegisterDictDialog(QStringLiteral("Currency"), [&dialogResult](int &NewId) {
        NewId = dialogResult;
        return NewId > 0;
    });
    TLsDropDownList dropDown;
    int id = 0;
    EXPECT_TRUE(ctrl->AddNewDictItem(QStringLiteral("currency"), id, &dropDown));
    EXPECT_GT(dropDown.Items()->Count(), 1);
    dialogResult = 999;
    EXPECT_FALSE(ctrl->AddNewDictItem(QStringLiteral("Currency"), id, &dropDown)) << "not in the dictionary";
    dialogResult = 0;
    EXPECT_FALSE(ctrl->AddNewDictItem(QStringLiteral("Currency"), id, &dropDown)) << "cancelled";
}

TEST_F(DispatchTest, AThemeThatCannotBeAppliedFallsBackToTheDefault)
{
    pages.add(QStringLiteral("TCategoryListFm"));
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TCategoryListFm"), 0, false, 0));
    QStringList loaded;
    bool fail = false;
    TMainCtrl::Hooks().LoadTheme = [&](const QString &Name) {
        loaded << Name;
        return Name != QStringLiteral("无此主题");
    };
    TMainCtrl::Hooks().ApplyThemeBitmaps = [&] {
        if (fail && !loaded.last().isEmpty())
            throw ELsError(QStringLiteral("图片不全"));
    };
    TMainCtrl::Hooks().IsDefaultScheme = [&] { return loaded.last().isEmpty(); };
    const int themes = current()->Themes;

    ctrl->SetTheme(QStringLiteral("无此主题"));
    EXPECT_EQ(Settings->ThemeName(), QString()) << "nothing happens when no theme is loaded";
    EXPECT_EQ(current()->Themes, themes);

    ctrl->SetTheme(QStringLiteral("蓝色"));
    EXPECT_EQ(Settings->ThemeName(), QStringLiteral("蓝色"));
    EXPECT_EQ(site.MarkedTheme, QStringLiteral("蓝色"));
    EXPECT_FALSE(site.MarkedDefault);
    EXPECT_EQ(current()->Themes, themes + 1);

    fail = true;
    ctrl->SetTheme(QStringLiteral("红色"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("图片不全\r将使用Larkspend默认主题！"));
    EXPECT_EQ(loaded.mid(loaded.size() - 2), (QStringList{QStringLiteral("红色"), QString()}));
    EXPECT_EQ(Settings->ThemeName(), QString());
    EXPECT_TRUE(site.MarkedDefault);
}

} // namespace

namespace {

TEST_F(DispatchTest, OnlyTheBuiltInThemeLoadsUntilThemesCanBeInstalled)
{
    TMainCtrl::Hooks() = TMainCtrlHooks();
    Settings->SetThemeName(QStringLiteral("旧主题"));
    ctrl->SetTheme(QStringLiteral("蓝色"));
    EXPECT_EQ(Settings->ThemeName(), QStringLiteral("旧主题")) << "no such theme: nothing changes";
    EXPECT_TRUE(site.MarkedTheme.isEmpty());
    ctrl->SetTheme(QString());
    EXPECT_EQ(Settings->ThemeName(), QString());
    EXPECT_TRUE(site.MarkedDefault);
    EXPECT_EQ(site.WorkPanelRepaints, 1);
}

} // namespace
} // namespace dispatch_test
