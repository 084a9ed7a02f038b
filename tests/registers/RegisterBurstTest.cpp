// Rows typed ahead on every register that is typed into in its grid, through every popup its cells
// open: eight rows in one burst, the keys read as they come, each after the program's work for the
// key before, or each ahead of that work (as a quick typist's or a remote desktop's keys are read
// while the program is busy). The book then holds what the same rows typed key by key, at a human
// pace, leave in it: each row with its own kind, figures and money account, nothing on no account.
#include "RegisterRows.h"
#include "UserScript.h"

#include <QApplication>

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
