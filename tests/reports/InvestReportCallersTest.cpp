// The holdings, portfolio, available funds, foreign exchange and market value pages reached from
// everything that names them: the page controller by class name, the report menu, the securities
// register's menu, the investing center's chart menu and the links of the reports center.
#include "../shell/MainFormFixture.h"
#include "../shell/ShellBook.h"

#include "ReportForm.h"
#include "ReportPages.h"

#include "InvestingCenter.h"
#include "SecurityRegister.h"

#include "HTMLNavigate.h"

#include "Gbk.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>

namespace invest_report_callers_test {

namespace {

// Page class -> menu item.
const std::vector<std::pair<QString, QString>> Pages{
    {QStringLiteral("TRptHoldSecuInvestFM"), QStringLiteral("mmiRptHoldSecuInvest")},
    {QStringLiteral("TRptinvestChartFM"), QStringLiteral("mmiRptinvestChart")},
    {QStringLiteral("TRptFundUseFm"), QStringLiteral("mmiRptFundUse")},
    {QStringLiteral("TRptExchangeFm"), QStringLiteral("mmiRptExchange")},
    {QStringLiteral("TRptExchangeDetailFm"), QStringLiteral("mmiRptExchangeDetail")},
    {QStringLiteral("TRptSecuritcontrastfm"), QStringLiteral("mmiRptSecuritcontrast")},
    {QStringLiteral("TRptStockTrendFM"), QStringLiteral("mmiRptStockTrend")},
};

// The class name without its namespace, so that reports::TRptFundUseFm would give TRptFundUseFm.
// With no colon, lastIndexOf returns -1 and mid starts at 0, which keeps the whole name. A null
// page gives an empty string, so a comparison fails instead of crashing.
QString bareClass(const TChildForm *Page)
{
    if (!Page)
        return QString();
    const QString name = Page->ClassName();
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// Replaces the registration of each class in Pages with null, so both fixtures call it last in
// their teardown.
void unregisterPages()
{
    for (const auto &[page, item] : Pages)
        pagetable::RegisterPageClass(page, nullptr);
}

// Finds the first action below Owner, at any depth, whose text equals Caption exactly. It returns
// null when there is none, so callers assert the result before they trigger it.
QAction *actionOf(QWidget *Owner, const QString &Caption)
{
    for (QAction *a : Owner->findChildren<QAction *>())
        if (a->text() == Caption)
            return a;
    return nullptr;
}

// Drives the page controller directly on an opened book, without the main form's menus.
class InvestPages : public shelltest::ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the derived one
        // has to stop by itself.
        if (HasFatalFailure())
            return;
        InstallReportPages();
        ASSERT_TRUE(ctrl->OpenBook(home, false));
    }
    void TearDown() override
    {
        // The base fixture goes first, while the page classes are still registered.
        ShellBookTest::TearDown();
        unregisterPages();
    }
    QString current() const { return bareClass(ctrl->CurrentPage.data()); }
};

TEST_F(InvestPages, EveryPageOpensByItsNameInAnyCase)
{
    for (const auto &[name, item] : Pages) {
        // The result is compared with the name as Pages spells it, so each spelling has to lead to
        // the same class.
        for (const QString &spelt : {name, name.toLower(), name.toUpper()}) {
            ASSERT_TRUE(ctrl->ShowForm(spelt, 0, false, 0)) << spelt;
            EXPECT_EQ(current(), name);
            EXPECT_TRUE(ctrl->CurrentPage) << name;
        }
    }
}

TEST_F(InvestPages, TheSecuritiesRegisterAndTheInvestingCenterOpenTheirPages)
{
    {
        // The register is never shown: triggering its actions is enough. Each step expects a
        // different page from the one before, so a trigger that does nothing can't pass on the
        // page left open.
        std::unique_ptr<QWidget> reg(new registers::TSecurityRegisterFm);
        QAction *item = actionOf(reg.get(), QStringLiteral("查看证券持仓及盈亏表"));
        ASSERT_TRUE(item);
        item->trigger();
        EXPECT_EQ(current(), QStringLiteral("TRptHoldSecuInvestFM"));
        QAction *trend = actionOf(reg.get(), QStringLiteral("查看市值大势分析图"));
        ASSERT_TRUE(trend);
        trend->trigger();
        EXPECT_EQ(current(), QStringLiteral("TRptStockTrendFM"));
    }
    std::unique_ptr<TInvestingCenterFm> center(new TInvestingCenterFm);
    ASSERT_TRUE(center->pmChart);
    // Only the chart menu is searched, so an action with the same caption elsewhere in the center
    // can't be picked by mistake.
    QAction *details = actionOf(center->pmChart, QStringLiteral("查看详情"));
    ASSERT_TRUE(details);
    details->trigger();
    EXPECT_EQ(current(), QStringLiteral("TRptinvestChartFM"));
}

TEST_F(InvestPages, TheReportsCentersLinksOpenThePages)
{
    QStringList linked;
    for (const char *file : {"Rpt_other.htm", "Rpt_securities.htm", "Rpt_exchange.htm"}) {
        QFile page(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Center/") + QLatin1String(file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << file;
        const QString html = gbk::decode(page.readAll());
        // Captures the name between the dollar sign and the closing quote: href="$TRptFundUseFm"
        // gives TRptFundUseFm. A link with anything but word characters after the dollar sign
        // doesn't match.
        static const QRegularExpression link(QStringLiteral("href=\"\\$(\\w+)\""));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString name = it.next().captured(1);
            // Links to other pages are dropped. The name is kept as the HTML spells it, so the
            // navigation below runs on the link's own spelling.
            for (const auto &[page, item] : Pages)
                if (page.compare(name, Qt::CaseInsensitive) == 0)
                    linked << name;
        }
    }
    EXPECT_EQ(linked.size(), int(Pages.size())) << linked.join(QLatin1Char(' ')).toStdString();
    THTMLNavigate navigate;
    for (const QString &name : std::as_const(linked)) {
        // The capture left out the dollar sign, so it is put back here. Both names are lowered
        // below because the link's case may differ from the class's.
        EXPECT_EQ(navigate.ExecuteLink(QLatin1Char('$') + name), 1);
        EXPECT_EQ(current().toLower(), name.toLower());
    }
}

// Opens the same pages through the main form's menu items instead of calling the controller.
class InvestMenus : public shelltest::MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        if (HasFatalFailure())
            return;
        InstallReportPages();
        openOn(home);
    }
    void TearDown() override
    {
        MainFormFixture::TearDown();
        // This class isn't in Pages, so unregisterPages wouldn't clear it.
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), nullptr);
        unregisterPages();
    }
};

TEST_F(InvestMenus, TheReportMenuItemsOpenThePages)
{
    for (const auto &[page, item] : Pages) {
        // Items are looked up by object name, not by caption as actionOf does, and must be enabled
        // for a user to reach them.
        QAction *a = action(item);
        ASSERT_TRUE(a) << item;
        EXPECT_TRUE(a->isEnabled()) << item;
        a->trigger();
        EXPECT_EQ(bareClass(form->Ctrl()->CurrentPage.data()), page) << item;
    }
}

} // namespace
} // namespace invest_report_callers_test
