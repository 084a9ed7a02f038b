#pragma once
// What a bank's statement may bring into the book, decided alike for every driver: a row's day must be
// a real day the book can hold and no later than tomorrow, its amounts figures the page printed. A row
// that fails is left out and named to the user. A statement not read whole (a row left out, a walk
// that stopped, a running balance that was no figure) proves no balance at its window's edges: the
// account is written without them, and with the lines that say what was not read, so that the import
// carries the gap in the one adjustment to the bank's balance and says so.
#include "Currency.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QWidget;
class TResultAcctInfo;

namespace stmtcheck {

// A day a statement row may carry: within the book's range and not after tomorrow.
bool IsPossibleDate(TDateTime Date, TDateTime Today = jetdate::today());
// Reads Text ("yyyy-MM-dd" or "yyyy/MM/dd", with an optional time) as a possible statement day.
bool ReadDate(const QString &Text, TDateTime &Date, TDateTime Today = jetdate::today());
// Why Text is no day a statement row may carry (BadDate: no day the book can hold; LateDate: a real
// day after tomorrow, which no period asked of a bank reaches); empty when it is one, Date then set.
QString DateFault(const QString &Text, TDateTime &Date, TDateTime Today = jetdate::today());
// The same for a day already read (0: none).
QString DayFault(TDateTime Date, TDateTime Today = jetdate::today());
// Reads a printed amount (currency signs and thousands separators allowed); false for anything that
// is no figure, the empty text included.
bool ReadAmount(const QString &Text, Currency &Amount);
// The paid-in and paid-out columns of a row, each as its size (the column says the direction): an empty
// column is nothing paid that way when the other gives a figure; false when either is no figure or both
// are empty.
bool ReadAmounts(const QString &CreditText, const QString &DebitText, Currency &Credit, Currency &Debit);

// The reasons a row is left out, as the user reads them.
inline const QString BadAmount = QStringLiteral("金额无法识别");
inline const QString BadDate = QStringLiteral("日期不正确");
inline const QString LateDate = QStringLiteral("日期不在下载时间段内");
// A statement is walked to this many pages (or cards) at most: a bank that never says "last" cannot keep
// a run going for ever.
inline constexpr int MaxStatementPages = 500;
// The reason said for a statement the walk did not read to its end, Why saying where it stopped
// ("银行重复返回了第1页", "对账单超过500页").
QString CutStatement(const QString &Why);
inline QString RepeatedPage(int Page) { return QStringLiteral("银行重复返回了第%1页").arg(Page); }
inline QString TooManyPages(int Pages) { return QStringLiteral("对账单超过%1页").arg(Pages); }
// A page of the statement the bank did not answer in time.
inline QString PageNotAnswered(int Page) { return QStringLiteral("网银没有返回第%1页").arg(Page); }
// The days a statement cut short may lack rows of: from the last day read to End, or from Begin to the
// first day read when the bank lists the newest row first; Begin to End when no row was read. Days
// holds the rows' days in the bank's order.
void UnreadSpan(const std::vector<TDateTime> &Days, TDateTime Begin, TDateTime End, TDateTime &From, TDateTime &To);
// "2006-03-02至2006-03-31的交易没有下载完整"
QString UnreadPeriod(TDateTime From, TDateTime To);

// Said of an account whose balance nothing brought to the bank's.
inline QString NotAdjusted(const QString &Account)
{
    return QStringLiteral("账户“%1”的余额没有调整，请核对该账户的余额。").arg(Account);
}

// The balances the bank did not give readably.
inline const QString BadOnlineBalance = QStringLiteral("联网余额无法识别");
inline const QString BadRunningBalance = QStringLiteral("交易余额无法识别");

} // namespace stmtcheck

// What a run could not take from the bank, per account, said once when the run ends.
class TLeftOut
{
public:
    // A row of Account not imported: Row names it as the bank gave it (day and summary), Reason says why.
    void AddRow(const QString &Account, const QString &Row, const QString &Reason);
    // Account's balance could not be taken: Reason says how (stmtcheck::BadOnlineBalance ...).
    void AddBalance(const QString &Account, const QString &Reason);
    // The walk through Account's statement stopped early (Why, stmtcheck::RepeatedPage ...); From and
    // To, when given, are the days it may lack rows of.
    void AddCut(const QString &Account, const QString &Why, TDateTime From = 0, TDateTime To = 0);
    bool IsEmpty() const { return m_accounts.empty(); }
    // Whether anything of Account was left out or not read.
    bool Touches(const QString &Account) const;
    int RowCount(const QString &Account) const;
    void Clear() { m_accounts.clear(); }
    // What was not read of Account: how many rows were left out and which, then its balances and
    // statement walk; empty when nothing.
    QStringList Lines(const QString &Account) const;
    // The message: per account, its lines and that its balance was left alone (a statement file,
    // which brings no balance of the bank).
    QString Text() const;
    // Takes the statement's opening and closing balances out of Record when anything of its account
    // was left out: no adjustment is made at the window's edges.
    void Guard(TResultAcctInfo &Record) const;
    // Guard, and Record carries the account's lines to the import, which says them with the one
    // adjustment that brings the account to the bank's balance.
    void Carry(TResultAcctInfo &Record) const;
    // Shows Text (when there is any) in an information box over Parent.
    void Show(QWidget *Parent, const QString &Caption) const;
    // The days Record's statement covers, told to the import alike by every driver: the days asked of
    // the bank (AskedBegin to AskedEnd; a card's billing cycle) and the days this run read whole. A
    // statement read whole covers the days asked and the days of its rows (Days) after them; one that
    // asks up to today covers tomorrow as well, where the bank may already have booked a row. A row
    // listed before the days asked leaves its day not whole. A walk cut short
    // leaves out the days it names as not read; a row left out, or a cut that names no days, leaves no
    // day read whole. Nothing is set without days asked.
    void Cover(TResultAcctInfo &Record, TDateTime AskedBegin, TDateTime AskedEnd, const std::vector<TDateTime> &Days,
               TDateTime Today = jetdate::today()) const;

private:
    struct TAccount
    {
        QString Name;
        QStringList Rows;
        QStringList Balances;
        // The days its walk named as not read (From, To), and whether a cut named none.
        std::vector<std::pair<TDateTime, TDateTime>> Unread;
        bool CutUnknown = false;
    };
    TAccount &account(const QString &Name);
    const TAccount *find(const QString &Name) const;
    std::vector<TAccount> m_accounts;
};
