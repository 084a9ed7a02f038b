#pragma once
// Insurance policies (kind 13): the policy (TBInsure), the social-insurance details
// (TBInsureAcctInfo, for the social-insurance categories 10 to 14) and the policy's own line in the
// balance cache (its cash value, counted as an asset only for a saving policy). Every save lets the
// account's plans take its Finished flag as their end flag.
#include "StdAcct.h"

class TInsureAcct : public TStdAcct
{
public:
    TInsureAcct();
    // "我的保险", dates today, everything else empty or 0, no social-insurance details.
    void Clear() override;
    // Every social-insurance field empty or 0.
    void ClearSocialInfo();
    // The policy's line in the balance cache: named after the account, counted only when AsSave,
    // holding then the sum of all the account's lines. Nothing without a balance cache.
    void UpdateBalanceCache() override;
    // The downloaded balance of the account's TbAcctState row; 0 without an ID or a row.
    Currency GetOnlineBalance();
    // The premium plan: the account's first schedule, named "保险账户[<name>]缴费计划" when made here.
    // PlanKind 0 debits the premium from PayAcctID through a planned premium payment (kind 46), 1
    // only reminds, 2 has no plan; Period 0 yearly, 1 monthly, 2 quarterly, 3 once.
    // Reads the stored plan (kind 2, period 0, no premium or paying account when there is none);
    // false when the book could not be read.
    bool GetPremiumPlan(int &PlanKind, int &Period, double &Premium, int &PayAcctID);
    // Makes, changes or (PlanKind 2) removes the plan with its planned payment, over the policy's
    // BeginDate and Years. UpdateOnly keeps the plan's kind, period and premium and only moves its
    // start to BeginDate and its count to Years (false, nothing changed, without a plan). The plan
    // ends while the account is finished. One unit: false, the book unchanged, when a statement is
    // refused, for an account without ID, an unknown kind, or removing a plan that is not there.
    bool SavePremiumPlan(int PlanKind, int Period, bool UpdateOnly, double Premium, int PayAcctID);
    // True for the social-insurance categories, which keep a TBInsureAcctInfo row.
    bool IsSocialInsure() const { return InsureType >= 10 && InsureType <= 14; }

    // Social-insurance details; texts are cut to 255 GBK bytes when saved.
    QString City;
    int NetFlag = 0;
    QString InsuranceCardNo;
    Currency Balance;
    QString PersonID;
    QString IdentityCardNo;
    TDateTime JobDate = 0;
    QString Employment;
    TDateTime FirstInsuranceDate = 0;
    Currency DeclareSalary;
    Currency PaySalary;
    TDateTime OverDate = 0;
    QString OverCausation;
    int LocateFlag = 0;
    Currency Accrual;
    // The policy.
    // The policy holder (TBPerson), kept in TBInsure. It hides the base's family member (TBStdAcct),
    // which stays reachable as TStdAcct::Owner.
    int Owner = 0;
    int Beneficiary = 0; // TBPerson
    int Insurer = 0;     // the insured person (TBPerson)
    double Amount = 0;   // the sum insured
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    int Years = 0; // years of premium payment
    bool IsForLife = false;
    int Institution = 0; // the insurance company (TBPerson institution)
    int InsureType = 0;
    bool AsSave = false; // the cash value counts as an asset

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override;

private:
    bool WritePremiumPlan(int PlanID, int PlanTransID, int PlanKind, int Period, double Premium, int PayAcctID);
};
