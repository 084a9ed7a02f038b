#pragma once
// What a bank's statement may bring into the book, decided alike for every driver: a row's day must be
// a real day the book can hold and no later than tomorrow, its amounts figures the page printed. A row
// that fails is left out and named to the user; an account that lost a row, or whose balance the page
// did not give readably, gets no balance adjustment (the adjustment would stand for what was not read).
#include "Currency.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class TResultAcctInfo;

namespace stmtcheck {

// A day a statement row may carry: within the book's range and not after tomorrow.
bool IsPossibleDate(TDateTime Date, TDateTime Today = jetdate::today());
// Reads Text ("yyyy-MM-dd" or "yyyy/MM/dd", with an optional time) as a possible statement day.
bool ReadDate(const QString &Text, TDateTime &Date, TDateTime Today = jetdate::today());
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
// A statement is walked to this many pages (or cards) at most: a bank that never says "last" cannot keep
// a run going for ever.
inline constexpr int MaxStatementPages = 500;
// The reason said for a statement the walk did not read to its end, Why saying where it stopped
// ("银行重复返回了第1页", "对账单超过500页").
QString CutStatement(const QString &Why);
inline QString RepeatedPage(int Page) { return QStringLiteral("银行重复返回了第%1页").arg(Page); }
inline QString TooManyPages(int Pages) { return QStringLiteral("对账单超过%1页").arg(Pages); }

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
    bool IsEmpty() const { return m_accounts.empty(); }
    // Whether anything of Account was left out or not read.
    bool Touches(const QString &Account) const;
    int RowCount(const QString &Account) const;
    void Clear() { m_accounts.clear(); }
    // The message: per account, how many rows were left out and which, and that its balance was left alone.
    QString Text() const;
    // Takes the balances out of Record when anything of its account was left out: the book keeps its
    // own balance and no adjustment is written.
    void Guard(TResultAcctInfo &Record) const;
    // Shows Text (when there is any) in an information box over Parent.
    void Show(QWidget *Parent, const QString &Caption) const;

private:
    struct TAccount
    {
        QString Name;
        QStringList Rows;
        QStringList Balances;
    };
    TAccount &account(const QString &Name);
    const TAccount *find(const QString &Name) const;
    std::vector<TAccount> m_accounts;
};
