#pragma once
// "新建保险账户": insurance accounts (kind 13). A commercial policy (life and health, property,
// investment-linked) becomes one account with its premium plan and the premium already paid; social
// insurance becomes, for one person, the group "<姓名>的社保账户组" with one sub-account per insured
// kind and its balance. Each run is stored as one unit: all of it, or nothing.
#include "AcctGuideKit.h"

#include <array>

class QTabWidget;
class TInsureAcct;

class TNewInsureAcct : public TAcctGuideMain
{
    Q_OBJECT
public:
    // The pages, in the notebook's order.
    enum { CategoryPage, BaseInfoPage, AcctInfoPage, InsureInfoPage, PayPlanPage, SocialPage, ConfirmPage };
    // The social-insurance kinds 10 to 15 and what each tab holds.
    static constexpr int SocialKinds = 6;
    struct TSocialTab
    {
        QCheckBox *Joined = nullptr;
        TLsCalcuEdit *Balance = nullptr;
        QCheckBox *AsSave = nullptr;
    };

    explicit TNewInsureAcct(QWidget *parent = nullptr);
    ~TNewInsureAcct() override;

    int Execute(int Mode) override;
    bool Validate() override;
    bool Save() override;

    // The word of a social-insurance kind (10 养老 ... 15 住房公积金).
    static QString SocialWord(int Code);
    bool IsSocial() const;
    // The chosen class: 1 life and health, 2 property, 3 investment-linked, 4 social insurance.
    int InsureClass() const;
    // The help topic of the chosen class.
    QString HelpTopic() const;
public slots:
    void ShowInsureHelp();

public:
    // The summary of the confirmation page.
    QString Summary() const;

    std::unique_ptr<TInsureAcct> Acct;
    QStackedWidget *NoteBook;
    QRadioButton *rbLife, *rbProperty, *rbInvest, *rbSocial;
    // Page 2, commercial and social.
    QGroupBox *gbCommercial, *gbSocial;
    QLineEdit *edtAcctName, *edtDescription, *edtSocialCode;
    acctguide::TLsDropDownList *edtCurrType, *edtOwner, *edtPerson;
    QComboBox *cbArea;
    QCheckBox *chkOnline;
    // Page 3.
    QComboBox *cbInsureType;
    acctguide::TLsDropDownList *edtInstitution, *edtHolder, *edtInsurer, *edtBeneficiary;
    TLsCalcuEdit *edtAmount;
    QSpinBox *edtYears;
    QCheckBox *chkForLife;
    TLsDatetimePicker *edtBeginDate, *edtEndDate;
    // Page 4.
    TLsDatetimePicker *edtBookDate;
    TLsCalcuEdit *edtPaidFee;
    QCheckBox *chkAsSave;
    // Page 5: the premium plan.
    QRadioButton *rbPlanDebit, *rbPlanRemind, *rbPlanNone;
    acctguide::TLsDropDownList *edtPayAcct;
    TLsCalcuEdit *edtPremium;
    QComboBox *cbPeriod;
    // Page 7: social insurance.
    acctguide::TLsDropDownList *edtInsured;
    TLsDatetimePicker *edtSocialDate;
    QTabWidget *pcSocial;
    std::array<TSocialTab, SocialKinds> Social;
    QPlainTextEdit *edtResult;

protected:
    void FormCreate() override;

private:
    void BuildCategoryPage();
    void BuildBaseInfoPage();
    void BuildAcctInfoPage();
    void BuildInsureInfoPage();
    void BuildPayPlanPage();
    void BuildSocialPage();
    void NextFrom(int Page, bool &AllowChange);
    void AreaChanged();
    int PlanKind() const;
    void RefillPersons(acctguide::TLsDropDownList *Asking, int NewId);
    bool SaveCommercial();
    bool SaveSocial();
};
