/*
 * Turns statement rows into book transactions and repairs passbook change rows. The kind is
 * settled first, from debit and summary; category, sign and account side then follow from it. The
 * repair rewrites balance and credit across the list, so it has to run before the rows are
 * converted.
 */
#include "ICBCTransaction.h"

#include "ExchangeXml.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "ResultXmlUnt.h"

#include <QStringList>

// A 转 in the summary wins even over a cash word, so 转存 gives 4. Cash words are not looked for on
// card statements.
int TICBCTransactionRec::TransKind() const
{
    int kind = Debit > Currency() ? 2 : 1;
    // Summaries of cash movements on a bank account (a card statement's 存 is a payment into the card).
    static const QStringList cashWords = {
        QStringLiteral("开户"), QStringLiteral("销户"), QStringLiteral("取"), QStringLiteral("兑"),
        QStringLiteral("存"), QStringLiteral("开卡"), QStringLiteral("销卡"), QStringLiteral("信用卡现金支出"),
        QStringLiteral("部提"), QStringLiteral("换折")};
    if (!CardStatement)
        for (const QString &word : cashWords)
            if (Summary.contains(word)) {
                kind = 0;
                break;
            }
    return Summary.contains(QStringLiteral("转")) ? 4 : kind;
}

bool TICBCTransactionRec::FillResultTrans(TResultTransInfo &Record) const
{
    Record.TransDate = TransDate;
    Record.TransType = quint8(TransKind());
    Record.AcctName = AcctName;
    Record.InAcct.clear();
    Record.BalanceText = xmlvalue::CurrencyText(Balance);
    Currency amount = Credit - Debit;
    if (amount < Currency())
        amount = -amount;
    Record.Amount = amount;
    // A net credit keeps the expense kind and turns negative: debit 10 with credit 30 gives -20.
    if (Record.TransType == 2) {
        Record.CategoryType = 2;
        Record.Category = QStringLiteral("其他支出");
        if (Debit < Credit)
            Record.Amount = -Record.Amount;
    } else if (Record.TransType == 1) {
        Record.CategoryType = 1;
        Record.Category = CardStatement ? QStringLiteral("资金存入") : QStringLiteral("其他收入");
        if (Credit < Debit)
            Record.Amount = -Record.Amount;
    }
    Record.IncDec = Debit < Credit ? 1 : -1;
    if (Record.TransType == 4) {
        Record.Amount = Debit - Credit;
        if (Record.Amount < Currency()) {
            // Money came in: the transfer goes into the account.
            Record.Amount = -Record.Amount;
            Record.InAcct = AcctName;
            Record.AcctName.clear();
        }
    }
    Record.CurrName = CurrencyName(CurrName);
    Record.Description = Summary;
    return true;
}

TICBCTransactionHistory::TICBCTransactionHistory()
    : TNetBankTransactionList([] { return std::make_unique<TICBCTransactionRec>(); })
{
}

void TICBCTransactionHistory::FixPassbookChange()
{
    const int n = Count();
    // Runs backwards so that, among adjoining change rows, each reads a next row that is already
    // repaired.
    for (int k = n - 1; k >= 0; --k) {
        TICBCTransactionRec *rec = Recs(k);
        if (!rec->Summary.contains(QStringLiteral("换折")) || !rec->Credit.isZero() || !rec->Debit.isZero())
            continue;
        pluglog::Log(QStringLiteral("record of 换折"));
        if (k == n - 1)
            continue;
        const TICBCTransactionRec *next = Recs(k + 1);
        // With 100 before this row and a next row of balance 150 after a credit of 30, the balance
        // becomes 120 and the credit 20.
        rec->Balance = next->Balance + next->Debit - next->Credit;
        // The first row counts from zero, so its whole balance becomes the credit.
        const Currency before = k >= 1 ? Recs(k - 1)->Balance : Currency();
        rec->Credit = rec->Balance - before;
        rec->BankBalance = next->BankBalance;
        pluglog::Log(QStringLiteral("passbook change row %1 adjusted").arg(k + 1));
    }
}
