#pragma once
// "新建借贷款账户": a loan (money borrowed) or a claim (money lent), kind 6, in six pages: the
// account, the loan's terms, the repayment plan, the instalments already paid, the confirmation and
// the major asset the loan paid for. Each Next records the page just left in a value record (the
// confirmed copy); Back from the confirmation puts the record back into the pages, and the checks
// and the save read the record. The save stores the account with its rate, its plan, the opening
// balance and the instalments paid before the account was recorded, all together or not at all.
#include "AcctGuideKit.h"

class TDebtAcct;

namespace debtguide {

// Units of the term and interval lists: 年, 季度, 月.
enum : int { duYear = 0, duQuarter = 1, duMonth = 2 };

// N of Unit in months.
int Months(int N, int Unit);
// Instalments of a term: 0 when the interval or the term is not positive or the term is shorter
// than the interval; else the whole intervals of the term.
int Periods(int TermMonths, int IntervalMonths);

// What the pages held when the user last pressed Next on them.
struct TValues
{
    // Page 1
    QString Name, Description;
    int CurrType = 0, Owner = 0, Creditor = 0, Cautionern = 0;
    QString CurrText, OwnerText, CreditorText, CautionernText;
    bool Borrowing = true;
    // Page 2
    double CorpusSum = 0;
    QString CorpusText;
    TDateTime BeginDate = 0;
    int Term = 0, TermUnit = duYear;
    QString TermUnitText;
    double RatePercent = 0;
    QString RateText;
    int PayMode = 0;
    QString PayModeText;
    // Page 3
    int PayFreq = 1, PayFreqUnit = duMonth;
    QString PayFreqUnitText;
    double PaySum = 0;
    QString PaySumText, PaySumLabel;
    int CapitalAcct = 0;
    QString CapitalText;
    int AheadDays = 3;
    // Page 4
    int PaidCount = 0;
    QString RemainText;

    int TermMonths() const { return Months(Term, TermUnit); }
    int IntervalMonths() const { return Months(PayFreq, PayFreqUnit); }
    int PeriodCount() const { return Periods(TermMonths(), IntervalMonths()); }
    // The lines of the confirmation page.
    QStringList Summary() const;
};

} // namespace debtguide

class TNewDebtAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    enum : int { pgBase = 0, pgLoan, pgPlan, pgPaid, pgConfirm, pgAsset };

    explicit TNewDebtAcct(QWidget *parent = nullptr);
    ~TNewDebtAcct() override;

    // Mode -2: lending only; -1: borrowing only; otherwise borrowing with both offered.
    int Execute(int Mode) override;
    bool Validate() override;
    bool Save() override;
    // The major asset that this loan paid for, set by the asset wizard that opens this one; no asset
    // wizard is then opened after this one closes.
    void SetLinkedAcct(int AcctID) override { AssetAcctID = AcctID; }

    // The major asset tied to the new loan: the one linked by the caller or made after this wizard
    // closed; 0 while none.
    int AssetAcctID = 0;

    std::unique_ptr<TDebtAcct> Acct;
    debtguide::TValues Values;

    QStackedWidget *NoteBook;
    // Page 1
    QLineEdit *edtAcctName0, *edtDescription0;
    acctguide::TLsDropDownList *edtCurrType0, *edtOwner0, *edtCreditor0, *edtCautionern0;
    QLabel *lblCreditor;
    QRadioButton *rbBorrow, *rbLend;
    // Page 2
    TLsCalcuEdit *edtCorpusSum0;
    TLsDatetimePicker *edtBeginDate0;
    QSpinBox *edtTerm0;
    QComboBox *cbTermUnit0;
    TLsCalcuEdit *edtRate0;
    QComboBox *cbPayMode0;
    // Page 3
    QSpinBox *edtPayFreq0;
    QComboBox *cbPayFreqUnit0;
    QLabel *lblPaySum, *lblCapitalAcct;
    TLsCalcuEdit *edtPaySum0;
    acctguide::TLsDropDownList *edtCapitalAcct0;
    QSpinBox *edtAheadDays0;
    // Page 4
    QSpinBox *edtPaidTimes0;
    TLsCalcuEdit *edtRemainSum0;
    // Page 5
    QPlainTextEdit *edtResult;
    // Page 6
    QRadioButton *rbNoAsset, *rbNewAsset, *rbHasAsset;
    acctguide::TLsDropDownList *edtAssetAcct;

private:
    // The instalment and the remaining principal from pages 2 to 4.
    void Recalc();
    // A new paid count: refused with a warning when the plan has fewer instalments.
    void PaidCountChanged();
    void DirectionChanged();
    void NextClick(bool &AllowChange);
    void BackClick(bool &AllowChange);
    void PageChanged();
    // Page N into the record, and the record back into pages 1 to 4.
    void StorePage(int Page);
    void LoadPages();
    void ShowSummary();
    // The instalments already paid, into Unit after the account and its opening balance.
    void BookPaidInstalments(acctguide::TGuideSaveUnit &Unit);

    bool m_loading = false; // the pages are being filled: no recalculation, no warnings
};
