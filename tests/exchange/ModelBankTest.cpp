// A model bank run against the import through many runs, its results written as each bank's plug-in
// writes them (the result builder, what was left out and what the statement covers): the industrial
// and commercial bank and the merchants bank's debit card frame the days asked and list the oldest row
// first, the merchants bank's card frames the days of its rows within one bill's cycle, the
// construction bank frames the days of its rows, lists the newest first and lists a row it booked late
// before the days asked. Between runs the bank adds, re-dates (inside the days asked, across the first
// day, to tomorrow and back), renames, twins and removes rows; a run reads whole, stops at a page or
// cannot read a row. After every run: every bank row in the book is one the bank held, none is there
// twice unless the run's box names it, the user's own rows stay as they were, the balance on the bank's
// day is the bank's, and after a whole run the book's rows of the days asked are the bank's.
//
// Seeds: a fixed set; LARKSPEND_MODEL_BANK_RUNS=N adds N more sequences per bank.
#include "ExchangeFixture.h"

#include "ImportUt.h"
#include "IncExp.h"
#include "ResultXmlUnt.h"
#include "StatementCheck.h"

#include "Gbk.h"
#include "MoneyText.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

namespace model_bank_test {

using namespace exchangetest;

namespace {

enum class TShape { Icbc, Cmb, CmbCard, Ccb };

struct TShapeInfo
{
    const char *name;
    int askedBegin, askedEnd; // days from today
    bool newestFirst;         // lists the newest row first
    bool windowOfRows;        // BEGINDATE and ENDDATE are the days of its rows
    bool listsLate;           // lists a row it booked late on the days before the days asked
    QString fiid;
    int bank;
    int acctType;
};

TShapeInfo info(TShape S)
{
    switch (S) {
    case TShape::Icbc:
        return {"ICBC", -20, 0, false, false, false, QStringLiteral("4"), 4, 2};
    case TShape::Cmb:
        return {"CMB debit", -20, 0, false, false, false, QStringLiteral("2"), 2, 2};
    case TShape::CmbCard:
        return {"CMB card", -27, -5, false, true, false, QStringLiteral("2"), 2, 3};
    case TShape::Ccb:
        break;
    }
    return {"CCB", -20, 0, true, true, true, QStringLiteral("建行网银交易数据"), 1, 2};
}

const QString Acct = QStringLiteral("活期");

struct TBankRow
{
    int id;
    int day; // from today
    QString text;
    qint64 cents; // money in positive
};
using TKey = std::tuple<int, QString, qint64>;
TKey keyOf(const TBankRow &R) { return {R.day, R.text, R.cents}; }

const QStringList Texts = {QStringLiteral("手机话费"), QStringLiteral("餐饮"), QStringLiteral("超市"), QStringLiteral("退款"),
                           QStringLiteral("工资")};
const qint64 Amounts[] = {-15630, -8800, -6000, 6600, 1200000};

enum class TRunKind { Whole, CutPage, BadRow };

struct TBank
{
    TShape shape;
    TShapeInfo shapeInfo;
    qint64 opening = 5000000;
    std::vector<TBankRow> rows;
    std::map<int, std::set<TKey>> versions; // every form a row of the bank ever had
    int nextId = 1;

    int firstDay() const { return shapeInfo.askedBegin; }
    // The last day the bank books on: tomorrow when the days asked reach today.
    int lastDay() const { return shapeInfo.askedEnd >= 0 ? 1 : shapeInfo.askedEnd; }
    void note(const TBankRow &R) { versions[R.id].insert(keyOf(R)); }
    qint64 balance() const
    {
        qint64 b = opening;
        for (const TBankRow &r : rows)
            b += r.cents;
        return b;
    }
    // The rows of its statement, in its order.
    std::vector<TBankRow> listed() const
    {
        std::vector<TBankRow> out;
        for (const TBankRow &r : rows)
            if ((r.day >= firstDay() || (shapeInfo.listsLate && r.day >= firstDay() - 2)) && r.day <= lastDay())
                out.push_back(r);
        std::stable_sort(out.begin(), out.end(), [](const TBankRow &A, const TBankRow &B) {
            return A.day < B.day || (A.day == B.day && A.id < B.id);
        });
        if (shapeInfo.newestFirst)
            std::reverse(out.begin(), out.end());
        return out;
    }
    // The balance before a row, in the order the bank books them (day, then booking).
    qint64 balanceBefore(const TBankRow &Row) const
    {
        qint64 b = opening;
        for (const TBankRow &r : rows)
            if (r.day < Row.day || (r.day == Row.day && r.id < Row.id))
                b += r.cents;
        return b;
    }
};

QString dayText(int Day) { return jetdate::toDate(std::floor(jetdate::today()) + Day).toString(QStringLiteral("yyyy-MM-dd")); }

class ModelBankTest : public ExchangeTest
{
protected:
    std::mt19937 rng;
    std::ostringstream trail;
    int pick(int From, int To) { return std::uniform_int_distribution<int>(From, To)(rng); }

    TBankRow randomRow(TBank &Bank, int Day)
    {
        return {Bank.nextId++, Day, Texts[pick(0, int(Texts.size()) - 1)], Amounts[pick(0, 4)]};
    }

    // What the bank does between two runs.
    void change(TBank &Bank)
    {
        const int ops = pick(1, 3);
        for (int i = 0; i < ops; ++i) {
            const int op = Bank.rows.size() < 3 ? 0 : pick(0, 5);
            const int first = Bank.firstDay(), last = Bank.lastDay();
            if (op == 0) {
                Bank.rows.push_back(randomRow(Bank, pick(first, last)));
                Bank.note(Bank.rows.back());
                trail << " add#" << Bank.rows.back().id << "@" << Bank.rows.back().day;
                continue;
            }
            size_t at = size_t(pick(0, int(Bank.rows.size()) - 1));
            // Half the re-dates take a row on the day before the first day or on the first day across it,
            // so that runs see it go there and back.
            if (op == 1 && pick(0, 1))
                for (size_t i = 0; i < Bank.rows.size(); ++i)
                    if (Bank.rows[i].day == first - 1 || Bank.rows[i].day == first)
                        at = i;
            TBankRow &row = Bank.rows[at];
            switch (op) {
            case 1: { // re-dated: inside, across the first day both ways, to the last day and back
                const int days[] = {pick(first, last), first - 1, first, last, Bank.shapeInfo.askedEnd};
                if (row.day == first - 1 || row.day == first)
                    row.day = row.day == first ? first - 1 : first;
                else
                    row.day = days[pick(0, 4)];
                trail << " move#" << row.id << "@" << row.day;
                break;
            }
            case 2:
                row.text = Texts[pick(0, int(Texts.size()) - 1)];
                trail << " rename#" << row.id;
                break;
            case 3: { // a twin, on its day or another
                TBankRow twin = row;
                twin.id = Bank.nextId++;
                if (pick(0, 1))
                    twin.day = pick(first, last);
                Bank.rows.push_back(twin);
                trail << " twin#" << twin.id << "@" << twin.day;
                Bank.note(Bank.rows.back());
                continue;
            }
            default:
                trail << " remove#" << row.id;
                Bank.rows.erase(Bank.rows.begin() + std::ptrdiff_t(at));
                continue;
            }
            Bank.note(row);
        }
        while (Bank.listed().size() < 2) {
            Bank.rows.push_back(randomRow(Bank, pick(Bank.firstDay(), Bank.lastDay())));
            Bank.note(Bank.rows.back());
        }
    }

    // The plug-in's result of one run: the rows it read, in the bank's order. Fixed: the rows read before
    // the page that does not come, or the row that cannot be read (-1: any).
    QByteArray result(const TBank &Bank, TRunKind Kind, std::vector<TBankRow> &Read, int Fixed = -1)
    {
        const TShapeInfo &s = Bank.shapeInfo;
        const TDateTime today = std::floor(jetdate::today());
        const std::vector<TBankRow> listed = Bank.listed();
        TLeftOut left;
        Read = listed;
        if (Kind == TRunKind::CutPage) {
            Read.resize(size_t(Fixed >= 0 ? Fixed : pick(0, int(listed.size()) - 1)));
            std::vector<TDateTime> days;
            for (const TBankRow &r : Read)
                days.push_back(today + r.day);
            TDateTime from = 0, to = 0;
            stmtcheck::UnreadSpan(days, today + s.askedBegin, today + s.askedEnd, from, to);
            left.AddCut(Acct, stmtcheck::PageNotAnswered(2), from, to);
        } else if (Kind == TRunKind::BadRow) {
            const size_t bad = size_t(Fixed >= 0 ? Fixed : pick(0, int(listed.size()) - 1));
            left.AddRow(Acct, QStringLiteral("2026-13-01 ") + listed[bad].text, stmtcheck::BadDate);
            Read.erase(Read.begin() + std::ptrdiff_t(bad));
        }

        TResultXml builder;
        TResultCurrencyInfo rmb;
        rmb.RmbPrice = Currency::fromUnits(1);
        rmb.CnName = QStringLiteral("人民币");
        rmb.EnAbbr = QStringLiteral("RMB");
        rmb.WriteTo(&builder);
        TResultCategoryInfo(QStringLiteral("其他支出"), 2).WriteTo(&builder);
        TResultCategoryInfo(QStringLiteral("其他收入"), 1).WriteTo(&builder);

        TResultAcctInfo record;
        record.Name = record.Description = Acct;
        record.AcctType = s.acctType;
        record.CurrName = QStringLiteral("人民币");
        record.CurrType = QStringLiteral("0");
        record.OnlineBala = Currency::fromRaw(Bank.balance() * 100);
        record.LastDownDate = jetdate::now();
        record.Bank = s.bank;
        std::vector<TDateTime> days;
        for (const TBankRow &r : Read)
            days.push_back(today + r.day);
        if (!Read.empty()) {
            const auto [earliest, latest] = std::minmax_element(Read.begin(), Read.end(), [](const TBankRow &A, const TBankRow &B) {
                return A.day < B.day || (A.day == B.day && A.id < B.id);
            });
            record.BeginDate = s.windowOfRows ? dayText(earliest->day) : dayText(s.askedBegin);
            record.EndDate = s.windowOfRows ? dayText(latest->day) : dayText(s.askedEnd);
            record.BeginBala = xmlvalue::CurrencyText(Currency::fromRaw(Bank.balanceBefore(*earliest) * 100));
            record.EndBala = xmlvalue::CurrencyText(Currency::fromRaw((Bank.balanceBefore(*latest) + latest->cents) * 100));
        }
        left.Carry(record);
        if (!left.IsEmpty() && s.windowOfRows) {
            record.PeriodBegin = today + s.askedBegin;
            record.PeriodEnd = today + s.askedEnd;
        }
        left.Cover(record, today + s.askedBegin, today + s.askedEnd, days);
        record.WriteTo(&builder);
        for (const TBankRow &r : Read) {
            TResultTransInfo t;
            t.TransDate = today + r.day;
            t.TransType = r.cents < 0 ? 2 : 1;
            t.AcctName = Acct;
            t.Category = r.cents < 0 ? QStringLiteral("其他支出") : QStringLiteral("其他收入");
            t.Amount = Currency::fromRaw(std::llabs(r.cents) * 100);
            t.FIID = s.fiid;
            t.Description = r.text;
            t.WriteTo(&builder);
        }
        return gbk::encode(builder.GetDocumentText());
    }

    int acct() { return value(QStringLiteral("select ID from TBStdAcct where Name = '%1'").arg(Acct), QStringLiteral("ID")).toInt(); }

    struct TBookRow
    {
        qint64 id;
        int day;
        QString text;
        qint64 cents;
        QString fiid;
    };
    std::vector<TBookRow> bookRows(const QString &Where)
    {
        jet::Statement st = conn.GetConnection()->prepare(
            QStringLiteral("select t.ID, t.TDate, coalesce(t.Description, ''), sum(s.Amount), coalesce(t.FIID, '') from TBTransaction t "
                           "join TBStatement s on s.TransID = t.ID where s.AcctID = %1 and %2 group by t.ID order by t.TDate, t.ID")
                .arg(acct())
                .arg(Where));
        std::vector<TBookRow> rows;
        const TDateTime today = std::floor(jetdate::today());
        while (st.step())
            rows.push_back({st.columnInt(0), int(std::llround(std::floor(st.columnDouble(1)) - today)), st.columnText(2),
                            qint64(std::llround(st.columnDouble(3) * 100)), st.columnText(4)});
        return rows;
    }
    qint64 balanceThrough(int Day)
    {
        const double b = value(QStringLiteral("select sum(Amount) as B from TBStatement where AcctID = %1 and TransDate < %2")
                                   .arg(acct())
                                   .arg(std::floor(jetdate::today()) + Day + 1),
                               QStringLiteral("B"))
                             .toDouble();
        return std::llround(b * 100);
    }
    QString said()
    {
        QStringList texts;
        for (const Box &b : boxes)
            texts << b.text;
        return texts.join(QLatin1Char('\n'));
    }

    // The user's own rows, planned for tomorrow and later: the bank's balance of today holds none of them.
    std::vector<TBookRow> addUserRows()
    {
        for (const int day : {1, 4}) {
            TIncExp row;
            row.SetAcctID(acct());
            row.SetCategory(Meals);
            row.SetSum(Currency::fromUnits(25));
            row.Description = QStringLiteral("午饭");
            row.TDate = std::floor(jetdate::today()) + day;
            EXPECT_TRUE(row.Save());
        }
        return bookRows(QStringLiteral("coalesce(t.FIID, '') = ''"));
    }

    void runSequence(TShape Shape, unsigned Seed)
    {
        rng.seed(Seed);
        trail.str({});
        TBank bank{Shape, info(Shape)};
        for (int i = 0; i < 6; ++i) {
            bank.rows.push_back(randomRow(bank, pick(bank.firstDay(), bank.shapeInfo.askedEnd)));
            bank.note(bank.rows.back());
        }
        const int runs = pick(5, 10);
        std::vector<TBookRow> userRows;
        QString told; // every box of the sequence so far
        firstOpening = 0;
        for (int run = 0; run < runs; ++run) {
            if (run > 0)
                change(bank);
            const TRunKind kind = run == 0 ? TRunKind::Whole : TRunKind(pick(0, 2));
            trail << " | run " << run << (kind == TRunKind::Whole ? " whole" : kind == TRunKind::CutPage ? " cut" : " bad row");
            SCOPED_TRACE(std::string(bank.shapeInfo.name) + " seed " + std::to_string(Seed) + ":" + trail.str());
            boxes.clear();
            std::vector<TBankRow> read;
            TImport importer;
            importer.SelectAllKinds();
            importer.PluginResult = true;
            ASSERT_EQ(importer.ImportXml(result(bank, kind, read), nullptr), 0) << logText().toStdString();
            told += said() + QLatin1Char('\n');
            if (run == 0)
                firstOpening = bank.opening;
            check(bank, kind, read, userRows, told);
            if (HasFailure())
                return;
            if (run == 0)
                userRows = addUserRows();
        }
    }

    // Told: the boxes of this run and the runs before it; a row named there as maybe held twice stays
    // until a run reads its day whole.
    void check(const TBank &Bank, TRunKind Kind, const std::vector<TBankRow> &Read, const std::vector<TBookRow> &UserRows,
               const QString &Told)
    {
        const QString box = said();
        // What the book and the bank hold, for a failure's message.
        std::ostringstream held;
        for (const TBookRow &r : bookRows(QStringLiteral("1")))
            held << "\n  book " << dayText(r.day).toStdString() << " " << r.text.toStdString() << " " << r.cents << " "
                 << r.fiid.toStdString();
        for (const TBankRow &r : Bank.rows)
            held << "\n  bank#" << r.id << " " << dayText(r.day).toStdString() << " " << r.text.toStdString() << " " << r.cents;
        SCOPED_TRACE(held.str());
        const std::vector<TBookRow> book =
            bookRows(QStringLiteral("t.FIID = '%1'").arg(Bank.shapeInfo.fiid));
        // Every bank row of the book is one the bank held; each of the bank's rows, in any form it had,
        // stands for at most one of them (the most the book's rows can be so matched); a row left over is
        // there twice, and a box of the run or an earlier one named its day and amount.
        std::vector<std::vector<int>> forms(book.size());
        for (size_t i = 0; i < book.size(); ++i)
            for (const auto &[id, keys] : Bank.versions)
                if (keys.count({book[i].day, book[i].text, book[i].cents}))
                    forms[i].push_back(id);
        std::map<int, size_t> standsFor;
        const std::function<bool(size_t, std::set<int> &)> match = [&](size_t Row, std::set<int> &Seen) {
            for (const int id : forms[Row]) {
                if (!Seen.insert(id).second)
                    continue;
                const auto at = standsFor.find(id);
                if (at == standsFor.end() || match(at->second, Seen)) {
                    standsFor[id] = Row;
                    return true;
                }
            }
            return false;
        };
        std::vector<bool> used(book.size(), false);
        for (size_t i = 0; i < book.size(); ++i) {
            std::set<int> seen;
            match(i, seen);
        }
        for (const auto &entry : standsFor)
            used[entry.second] = true;
        for (size_t i = 0; i < book.size(); ++i) {
            if (used[i])
                continue;
            const TKey key{book[i].day, book[i].text, book[i].cents};
            bool held = false;
            for (const auto &entry : Bank.versions)
                held = held || entry.second.count(key) > 0;
            EXPECT_TRUE(held) << "a row the bank never held: " << dayText(book[i].day).toStdString() << " "
                              << book[i].text.toStdString() << " " << book[i].cents;
            // It, or the row standing for the same bank row in its place, was named.
            const QString amount = moneytext::Grouped(Currency::fromRaw(book[i].cents * 100));
            bool named = Told.contains(dayText(book[i].day));
            for (const int id : forms[i])
                if (const auto at = standsFor.find(id); at != standsFor.end())
                    named = named || Told.contains(dayText(book[at->second].day));
            EXPECT_TRUE(named && Told.contains(amount))
                << "held twice and not named: " << dayText(book[i].day).toStdString() << " " << book[i].text.toStdString() << " "
                << amount.toStdString() << "\nboxes: " << Told.toStdString();
        }
        // The user's rows stay as they were.
        const std::vector<TBookRow> user = bookRows(QStringLiteral("coalesce(t.FIID, '') = ''"));
        EXPECT_EQ(user.size(), UserRows.size());
        for (size_t i = 0; i < qMin(user.size(), UserRows.size()); ++i)
            EXPECT_TRUE(user[i].id == UserRows[i].id && user[i].day == UserRows[i].day && user[i].cents == UserRows[i].cents)
                << "the user's row of " << dayText(UserRows[i].day).toStdString() << " changed";
        // The balance on the bank's day (today, or the latest day of a row it listed) is the bank's; a
        // row the user planned after today is no part of it.
        int bankDay = 0;
        for (const TBankRow &r : Read)
            bankDay = qMax(bankDay, r.day);
        qint64 planned = 0;
        for (const TBookRow &u : user)
            if (u.day > 0 && u.day <= bankDay)
                planned += u.cents;
        EXPECT_EQ(balanceThrough(bankDay) - planned, Bank.balance()) << "on " << dayText(bankDay).toStdString();
        if (Kind != TRunKind::Whole)
            return;
        // A whole run: the days asked hold the bank's rows exactly, and no adjustment was needed unless
        // the box named rows the book may hold twice.
        std::multiset<TKey> bankRows, bookOfDays;
        const int from = Bank.firstDay(), to = Bank.lastDay();
        for (const TBankRow &r : Bank.rows)
            if (r.day >= from && r.day <= to)
                bankRows.insert(keyOf(r));
        for (const TBookRow &r : book)
            if (r.day >= from && r.day <= to)
                bookOfDays.insert({r.day, r.text, r.cents});
        EXPECT_TRUE(bankRows == bookOfDays) << "the days asked differ from the bank's";
        // No adjustment, or one that carries only rows the book keeps before the days asked that the bank
        // no longer holds there (named when they were read).
        std::multiset<TKey> current;
        for (const TBankRow &r : Bank.rows)
            current.insert(keyOf(r));
        qint64 stale = 0;
        std::vector<TBookRow> staleRows;
        for (const TBookRow &r : book) {
            if (r.day >= from)
                continue;
            const auto at = current.find({r.day, r.text, r.cents});
            if (at != current.end()) {
                current.erase(at);
                continue;
            }
            stale += r.cents;
            staleRows.push_back(r);
        }
        // A row the bank moved from there onto the days asked, which this run read, is in the book once
        // where it is all the bank's balance lacks (with more rows gone the balance cannot tell which).
        if (staleRows.size() == 1)
            for (const TBankRow &b : Bank.rows) {
                const TBookRow &r = staleRows.front();
                EXPECT_FALSE(b.day >= from && b.text == r.text && b.cents == r.cents && Bank.versions.at(b.id).count({r.day, r.text, r.cents}))
                    << "kept on " << dayText(r.day).toStdString() << " too: " << r.text.toStdString() << " " << r.cents;
            }
        // (A run that brings an opening balance takes them into it instead: every adjustment counts, but
        // the first run's opening balance of the new account.)
        // The rows the bank moved before the days it lists are no statement's: the adjustments carry them.
        qint64 hidden = 0;
        for (const TBankRow &r : Bank.rows)
            if (r.day < from - (Bank.shapeInfo.listsLate ? 2 : 0))
                hidden += r.cents;
        const qint64 cents = adjustedCents() - firstOpening - hidden;
        EXPECT_TRUE(cents == 0 || cents == -stale) << cents << "\n" << box.toStdString();
    }

    // Every adjustment of the account's balance, online or of a statement's opening balance.
    qint64 adjustedCents()
    {
        const double adjusted = value(QStringLiteral("select sum(s.Amount) as A from TBStatement s join TBTransaction t on t.ID = s.TransID "
                                                     "where s.AcctID = %1 and t.FIID in ('OnlineBalaAdjust', 'BalaAdjust')")
                                          .arg(acct()),
                                      QStringLiteral("A"))
                                    .toDouble();
        return std::llround(adjusted * 100);
    }
    qint64 firstOpening = 0; // the new account's opening balance, from the first run's statement

    std::vector<unsigned> seeds()
    {
        // 1004: the construction bank moves a row from before the first day onto it while a row it booked
        // late is still listed there.
        std::vector<unsigned> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1004};
        const int more = qEnvironmentVariableIntValue("LARKSPEND_MODEL_BANK_RUNS");
        for (int i = 0; i < more; ++i)
            all.push_back(1000u + unsigned(i));
        return all;
    }
    void beginCase() { native(QStringLiteral("SAVEPOINT onecase")); }
    void endCase()
    {
        native(QStringLiteral("ROLLBACK TO onecase"));
        native(QStringLiteral("RELEASE onecase"));
        boxes.clear();
    }
    void runAll(TShape Shape)
    {
        for (const unsigned seed : seeds()) {
            beginCase();
            runSequence(Shape, seed);
            endCase();
            if (HasFailure())
                return;
        }
    }
};

TEST_F(ModelBankTest, IcbcPagingByDate) { runAll(TShape::Icbc); }
TEST_F(ModelBankTest, CmbDebitCard) { runAll(TShape::Cmb); }
TEST_F(ModelBankTest, CmbCreditCardBills) { runAll(TShape::CmbCard); }
TEST_F(ModelBankTest, CcbSpans) { runAll(TShape::Ccb); }

// The runs of one bank by hand: each run's box.
class BankRunsTest : public ModelBankTest
{
protected:
    QString run(TBank &Bank, TRunKind Kind, int Fixed = -1)
    {
        boxes.clear();
        std::vector<TBankRow> read;
        TImport importer;
        importer.SelectAllKinds();
        importer.PluginResult = true;
        EXPECT_EQ(importer.ImportXml(result(Bank, Kind, read, Fixed), nullptr), 0) << logText().toStdString();
        return said();
    }
    TBankRow &add(TBank &Bank, int Day, const QString &Text, qint64 Cents)
    {
        Bank.rows.push_back({Bank.nextId++, Day, Text, Cents});
        Bank.note(Bank.rows.back());
        return Bank.rows.back();
    }
    QString bankRowsOfBook(const TBank &Bank)
    {
        QString out;
        for (const TBookRow &r : bookRows(QStringLiteral("t.FIID = '%1'").arg(Bank.shapeInfo.fiid)))
            out += QStringLiteral("%1|%2|%3\n").arg(dayText(r.day), r.text).arg(r.cents);
        return out;
    }
};

// The construction bank lists a row it booked late on the day before the days asked: it is in the book
// once, whether the book held it on another day before or not, and a whole run leaves no adjustment.
TEST_F(BankRunsTest, ARowListedBeforeTheDaysAskedIsInTheBookOnce)
{
    TBank bank{TShape::Ccb, info(TShape::Ccb)};
    add(bank, -15, QStringLiteral("工资"), 1200000);
    TBankRow &refund = add(bank, -20, QStringLiteral("退款"), 6600);
    EXPECT_EQ(run(bank, TRunKind::Whole), QString());
    refund.day = -21;
    bank.note(refund);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run(bank, TRunKind::Whole), QString());
        EXPECT_EQ(bankRowsOfBook(bank), QStringLiteral("%1|退款|6600\n%2|工资|1200000\n").arg(dayText(-21), dayText(-15)));
        EXPECT_EQ(balanceThrough(0), bank.balance());
        EXPECT_EQ(testenv::TemplateBookTest::count(
                      QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'OnlineBalaAdjust'").arg(acct())),
                  0);
    }
}

// The construction bank re-dates a row from the day before the days asked to the first day and back, or
// the other way round: every run is whole, the row is in the book once, no box speaks and every day's
// balance is the bank's without an online adjustment.
TEST_F(BankRunsTest, ARowReDatedAcrossTheFirstDayIsInTheBookOnce)
{
    for (const std::vector<int> &days : {std::vector<int>{-21, -20, -21}, std::vector<int>{-20, -21, -20}}) {
        SCOPED_TRACE(days[0]);
        beginCase();
        TBank bank{TShape::Ccb, info(TShape::Ccb)};
        add(bank, -20, QStringLiteral("工资"), 1200000);
        add(bank, -8, QStringLiteral("超市"), -6000);
        EXPECT_EQ(run(bank, TRunKind::Whole), QString());
        const int id = add(bank, days[0], QStringLiteral("转账"), 20000).id;
        for (const int day : days) {
            SCOPED_TRACE(day);
            TBankRow &moved = *std::find_if(bank.rows.begin(), bank.rows.end(), [&](const TBankRow &R) { return R.id == id; });
            moved.day = day;
            bank.note(moved);
            EXPECT_EQ(run(bank, TRunKind::Whole), QString());
            QStringList book = bankRowsOfBook(bank).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QStringList want = {QStringLiteral("%1|转账|20000").arg(dayText(day)), QStringLiteral("%1|工资|1200000").arg(dayText(-20)),
                                QStringLiteral("%1|超市|-6000").arg(dayText(-8))};
            book.sort();
            want.sort();
            EXPECT_EQ(book, want);
            for (int d = -20; d <= 0; ++d) {
                qint64 b = bank.opening;
                for (const TBankRow &r : bank.rows)
                    b += r.day <= d ? r.cents : 0;
                EXPECT_EQ(balanceThrough(d), b) << "on " << dayText(d).toStdString();
            }
            EXPECT_EQ(testenv::TemplateBookTest::count(
                          QStringLiteral("from TBTransaction where (AcctNo1 = %1 or AcctNo2 = %1) and FIID = 'OnlineBalaAdjust'").arg(acct())),
                      0);
        }
        endCase();
    }
}

// A row of the user's on the bank's day is carried by the one adjustment as well, and the box says so.
TEST_F(BankRunsTest, TheBoxNamesTheUsersRowTheAdjustmentCarries)
{
    TBank bank{TShape::Icbc, info(TShape::Icbc)};
    add(bank, -18, QStringLiteral("工资"), 1200000);
    add(bank, -3, QStringLiteral("超市"), -8800);
    EXPECT_EQ(run(bank, TRunKind::Whole), QString());
    TIncExp lunch;
    lunch.SetAcctID(acct());
    lunch.SetCategory(Meals);
    lunch.SetSum(Currency::fromUnits(25));
    lunch.Description = QStringLiteral("午饭");
    lunch.TDate = std::floor(jetdate::today());
    ASSERT_TRUE(lunch.Save());
    add(bank, -1, QStringLiteral("餐饮"), -6000);
    // The page with the 60.00 does not come: the adjustment carries it, and the lunch the bank does not know.
    const QString box = run(bank, TRunKind::CutPage, 2);
    EXPECT_EQ(balanceThrough(0), bank.balance());
    EXPECT_TRUE(box.endsWith(QStringLiteral("账户“活期”的余额已按网银余额%1元调整：没有导入的交易以及账簿中银行没有列出的%2的“午饭”-25.00元由%2的一笔"
                                            "“联网余额调整”补足，金额为-35.00元。")
                                 .arg(moneytext::Grouped(Currency::fromRaw(bank.balance() * 100)), dayText(0))))
        << box.toStdString();
}

} // namespace
} // namespace model_bank_test
