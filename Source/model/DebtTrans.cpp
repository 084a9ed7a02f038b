/*
 * Stores loan movements as signed statement lines and keeps the loan account's remaining principal
 * and instalment count in step. Two classes do the work, TDebtLend for lending and borrowing and
 * TDebtwithdrawal for repayments; the classes derived from them change the kind set in Clear and,
 * where needed, the signs in the getters and setters. Save turns the members into lines and header
 * sums and Load reads the members back from those sums. Save works out the remaining principal
 * afresh from the other transactions, while Delete subtracts the stored amount and therefore
 * reloads first.
 */
#include "DebtTrans.h"

#include "DebtAcct.h"
#include "KindUnit.h"
#include "TransLine.h"
#include "tvUtils.h"

namespace {

// Both principal lines of a transaction carry 50, so they cancel out within the category.
constexpr int CatPrincipal = 50;
constexpr int CatInterestReceived = 52;
constexpr int CatInterestOther = 53;

Currency DebtTransAbs(Currency Value) { return Value < Currency() ? -Value : Value; }

// Tells by the statement table whether the loan account has to follow this transaction.
bool OnRecorded(const TStdTransaction &T) { return TextEquals(T.StatementTable, QStringLiteral("TBStatement")); }

// The loan's balance in its currency over every recorded transaction but TransID.
bool OtherBalance(TBaseQuery &Q, int DebtAcct, int Cur, int TransID, Currency &Bala)
{
    // Leaving TransID out makes a repeated save replace its old amount: with 1000 from the others
    // and 200 edited to 300, the loan becomes 1300, not 1500.
    if (!Q.OpenSQL(SqlFormat("select Sum(Amount) as Bala  from TBStatement where AcctId=%d and TransObjectId=%d and "
                             "TransID<>%d",
                             DebtAcct, Cur, TransID)))
        return false;
    jet::Field *f = Q.FieldByName("Bala");
    // A sum over no rows is null and counts as zero, as for a loan's first transaction.
    Bala = (Q.Eof() || !f || f->IsNull()) ? Currency() : f->AsCurrency();
    Q.Close();
    return true;
}

// The loan account itself; nullptr when AcctID is no loan account in the book (nothing to keep).
std::unique_ptr<TDebtAcct> LoadLoan(int AcctID)
{
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctID);
    if (!dynamic_cast<TDebtAcct *>(acct.get()))
        return nullptr;
    // Ownership passes to the derived type only after the cast above has succeeded; otherwise acct
    // still frees the object.
    return std::unique_ptr<TDebtAcct>(static_cast<TDebtAcct *>(acct.release()));
}

// The outstanding principal := the loan's other transactions + Part.
bool SetRemainFromBalance(TBaseQuery &Q, TDebtAcct &Loan, int Cur, int TransID, Currency Part)
{
    Currency bala;
    return OtherBalance(Q, Loan.ID, Cur, TransID, bala) && Loan.SetRemainSum((bala + Part).toDouble());
}

// True means the caller must stop. On false, Cur holds the loan's currency, which the callers put
// on each line.
bool RefuseWithoutLoan(int DebtAcct, int &Cur)
{
    Cur = KindAcctCurr(DebtAcct);
    if (DebtAcct != 0 && Cur != 0)
        return false;
    TErrProcess::WriteLog(QStringLiteral("账户信息不足。"));
    return true;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// TDebtLend, TDebtBorrow

TDebtLend::TDebtLend() : TDebtLend(TransTableRecorded) {}

// A virtual call in a constructor does not reach derived classes, so each class calls its own
// Clear by name; the most derived one runs last and sets the final kind.
TDebtLend::TDebtLend(TTransTableKind TableKind) : TStdTransaction(TableKind) { TDebtLend::Clear(); }

void TDebtLend::Clear()
{
    TStdTransaction::Clear();
    DebtAcct = CashAcct = 0;
    Amount = Currency();
    Category.TransType = TTT_DebtLend;
}

Currency TDebtLend::GetAmount() const { return Amount; }

void TDebtLend::SetAmount(Currency Value) { Amount = Value; }

bool TDebtLend::Save()
{
    int cur = 0;
    if (RefuseWithoutLoan(DebtAcct, cur))
        return false;
    Statements.Clear();
    Statements.Add(StatementLine(DebtAcct, CatPrincipal, cur, Amount));
    Statements.Add(StatementLine(CashAcct, CatPrincipal, cur, -Amount));
    // The header repeats the lines in short form; FieldsFromHeader relies on this layout.
    AcctNo1 = DebtAcct;
    AcctNo2 = CashAcct;
    AssetID1 = AssetID2 = cur;
    Sum1 = Amount;
    Sum2 = -Amount;
    return RunKindUnit(
        *this,
        [this, cur] {
            // Planned and settled rows are not part of the loan's balance.
            if (OnRecorded(*this)) {
                // This may run before the transaction is stored because OtherBalance leaves out
                // its own row and Amount is added separately. Without a loan object the save goes
                // on.
                std::unique_ptr<TDebtAcct> loan = LoadLoan(DebtAcct);
                if (loan && !SetRemainFromBalance(*Query, *loan, cur, ID, Amount))
                    return false;
            }
            // The update needs the row's ID, which a new transaction has only after the save.
            return TStdTransaction::Save() &&
                   Query->ExecSQL(SqlFormat("update %s set ItemID=%d where ID=%d", qUtf8Printable(TransTable), ItemID, ID));
        },
        QStringLiteral("TDebtLend.Save"));
}

void TDebtLend::FieldsFromHeader()
{
    DebtAcct = AcctNo1;
    Amount = Sum1;
    CashAcct = AcctNo2;
}

bool TDebtLend::Load(int AID)
{
    try {
        const bool result = TStdTransaction::Load(AID);
        FieldsFromHeader();
        return result;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDebtLend.Load"));
        return false;
    }
}

// If the money account's lines sum to -500, Sum1 becomes 500 and so does Amount. The header is
// changed before the members are taken from it. AAcctID 0 keeps the stored figures.
bool TDebtLend::LoadForAcct(int AID, int AAcctID)
{
    try {
        const bool result = TStdTransaction::Load(AID);
        if (!result)
            return result;
        const Currency s = LinesSumOfAcct(Statements, AAcctID);
        if (AAcctID != 0) {
            if (AcctNo2 != AAcctID)
                AcctNo2 = AAcctID;
            Sum1 = -s;
        }
        FieldsFromHeader();
        return result;
    } catch (const std::exception &e) {
        LogEntityError(e, QStringLiteral("TDebtLend.LoadForAcct"));
        return false;
    }
}

bool TDebtLend::Delete()
{
    if (ID == 0)
        return false;
    // The principal that leaves the loan is the stored one: an object loaded as an account sees it
    // (LoadForAcct) or edited since holds other figures.
    if (!Load(ID))
        return false;
    return RunKindUnit(
        *this,
        [this] {
            if (!TStdTransaction::Delete())
                return false;
            if (!OnRecorded(*this))
                return true;
            std::unique_ptr<TDebtAcct> loan = LoadLoan(DebtAcct);
            // Signed subtraction serves both directions: 1500 less 500 leaves 1000, and a debt of
            // -1500 less -500 leaves -1000.
            return !loan || loan->SetRemainSum(loan->GetRemainSum() - Amount.toDouble());
        },
        QStringLiteral("TDebtLend.Delete"));
}

TDebtBorrow::TDebtBorrow() : TDebtBorrow(TransTableRecorded) {}

TDebtBorrow::TDebtBorrow(TTransTableKind TableKind) : TDebtLend(TableKind) { TDebtBorrow::Clear(); }

// The kind is set after the base call, which has just set the lending kind.
void TDebtBorrow::Clear()
{
    TDebtLend::Clear();
    Category.TransType = TTT_DebtBorrow;
}

Currency TDebtBorrow::GetAmount() const { return DebtTransAbs(Amount); }

// Entering 300 stores -300, so the inherited Save writes -300 on the loan and +300 on the money
// account.
void TDebtBorrow::SetAmount(Currency Value) { Amount = -Value; }

// ------------------------------------------------------------------------------------------------
// TDebtwithdrawal and its members

TDebtwithdrawal::TDebtwithdrawal() : TDebtwithdrawal(TransTableRecorded) {}

TDebtwithdrawal::TDebtwithdrawal(TTransTableKind TableKind) : TStdTransaction(TableKind)
{
    TDebtwithdrawal::Clear();
}

void TDebtwithdrawal::Clear()
{
    TStdTransaction::Clear();
    Principal = Interest = Currency();
    DebtAcct = CashAcct = 0;
    Category.TransType = TTT_Debtwithdrawal;
}

Currency TDebtwithdrawal::GetPrincipal() const { return -Principal; }

Currency TDebtwithdrawal::GetInterest() const { return Interest; }

// Principal is kept as the change of the loan: 200 received is stored as -200, and the getter
// turns it back.
void TDebtwithdrawal::SetPrincipal(Currency Value) { Principal = -Value; }

void TDebtwithdrawal::SetInterest(Currency Value) { Interest = Value; }

// Goes by the kind, not the class, so the shared Save and Delete serve single repayments and
// instalments alike.
bool TDebtwithdrawal::IsInstalment() const
{
    return Category.TransType == TTT_DebtStagePay || Category.TransType == TTT_DebtStageWithdrawal;
}

int TDebtwithdrawal::InterestCategory() const
{
    return Category.TransType == TTT_Debtwithdrawal ? CatInterestReceived : CatInterestOther;
}

bool TDebtwithdrawal::Save()
{
    int cur = 0;
    if (RefuseWithoutLoan(DebtAcct, cur))
        return false;
    const int c = InterestCategory();
    Statements.Clear();
    Statements.Add(StatementLine(DebtAcct, CatPrincipal, cur, Principal));
    Statements.Add(StatementLine(CashAcct, CatPrincipal, cur, -Principal));
    Statements.Add(StatementLine(CashAcct, c, cur, Interest));
    // The counter-line on account -1 brings the sum of the four lines to zero.
    Statements.Add(StatementLine(-1, c, cur, -Interest));
    AcctNo1 = DebtAcct;
    AcctNo2 = CashAcct;
    AssetID1 = AssetID2 = cur;
    Sum1 = Principal;
    // Sum2 is the money account's whole movement: 200 of principal with 10 of interest gives Sum1
    // -200 and Sum2 210.
    Sum2 = -Principal + Interest;
    // Taken before the save gives the object an ID; an edited instalment must not be counted down
    // a second time.
    const bool wasNew = ID <= 0;
    return RunKindUnit(
        *this,
        [this, cur, wasNew] {
            if (!TStdTransaction::Save())
                return false;
            if (!OnRecorded(*this))
                return true;
            std::unique_ptr<TDebtAcct> loan = LoadLoan(DebtAcct);
            if (!loan)
                return true;
            if (wasNew && IsInstalment() && !loan->DecRemainTimes())
                return false;
            // The transaction is stored by now, so its ID must be left out of the balance or
            // Principal would count twice.
            return SetRemainFromBalance(*Query, *loan, cur, ID, Principal);
        },
        QStringLiteral("TDebtwithdrawal.Save"));
}

bool TDebtwithdrawal::Load(int AID)
{
    const bool result = TStdTransaction::Load(AID);
    Principal = Sum1;
    // Principal cancels out of the two sums: -200 + 210 gives the interest of 10.
    Interest = Sum1 + Sum2;
    DebtAcct = AcctNo1;
    CashAcct = AcctNo2;
    return result;
}

// The account's whole movement becomes principal: for 210 received, Sum2 is 210 and Sum1 -210, so
// Interest comes out as zero.
bool TDebtwithdrawal::LoadForAcct(int AID, int AAcctID)
{
    const bool result = TStdTransaction::Load(AID);
    if (!result)
        return result;
    const Currency s = LinesSumOfAcct(Statements, AAcctID);
    if (AAcctID != 0) {
        if (AAcctID != AcctNo2) {
            AcctNo2 = AAcctID;
            // Keeps an account seen from the loan side from standing on both sides.
            if (AcctNo1 == AAcctID)
                AcctNo1 = 0;
        }
        Sum2 = s;
        Sum1 = -s;
    }
    Principal = Sum1;
    Interest = Sum1 + Sum2;
    DebtAcct = AcctNo1;
    CashAcct = AcctNo2;
    return result;
}

bool TDebtwithdrawal::Delete()
{
    if (ID == 0)
        return false;
    if (!Load(ID)) // the stored figures, as for TDebtLend
        return false;
    return RunKindUnit(
        *this,
        [this] {
            if (!TStdTransaction::Delete())
                return false;
            if (!OnRecorded(*this))
                return true;
            std::unique_ptr<TDebtAcct> loan = LoadLoan(DebtAcct);
            if (!loan)
                return true;
            // PaidTimes counts the instalments still to come, so deleting one raises it by one.
            if (IsInstalment() && !loan->SetRemainTimes(loan->PaidTimes + 1))
                return false;
            // Principal is negative for a repayment received: 800 less -200 restores 1000.
            return loan->SetRemainSum(loan->GetRemainSum() - Principal.toDouble());
        },
        QStringLiteral("TDebtwithdrawal.Delete"));
}

TDebtPay::TDebtPay() : TDebtPay(TransTableRecorded) {}

TDebtPay::TDebtPay(TTransTableKind TableKind) : TDebtwithdrawal(TableKind) { TDebtPay::Clear(); }

void TDebtPay::Clear()
{
    TDebtwithdrawal::Clear();
    Category.TransType = TTT_DebtPay;
}

Currency TDebtPay::GetPrincipal() const { return Principal; }

Currency TDebtPay::GetInterest() const { return -Interest; }

// The signs are the reverse of the base class: paying 200 with 10 of interest stores 200 and -10,
// so a debt of -1000 becomes -800 and the money account moves by -210.
void TDebtPay::SetPrincipal(Currency Value) { Principal = Value; }

void TDebtPay::SetInterest(Currency Value) { Interest = -Value; }

TDebtStageWithdrawal::TDebtStageWithdrawal() : TDebtStageWithdrawal(TransTableRecorded) {}

TDebtStageWithdrawal::TDebtStageWithdrawal(TTransTableKind TableKind) : TDebtwithdrawal(TableKind)
{
    TDebtStageWithdrawal::Clear();
}

// The kind alone makes the inherited Save and Delete adjust the instalment count and use the other
// interest category.
void TDebtStageWithdrawal::Clear()
{
    TDebtwithdrawal::Clear();
    Category.TransType = TTT_DebtStageWithdrawal;
}

TDebtStagePay::TDebtStagePay() : TDebtStagePay(TransTableRecorded) {}

TDebtStagePay::TDebtStagePay(TTransTableKind TableKind) : TDebtPay(TableKind) { TDebtStagePay::Clear(); }

// Takes its signs from TDebtPay and its instalment handling from the kind set here, which must
// follow the base call.
void TDebtStagePay::Clear()
{
    TDebtPay::Clear();
    Category.TransType = TTT_DebtStagePay;
}
