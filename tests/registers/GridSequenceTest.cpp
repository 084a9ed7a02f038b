// Keys and clicks as a user gives them on a register's grid, with the selection boxes opening and
// closing in between: the program stays up, no cell editor is closed after the grid let it go, and
// the book holds exactly what was posted.
#include "CashRegisterFixture.h"

#include "UserScript.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace grid_sequence_test {

using namespace registertest;
using registers::TDealRowState;

namespace {

class GridSequenceBase : public CashRegisterTest
{
protected:
    void SetUp() override
    {
        CashRegisterTest::SetUp();
        if (HasFatalFailure())
            return;
        addCreditCard();
        m_watch = std::make_unique<TStrayEditorWatch>();
    }
    void TearDown() override
    {
        m_watch.reset();
        CashRegisterTest::TearDown();
    }
    registers::TDealGrid *grid() { return focusedGrid(); }
    // Every transaction of the book in ID order: the account's amount (ten-thousandths), the
    // description and the category.
    QStringList book(int Acct)
    {
        QStringList rows;
        const QString ids = testenv::rowsText(*conn.GetConnection(), QStringLiteral("SELECT ID FROM TBTransaction ORDER BY ID"));
        for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            TIncExp t;
            const int n = id.trimmed().toInt();
            t.Load(n);
            rows << QStringLiteral("%1|%2|%3")
                        .arg(lineAmounts(n, Acct),
                             value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(n),
                                   QStringLiteral("Description")))
                        .arg(t.GetCategoryID());
        }
        return rows;
    }
    // The program's own message boxes, answered by the walk; what they said is kept in boxes.
    void realBoxes()
    {
        UseProgramBoxes([this] { return cash.data(); }, [this](const QString &Text) { boxes.push_back({Text, 0}); });
    }
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : boxes)
            texts << b.text;
        return texts;
    }
    // The walk Steps on the register of Acct, which holds two stored expenses (10 and 20, rows 0
    // and 1); the book after it is Book (see Walk). ProgramBoxes: the program's own boxes are up
    // until the walk answers them.
    void walkOn(int Acct, const char *Steps, const char *Book, bool ProgramBoxes)
    {
        addTrans(Acct, -10, day(2026, 12, 1));
        addTrans(Acct, -20, day(2026, 12, 2));
        const QStringList stored = book(Acct);
        ASSERT_EQ(stored.size(), 2);
        if (ProgramBoxes)
            realBoxes();
        openCash(Acct);
        grid();
        boxes.clear();
        TUserScript user = userOf();
        ASSERT_TRUE(user.Script(QString::fromUtf8(Steps)));
        EXPECT_TRUE(user.Run()) << "a box was left open";
        pump();
        EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
        QStringList want;
        for (const QString &row : QString::fromUtf8(Book).split(QStringLiteral(" ; ")))
            want << (row == QLatin1String("-") ? stored.value(want.size()) : row);
        EXPECT_EQ(book(Acct).join(QStringLiteral(" ; ")), want.join(QStringLiteral(" ; ")));
        EXPECT_TRUE(cash->isVisible());
    }
    // The user of the open register, whose steps are written as TUserScript::Script reads them.
    TUserScript userOf()
    {
        return TUserScript(cash->DBGrid, [this](const QString &Field) { return cash->DBGrid->ColumnOf(Field); });
    }

private:
    std::unique_ptr<TStrayEditorWatch> m_watch;
};

class GridSequence : public GridSequenceBase
{
};

// The walk that ended the program: a category chosen by its initials, digits typed at once into the
// category (its box opens again searching them), clicks on other cells while that box is open, an
// amount, a description, Enter and Esc.
TEST_F(GridSequence, ACategoryBoxReopenedByDigitsAndClosedByClicksLeavesTheRowWhole)
{
    openCash();
    grid();
    const int before = bookCount();
    TUserScript user = userOf();
    ASSERT_TRUE(user.Script(QStringLiteral("c:TransDate k:Tab t:zwwc k:Ret t:30 c:Description c:Inc k:Tab t:30 k:Tab t:wucan k:Ret k:Esc")));
    EXPECT_TRUE(user.Run());
    pump();
    EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
    ASSERT_EQ(bookCount(), before + 1) << lastBox();
    const int id = lastTransId();
    EXPECT_EQ(lineAmounts(id, CashAcct), QStringLiteral("-300000"));
    EXPECT_EQ(value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(id), QStringLiteral("Description")),
              QStringLiteral("wucan"));
    TIncExp stored;
    ASSERT_TRUE(stored.Load(id));
    EXPECT_EQ(stored.GetCategoryID(), Meals);
}

// The category box reopened by digits typed just after a choice: Esc closes it and keeps the row as
// it was, BackSpace edits its search, Enter takes the highlighted entry or, with none, closes it.
// Also when the digits come faster than the box opens: they go into the one box.
TEST_F(GridSequence, TheReopenedCategoryListClosesByEscEnterAndTakesBackSpace)
{
    openCash();
    grid();
    const auto chosen = [this](const char *Line) {
        QStringList seen;
        TUserScript user = userOf();
        EXPECT_TRUE(user.Script(QStringLiteral("c:TransDate k:Tab t:zwwc k:Ret ") + QLatin1String(Line)));
        user.Do([&seen] {
            TPopupWindow *box = TPopupWindow::Current();
            auto *search = box ? box->findChild<QLineEdit *>(QStringLiteral("Edit")) : nullptr;
            seen << (search ? search->text() : QStringLiteral("<closed>"));
        });
        const bool clean = user.Run();
        pump();
        return std::make_pair(clean, seen.join(QLatin1Char(',')));
    };
    struct Case
    {
        const char *keys;
        const char *search; // what the box shows at the end, "<closed>" when it is shut
    };
    const Case cases[] = {
        {"t:30", "30"},
        {"t:30 k:Esc", "<closed>"},
        {"q:30", "30"},
        {"q:30 k:Esc", "<closed>"},
        {"t:30 k:Bs", "3"},
        {"t:30 k:Bs k:Bs", ""},
        {"t:30 k:Ret", "<closed>"},
        // Keys typed right after the digits, before the box they ask for is up, go to it in order.
        {"f:3,0", "30"},
        {"f:3,0,Bs", "3"},
        {"f:3,0,Bs,Bs", ""},
        {"f:3,0,Esc", "<closed>"},
        {"f:3,0,Ret", "<closed>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        const auto [clean, seen] = chosen(c.keys);
        EXPECT_EQ(seen, QLatin1String(c.search));
        EXPECT_EQ(clean, QLatin1String(c.search) == QLatin1String("<closed>")) << "a box left open at the end";
        EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Meals) << "the row keeps its category";
        EXPECT_EQ(cash->Rows.State(), TDealRowState::Insert);
        EXPECT_EQ(QApplication::activeWindow(), cash->window()) << "the register keeps the keyboard";
        cash->CancelClick();
        pump();
    }
    // Enter on a found entry takes it.
    const auto [clean, seen] = chosen("t:3 k:Bs t:yfkz k:Ret");
    EXPECT_TRUE(clean);
    EXPECT_EQ(seen, QStringLiteral("<closed>"));
    EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), Clothes);
    EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
}

// A stored row saved by Enter: the empty row to type into follows, in sight, the caret in its date.
TEST_F(GridSequence, AfterAStoredRowIsSavedTheEmptyRowIsInSight)
{
    for (int i = 0; i < 40; ++i)
        addTrans(CashAcct, -(i + 1), day(2026, 11, 1) + i % 28);
    openCash();
    registers::TDealGrid *g = grid();
    for (const char *line : {"c38:Exp t:25 k:Ret", "c0:Exp t:26 k:Ret"}) {
        SCOPED_TRACE(line);
        TUserScript user = userOf();
        ASSERT_TRUE(user.Script(QLatin1String(line)));
        EXPECT_TRUE(user.Run());
        pump();
        EXPECT_EQ(bookCount(), 40);
        ASSERT_EQ(cash->Rows.State(), TDealRowState::Insert);
        ASSERT_EQ(g->model()->rowCount(), 41);
        EXPECT_EQ(g->currentIndex(), g->model()->index(40, g->ColumnOf(QStringLiteral("TransDate"))));
        const QRect shown = g->visualRect(g->currentIndex());
        EXPECT_TRUE(g->viewport()->rect().contains(shown)) << shown.y() << " of " << g->viewport()->height();
    }
}

// A click on the current cell opens that cell's editor once no double click followed; when the
// rows were read again meanwhile (a post, another window's change) nothing opens, and the view says
// nothing of an editor for a cell that is gone.
TEST_F(GridSequence, AClickOnTheCurrentCellOpensItOnlyWhileItIsStillThere)
{
    addTrans(CashAcct, -10, day(2026, 12, 1));
    openCash();
    registers::TDealGrid *g = grid();
    struct Case
    {
        const char *name;
        std::function<void()> meanwhile;
        bool opens;
    };
    const Case cases[] = {
        {"nothing", {}, true},
        {"rows read again", [g] { g->RowModel()->ResetRows(); }, false},
        {"rows read again, the cell current again",
         [g] {
             g->RowModel()->ResetRows();
             g->setCurrentIndex(g->model()->index(0, g->ColumnOf(QStringLiteral("Exp"))));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QModelIndex cell = g->model()->index(0, g->ColumnOf(QStringLiteral("Exp")));
        g->setCurrentIndex(cell);
        pump();
        ASSERT_FALSE(g->Editing());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        if (c.meanwhile)
            c.meanwhile();
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        pump();
        EXPECT_EQ(g->Editing(), c.opens);
        EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
        TStrayEditorWatch::warnings().clear();
        if (g->Editing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        pump();
    }
}

// Tab in the open category list goes where Tab in the cell goes: to the amount of the row's
// direction, also when the search found nothing and the row keeps its category.
TEST_F(GridSequence, TabInTheCategoryListGoesWhereTheCellsTabGoes)
{
    struct Case
    {
        const char *steps;
        const char *lands; // the field of the cell the caret is in at the end
        int category;
    };
    const Case cases[] = {
        {"c:CategoryID t:zwwc k:Tab", "Exp", Meals},
        {"c:CategoryID t:ywlq k:Tab", "Inc", Windfall},
        {"c:CategoryID f:z,w,w,c,Tab", "Exp", Meals},
        {"c:CategoryID p:z,w,w,c,Tab", "Exp", Meals},
        {"c:TransDate k:Tab t:zwwc k:Ret t:qqq k:Tab", "Exp", Meals},
        {"c:TransDate k:Tab t:ywlq k:Ret t:qqq k:Tab", "Inc", Windfall},
        {"c:TransDate k:Tab t:zwwc k:Ret p:q,q,q,Tab", "Exp", Meals},
        {"c:TransDate k:Tab t:zwwc k:Ret t:qqq k:Bs k:Tab", "Exp", Meals},
        // No category yet: the cell's own Tab, to the next cell.
        {"c:CategoryID t:qqq k:Tab", "Inc", 0},
    };
    openCash();
    registers::TDealGrid *g = grid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        TUserScript user = userOf();
        ASSERT_TRUE(user.Script(QLatin1String(c.steps)));
        EXPECT_TRUE(user.Run()) << "a box was left open";
        pump();
        EXPECT_EQ(TPopupWindow::Current(), nullptr);
        EXPECT_EQ(g->currentIndex().column(), g->ColumnOf(QLatin1String(c.lands)))
            << "in " << g->RowModel()->Column(g->currentIndex().column()).FieldName.toStdString();
        EXPECT_EQ(cash->Rows.Value(QStringLiteral("CategoryID")).toInt(), c.category);
        cash->CancelClick();
        cash->AppendClick();
        pump();
    }
}

// --- every order of keys and clicks, on every register with grid entry ----------------------------

struct Walk
{
    const char *name;
    const char *steps;
    // The book after the walk: amount, description and category of each transaction in ID order;
    // "-" for a stored row unchanged. Two expenses are stored before (10 and 20, rows 0 and 1); the
    // new row is the last.
    const char *book;
};

void PrintTo(const Walk &W, std::ostream *Os) { *Os << W.name; }

const Walk Walks[] = {
    {"IssueWalk", "c:TransDate k:Tab t:zwwc k:Ret t:30 c:Description c:Inc k:Tab t:30 k:Tab t:wucan k:Ret k:Esc",
     "- ; - ; -300000|wucan|111"},
    {"DigitsAheadOfTheBox", "c:TransDate k:Tab t:zwwc k:Ret q:30 c:Description c:Inc k:Tab t:30 k:Tab t:wucan k:Ret k:Esc",
     "- ; - ; -300000|wucan|111"},
    {"KeysOnly", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:45 k:Ret", "- ; - ; -450000||111"},
    {"EscInTheReopenedBox", "c:TransDate k:Tab t:zwwc k:Ret t:3 k:Esc k:Tab t:12 k:Ret", "- ; - ; -120000||111"},
    {"BackSpaceInTheBox", "c:TransDate k:Tab t:zwwc k:Ret t:30 k:Bs k:Bs t:zwwc k:Ret k:Tab t:7 k:Ret", "- ; - ; -70000||111"},
    {"EnterOnAnEmptyListMovesOn", "c:TransDate k:Tab t:zwwc k:Ret t:30 k:Ret t:8 k:Ret", "- ; - ; -80000||111"},
    {"EscCancelsTheNewRow", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:5 k:Esc k:Esc", "- ; -"},
    {"ClicksWhileTheBoxIsOpen", "c:TransDate k:Tab k:F4 c:Exp c:CategoryID t:zwwc k:Ret c:Exp t:9 c:Description t:x k:Ret",
     "- ; - ; -90000|x|111"},
    {"DescriptionBoxOpenAndClosed", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:6 k:Tab k:F4 k:Esc t:ok k:Ret", "- ; - ; -60000|ok|111"},
    {"EnterWhileTheDescriptionIsTyped", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:6 k:Tab t:ok k:Ret k:Esc k:Esc",
     "- ; - ; -60000|ok|111"},
    {"NewRowLeftForAStoredRow", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:4 c1:Description k:Esc", "- ; - ; -40000||111"},
    {"StoredRowEdited", "c0:Exp t:25 k:Ret", "-250000||111 ; -"},
    {"StoredRowBoxOpenedAndEscaped", "c0:CategoryID k:F4 k:Esc k:Esc k:Esc", "- ; -"},
    {"StoredRowCategoryChosenThenEscaped", "c0:CategoryID k:F4 t:yfkz k:Ret k:Esc k:Esc", "- ; -"},
    {"StoredRowCategoryChosenAndPosted", "c0:CategoryID k:F4 t:yfkz k:Ret k:Ret", "-100000||129 ; -"},
    {"StoredRowLeftForAnother", "c0:Description t:abc c1:Exp k:Esc", "-100000|abc|111 ; -"},
    {"StoredRowBoxOpenThenAnotherRowClicked", "c0:CategoryID k:F4 c1:Description c1:Exp t:21 k:Ret", "- ; -210000||111"},
    {"NewRowThenStoredRow", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:3 k:Ret c0:Exp t:25 k:Ret",
     "-250000||111 ; - ; -30000||111"},
    // Keys given while the box closes take effect after its choice, in the order given.
    {"TabAsTheBoxCloses", "c:TransDate k:Tab t:zwwc a:Ret,Tab,3 k:Ret", "- ; - ; -30000||111"},
    {"EnterAsTheStoredRowsBoxCloses", "c0:CategoryID k:F4 t:yfkz a:Ret,Ret", "-100000||129 ; -"},
    {"DigitsAndEnterAsTheBoxCloses", "c:TransDate k:Tab t:zwwc a:Ret,3,0,Ret t:8 k:Ret", "- ; - ; -80000||111"},
    {"DescriptionAsTheBoxCloses", "c:TransDate k:Tab t:zwwc a:Ret,Tab,5,Tab,o,k,Ret", "- ; - ; -50000|ok|111"},
    // Every key of a row queued before the program handled the first: each goes to the cell it was
    // typed for, in order, whatever opens and closes meanwhile.
    {"RowInOneBurst", "c:TransDate p:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret", "- ; - ; -1000000|ok|111"},
    {"RowWithItsClickInOneBurst", "p:c=TransDate,Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret", "- ; - ; -1000000|ok|111"},
    {"RowInOneBurstTabOutOfTheList", "c:TransDate p:Tab,z,w,w,c,Tab,1,0,0,Tab,o,k,Ret", "- ; - ; -1000000|ok|111"},
    {"TwoRowsInOneBurst", "c:TransDate p:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret,Tab,y,f,k,z,Ret,Tab,2,5,Tab,x,Ret",
     "- ; - ; -1000000|ok|111 ; -250000|x|129"},
    // Tab from an income leads to the expense, where a description is refused: the next row typed
    // ahead goes nowhere, never into the refused row.
    {"RefusedRowWithTheNextTypedAhead", "c:TransDate p:Tab,y,w,l,q,Ret,Tab,1,0,0,Tab,o,k,Ret,Tab,y,w,l,q,Ret,Tab,2,5,Tab,x,Ret",
     "- ; -"},
    {"TwoIncomeRowsInOneBurst", "c:TransDate p:Tab,y,w,l,q,Ret,Tab,1,0,0,Ret,Tab,y,w,l,q,Ret,Tab,2,5,Ret",
     "- ; - ; 1000000||109 ; 250000||109"},
    {"ExpenseThenIncomeRowInOneBurst", "c:TransDate p:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret,Tab,y,w,l,q,Ret,Tab,2,5,Ret",
     "- ; - ; -1000000|ok|111 ; 250000||109"},
    {"IncomeThenExpenseRowInOneBurst", "c:TransDate p:Tab,y,w,l,q,Ret,Tab,1,0,0,Ret,Tab,z,w,w,c,Ret,Tab,2,5,Tab,x,Ret",
     "- ; - ; 1000000||109 ; -250000|x|111"},
    // Each key and click of such a burst read only after the program's work for the one before (a
    // list opened or closed, a row posted and the next offered): a key sent to a list's window while
    // it was open, and a click sent to the window under its cell when typed, still go where typed.
    {"RowInOneBurstPaced", "c:TransDate s:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret", "- ; - ; -1000000|ok|111"},
    {"RowWithItsClickPaced", "s:c=TransDate,Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret", "- ; - ; -1000000|ok|111"},
    {"RowsWithTheirClicksPaced",
     "c:TransDate s:c=TransDate,Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret,c=TransDate,Tab,y,f,k,z,Ret,Tab,2,5,Tab,x,Ret,"
     "c=TransDate,Tab,z,w,w,c,Ret,Tab,3,Tab,@午饭,@两份,Ret",
     "- ; - ; -1000000|ok|111 ; -250000|x|129 ; -30000|午饭两份|111"},
    // The next row's click given while the row's category list was still open (the program behind
    // by a row), sent to the list that lay over the spot: read once the list has closed, it is the
    // click on the new row's date that it was.
    {"ClicksGivenWhileTheListWasOpen",
     "c:TransDate s:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,o,k,Ret,c=TransDate@20,Tab,y,f,k,z,Ret,Tab,2,5,Tab,x,Ret,"
     "c=TransDate@15,Tab,z,w,w,c,Ret,Tab,3,Tab,@午饭,Ret",
     "- ; - ; -1000000|ok|111 ; -250000|x|129 ; -30000|午饭|111"},
    {"RowsTabOutOfTheListPaced", "c:TransDate s:Tab,z,w,w,c,Tab,1,0,0,Tab,o,k,Ret,c=TransDate,Tab,y,f,k,z,Tab,2,5,Ret",
     "- ; - ; -1000000|ok|111 ; -250000||129"},
    // Rows typed with keys only, each key read right after the one before and ahead of the work
    // the program queued for it (its move on from a chosen category, the next row offered after a
    // post): every key still goes to the cell it was typed for, in order.
    {"RowsTypedAheadOfTheWork",
     "c:TransDate w:Tab,z,w,w,c,Ret,Tab,1,0,7,Tab,m,d,Ret,Tab,y,f,k,z,Ret,Tab,2,5,Tab,x,Ret,Tab,z,w,w,c,Ret,Tab,3,Tab,o,k,Ret",
     "- ; - ; -1070000|md|111 ; -250000|x|129 ; -30000|ok|111"},
    {"IncomeRowsTypedAheadOfTheWork", "c:TransDate w:Tab,y,w,l,q,Ret,Tab,1,0,0,Ret,Tab,z,w,w,c,Ret,Tab,2,5,Tab,x,Ret",
     "- ; - ; 1000000||109 ; -250000|x|111"},
    {"RowsTabOutOfTheListAheadOfTheWork", "c:TransDate w:Tab,z,w,w,c,Tab,1,0,0,Tab,o,k,Ret,Tab,y,f,k,z,Tab,2,5,Ret",
     "- ; - ; -1000000|ok|111 ; -250000||129"},
    {"CommittedRowsAheadOfTheWork", "c:TransDate w:Tab,z,w,w,c,Ret,Tab,8,Tab,@午饭,@两份,Ret,Tab,z,w,w,c,Ret,Tab,9,Tab,@午饭,Ret",
     "- ; - ; -80000|午饭两份|111 ; -90000|午饭|111"},
    {"RowStartedByItsDateAheadOfTheWork",
     "c:TransDate w:Tab,z,w,w,c,Ret,Tab,4,Ret,2,0,2,6,-,1,2,-,0,5,Tab,y,f,k,z,Ret,Tab,2,5,Ret",
     "- ; - ; -40000||111 ; -250000||129"},
    {"BurstAfterTheCategory", "c:TransDate k:Tab t:zwwc k:Ret p:Tab,3,0,0,Tab,a,b,c,Ret", "- ; - ; -3000000|abc|111"},
    {"BurstIntoAStoredRow", "c0:Exp p:2,5,Tab,o,k,Ret,Ret", "-250000|ok|111 ; -"},
    // Text an input method commits at once, several characters in one event, alone or in a burst.
    {"CommittedDescription", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:8 k:Tab i:午饭两份 k:Ret", "- ; - ; -80000|午饭两份|111"},
    {"CommittedDescriptionTwice", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:8 k:Tab i:午饭 i:两份 k:Ret", "- ; - ; -80000|午饭两份|111"},
    {"CommittedDescriptionInABurst", "c:TransDate p:Tab,z,w,w,c,Ret,Tab,1,0,0,Tab,@午饭,@两份,Ret", "- ; - ; -1000000|午饭两份|111"},
    {"CommittedIntoAnOpenDescription", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:8 k:Tab t:a i:午饭 k:Ret", "- ; - ; -80000|a午饭|111"},
};

class GridWalks : public GridSequenceBase, public ::testing::WithParamInterface<std::tuple<int, Walk>>
{
};

TEST_P(GridWalks, TheProgramStaysUpAndTheBookHoldsWhatWasPosted)
{
    const Walk &walk = std::get<1>(GetParam());
    walkOn(std::get<0>(GetParam()), walk.steps, walk.book, false);
}

INSTANTIATE_TEST_SUITE_P(Registers, GridWalks, ::testing::Combine(::testing::Values(CashAcct, BankAcct, CardAcct), ::testing::ValuesIn(Walks)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Walk>> &I) {
                             const int acct = std::get<0>(I.param);
                             return std::string(acct == CashAcct ? "Cash" : acct == BankAcct ? "Current" : "CreditCard") + "_"
                                    + std::get<1>(I.param).name;
                         });

// --- walks answered in the program's own message boxes ----------------------------------------

struct BoxWalk
{
    const char *name;
    const char *steps;
    const char *book; // as in Walk
    const char *said; // the boxes shown, in order, separated by "|"
};

void PrintTo(const BoxWalk &W, std::ostream *Os) { *Os << W.name; }

const char *const NotANumber = "支出必须是数字，请重新输入。";
const char *const IncomeNotANumber = "收入必须是数字，请重新输入。";
const char *const NoAmount = "请输入收支项目和正确的收支金额！";

const BoxWalk BoxWalks[] = {
    // A refused amount of a stored row: the box is answered by Enter, Esc or its button; the row is
    // written only with a good amount.
    {"StoredRowRefusedAnsweredByEnter", "c0:Exp t:abc k:Ret k:Ret k:Esc k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedAnsweredByEsc", "c0:Exp t:abc k:Ret k:Esc k:Esc k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedAnsweredByButton", "c0:Exp t:abc k:Ret b:ok k:Esc k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedThenTypedAgain", "c0:Exp t:abc k:Ret b:ok t:25 k:Ret k:Ret", "-250000||111 ; -",
     "支出必须是数字，请重新输入。|此记录已经改变，保存吗？"},
    // A new row with an income category: the refused expense is answered and the row is posted
    // with its income.
    {"IncomeRowRefusedExpense", "c:TransDate k:Tab t:ywlq k:Ret k:Tab t:500 k:Tab t:w3 k:Ret k:Esc k:Ret",
     "- ; - ; 5000000||109", NotANumber},
    {"IncomeAndRefusedExpenseByClicks", "c:TransDate k:Tab t:zwwc k:Ret c:Inc t:20 c:Exp t:k3 k:Ret b:ok k:Esc k:Esc",
     "- ; -", NotANumber},
    {"RefusedIncomeTypedAhead", "c:TransDate k:Tab t:ywlq k:Ret k:Tab f:x,Ret,Ret,Esc,Esc", "- ; -", IncomeNotANumber},
    // A refused amount is never posted: the caret is back in the amount for another try.
    {"RefusedAmountIsNotPosted", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:abc k:Ret b:ok k:Esc k:Esc", "- ; -", NotANumber},
    {"RefusedAmountTypedAgain", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:abc k:Ret b:ok t:7 k:Ret",
     "- ; - ; -70000||111", NotANumber},
    {"RefusedAmountThenTab", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:abc k:Tab k:Ret t:7 k:Ret", "- ; - ; -70000||111",
     NotANumber},
    {"RefusedAmountThenAnotherRowClicked", "c:TransDate k:Tab t:zwwc k:Ret k:Tab t:abc c0:Description k:Ret k:Esc k:Esc",
     "- ; -", NotANumber},
    // A row without an amount is refused as an empty row is.
    {"NoAmountIsRefused", "c:TransDate k:Tab t:zwwc k:Ret k:Ret k:Ret k:Esc k:Esc", "- ; -", NoAmount},
    {"NoAmountThenTyped", "c:TransDate k:Tab t:zwwc k:Ret k:Ret b:ok c:Exp t:4 k:Ret", "- ; - ; -40000||111", NoAmount},
    // A refused amount of a stored row answered, the editor back on the stored value: nothing
    // changed, so nothing is asked, whichever key ends the edit.
    {"StoredRowRefusedThenEscAndEnter", "c0:Exp t:abc k:Ret b:ok k:Esc k:Ret k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedThenEnter", "c0:Exp t:abc k:Ret b:ok k:Ret k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedByTabThenEsc", "c0:Exp t:abc k:Tab b:ok k:Esc k:Tab k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedThenAnotherRow", "c0:Exp t:abc k:Ret b:ok k:Esc c1:Exp k:Esc", "- ; -", NotANumber},
    {"StoredRowRefusedInABurst", "c0:Exp p:a,b,c,Ret,Ret,Esc,Ret,Esc", "- ; -", NotANumber},
    // A date emptied is no day: the row is refused, never posted without its day.
    {"StoredRowDateEmptied", "c0:TransDate t:x k:Bs k:Ret b:ok k:Esc k:Esc", "- ; -", "请输入正确的交易日期!"},
    {"NewRowDateEmptied", "c:TransDate t:x k:Bs k:Tab t:zwwc k:Ret k:Tab t:5 k:Ret b:ok k:Esc k:Esc", "- ; -", "请输入正确的交易日期!"},
    // A row begun with a day alone ("15") is refused for its date: what was typed ahead of the
    // refusal goes nowhere (neither into the row nor out of the register), and the keys typed once
    // the box is answered go into the date cell again. Keys read one by one after the program's work
    // act in turn: a Ret answers the box, the Tab after it is refused again.
    {"RowBegunWithADayAlone", "c:TransDate t:15 p:Tab,z,w,w,c,Ret,Tab,5,Ret b:ok t:2026-06-15 k:Tab t:zwwc k:Ret k:Tab t:5 k:Ret",
     "- ; - ; -50000||111", "请输入正确的交易日期!"},
    {"RowBegunWithADayAlonePaced", "c:TransDate s:1,5,Tab,z,w,w,c,Ret,Tab,5,Ret b:ok t:2026-06-15 k:Tab t:zwwc k:Ret k:Tab t:6 k:Ret",
     "- ; - ; -60000||111",
     "请输入正确的交易日期!|请输入正确的交易日期!"},
    // The next row typed ahead of a refusal answers its box and goes no further: the refused row
    // is never posted with the next row's figures.
    {"NextRowTypedAheadOfARefusal", "c:TransDate p:Tab,y,w,l,q,Ret,Tab,1,0,0,Tab,o,k,Ret,Tab,y,w,l,q,Ret,Tab,2,5,Tab,x,Ret",
     "- ; -", NotANumber},
    // The category list closes by the keys given after Tab left its cell, however quick.
    {"TabOutOfTheCategoryList", "c:CategoryID t:zwwc k:Tab k:Esc k:Esc k:Esc", "- ; -", ""},
    {"TabOutOfTheCategoryListTypedAhead", "c:CategoryID f:z,w,w,c,Tab,4,Ret", "- ; - ; -40000||111", ""},
    {"TabAfterAnAmountTypedAhead", "c:TransDate k:Tab f:z,w,w,c,Ret,3,0,Tab k:Esc k:Esc k:Esc", "- ; -", ""},
};

class GridBoxWalks : public GridSequenceBase, public ::testing::WithParamInterface<std::tuple<int, BoxWalk>>
{
};

TEST_P(GridBoxWalks, RefusalsAreAnsweredAfterTheEditAndPostNothing)
{
    const BoxWalk &walk = std::get<1>(GetParam());
    walkOn(std::get<0>(GetParam()), walk.steps, walk.book, true);
    EXPECT_EQ(boxTexts().join(QLatin1Char('|')), QString::fromUtf8(walk.said));
    EXPECT_EQ(QApplication::activeWindow(), cash->window()) << "the register keeps the keyboard";
}

INSTANTIATE_TEST_SUITE_P(Registers, GridBoxWalks,
                         ::testing::Combine(::testing::Values(CashAcct, BankAcct, CardAcct), ::testing::ValuesIn(BoxWalks)),
                         [](const ::testing::TestParamInfo<std::tuple<int, BoxWalk>> &I) {
                             const int acct = std::get<0>(I.param);
                             return std::string(acct == CashAcct ? "Cash" : acct == BankAcct ? "Current" : "CreditCard") + "_"
                                    + std::get<1>(I.param).name;
                         });

} // namespace
} // namespace grid_sequence_test
