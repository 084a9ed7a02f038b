// Pictures of the master windows, written when LARKSPEND_GRAB_DIR names a folder (for looking at).
#include "MasterFixture.h"

#include "CurrDlg.h"
#include "CurrList.h"
#include "EditNMarketBond.h"
#include "EditOpenFund.h"
#include "EditSecurity.h"
#include "SecurityCode.h"

#include <QDir>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace master_grab_test {

using namespace mastertest;

namespace {

// Shows the master list pages and the entry dialogs one after another, paints them into a pixmap
// and fails when the pixmap comes out null. The base fixture supplies the running main window and
// the open book, and two securities and a fund are stored first so that the lists have rows to
// draw. A picture reaches the disk only when the environment names a folder; without one the run
// is just a painting check.
class MasterGrab : public MasterFixture
{
protected:
    void grab(QWidget &Window, const char *Name)
    {
        // Show and pump come before the grab, so that events posted by the show are handled before
        // the picture is taken.
        Window.show();
        pump();
        const QPixmap picture = Window.grab();
        EXPECT_FALSE(picture.isNull()) << Name;
        const QString dir = qEnvironmentVariable("LARKSPEND_GRAB_DIR");
        // The name becomes the file name, so "CurrList" is written as CurrList.png in that folder.
        if (!dir.isEmpty())
            picture.save(QDir(dir).filePath(QLatin1String(Name) + QStringLiteral(".png")));
        Window.hide();
    }
};

} // namespace

TEST_F(MasterGrab, EveryWindowPaints)
{
    addSecurity(QStringLiteral("600000"), QStringLiteral("浦发银行"), 2);
    addSecurity(QStringLiteral("900901"), QStringLiteral("云赛B股"), 8);
    addFund(QStringLiteral("000001"), QStringLiteral("华夏成长"));
    market::TSecurityCodeFm page;
    page.resize(900, 500);
    grab(page, "SecurityCode0");
    page.SetPage(1);
    page.RefreshData();
    grab(page, "SecurityCode1");
    page.SetPage(2);
    page.RefreshData();
    grab(page, "SecurityCode2");
    market::TCurrListFm currencies;
    currencies.resize(800, 450);
    grab(currencies, "CurrList");
    market::TEditSecurityFm security;
    security.StartNew(0, 11);
    grab(security, "EditSecurity");
    market::TSecurityCodeConvertFm convert;
    grab(convert, "SecurityCodeConvert");
    market::TEditOpenFundFm fund;
    fund.StartNew(-1);
    grab(fund, "EditOpenFund");
    market::TEditNMarketBondFm bond;
    bond.StartNew(-1);
    grab(bond, "EditNMarketBond");
    market::TCurrDlg curr;
    curr.StartNew();
    grab(curr, "CurrDlg");
    market::TExchangeRateDlg rate;
    rate.StartNew();
    grab(rate, "ExchangeRateDlg");
}

} // namespace master_grab_test
