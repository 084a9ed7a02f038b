// The account wizards keep money to the cent: every amount edit of every wizard is named as money
// (an opening balance, a limit, a principal, a premium) or not (a rate, a weight), and a money edit
// holding a figure below the cent is the fault the wizard's field check finds, by the field's name,
// which is what the field holds and never the prompt around it.
#include "GuideTestKit.h"

#include "LsCalcuEdit.h"
#include "TypedFields.h"
#include "UMoneyGuide.h"
#include "tvDatetimePicker.h"

#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace guide_cent_test {

using namespace accountstest;

namespace {

struct GuideEdits
{
    int kind;
    const char *money;
    const char *others;
};

void PrintTo(const GuideEdits &g, std::ostream *os) { *os << g.kind; }

const GuideEdits Guides[] = {
    {1, "edtOpenBalance", ""},
    {2, "edtOpenBalance", ""},
    {3, "edtLimitation edtOpenBalance", ""},
    {4, "edtOpenBalance edtOpenBalance0", ""},
    {5, "edtAmount0 edtAmount1 edtAmount2 edtBalance1 edtEndAmount0 edtEndAmount1",
     "edtRate0 edtRate1"},
    {6, "edtCorpusSum0 edtPaySum0", "edtRate0"},
    {7, "edtAssetValue0", ""},
    {8, "edtOpenBala", ""},
    {9, "edtOpenBala", ""},
    {10, "edtOpenBala", ""},
    {11, "", ""},
    {12, "edtOpenBalance", ""},
    {13, "edtAmount edtBalance10 edtBalance11 edtBalance12 edtBalance13 edtBalance14 edtBalance15 edtPaidFee edtPremium",
     ""},
    {14, "edtBala edtCost", "edtQuality"},
    {15, "edtInitSum", "edtRate"},
    {16, "edtBaseChildOpenBala edtCurrChild1OpenBala edtCurrChild2OpenBala edtDepositChild1EndAmount edtDepositChild1EndAmount2 edtDepositChild1MonthSum edtDepositChild1OpenBala edtDepositChild2EndAmount edtDepositChild2EndAmount2 edtDepositChild2MonthSum edtDepositChild2OpenBala",
     "edtDepositChild1Rate edtDepositChild1Rate2 edtDepositChild2Rate edtDepositChild2Rate2"},
    {17, "edtBaseChildOpenBala edtCurrChild1OpenBala edtCurrChild2OpenBala", ""},
    {18, "edtDepositChild1EndAmount edtDepositChild1EndAmount2 edtDepositChild1MonthSum edtDepositChild1OpenBala edtDepositChild2EndAmount edtDepositChild2EndAmount2 edtDepositChild2MonthSum edtDepositChild2OpenBala",
     "edtDepositChild1Rate edtDepositChild1Rate2 edtDepositChild2Rate edtDepositChild2Rate2"},
    {19, "edtBaseChildLimitation edtBaseChildOpenBala edtCurrChild1Limitation edtCurrChild1OpenBala",
     ""},
};

std::set<QString> names(const char *List)
{
    std::set<QString> out;
    for (const QString &name : QString::fromLatin1(List).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(name);
    return out;
}

class GuideCentTest : public GuideBookTest, public ::testing::WithParamInterface<GuideEdits>
{
};

TEST_P(GuideCentTest, MoneyBelowTheCentIsTheFaultTheWizardFinds)
{
    const GuideEdits &g = GetParam();
    RegisterMoneyGuides();
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(g.kind));
    ASSERT_NE(guide, nullptr);
    std::set<QString> seen;
    for (TLsCalcuEdit *edit : guide->findChildren<TLsCalcuEdit *>())
        if (edit->isEnabled() && !edit->isReadOnly())
            seen.insert(edit->objectName());
    const std::set<QString> money = names(g.money), others = names(g.others);
    std::set<QString> listed = money;
    listed.insert(others.begin(), others.end());
    EXPECT_EQ(seen, listed) << "every amount edit is named as money or not";
    for (const QString &name : seen) {
        SCOPED_TRACE(name.toStdString());
        auto *edit = guide->findChild<TLsCalcuEdit *>(name);
        const QString before = edit->text();
        edit->setText(QStringLiteral("0.001"));
        const TFieldFault fault = CheckTypedFields(guide.get());
        if (money.count(name)) {
            EXPECT_EQ(fault.Field, edit);
            EXPECT_EQ(fault.Message, FieldLabel(edit, QString()) + QStringLiteral("只能精确到分（最多两位小数），请重新输入。"));
            edit->setText(QStringLiteral("0.010"));
            EXPECT_TRUE(CheckTypedFields(guide.get()).Message.isEmpty());
        } else {
            EXPECT_TRUE(fault.Message.isEmpty()) << fault.Message.toStdString();
        }
        edit->setText(before);
    }
}

// A page is left by 下一步 only with its amounts whole to the cent: the box names the field, the
// page stays, and no later page (the confirmation) lists the refused figure.
TEST_P(GuideCentTest, NextLeavesNoPageWithMoneyBelowTheCent)
{
    const GuideEdits &g = GetParam();
    RegisterMoneyGuides();
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(g.kind));
    ASSERT_NE(guide, nullptr);
    int tried = 0;
    runGuide(*guide, [&] {
        QStackedWidget *book = guide->WizardCtrl()->NoteBook();
        ASSERT_NE(book, nullptr);
        for (const QString &name : names(g.money)) {
            SCOPED_TRACE(name.toStdString());
            auto *edit = guide->findChild<TLsCalcuEdit *>(name);
            ASSERT_NE(edit, nullptr);
            int page = -1;
            for (QWidget *w = edit; w && page < 0; w = w->parentWidget())
                if (w->parentWidget() == book)
                    page = book->indexOf(w);
            ASSERT_GE(page, 0);
            if (page >= book->count() - 1)
                continue; // the last page is left by the finish, which checks every page
            guide->WizardCtrl()->SetPageIndex(page);
            if (book->currentIndex() != page || !edit->isEnabled())
                continue;
            const QString before = edit->text();
            edit->setText(QStringLiteral("0.001"));
            boxes.clear();
            next(*guide);
            ++tried;
            EXPECT_EQ(book->currentIndex(), page);
            EXPECT_EQ(lastBox(), (FieldLabel(edit, QString()) + QStringLiteral("只能精确到分（最多两位小数），请重新输入。")).toStdString());
            edit->setText(before);
        }
    });
    if (tried == 0)
        GTEST_SKIP() << "no money before the last page, which the finish checks";
}

// The messages name an amount or a day by what it is: never by a prompt ("请输入资金余额") or the
// head of a sentence ("月存款提醒从 [day] 开始") that a label around the field shows. The gold
// wizard's balance is "资金余额".
TEST_P(GuideCentTest, EveryFieldIsNamedByItsNameNotByThePromptAroundIt)
{
    const GuideEdits &g = GetParam();
    RegisterMoneyGuides();
    std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(g.kind));
    ASSERT_NE(guide, nullptr);
    for (QLineEdit *edit : guide->findChildren<QLineEdit *>()) {
        if (!qobject_cast<TLsCalcuEdit *>(edit) && !qobject_cast<TLsDatetimePicker *>(edit))
            continue;
        const QString name = FieldLabel(edit, QString());
        SCOPED_TRACE(edit->objectName().toStdString() + " " + name.toStdString());
        EXPECT_FALSE(name.isEmpty());
        EXPECT_FALSE(name.startsWith(QStringLiteral("请")));
        EXPECT_FALSE(name.endsWith(QStringLiteral("从")));
    }
    if (g.kind == 14) {
        auto *balance = guide->findChild<TLsCalcuEdit *>(QStringLiteral("edtBala"));
        ASSERT_NE(balance, nullptr);
        balance->setText(QStringLiteral("100.005"));
        EXPECT_EQ(CheckTypedFields(guide.get()).Message, QStringLiteral("资金余额只能精确到分（最多两位小数），请重新输入。"));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GuideCentTest, ::testing::ValuesIn(Guides));

} // namespace
} // namespace guide_cent_test
