/*
 * Works out the figures and wording of the four reports as ordered value lists for the templates.
 * For each kind a ...Values function gathers the results of the helpers above it, and the person,
 * car and house ones first check their answers and raise ELsError on a bad one. The order of the
 * returned values is the only link to the "$" places, so it has to change together with the
 * template. Rates and percentages arrive as fixed-point numbers of four places, and amounts are
 * worked in double and rounded when they are written out. The functions keep no state between
 * calls.
 */
#include "AdviceValues.h"

#include "ErrProcess.h"
#include "Gbk.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace advice {

namespace {

// 10000 stands for 1, so a rate of 350 is 0.035, or 3.5 %.
double fraction(TFixed4 Value) { return double(Value) / 10000.0; }
QString whole(double Value) { return QString::number(std::llround(Value)); }
QString number(qint64 Value) { return QString::number(Value); }

// The future value of one unit a year for Years years at Rate; Years itself without a rate.
double yearsFactor(double Rate, int Years)
{
    // Without this case the formula below would divide zero by zero.
    if (Rate == 0)
        return Years;
    // For example, 5 % over 3 years gives (1.157625 - 1) / 0.05 = 3.1525, the sum of 1, 1.05 and
    // 1.1025.
    return (std::pow(1 + Rate, Years) - 1) / Rate;
}

// An answer outside Low..High cannot be reported on.
void requireRange(qint64 Value, qint64 Low, qint64 High, const QString &Name)
{
    // Both bounds are allowed values; the message names the field and the range so the user can go
    // back and correct the answer.
    if (Value < Low || Value > High)
        throw ELsError(QStringLiteral("“%1”应在%2到%3之间，请返回修改。").arg(Name).arg(Low).arg(High));
}

// Amounts are whole yuan: only a negative one is refused.
constexpr qint64 MaxAmount = std::numeric_limits<int>::max();

const QString Tick = QStringLiteral("√");
const QString Cross = QStringLiteral("×");
// The rating words are also compared as values: ratingCell picks the width of its bar by them, so
// the ratings have to come from these constants.
const QString Low = QStringLiteral("低");
const QString Middle = QStringLiteral("中");
const QString High = QStringLiteral("高");

// Two paragraphs for each age band, youngest band first: the even index is for clients with
// children, the odd one for those without. LifeStageText works out the index from this order.
const QString LifeStages[] = {
        QStringLiteral("  您的规划重点应以自身保障为主，由于有未独立的子女需要考虑，我们建议除满足自身保障之外，还应考虑使用两全寿险的储蓄功能。适合您的人寿保险投保原则是：优先考虑两全寿险，其次定期寿险，以终身寿险作为补充。"),
        QStringLiteral("  您的规划重点应以自身保障为主，如果限于经济能力不足，首先应考虑低保费、高保障的定期寿险，避免因意外而影响家庭生活。适合您的人寿保险投保原则是：优先考虑定期寿险，其次终身寿险。"),
        QStringLiteral("  此时的您大多属于事业刚起步、积极累积资产、慢慢确立人生方向的阶段，生活压力较大。老人赡养和子女抚养更增加了您对家庭的责任。适合您的人寿保险投保原则是：优先考虑两全寿险，其次终身寿险，可用定期寿险作为补充。"),
        QStringLiteral("  此时的您大多属于事业刚起步，积极累积资产，慢慢确立人生方向的阶段，生活压力较大。适合您的人寿保险投保原则是：优先考虑终身寿险，其次定期寿险，以两全寿险作补充。"),
        QStringLiteral("  现在的您积累了一定的事业基础，但同时对于家庭的责任也达到最高，目前您较多考虑子女教育基金的累积，人寿保险可以帮助您确保这一累积过程不至因为风险而中断。适合您的人寿保险投保原则是：优先考虑终身寿险，其次两全寿险，可用定期寿险作为补充。"),
        QStringLiteral("  通常现在的您积累了一定的事业基础，压力增加，外界风险程度提高。暂无抚养和教育子女责任。适合您的人寿保险投保原则是：优先考虑终身寿险，可以定期寿险作为补充。"),
        QStringLiteral("  此时的家庭中，子女多半已长大成人并有谋生能力，各种压力均减轻，因此负担相对较少。适合您的人寿保险投保原则是：优先考虑终身寿险，以两全寿险和定期寿险作为补充。需要注意的是：如果您目前年龄超过60周岁，可选择的人寿保险险种将较为有限。"),
        QStringLiteral("  此时的您，责任减少，家庭与财务重担也终于可以卸下，应避免购买新保单，依实际需求调整险种搭配。适合您的人寿保险投保原则是：考虑终身寿险。需要注意的是：如果您目前年龄超过60周岁，可选择的人寿保险险种将较为有限。"),
};

struct TCodeText
{
    int Code;
    QString Text;
};

// The hundreds digit is the risk (1 low to 3 high), the tens digit the amount (1 small to 3
// large), the units digit the horizon (1 long, 2 short). The 18 entries cover every combination of
// 3 x 3 x 2 answers.
const TCodeText ExchangeAdvice[] = {
        {111, QStringLiteral("根据我们的测试，您倾向于低风险、长期的外汇投资，投资金额不大。因此我们建议您将您的外汇资产存作定期存款，享受固定的银行挂牌利率，这样您只需承担银行信用风险。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款。")},
        {112, QStringLiteral("根据我们的测试，您倾向于低风险、短期的外汇投资，投资金额不大。因此我们建议您将您的外汇资产存作定期存款，享受固定的银行挂牌利率，这样您只需承担银行信用风险。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款。")},
        {121, QStringLiteral("根据我们的测试，您倾向于低风险、长期外汇投资，投资金额中等。因此我们建议您将您的外汇资产存作定期存款或调期存款。定期存款享受固定的银行挂牌利率，这样您只需承担银行信用风险。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款，在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。")},
        {122, QStringLiteral("根据我们的测试，您倾向于低风险、短期外汇投资，投资金额中等。因此我们建议您将您的外汇资产存作定期存款或调期存款。定期存款享受固定的银行挂牌利率，这样您只需承担银行信用风险。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款，在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。")},
        {131, QStringLiteral("根据我们的测试，您倾向于低风险、长期外汇投资，投资金额较大。因此我们建议您将您的外汇资产存作定期存款、调期存款以及协议存款、定期存款享受固定的银行挂牌利率，这样您只需承担银行信用风险。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。协议存款属存款类，其利率为同期LIBOR减30BP。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款，在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。协议存款金额应在300万美元以上，需特批。")},
        {132, QStringLiteral("根据我们的测试，您倾向于低风险、短期外汇投资，投资金额较大。因此我们建议您将您的外汇资产存作定期存款、调期存款以及协议存款、。定期存款享受固定的银行挂牌利率，这样您只需承担银行信用风险。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。协议存款属存款类，其利率为同期LIBOR减30BP。同时，我们提醒您根据利率情况决定，如利率偏低，不宜做长期存款，在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。协议存款金额应在300万美元以上，需特批。")},
        {211, QStringLiteral("根据我们的测试，您倾向于中等风险、长期的外汇投资，投资金额较小。因此我们建议您将您的外汇资产存作个人外汇集合存款，也可做调期存款。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。个人外汇集合存款属委托投资类，无存单，投资者需承担银行或其他经营机构的信用风险（如信托公司等）和经营业绩风险，其收益不确定，但有最低收益保证，该产品类似基金，但由于投资于国际市场，基本收益可以保证。同时，我们提醒您在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。个人外汇集合存款一般会有认购期，期限至少一年。")},
        {212, QStringLiteral("根据我们的测试，您倾向于中等风险、短期的外汇投资，投资金额较小。因此我们建议您将您的外汇资产的大部分做调期存款，少量参与个人实盘。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。个人实盘外汇买卖属交易类，需客户承担汇率风险，其收益视客户操作情况而定。同时，我们提醒您在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。")},
        {221, QStringLiteral("根据我们的测试，您倾向于中等风险、长期的外汇投资，投资金额中等。因此我们建议您将您的外汇资产的大部分参与个人实盘，少量作调期存款。调期属委托投资类，需签协议书，无存单，其收益视币种而定，最低一般为年利率1.1%以上。个人实盘外汇买卖属交易类，需客户承担汇率风险，其收益视客户操作情况而定。同时，我们提醒您在调期存款方面，可滚动投资，三个月做一次，日圆最好不要做调期，利率越高的货币其调期收益越高。")},
        {222, QStringLiteral("根据我们的测试，您倾向于中等风险、短期的外汇投资，投资金额中等。因此我们建议您做个人外汇集合存款以及期权宝，期权宝的比例不宜过高。个人外汇集合存款属委托投资类，无存单，投资者需承担银行或其他经营机构的信用风险（如信托公司等）和经营业绩风险，其收益不确定，但有最低收益保证，该产品类似基金，但由于投资于国际市场，基本收益可以保证。期权宝属交易类，客户本金没有风险，以利息做期权投资，其收益视客户操作情况而定，一般会有一定收益。同时，个人外汇集合存款一般会有认购期，期限至少一年。如您对外汇市场非常了解，可更多的选择期权宝业务。")},
        {231, QStringLiteral("根据我们的测试，您倾向于中等风险、长期的外汇投资，投资金额较大。因此我们建议您做利率挂钩结构性存款。此产品属投资类，无存款，签协议，您需要承受利率风险和再投资风险，如符合挂钩条件，则收益较高，需具体设计，投资金额至少100万美元以上。")},
        {232, QStringLiteral("根据我们的测试，您倾向于中等风险、短期的外汇投资，投资金额较大。因此我们建议您做汇率挂钩蛋糕型存款，此产品属投资类，无存款，签协议，您需要承受承受汇率风险，确保最低收益，符合挂钩条件则收益较高，需具体设计，投资金额至少100万美元以上。")},
        {311, QStringLiteral("根据我们的测试，您倾向于高风险、长期的外汇投资，投资金额较小。因此我们建议您做个人实盘外汇买卖并套利。您需要承受汇率风险和一定程度的利率风险，收益无保证，客户自行操作，低位买入高利率货币做定期。")},
        {312, QStringLiteral("根据我们的测试，您倾向于高风险、短期的外汇投资，投资金额较小。因此我们建议您做个人外汇实盘买卖。个人实盘外汇买卖属交易类，需客户承担汇率风险，其收益视客户操作情况而定。")},
        {321, QStringLiteral("根据我们的测试，您倾向于高风险、长期的外汇投资，投资金额中等。因此我们建议您做两得宝。其风险高，本金可能以较差汇率被转换为另一种货币，收益较高，可滚动操作。")},
        {322, QStringLiteral("根据我们的测试，您倾向于高风险、短期的外汇投资，投资金额中等。因此我们建议您做两得宝两得宝。其风险高，本金可能以较差汇率被转换为另一种货币，收益较高，可滚动操作。")},
        {331, QStringLiteral("根据我们的测试，您倾向于高风险、长期的外汇投资，投资金额较大。因此我们建议您做信用挂钩结构性存款、利率挂钩结构性存款。其风险高，需事先约定本金损失比例，收益非常高，一般10%或以上，具体设计需与国际部联系。")},
        {332, QStringLiteral("根据我们的测试，您倾向于高风险、短期的外汇投资，投资金额较大。因此我们建议您做期权买卖，期权买卖属交易类，其风险高，本金可能被转换为其他货币，收益也高。")},
};

bool between(int Value, int Low, int High) { return Value >= Low && Value <= High; }

} // namespace

QString GeneralText(qint64 Fixed4)
{
    const bool negative = Fixed4 < 0;
    // The magnitude is taken in unsigned arithmetic, because negating the smallest qint64 would
    // overflow.
    const quint64 v = negative ? quint64(0) - quint64(Fixed4) : quint64(Fixed4);
    QString text = QString::number(v / 10000);
    // Padding to four digits keeps the zeros after the point: -2500 gives "0" and "2500", then
    // "25" after the chopping, so "-0.25". For 30000 all four zeros go and no point is written.
    QString decimals = QStringLiteral("%1").arg(v % 10000, 4, 10, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    if (!decimals.isEmpty())
        text += QLatin1Char('.') + decimals;
    return negative ? QLatin1Char('-') + text : text;
}

// --- life insurance ------------------------------------------------------------------------------

TLifeCover LifeCover(const TPersonInsurance &P, bool Mate)
{
    const double inflation = fraction(P.Inflate);
    const double incomes = double(P.IncomePerYear) + double(P.MateIncomePerYear);
    // The living costs are split by income: 60000 and 40000 give shares of 0.6 and 0.4. With no
    // income at all the share is 0, which avoids the division and leaves the living costs out of
    // the need.
    const double share = incomes == 0 ? 0 : (Mate ? P.MateIncomePerYear : P.IncomePerYear) / incomes;
    // Debts, like the education, elderly and legacy amounts below, are not scaled by the share:
    // they count in full for the client and again for the mate.
    const double debts = double(P.HouseDebt) + P.CarDebt + P.CreditDebt + P.OtherDebt;
    // LiveFee is a monthly amount, hence the 12. With share 0.6, a fee of 5000, 70 % and 10 years
    // without inflation this is 0.6 * 12 * 5000 * 0.7 * 10 = 252000.
    const double living = share * 12 * double(P.LiveFee) * fraction(P.LivePercent) * yearsFactor(inflation, P.LiveYear);
    const double education = double(P.ChildrenNum) * P.EducationFee * yearsFactor(inflation, P.EducationYear);
    const double elderly = double(P.OldMan) * P.OldManFee * yearsFactor(inflation, P.OldManYear);
    TLifeCover c;
    c.Need = debts + living + P.BakMoney + education + elderly + P.Legacy;
    // Cash counts in full, the other assets only with the percentage that can be turned into
    // money.
    c.Assets = Mate ? P.MateCash + P.MateFlowAsset * fraction(P.MateConvertPercent)
                    : P.ClientCash + P.FlowAsset * fraction(P.ConvertPercent);
    // Existing insurance and assets both reduce the need. A need of 1000000 with 300000 insured
    // and 800000 in assets would be -100000, so the gap is held at 0.
    c.Gap = std::max(0.0, c.Need - (Mate ? P.MateHaveInsure : P.HaveInsure) - c.Assets);
    return c;
}

QString LifeStageText(int ClientAge, bool WithChildren)
{
    // The upper ages belong to their band: 30 is band 0, 31 and 35 are band 1, 50 is band 2, 51 is
    // band 3. A client of 33 without children gets index 1 * 2 + 1 = 3.
    const int stage = ClientAge <= 30 ? 0 : ClientAge <= 35 ? 1 : ClientAge <= 50 ? 2 : 3;
    return LifeStages[stage * 2 + (WithChildren ? 0 : 1)];
}

TAdviceValues PersonValues(const TPersonInsurance &P)
{
    // The checks come before any calculation, so LifeCover below works with bounded ages, years,
    // counts and inflation. The inflation limits of -10000 and 10000 mean -100 % and 100 %.
    requireRange(P.ClientAge, 0, 150, QStringLiteral("客户年龄"));
    requireRange(P.MateAge, 0, 150, QStringLiteral("配偶年龄"));
    for (const int years : {P.LiveYear, P.EducationYear, P.OldManYear})
        requireRange(years, 0, 100, QStringLiteral("年数"));
    for (const int count : {P.ChildrenNum, P.OldMan})
        requireRange(count, 0, 100, QStringLiteral("人数"));
    requireRange(P.Inflate, -10000, 10000, QStringLiteral("通货膨胀率"));

    // The shorter name is padded with blanks to the longer one's width, so the columns line up.
    const int clientBytes = gbk::byteLength(P.ClientName);
    const int mateBytes = gbk::byteLength(P.MateName);
    const auto padded = [](const QString &Name, int Short) {
        // The blanks are entities and have to go in as markup, so the name is escaped here by
        // hand. A name of 4 bytes beside one of 6 gets two blanks; the longer name has a negative
        // difference, which counts as 0.
        return Html(EscapeHtml(Name) + QStringLiteral("&nbsp;").repeated(std::max(0, Short)));
    };
    const TAdviceValue client = padded(P.ClientName, mateBytes - clientBytes);
    const TAdviceValue mate = padded(P.MateName, clientBytes - mateBytes);
    // Multiplying by 100 turns the fraction into a percentage while it is still fixed-point: 350
    // becomes 35000, shown as "3.5".
    const auto percent = [](TFixed4 F) { return Text(GeneralText(F * 100)); };
    const TLifeCover c = LifeCover(P, false);
    const TLifeCover m = LifeCover(P, true);
    // One value for each "$", in the template's order: a name is repeated wherever the page shows
    // it again, and a value added or dropped here would shift all that follow. The last amounts
    // are a tenth and a fifth of each yearly income.
    return {client,
            Text(P.ClientSex),
            Text(number(P.ClientAge)),
            mate,
            Text(P.MateSex),
            Text(number(P.MateAge)),
            percent(P.Inflate),
            client,
            Text(number(P.IncomePerYear)),
            mate,
            Text(number(P.MateIncomePerYear)),
            client,
            Text(number(P.ClientCash)),
            Text(number(P.FlowAsset)),
            percent(P.ConvertPercent),
            mate,
            Text(number(P.MateCash)),
            Text(number(P.MateFlowAsset)),
            percent(P.MateConvertPercent),
            Text(number(P.HouseDebt)),
            Text(number(P.CarDebt)),
            Text(number(P.CreditDebt)),
            Text(number(P.OtherDebt)),
            Text(number(P.HaveInsure)),
            Text(number(P.MateHaveInsure)),
            Text(number(P.LiveFee)),
            percent(P.LivePercent),
            Text(number(P.LiveYear)),
            Text(number(P.BakMoney)),
            Text(number(P.ChildrenNum)),
            Text(number(P.EducationYear)),
            Text(number(P.EducationFee)),
            Text(number(P.OldMan)),
            Text(number(P.OldManYear)),
            Text(number(P.OldManFee)),
            Text(number(P.Legacy)),
            client,
            Text(whole(c.Need)),
            Text(whole(c.Assets)),
            Text(whole(c.Gap)),
            mate,
            Text(whole(m.Need)),
            Text(whole(m.Assets)),
            Text(whole(m.Gap)),
            Text(LifeStageText(P.ClientAge, P.ChildrenNum >= 1)),
            client,
            Text(whole(P.IncomePerYear * 0.1)),
            Text(whole(P.IncomePerYear * 0.2)),
            mate,
            Text(whole(P.MateIncomePerYear * 0.1)),
            Text(whole(P.MateIncomePerYear * 0.2))};
}

// --- car insurance -------------------------------------------------------------------------------

namespace {

int carA(const TCarInsurance &C) { return C.Driver + C.Parking + C.Prevent + C.ABS + C.Capsule; }
int carB(const TCarInsurance &C) { return C.Sex + C.Marriage + C.Age; }

QString theftRating(const TCarInsurance &C)
{
    // The fewest points (a garage and a lock: 4) are the lowest risk too.
    const int points = C.Parking + C.Prevent;
    // Up to 8 points is low, 9 to 12 middle, and 13 or more high.
    return points <= 8 ? Low : between(points, 9, 12) ? Middle : High;
}

// The rating word with the rest of its table cell: a bar a third, two thirds or all of the width.
QString ratingCell(const QString &Rating)
{
    static const QString bar = QStringLiteral("<table border=1 width=180 bordercolor='#ff9900' height=14 cellspacing='1' cellpadding='0'>");
    // After its own bar the markup closes a cell, a row and a table, and then one more cell, none
    // of which it opened. It therefore fits only at a place of the template that lies inside such
    // a nested table.
    if (Rating == High)
        return High + QStringLiteral("</td><td>") + bar + QLatin1Char('\t')
            + QStringLiteral("<tr><td bgcolor='#ff9900'></td> </tr></table> </td></tr></table></td>");
    return Rating + QStringLiteral("</td><td>") + bar
        + QStringLiteral(" <tr><td bgcolor='#ff9900' width='%1'></td><td></td></tr></table></td></tr></table></td>")
              .arg(Rating == Low ? 60 : 120);
}

} // namespace

QString CarRating(const TCarInsurance &C)
{
    const int a = carA(C);
    const int b = carB(C);
    // Low needs exactly 12 points in both groups. With b at 12 a larger a still counts as middle,
    // but once b is above 12, an a over 20 makes the rating high: a 25 and b 12 is middle, a 25
    // and b 14 is high.
    if (a == 12 && b == 12)
        return Low;
    if ((between(a, 12, 20) && between(b, 12, 20)) || (a > 20 && b == 12))
        return Middle;
    return High;
}

TAdviceValues CarValues(const TCarInsurance &C)
{
    requireRange(C.Years, 0, 100, QStringLiteral("车龄"));
    requireRange(C.Price, 0, MaxAmount, QStringLiteral("新车价格"));
    requireRange(C.NewDevice, 0, MaxAmount, QStringLiteral("新增设备价值"));
    requireRange(C.Glass, 0, MaxAmount, QStringLiteral("玻璃价格"));
    const int b = carB(C);
    const int safety = C.ABS + C.Capsule;
    // With b at 12 the owner's rating is low when ABS is 2 and middle otherwise; with b at 25 it
    // is middle when ABS is 2 and high otherwise.
    const QString owner = (b == 12 && C.ABS == 2) ? Low : (between(b, 12, 20) || C.ABS == 2) ? Middle : High;
    // A b of 20 is already high here, while the ratings for the owner and the passengers still
    // count it as middle.
    const QString driver = b == 12 ? Low : b >= 20 ? High : Middle;
    const QString theft = theftRating(C);
    const QString passengers = (safety == 6 && b == 12) ? Low : (between(safety, 6, 14) || between(b, 12, 20)) ? Middle : High;
    // The steps lie at 150000 and 300000: 149999 is low, 150000 and 299999 are middle, 300000 is
    // high.
    const QString price = C.Price <= 149999 ? Low : C.Price <= 299999 ? Middle : High;
    // The car loses a tenth of its remaining value each year: 200000 after 3 years is 0.729 *
    // 200000 = 145800.
    const QString present = whole(std::pow(0.9, C.Years) * C.Price);
    const QString device = number(C.NewDevice);
    const QString glass = number(C.Glass);
    // Mostly pairs of a tick or cross and a rating, then the amounts. The theft rating serves two
    // rows, the theft cover itself and the added devices, and the present value fills four places.
    return {Text(C.VehicleKind),
            Html(ratingCell(CarRating(C))),
            Text(Tick),
            Text(owner),
            Text(Tick),
            Text(driver),
            Text((C.Parking == 2 && (C.Prevent == 2 || C.Prevent == 4)) ? Cross : Tick),
            Text(theft),
            Text(C.NewDevice != 0 ? Tick : Cross),
            Text(theft),
            Text(C.Passenger ? Tick : Cross),
            Text(passengers),
            Text(C.Glass != 0 ? Tick : Cross),
            Text(price),
            Text(C.VehicleKind),
            Text(present),
            Text(present),
            Text(present),
            Text(present),
            Text(device),
            Text(device),
            Text(glass),
            Text(glass)};
}

// --- foreign exchange ------------------------------------------------------------------------------

int ExchangeCode(const TExchange &X) { return X.Answer1 * 100 + X.Answer2 * 10 + X.Answer3; }

QString ExchangeAdviceText(int Code)
{
    // A code that is not in the table gives an empty text, not an error.
    for (const TCodeText &c : ExchangeAdvice)
        if (c.Code == Code)
            return c.Text;
    return QString();
}

TAdviceValues ExchangeValues(const TExchange &X)
{
    static const QString risks[] = {QStringLiteral("您不希望承担风险，收益仅限于存款利息。"),
                                    QStringLiteral("您希望本金和最低收益必须保证，可以部分利息承受风险，以换取较高的收益。"),
                                    QStringLiteral("您愿意承担利息全部损失、或部分本金损失、或货币转换的风险，以换取高收益。")};
    static const QString amounts[] = {QStringLiteral("5万美元以下"), QStringLiteral("5万至100万美元"),
                                      QStringLiteral("100万美元以上")};
    // An answer that is neither 1 nor 2 takes the third text, and below, a horizon other than 1
    // counts as short-term.
    const QString risk = X.Answer1 == 1 ? risks[0] : X.Answer1 == 2 ? risks[1] : risks[2];
    const QString amount = X.Answer2 == 1 ? amounts[0] : X.Answer2 == 2 ? amounts[1] : amounts[2];
    const QString horizon = X.Answer3 == 1 ? QStringLiteral("进行稳定长期的投资，至少一年以上。")
                                           : QStringLiteral("边做边看，进行一年以内的短期投资。");
    return {Text(QStringLiteral("在收益和风险方面的考虑上，") + risk),
            Text(QStringLiteral("您目前拥有的外汇资产数量为") + amount),
            Text(QStringLiteral("您打算在外汇理财中") + horizon), Text(ExchangeAdviceText(ExchangeCode(X)))};
}

// --- real estate -----------------------------------------------------------------------------------

double HouseMonthlyPayment(const THouseInvest &H)
{
    // No loan or no term means no payment; this also keeps the divisions below away from a term of
    // zero months.
    if (H.Borrow <= 0 || H.Years <= 0)
        return 0;
    const double months = 12.0 * H.Years;
    const double rate = fraction(H.Rate);
    // Without interest grow would be 1 and the formula would divide by zero, so the loan is simply
    // spread evenly over the months.
    if (rate == 0)
        return H.Borrow / months;
    const double m = rate / 12;
    // The usual annuity: 100000 at 6 % over one year has m = 0.005 and grow = 1.061678, which
    // gives about 8606.64 a month.
    const double grow = std::pow(1 + m, months);
    return H.Borrow * m * grow / (grow - 1);
}

namespace {

// The present value of the net flows of years 1 to 50 at Rate: the rent less the loan payments of
// the loan years.
double presentValue(const THouseInvest &H, double Monthly, double Rate)
{
    double sum = 0;
    double discount = 1;
    for (int year = 1; year <= 50; ++year) {
        // After the n-th round discount is (1 + Rate) to the power n, so the flow of each year is
        // taken as paid at its end.
        discount *= 1 + Rate;
        // With a rent of 30000 and a monthly payment of 2000 a loan year brings 6000, and a year
        // after the loan the full 30000.
        const double flow = year <= H.Years ? H.Rent - 12 * Monthly : H.Rent;
        sum += flow / discount;
    }
    return sum;
}

} // namespace

double HouseReturnRate(const THouseInvest &H)
{
    const double monthly = HouseMonthlyPayment(H);
    // The money put in by the buyer, which the discounted flows have to earn back.
    const double equity = double(H.AllPay) - H.Borrow;
    // The rate is found by halving the interval from -1 to 5 (-100 % to 500 %). The first guess is
    // 2, the next one 0.5 or 3.5, and so on.
    double low = -1;
    double high = 5;
    double c = -1;
    for (int round = 0; round < 1000; ++round) {
        c = (low + high) / 2;
        // At exactly -1 every discount would be zero. The search gets there when even the rates
        // just above it leave the flows worth less than the equity.
        if (c == -1)
            return -1;
        const double d = equity - presentValue(H, monthly, c);
        // Close to -1 the discounts become so small that the sum can overflow; that too is
        // reported as a rate that cannot be worked out.
        if (!std::isfinite(d))
            return -1;
        // Within one hundredth of a yuan is close enough. When this is not reached, the limit on
        // the rounds ends the loop with the last midpoint.
        if (std::fabs(d) <= 0.01)
            break;
        // Flows worth less than the equity mean the rate is too high, since a higher rate makes
        // later flows count for less.
        if (d > 0)
            high = c;
        else
            low = c;
    }
    return c;
}

int HousePaybackYears(const THouseInvest &H)
{
    const double monthly = HouseMonthlyPayment(H);
    // The cost starts with the buyer's own money, and the loop adds the loan payments, discounted
    // at 8 % like the rents they are compared with.
    double cost = double(H.AllPay) - H.Borrow;
    double discount = 1;
    // Payments far out add nothing that a double could hold.
    for (int year = 1; year <= std::min(H.Years, 2000); ++year) {
        discount *= 1.08;
        cost += 12 * monthly / discount;
    }
    double rents = 0;
    discount = 1;
    for (int year = 1; year <= 50; ++year) {
        discount *= 1.08;
        rents += H.Rent / discount;
        // The hundredth keeps a rounding error from moving the result a year later. For a cost of
        // 100000 without a loan and a rent of 20000, the rents reach about 92458 after 6 years and
        // 104127 after 7, so the answer is 7.
        if (rents + 0.01 >= cost)
            return year;
    }
    // HouseValues writes this 0 as "more than 50" years.
    return 0;
}

QString HouseFinancingText(const THouseInvest &H)
{
    if (H.Borrow < 1)
        return QStringLiteral("对于此项投资，您打算全部使用自有资金，一次性付款购买。");
    // A rate of 500 is shown as "5.00%". The percent sign it brings in is followed by a Chinese
    // character, not a digit, so the last arg cannot take it for a marker.
    return QStringLiteral("对于此项投资，您打算申请%1元年利率为%2的银行贷款，分%3年偿还。")
        .arg(H.Borrow)
        .arg(QString::number(fraction(H.Rate) * 100, 'f', 2) + QLatin1Char('%'))
        .arg(H.Years);
}

TAdviceValues HouseValues(const THouseInvest &H)
{
    // All answers are checked before the first calculation. The loan term may not exceed the 50
    // years that presentValue looks at, and a rate of 10000 is 100 %.
    requireRange(H.Income, 0, MaxAmount, QStringLiteral("年收入"));
    requireRange(H.Price, 0, MaxAmount, QStringLiteral("单价"));
    requireRange(H.AllPay, 0, MaxAmount, QStringLiteral("投资总额"));
    requireRange(H.Rent, 0, MaxAmount, QStringLiteral("年租金"));
    requireRange(H.Borrow, 0, MaxAmount, QStringLiteral("贷款金额"));
    requireRange(H.Years, 0, 50, QStringLiteral("贷款年限"));
    requireRange(H.Rate, 0, 10000, QStringLiteral("贷款利率"));
    requireRange(H.Area, 0, std::numeric_limits<qint64>::max(), QStringLiteral("面积"));
    const double monthly = HouseMonthlyPayment(H);
    const auto item = [](const char *Text) {
        return QStringLiteral("<LI class=r_1>") + QString::fromUtf8(Text) + QStringLiteral("</LI>");
    };
    // Too large means that all loan payments plus the buyer's own money exceed six years' income:
    // 600000 for an income of 100000.
    const bool tooLarge = 6.0 * H.Income < 12 * monthly * H.Years + H.AllPay - H.Borrow;
    // Too heavy means that a year's payments exceed half of income and rent together: 120000 and
    // 24000 allow 72000 a year, or 6000 a month.
    const bool tooHeavy = (double(H.Income) + H.Rent) / 2 < 12 * monthly;
    const double rate = HouseReturnRate(H);
    const int payback = HousePaybackYears(H);
    // A remark that does not apply still gives an empty value, so the rate and the payback years
    // after it keep their places.
    return {Text(number(H.AllPay)),
            Text(GeneralText(H.Area)),
            Text(number(H.Price)),
            Text(number(H.Rent)),
            Text(HouseFinancingText(H)),
            Html(tooLarge ? item("我们认为，相对您目前稳定的年收入来说，此项房地产投资计划过于庞大，资金投入过高，风险较大。") : QString()),
            Html(tooHeavy ? item("我们认为，相对您目前的收入来说，您每月需要偿还的贷款过高，存在一定的还款风险。") : QString()),
            Text(QString::number(rate * 100, 'f', 4) + QLatin1Char('%')),
            Text(payback > 0 ? number(payback) : QStringLiteral("超过50"))};
}

THouseFlows HouseFlows(const THouseInvest &H, int FirstYear)
{
    // The yearly payment is rounded once, so every loan year shows the same whole amount.
    const double yearly = std::round(12 * HouseMonthlyPayment(H));
    THouseFlows f;
    for (int i = 0; i < 32; ++i) {
        f.Years << QString::number(FirstYear + i);
        f.In << double(H.Rent);
        // The first year also carries the buyer's own money: a price of 500000 with 300000
        // borrowed adds 200000 to that year's payment.
        f.Out << (i < H.Years ? yearly : 0.0) + (i == 0 ? double(H.AllPay) - H.Borrow : 0.0);
    }
    return f;
}

} // namespace advice
