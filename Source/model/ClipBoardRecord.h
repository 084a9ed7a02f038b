#pragma once
// The registers' transaction clipboard: a transaction copied from one account and pasted into
// another (or the same) account as a new transaction, with the pasting account in place of the
// copying one. Nothing goes to the system clipboard.
//
// User interface thread only.
#include "StdTransaction.h"

#include <memory>

class TClipBoardRecord : public TtvObject
{
public:
    TClipBoardRecord(); // empty
    ~TClipBoardRecord() override;
    TClipBoardRecord(const TClipBoardRecord &) = delete;
    TClipBoardRecord &operator=(const TClipBoardRecord &) = delete;

    // Frees the copied transaction; the clipboard is empty.
    void Clear();
    bool IsEmpty() const { return !m_trans; }
    // The copied transaction; nullptr when empty.
    const TStdTransaction *GetTransaction() const { return m_trans.get(); }

    // Loads recorded transaction TransID as copied from account AcctID (of kind AcctType and currency
    // CurrType). A transfer (kinds 4, 6, 8) leaves the side that is AcctID blank, so that a paste fills
    // that side and keeps the other. False, with the clipboard empty, when the transaction does not
    // load. TransType is the register's kind of the row; the kind stored in the book decides.
    bool Copy(int AcctType, int AcctID, int TransID, int CurrType, int TransType);
    // Whether the copy may go into an account of kind AcctType and currency CurrType: the same kind,
    // or both among cash, current and credit card, in the same currency; across currencies only
    // between two foreign-exchange accounts.
    bool CanPaste(int AcctType, int CurrType) const;
    // Saves a new transaction: the copy with AcctID in the account its kind is recorded against
    // (a transfer: the blank side). False, with nothing saved, when CanPaste refuses, the kind's
    // account cannot be set or the save fails. The clipboard stays ready for the next paste.
    bool Paste(int AcctType, int AcctID, int CurrType);

private:
    enum class TBlankSide { None, From, To };
    // Puts AcctID into the kind's account; false when the transaction is not of the kind's class.
    bool SetKindAcct(int AcctID);

    std::unique_ptr<TStdTransaction> m_trans;
    quint8 m_acctType = 0;
    int m_currType = 0;
    TBlankSide m_blank = TBlankSide::None;
};

// The process-wide clipboard of the registers, made on first use.
TClipBoardRecord *BookClipBoard();
// Frees the process-wide clipboard (a later BookClipBoard makes a new one).
void FreeBookClipBoard();
// Sets TBook::Hooks().ClearClipBoard, when it is unset, to empty the process-wide clipboard (when a
// book closes). The clipboard is never made just to be cleared.
void InstallClipBoardLinks();
