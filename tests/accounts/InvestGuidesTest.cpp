/*
 * Drives the stock, open-fund and bond account wizards through their real widgets, then checks
 * what the save left in the book. A test hands runGuide a set of steps that fill fields, press
 * next and copy what the pages show into locals. After the dialog has ended, those locals and the
 * stored rows are compared, using the account ID that runGuide returned. That ID is above 0 after
 * a save, so it is asserted before rows are looked up by it.
 */
#include "GuideTestKit.h"

#include "UNewNMarketDebtAcct.h"
#include "UNewOpenFundAcct.h"
#include "UNewSecurityAcct.h"

#include <memory>

namespace invest_guides_test {

using namespace accountstest;

namespace {

class InvestGuides : public GuideBookTest
{
};

} // namespace

// Types 1 to 5 each fix a currency, with types 3 and 4 sharing currency 3. Type 6 leaves the
// currency to the user, and it is the one case in which the currency list is shown.
TEST_F(InvestGuides, TheStockTypeDecidesTheCurrencyStoredAndShown)
{
    struct Case
    {
        int type;
        const char *text;
        int currency;
        const char *shown;
    };
    const Case cases[] = {{1, "A股", 1, "人民币"}, {2, "沪B股", 2, "美元"}, {3, "深B股", 3, "港币"},
                          {4, "H股", 3, "港币"},   {5, "NASDAQ", 2, "美元"}, {6, "其它", 4, "欧元"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TNewSecurityAcct guide;
        QString label, summary;
        bool currencyShown = false;
        const int id = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName")->setText(QStringLiteral("Stock %1").arg(c.type));
            auto *type = field<shell::TLsDropDownList>(guide, "edtSecuType");
            EXPECT_EQ(type->text(), QStringLiteral("A股"));
            choose(type, c.type);
            // This has to be read before next, while the first page is current. isVisibleTo tells
            // whether the list itself is hidden within the wizard, whatever the dialog's own state
            // on screen.
            currencyShown = field<shell::TLsDropDownList>(guide, "edtCurrType")->isVisibleTo(&guide);
            // Currency 4 is not the result of any other type, so finding it in the book shows that
            // this choice was used.
            if (c.type == 6)
                choose(field<shell::TLsDropDownList>(guide, "edtCurrType"), c.currency);
            next(guide);
            field<TLsCalcuEdit>(guide, "edtOpenBala")->SetValue(100);
            label = field<QLabel>(guide, "lbCurr")->text();
            next(guide);
            summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
            if (c.type == 6)
                shootPages(guide, QStringLiteral("Stock"));
            next(guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(currencyShown, c.type == 6);
        EXPECT_EQ(label, QString::fromUtf8(c.shown));
        EXPECT_TRUE(summary.contains(QStringLiteral("类    型：") + QString::fromUtf8(c.text))) << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("币    种：") + QString::fromUtf8(c.shown)));
        // The account type is 8 for all six cases; the stock type is kept apart, in SecuAcctType.
        EXPECT_EQ(rows(QStringLiteral("select AcctType,CurrType from TBStdAcct where ID=%1").arg(id)),
                  QStringLiteral("8|%1\n").arg(c.currency));
        EXPECT_EQ(rows(QStringLiteral("select SecuAcctType from TBSecurityAcct where AcctID=%1").arg(id)),
                  QStringLiteral("%1\n").arg(c.type));
        // The opening amount is booked in the account's currency: type 4 must give exactly
        // "3|100", which also rules out a second statement row.
        EXPECT_EQ(rows(QStringLiteral("select s.TransObjectID, s.Amount from TBStatement s where AcctID=%1").arg(id)),
                  QStringLiteral("%1|100\n").arg(c.currency));
    }
}

// With "rbOther" chosen and no capital account picked, kind 8 refuses to go on, while kinds 9 and
// 10 save with a counter account of 0.
TEST_F(InvestGuides, OnlyTheStockWizardDemandsACapitalAccount)
{
    for (int kind : {8, 9, 10}) {
        SCOPED_TRACE(kind);
        // Without this the message raised for kind 8 would still be there when kinds 9 and 10
        // expect none.
        boxes.clear();
        std::unique_ptr<TAcctGuideMain> guide(TAcctGuideMain::CreateGuide(kind));
        ASSERT_NE(guide, nullptr);
        bool open = false;
        QString page;
        const int id = runGuide(*guide, [&] {
            field<QLineEdit>(*guide, "edtAcctName")->setText(QStringLiteral("Invest %1").arg(kind));
            next(*guide);
            field<TLsCalcuEdit>(*guide, "edtOpenBala")->SetValue(500);
            field<QRadioButton>(*guide, "rbOther")->setChecked(true);
            EXPECT_TRUE(field<QGroupBox>(*guide, "gbCapital")->isVisibleTo(guide.get()));
            EXPECT_FALSE(field<QGroupBox>(*guide, "gbAcctBala")->isVisibleTo(guide.get()));
            next(*guide);
            next(*guide);
            // Taken inside the steps because a saved wizard has closed by itself, while the
            // refused one must still be open on page "Two" at this point.
            open = guide->isVisible();
            page = pageName(*guide);
        });
        if (kind == 8) {
            EXPECT_EQ(lastBox(), "请选择资金账户！");
            EXPECT_TRUE(open);
            EXPECT_EQ(page, QStringLiteral("Two"));
            EXPECT_EQ(id, 0);
        } else {
            EXPECT_TRUE(boxes.empty()) << lastBox();
            ASSERT_GT(id, 0);
            // The amount typed under "自身" books nothing.
            EXPECT_EQ(rows(QStringLiteral("select AcctType,cacct from TBStdAcct where ID=%1").arg(id)),
                      QStringLiteral("%1|0\n").arg(kind));
            EXPECT_EQ(count(QStringLiteral("from TBTransaction")), 0);
        }
    }
}

// The amount 70 is typed first in both rounds. With the other account chosen it is not booked and
// the wallet's ID becomes cacct; after switching back to "rbSelf" cacct is 0 and the 70 is booked
// as one statement.
TEST_F(InvestGuides, TheCapitalAccountIsStoredAsCounterAccountOnlyWithOtherAccount)
{
    const int wallet = makeAcct(QStringLiteral("Wallet"));
    for (bool backToSelf : {false, true}) {
        SCOPED_TRACE(backToSelf);
        TNewOpenFundAcct guide;
        QString summary;
        const int id = runGuide(guide, [&] {
            field<QLineEdit>(guide, "edtAcctName")->setText(backToSelf ? QStringLiteral("F2") : QStringLiteral("F1"));
            next(guide);
            field<TLsCalcuEdit>(guide, "edtOpenBala")->SetValue(70);
            field<QRadioButton>(guide, "rbOther")->setChecked(true);
            choose(field<shell::TLsDropDownList>(guide, "edtCapitalAcct"), wallet);
            if (backToSelf) {
                field<QRadioButton>(guide, "rbSelf")->setChecked(true);
                // Switching back must drop the picked wallet, or its ID could still be saved as
                // the counter account.
                EXPECT_EQ(acctguide::KeyOf(field<shell::TLsDropDownList>(guide, "edtCapitalAcct")), 0);
            }
            next(guide);
            summary = field<QPlainTextEdit>(guide, "edtResult")->toPlainText();
            next(guide);
        });
        ASSERT_GT(id, 0);
        EXPECT_EQ(rows(QStringLiteral("select cacct from TBStdAcct where ID=%1").arg(id)),
                  QStringLiteral("%1\n").arg(backToSelf ? 0 : wallet));
        EXPECT_EQ(count(QStringLiteral("from TBStatement where AcctID=%1").arg(id)), backToSelf ? 1 : 0);
        EXPECT_EQ(summary.contains(QStringLiteral("资金账户：Wallet")), !backToSelf) << summary.toStdString();
        EXPECT_EQ(summary.contains(QStringLiteral("开户余额：70.00")), backToSelf);
    }
}

TEST_F(InvestGuides, ShareholderCodesAreStoredTrimmedAndCut)
{
    TNewSecurityAcct guide;
    const int id = runGuide(guide, [&] {
        next(guide);
        // Blanks go first, then the cut to 20 characters: of these 22, the stored code ends at J.
        // Cutting first would count the two leading blanks and end at H.
        field<QLineEdit>(guide, "edtCodea")->setText(QStringLiteral("  0123456789ABCDEFGHIJKL  "));
        field<QLineEdit>(guide, "edtCodeb")->setText(QStringLiteral(" A12 "));
        choose(field<shell::TLsDropDownList>(guide, "edtBank"), 3);
        next(guide);
        next(guide);
    });
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(QStringLiteral("select code1,code2 from TBSecurityAcct where AcctID=%1").arg(id)),
              QStringLiteral("0123456789ABCDEFGHIJ|A12\n"));
    // The name was never edited, so this is the wizard's own default.
    EXPECT_EQ(rows(QStringLiteral("select Name from TBStdAcct where ID=%1").arg(id)), QStringLiteral("我的股票\n"));
    EXPECT_EQ(rows(QStringLiteral("select InstitutionID from TBAcctDetail where AcctID=%1").arg(id)), QStringLiteral("3\n"));
}

TEST_F(InvestGuides, ARefusedStatementLeavesTheBookAsItWas)
{
    refuse(QStringLiteral("INSERT"), QStringLiteral("TBStatement"));
    const QString before = bookState();
    TNewNMarketDebtAcct guide;
    bool open = false;
    const int id = runGuide(guide, [&] {
        next(guide);
        // A non-zero amount gives the save a statement to insert, which is the insert refused
        // above.
        field<TLsCalcuEdit>(guide, "edtOpenBala")->SetValue(9);
        next(guide);
        shootPages(guide, QStringLiteral("Bond"));
        next(guide);
        open = guide.isVisible();
    });
    expectRefused(id, open, before);
}
} // namespace invest_guides_test
