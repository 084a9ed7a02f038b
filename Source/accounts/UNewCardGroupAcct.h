#pragma once
// What the wizards of the bank products kept as an account group share (the dual-currency credit
// card and the combined cards 一卡通, 活期一本通 and 定期一本通): a first page for the card (bank,
// name, currency, owner), one page per sub-account (current, fixed-deposit or credit-card), the
// checks of each page on Next and all of them again on Finish, the summary, and the save of the
// group with every named sub-account and its opening balance as one unit.
#include "AcctGuideKit.h"

#include <QTabWidget>

#include <vector>

class TStdGroup;

class TNewCardGroupAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    enum class TSubKind { Current, Deposit, Credit };

    // One sub-account page: its texts and its rules.
    struct TSubLayout
    {
        QString PageName;
        QString GroupTitle;
        QString Section; // the summary's heading
        TSubKind Kind;
        QString Prefix;     // of its fields' names ("edtBaseChild" + "Name", ...)
        bool Base = false;  // the base sub-account: always made, its currency the card's
        bool Required = false;
        QString AutoSuffix; // appended to the card name on leaving the first page (empty: none)
        QString EmptyOnNext, TakenOnNext, EmptyOnFinish, TakenOnFinish;
    };
    struct TCardLayout
    {
        QString Caption, ObjectName, FirstTitle, NameSuffix, EmptyName, NameTaken, FirstSection;
        std::vector<TSubLayout> Subs;
        // Sub-account 1 must not have the base sub-account's currency (checked on Next only).
        QString SameCurrency;
    };

    // The fields of one sub-account page.
    struct TSubPage
    {
        TSubLayout Layout;
        QWidget *Page = nullptr;
        QLineEdit *Name = nullptr;
        acctguide::TLsDropDownList *CurrType = nullptr, *Capital = nullptr, *Kind = nullptr;
        TLsDatetimePicker *OpenDate = nullptr;
        TLsCalcuEdit *OpenBala = nullptr, *Limitation = nullptr;
        // Fixed deposits: the tabs and, per detail tab (0 lump sum, 1 instalments), its terms.
        QTabWidget *Tabs = nullptr;
        QWidget *BaseTab = nullptr, *LumpTab = nullptr, *InstalTab = nullptr;
        QCheckBox *TaxDeduct = nullptr;
        QSpinBox *Term[2] = {};
        QComboBox *TermType[2] = {};
        TLsCalcuEdit *Rate[2] = {};
        TLsDatetimePicker *EndDate[2] = {};
        TLsCalcuEdit *EndAmount[2] = {};
        QCheckBox *Remind[2] = {}, *AutoRenew[2] = {};
        TLsCalcuEdit *MonthSum = nullptr;
        QLabel *MonthSumLabel = nullptr, *EndAmountLabel = nullptr;
    };

    // The sub-accounts of the combined cards: the base current account, current sub-account N
    // and fixed-deposit sub-account N, each on its page of that name.
    static TSubLayout BaseCurrentSub();
    static TSubLayout CurrentSub(int N);
    static TSubLayout DepositSub(int N);

    bool Validate() override;
    bool Save() override;
    int Execute(int Mode) override;
    void BuildSummary();

    // The deposit detail rules of a deposit page.
    void DepositKindChanged(TSubPage &Sub);
    void TermChanged(TSubPage &Sub, int Tab);
    void Recalculate(TSubPage &Sub);
    static int TermMonths(const TSubPage &Sub, int Tab);

    TCardLayout Card;
    std::vector<TSubPage> Subs;
    QStackedWidget *NoteBook;
    acctguide::TLsDropDownList *edtBank, *edtCurrType, *edtOwner;
    QLineEdit *edtName;
    QPlainTextEdit *edtResult;

    static const QStringList &DepositKindNames();

protected:
    explicit TNewCardGroupAcct(TCardLayout ALayout, QWidget *parent = nullptr);
    ~TNewCardGroupAcct() override;

private:
    void BuildSubPage(TSubPage &Sub);
    void BuildDepositPage(TSubPage &Sub, QGroupBox *Box);
    // The checks of the first page; on Next also the names made from the card's name.
    bool CheckCard(bool OnNext);
    bool CheckSub(size_t Index, bool OnNext);
    void RefillCurrencies(acctguide::TLsDropDownList *Asking, int NewId);
    void NameFromBank();
    QStringList SubLines(const TSubPage &Sub) const;
};
