#pragma once
// The figures and texts of the four advice reports, worked out from the questionnaire's answers in
// the order their templates take them (51, 23, 4 and 9 values).
#include "AdviceTemplate.h"
#include "PlanAdvice.h"

#include <QList>

namespace advice {

// Life insurance: a person's need, assets and the gap between need and what is covered.
struct TLifeCover
{
    double Need = 0;
    double Assets = 0;
    double Gap = 0;
};
// Mate false: the client, true: the mate.
TLifeCover LifeCover(const TPersonInsurance &P, bool Mate);
// The paragraph on the stage of life for the client's age and whether there are children.
QString LifeStageText(int ClientAge, bool WithChildren);
TAdviceValues PersonValues(const TPersonInsurance &P);

// Car insurance: the rating word of the whole ("低", "中" or "高").
QString CarRating(const TCarInsurance &C);
TAdviceValues CarValues(const TCarInsurance &C);

// Foreign exchange: the three-digit code of the answers and its advice.
int ExchangeCode(const TExchange &X);
QString ExchangeAdviceText(int Code);
TAdviceValues ExchangeValues(const TExchange &X);

// Real estate: the monthly loan payment, the yearly rate of return (a fraction; -1 when it cannot be
// worked out) and the payback years at 8 % (0: more than 50).
double HouseMonthlyPayment(const THouseInvest &H);
double HouseReturnRate(const THouseInvest &H);
int HousePaybackYears(const THouseInvest &H);
QString HouseFinancingText(const THouseInvest &H);
TAdviceValues HouseValues(const THouseInvest &H);
// The bars of the house chart: the years and the money in and out in each.
struct THouseFlows
{
    QStringList Years;
    QList<double> In;
    QList<double> Out;
};
THouseFlows HouseFlows(const THouseInvest &H, int FirstYear);

// A fixed-point number of four places in its shortest decimal form ("3", "3.5", "-0.25").
QString GeneralText(qint64 Fixed4);

} // namespace advice
