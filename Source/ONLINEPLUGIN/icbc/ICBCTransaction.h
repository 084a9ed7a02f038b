#pragma once
// One statement row of the ICBC driver, read from a result page of the bank or from a statement file,
// and the statement it belongs to. The bank's summary text decides what kind of book transaction a
// row becomes; a passbook change row gets the amount that closes the gap between its neighbours.
#include "NetBankAccount.h"

class TICBCTransactionRec : public TNetBankTransaction
{
public:
    QString Summary;
    QString CashOrRemit = QStringLiteral("钞");
    bool CardStatement = false;
    // The row's balance is the bank's own figure (not a total the driver ran itself).
    bool BankBalance = true;

    // 0 cash adjustment, 1 income, 2 expense, 4 transfer.
    int TransKind() const;
    bool FillResultTrans(TResultTransInfo &Record) const override;
};

class TICBCTransactionHistory : public TNetBankTransactionList
{
public:
    TICBCTransactionHistory();
    TICBCTransactionRec *Add() { return static_cast<TICBCTransactionRec *>(TNetBankTransactionList::Add()); }
    TICBCTransactionRec *Recs(int I) const { return static_cast<TICBCTransactionRec *>(Items(I)); }

    // Gives each passbook change row without amounts the balance before the next row and the credit
    // that leads to it from the row before.
    void FixPassbookChange();
};
