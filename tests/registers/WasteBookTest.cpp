// The income and expense journal: its rows, inflow and outflow, base-currency totals, period menu,
// search over the loaded rows and the reload after a delete, on a book made from the template.
#include "DealFixture.h"

#include "WasteBook.h"

#include "PriceMemory.h"
#include "PrivateProfile.h"

#include <QCheckBox>
#include <QMap>
#include <QTest>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

namespace registertest {
namespace waste_book_test {
namespace {

// Each test writes its transactions straight into the book by SQL, opens the journal page and
// reads back what the page shows: row ids and cells through the filter model, totals from the
// footer edits, settings from the ini file. The fixture holds the current page in one pointer, so
// a test that wants a second page deletes the first, which also makes that page store its column
// layout. The inflow and outflow rule is tested apart, on bare rows without a book. The search
// runs as a parameter table over one fixed set of six rows.
constexpr int HiddenAcct = 5;
// Both ids appear again as plain numbers in the INSERT statements of SetUp, so a change here has
// to be made there too.
constexpr int Person = 7;

// Adds a hidden account, a person and a known dollar rate to the base fixture's book, and puts the
// global price memory back afterwards so that later tests don't see this rate.
class WasteBookTest : public DealTest
{
protected:
    void SetUp() override
    {
        // The base has to run first because the inserts below need its book. A fatal failure in it
        // ends only the base's own SetUp, so it must be asked about here before going on.
        DealTest::SetUp();
        if (HasFatalFailure())
            return;
        // HideFlag 1 is what sets this account apart; a row whose first account it is must stay
        // out of the journal.
        native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, HideFlag) VALUES (5, '旧卡', 2, 1, 1)"));
        native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type) VALUES (7, '王小明', 0)"));
        m_savedPrices = PriceMemory;
        PriceMemory = new TPriceMemory;
        // Raw values are ten-thousandths, so 75000 is 7.5 yuan for one dollar. The expected totals
        // rest on this rate: 100 dollars count as 750 yuan.
        PriceMemory->AddRecord({jetdate::today(), RMB, Currency::fromRaw(75000), USD, Currency::fromUnits(1)});
    }
    void TearDown() override
    {
        // The page goes before the price memory and the book, so that its destructor, which writes
        // the column layout, still runs with both in place. If the test has already deleted the
        // page the pointer is null and the delete does nothing.
        delete journal.data();
        delete PriceMemory;
        PriceMemory = m_savedPrices;
        DealTest::TearDown();
    }

    // A recorded transaction written straight into the book (amounts in units).
    int put(int Kind, int Acct1, int Acct2, double Sum1, double Sum2, TDateTime Day, int Category = 0,
            const QString &Text = {}, int PersonId = 0)
    {
        // Ids rise from 1001 in the order of the calls. The expected lists put rows of one day in
        // this same order.
        const int id = ++m_lastId;
        TLsQuery q;
        q.SetConnection(CurrentConnection);
        // Each arg call fills the lowest marker left, so the free text comes last: a percent sign
        // with a digit in it can't be taken for a marker by a later call. EXPECT is used because
        // ASSERT can't stand in a function that returns a value; a failed insert is reported with
        // the log and the id is returned all the same.
        EXPECT_TRUE(q.ExecSQL(QStringLiteral("INSERT INTO TBTransaction (ID, TransType, TDate, AcctNo1, AcctNo2, Sum1, Sum2, "
                                             "CategoryID, PersonID, Description) VALUES (%1, %2, #%3#, %4, %5, %6, %7, %8, %9, '%10')")
                                  .arg(id)
                                  .arg(Kind)
                                  .arg(jetdate::formatDate(Day))
                                  .arg(Acct1)
                                  .arg(Acct2)
                                  .arg(Sum1)
                                  .arg(Sum2)
                                  .arg(Category)
                                  .arg(PersonId)
                                  .arg(Text)))
            << logText();
        return id;
    }

    registers::TWasteBookFm *openJournal()
    {
        // The pointer is simply overwritten, so an earlier page must have been deleted before this
        // is called again.
        journal = new registers::TWasteBookFm;
        journal->resize(1000, 600);
        journal->show();
        // The rows are loaded here, from the book as it stands at this moment; transactions a test
        // wants to see have to be put in before the page is opened.
        journal->RefreshData();
        pump();
        return journal;
    }
    QList<int> shownIds() const
    {
        // Reads through the filter and not the model beneath it, so the list holds only the rows
        // the search keeps, in the order shown.
        QList<int> ids;
        for (int r = 0; r < journal->ViewRowCount(); ++r)
            ids << journal->Filter()->index(r, 0).data(registers::TWasteBookModel::TransIdRole).toInt();
        return ids;
    }
    QString cell(int TransId, int Column) const
    {
        // Looks the row up by its transaction id, so a test needn't know its place. A row that is
        // filtered out gives "<absent>", which can't be mistaken for a cell that is present but
        // blank.
        for (int r = 0; r < journal->ViewRowCount(); ++r)
            if (journal->Filter()->index(r, 0).data(registers::TWasteBookModel::TransIdRole).toInt() == TransId)
                return journal->Filter()->index(r, Column).data().toString();
        return QStringLiteral("<absent>");
    }
    QString journalIni(const QString &Key)
    {
        TLsIniFile ini;
        ini.FileName = registers::TDealFm::DealOptionFile();
        return ini.ReadString(QStringLiteral("TWasteBookFm"), Key, QStringLiteral("<none>"));
    }

    // The grid's kept layout as the ini file holds it.
    static QString keptLayout()
    {
        return win::getPrivateProfileString(QStringLiteral("TWasteBookFmGridOptions"), QStringLiteral("Grid"),
                                            QStringLiteral("<none>"), registers::TDealFm::DealOptionFile(), 8192);
    }
    // Width and place of every column of the grid's heading.
    QList<std::pair<int, int>> headingShape() const
    {
        // Entries stand in the order of the column numbers, not of the places on screen. A hidden
        // column has width 0 in Qt's heading, so comparing two shapes also compares which columns
        // are hidden.
        QList<std::pair<int, int>> shape;
        const QHeaderView *h = journal->Grid->horizontalHeader();
        for (int c = 0; c < h->count(); ++c)
            shape << std::pair{h->sectionSize(c), h->visualIndex(c)};
        return shape;
    }

    // A QPointer turns null by itself when the page is deleted, which lets a test delete the page
    // midway without TearDown deleting it twice.
    QPointer<registers::TWasteBookFm> journal;

private:
    TPriceMemory *m_savedPrices = nullptr;
    int m_lastId = 1000;
};

using Col = registers::TWasteBookModel;

TEST_F(WasteBookTest, JournalRowsAndTotals)
{
    const TDateTime d = day(2026, 12, 1);
    // The rows cover one kind of flow each: plain income and expense, a transfer with two
    // accounts, a dollar expense, a withdrawal made of two sums, and a goods entry with a negative
    // amount.
    const int income = put(1, CashAcct, 0, 200, 0, d, Windfall);
    const int expense = put(2, CashAcct, 0, -50, 0, d, Meals);
    const int transfer = put(4, CashAcct, BankAcct, -30, 30, d);
    const int dollars = put(2, DollarAcct, 0, -100, 0, d, Meals);
    const int withdrawal = put(9, BankAcct, 0, 1000, 50, d);
    const int goods = put(57, CashAcct, 0, -20, 0, d);
    // These kinds are stored on a visible account and still missing from the expected ids below,
    // so the journal must leave them out by kind alone.
    for (int kind : {0, 11, 16, 65, 69})
        put(kind, CashAcct, 0, 10, 0, d);
    // The second account is visible, which shows that hiding goes by the first account only.
    put(2, HiddenAcct, CashAcct, -5, 5, d, Meals); // its first account is hidden
    openJournal();

    // The order matters as well as the set: rows of one day come in the order they were stored.
    EXPECT_EQ(shownIds(), (QList<int>{income, expense, transfer, dollars, withdrawal, goods}));
    EXPECT_EQ(cell(income, Col::colInc), QStringLiteral("200.00"));
    EXPECT_EQ(cell(income, Col::colExp), QString());
    EXPECT_EQ(cell(income, Col::colCategory), QStringLiteral("意外来钱"));
    EXPECT_EQ(cell(expense, Col::colExp), QStringLiteral("50.00"));
    EXPECT_EQ(cell(transfer, Col::colExp), QStringLiteral("30.00")); // once, as outflow of its first account
    EXPECT_EQ(cell(transfer, Col::colAcct), QStringLiteral("现金"));
    EXPECT_EQ(cell(dollars, Col::colExp), QStringLiteral("100.00")); // in the account's own currency
    // Both sums of the withdrawal are added: 1000 + 50.
    EXPECT_EQ(cell(withdrawal, Col::colInc), QStringLiteral("1,050.00"));
    EXPECT_EQ(cell(goods, Col::colInc), QStringLiteral("-20.00")); // always an inflow, whatever its sign
    EXPECT_EQ(cell(goods, Col::colExp), QString());

    // Inflows 200 + 1050 - 20; outflows 50 + 100 × 7.5; the transfer counts nowhere.
    EXPECT_EQ(journal->EditInc->text(), QStringLiteral("1,230.00"));
    EXPECT_EQ(journal->EditEXp->text(), QStringLiteral("800.00"));
    // Inflow less outflow: 1,230 - 800.
    EXPECT_EQ(journal->editsum->text(), QStringLiteral("430.00"));
    EXPECT_TRUE(journal->GetCanPrint());
    // This column is hidden from the start; the layout tests further down count on it staying so
    // after a page is reopened.
    EXPECT_TRUE(journal->Grid->isColumnHidden(Col::colSum));
    EXPECT_EQ(journal->Label1->text(), QStringLiteral("按人民币合计"));
    // The cursor stands on the newest row.
    EXPECT_EQ(journal->CurrentTransId(), goods);
    shot(journal, QStringLiteral("journal-rows"));
}

// A loan instalment paid from cash is listed on the loan account as an outflow of the whole
// payment, and like every row with a second account it adds nothing to the totals.
TEST_F(WasteBookTest, ALoanInstalmentIsListedButNotTotalled)
{
    native(QStringLiteral("INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, HideFlag) VALUES (6, '房贷', 6, 1, 0)"));
    // The two sums differ by 500 so that the cell shows which one is used: the outflow is the
    // second sum without its sign, 8,606.65, and not the 8,106.65 booked on the loan.
    const int instalment = put(37, 6, CashAcct, 8106.65, -8606.65, day(2026, 12, 1));
    openJournal();
    EXPECT_EQ(shownIds(), QList<int>{instalment});
    EXPECT_EQ(cell(instalment, Col::colAcct), QStringLiteral("房贷"));
    EXPECT_EQ(cell(instalment, Col::colExp), QStringLiteral("8,606.65"));
    EXPECT_EQ(cell(instalment, Col::colInc), QString());
    EXPECT_EQ(journal->EditInc->text(), QStringLiteral("0.00"));
    EXPECT_EQ(journal->EditEXp->text(), QStringLiteral("0.00"));
}

TEST_F(WasteBookTest, AnEmptyPeriodShowsZeroAndCannotPrint)
{
    // The only row lies on 1 November 2026, outside the month that the fixture's day falls in, so
    // choosing the month leaves nothing to show.
    put(2, CashAcct, 0, -50, 0, day(2026, 11, 1), Meals);
    openJournal();
    journal->ChoosePeriod(QStringLiteral("MONTH"));
    EXPECT_EQ(journal->ViewRowCount(), 0);
    // With no rows the three totals read "0.00" and are not left blank.
    for (QLineEdit *e : {journal->EditInc, journal->EditEXp, journal->editsum})
        EXPECT_EQ(e->text(), QStringLiteral("0.00"));
    EXPECT_FALSE(journal->GetCanPrint());
    // Zero stands for no current row; the ids put gives out start well above it.
    EXPECT_EQ(journal->CurrentTransId(), 0);
}

// The pure rule of a row's inflow and outflow.
struct FlowCase
{
    const char *name;
    // The second number says which side of the transaction the row is seen from: 1 for the first
    // account, 2 for the second, and 0 in the transfer case, where both sums are filled.
    int kind, cacct;
    qint64 sum1, sum2;
    // An empty optional is a side left blank, which is different from a side that holds 0; the
    // zero amount case depends on the difference.
    std::optional<qint64> inc, exp;
};

// Needs no book or page, since the rule works on a row alone; hence the plain gtest base and not
// the journal fixture.
class WasteBookFlowTest : public ::testing::TestWithParam<FlowCase>
{};

// Fills only the four fields the cases vary and compares both results, so a value that turned up
// on both sides would fail as surely as one on the wrong side.
TEST_P(WasteBookFlowTest, SetsOneSide)
{
    const FlowCase &c = GetParam();
    registers::TWasteBookRow r;
    r.TransType = c.kind;
    r.Cacct = c.cacct;
    r.Sum1 = c.sum1;
    r.Sum2 = c.sum2;
    registers::CalcInflowOutflow(r);
    EXPECT_EQ(r.Inc, c.inc);
    EXPECT_EQ(r.Exp, c.exp);
}

// A zero amount goes to the outflow side as 0. The withdrawal adds its sums, 10000 + 500 = 10500.
// Goods income keeps its minus sign and stays an inflow, while the investment row is an outflow of
// 4000 although its first sum is positive. The names become part of the test names, so they must
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, WasteBookFlowTest,
    ::testing::Values(FlowCase{"Income", 1, 1, 20000, 0, 20000, std::nullopt},
                      FlowCase{"Expense", 2, 1, -5000, 0, std::nullopt, 5000},
                      FlowCase{"SecondSideOnly", 3, 2, 0, 7000, 7000, std::nullopt},
                      FlowCase{"Transfer", 4, 0, -3000, 3000, std::nullopt, 3000},
                      FlowCase{"ZeroAmount", 1, 1, 0, 0, std::nullopt, 0},
                      FlowCase{"Withdrawal", 9, 1, 10000, 500, 10500, std::nullopt},
                      FlowCase{"GoodsIncomeNegative", 57, 1, -200, 0, -200, std::nullopt},
                      FlowCase{"InvestmentWithoutSecondSum", 13, 0, 4000, 0, std::nullopt, 4000}),
    [](const auto &Info) { return std::string(Info.param.name); });

// --- period ---------------------------------------------------------------------------------------

TEST_F(WasteBookTest, PeriodMenu)
{
    // The four days sit on the edges of the periods: the last day of the month before, the first
    // and the last day of the current week, and a day still to come in the same month.
    const int early = put(2, CashAcct, 0, -1, 0, day(2026, 11, 30), Meals);
    const int sunday = put(2, CashAcct, 0, -2, 0, day(2026, 12, 6), Meals);
    const int saturday = put(2, CashAcct, 0, -3, 0, day(2026, 12, 12), Meals);
    const int later = put(2, CashAcct, 0, -4, 0, day(2026, 12, 20), Meals);
    // Has to be set before the page is opened and the periods are chosen, because week and month
    // are reckoned from this day.
    today = day(2026, 12, 12); // a Saturday
    openJournal();
    EXPECT_EQ(shownIds(), (QList<int>{early, sunday, saturday, later}));
    EXPECT_TRUE(journal->NAll->isChecked());

    journal->NWeek->trigger(); // seven days from Sunday
    EXPECT_EQ(shownIds(), (QList<int>{sunday, saturday}));
    // The choice is in the ini file as soon as the menu entry is triggered, without waiting for
    // the page to close.
    EXPECT_EQ(journalIni(QStringLiteral("DateSect")), QStringLiteral("WEEK"));
    EXPECT_TRUE(journal->NWeek->isChecked());
    EXPECT_FALSE(journal->NAll->isChecked());

    // The row of the 20th stays out although it lies in December, so the month does not reach past
    // the current day to its calendar end. The row of 30 November falls out at the other edge.
    journal->NMonth->trigger();
    EXPECT_EQ(shownIds(), (QList<int>{sunday, saturday}));
    EXPECT_EQ(journalIni(QStringLiteral("DateSect")), QStringLiteral("MONTH"));

    // Starting on the 7th drops the Sunday row of the 6th and lets in the 20th, which the month
    // had left out.
    journal->ChooseCustomBegin(day(2026, 12, 7)); // begin alone: to 2500-01-01
    EXPECT_EQ(shownIds(), (QList<int>{saturday, later}));
    EXPECT_EQ(journalIni(QStringLiteral("DateSect")), QStringLiteral("CUSTOM"));
    EXPECT_EQ(journalIni(QStringLiteral("EndDate")), QStringLiteral("2500-01-01"));
    EXPECT_FALSE(journal->NMonth->isChecked());
    // The captions are brought up to date by this call, so it comes before they are read. The end
    // entry shows no date: the far day written to the ini file only stands for an open end.
    journal->UpdateOptionMenu();
    EXPECT_EQ(journal->NBeginDay->text(), QStringLiteral("自定义开始日期：2026-12-07"));
    EXPECT_EQ(journal->NEndDay->text(), QStringLiteral("自定义结束日期"));

    // Without this step the begin day of the 7th would still hold, and an end on the 6th would
    // give a period with no days in it.
    journal->NAll->trigger(); // clears the custom days
    journal->ChooseCustomEnd(day(2026, 12, 6)); // end alone: from 1900-01-01
    // The end day itself belongs to the period, as the row of 6 December is kept.
    EXPECT_EQ(shownIds(), (QList<int>{early, sunday}));
    EXPECT_EQ(journalIni(QStringLiteral("BeginDate")), QStringLiteral("1900-01-01"));
    EXPECT_EQ(journalIni(QStringLiteral("EndDate")), QStringLiteral("2026-12-06"));

    // A new page reads the stored period back.
    delete journal.data();
    // Only the ini file carries the period over, since the first page is gone; the same two rows
    // prove it was read.
    openJournal();
    EXPECT_EQ(shownIds(), (QList<int>{early, sunday}));
}


// --- search ---------------------------------------------------------------------------------------

// Criteria of the search panel and the rows they keep (by their labels).
struct SearchCase
{
    const char *name;
    const char *keyword;
    // An account or person of 0 and a category of -1 mean no restriction. The category box also
    // lists kinds of transaction, so its key can be a kind, as 4 is for transfers.
    int acct = 0, person = 0, category = -1;
    bool includeChild = true;
    // Lower and upper bound as typed; an empty text sets no bound.
    const char *atLeast = "", *atMost = "";
    // Labels joined by commas in the order of the rows, so the order is compared too.
    const char *expect = "";
};

// The journal fixture is already a gtest fixture, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in the Test base twice.
class WasteBookSearchTest : public WasteBookTest, public ::testing::WithParamInterface<SearchCase>
{};

TEST_P(WasteBookSearchTest, KeepsTheMatchingRows)
{
    const SearchCase &c = GetParam();
    const TDateTime d = day(2026, 12, 1);
    // Ties the generated ids to readable labels, so a failing case names its rows.
    QMap<int, QString> label;
    label[put(2, CashAcct, 0, -100, 0, d, Meals, QStringLiteral("午饭"))] = QStringLiteral("meal100");
    // Has 100 inside its text and 35 as its amount, so the keyword 100 can find it only by the
    // text.
    label[put(2, CashAcct, 0, -35, 0, d, Meals, QStringLiteral("发票1002号"), Person)] = QStringLiteral("text100");
    // The amount 100.5 begins with 100 but isn't equal to it, so the keyword 100 must pass it by.
    label[put(2, BankAcct, 0, -100.5, 0, d, Clothes)] = QStringLiteral("clothes");
    label[put(1, BankAcct, 0, 300, 0, d, Windfall, QString(), Person)] = QStringLiteral("windfall");
    label[put(2, CashAcct, 0, -80, 0, d, MealsTop)] = QStringLiteral("foodTop");
    label[put(4, CashAcct, BankAcct, -60, 60, d)] = QStringLiteral("transfer");
    openJournal();
    journal->cbSearch->setChecked(true);
    journal->edtKeyword->setText(QString::fromUtf8(c.keyword));
    // Selects an entry by its key and not by its place in the list. The ASSERT leaves only the
    // lambda: a missing key is reported and the box stays as it was.
    auto choose = [](QComboBox *Box, int Key) {
        const int i = Box->findData(Key);
        ASSERT_GE(i, 0) << Box->objectName().toStdString() << " " << Key;
        Box->setCurrentIndex(i);
    };
    choose(journal->SelAcct, c.acct);
    choose(journal->SelPerson, c.person);
    choose(journal->SelCategory, c.category);
    journal->chkIncludeChild->setChecked(c.includeChild);
    // The lower bound goes into edAmount2 and the upper one into edAmount1; the numbers in the
    // names run the other way round.
    journal->edAmount2->setText(QLatin1String(c.atLeast));
    journal->edAmount1->setText(QLatin1String(c.atMost));
    // The criteria are set first and the click on this button applies them all together.
    QTest::mouseClick(journal->btnFind, Qt::LeftButton);
    QStringList kept;
    for (int id : shownIds())
        kept << label.value(id);
    EXPECT_EQ(kept.join(QLatin1Char(',')), QLatin1String(c.expect));
    // Closing the panel shows every row of the period again.
    QTest::mouseClick(journal->sbCloseSearchPanel, Qt::LeftButton);
    // All six rows are back even though the criteria were never cleared by the test.
    EXPECT_EQ(journal->ViewRowCount(), 6);
    EXPECT_FALSE(journal->cbSearch->isChecked());
}

// Bounds count themselves in and ignore the sign: from 60 to 100 keeps 60, 80 and 100 and drops
// 35, 100.5 and 300. The account criterion goes by the first account, so a transfer from cash to
// the bank is not found under the bank. A first-level category finds the rows of its children only
// while the child option is on.
INSTANTIATE_TEST_SUITE_P(
    Criteria, WasteBookSearchTest,
    ::testing::Values(SearchCase{"Nothing", "", 0, 0, -1, true, "", "", "meal100,text100,clothes,windfall,foodTop,transfer"},
                      SearchCase{"KeywordTextOrExactAmount", "100", 0, 0, -1, true, "", "", "meal100,text100"},
                      SearchCase{"KeywordIgnoresCase", "午饭", 0, 0, -1, true, "", "", "meal100"},
                      SearchCase{"Account", "", BankAcct, 0, -1, true, "", "", "clothes,windfall"},
                      SearchCase{"Person", "", 0, Person, -1, true, "", "", "text100,windfall"},
                      SearchCase{"Kind", "", 0, 0, 4, true, "", "", "transfer"},
                      SearchCase{"TopCategoryWithChildren", "", 0, 0, MealsTop, true, "", "", "meal100,text100,foodTop"},
                      SearchCase{"TopCategoryAlone", "", 0, 0, MealsTop, false, "", "", "foodTop"},
                      SearchCase{"SecondLevelCategory", "", 0, 0, Meals, true, "", "", "meal100,text100"},
                      SearchCase{"AmountBounds", "", 0, 0, -1, true, "60", "100", "meal100,foodTop,transfer"},
                      SearchCase{"AllTogether", "饭", CashAcct, 0, -1, true, "90", "", "meal100"}),
    [](const auto &Info) { return std::string(Info.param.name); });

TEST_F(WasteBookTest, SearchPanelShowsChildOptionOnlyForFirstLevelCategories)
{
    openJournal();
    journal->cbSearch->setChecked(true);
    // Adding is switched off while the search panel is open.
    EXPECT_FALSE(journal->btnAdd->isEnabled());
    journal->SelCategory->setCurrentIndex(journal->SelCategory->findData(MealsTop));
    // isHidden asks about the box's own flag, whereas isVisible would also depend on its parents
    // being shown.
    EXPECT_FALSE(journal->chkIncludeChild->isHidden());
    journal->SelCategory->setCurrentIndex(journal->SelCategory->findData(Meals));
    EXPECT_TRUE(journal->chkIncludeChild->isHidden());
    // Key 4 is a kind of transaction and not a category, so it has no children to include.
    journal->SelCategory->setCurrentIndex(journal->SelCategory->findData(4));
    EXPECT_TRUE(journal->chkIncludeChild->isHidden());
}

TEST_F(WasteBookTest, ADeleteReloadsWithTheCursorOnTheLastRowAndNoSearch)
{
    const TDateTime d = day(2026, 12, 1);
    const int first = put(2, CashAcct, 0, -10, 0, d, Meals);
    const int second = put(2, CashAcct, 0, -20, 0, d, Meals, QStringLiteral("第二笔"));
    const int last = put(1, CashAcct, 0, 30, 0, d, Windfall);
    openJournal();
    journal->cbSearch->setChecked(true);
    journal->edtKeyword->setText(QStringLiteral("第二"));
    QTest::mouseClick(journal->btnFind, Qt::LeftButton);
    // The delete works on the current row, so the test stops here unless the search has left
    // exactly the row meant for it.
    ASSERT_EQ(shownIds(), (QList<int>{second}));
    journal->DeleteCurrent();
    EXPECT_EQ(count(QStringLiteral("from TBTransaction where ID=%1").arg(second)), 0);
    // Both other rows show although the keyword matches neither, so the reload has dropped the
    // search. The totals below are those of the two rows left.
    EXPECT_EQ(shownIds(), (QList<int>{first, last}));
    EXPECT_EQ(journal->CurrentTransId(), last);
    EXPECT_EQ(journal->EditInc->text(), QStringLiteral("30.00"));
    EXPECT_EQ(journal->EditEXp->text(), QStringLiteral("10.00"));
}

TEST_F(WasteBookTest, GroupingSumsInflowAndOutflowPerGroupAllExpandedAndFollowsTheSearch)
{
    const TDateTime d = day(2026, 12, 1);
    const int meal = put(2, CashAcct, 0, -50, 0, d, Meals);
    const int meal2 = put(2, BankAcct, 0, -1234.5, 0, d, Meals, QStringLiteral("聚餐"));
    const int windfall = put(1, CashAcct, 0, 200, 0, d, Windfall);
    openJournal();
    EXPECT_FALSE(journal->Grouping());
    EXPECT_FALSE(journal->pnlGroup->isVisible());

    QTest::mouseClick(journal->RzCheckBox1, Qt::LeftButton);
    EXPECT_TRUE(journal->Grouping());
    EXPECT_TRUE(journal->pnlGroup->isVisible());
    EXPECT_TRUE(journal->Grid->isVisible()); // nothing grouped yet
    // Ticking the box only opens the group panel; the tree takes the grid's place once a column is
    // chosen.
    journal->GroupBy(Col::colCategory);
    pump();
    EXPECT_TRUE(journal->GroupGrid->isVisible());
    EXPECT_FALSE(journal->Grid->isVisible());
    shot(journal, QStringLiteral("journal-grouped"));
    auto *groups = journal->Groups();
    ASSERT_EQ(groups->rowCount(), 2);
    const QString mealName = cell(meal, Col::colCategory);
    // The group adds 50 and 1,234.50 and shows the sum without a sign.
    EXPECT_EQ(groups->index(0, 0).data().toString(), mealName + QStringLiteral(" (收入=0.00, 支出=1,284.50)"));
    EXPECT_EQ(groups->index(1, 0).data().toString(),
              cell(windfall, Col::colCategory) + QStringLiteral(" (收入=200.00, 支出=0.00)"));
    for (int g = 0; g < 2; ++g)
        EXPECT_TRUE(journal->GroupGrid->isExpanded(groups->index(g, 0))) << g;
    // A row of a group is the journal's row: choosing it makes it current.
    const QModelIndex second = groups->index(1, Col::colDesc, groups->index(0, 0));
    EXPECT_EQ(second.data().toString(), QStringLiteral("聚餐"));
    journal->GroupGrid->setCurrentIndex(second);
    EXPECT_EQ(journal->CurrentTransId(), meal2);

    // The search narrows the groups.
    journal->cbSearch->setChecked(true);
    journal->edtKeyword->setText(QStringLiteral("聚餐"));
    QTest::mouseClick(journal->btnFind, Qt::LeftButton);
    // The same model pointer serves after the search, since the groups are built anew within the
    // model. The test stops here if the count is off, because group 0 is read next.
    ASSERT_EQ(groups->rowCount(), 1);
    shot(journal, QStringLiteral("journal-grouped-search"));
    EXPECT_EQ(groups->index(0, 0).data().toString(), mealName + QStringLiteral(" (收入=0.00, 支出=1,234.50)"));
    EXPECT_TRUE(journal->GroupGrid->isExpanded(groups->index(0, 0)));

    // Switching off ungroups.
    QTest::mouseClick(journal->RzCheckBox1, Qt::LeftButton);
    EXPECT_FALSE(journal->Grouping());
    // A group column of -1 means that nothing is grouped.
    EXPECT_EQ(groups->GroupColumn(), -1);
    EXPECT_TRUE(journal->Grid->isVisible());
    EXPECT_FALSE(journal->GroupGrid->isVisible());
}

// A group whose rows are of several currencies sums them in the base currency, each row converted at
// the rate the footer uses (7.5 yuan a dollar here), and says so; never dollars added to yuan as they
// stand. A group of one currency sums in that currency.
TEST_F(WasteBookTest, AGroupOfSeveralCurrenciesSumsInTheBaseCurrencyAsTheFooterDoes)
{
    const TDateTime d = day(2026, 12, 1);
    // The two negative amounts land in one category and the positive one in another, which gives
    // one group of mixed currencies and one of dollars alone.
    const int meal = addTrans(CashAcct, -50, d);
    addTrans(DollarAcct, -100, d);
    const int windfall = addTrans(DollarAcct, 20, d);
    openJournal();
    journal->SetGrouping(true);
    journal->GroupBy(Col::colCategory);
    pump();
    auto *groups = journal->Groups();
    ASSERT_EQ(groups->rowCount(), 2);
    // Yuan and dollars together: 50 + 100 × 7.5 = 800, the same figure the footer shows. The
    // dollar group below keeps its plain 20.00 and carries no note about the base currency.
    EXPECT_EQ(groups->index(0, 0).data().toString(),
              cell(meal, Col::colCategory) + QStringLiteral(" (按人民币合计：收入=0.00, 支出=800.00)"));
    shot(journal, QStringLiteral("journal-grouped-currencies"));
    EXPECT_EQ(groups->index(1, 0).data().toString(), cell(windfall, Col::colCategory) + QStringLiteral(" (收入=20.00, 支出=0.00)"));
    EXPECT_EQ(journal->EditEXp->text(), QStringLiteral("800.00"));

    // Grouped by currency, each group is of one currency.
    journal->GroupBy(Col::colCurr);
    pump();
    ASSERT_EQ(groups->rowCount(), 2);
    // Neither group is converted now: the dollar one holds 20 in and 100 out as they were entered.
    EXPECT_EQ(groups->index(0, 0).data().toString(), cell(meal, Col::colCurr) + QStringLiteral(" (收入=0.00, 支出=50.00)"));
    EXPECT_EQ(groups->index(1, 0).data().toString(), cell(windfall, Col::colCurr) + QStringLiteral(" (收入=20.00, 支出=100.00)"));
}

// --- column layout --------------------------------------------------------------------------------

TEST_F(WasteBookTest, TheGridKeepsItsColumnOrderAndWidthsAcrossPages)
{
    const TDateTime d = day(2026, 12, 1);
    put(2, CashAcct, 0, -50, 0, d, Meals);
    const int last = put(1, CashAcct, 0, 20, 0, d, Windfall);
    openJournal();
    const auto defaults = headingShape();
    QHeaderView *h = journal->Grid->horizontalHeader();
    h->resizeSection(Col::colCategory, 211);
    // moveSection takes places on screen, not column numbers, hence the lookup of where the column
    // stands now.
    h->moveSection(h->visualIndex(Col::colDesc), 1);
    // A sort by heading is no part of the layout: a new page lists the rows in their own order.
    journal->Grid->sortByColumn(Col::colExp, Qt::DescendingOrder);
    // The layout is written when the page is destroyed, so the ini file can be read only after
    // this. The 9 before the colon is the number of columns.
    delete journal.data();
    EXPECT_TRUE(keptLayout().startsWith(QStringLiteral("9:"))) << keptLayout();

    openJournal();
    // The earlier heading died with its page, so the pointer has to be fetched again.
    h = journal->Grid->horizontalHeader();
    EXPECT_EQ(h->sectionSize(Col::colCategory), 211);
    EXPECT_EQ(h->visualIndex(Col::colDesc), 1);
    // A column nobody touched must come back with its default width.
    EXPECT_EQ(h->sectionSize(Col::colCurr), defaults.at(Col::colCurr).first);
    EXPECT_TRUE(journal->Grid->isColumnHidden(Col::colSum));
    EXPECT_FALSE(journal->Grid->isColumnHidden(Col::colDesc));
    EXPECT_EQ(journal->CurrentTransId(), last);
    EXPECT_EQ(shownIds().last(), last);
}

TEST_F(WasteBookTest, ADamagedOrForeignLayoutLeavesTheFormsColumns)
{
    put(2, CashAcct, 0, -50, 0, day(2026, 12, 1), Meals);
    openJournal();
    const auto defaults = headingShape();
    // Taken while the heading still exists; the damaged binary values below are all made from it.
    const QByteArray state = journal->Grid->horizontalHeader()->saveState();
    delete journal.data();
    const QString ini = registers::TDealFm::DealOptionFile();
    const QString section = QStringLiteral("TWasteBookFmGridOptions");
    // The sound value the page kept, and its parts: the order, widths and hidden columns.
    const QString sound = keptLayout();
    // Cuts off the "9:" in front; what follows is three lists parted by semicolons, each with
    // commas between its items.
    const QStringList parts = sound.mid(2).split(QLatin1Char(';'));
    ASSERT_EQ(parts.size(), 3) << sound;
    const QString order = parts.at(0), widths = parts.at(1), hidden = parts.at(2);
    // Gives a copy of a list with one item replaced, so that each bad value differs from the sound
    // one in a single place.
    auto with = [](QString List, int At, const QString &Item) {
        QStringList items = List.split(QLatin1Char(','));
        items[At] = Item;
        return items.join(QLatin1Char(','));
    };
    auto layout = [](const QString &Order, const QString &Widths, const QString &Hidden) {
        return QStringLiteral("9:") + Order + QLatin1Char(';') + Widths + QLatin1Char(';') + Hidden;
    };
    // The binary heading state older versions kept: whole, cut, scrambled (a damaged length field in
    // it crashed the heading), or for other columns.
    const QString foreign = QStringLiteral("4:") + QString::fromLatin1(state.toBase64());
    const QString cut = QStringLiteral("9:") + QString::fromLatin1(state.left(state.size() / 2).toBase64());
    // Inverts every third byte from the ninth on, which leaves the start of the state as it was.
    QByteArray flipped = state;
    for (qsizetype i = 8; i < flipped.size(); i += 3)
        flipped[i] = char(~flipped[i]);
    const QString scrambled = QStringLiteral("9:") + QString::fromLatin1(flipped.toBase64());
    // Overwrites up to ten four-byte groups with 7f ff ff ff, the largest signed 32-bit number, so
    // that any length read from there is enormous.
    QByteArray longLength = state;
    for (qsizetype i = 20; i + 4 <= longLength.size() && i < 60; i += 4)
        longLength.replace(i, 4, QByteArray("\x7f\xff\xff\xff", 4));
    const QString hugeLength = QStringLiteral("9:") + QString::fromLatin1(longLength.toBase64());
    // Each value must be refused as a whole. A layout with one wrong width may not be applied in
    // part, with its order taken and its widths left, because the test compares the full shape
    // with the defaults.
    const QStringList values = {
        QStringLiteral("9:not base64 at all"), QStringLiteral("9:AAAA"), QStringLiteral("9"), QString(),
        QStringLiteral("x:") + QString::fromLatin1(state.toBase64()), foreign, cut, scrambled, hugeLength,
        QStringLiteral("9:;;"),
        QStringLiteral("4:") + sound.mid(2),                                  // kept for other columns
        QStringLiteral("99999999999:") + sound.mid(2),                        // a count past any int
        layout(with(order, 1, QStringLiteral("0")), widths, hidden),          // a column shown twice
        layout(with(order, 1, QStringLiteral("9")), widths, hidden),          // no such column
        layout(with(order, 1, QStringLiteral("-1")), widths, hidden),         // a negative column
        layout(order.section(QLatin1Char(','), 0, 7), widths, hidden),        // a column missing
        layout(order + QStringLiteral(",8"), widths, hidden),                 // a column too many
        layout(order, with(widths, 2, QStringLiteral("-40")), hidden),        // a negative width
        layout(order, with(widths, 2, QStringLiteral("2147483648")), hidden), // a width past any int
        layout(order, with(widths, 2, QStringLiteral("90000")), hidden),      // a width past any screen
        layout(order, with(widths, 2, QStringLiteral("8x")), hidden),         // not a number
        layout(order, widths.section(QLatin1Char(','), 0, 7), hidden),        // a width missing
        layout(order, widths, QStringLiteral("9")),                           // hides no such column
        layout(order, widths, QStringLiteral("2,2")),                         // hides a column twice
        layout(order, widths, QStringLiteral("0,1,2,3,4,5,6,7,8")),           // hides every column
        sound + QStringLiteral(";1"),                                         // a part too many
        QStringLiteral("9:") + order + QLatin1Char(';') + widths,             // a part missing
    };
    for (const QString &value : values) {
        // If the write failed, the page would find the sound layout from the round before and pass
        // without testing anything, so the test stops.
        ASSERT_TRUE(win::writePrivateProfileString(section, QStringLiteral("Grid"), value, ini));
        openJournal();
        EXPECT_EQ(headingShape(), defaults) << value;
        EXPECT_EQ(journal->ViewRowCount(), 1) << value;
        // Deleting the page makes it write its layout over the bad value, which the check after it
        // reads.
        delete journal.data();
        // The page leaves a sound layout behind it.
        EXPECT_EQ(keptLayout(), sound) << value;
    }
}

TEST_F(WasteBookTest, GroupingOnAtCloseKeepsTheUngroupedLayout)
{
    const TDateTime d = day(2026, 12, 1);
    put(2, CashAcct, 0, -50, 0, d, Meals);
    put(1, CashAcct, 0, 20, 0, d, Windfall);
    // The heading a new page shows after one was closed with or without grouping.
    auto reopenedAfter = [&](bool Grouped) {
        openJournal();
        journal->Grid->horizontalHeader()->resizeSection(Col::colAcct, 150);
        if (Grouped) {
            journal->SetGrouping(true);
            journal->GroupBy(Col::colCategory);
            pump();
            EXPECT_TRUE(journal->GroupGrid->isVisible());
            // A width set in the group tree must not find its way into the kept layout of the
            // plain grid.
            journal->GroupGrid->header()->resizeSection(Col::colDate, 300);
        }
        delete journal.data();
        openJournal();
        const auto shape = headingShape();
        EXPECT_FALSE(journal->Grouping());
        EXPECT_FALSE(journal->RzCheckBox1->isChecked());
        EXPECT_TRUE(journal->Grid->isVisible());
        EXPECT_FALSE(journal->GroupGrid->isVisible());
        EXPECT_EQ(journal->Grid->columnWidth(Col::colAcct), 150);
        for (int c = 0; c < Col::colCount; ++c)
            EXPECT_EQ(journal->Grid->isColumnHidden(c), c == Col::colSum) << c;
        delete journal.data();
        return shape;
    };
    // The order in which the two calls run is not fixed by the language. That does no harm, since
    // each sets the account width itself before closing its page.
    EXPECT_EQ(reopenedAfter(true), reopenedAfter(false));
}

} // namespace
} // namespace waste_book_test
} // namespace registertest
