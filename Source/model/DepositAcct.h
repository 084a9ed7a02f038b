#pragma once
// Fixed deposits (kind 5) and bank wealth products (kind 15, which share the deposit's table
// TBDepositAcct and its code): the deposit's terms, its default rate from the deposit rate table,
// the amount at maturity, and two schedules kept in step with the terms by every Save: the monthly
// deposit or withdrawal plan of the kinds paid in or out by month (1, 4, 5) and the maturity
// reminder, which becomes a self-executing renewal (a planned TFixedDepositMature) when the deposit
// renews automatically. The schedules are found by their names: "定期[<name>]存取款计划" and
// "定期[<name>]到期提醒".
#include "StdAcct.h"
#include "tvUtils.h"

class TFixedDepositAcct : public TStdAcct
{
public:
    TFixedDepositAcct();
    // "我的定期存款", today to a month later, term 1, the table's 1-month rate of the kind and
    // currency, tax deducted, reminder on, no renewal. The deposit kind is kept.
    void Clear() override;
    // The maturity date follows BeginDate and Term (EndDate := BeginDate + Term months); the terms
    // and both schedules are stored in the account's unit: false, with nothing stored, on failure.
    bool Save() override;

    // The table's rate for the kind and currency at the longest term not above Term, as a fraction
    // (2.25 % is 0.0225); 0 when there is none.
    static double GetDefaultRate(int Term, int DepositKind, int CurrType);
    // The amount at maturity (Rate in percent); Principal is the monthly amount of kinds 1, 4 and 5.
    // Any other kind, or a formula that fails: Principal.
    static double CalcEndAmount(quint8 Kind, bool TaxDeduct, double Rate, int TermMonths, double Principal,
                                TDateTime BeginDate);
    // This deposit's maturity amount split into principal (all monthly deposits for kinds 1 and 5,
    // none for kind 4) and interest.
    void CalcMaturityParts(double &Principal, double &Interest) const;

    void SetRate(double Rate) { Yrate = Rate * 1000000.0; } // percent
    double GetRate() const { return Yrate / 1000000.0; }
    void SetRemindFlag(bool Value) { RemindFlag = IfThenInt(Value, 1, 0); }
    bool GetRemindFlag() const { return RemindFlag == 1; }
    void SetAutoRenew(bool Value) { AutoRenew = Value; } // Save builds the maturity plan from it
    bool GetAutoRenew() const { return AutoRenew; }
    // The monthly plan's schedule ID; -1 when none (or unreadable).
    int GetPlanScheduleID();
    // The maturity reminder's schedule ID (0 when none) and whether it renews the deposit.
    void GetRemindSchedule(int &RemindID, bool &Renews);

    double Yrate = 0;      // the annual rate in percent x 1,000,000
    int RemindFlag = 1;    // 1: keeps a maturity reminder
    TDateTime PlanDate = 0; // the first date of the monthly plan
    double InitSum = 0;    // the principal; the monthly deposit (1, 5) or withdrawal (4)
    double EndAmount = 0;  // the amount at maturity
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
    int Term = 1; // months
    // 0 lump sum, 1 monthly in, 2 fixed or demand, 3 interest out, 4 monthly out, 5 education.
    quint8 type = 0;
    bool TaxDeduct = true;
    int InformDate = 3; // stored and loaded only

protected:
    bool LoadKindRow() override;
    bool SaveKindRow() override;
    bool DeleteKindRows() override;

private:
    bool SaveMonthlyPlan(bool Existed, bool Ended);
    bool SaveMaturityReminder(bool Ended);
    int MonthsLeft() const;
    bool AutoRenew = false;
};

class TMoneyAcct : public TFixedDepositAcct
{
public:
    TMoneyAcct();
    void Clear() override; // as a fixed deposit, then "我的银行理财产品", no tax deducted
};
