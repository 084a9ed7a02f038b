// The budget, monthly average, comparison and cash-flow pages are opened by every caller the
// program has for them: the report menu items (and the hidden second budget item), the planning
// center's budget menu, and the "$" links of the reports center pages, in the real main window.
#include "../shell/MainFormFixture.h"

#include "ReportPages.h"
#include "RptAcctCapitalDetail.h"
#include "RptBudget.h"
#include "RptCompareIncExp.h"
#include "RptMonthIncExp.h"

#include "HTMLNavigate.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace reportcallers_test {
namespace {

// Each test triggers a menu action or runs a link, lets the event loop process pending work, and
// compares the class of the page then current with the expected name. The fixture installs the
// report pages before it opens the window on home, and its teardown clears the names listed here.
// Menu and link rounds first switch to the finance center, so every result must come from the
// caller under test.
const QStringList ReportNames{QStringLiteral("TRptIncExpFm"),        QStringLiteral("TRptTotalAssetFm"),
                              QStringLiteral("TRptDebtRightsFm"),    QStringLiteral("TRptBudgetFm"),
                              QStringLiteral("TRptMonthIncExpfm"),   QStringLiteral("TRptCompareIncExpFm"),
                              QStringLiteral("TRptAcctCapitalDetailFm")};

class ReportCallers : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // pages would be opened on a half-built fixture.
        if (HasFatalFailure())
            return;
        InstallReportPages();
        openOn(home);
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        for (const QString &name : ReportNames)
            pagetable::RegisterPageClass(name, nullptr);
        // The finance center is not in ReportNames, so its registration is cleared separately.
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), nullptr);
    }
    // The "$" links of a page of the reports center, as the program ships it.
    static QStringList centerLinks(const QString &Page)
    {
        // Resolved from this source file's folder, so the source tree must be present where the
        // test runs.
        const QString file = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../../data/Center/") + Page;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList links;
        // Takes only double-quoted targets that start with a dollar sign: href="$TRptBudgetFm"
        // yields $TRptBudgetFm, while a plain file name is passed over.
        const QRegularExpression href(QStringLiteral("href=\"(\\$[^\"]+)\""));
        for (auto it = href.globalMatch(gbk::decode(f.readAll())); it.hasNext();)
            links << it.next().captured(1);
        return links;
    }
};

TEST_F(ReportCallers, TheReportMenuItemsOpenTheirPages)
{
    struct Item
    {
        const char *action, *page;
    } items[] = {
        {"mmiBudgetRep", "TRptBudgetFm"},
        {"mmiBudgetRepMoneyBook", "TRptBudgetFm"},
        {"mmiRptMonthIncExp", "TRptMonthIncExpfm"},
        {"mmiRptCompareIncExp", "TRptCompareIncExpFm"},
        {"mmiRptAcctCapitalDetail", "TRptAcctCapitalDetailFm"},
    };
    for (const Item &i : items) {
        QAction *a = action(QString::fromLatin1(i.action));
        ASSERT_TRUE(a) << i.action;
        // The first two items expect the same page; without this switch the second would pass even
        // if its action did nothing.
        form->Ctrl()->ShowForm(QStringLiteral("TFinanceCenterFm"), 0, false, 0);
        // A hidden item cannot be chosen (Qt keeps it disabled); what it runs is the same.
        if (a->isVisible()) {
            EXPECT_TRUE(a->isEnabled()) << i.action;
        }
        // QAction::trigger() has no effect on a disabled action, so a hidden item must be enabled
        // first.
        a->setEnabled(true);
        a->trigger();
        QCoreApplication::processEvents();
        // Keeps what follows the last "::", so reports::TRptBudgetFm compares as TRptBudgetFm.
        EXPECT_EQ(currentClass().section(QStringLiteral("::"), -1), QString::fromLatin1(i.page)) << i.action;
    }
    // Checks the real type behind the name, and relies on the capital detail item staying last in
    // the table.
    EXPECT_TRUE(qobject_cast<reports::TRptAcctCapitalDetailFm *>(form->Ctrl()->CurrentPage));
}

TEST_F(ReportCallers, ThePlanningCentersBudgetMenuOpensTheBudgetReport)
{
    form->Ctrl()->ShowForm(QStringLiteral("TPlanningCenterFm"), 0, false, 0);
    ASSERT_EQ(currentClass(), QStringLiteral("TPlanningCenterFm"));
    QAction *report = nullptr;
    // The action is found by its caption among all descendants of the page, so a changed caption
    // fails the assertion below.
    for (QAction *a : form->Ctrl()->CurrentPage->findChildren<QAction *>())
        if (a->text() == QStringLiteral("查看预算收支对比表"))
            report = a;
    ASSERT_TRUE(report);
    report->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(currentClass().section(QStringLiteral("::"), -1), QStringLiteral("TRptBudgetFm"));
    EXPECT_TRUE(qobject_cast<reports::TRptBudgetFm *>(form->Ctrl()->CurrentPage));
}

TEST_F(ReportCallers, TheReportsCenterLinksOpenTheirPages)
{
    const QStringList income = centerLinks(QStringLiteral("Rpt_INCOMEANDPUT.htm"));
    const QStringList debt = centerLinks(QStringLiteral("Rpt_debt.htm"));
    ASSERT_FALSE(income.isEmpty());
    struct Link
    {
        const QStringList &page;
        const char *link, *cls;
    } links[] = {
        {income, "$TRptBudgetFm", "TRptBudgetFm"},
        {income, "$TRptMonthIncExpfm", "TRptMonthIncExpfm"},
        {income, "$TRptCompareIncExpFm", "TRptCompareIncExpFm"},
        {debt, "$TRptAcctCapitalDetailFm", "TRptAcctCapitalDetailFm"},
    };
    THTMLNavigate navigate;
    for (const Link &l : links) {
        // The link run below comes from the table, so this check ties it to the shipped page; an
        // unreadable file gives an empty list and fails here.
        EXPECT_TRUE(l.page.contains(QString::fromLatin1(l.link))) << l.link;
        form->Ctrl()->ShowForm(QStringLiteral("TFinanceCenterFm"), 0, false, 0);
        EXPECT_EQ(navigate.ExecuteLink(QStringLiteral("about:blank") + QString::fromLatin1(l.link)), 1);
        QCoreApplication::processEvents();
        EXPECT_EQ(currentClass().section(QStringLiteral("::"), -1), QString::fromLatin1(l.cls)) << l.link;
    }
}

} // namespace
} // namespace reportcallers_test
