// The holdings and investment report pages reached from everything that names them: their class
// names in the page controller, the report menu, the registers' menus and the links of the reports
// center's pages.
#include "../shell/MainFormFixture.h"
#include "../shell/ShellBook.h"

#include "ReportForm.h"
#include "ReportPages.h"

#include "AssetRegister.h"
#include "NMarketDebtRegister.h"
#include "OpenFundsRegister.h"
#include "PracRegister.h"
#include "SecurityRegister.h"

#include "HTMLNavigate.h"

#include "Gbk.h"

#include <QFile>
#include <QMenu>
#include <QRegularExpression>

namespace report_callers_test {

namespace {

// Spelled exactly as the page classes report themselves, because the by-name test compares with
// case. The same list drives the clean-up and the filter on the HTML links, so a new report has to
// be added here to be opened, unregistered and counted.
const QStringList ReportNames{QStringLiteral("TRptBignessAssetFm"),     QStringLiteral("TRptCheckPracFM"),
                              QStringLiteral("TRptPracChangeDetailFm"), QStringLiteral("TRptBondInvestFM"),
                              QStringLiteral("TRptOpenFundFM"),         QStringLiteral("TRPTNMarketBondFM"),
                              QStringLiteral("TRptBondInvestDetailFm"), QStringLiteral("TRptOpenFundDetailFm"),
                              QStringLiteral("TRPTNMarketBondDetailFm")};

// The class of a page without its namespace.
QString bareClass(const TChildForm *Page)
{
    if (!Page)
        return QString();
    // For "reports::TRptOpenFundFM" the last colon is at index 8, so the text from index 9 on is
    // kept. Without a colon lastIndexOf gives -1 and mid(0) returns the whole name.
    const QString name = Page->ClassName();
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

// Registration goes through a free function, not through a fixture's object, so it would outlast
// the test; a null entry for each name takes it back.
void unregisterReports()
{
    for (const QString &name : ReportNames)
        pagetable::RegisterPageClass(name, nullptr);
}

class ReportRegistry : public shelltest::ShellBookTest
{
protected:
    void SetUp() override
    {
        ShellBookTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before ctrl is used.
        if (HasFatalFailure())
            return;
        InstallReportPages();
        ASSERT_TRUE(ctrl->OpenBook(home, false));
    }
    void TearDown() override
    {
        // The base is torn down first, so the report classes stay registered while it runs.
        ShellBookTest::TearDown();
        unregisterReports();
    }
    QString current() const { return bareClass(ctrl->CurrentPage.data()); }
    // The action of Page whose caption is Caption.
    static QAction *actionOf(QWidget *Page, const QString &Caption)
    {
        // Searches all descendants and takes the first match; the null for an unknown caption is
        // caught by the caller's ASSERT.
        for (QAction *a : Page->findChildren<QAction *>())
            if (a->text() == Caption)
                return a;
        return nullptr;
    }
};

TEST_F(ReportRegistry, EveryPageOpensByItsNameInAnyCase)
{
    for (const QString &name : ReportNames) {
        ASSERT_TRUE(ctrl->ShowForm(name, 0, false, 0)) << name;
        EXPECT_EQ(current(), name);
        // The bare name drops the namespace, so the cast checks separately that the page really
        // derives from the reports' base form.
        EXPECT_TRUE(qobject_cast<reports::TReportFormFm *>(ctrl->CurrentPage.data())) << name;
    }
    // The goods register and the menu spell the goods list's name with a small "m".
    ASSERT_TRUE(ctrl->ShowForm(QStringLiteral("TRptCheckPracFm"), 0, false, 0));
    EXPECT_EQ(current(), QStringLiteral("TRptCheckPracFM"));
}

TEST_F(ReportRegistry, TheRegistersMenusOpenTheirReports)
{
    struct Case
    {
        // A factory rather than a widget, so that each register is built only when its case runs,
        // after SetUp has opened the book.
        std::function<QWidget *()> Make;
        QString Caption;
        QString Page;
    };
    const std::vector<Case> cases{
        {[] { return new registers::TAssetRegisterFm; }, QStringLiteral("查看重大资产报表"), QStringLiteral("TRptBignessAssetFm")},
        {[] { return new registers::TPracRegisterFm; }, QStringLiteral("查看家居物品清单报表"), QStringLiteral("TRptCheckPracFM")},
        {[] { return new registers::TSecurityRegisterFm; }, QStringLiteral("查看证券投资一览表"), QStringLiteral("TRptBondInvestFM")},
        {[] { return new registers::TSecurityRegisterFm; }, QStringLiteral("查看证券交易明细表"), QStringLiteral("TRptBondInvestDetailFm")},
        {[] { return new registers::TOpenFundsRegisterFm; }, QStringLiteral("查看基金一览表"), QStringLiteral("TRptOpenFundFM")},
        {[] { return new registers::TOpenFundsRegisterFm; }, QStringLiteral("查看基金交易明细表"), QStringLiteral("TRptOpenFundDetailFm")},
        {[] { return new registers::TNMarketDebtRegisterFm; }, QStringLiteral("查看国债一览表"), QStringLiteral("TRPTNMarketBondFM")},
        {[] { return new registers::TNMarketDebtRegisterFm; }, QStringLiteral("查看国债交易明细表"), QStringLiteral("TRPTNMarketBondDetailFm")},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> reg(c.Make());
        QAction *item = actionOf(reg.get(), c.Caption);
        ASSERT_TRUE(item) << c.Caption;
        item->trigger();
        // Neighbouring cases name different pages, so an action that does nothing leaves the
        // previous case's page current and fails here.
        EXPECT_EQ(current(), c.Page) << c.Caption;
    }
}

TEST_F(ReportRegistry, TheReportsCentersLinksOpenThePages)
{
    QStringList linked;
    for (const char *file : {"Rpt_other.htm", "Rpt_securities.htm"}) {
        QFile page(QStringLiteral(LARKSPEND_SOURCE_DIR "/data/Center/") + QLatin1String(file));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << file;
        const QString html = gbk::decode(page.readAll());
        // Captures the word after the dollar sign: href="$TRptOpenFundFM" yields TRptOpenFundFM.
        // Links without the dollar sign are passed over.
        static const QRegularExpression link(QStringLiteral("href=\"\\$(\\w+)\""));
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (ReportNames.contains(name, Qt::CaseInsensitive))
                linked << name;
        }
    }
    // Counts links, repeats included, over both files. Without it the loop below would pass on an
    // empty list if the pattern stopped matching.
    EXPECT_EQ(linked.size(), 8) << linked.join(QLatin1Char(' ')).toStdString();
    THTMLNavigate navigate;
    for (const QString &name : std::as_const(linked)) {
        EXPECT_EQ(navigate.ExecuteLink(QLatin1Char('$') + name), 1);
        // The links were gathered without regard to case, so their spelling may differ from the
        // class name.
        EXPECT_EQ(current().toLower(), name.toLower());
    }
}

class ReportMenus : public shelltest::MainFormFixture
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
        // This name is not in ReportNames, so unregisterReports would leave it registered.
        pagetable::RegisterPageClass(QStringLiteral("TFinanceCenterFm"), nullptr);
        unregisterReports();
    }
};

TEST_F(ReportMenus, TheReportMenuItemsOpenThePages)
{
    // Written out as pairs because the page can't be derived from the item's name:
    // mmiRptBondInsureDetail opens TRptBondInvestDetailFm. TRptPracChangeDetailFm has no entry
    // here.
    const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("mmiRptBignessAsset"), QStringLiteral("TRptBignessAssetFm")},
        {QStringLiteral("mmiRptCheckPrac"), QStringLiteral("TRptCheckPracFM")},
        {QStringLiteral("mmiRptBondInvest"), QStringLiteral("TRptBondInvestFM")},
        {QStringLiteral("mmiRptBondInsureDetail"), QStringLiteral("TRptBondInvestDetailFm")},
        {QStringLiteral("mmiRptOpenFund"), QStringLiteral("TRptOpenFundFM")},
        {QStringLiteral("mmiRptOpenFundDetail"), QStringLiteral("TRptOpenFundDetailFm")},
        {QStringLiteral("mmiRPTNMarketBond"), QStringLiteral("TRPTNMarketBondFM")},
        {QStringLiteral("mmiRPTNMarketBondDetail"), QStringLiteral("TRPTNMarketBondDetailFm")},
    };
    for (const auto &[item, page] : items) {
        QAction *a = action(item);
        ASSERT_TRUE(a) << item;
        // Triggering a disabled QAction does nothing, so this tells a greyed item apart from one
        // that opens the wrong page.
        EXPECT_TRUE(a->isEnabled()) << item;
        a->trigger();
        EXPECT_EQ(bareClass(form->Ctrl()->CurrentPage.data()), page) << item;
    }
}

} // namespace
} // namespace report_callers_test
