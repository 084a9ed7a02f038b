#pragma once
// The advice objects of the planning questionnaires: the answers of a submitted questionnaire go
// into one of these, and MakeReport writes the advice page and gives its file name. Writing the
// reports belongs to the planning subsystem, which installs the writers (Writer); without one the
// name is empty and the page that asked says the planning files are missing.
#include <QString>

#include <functional>

// Fixed-point numbers with four decimals, as the reports expect them.
using TFixed4 = qint64;
inline TFixed4 ToFixed4(double Value) { return TFixed4(Value * 10000.0 + (Value < 0 ? -0.5 : 0.5)); }

template <class Advice>
class TAdviceBase
{
public:
    // The report's file name; empty when no report could be written.
    bool MakeReport(QString &FileName) const
    {
        FileName = Writer() ? Writer()(static_cast<const Advice &>(*this)) : QString();
        return !FileName.isEmpty();
    }
    // The report writer of the planning subsystem (empty until it is installed).
    static std::function<QString(const Advice &)> &Writer()
    {
        static std::function<QString(const Advice &)> writer;
        return writer;
    }
};

// Car insurance: the scores of the answers and the car's figures.
class TCarInsurance : public TAdviceBase<TCarInsurance>
{
public:
    QString VehicleKind;
    int Parking = 0, Prevent = 0, Driver = 0, Capsule = 0, ABS = 0;
    bool Passenger = false;
    int Sex = 0, Marriage = 0, Age = 0;
    int Years = 0, Price = 0, NewDevice = 0, Glass = 0;
};

// Foreign exchange: three answers (1-3, 1-3, 1-2).
class TExchange : public TAdviceBase<TExchange>
{
public:
    int Answer1 = 0, Answer2 = 0, Answer3 = 0;
};

// Real estate investment.
class THouseInvest : public TAdviceBase<THouseInvest>
{
public:
    int Income = 0, Price = 0, AllPay = 0, Rent = 0, Borrow = 0, Years = 0;
    TFixed4 Rate = 0; // the loan rate as a fraction
    TFixed4 Area = 0;
};

// Life insurance of a client and the spouse.
class TPersonInsurance : public TAdviceBase<TPersonInsurance>
{
public:
    QString ClientSex, MateSex; // "男" or "女"
    QString ClientName, MateName;
    int ClientAge = 0, MateAge = 0, IncomePerYear = 0, MateIncomePerYear = 0;
    TFixed4 Inflate = 0;
    int ClientCash = 0, MateCash = 0, FlowAsset = 0, MateFlowAsset = 0;
    TFixed4 ConvertPercent = 0, MateConvertPercent = 0;
    int HouseDebt = 0, CarDebt = 0, CreditDebt = 0, OtherDebt = 0, HaveInsure = 0, MateHaveInsure = 0, LiveFee = 0;
    TFixed4 LivePercent = 0;
    int LiveYear = 0, BakMoney = 0, ChildrenNum = 0, EducationYear = 0, EducationFee = 0;
    int OldMan = 0, OldManYear = 0, OldManFee = 0, Legacy = 0;
};
