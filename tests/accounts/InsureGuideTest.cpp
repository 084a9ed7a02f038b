// The insurance wizard: commercial policies with their premium plan and paid premium, and social
// insurance as a person's group of sub-accounts; every run stored whole or not at all.
#include "GuideTestKit.h"

#include "PageHost.h"
#include "UNewInsureAcct.h"

#include <QTabWidget>

namespace insure_guide_test {

using namespace accountstest;

namespace {

using Guide = TNewInsureAcct;

// Runs the insurance wizard TNewInsureAcct inside its modal loop and checks with SQL what it
// leaves in the book. SetUp adds three persons and a paying account; socialRun then carries a
// wizard to its Confirm page and commercialRun to its PayPlan page, where a test alters fields and
// presses next until the save. The pages turn without checking their input: the checks run at the
// last press, which either stores everything and ends the loop with an account ID or shows a
// message and leaves the wizard open. Dates are passed as TDateTime values made by day().
TDateTime day(int Y, int M, int D) { return jetdate::fromDate(QDate(Y, M, D)); }

class InsureGuide : public GuideBookTest
{
protected:
    void SetUp() override
    {
        GuideBookTest::SetUp();
        // The tests use these IDs directly as keys in the person drop-downs and in the expected
        // rows.
        native(QStringLiteral("insert into TBPerson (ID, Name, Type) values (100, '甲', 0), (101, '乙', 0), "
                              "(102, '丙', 1)"));
        payAcct = makeAcct(QStringLiteral("钱包"));
        // The base SetUp built the dictionaries before these persons and the account existed, so
        // they are built again, and the guides registered after them in the same order as there.
        RebuildDicTables();
        RegisterCardAndAssetGuides();
    }

    // Each row ends in a line break, so expected texts do too, and a select that finds nothing
    // gives an empty string.
    std::string text(const QString &Sql) { return rows(Sql).toStdString(); }
    // The tables of a policy that the kit's book state leaves out.
    QString insureState() { return rows(QStringLiteral("select * from TBInsure")) + rows(QStringLiteral("select * from TBInsureAcctInfo")); }

    // Social insurance for Person with the tabs of Kinds (10 to 15) ticked, up to the last page.
    static void socialRun(Guide &G, int Person, std::initializer_list<int> Kinds, double Balance = 0)
    {
        // The class picked on the first page decides which pages follow, so it is set before the
        // first next.
        G.rbSocial->setChecked(true);
        next(G);
        choose(G.edtPerson, Person);
        // The blanks around the number are deliberate: the stored card number is expected without
        // them.
        G.edtSocialCode->setText(QStringLiteral(" 510001 "));
        G.cbArea->setEditText(QStringLiteral("成都"));
        next(G);
        for (int kind : Kinds) {
            // The tabs are indexed from kind 10, so kind 13 is Social[3]; a kind outside 10 to 15
            // would index past them.
            G.Social[size_t(kind - 10)].Joined->setChecked(true);
            typeAmount(G.Social[size_t(kind - 10)].Balance, Balance);
        }
        next(G);
    }
    // A commercial policy of the class radio up to the premium page.
    static void commercialRun(Guide &G, QRadioButton *Class, const QString &Name, int KindIndex = 0)
    {
        Class->setChecked(true);
        next(G);
        G.edtAcctName->setText(Name);
        next(G);
        // An index of the list, not the key of a kind; the keys need not follow the positions.
        G.cbInsureType->setCurrentIndex(KindIndex);
        // The last two presses pass AcctInfo and InsureInfo with their remaining fields as they
        // stand.
        next(G);
        next(G);
    }

    int payAcct = 0;
};

TEST_F(InsureGuide, CommercialAndSocialPathsTurnTheirOwnPages)
{
    // Nothing is saved in this run: the steps end with the wizard open and runGuide rejects it.
    Guide g;
    runGuide(g, [&] {
        EXPECT_EQ(pageName(g), QStringLiteral("Category"));
        g.rbProperty->setChecked(true);
        next(g);
        EXPECT_TRUE(g.gbCommercial->isVisible());
        EXPECT_FALSE(g.gbSocial->isVisible());
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("AcctInfo"));
        ASSERT_EQ(g.cbInsureType->count(), 8);
        EXPECT_EQ(g.cbInsureType->itemText(0), QStringLiteral("家财险"));
        // Item 6 carries key 7, so a kind has to be read from the item's data and not from its
        // position.
        EXPECT_EQ(g.cbInsureType->itemData(6).toInt(), 7);
        // No kind is preselected, yet the next press still turns the page; the missing choice is
        // reported only at the save.
        EXPECT_EQ(g.cbInsureType->currentIndex(), -1);
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("InsureInfo"));
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("PayPlan"));
        EXPECT_TRUE(g.rbPlanRemind->isChecked());
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("Confirm"));
        EXPECT_EQ(g.WizardCtrl()->NextButton()->text(), QStringLiteral("完成"));
        shootPages(g, QStringLiteral("Insure"));
        back(g);
        EXPECT_EQ(pageName(g), QStringLiteral("PayPlan"));
        // Four steps back: InsureInfo, AcctInfo, BaseInfo, Category.
        for (int i = 0; i < 4; ++i)
            back(g);
        EXPECT_EQ(pageName(g), QStringLiteral("Category"));

        // Changing the class after a full pass through the commercial pages must switch the
        // remaining path to the social one.
        g.rbSocial->setChecked(true);
        next(g);
        EXPECT_TRUE(g.gbSocial->isVisible());
        EXPECT_FALSE(g.gbCommercial->isVisible());
        // The online box is offered for no area, listed or typed.
        for (const char *area : {"北京", "某地"}) {
            g.cbArea->setEditText(QString::fromUtf8(area));
            EXPECT_FALSE(g.chkOnline->isVisible());
        }
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("SocialInfo"));
        next(g);
        EXPECT_EQ(pageName(g), QStringLiteral("Confirm"));
        back(g);
        EXPECT_EQ(pageName(g), QStringLiteral("SocialInfo"));
        back(g);
        EXPECT_EQ(pageName(g), QStringLiteral("BaseInfo"));
    });
}

TEST_F(InsureGuide, TheSummaryListsWhatWillBeStored)
{
    Guide g;
    runGuide(g, [&] {
        socialRun(g, 100, {10, 13}, 1000);
        const QStringList lines = g.edtResult->toPlainText().split(QLatin1Char('\n'));
        // Guards the indexing below; a shorter summary would otherwise be read out of range.
        ASSERT_GE(lines.size(), 7);
        EXPECT_EQ(lines[0], QStringLiteral("保险账户信息"));
        EXPECT_EQ(lines[1], QStringLiteral("保险种类：社保"));
        EXPECT_EQ(lines[2], QStringLiteral("帐 户 组: 甲的社保账户组"));
        EXPECT_EQ(lines[4], QStringLiteral("地    区: 成都"));
        EXPECT_EQ(lines.mid(7).join(QLatin1Char('/')),
                  QStringLiteral("/账户名称：甲-养老/记账日余额：1000.00/作为资产统计：否/是否联网：否"
                                 "//账户名称：甲-医疗/记账日余额：1000.00/作为资产统计：否/是否联网：否"));
        shootPages(g, QStringLiteral("Social"));
    });
    Guide c;
    runGuide(c, [&] {
        commercialRun(c, c.rbInvest, QStringLiteral("分红"));
        // commercialRun stops at PayPlan, so this press reaches the summary without saving.
        next(c);
        const QStringList lines = c.edtResult->toPlainText().split(QLatin1Char('\n'));
        // The count is exact because the checks below go by line number up to the last line, 18.
        ASSERT_EQ(lines.size(), 19);
        EXPECT_EQ(lines[1], QStringLiteral("保险种类：投资分红险"));
        EXPECT_EQ(lines[2], QStringLiteral("账户名称：分红"));
        EXPECT_EQ(lines[7], QStringLiteral("保险种类：投资分红险"));
        EXPECT_EQ(lines[15], QStringLiteral("终生有效：否"));
        EXPECT_EQ(lines[18], QStringLiteral("作为资产统计：否"));
    });
}

TEST_F(InsureGuide, SocialInsuranceMakesThePersonsGroupWithOneAccountPerKind)
{
    Guide g;
    const int id = runGuide(g, [&] {
        socialRun(g, 100, {10, 13}, 1000);
        // Ticked when the Confirm page is already showing. The -1 expected for this account,
        // against 0 for the other, shows that the save reads the fields and not the summary made
        // earlier.
        g.Social[0].AsSave->setChecked(true);
        next(g);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("select Name from TBAcctGroup")), "甲的社保账户组\n");
    // The inner joins drop an account without its policy, relation or group, so both rows
    // appearing proves all the parts. The person stands as owner, holder, insured and beneficiary
    // alike, and true is stored as -1.
    EXPECT_EQ(text(QStringLiteral("select a.Name,a.AcctType,a.CurrType,a.Owner,i.InsureType,i.IsForLife,i.AsSave,"
                                  "i.Owner,i.Insurer,i.Beneficiary,g.Name from TBStdAcct a join TBInsure i on "
                                  "i.AcctID=a.ID join TBAcctRelation r on r.AcctID=a.ID join TBAcctGroup g on "
                                  "g.ID=r.GroupID order by a.ID")),
              "甲-养老|13|1|100|10|-1|-1|100|100|100|甲的社保账户组\n"
              "甲-医疗|13|1|100|13|-1|0|100|100|100|甲的社保账户组\n");
    // With several accounts made in one run, the wizard returns the ID of the last one, here kind
    // 13.
    EXPECT_EQ(text(QStringLiteral("select ID from TBStdAcct where Name='甲-医疗'")), std::to_string(id) + "\n");
    EXPECT_EQ(text(QStringLiteral("select City,InsuranceCardNo from TBInsureAcctInfo")), "成都|510001\n成都|510001\n");
    // Each balance is paid in on page 7's date, by the person.
    EXPECT_EQ(text(QStringLiteral("select TransType,PersonID,Sum1,TDate=%1,Description from TBTransaction order by ID")
                       .arg(jetdate::today())),
              "46|100|1000|1|新开户[甲-养老]\n46|100|1000|1|新开户[甲-医疗]\n");

    // The same person again: a kind already there is refused; another one joins the same group.
    boxes.clear();
    Guide again;
    // The refused wizard stays open on BaseInfo until runGuide rejects it, hence the 0.
    EXPECT_EQ(runGuide(again, [&] {
                  socialRun(again, 100, {10});
                  next(again);
                  EXPECT_EQ(lastBox(), "已有相同名称账户[甲-养老]");
                  EXPECT_EQ(pageName(again), QStringLiteral("BaseInfo"));
              }),
              0);
    // Each kind goes through a wizard of its own, so the group has to be found again in the book
    // both times.
    for (int kind : {11, 15}) {
        Guide more;
        const int other = runGuide(more, [&] {
            socialRun(more, 100, {kind});
            next(more);
        });
        ASSERT_GT(other, 0) << kind;
        EXPECT_EQ(text(QStringLiteral("select g.Name from TBAcctRelation r join TBAcctGroup g on g.ID=r.GroupID "
                                      "where r.AcctID=%1")
                           .arg(other)),
                  "甲的社保账户组\n");
    }
    // Three successful runs for the same person still leave a single group.
    EXPECT_EQ(text(QStringLiteral("select count(*) from TBAcctGroup")), "1\n");
    // The left join keeps the policy in the result whether or not it has a TBInsureAcctInfo row;
    // the detail row is required and must be marked as not online.
    EXPECT_EQ(text(QStringLiteral("select i.InsureType,d.IsOnline from TBInsure i left join TBInsureAcctInfo f on "
                                  "f.AcctID=i.AcctID join TBAcctDetail d on d.AcctID=i.AcctID where i.InsureType=15")),
              "15|0\n");
}

// The group and the accounts are named after the person as the book keeps the name: the list shows
// a comma as " | ", the names keep the comma.
TEST_F(InsureGuide, SocialNamesKeepThePersonsStoredName)
{
    native(QStringLiteral("insert into TBPerson (ID, Name, Type) values (103, 'A,B', 0)"));
    // The person was added after SetUp had built the dictionaries, so they are rebuilt before the
    // wizard is made.
    RebuildDicTables();
    Guide g;
    const int id = runGuide(g, [&] {
        socialRun(g, 103, {10});
        next(g);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(text(QStringLiteral("select Name from TBAcctGroup")), "A,B的社保账户组\n");
    EXPECT_EQ(text(QStringLiteral("select Name from TBStdAcct where ID=%1").arg(id)), "A,B-养老\n");
}

TEST_F(InsureGuide, SocialChecksNameThePersonAndAKind)
{
    Guide g;
    runGuide(g, [&] {
        g.rbSocial->setChecked(true);
        // Four presses with nothing filled in: BaseInfo, SocialInfo, Confirm, then the save, which
        // turns back to the page at fault.
        next(g);
        next(g);
        next(g);
        next(g);
        EXPECT_EQ(lastBox(), "请选择一个参保人！");
        EXPECT_EQ(pageName(g), QStringLiteral("BaseInfo"));
        choose(g.edtPerson, 101);
        // From BaseInfo three presses are enough to reach the save again, now with a person but no
        // ticked kind.
        next(g);
        next(g);
        next(g);
        EXPECT_EQ(lastBox(), "请至少选择一种已参保类型！");
        EXPECT_EQ(pageName(g), QStringLiteral("SocialInfo"));
    });
    EXPECT_EQ(count(QStringLiteral("from TBInsure")), 0);
}

TEST_F(InsureGuide, CommercialChecksTurnToTheirPages)
{
    // A cash account takes the name, so the check has to look beyond insurance accounts.
    makeAcct(QStringLiteral("Taken"));
    struct Case
    {
        const char *name;
        // Runs on the PayPlan page after commercialRun and may overwrite fields of earlier pages.
        // Empty means no change, and calling an empty std::function would throw, hence the test
        // before the call.
        std::function<void(Guide &)> fill;
        const char *message, *page;
    };
    // "Taken " is refused only if the name is trimmed before it is compared. The end date lies one
    // day before the beginning. In the last case typing 120 selects the debit plan by itself, so
    // the missing paying account is what remains to be reported.
    const Case cases[] = {
        {" ", {}, "账户名称不能为空！", "BaseInfo"},
        {"Taken ", {}, "已有相同名称账户！", "BaseInfo"},
        {"P", [](Guide &g) { g.cbInsureType->setCurrentIndex(-1); }, "请选择保险种类！", "AcctInfo"},
        {"P",
         [](Guide &g) {
             g.edtBeginDate->SetDate(day(2024, 5, 2));
             g.edtEndDate->SetDate(day(2024, 5, 1));
         },
         "终止日期不能小于生效日期！", "AcctInfo"},
        {"P", [](Guide &g) { g.rbPlanDebit->setChecked(true); }, "请输入保险缴费金额！", "PayPlan"},
        {"P", [](Guide &g) { typeAmount(g.edtPremium, 120); }, "请选择保险缴费账户！", "PayPlan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        boxes.clear();
        Guide g;
        const int id = runGuide(g, [&] {
            commercialRun(g, g.rbLife, QString::fromUtf8(c.name));
            if (c.fill)
                c.fill(g);
            // The first press shows the summary and the second tries to save.
            next(g);
            next(g);
            EXPECT_EQ(lastBox(), c.message);
            EXPECT_EQ(pageName(g), QString::fromLatin1(c.page));
        });
        EXPECT_EQ(id, 0);
    }
    // For life, an end before the beginning is no matter.
    Guide g;
    const int id = runGuide(g, [&] {
        commercialRun(g, g.rbLife, QStringLiteral("终身"));
        // The same two dates that were refused above, accepted once the policy is for life.
        g.edtBeginDate->SetDate(day(2024, 5, 2));
        g.edtEndDate->SetDate(day(2024, 5, 1));
        g.chkForLife->setChecked(true);
        EXPECT_FALSE(g.edtEndDate->isEnabled());
        next(g);
        next(g);
    });
    EXPECT_GT(id, 0);
}

TEST_F(InsureGuide, ThePremiumChoicesFollowAmountAccountAndPeriod)
{
    Guide g;
    runGuide(g, [&] {
        commercialRun(g, g.rbLife, QStringLiteral("P"));
        typeAmount(g.edtPremium, 100);
        EXPECT_TRUE(g.rbPlanDebit->isChecked());
        // Set back to none before each step, so that the next change has to move the choice
        // itself.
        g.rbPlanNone->setChecked(true);
        g.cbPeriod->setCurrentIndex(1);
        EXPECT_TRUE(g.rbPlanDebit->isChecked());
        typeAmount(g.edtPremium, 0);
        g.rbPlanNone->setChecked(true);
        // Another index than before, because Qt signals no change when the current one is set
        // again. With the amount at 0 a new period selects the reminder, where with 100 it
        // selected the debit.
        g.cbPeriod->setCurrentIndex(2);
        EXPECT_TRUE(g.rbPlanRemind->isChecked());
        g.rbPlanNone->setChecked(true);
        // Choosing a paying account selects the debit even though the amount is still 0.
        choose(g.edtPayAcct, payAcct);
        EXPECT_TRUE(g.rbPlanDebit->isChecked());
    });
}

TEST_F(InsureGuide, APolicyIsStoredWithItsPlanAndPaidPremium)
{
    struct Case
    {
        int plan; // 0 debit, 1 reminder, 2 none
        double paid;
        int schedules;
        bool planned;
    };
    // The reminder and the debit each make one schedule, but only the debit has a planned
    // transaction behind it. Only the debit case also pays a premium.
    const Case cases[] = {{1, 0, 1, false}, {2, 0, 0, false}, {0, 800, 1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.plan);
        // The cases share one book, and a repeated account name would be refused.
        const QString name = QStringLiteral("保单%1").arg(c.plan);
        Guide g;
        const int id = runGuide(g, [&] {
            g.rbLife->setChecked(true);
            next(g);
            g.edtAcctName->setText(name);
            // Owner 101 differs from holder 100 below, so the expected row shows that
            // TBStdAcct.Owner and TBInsure.Owner are filled from different fields.
            choose(g.edtOwner, 101);
            next(g);
            // Picked by its key 22, which is the value expected in InsureType.
            g.cbInsureType->setCurrentIndex(g.cbInsureType->findData(22));
            choose(g.edtInstitution, 1);
            typeAmount(g.edtAmount, 500000);
            g.edtYears->setValue(20);
            g.edtBeginDate->SetDate(day(2024, 1, 1));
            g.edtEndDate->SetDate(day(2044, 1, 1));
            choose(g.edtHolder, 100);
            choose(g.edtInsurer, 101);
            choose(g.edtBeneficiary, 102);
            next(g);
            // Differs from the begin date, so the transaction's date can be traced to this field.
            g.edtBookDate->SetDate(day(2024, 2, 1));
            typeAmount(g.edtPaidFee, c.paid);
            g.chkAsSave->setChecked(true);
            next(g);
            // Amount and account are entered before the plan is chosen, since entering them moves
            // the choice to the debit.
            if (c.plan == 0) {
                typeAmount(g.edtPremium, 800);
                choose(g.edtPayAcct, payAcct);
            }
            (c.plan == 0 ? g.rbPlanDebit : c.plan == 1 ? g.rbPlanRemind : g.rbPlanNone)->setChecked(true);
            next(g);
            next(g);
        });
        ASSERT_GT(id, 0) << lastBox();
        EXPECT_EQ(text(QStringLiteral("select a.Owner,i.Owner,i.Insurer,i.Beneficiary,i.Amount,i.Years,i.Institution,"
                                      "i.InsureType,i.IsForLife,i.AsSave,i.BeginDate,i.EndDate from TBStdAcct a join "
                                      "TBInsure i on i.AcctID=a.ID where a.ID=%1")
                           .arg(id)),
                  QStringLiteral("101|100|101|102|500000|20|1|22|0|-1|%1|%2\n")
                      .arg(day(2024, 1, 1))
                      .arg(day(2044, 1, 1))
                      .toStdString());
        EXPECT_EQ(count(QStringLiteral("from TBSchedule where AcctID=%1").arg(id)), c.schedules);
        // SQLite gives 1 or 0 for PlanTransId > 0, so the check does not depend on the ID of the
        // planned transaction.
        if (c.schedules)
            EXPECT_EQ(text(QStringLiteral("select Describe, PlanTransId > 0 from TBSchedule where AcctID=%1").arg(id)),
                      QStringLiteral("保险账户[%1]缴费计划|%2\n").arg(name).arg(c.planned ? 1 : 0).toStdString());
        // The paid premium is booked under the holder, 100, and not under the account's owner,
        // 101. A fee of 0 must leave no transaction at all.
        EXPECT_EQ(text(QStringLiteral("select TransType,TDate,PersonID,Description,Sum1 from TBTransaction where "
                                      "AcctNo1=%1")
                           .arg(id)),
                  c.paid == 0 ? std::string()
                              : QStringLiteral("46|%1|100|新开户[%2]|800\n").arg(day(2024, 2, 1)).arg(name).toStdString());
    }
}

TEST_F(InsureGuide, TheCaptionHelpFollowsTheClass)
{
    QStringList topics;
    // The handler keeps a reference to the local list, so it has to be removed before the test
    // returns.
    SetShowHelpHandler([&topics](const QString &Topic) { topics << Topic; });
    Guide g;
    runGuide(g, [&] {
        auto *help = g.findChild<QObject *>(QStringLiteral("btnCaptionHelp"));
        ASSERT_NE(help, nullptr);
        // Invoked by name through the meta-object, so the button's class need not be known here.
        QMetaObject::invokeMethod(help, "clicked");
        g.rbSocial->setChecked(true);
        QMetaObject::invokeMethod(help, "clicked");
    });
    SetShowHelpHandler(nullptr);
    // The first click happens before any class is touched, so the wizard must start with a
    // commercial class selected.
    EXPECT_EQ(topics, QStringList({QStringLiteral("web\\e0504.htm"), QStringLiteral("web\\e0505.htm")}));
}

TEST_F(InsureGuide, ARefusedPartLeavesNothingAndTheWizardOpen)
{
    struct Case
    {
        const char *what, *kind, *table, *condition;
        bool social;
    };
    // Each case makes the database refuse one insert. With kinds 10 to 13 ticked, the refusal at
    // 12 comes after two sub-accounts, which must then vanish as well. A null condition makes the
    // refusal unconditional.
    const Case cases[] = {
        {"the premium plan", "INSERT", "TBSchedule", nullptr, false},
        {"the paid premium", "INSERT", "TBStatement", nullptr, false},
        {"the group", "INSERT", "TBAcctGroup", nullptr, true},
        {"the third sub-account", "INSERT", "TBInsure", "NEW.InsureType = 12", true},
        {"a balance", "INSERT", "TBTransaction", nullptr, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        const QString trigger = refuse(QString::fromLatin1(c.kind), QString::fromLatin1(c.table),
                                       c.condition ? QString::fromLatin1(c.condition) : QString());
        const QString before = bookState();
        // Made through the factory by kind 13, unlike the wizards above. The cast below relies on
        // that kind being registered with this class.
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(13));
        ASSERT_NE(guide, nullptr);
        auto &g = static_cast<Guide &>(*guide);
        bool open = false;
        const int id = runGuide(g, [&] {
            if (c.social) {
                socialRun(g, 100, {10, 11, 12, 13}, 50);
            } else {
                commercialRun(g, g.rbLife, QStringLiteral("P"));
                // Gives the save a premium to book, which the TBStatement case needs. The plan
                // stays on its default reminder, which is enough to reach TBSchedule.
                g.edtPaidFee->SetValue(10);
                next(g);
            }
            // Both branches arrive here on the Confirm page, so this press is the save.
            next(g);
            // Noted inside the loop, because runGuide rejects an open wizard right after the steps
            // and it would be hidden by the time the call returns.
            open = g.isVisible();
        });
        // This test stores no policy itself, so any row in these two tables would be left over
        // from the refused save.
        EXPECT_EQ(insureState(), QString());
        expectRefused(id, open, before);
        // A trigger left in place would also refuse the inserts of the following cases and hide
        // the part they are about.
        native(QStringLiteral("DROP TRIGGER ") + trigger);
    }
}

} // namespace
} // namespace insure_guide_test
