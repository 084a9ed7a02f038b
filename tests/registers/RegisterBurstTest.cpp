// Rows typed ahead on every register that is typed into in its grid, through every popup its cells
// open (and keys typed ahead of a question that 删除 asks): eight rows in one burst, the keys read as they come, each after the program's work for the
// key before, or each ahead of that work (as a quick typist's or a remote desktop's keys are read
// while the program is busy). The book then holds what the same rows typed key by key, at a human
// pace, leave in it: each row with its own kind, figures and money account, nothing on no account.
#include "RegisterRows.h"
#include "EarlyInput.h"
#include "EventWait.h"
#include "UserScript.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTimer>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>


namespace register_burst_test {

using namespace registertest;

namespace {

// A register and one way of typing its rows (RowShapesOf).
struct TBurstCase
{
    std::string name;
    TKind kind;
    int shape;
};

void PrintTo(const TBurstCase &C, std::ostream *Os) { *Os << C.name; }

std::vector<TBurstCase> burstCases()
{
    const std::pair<const char *, TKind> registers[] = {{"Cash", TKind::Cash},
                                                        {"Loan", TKind::Loan},
                                                        {"Securities", TKind::Securities},
                                                        {"Exchange", TKind::Exchange},
                                                        {"Insurance", TKind::Insurance}};
    std::vector<TBurstCase> cases;
    for (const auto &[name, kind] : registers) {
        const QList<TRowShape> shapes = RowShapesOf(kind);
        for (int s = 0; s < shapes.size(); ++s)
            cases.push_back({std::string(name) + "_" + shapes.at(s).name, kind, s});
    }
    return cases;
}

class RegisterBursts : public RegisterOfKindTest, public ::testing::WithParamInterface<TBurstCase>
{
protected:
    void SetUp() override
    {
        RegisterOfKindTest::SetUp();
        if (HasFatalFailure() || !SetUpKind(kind()))
            return;
        UseProgramBoxes([this] { return m_page.data(); }, [this](const QString &Text) { said << Text; });
    }
    TKind kind() const { return GetParam().kind; }

    // Types Rows rows of Shape on a freshly opened register in one token of the user script (Pace
    // 'k': key by key, each once the program has taken the one before); the book's transactions typed.
    QStringList type(const TRowShape &Shape, int Rows, char Pace)
    {
        delete m_page.data();
        openFocused();
        const int since = lastTransId();
        QStringList keys;
        for (int n = 1; n <= Rows; ++n)
            keys << Shape.keys(n);
        TUserScript user(m_page->DBGrid, [this](const QString &Field) { return m_page->DBGrid->ColumnOf(Field); });
        if (Pace == 'k') {
            QStringList steps;
            for (const QString &k : keys)
                steps << (k.size() > 1 ? QStringLiteral("k:") + k : QStringLiteral("t:") + k);
            EXPECT_TRUE(user.Script(steps.join(QLatin1Char(' '))));
        } else {
            EXPECT_TRUE(user.Script(QString(QLatin1Char(Pace)) + QLatin1Char(':') + keys.join(QLatin1Char(','))));
        }
        EXPECT_TRUE(user.Run(60000)) << "a box was left open";
        pump();
        EXPECT_FALSE(testenv::LineOnNoAccount(*conn.GetConnection(), since)) << "a line on no account";
        return testenv::TransactionsAfter(*conn.GetConnection(), since);
    }

    QStringList said;
};

// Eight rows in one burst: read as they come ("p"), each after the program's work for the key
// before ("s"), each ahead of it ("w"). Every row is in the book as when typed key by key.
TEST_P(RegisterBursts, EveryRowIsStoredAsTyped)
{
    const TRowShape rows = RowShapesOf(kind()).at(GetParam().shape);
    constexpr int Rows = 8;
    const QStringList typed = type(rows, Rows, 'k');
    ASSERT_EQ(typed.size(), Rows) << said.join(QLatin1Char('|')).toStdString() << "\n" << typed.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
    for (const char pace : {'p', 's', 'w'}) {
        SCOPED_TRACE(std::string("pace ") + pace);
        const QStringList burst = type(rows, Rows, pace);
        EXPECT_EQ(burst.join(QLatin1Char('\n')), typed.join(QLatin1Char('\n')));
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        said.clear();
        EXPECT_EQ(QApplication::activeWindow(), m_page->window()) << "the register keeps the keyboard";
    }
}

INSTANTIATE_TEST_SUITE_P(Registers, RegisterBursts, ::testing::ValuesIn(burstCases()),
                         [](const ::testing::TestParamInfo<TBurstCase> &I) { return I.param.name; });

} // namespace
} // namespace register_burst_test

namespace register_burst_test {
namespace {

class QuestionTypedAhead : public RegisterOfKindTest
{
};

// A key as the window system stamped it at Stamp, read now: where the keyboard is (a box that came
// up meanwhile).
void keyStampedAt(QWindow *To, char Key, quint64 Stamp)
{
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, QTest::asciiToKey(Key), Qt::NoModifier, QString(QLatin1Char(Key)));
        key.setTimestamp(Stamp);
        QSpontaneKeyEvent::setSpontaneous(&key);
        qApp->notify(To, &key);
    }
}

// "pfyh" typed right after 删除: read once its question is up, stamped before it came up or right
// after (the window system stamps keys typed ahead a little after the box was shown), the question
// takes none of them, so its "y" is no 是 and the row stays; a "y" typed once the question could be
// read answers it.
TEST_F(QuestionTypedAhead, KeysTypedBeforeTheQuestionDoNotAnswerIt)
{
    ASSERT_TRUE(SetUpKind(TKind::Cash));
    Settings->SetDelConf(true);
    UseProgramBoxes([this] { return m_page.data(); });
    enum TWhen { Before, RightAfter, OnceRead };
    const std::pair<TWhen, const char *> cases[] = {{Before, "pfyh typed before it was up"},
                                                    {RightAfter, "pfyh typed right after it came up"},
                                                    {OnceRead, "y typed once it could be read"}};
    for (const auto &[when, name] : cases) {
        SCOPED_TRACE(name);
        delete m_page.data();
        openFocused();
        const int before = bookCount();
        m_page->CancelClick();
        ASSERT_TRUE(m_page->Rows.MoveTo(0));
        m_page->DBGrid->ShowCurrentRow();
        QTest::keyClick(m_page->window()->windowHandle(), Qt::Key_Shift); // the clock of the keys
        // Typed a few milliseconds before the question came up.
        const quint64 typed = TEarlyInput::InputClockNow() - 3;
        bool stillAsking = false;
        QTimer::singleShot(0, m_page, [&, when = when] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (when == Before) {
                for (const char c : {'p', 'f', 'y', 'h'})
                    keyStampedAt(box->windowHandle(), c, typed);
            } else {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
                if (when == OnceRead) {
                    testwait::pump(TEarlyInput::QuestionReadingMs + 50);
                    QTest::keyClick(box->windowHandle(), 'y');
                } else {
                    for (const char c : {'p', 'f', 'y', 'h'})
                        QTest::keyClick(box->windowHandle(), c);
                }
            }
            // The box presses 是 at once when it takes a key for it.
            stillAsking = !box->button(QMessageBox::Yes)->isDown() && box->isVisible();
            if (stillAsking)
                box->button(QMessageBox::No)->click();
        });
        m_page->sbDelete->click();
        pump();
        EXPECT_EQ(stillAsking, when != OnceRead);
        EXPECT_EQ(bookCount(), when == OnceRead ? before - 1 : before);
    }
}

} // namespace
} // namespace register_burst_test

namespace register_burst_test {
namespace {

class MenuChoiceTypedAhead : public RegisterOfKindTest
{
protected:
    // Keys as the window system hands them, one after another, before the program's queued work runs.
    void typeNow(const QStringList &Keys)
    {
        for (const QString &k : Keys) {
            const bool named = k.size() > 1;
            const Qt::Key key = k == QLatin1String("Tab") ? Qt::Key_Tab
                                : k == QLatin1String("Ret") ? Qt::Key_Return
                                                            : Qt::Key(k.at(0).toUpper().unicode());
            const QString text = named ? QString() : k;
            qt_handleKeyEvent(m_page->window()->windowHandle(), QEvent::KeyPress, key, Qt::NoModifier, text);
            qt_handleKeyEvent(m_page->window()->windowHandle(), QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
    }
    // The book's transactions after Since, read once the row typed is in and nothing waits.
    QStringList storedAfter(int Since, int Rows)
    {
        EXPECT_TRUE(testwait::waitFor([&] {
            return !TEarlyInput::Waiting() && !TEarlyInput::OpenPopup()
                   && testenv::TransactionsAfter(*conn.GetConnection(), Since).size() >= Rows;
        }, 15000));
        pump();
        return testenv::TransactionsAfter(*conn.GetConnection(), Since);
    }
};

// A refund (保费返还) whose kind was chosen from the menu by a key that waited: that key, given to
// the menu, closes it; a key typed later that is the same digit ("1" of 21.5) is no key that closed
// the menu and waits its turn behind the keys typed before it. The row is the one typed key by key.
TEST_F(MenuChoiceTypedAhead, ALaterSameDigitWaitsBehindTheKeysBeforeIt)
{
    ASSERT_TRUE(SetUpKind(TKind::Insurance));
    const QString row = QStringLiteral("Tab f 1 Tab Tab 21.5 Tab gzk Ret Ret");
    openFocused();
    int since = lastTransId();
    typeNow(keysOf(row));
    const QStringList typed = storedAfter(since, 1);
    ASSERT_EQ(typed.size(), 1);

    delete m_page.data();
    openFocused();
    since = lastTransId();
    QMenu *menu = m_page->pmCellAction;
    typeNow(keysOf(QStringLiteral("Tab f")));
    ASSERT_TRUE(testwait::waitFor([menu] { return menu->isVisible(); }));
    // Typed while the program is busy: the menu's choice and the keys after it wait.
    const int busy = 0;
    TEarlyInput::Begin(&busy);
    typeNow(keysOf(QStringLiteral("1 Tab Tab 2")));
    // The rest is typed once the waiting "1" has closed the menu, ahead of what its choice left to do.
    QObject::connect(menu, &QMenu::aboutToHide, m_page, [this] {
        QMetaObject::invokeMethod(m_page, [this] { typeNow(keysOf(QStringLiteral("1.5 Tab gzk Ret Ret"))); }, Qt::QueuedConnection);
    }, Qt::SingleShotConnection);
    TEarlyInput::End(&busy);
    EXPECT_EQ(storedAfter(since, 1), typed);
}

} // namespace
} // namespace register_burst_test
