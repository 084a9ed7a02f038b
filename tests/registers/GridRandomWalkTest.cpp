// Walks no one wrote by hand: on every register that is typed into in its grid, seeded random
// sequences of keys, typing, clicks and answers to the program's own message boxes. After each
// sequence the program is up, Qt said nothing about a cell editor, the register keeps the keyboard,
// no selection box is stuck open, and the rows the grid shows as posted are the rows the book holds
// (a register opened afresh on the book shows the same).
//
// LARKSPEND_GRID_WALKS sets the number of walks per register (a longer run for the developers);
// LARKSPEND_GRID_WALK_SEED the first seed; a register's seeds are walked in shares, one test each. A
// failing walk prints its seed and its steps, ready to be kept as a row of the grid walks.
#include "RegisterRows.h"
#include "UserScript.h"

#include "EventWait.h"
#include "FileChooser.h"
#include "FindDlg.h"
#include "PageHost.h"
#include "PrintGR.h"
#include "WindowMessages.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QMenu>
#include <QPrinter>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace grid_random_walk_test {

using namespace registertest;
using registers::TDealFm;
using registers::TDealRowState;

namespace {

struct TRegisterCase
{
    const char *name;
    TKind kind;
    int share = 0; // of the register's walks: the share's number from 1 (0: the register's other tests)
};

void PrintTo(const TRegisterCase &C, std::ostream *Os) { *Os << C.name; }

// Each register's walks run in this many shares of their seeds, each share a test of its own, so that
// the shares run side by side (tests/registers/CMakeLists.txt gives each a process).
constexpr int WalkShares = 3;

// Closes, as soon as they show, the windows a register's button opens beside the program's own
// message boxes (which the test answers): a dialog is cancelled, a menu or a list closed.
class TOtherWindowsCloser : public QObject
{
public:
    TOtherWindowsCloser() { qApp->installEventFilter(this); }
    ~TOtherWindowsCloser() override { qApp->removeEventFilter(this); }
    // Runs the events until nothing it closes is up.
    void Settle()
    {
        testwait::waitFor([] { return !QApplication::activePopupWidget() && !TPopupWindow::Current() && !QApplication::activeModalWidget(); });
    }
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() != QEvent::Show || !Watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(Watched);
        if (!w->isWindow() || qobject_cast<QMessageBox *>(w) || qobject_cast<TFindDlgFM *>(w))
            return false;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            QTimer::singleShot(0, dialog, &QDialog::reject);
        else if (w->windowType() == Qt::Popup)
            QTimer::singleShot(0, w, &QWidget::close);
        return false;
    }
};

int envNumber(const char *Name, int Default)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(Name, &ok);
    return ok && n > 0 ? n : Default;
}

// The steps of one walk: tokens as TUserScript::Script reads them, drawn from what the user does on
// a register's grid (clicks on every shown cell of the new row and of the first stored rows, the
// keys that move and end an edit, amounts good and bad, pinyin initials of categories, keys given
// faster than the program answers, a click on a message box's button).
// faster than the program answers, every key of a step queued before the program handled the first,
// words an input method commits at once, a click on a message box's button), the kind column's
// menu opened by a letter and answered by a digit at each of the three paces, and whole rows typed
// in one burst (on a cash book "r:" initials/amount/description, each of which the book must then
// hold as typed or not at all; on the others "m:" a way of typing the register's rows and a row
// number, see RowShapesOf).
QString randomWalk(std::mt19937 &Random, const QStringList &Fields, int StoredRows, bool CashBook, int Shapes)
{
    static const char *const keys[] = {"Tab", "Tab", "STab", "Ret", "Ret", "Esc", "Bs", "Up", "Down", "F4"};
    static const char *const texts[] = {"3", "30", "7", "500", "abc", "w3", "k3", "x", "zwwc", "yfkz", "ywlq", "z", "ok"};
    static const char *const fast[] = {"Tab", "STab", "Ret", "Esc", "Bs", "3", "0", "w", "z", "c", "a"};
    static const char *const words[] = {"午饭", "两份", "交通费", "z"};
    static const char *const rows[] = {"zwwc", "yfkz", "ywlq"};
    static const char *const amounts[] = {"100", "37", "250", "8", "1205"};
    static const char *const memos[] = {"ok", "@午饭", "m@两份", "@交通费@午饭"};
    const auto pick = [&Random](int N) { return std::uniform_int_distribution<int>(0, N - 1)(Random); };
    QStringList steps;
    const int length = 4 + pick(12);
    for (int i = 0; i < length; ++i) {
        const int what = pick(100);
        if (what < 22 && !Fields.isEmpty()) {
            const QString field = Fields.at(pick(int(Fields.size())));
            const int row = pick(4);
            steps << (row < StoredRows && row < 2 ? QStringLiteral("c%1:%2").arg(row).arg(field) : QStringLiteral("c:") + field);
        } else if (what < 55) {
            steps << QStringLiteral("k:") + QLatin1String(keys[pick(std::size(keys))]);
        } else if (what < 80) {
            steps << QStringLiteral("t:") + QLatin1String(texts[pick(std::size(texts))]);
        } else if (what < 86) {
            QStringList given;
            for (int k = 1 + pick(6); k > 0; --k)
                given << QLatin1String(fast[pick(std::size(fast))]);
            steps << (pick(2) ? QStringLiteral("f:") : QStringLiteral("p:")) + given.join(QLatin1Char(','));
        } else if (what < 90) {
            steps << QStringLiteral("i:") + QString::fromUtf8(words[pick(std::size(words))]);
        } else if (what < 94 && CashBook) {
            steps << QStringLiteral("r:%1/%2/%3")
                         .arg(QLatin1String(rows[pick(std::size(rows))]), QLatin1String(amounts[pick(std::size(amounts))]),
                              QString::fromUtf8(memos[pick(std::size(memos))]));
        } else if (what < 92 && Shapes > 0) {
            steps << QStringLiteral("m:%1/%2").arg(pick(Shapes)).arg(1 + pick(8));
        } else if (what < 94 && Fields.contains(QStringLiteral("TransType"), Qt::CaseInsensitive) && !CashBook) {
            // The kind column's menu by its letter, and a digit for it, at one of the three paces.
            static const char *const paces[] = {"p", "s", "w"};
            steps << QStringLiteral("c:TransType") << QStringLiteral("%1:f,%2").arg(QLatin1String(paces[pick(3)])).arg(pick(4));
        } else if (what < 94) {
            QStringList given;
            for (int k = 1 + pick(8); k > 0; --k)
                given << (pick(4) ? QLatin1String(fast[pick(std::size(fast))]) : QStringLiteral("@") + QString::fromUtf8(words[pick(std::size(words))]));
            steps << QStringLiteral("p:") + given.join(QLatin1Char(','));
        } else {
            steps << QStringLiteral("b:ok");
        }
    }
    return steps.join(QLatin1Char(' '));
}

class GridRandomWalk : public RegisterOfKindTest, public ::testing::WithParamInterface<TRegisterCase>
{
protected:
    void SetUp() override
    {
        RegisterOfKindTest::SetUp();
        if (HasFatalFailure() || !SetUpKind(GetParam().kind))
            return;
        // The program's own boxes, each running its loop until the walk answers it.
        UseProgramBoxes([this] { return m_page.data(); });
        m_watch = std::make_unique<TStrayEditorWatch>();
    }
    void TearDown() override
    {
        m_watch.reset();
        delete m_fresh.data();
        RegisterOfKindTest::TearDown();
    }

    // The grid's stored rows, one line each: the row's key and the text of every shown cell but the
    // running balance.
    static QStringList shownRows(TDealFm *Page)
    {
        QStringList rows;
        registers::TDealGrid *grid = Page->DBGrid;
        for (int r = 0; r < Page->Rows.StoredCount(); ++r) {
            QStringList cells{Page->Rows.Value(r, Page->KeyFieldName).toString()};
            for (int c = 0; c < grid->RowModel()->columnCount(); ++c) {
                const QString field = grid->RowModel()->Column(c).FieldName;
                if (grid->isColumnHidden(c) || field.startsWith(QLatin1String("Bala")))
                    continue;
                // The kind by its number: a row typed in the grid shows its menu's caption, the book
                // the kind's own name ("缴纳保费" and "保险缴费").
                if (field.compare(QLatin1String("TransType"), Qt::CaseInsensitive) == 0)
                    cells << Page->Rows.Value(r, field).toString();
                else
                    cells << grid->RowModel()->CellText(r, c);
            }
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }
    QStringList shownFields() const
    {
        QStringList fields;
        registers::TDealGrid *grid = m_page->DBGrid;
        for (int c = 0; c < grid->RowModel()->columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                fields << grid->RowModel()->Column(c).FieldName;
        return fields;
    }

    // A whole row typed in one burst from the new row's date: a category by its initials, an
    // amount and a description ("@" parts committed by an input method), each key addressed to the
    // window that had the keyboard when it was typed (the category's list while it was open, also
    // when the list has closed before the key is read). Once the keys are taken the book holds that
    // row exactly, or (refused with a word) no new row at all; a row it holds otherwise is told in
    // Faults. Pace: how the keys are read, as they come or each after or ahead of the program's work for the
    // one before (see Burst).
    void typeRowInOneBurst(TUserScript &User, const QString &Row, QStringList &Faults, TUserScript::TPace Pace)
    {
        const QString initials = Row.section(QLatin1Char('/'), 0, 0), amount = Row.section(QLatin1Char('/'), 1, 1),
                      memo = Row.section(QLatin1Char('/'), 2);
        const bool income = initials == QLatin1String("ywlq");
        const int category = initials == QLatin1String("zwwc") ? Meals : initials == QLatin1String("yfkz") ? Clothes : Windfall;
        QStringList keys{QStringLiteral("c=TransDate"), QStringLiteral("Tab")};
        for (const QChar c : initials)
            keys << QString(c);
        keys << QStringLiteral("Ret") << QStringLiteral("Tab");
        for (const QChar c : amount)
            keys << QString(c);
        keys << QStringLiteral("Tab");
        QString memoText;
        for (const QString &part : memo.split(QLatin1Char('@'))) {
            if (part.isEmpty())
                continue;
            const bool committed = memo.indexOf(QLatin1Char('@') + part) >= 0;
            memoText += part;
            if (committed)
                keys << QLatin1Char('@') + part;
            else
                for (const QChar c : part)
                    keys << QString(c);
        }
        keys << QStringLiteral("Ret");
        auto before = std::make_shared<int>(-1);
        // The row starts from the empty new row, whatever the walk left open.
        User.Script(QStringLiteral("k:Esc k:Esc k:Esc"));
        User.Do([this, before] {
            if (QApplication::activeModalWidget() || TPopupWindow::Current())
                return;
            if (m_page->Rows.State() != TDealRowState::Insert) {
                m_page->CancelClick();
                m_page->AppendClick();
            }
            m_page->DBGrid->setFocus();
            *before = bookCount();
        });
        User.Burst(keys, true, Pace);
        // The row is in the book, or said to be refused, once the grid has taken every key (a box
        // that says why is up until the walk answers it).
        User.Until([this] {
            return !m_page || QApplication::activeModalWidget()
                   || (!TPopupWindow::Current() && !m_page->DBGrid->HoldsInput() && !m_page->DBGrid->RefusalPending());
        });
        User.Do([this, before, &Faults, Row, income, category, amount, memoText] {
            if (*before < 0)
                return;
            const int now = bookCount();
            if (now == *before)
                return; // refused
            const QString typed = QStringLiteral("%1%2|%3|%4").arg(income ? QString() : QStringLiteral("-"))
                                      .arg(amount.toLongLong() * 10000).arg(memoText).arg(category);
            QStringList held;
            for (int id = lastTransId(), n = now - *before; n > 0 && id > 0; --n, --id) {
                TIncExp t;
                t.Load(id);
                held << QStringLiteral("%1|%2|%3")
                            .arg(lineAmounts(id, m_acct),
                                 value(QStringLiteral("select Description from TBTransaction where ID=%1").arg(id),
                                       QStringLiteral("Description")))
                            .arg(t.GetCategoryID());
            }
            if (held != QStringList{typed})
                Faults << QStringLiteral("typed %1 (%2), the book holds %3 in %4 new rows")
                              .arg(Row, typed, held.join(QStringLiteral(", ")))
                              .arg(now - *before);
        });
    }

    // Row N of Shape typed in one burst from the new row, as typeRowInOneBurst types a cash book's.
    // Once the keys are taken the book holds one new row or (refused with a word) none, and no line
    // of it names no account; else Faults tells.
    void typeShapedRow(TUserScript &User, const TRowShape &Shape, int N, QStringList &Faults, TUserScript::TPace Pace)
    {
        if (!Shape.keys)
            return;
        auto before = std::make_shared<int>(-1);
        User.Script(QStringLiteral("k:Esc k:Esc k:Esc"));
        User.Do([this, before] {
            if (QApplication::activeModalWidget() || TPopupWindow::Current() || QApplication::activePopupWidget())
                return;
            if (m_page->Rows.State() != TDealRowState::Insert) {
                m_page->CancelClick();
                m_page->AppendClick();
            }
            m_page->DBGrid->setFocus();
            *before = lastTransId();
        });
        User.Burst(QStringList{QStringLiteral("c=TransDate")} + Shape.keys(N), true, Pace);
        User.Until([this] {
            return !m_page || QApplication::activeModalWidget()
                   || (!TPopupWindow::Current() && !m_page->DBGrid->HoldsInput() && !m_page->DBGrid->RefusalPending());
        });
        User.Do([this, before, &Faults, Shape, N] {
            if (*before < 0)
                return;
            const QStringList added = testenv::TransactionsAfter(*conn.GetConnection(), *before);
            if (added.size() > 1 || testenv::LineOnNoAccount(*conn.GetConnection(), *before))
                Faults << QStringLiteral("typed row %1 of %2, the book holds %3")
                              .arg(N)
                              .arg(QLatin1String(Shape.name), added.join(QStringLiteral(", ")));
        });
    }

    // One walk on a freshly opened register; false (with the failures said) when a check failed.
    bool walk(int Seed)
    {
        m_page = openPage();
        m_page->activateWindow();
        QApplication::setActiveWindow(m_page);
        m_page->DBGrid->setFocus();
        pump();
        std::mt19937 random(std::uint32_t(Seed) * 7919u + std::uint32_t(GetParam().kind));
        const bool cashBook = GetParam().kind == TKind::Cash || GetParam().kind == TKind::Current || GetParam().kind == TKind::CreditCard;
        const QList<TRowShape> shapes = cashBook ? QList<TRowShape>() : RowShapesOf(GetParam().kind);
        const QString steps = randomWalk(random, shownFields(), m_page->Rows.StoredCount(), cashBook, int(shapes.size()));
        SCOPED_TRACE(QStringLiteral("seed %1, steps \"%2\"").arg(Seed).arg(steps).toStdString());
        // The rows are told to the grid as they come and go, in step with what the model counts.
        QAbstractItemModelTester tester(m_page->DBGrid->RowModel(), QAbstractItemModelTester::FailureReportingMode::Warning);
        TUserScript user(m_page->DBGrid, [this](const QString &Field) { return m_page->DBGrid->ColumnOf(Field); });
        bool ok = true;
        QStringList typedRows;
        int burstRows = 0;
        for (const QString &token : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // The rows read in turn as they come, key by key after the program's work for the key
            // before, and key by key ahead of it.
            if (token.startsWith(QLatin1String("r:")))
                typeRowInOneBurst(user, token.mid(2), typedRows, TUserScript::TPace((++burstRows + 2) % 3));
            else if (token.startsWith(QLatin1String("m:")))
                typeShapedRow(user, shapes.value(token.section(QLatin1Char(':'), 1).section(QLatin1Char('/'), 0, 0).toInt()),
                              token.section(QLatin1Char('/'), 1).toInt(), typedRows, TUserScript::TPace((++burstRows + 2) % 3));
            else
                ok = user.Script(token) && ok;
        }
        EXPECT_TRUE(ok) << "a step the harness does not know";
        // Three Esc close whatever the walk left open: a box that takes none is stuck.
        bool stuck = false;
        user.Script(QStringLiteral("k:Esc k:Esc k:Esc"));
        user.Do([&stuck] { stuck = TPopupWindow::Current() != nullptr; });
        user.Run();
        pump();
        const auto check = [&ok](bool Passed) {
            ok = ok && Passed;
            return Passed;
        };
        EXPECT_TRUE(check(!stuck)) << "a selection box took no Esc";
        EXPECT_TRUE(check(typedRows.isEmpty())) << "rows the book holds otherwise than typed:\n"
                                                << typedRows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(check(TStrayEditorWatch::warnings().isEmpty())) << TStrayEditorWatch::Text();
        TStrayEditorWatch::warnings().clear();
        EXPECT_TRUE(check(m_page->isVisible()));
        QWidget *active = QApplication::activeWindow();
        EXPECT_TRUE(check(active == m_page->window()))
            << "the register keeps the keyboard, not " << (active ? active->metaObject()->className() : "no window");
        // What is still being typed is not posted; the rest is the book's.
        if (m_page->Rows.State() != TDealRowState::Browse) {
            SetMessageBoxHook([](const QString &, const QString &, int) { return IDNO; });
            m_page->CancelClick();
            pump();
            UseProgramBoxes([this] { return m_page.data(); });
        }
        m_fresh = openPage();
        const QString shown = shownRows(m_page).join(QLatin1Char('\n')), held = shownRows(m_fresh).join(QLatin1Char('\n'));
        EXPECT_TRUE(check(shown == held)) << "the grid shows as posted:\n"
                                          << shown.toStdString() << "\nthe book holds:\n"
                                          << held.toStdString();
        delete m_fresh.data();
        delete m_page.data();
        pump();
        if (!ok)
            std::cerr << "failing walk, seed " << Seed << ": {\"Seed" << Seed << "\", \"" << steps.toStdString() << "\", ...}\n";
        return ok;
    }

    QStringList said;
    int countRows() { return bookCount(); }

private:
    QPointer<TDealFm> m_fresh;
    std::unique_ptr<TStrayEditorWatch> m_watch;
};

// The walks of one share of a register's seeds: the share's run of the seeds from the first on, each
// walk on the book as the share's walks before it left it.
class GridRandomWalkSeeds : public GridRandomWalk
{
};

TEST_P(GridRandomWalkSeeds, EverySequenceLeavesTheProgramUpAndTheBookAsShown)
{
    const int first = envNumber("LARKSPEND_GRID_WALK_SEED", 1);
    const int walks = envNumber("LARKSPEND_GRID_WALKS", 30);
    const int share = GetParam().share;
    ASSERT_GE(share, 1);
    int failures = 0;
    for (int seed = first + walks * (share - 1) / WalkShares; seed < first + walks * share / WalkShares && failures < 3; ++seed)
        failures += walk(seed) ? 0 : 1;
}

// Every register typed into in its grid, with each of its amount columns: what is typed there is
// kept to the cent, half to even (what the grid shows is what the book gets); prices and rates
// keep their own places.
struct TAmountCase
{
    TKind kind;
    const char *field;
    const char *typed;
    double kept;
};

const TAmountCase AmountCases[] = {
    {TKind::Cash, "Inc", "2.345", 2.34},           {TKind::Cash, "Exp", "0.001", 0},
    {TKind::Cash, "Exp", "2.355", 2.36},           {TKind::Cash, "Inc", "1,234.565", 1234.56},
    {TKind::Current, "Exp", "0.015", 0.02},        {TKind::CreditCard, "Exp", "247.4349", 247.43},
    {TKind::Securities, "AMT", "100.005", 100.00}, {TKind::Securities, "Commission", "5.555", 5.56},
    {TKind::Securities, "TotalFee", "0.001", 0},   {TKind::Securities, "Price", "10.0055", 10.0055},
    {TKind::Loan, "Interest", "1.005", 1.00},      {TKind::Loan, "Corpus", "2.015", 2.02},
    {TKind::Loan, "Charge", "0.004", 0},           {TKind::Exchange, "OutSum", "100.125", 100.12},
    {TKind::Exchange, "InSum", "7.777", 7.78},     {TKind::Exchange, "Price", "6.8123", 6.8123},
    {TKind::Insurance, "Inc", "10.005", 10.00},    {TKind::Insurance, "Decr", "0.015", 0.02},
};

// Every road that adds or drops a row of the grid tells the views first: a row appended, typed
// into and cancelled, one posted, a stored one deleted, and the rows read again. No handler of the
// register runs while the model is between announcing a change and finishing it, or with rows the
// views were not told of (a view that then marks the current row keeps an index the model has not).
TEST_P(GridRandomWalk, EveryRowThatComesOrGoesIsAnnouncedFirst)
{
    UseProgramBoxes({}, {});
    SetMessageBoxHook([this](const QString &Text, const QString &, int) {
        said << Text;
        return IDYES;
    });
    m_page = openPage();
    registers::TDealRowModel *model = m_page->DBGrid->RowModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    int announced = model->rowCount(), changing = 0;
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, [&] { ++changing; });
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] {
        --changing;
        announced = model->rowCount();
    });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeInserted, [&] { ++changing; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int First, int Last) {
        --changing;
        announced += Last - First + 1;
    });
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { ++changing; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int First, int Last) {
        --changing;
        announced -= Last - First + 1;
    });
    QStringList unannounced;
    QString step;
    const auto inner = m_page->Rows.StateChanged;
    m_page->Rows.StateChanged = [&] {
        if (changing != 0 || announced != model->rowCount())
            unannounced << QStringLiteral("%1: %2 rows, %3 told%4")
                               .arg(step)
                               .arg(model->rowCount())
                               .arg(announced)
                               .arg(changing ? QStringLiteral(", in the middle of a change") : QString());
        if (inner)
            inner();
    };
    const auto amountField = [this]() -> QString {
        for (const TAmountCase &c : AmountCases)
            if (c.kind == GetParam().kind)
                return QLatin1String(c.field);
        return {};
    };
    const bool cashBook = GetParam().kind == TKind::Cash || GetParam().kind == TKind::Current || GetParam().kind == TKind::CreditCard;
    step = QStringLiteral("cancel");
    m_page->CancelClick();
    step = QStringLiteral("append");
    m_page->AppendClick();
    ASSERT_EQ(m_page->Rows.State(), TDealRowState::Insert);
    step = QStringLiteral("type");
    ASSERT_TRUE(m_page->Rows.SetText(amountField(), QStringLiteral("12")));
    step = QStringLiteral("cancel a new row");
    m_page->CancelClick();
    step = QStringLiteral("append again");
    m_page->AppendClick();
    if (cashBook) {
        step = QStringLiteral("post");
        m_page->Rows.SetValue(QStringLiteral("CategoryID"), Meals);
        m_page->Rows.SetValue(QStringLiteral("TransType"), 2);
        ASSERT_TRUE(m_page->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("12")));
        EXPECT_TRUE(m_page->Rows.Post()) << said.join(QLatin1Char('|')).toStdString();
        step = QStringLiteral("append after the post");
        m_page->Rows.Append();
    }
    if (m_page->Rows.StoredCount() > 0) {
        step = QStringLiteral("delete");
        m_page->CancelClick();
        ASSERT_TRUE(m_page->Rows.MoveTo(0));
        m_page->DeleteCurrentRow();
    }
    step = QStringLiteral("read again");
    m_page->RefreshData();
    pump();
    step = QStringLiteral("append on the rows read again");
    m_page->AppendClick();
    m_page->CancelClick();
    pump();
    // Between typed rows: the toolbar's 打印 and every button of the register's own toolbar, each
    // pressed while a new row is half typed: after nothing else, after a row was posted, and after a
    // stored row was deleted. A dialog a button opens saves a row of its own and closes (the page
    // reads its rows again); any other window it opens is closed unanswered, and the find dialog
    // searches once.
    const QString pdf = folder.file(QStringLiteral("walk.pdf"));
    Printer()->setOutputFormat(QPrinter::PdfFormat);
    Printer()->setOutputFileName(pdf);
    SetPrinterListSource([] { return QStringList{QStringLiteral("Office")}; });
    SetPrintDialogHook([](QPrinter *) { return true; });
    SetFileChooser([this](const TFileChoice &) { return folder.file(QStringLiteral("walk.xlsx")); });
    const auto savedNew = TDealFm::NewTransactionHook();
    const auto savedEdit = TDealFm::EditTransactionHook();
    const auto savedAndClosed = [this](int) {
        addTrans(CashAcct, -3, day(2026, 12, 3));
        win::PostMessageToWindow(m_page, UM_DATACHANGED);
        return 1;
    };
    TDealFm::NewTransactionHook() = [savedAndClosed](int Kind, int, int, quint8) { return savedAndClosed(Kind); };
    TDealFm::EditTransactionHook() = [savedAndClosed](int Id, quint8) { return savedAndClosed(Id); };
    TOtherWindowsCloser closer;
    const auto typeHalfARow = [&] {
        m_page->CancelClick();
        m_page->AppendClick();
        if (m_page->Rows.State() == TDealRowState::Insert)
            m_page->Rows.SetText(amountField(), QStringLiteral("7"));
    };
    const auto postARow = [&] {
        if (cashBook) {
            m_page->CancelClick();
            m_page->AppendClick();
            m_page->Rows.SetValue(QStringLiteral("CategoryID"), Meals);
            m_page->Rows.SetValue(QStringLiteral("TransType"), 2);
            m_page->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("5"));
            m_page->Rows.Post();
        }
        typeHalfARow();
    };
    const auto deleteARow = [&] {
        m_page->CancelClick();
        if (m_page->Rows.StoredCount() > 1 && m_page->Rows.MoveTo(0))
            m_page->DeleteCurrentRow();
        typeHalfARow();
    };
    for (const auto &before : {std::function<void()>(typeHalfARow), std::function<void()>(postARow),
                               std::function<void()>(deleteARow)}) {
        step = QStringLiteral("print");
        before();
        m_page->Print();
        pump();
        for (QToolButton *button : m_page->ToolBar()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
            if (!button->isVisible() || button->objectName() == QLatin1String("sbHowTo"))
                continue;
            step = button->objectName() + QLatin1Char(' ') + button->text();
            before();
            if (!button->isEnabled())
                continue;
            button->click();
            // The find dialog stays over the page: it searches once and goes.
            if (QPointer<TFindDlgFM> find = FindDlgFM) {
                find->RzButtonOk()->click();
                closer.Settle();
                if (find)
                    find->close();
            }
            closer.Settle();
            pump();
        }
    }
    TDealFm::NewTransactionHook() = savedNew;
    TDealFm::EditTransactionHook() = savedEdit;
    SetFileChooser({});
    SetPrintDialogHook({});
    SetPrinterListSource({});
    m_page->Rows.StateChanged = inner;
    EXPECT_TRUE(unannounced.isEmpty()) << unannounced.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(announced, model->rowCount());
    EXPECT_TRUE(TStrayEditorWatch::warnings().isEmpty()) << TStrayEditorWatch::Text();
}

TEST_P(GridRandomWalk, TypedAmountsAreKeptToTheCent)
{
    m_page = openPage();
    int seen = 0;
    for (const TAmountCase &c : AmountCases) {
        if (c.kind != GetParam().kind)
            continue;
        ++seen;
        SCOPED_TRACE(QStringLiteral("%1 \"%2\"").arg(QLatin1String(c.field), QLatin1String(c.typed)).toStdString());
        m_page->CancelClick();
        m_page->AppendClick();
        ASSERT_EQ(m_page->Rows.State(), TDealRowState::Insert);
        const int column = m_page->DBGrid->ColumnOf(QLatin1String(c.field));
        ASSERT_GE(column, 0);
        // As the cell's editor hands its text to the row.
        ASSERT_TRUE(m_page->Rows.SetText(QLatin1String(c.field), QLatin1String(c.typed)));
        EXPECT_DOUBLE_EQ(m_page->Rows.FloatValue(QLatin1String(c.field)), c.kept);
    }
    EXPECT_GT(seen, 0) << "a register without its amount columns in the table";
}

// A typed amount below the cent is no amount: the row is refused, nothing is written; one with
// more places is written as the grid shows it.
TEST_P(GridRandomWalk, ARowIsPostedWithTheAmountItShows)
{
    if (GetParam().kind != TKind::Cash)
        return;
    UseProgramBoxes({}, {});
    SetMessageBoxHook([this](const QString &Text, const QString &, int) {
        said << Text;
        return IDOK;
    });
    m_page = openPage();
    const int before = countRows();
    for (const char *typed : {"0.001", "0.004"}) {
        m_page->CancelClick();
        m_page->AppendClick();
        m_page->Rows.SetValue(QStringLiteral("CategoryID"), Meals);
        m_page->Rows.SetValue(QStringLiteral("TransType"), 2);
        ASSERT_TRUE(m_page->Rows.SetText(QStringLiteral("Exp"), QLatin1String(typed)));
        EXPECT_FALSE(m_page->Rows.Post()) << typed;
        EXPECT_EQ(said.value(said.size() - 1), QStringLiteral("请输入收支项目和正确的收支金额！"));
        EXPECT_EQ(countRows(), before) << typed;
    }
    m_page->CancelClick();
    m_page->AppendClick();
    m_page->Rows.SetValue(QStringLiteral("CategoryID"), Meals);
    m_page->Rows.SetValue(QStringLiteral("TransType"), 2);
    ASSERT_TRUE(m_page->Rows.SetText(QStringLiteral("Exp"), QStringLiteral("12.345")));
    ASSERT_TRUE(m_page->Rows.Post()) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lineAmounts(lastTransId(), CashAcct), QStringLiteral("-123400"));
    EXPECT_EQ(m_page->DBGrid->RowModel()->CellText(m_page->Rows.CurrentRow(), m_page->DBGrid->ColumnOf(QStringLiteral("Exp"))),
              QStringLiteral("12.34"));
}

const TRegisterCase Registers[] = {
    {"Cash", TKind::Cash},     {"Current", TKind::Current}, {"CreditCard", TKind::CreditCard}, {"Securities", TKind::Securities},
    {"Loan", TKind::Loan},     {"Exchange", TKind::Exchange}, {"Insurance", TKind::Insurance},
};

INSTANTIATE_TEST_SUITE_P(Registers, GridRandomWalk, ::testing::ValuesIn(Registers),
                         [](const ::testing::TestParamInfo<TRegisterCase> &I) { return std::string(I.param.name); });

std::vector<TRegisterCase> walkShares()
{
    std::vector<TRegisterCase> shares;
    for (const TRegisterCase &r : Registers)
        for (int share = 1; share <= WalkShares; ++share)
            shares.push_back({r.name, r.kind, share});
    return shares;
}

INSTANTIATE_TEST_SUITE_P(Registers, GridRandomWalkSeeds, ::testing::ValuesIn(walkShares()),
                         [](const ::testing::TestParamInfo<TRegisterCase> &I) {
                             return std::string(I.param.name) + "_" + std::to_string(I.param.share) + "of" + std::to_string(WalkShares);
                         });

} // namespace
} // namespace grid_random_walk_test
