// A bank's statement not read whole, imported after a whole one, in the shapes the three bank plug-ins
// write (their rows carry what a bank prints: the day, the text, the amount): a row the bank moved to
// another day between the two runs is in the book once, or, where the statement cannot tell it from a
// row of the bank on another day, both rows are named; the balance on the bank's day is the bank's and
// the box says what was done. The one online adjustment is dated the bank's day: a later row of the
// book is the user's.
#include "ExchangeFixture.h"

#include "ImportUt.h"
#include "IncExp.h"

#include "Gbk.h"

#include <QDate>

#include <cmath>
#include <optional>

namespace import_cut_statement_test {

using namespace exchangetest;

namespace {

// The three banks' results: the marker of their rows, and how they list and frame a statement. The
// industrial and commercial bank and the merchants bank list the oldest row first and frame the period
// asked for; the construction bank lists the newest first and frames the days of its rows, naming the
// period asked for when it did not read it whole. The merchants bank's credit card lists the oldest row
// first and frames the days of its rows, naming its billing cycle (a month either side of the rows
// read) when it did not read it whole.
enum class TShape { Icbc, Cmb, CmbCard, Ccb };

const char *shapeName(TShape S)
{
    return S == TShape::Icbc ? "ICBC" : S == TShape::Cmb ? "CMB" : S == TShape::CmbCard ? "CMB card" : "CCB";
}

const QString Acct = QStringLiteral("活期");
const QDate PeriodBegin(2006, 3, 1), PeriodEnd(2006, 3, 31);
// The day the bank gave its balance.
const QDate BankDay(2006, 4, 1);

// A row as the bank prints it: money in is positive.
struct TBankRow
{
    QDate day;
    QString text;
    double amount;
};

// What a run of the plug-in brings: the rows read in the bank's order, the lines of what it did not
// read, the bank's balance before the first row (a whole statement only) and on its day.
struct TRun
{
    std::vector<TBankRow> rows;
    QStringList unread;
    std::optional<double> opening;
    std::optional<double> online;
};

QString dayText(const QDate &D) { return D.toString(QStringLiteral("yyyy-MM-dd")); }
QString money(double V) { return QString::number(V, 'f', 2); }

QString rowXml(TShape Shape, const TBankRow &R)
{
    const QString fiid = Shape == TShape::Icbc ? QStringLiteral("4")
                         : Shape == TShape::Ccb ? QStringLiteral("建行网银交易数据")
                                                : QStringLiteral("2");
    const QString head = QStringLiteral("<TRANS TRANSDATE=\"%1\" DESCRIPTION=\"%2\" FIID=\"%3\" TRANSTYPE=\"%4\">")
                             .arg(dayText(R.day), R.text, fiid);
    // A transfer names the account on its side; income and expense carry their size under their category.
    if (R.text.contains(QStringLiteral("转")))
        return head.arg(4)
               + QStringLiteral("<CASHXFER OUTACCT=\"%1\" INACCT=\"%2\" CURRNAME=\"人民币\" CURRTYPE=\"0\" AMOUNT=\"%3\"/></TRANS>")
                     .arg(R.amount < 0 ? Acct : QString(), R.amount < 0 ? QString() : Acct, money(std::fabs(R.amount)));
    return head.arg(R.amount < 0 ? 2 : 1)
           + QStringLiteral("<INCEXP ACCTNAME=\"%1\" CATEGORY=\"%2\" AMOUNT=\"%3\"/></TRANS>")
                 .arg(Acct, R.amount < 0 ? QStringLiteral("其他支出") : QStringLiteral("其他收入"), money(std::fabs(R.amount)));
}

QByteArray document(TShape Shape, const TRun &Run)
{
    QString window;
    if (Shape == TShape::Ccb || Shape == TShape::CmbCard) {
        QDate first, last;
        if (!Run.rows.empty()) {
            first = last = Run.rows.front().day;
            for (const TBankRow &r : Run.rows) {
                first = qMin(first, r.day);
                last = qMax(last, r.day);
            }
            window = QStringLiteral(" BEGINDATE=\"%1\" ENDDATE=\"%2\"").arg(dayText(first), dayText(last));
        }
        if (!Run.unread.isEmpty() && Shape == TShape::Ccb)
            window += QStringLiteral(" PERIODBEGIN=\"%1\" PERIODEND=\"%2\"").arg(dayText(PeriodBegin), dayText(PeriodEnd));
        else if (!Run.unread.isEmpty() && first.isValid())
            window += QStringLiteral(" PERIODBEGIN=\"%1\" PERIODEND=\"%2\"").arg(dayText(last.addDays(-31)), dayText(first.addDays(31)));
    } else {
        window = QStringLiteral(" BEGINDATE=\"%1\" ENDDATE=\"%2\"").arg(dayText(PeriodBegin), dayText(PeriodEnd));
    }
    if (Run.opening)
        window += QStringLiteral(" BEGINBALA=\"%1\"").arg(money(*Run.opening));
    QString account = QStringLiteral("<TRANS%1/>").arg(window);
    if (Run.online)
        account += QStringLiteral("<ACCTSTAT LASTDOWNDATE=\"%1\" ONLINEBALA=\"%2\"/>").arg(dayText(BankDay), money(*Run.online));
    for (const QString &line : Run.unread)
        account += QStringLiteral("<UNREAD TEXT=\"%1\"/>").arg(line);
    const int bank = Shape == TShape::Icbc ? 4 : Shape == TShape::Ccb ? 1 : 2;
    account += QStringLiteral("<ACCTDETAIL INSTITUTION=\"0\" BANK=\"%1\" ISONLINE=\"true\"/>").arg(bank);
    QString rows;
    for (const TBankRow &r : Run.rows)
        rows += rowXml(Shape, r);
    const QString body =
        QStringLiteral("<CURRENCYS><CURRENCY CNNAME=\"人民币\" CASHORBILL=\"0\" ENABBR=\"RMB\" RMBPRICE=\"1\"/></CURRENCYS>"
                       "<CATEGORYLIST><CATEGORY NAME=\"其他支出\" CTYPE=\"2\"/><CATEGORY NAME=\"其他收入\" CTYPE=\"1\"/></CATEGORYLIST>"
                       "<ACCTLIST><ACCOUNT NAME=\"%1\" TYPE=\"2\" CURRNAME=\"人民币\" CURRTYPE=\"0\">%2</ACCOUNT></ACCTLIST>"
                       "<TRANSLIST>%3</TRANSLIST>")
            .arg(Acct, account, rows);
    return gbk::encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<INOUTDATA VERSION=\"1.1\" "
                                      "KEEPACCTONLINEBALA=\"0\" ADDTRANSTYPE=\"3\" DELTRANSDATETYPE=\"1\">%1</INOUTDATA>")
                           .arg(body));
}

// The row that moves, and where: 跨行转账 (the merchants bank: 退款) from the 21st to the 8th, or from the
// 3rd to the 21st.
enum class TMove { Earlier, Later };
// How the run falls short after the moved row's new day: the statement's last row (in the bank's order)
// is printed on no day, or the page that holds it does not come.
enum class TCut { UnreadableRow, PageNotReturned };

// Whether the bank changed the moved row's text too (跨行转账 to 跨行转出, 退款 to 退货退款).
enum class TText { Kept, Changed };

bool ofMerchants(TShape S) { return S == TShape::Cmb || S == TShape::CmbCard; }

TBankRow movedRow(TShape Shape, TMove Move, bool After, TText Text = TText::Kept)
{
    const bool changed = After && Text == TText::Changed;
    const QString text = ofMerchants(Shape) ? (changed ? QStringLiteral("退货退款") : QStringLiteral("退款"))
                                            : (changed ? QStringLiteral("跨行转出") : QStringLiteral("跨行转账"));
    const double amount = ofMerchants(Shape) ? 88 : -12345.67;
    const QDate from = Move == TMove::Earlier ? QDate(2006, 3, 21) : QDate(2006, 3, 3);
    const QDate to = Move == TMove::Earlier ? QDate(2006, 3, 8) : QDate(2006, 3, 21);
    return {After ? to : from, text, amount};
}

// The bank's statement of March before or after the move, oldest row first.
std::vector<TBankRow> statement(TShape Shape, TMove Move, bool After, TText Text = TText::Kept)
{
    std::vector<TBankRow> rows = {{QDate(2006, 3, 2), QStringLiteral("工资"), 5000},
                                  {QDate(2006, 3, 5), QStringLiteral("超市"), -200},
                                  {QDate(2006, 3, 12), QStringLiteral("水电费"), -150},
                                  {QDate(2006, 3, 26), QStringLiteral("消费"), -60},
                                  movedRow(Shape, Move, After, Text)};
    std::stable_sort(rows.begin(), rows.end(), [](const TBankRow &A, const TBankRow &B) { return A.day < B.day; });
    return rows;
}

// The rows in the order the bank lists them.
std::vector<TBankRow> listed(TShape Shape, std::vector<TBankRow> Rows)
{
    if (Shape == TShape::Ccb)
        std::reverse(Rows.begin(), Rows.end());
    return Rows;
}

constexpr double Opening = 20000;
// What the bank's balance holds beyond its statement (interest it has not listed yet): the whole run
// brings it in with the online adjustment.
constexpr double Unlisted = 15;

double sum(const std::vector<TBankRow> &Rows)
{
    double total = 0;
    for (const TBankRow &r : Rows)
        total += r.amount;
    return total;
}

// The whole statement of a run.
TRun whole(TShape Shape, const std::vector<TBankRow> &Rows)
{
    return {listed(Shape, Rows), {}, Opening, Opening + sum(Rows) + Unlisted};
}

// A run that falls short (Cut) before the last row the bank lists (or the last Beyond rows, which the
// page not returned holds), its balance Online.
TRun cutRun(TShape Shape, const std::vector<TBankRow> &Rows, TCut Cut, std::optional<double> Online, int Beyond = 1)
{
    TRun run;
    run.rows = listed(Shape, Rows);
    const TBankRow last = run.rows.back();
    run.rows.resize(run.rows.size() - size_t(Beyond));
    run.online = Online;
    if (Cut == TCut::UnreadableRow) {
        run.unread << QStringLiteral("账户“%1”有1条交易没有导入：").arg(Acct)
                   << QStringLiteral("    2006-13-%1 %2：日期不正确").arg(last.day.day()).arg(last.text);
    } else {
        // The days the walk may lack rows of: after the last day read, or before the first when the
        // bank lists the newest first.
        const bool newestFirst = Shape == TShape::Ccb;
        const QDate edge = run.rows.back().day;
        run.unread << QStringLiteral("账户“%1”：交易明细没有下载完整（网银没有返回第2页），%2至%3的交易没有下载完整。")
                          .arg(Acct, dayText(newestFirst ? PeriodBegin : edge), dayText(newestFirst ? edge : PeriodEnd));
    }
    return run;
}

class ImportCutStatementTest : public ExchangeTest
{
protected:
    int import(TShape Shape, const TRun &Run)
    {
        TImport importer;
        importer.SelectAllKinds();
        importer.PluginResult = true;
        return importer.ImportXml(document(Shape, Run), nullptr);
    }
    int acct() { return value(QStringLiteral("select ID from TBStdAcct where Name = '%1'").arg(Acct), QStringLiteral("ID")).toInt(); }
    // The account's rows (adjustments left out) as day|text|amount, by day.
    QString rows()
    {
        return testenv::rowsText(*conn.GetConnection(),
                                 QStringLiteral("select date(t.TDate + 2415018.5), t.Description, printf('%.2f', sum(s.Amount)) "
                                                "from TBTransaction t join TBStatement s on s.TransID = t.ID "
                                                "where s.AcctID = %1 and coalesce(t.FIID, '') not like '%%BalaAdjust' group by t.ID "
                                                "order by t.TDate, t.Description")
                                     .arg(acct()));
    }
    // The rows of the bank's statement, each once and on its day.
    static QString rowsOf(std::vector<TBankRow> Rows)
    {
        std::stable_sort(Rows.begin(), Rows.end(), [](const TBankRow &A, const TBankRow &B) {
            return A.day < B.day || (A.day == B.day && A.text < B.text);
        });
        QString out;
        for (const TBankRow &r : Rows)
            out += QStringLiteral("%1|%2|%3\n").arg(dayText(r.day), r.text, money(r.amount));
        return out;
    }
    double balanceOn(const QDate &Day)
    {
        const double balance = value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = %1 and TransDate < %2")
                                         .arg(acct())
                                         .arg(jetdate::fromDate(Day.addDays(1))),
                                     QStringLiteral("B"))
                                   .toDouble();
        return std::round(balance * 100) / 100;
    }
    int adjustments(const char *Marker)
    {
        return testenv::TemplateBookTest::count(
            QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = '%2'").arg(acct()).arg(QLatin1String(Marker)));
    }
    QString said()
    {
        QStringList texts;
        for (const Box &b : boxes)
            texts << b.text;
        return texts.join(QStringLiteral("\n--\n"));
    }
    static QString grouped(double V) { return QLocale(QLocale::English).toString(V, 'f', 2); }
    static QString adjusted(double Bank, double Carried)
    {
        return QStringLiteral("账户“%1”的余额已按网银余额%2元调整：没有导入的交易由%3的一笔“联网余额调整”补足，金额为%4%5元。")
            .arg(Acct, grouped(Bank), dayText(BankDay), Carried > 0 ? QStringLiteral("+") : QString(), grouped(Carried));
    }
    static QString rowText(const TBankRow &R)
    {
        return QStringLiteral("%1的“%2”%3%4元").arg(dayText(R.day), R.text, R.amount > 0 ? QStringLiteral("+") : QString(), grouped(R.amount));
    }
    // The whole run of the statement before the move, on a book without the account.
    void wholeRun(TShape Shape, TMove Move)
    {
        const std::vector<TBankRow> before = statement(Shape, Move, false);
        ASSERT_EQ(import(Shape, whole(Shape, before)), 0) << logText().toStdString();
        ASSERT_EQ(rows(), rowsOf(before));
        ASSERT_NEAR(balanceOn(BankDay), Opening + sum(before) + Unlisted, 0.005);
        ASSERT_TRUE(boxes.empty()) << said().toStdString();
    }
    void beginCase() { native(QStringLiteral("SAVEPOINT onecase")); }
    void endCase()
    {
        native(QStringLiteral("ROLLBACK TO onecase"));
        native(QStringLiteral("RELEASE onecase"));
        boxes.clear();
    }
};

// Each bank's shape, the row moved earlier or later, the run cut by an unreadable row or by a page not
// returned after the row's new day: every row of the bank is in the book once, the balance on the
// bank's day is the bank's through the one adjustment, which carries what it carried before, and the
// box says what was not read and, where the book held the moved row on its old day that the run did
// not reach, that only the new one stays. Where the bank changed the row's text as well, nothing tells
// the two rows for the same: both stay, the box names them, and the adjustment, which then cancels the
// kept one, is said to be either what was not read or a row held twice.
TEST_F(ImportCutStatementTest, ARowTheBankMovedIsInTheBookOnce)
{
    for (const TShape shape : {TShape::Icbc, TShape::Cmb, TShape::CmbCard, TShape::Ccb})
        for (const TMove move : {TMove::Earlier, TMove::Later})
            for (const TCut cut : {TCut::UnreadableRow, TCut::PageNotReturned})
                for (const TText text : {TText::Kept, TText::Changed}) {
                    SCOPED_TRACE(std::string(shapeName(shape)) + (move == TMove::Earlier ? " earlier" : " later")
                                 + (cut == TCut::UnreadableRow ? " unreadable row" : " page not returned")
                                 + (text == TText::Changed ? " text changed" : ""));
                    beginCase();
                    wholeRun(shape, move);
                    const std::vector<TBankRow> after = statement(shape, move, true, text);
                    const double bank = Opening + sum(after) + Unlisted;
                    const TRun run = cutRun(shape, after, cut, bank);
                    ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
                    // The moved row's old day lies beyond the days read where the bank lists the oldest row
                    // first and it moved earlier, or lists the newest first and it moved later.
                    const bool kept = (shape == TShape::Ccb) == (move == TMove::Later);
                    const TBankRow oldRow = movedRow(shape, move, false), newRow = movedRow(shape, move, true, text);
                    std::vector<TBankRow> held = after;
                    if (kept && text == TText::Changed)
                        held.push_back(oldRow);
                    EXPECT_EQ(rows(), rowsOf(held));
                    EXPECT_NEAR(balanceOn(BankDay), bank, 0.005);
                    EXPECT_EQ(adjustments("OnlineBalaAdjust"), 1);
                    QStringList expected = run.unread;
                    if (kept && text == TText::Kept)
                        expected << QStringLiteral("账户“%1”：%2已被银行改记在%3，账簿中只保留%3的这一笔。")
                                        .arg(Acct, rowText(oldRow), dayText(newRow.day));
                    if (kept && text == TText::Changed) {
                        const double carried = Unlisted - oldRow.amount;
                        expected << QStringLiteral("账户“%1”：本次读到的%2与账簿中%3金额和收支方向相同，可能是银行改了日期和摘要的"
                                                   "同一笔交易，都留在了账簿中，请核对。")
                                        .arg(Acct, rowText(newRow), rowText(oldRow))
                                 << QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为%4%5元；"
                                                   "差额可能是没有导入的交易，也可能是上面所列相同的交易重复记下了，请核对。")
                                        .arg(Acct, grouped(bank), dayText(BankDay), carried > 0 ? QStringLiteral("+") : QString(),
                                             grouped(carried));
                    } else {
                        expected << adjusted(bank, Unlisted);
                    }
                    EXPECT_EQ(said(), expected.join(QLatin1Char('\n')));
                    endCase();
                }
}

// Where the bank's balance cannot tell whether the kept row is the moved one (no balance came, or the
// days not read lack more than that row), both rows stay and the box names them; the adjustment that
// brings the bank's balance is not said to carry only rows not imported. A new row of the bank alike a
// kept one, which the balance shows to be a row of its own, stays beside it unnamed.
TEST_F(ImportCutStatementTest, WhereTheBalanceCannotTellBothRowsAreNamed)
{
    const TShape shape = TShape::Icbc;
    const std::vector<TBankRow> after = statement(shape, TMove::Earlier, true);
    const TBankRow oldRow = movedRow(shape, TMove::Earlier, false), newRow = movedRow(shape, TMove::Earlier, true);
    const double bank = Opening + sum(after) + Unlisted;
    const QString named = QStringLiteral("账户“%1”：本次读到的%2与账簿中%3的一笔金额、收支方向和摘要都相同，"
                                         "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。")
                              .arg(Acct, rowText(newRow), dayText(oldRow.day));
    std::vector<TBankRow> twice = after;
    twice.push_back(oldRow);

    {
        SCOPED_TRACE("no balance of the bank");
        beginCase();
        wholeRun(shape, TMove::Earlier);
        TRun run = cutRun(shape, after, TCut::PageNotReturned, std::nullopt);
        run.unread << QStringLiteral("账户“%1”：联网余额无法识别。").arg(Acct);
        ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
        EXPECT_EQ(rows(), rowsOf(twice));
        QStringList expected = run.unread;
        expected << named << QStringLiteral("账户“%1”的余额没有调整，请核对该账户的余额。").arg(Acct);
        EXPECT_EQ(said(), expected.join(QLatin1Char('\n')));
        endCase();
    }
    {
        SCOPED_TRACE("a row not read besides");
        beginCase();
        wholeRun(shape, TMove::Earlier);
        // The bank also booked 30.00 on the 28th, on the page that did not come.
        std::vector<TBankRow> more = after;
        more.push_back({QDate(2006, 3, 28), QStringLiteral("短信费"), -30});
        const TRun run = cutRun(shape, more, TCut::PageNotReturned, bank - 30, 2);
        ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
        EXPECT_EQ(rows(), rowsOf(twice));
        EXPECT_NEAR(balanceOn(BankDay), bank - 30, 0.005);
        const double carried = Unlisted - 30 - oldRow.amount;
        QStringList expected = run.unread;
        expected << named
                 << QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为+%4元；"
                                   "差额可能是没有导入的交易，也可能是上面所列相同的交易重复记下了，请核对。")
                        .arg(Acct, grouped(bank - 30), dayText(BankDay), grouped(carried));
        EXPECT_EQ(said(), expected.join(QLatin1Char('\n')));
        endCase();
    }
    {
        SCOPED_TRACE("two kept rows alike the moved one");
        beginCase();
        // The bank's whole statement had a second 跨行转账 of the same amount on the 28th.
        std::vector<TBankRow> before = statement(shape, TMove::Earlier, false);
        const TBankRow second{QDate(2006, 3, 28), oldRow.text, oldRow.amount};
        before.push_back(second);
        ASSERT_EQ(import(shape, whole(shape, before)), 0) << logText().toStdString();
        std::vector<TBankRow> more = after;
        more.push_back(second);
        const double balance = Opening + sum(more) + Unlisted;
        const TRun run = cutRun(shape, more, TCut::PageNotReturned, balance, 2);
        ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
        std::vector<TBankRow> kept = more;
        kept.push_back(oldRow);
        EXPECT_EQ(rows(), rowsOf(kept));
        EXPECT_NEAR(balanceOn(BankDay), balance, 0.005);
        QStringList expected = run.unread;
        expected << QStringLiteral("账户“%1”：本次读到的%2与账簿中2006-03-21或2006-03-28的一笔金额、收支方向和摘要都相同，"
                                   "无法确定是不是银行改了日期的同一笔交易，都留在了账簿中，请核对。")
                        .arg(Acct, rowText(newRow))
                 << QStringLiteral("账户“%1”的余额已按网银余额%2元调整：%3的一笔“联网余额调整”补足差额，金额为+%4元；"
                                   "差额可能是没有导入的交易，也可能是上面所列相同的交易重复记下了，请核对。")
                        .arg(Acct, grouped(balance), dayText(BankDay), grouped(Unlisted - oldRow.amount));
        EXPECT_EQ(said(), expected.join(QLatin1Char('\n')));
        endCase();
    }
    {
        SCOPED_TRACE("a new row of the bank alike a kept one");
        beginCase();
        wholeRun(shape, TMove::Later);
        // Nothing moved; the bank booked another 消费 of 60.00 on the 9th, which the run read, and the 26th's
        // is on the page that did not come.
        std::vector<TBankRow> more = statement(shape, TMove::Later, false);
        more.push_back({QDate(2006, 3, 9), QStringLiteral("消费"), -60});
        std::stable_sort(more.begin(), more.end(), [](const TBankRow &A, const TBankRow &B) { return A.day < B.day; });
        const TRun run = cutRun(shape, more, TCut::PageNotReturned, Opening + sum(more) + Unlisted);
        ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
        EXPECT_EQ(rows(), rowsOf(more));
        EXPECT_EQ(said(), (run.unread + QStringList{adjusted(Opening + sum(more) + Unlisted, Unlisted)}).join(QLatin1Char('\n')));
        endCase();
    }
}

// A statement not read whole of an account the book has no balance of before the statement: the one
// adjustment carries that balance as well as the rows not read, and the box says both.
TEST_F(ImportCutStatementTest, OnAFreshAccountTheAdjustmentCarriesTheBalanceBeforeTheStatementToo)
{
    const std::vector<TBankRow> rows = {{QDate(2006, 3, 2), QStringLiteral("超市"), -500},
                                        {QDate(2006, 3, 20), QStringLiteral("工资"), 8500}};
    const double bank = 10000 + sum(rows);
    const TRun run = cutRun(TShape::Icbc, rows, TCut::PageNotReturned, bank);
    ASSERT_EQ(import(TShape::Icbc, run), 0) << logText().toStdString();
    EXPECT_NEAR(balanceOn(BankDay), bank, 0.005);
    EXPECT_EQ(said(), (run.unread + QStringList{QStringLiteral("账户“%1”的余额已按网银余额%2元调整：2006-03-01之前的余额和没有导入的交易由"
                                                               "%3的一笔“联网余额调整”补足，金额为+18,500.00元。")
                                                    .arg(Acct, grouped(bank), dayText(BankDay))})
                          .join(QLatin1Char('\n')));
}

// A row the user entered after the bank's day (a planned payment) stays the user's: the adjustment to
// the bank's balance is dated the bank's day and leaves it alone, in every bank's shape. A whole
// statement that differs from the book's (the bank booked another row since) makes no closing
// adjustment at its end to bring back the book's old balance for the online one to undo: the one
// adjustment is on the bank's day, the statement's opening balance stands on its first day.
TEST_F(ImportCutStatementTest, TheAdjustmentIsDatedTheBanksDayBeforeALaterRowOfTheBook)
{
    for (const TShape shape : {TShape::Icbc, TShape::Cmb, TShape::CmbCard, TShape::Ccb})
        for (const bool added : {false, true}) {
            SCOPED_TRACE(std::string(shapeName(shape)) + (added ? " a row added by the bank" : ""));
            beginCase();
            wholeRun(shape, TMove::Earlier);
            TIncExp planned;
            planned.SetAcctID(acct());
            planned.SetCategory(Meals);
            planned.SetSum(Currency::fromUnits(100));
            planned.TDate = jetdate::fromDate(BankDay.addDays(3));
            ASSERT_TRUE(planned.Save());
            // The next whole run: its balance still holds what its statement does not list.
            std::vector<TBankRow> rows = statement(shape, TMove::Earlier, false);
            if (added)
                rows.push_back({QDate(2006, 3, 28), QStringLiteral("短信费"), -30});
            const TRun run = whole(shape, rows);
            ASSERT_EQ(import(shape, run), 0) << logText().toStdString();
            EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBStatement s join TBTransaction t on t.ID = s.TransID where "
                                                                      "s.AcctID = %1 and t.FIID = 'OnlineBalaAdjust' and s.TransDate = %2 "
                                                                      "and s.Amount = 15")
                                                           .arg(acct())
                                                           .arg(jetdate::fromDate(BankDay))),
                      1);
            EXPECT_EQ(adjustments("OnlineBalaAdjust"), 1);
            // The opening balance's, on the statement's first day, alone.
            const QDate first = (shape == TShape::Ccb || shape == TShape::CmbCard) ? QDate(2006, 3, 2) : PeriodBegin;
            EXPECT_EQ(adjustments("BalaAdjust"), 1);
            EXPECT_EQ(testenv::TemplateBookTest::count(QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and "
                                                                      "FIID = 'BalaAdjust' and TDate = %2")
                                                           .arg(acct())
                                                           .arg(jetdate::fromDate(first))),
                      1);
            EXPECT_NEAR(balanceOn(BankDay), *run.online, 0.005);
            EXPECT_NEAR(balanceOn(BankDay.addDays(3)), *run.online - 100, 0.005);
            endCase();
        }
}

} // namespace
} // namespace import_cut_statement_test
