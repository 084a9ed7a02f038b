// The price entry and history dialogs, the price page and the clean-up dialog on the template book
// with its shared price table.
#include "MarketFixture.h"
#include "../common/PlainTextCheck.h"
#include "RefusingDisk.h"

#include "CleanPrice.h"
#include "EditSecurityPrice.h"
#include "SecurityPrice.h"
#include "SecurityPriceHistory.h"

#include "LsBrowseGrid.h"
#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "JetDate.h"
#include "Price.h"
#include "TransObject.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace price_entry_test {

using namespace markettest;
using namespace market;

namespace {

// Drives the price dialogs, the price page and the clean-up dialog through their widgets, then
// checks the outcome in two tables: TBSecuPrice, counted by code, and TBStdPrice, counted by
// object id. The fixture stores one security and one fund before each test and keeps their ids.
// Message boxes are recorded, so refusals are compared by their text. This date is the common
// reference, and offsets such as Day + 1 are whole days. Failures are provoked by a disk that
// refuses a write or by triggers on the shared table.
const TDateTime Day = jetdate::fromDate(QDate(2024, 5, 10));

// Holds the stored security and fund that the tests price, and the counters for both price tables.
class PriceEntry : public MarketFixture
{
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it has to be
        // checked here before the book is used.
        if (HasFatalFailure())
            return;
        TSecuritiesObj security;
        security.SecuCode = QStringLiteral("600036");
        security.SecuName = QStringLiteral("招商银行");
        security.SecuType = 2;
        ASSERT_TRUE(security.Save());
        secuId = security.ID;
        TOpenFundObj fund;
        fund.Code = QStringLiteral("110011");
        fund.ShortName = QStringLiteral("易方达中小盘");
        fund.FullName = QStringLiteral("易方达中小盘混合");
        ASSERT_TRUE(fund.Save());
        fundId = fund.ID;
        // Drops boxes raised during set-up, because the tests compare the complete list of texts.
        boxes.clear();
    }

    // The shared table is searched by code and the book's table by object id, so a test needs both
    // counters to show that a price is present in, or gone from, both places.
    int sharedRows(const QString &Code) { return count(QStringLiteral("FROM TBSecuPrice WHERE SecuCode='%1'").arg(Code)); }
    int bookRows(int Id) { return count(QStringLiteral("FROM TBStdPrice WHERE ObjectID=%1").arg(Id)); }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.text;
        return t;
    }

    // Filled in by SetUp once the objects are saved. Zero is also what the dialogs take as "no
    // object chosen yet".
    int secuId = 0;
    int fundId = 0;
};

TEST_F(PriceEntry, CaptionsNameTheKindOrTheObject)
{
    TEditSecurityPriceFm add(1, QStringLiteral("价格"));
    add.Prepare(0, false, QString(), Day);
    EXPECT_EQ(add.windowTitle(), QStringLiteral("添加证券价格"));
    // The dialog is never shown, so isVisible would be false for every child. isVisibleTo asks
    // whether the widget would appear if its dialog did.
    EXPECT_TRUE(add.selCode->isVisibleTo(&add));

    TEditSecurityPriceFm edit(1, QStringLiteral("价格"));
    // Editing fixes both the object and the day, so the code and date inputs give way to plain
    // labels.
    edit.Prepare(secuId, true, QStringLiteral("招商银行"), Day);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("修改 招商银行 的价格"));
    EXPECT_FALSE(edit.selCode->isVisibleTo(&edit));
    EXPECT_FALSE(edit.RzDateTimeEditDate->isVisibleTo(&edit));
    EXPECT_TRUE(edit.lblDate->isVisibleTo(&edit));
    EXPECT_EQ(edit.lblDate->text(), QStringLiteral("2024-05-10"));

    // Kind 2 puts the fund word into the caption, and the second constructor argument ends it,
    // giving "添加基金净值" where kind 1 gave "添加证券价格".
    TEditSecurityPriceFm fund(2, QStringLiteral("净值"));
    fund.Prepare(0, false, QString(), Day);
    EXPECT_EQ(fund.windowTitle(), QStringLiteral("添加基金净值"));
}

TEST_F(PriceEntry, AStoredNameShowsAsTyped)
{
    // A label that guesses its text format would take this name for rich text and show a bold x.
    // The name has to appear with its tags, as it was typed.
    const QString markup = QStringLiteral("<b>x</b>");
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    security.SecuName = markup;
    ASSERT_TRUE(security.Save());
    TEditSecurityPriceFm edit(1, QStringLiteral("价格"));
    edit.Prepare(secuId, true, markup, Day);
    EXPECT_TRUE(plaintext::ShowsAsTyped(edit.lblCode, markup));
}

TEST_F(PriceEntry, BadPricesAreRefusedAndNothingIsSaved)
{
    // A negative number, a word, an empty field, and a number beyond the range of a double, whose
    // largest value is about 1.8e308.
    for (const QString &typed : {QStringLiteral("-1"), QStringLiteral("abc"), QString(), QStringLiteral("1e309")}) {
        boxes.clear();
        TEditSecurityPriceFm dialog(1, QStringLiteral("价格"));
        dialog.Prepare(0, false, QString(), Day);
        // Object and day are both valid here, which leaves the price as the only reason for a
        // refusal.
        dialog.selCode->SetKey(secuId);
        dialog.RzEditPrice->setText(typed);
        dialog.RzButtonOkClick();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("请输入有效价格！")}) << typed.toStdString();
        // A result of 0 tells the caller that nothing was saved; after a successful save it is
        // positive.
        EXPECT_EQ(dialog.Result(), 0);
        EXPECT_EQ(sharedRows(QStringLiteral("600036")), 0);
        EXPECT_EQ(bookRows(secuId), 0);
    }
}

TEST_F(PriceEntry, NoObjectOrNoDateIsRefusedByName)
{
    // One dialog is refused twice. The first attempt has a price and a date but no code; the
    // second has a code, but 30 February is not a date even in a leap year.
    TEditSecurityPriceFm dialog(1, QStringLiteral("价格"));
    dialog.Prepare(0, false, QString(), Day);
    dialog.RzEditPrice->setText(QStringLiteral("12.5"));
    dialog.RzButtonOkClick();
    dialog.selCode->SetKey(secuId);
    dialog.RzDateTimeEditDate->setText(QStringLiteral("2024-02-30"));
    dialog.RzButtonOkClick();
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("请选择代码！"), QStringLiteral("请输入有效日期！")}));
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 0);
}

TEST_F(PriceEntry, AZeroPriceIsSavedAndEditingKeepsTheDay)
{
    TEditSecurityPriceFm add(1, QStringLiteral("价格"));
    add.Prepare(secuId, false, QStringLiteral("招商银行"), Day);
    // Zero is a valid price: the limit lies below it, as the refused -1 shows.
    add.RzEditPrice->setText(QStringLiteral("0"));
    add.RzButtonOkClick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_GT(add.Result(), 0);
    EXPECT_EQ(rows(QStringLiteral("SELECT Price FROM TBSecuPrice WHERE SecuCode='600036'")).trimmed(), QStringLiteral("0"));

    TEditSecurityPriceFm edit(1, QStringLiteral("价格"));
    edit.Prepare(secuId, true, QStringLiteral("招商银行"), Day);
    // Preparing an edit reads the stored price back, and a stored zero is shown as 0 rather than
    // as an empty field.
    EXPECT_EQ(edit.RzEditPrice->text(), QStringLiteral("0"));
    edit.RzEditPrice->setText(QStringLiteral("12.34"));
    edit.RzButtonOkClick();
    EXPECT_GT(edit.Result(), 0);
    // Still one row, so the edit changed the price of that day instead of adding a second one.
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 1);
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    // The raw value is the price in ten-thousandths: 12.34 x 10000 = 123400.
    EXPECT_EQ(security.GetPrice(Day).raw, 123400);
}

// A price the disk refuses (full, turned read-only, broken), in the book or in the shared price
// table: the dialog says why on the line after its failure text, stays with what was typed, and
// neither table changes.
class PriceOnRefusingDisk : public PriceEntry, public ::testing::WithParamInterface<testenv::DiskRefusal>
{
};

TEST_P(PriceOnRefusingDisk, TheDialogSaysWhyAndKeepsThePrice)
{
    // Puts the full contents of both tables into one text, ordered by ID, so that one comparison
    // finds an added, removed or altered row in either.
    const auto prices = [this] {
        return rows(QStringLiteral("SELECT * FROM TBSecuPrice ORDER BY ID")) + rows(QStringLiteral("SELECT * FROM TBStdPrice ORDER BY ID"));
    };
    const QString before = prices();
    // The shadow copy's work file lies in the same folder: it must not take the refusal meant for the save.
    book->FinishShadowCopy();
    {
        // Every file of the test's folder refuses: the book and the shared table alike.
        testenv::RefusingDisk disk(*settings->DBConnect(), folder.path() + QLatin1Char('/'));
        // The dialog is prepared, shown and filled in before the failure is armed, so the refused
        // write is one made by the OK click.
        TEditSecurityPriceFm dialog(1, QStringLiteral("价格"));
        dialog.Prepare(secuId, false, QStringLiteral("招商银行"), Day);
        dialog.show();
        dialog.RzEditPrice->setText(QStringLiteral("12.34"));
        boxes.clear();
        disk.failNextWrite(GetParam().Errno);
        dialog.RzButtonOkClick();
        // Disarmed straight after the click, so that a failure nobody used up cannot hit a later
        // write.
        disk.failNothing();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.Result(), 0);
        EXPECT_EQ(dialog.RzEditPrice->text(), QStringLiteral("12.34"));
        // Comparing the whole list also proves that there was exactly one box. Its second line is
        // the reason for this error number, built with the name of the file being written.
        EXPECT_EQ(texts(), QStringList{QStringLiteral("保存价格失败，请重试！\n") + PlacedFailureReason(GetParam().Errno, testenv::RefusingDisk::WrittenFile(settings->DBConnect()->GetDatabase()))});
    }
    // Read after the block has ended and the refusing disk is gone, so the comparison goes through
    // the normal disk again.
    EXPECT_EQ(prices(), before);
}

// Runs the test once for each kind of refusal and uses its name as the suffix. GoogleTest needs
// these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Disks, PriceOnRefusingDisk, ::testing::ValuesIn(testenv::DiskRefusals),
                         [](const ::testing::TestParamInfo<testenv::DiskRefusal> &info) { return std::string(info.param.name); });

TEST_F(PriceEntry, PickingAFundShowsItsPriceOfTheShownDay)
{
    TOpenFundObj fund;
    ASSERT_TRUE(fund.Load(fundId));
    // AddPrice answers with a positive number on success. If it failed, the text checked below
    // would say nothing about the dialog.
    ASSERT_GT(fund.AddPrice(Day, Currency::fromDouble(1.2345)), 0);
    TEditSecurityPriceFm dialog(2, QStringLiteral("净值"));
    dialog.Prepare(0, false, QString(), Day);
    dialog.selCode->SetKey(fundId);
    // Setting the key only selects the fund. The close-up handler, called here directly, is what
    // fetches the price for the day on display.
    dialog.selCodeCloseUp();
    EXPECT_EQ(dialog.RzEditPrice->text(), QStringLiteral("1.2345"));
}

TEST_F(PriceEntry, DeletingFromTheHistoryAsksAndRemovesBothRows)
{
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    // Two days are stored so that the deletion can be shown to take one and leave the other.
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    ASSERT_GT(security.AddPrice(nullptr, Day + 1, Currency::fromDouble(11)), 0);
    TSecurityPriceHistoryFm history(secuId, 1, QStringLiteral("价格"));
    EXPECT_EQ(history.windowTitle(), QStringLiteral("招商银行 的价格历史记录"));
    history.FillList();
    ASSERT_EQ(history.LsBGSecurityPrice->model()->rowCount(), 2);
    EXPECT_EQ(history.LsBGSecurityPrice->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("价格"));
    // The first row is the earlier day, as the checks after the deletion confirm. A current row is
    // set before the delete action is expected to be enabled.
    history.LsBGSecurityPrice->setCurrentIndex(history.LsBGSecurityPrice->model()->index(0, 0));
    EXPECT_TRUE(history.actDeleteSecurity->isEnabled());

    // The first attempt is answered with no and must leave both rows; the second is answered with
    // yes.
    answerYes = false;
    history.actDeleteSecurityExecute();
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 2);
    answerYes = true;
    history.actDeleteSecurityExecute();
    // The question appears once for each attempt, and no further box follows the deletion.
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("您是否真的要删除此价格？"), QStringLiteral("您是否真的要删除此价格？")}));
    // The shared row and the book's row of that day are gone; the other day stays.
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 1);
    TPrice price;
    EXPECT_FALSE(price.LoadByDate(secuId, 1, Day));
    EXPECT_TRUE(price.LoadByDate(secuId, 1, Day + 1));
    ASSERT_TRUE(security.Load(secuId));
    // The security is loaded afresh, then asked for the deleted day. It answers 0 and does not
    // borrow the price of the day after.
    EXPECT_EQ(security.GetPrice(Day).raw, 0);
    EXPECT_EQ(history.LsBGSecurityPrice->model()->rowCount(), 1);
}

TEST_F(PriceEntry, ThePageListsTheDayOrTheHistoryOfOneCode)
{
    TSecurityPriceFm page;
    page.RzDTEDate->SetDate(Day);
    page.RefreshData();
    // A fresh ini lists every security.
    EXPECT_FALSE(page.RzCBOnlyHave->isChecked());
    EXPECT_FALSE(page.RzCBFundOnlyHave->isChecked());
    // The security exists but has no price yet, so the page is empty and has nothing to print.
    EXPECT_EQ(page.LsBGSecurity->model()->rowCount(), 0);
    EXPECT_FALSE(page.GetCanPrint());

    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    ASSERT_GT(security.AddPrice(nullptr, Day - 1, Currency::fromDouble(9)), 0);
    page.ReloadGrid(true);
    // Two prices are stored, for Day and the day before, and the page lists only the one of the
    // chosen day.
    EXPECT_EQ(page.LsBGSecurity->model()->rowCount(), 1);
    EXPECT_TRUE(page.GetCanPrint());

    // Ticked by hand first, to show that choosing a code clears the box and locks it. The grid
    // then holds both stored days of that code.
    page.RzCBOnlyHave->click();
    EXPECT_TRUE(page.RzCBOnlyHave->isChecked());
    page.selCode->SetKey(secuId);
    page.selCodeCloseUp();
    EXPECT_FALSE(page.RzCBOnlyHave->isChecked());
    EXPECT_FALSE(page.RzCBOnlyHave->isEnabled());
    EXPECT_EQ(page.LsBGSecurity->model()->rowCount(), 2);

    // Picking a date goes back from one code's history to the list of a day. The box can be used
    // again but stays unticked, and one row is left, that of the day before.
    page.RzDTEDate->SetDate(Day - 1);
    EXPECT_TRUE(page.RzCBOnlyHave->isEnabled());
    EXPECT_FALSE(page.RzCBOnlyHave->isChecked());
    EXPECT_EQ(page.LsBGSecurity->model()->rowCount(), 1);
}

TEST_F(PriceEntry, TheUpdateButtonReloadsOnlyOnAPositiveAnswer)
{
    TSecurityPriceFm page;
    page.RzDTEDate->SetDate(Day);
    page.RefreshData();
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    // The hook is shared by the whole process, so it is put back below. The loop in between uses
    // only non-fatal checks, which means the restoring line is reached even when one of them
    // fails.
    const auto saved = TSecurityPriceFm::UpdateEntry();
    QList<int> pages;
    // The order matters. The price is already stored, so after the answer 0 an empty grid proves
    // that no reload took place; with 2 first, the row would already be there.
    for (const int answer : {0, 2}) {
        TSecurityPriceFm::UpdateEntry() = [&pages, answer](int Page, bool) {
            pages << Page;
            return answer;
        };
        page.sbUpdatePrice->click();
        EXPECT_EQ(page.LsBGSecurity->model()->rowCount(), answer > 0 ? 1 : 0) << answer;
    }
    TSecurityPriceFm::UpdateEntry() = saved;
    // The button asked for page 1, the securities page, on both clicks.
    EXPECT_EQ(pages, (QList<int>{1, 1}));
}

TEST_F(PriceEntry, TheCleanUpRefusesABackwardPeriodInBothModes)
{
    // Both ways of cleaning use the same pair of dates, so a period ending ten days before its
    // start is refused in either.
    for (const bool byDate : {true, false}) {
        boxes.clear();
        TCleanPriceFm dialog;
        (byDate ? dialog.RzCBDeleteByDate : dialog.RzCBDeleteByPeriod)->setChecked(true);
        dialog.RzBeginDate->SetDate(Day);
        dialog.RzEndDate->SetDate(Day - 10);
        dialog.RzBtnOkClick();
        EXPECT_EQ(texts(), QStringList{QStringLiteral("起始日期不能大于终止日期！")}) << byDate;
        // The Tag property stays 0 when nothing was cleaned and becomes 1 after a completed run.
        EXPECT_EQ(dialog.property("Tag").toInt(), 0);
    }
}

TEST_F(PriceEntry, TheCleanUpKeepsIndexPricesAndPricesInUse)
{
    TSecuritiesObj index;
    index.SecuCode = QStringLiteral("000001");
    index.SecuName = QStringLiteral("上证指数");
    // Type 0 is what marks this one as an index. Both prices lie on the same day inside the
    // period, so only the type can explain why one is kept.
    index.SecuType = 0;
    ASSERT_TRUE(index.Save());
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    ASSERT_GT(index.AddPrice(nullptr, Day, Currency::fromDouble(3000)), 0);
    TCleanPriceFm dialog;
    dialog.RzDTEDate->SetDate(Day + 30);
    dialog.RzBeginDate->SetDate(Day - 60);
    dialog.RzEndDate->SetDate(Day + 30);
    dialog.RzBtnOkClick();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("价格整理完毕！")});
    EXPECT_EQ(dialog.property("Tag").toInt(), 1);
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 0);
    EXPECT_EQ(sharedRows(QStringLiteral("000001")), 1);
}

TEST_F(PriceEntry, AFailedCleanUpLeavesBothPriceTablesAsTheyWere)
{
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    ASSERT_GT(security.AddPrice(nullptr, Day + 1, Currency::fromDouble(11)), 0);
    // The count must be above zero, otherwise the comparison at the end would hold even if the
    // clean-up had emptied the table.
    const int bookBefore = bookRows(secuId);
    ASSERT_GT(bookBefore, 0);
    // The second statement (the shared table's) fails.
    native(QStringLiteral("CREATE TRIGGER lslink.NoPurge BEFORE DELETE ON TBSecuPrice BEGIN "
                          "SELECT RAISE(ABORT, 'injected'); END"));
    TCleanPriceFm dialog;
    // Funds are left out, so the failure falls into the securities' part.
    dialog.RzCBOpenFund->setChecked(false);
    dialog.RzDTEDate->SetDate(Day + 30);
    dialog.RzBeginDate->SetDate(Day - 60);
    dialog.RzEndDate->SetDate(Day);
    dialog.RzBtnOkClick();
    // Dropped before the checks, so that the trigger does not remain in the shared table for later
    // deletes.
    native(QStringLiteral("DROP TRIGGER lslink.NoPurge"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("价格整理未能完成，请重试！")});
    EXPECT_EQ(dialog.property("Tag").toInt(), 0);
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 2);
    EXPECT_EQ(bookRows(secuId), bookBefore);
}

// Security and fund prices are cleaned together or not at all.
TEST_F(PriceEntry, ACleanUpOfBothKindsIsOneUnit)
{
    TSecuritiesObj security;
    ASSERT_TRUE(security.Load(secuId));
    ASSERT_GT(security.AddPrice(nullptr, Day, Currency::fromDouble(10)), 0);
    TOpenFundObj fund;
    ASSERT_TRUE(fund.Load(fundId));
    ASSERT_GT(fund.AddPrice(Day, Currency::fromDouble(1.25)), 0);
    // Both counts are taken before the clean-up, since each kind has its own rows in the book.
    const int secuBook = bookRows(secuId), fundBook = bookRows(fundId);
    // The fund purge, which runs after the securities', fails.
    native(QStringLiteral("CREATE TRIGGER lslink.NoFundPurge BEFORE DELETE ON TBSecuPrice WHEN OLD.ObjType=4 BEGIN "
                          "SELECT RAISE(ABORT, 'injected'); END"));
    TCleanPriceFm dialog;
    dialog.RzDTEDate->SetDate(Day + 30);
    dialog.RzBeginDate->SetDate(Day - 60);
    dialog.RzEndDate->SetDate(Day);
    dialog.RzBtnOkClick();
    native(QStringLiteral("DROP TRIGGER lslink.NoFundPurge"));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("价格整理未能完成，请重试！")});
    EXPECT_EQ(dialog.property("Tag").toInt(), 0);
    // The security's row had been deleted by the time the fund purge failed. Finding it again
    // shows that the rollback covers both kinds.
    EXPECT_EQ(sharedRows(QStringLiteral("600036")), 1);
    EXPECT_EQ(sharedRows(QStringLiteral("110011")), 1);
    EXPECT_EQ(bookRows(secuId), secuBook);
    EXPECT_EQ(bookRows(fundId), fundBook);
}

} // namespace
} // namespace price_entry_test
