// The advice reports: the templates filled safely, the figures of the four kinds of advice, and
// where the reports are written.
#include "AdviceFixture.h"

#include "AdviceReports.h"
#include "AdviceValues.h"

#include "ErrProcess.h"
#include "Gbk.h"
#include "PlantedNames.h"

#include <QDate>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace advice_reports_test {

using namespace plantest;
using namespace advice;

namespace {

QString readGbk(const QString &File) { return gbk::decode(testenv::readAll(File)); }

TAdviceValues texts(const QStringList &Values)
{
    TAdviceValues out;
    for (const QString &v : Values)
        out.push_back(Text(v));
    return out;
}

// ------------------------------------------------------------------------------------------------
// Filling a template

TEST(AdviceTemplate, FillsPlacesInOrderAndKeepsValuesAsText)
{
    struct Case
    {
        const char *name;
        QString templ;
        QStringList values;
        QString expected;
    };
    const Case cases[] = {
        {"places and a literal", QStringLiteral("a$b^c$"), {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("a1b$c2")},
        {"a script stays text", QStringLiteral("<p>$</p>"), {QStringLiteral("<script>x</script>")},
         QStringLiteral("<p>&lt;script&gt;x&lt;/script&gt;</p>")},
        {"a value's $ is no place", QStringLiteral("$|$"), {QStringLiteral("$"), QStringLiteral("z")}, QStringLiteral("$|z")},
        {"a value's ^ stays", QStringLiteral("$"), {QStringLiteral("^5")}, QStringLiteral("^5")},
        {"quotes and ampersands", QStringLiteral("<a title=\"$\">"), {QStringLiteral("\"&")}, QStringLiteral("<a title=\"&quot;&amp;\">")},
        {"more values than places", QStringLiteral("x$"), {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("x1")},
        {"outside GBK as a reference", QStringLiteral("$"), {QString::fromUcs4(U"张😀")}, QStringLiteral("张&#128512;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString result;
        ASSERT_TRUE(FillPlaceholders(c.templ, texts(c.values), result));
        EXPECT_EQ(result, c.expected);
    }
    QString result;
    EXPECT_TRUE(FillPlaceholders(QStringLiteral("<td>$</td>"), {Html(QStringLiteral("<b>x</b>"))}, result));
    EXPECT_EQ(result, QStringLiteral("<td><b>x</b></td>"));
}

TEST(AdviceTemplate, MorePlacesThanValuesFillsNothing)
{
    QString result = QStringLiteral("old");
    EXPECT_FALSE(FillPlaceholders(QStringLiteral("$$$"), texts({QStringLiteral("1"), QStringLiteral("2")}), result));
    EXPECT_TRUE(result.isEmpty());
}

TEST(AdviceTemplate, GeneralNumberText)
{
    const std::pair<qint64, const char *> cases[] = {{300, "0.03"}, {30000, "3"}, {35000, "3.5"}, {0, "0"},
                                                     {-2500, "-0.25"}, {1234567, "123.4567"}};
    for (const auto &[value, text] : cases)
        EXPECT_EQ(GeneralText(value), QString::fromLatin1(text)) << value;
}

// ------------------------------------------------------------------------------------------------
// The figures

TPersonInsurance couple(int ClientAge, int Children)
{
    TPersonInsurance p;
    p.ClientName = QStringLiteral("张三");
    p.MateName = QStringLiteral("李小四");
    p.ClientSex = QStringLiteral("男");
    p.MateSex = QStringLiteral("女");
    p.ClientAge = ClientAge;
    p.MateAge = 29;
    p.Inflate = ToFixed4(0.03);
    p.IncomePerYear = 120000;
    p.MateIncomePerYear = 80000;
    p.ClientCash = 50000;
    p.MateCash = 20000;
    p.FlowAsset = 100000;
    p.MateFlowAsset = 10000;
    p.ConvertPercent = ToFixed4(0.8);
    p.MateConvertPercent = ToFixed4(0.5);
    p.HouseDebt = 300000;
    p.CarDebt = 50000;
    p.CreditDebt = 5000;
    p.OtherDebt = 1000;
    p.HaveInsure = 100000;
    p.MateHaveInsure = 2000000;
    p.LiveFee = 5000;
    p.LivePercent = ToFixed4(0.6);
    p.LiveYear = 10;
    p.BakMoney = 30000;
    p.ChildrenNum = Children;
    p.EducationYear = 15;
    p.EducationFee = 10000;
    p.OldMan = 2;
    p.OldManYear = 10;
    p.OldManFee = 6000;
    p.Legacy = 100000;
    return p;
}

TEST(AdviceFigures, LifeInsuranceNeedsAssetsAndGap)
{
    const TPersonInsurance p = couple(30, 1);
    const double f = [](double i, int n) { return (std::pow(1 + i, n) - 1) / i; }(0.03, 10);
    const double f15 = (std::pow(1.03, 15) - 1) / 0.03;
    const double common = 356000 + 30000 + 1 * 10000 * f15 + 2 * 6000 * f + 100000;
    const double clientNeed = common + 0.6 * 12 * 5000 * 0.6 * f;
    const double mateNeed = common + 0.4 * 12 * 5000 * 0.6 * f;
    const TLifeCover c = LifeCover(p, false);
    const TLifeCover m = LifeCover(p, true);
    EXPECT_NEAR(c.Need, clientNeed, 1e-6);
    EXPECT_NEAR(c.Assets, 130000, 1e-6);
    EXPECT_NEAR(c.Gap, clientNeed - 100000 - 130000, 1e-6);
    EXPECT_NEAR(m.Need, mateNeed, 1e-6);
    EXPECT_EQ(m.Gap, 0); // more cover than need: never below 0

    const TAdviceValues v = PersonValues(p);
    ASSERT_EQ(v.size(), 51u);
    // The shorter name is padded by the bytes it lacks (a Chinese character counts two).
    EXPECT_EQ(v[0].Text, QStringLiteral("张三&nbsp;&nbsp;"));
    EXPECT_TRUE(v[0].Html);
    EXPECT_EQ(v[3].Text, QStringLiteral("李小四"));
    EXPECT_EQ(v[6].Text, QStringLiteral("3"));
    EXPECT_EQ(v[14].Text, QStringLiteral("80"));
    EXPECT_EQ(v[37].Text, QString::number(std::llround(clientNeed)));
    EXPECT_EQ(v[39].Text, QString::number(std::llround(clientNeed - 230000)));
    EXPECT_EQ(v[43].Text, QStringLiteral("0"));
    EXPECT_EQ(v[46].Text, QStringLiteral("12000"));
    EXPECT_EQ(v[50].Text, QStringLiteral("16000"));
}

TEST(AdviceFigures, LifeStageParagraphByAgeAndChildren)
{
    const struct
    {
        int age;
        int children;
        const char *start;
    } cases[] = {{30, 1, "  您的规划重点应以自身保障为主，由于有未独立的子女"}, {31, 0, "  此时的您大多属于事业刚起步，积极累积资产"},
                 {30, 0, "  您的规划重点应以自身保障为主，如果限于"},          {35, 2, "  此时的您大多属于事业刚起步、积极累积资产"},
                 {36, 1, "  现在的您积累了一定的事业基础"},                    {50, 0, "  通常现在的您"},
                 {51, 3, "  此时的家庭中"},                                   {70, 0, "  此时的您，责任减少"}};
    for (const auto &c : cases) {
        const TAdviceValues v = PersonValues(couple(c.age, c.children));
        EXPECT_TRUE(v[44].Text.startsWith(QString::fromUtf8(c.start))) << c.age << ' ' << c.children << ' '
                                                                        << v[44].Text.toStdString();
    }
}

TCarInsurance lowestCar()
{
    TCarInsurance c;
    c.VehicleKind = QStringLiteral("家庭自用车");
    c.Driver = 2;
    c.Parking = 2;
    c.Prevent = 2;
    c.ABS = 2;
    c.Capsule = 4;
    c.Sex = 5;
    c.Marriage = 5;
    c.Age = 2;
    c.Years = 3;
    c.Price = 200000;
    return c;
}

TEST(AdviceFigures, CarRatingsAndCover)
{
    TCarInsurance c = lowestCar();
    EXPECT_EQ(CarRating(c), QStringLiteral("低"));
    TAdviceValues v = CarValues(c);
    ASSERT_EQ(v.size(), 23u);
    EXPECT_TRUE(v[1].Html);
    EXPECT_TRUE(v[1].Text.startsWith(QStringLiteral("低</td><td><table border=1 width=180")));
    EXPECT_TRUE(v[1].Text.contains(QStringLiteral("width='60'")));
    const QStringList covers{"√", "低", "√", "低", "×", "低", "×", "低", "×", "低", "×", "中"};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(v[2 + i].Text, covers[i]) << i;
    EXPECT_EQ(v[15].Text, QStringLiteral("145800")); // 0.9^3 x 200000
    EXPECT_EQ(v[18].Text, v[15].Text);

    // Both sums above 20: high, with the full bar.
    c.Driver = 8;
    c.Parking = 10;
    c.Sex = 10;
    c.Marriage = 10;
    c.Age = 6;
    EXPECT_EQ(CarRating(c), QStringLiteral("高"));
    v = CarValues(c);
    EXPECT_TRUE(v[1].Text.contains(QStringLiteral("'0'>\t<tr><td bgcolor='#ff9900'></td> </tr>")));
    // Only the car's points above 20: middle.
    c.Sex = 5;
    c.Marriage = 5;
    c.Age = 2;
    EXPECT_EQ(CarRating(c), QStringLiteral("中"));
}

TEST(AdviceFigures, ExchangeCodeAndAdvice)
{
    TExchange x;
    x.Answer1 = 2;
    x.Answer2 = 1;
    x.Answer3 = 2;
    EXPECT_EQ(ExchangeCode(x), 212);
    const TAdviceValues v = ExchangeValues(x);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].Text, QStringLiteral("在收益和风险方面的考虑上，您希望本金和最低收益必须保证，可以部分利息承受风险，以换取较高的收益。"));
    EXPECT_EQ(v[1].Text, QStringLiteral("您目前拥有的外汇资产数量为5万美元以下"));
    EXPECT_EQ(v[2].Text, QStringLiteral("您打算在外汇理财中边做边看，进行一年以内的短期投资。"));
    EXPECT_TRUE(v[3].Text.startsWith(QStringLiteral("根据我们的测试，您倾向于中等风险、短期的外汇投资，投资金额较小。因此我们建议您将您的外汇资产的大部分做调期存款")));
    EXPECT_TRUE(ExchangeAdviceText(411).isEmpty());
}

TEST(AdviceFigures, HouseWithoutLoan)
{
    THouseInvest h;
    h.Income = 100000;
    h.Price = 8000;
    h.AllPay = 800000;
    h.Rent = 36000;
    h.Area = ToFixed4(100.5);
    EXPECT_EQ(HouseMonthlyPayment(h), 0);
    const TAdviceValues v = HouseValues(h);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[1].Text, QStringLiteral("100.5"));
    EXPECT_EQ(v[4].Text, QStringLiteral("对于此项投资，您打算全部使用自有资金，一次性付款购买。"));
    EXPECT_TRUE(v[5].Text.contains(QStringLiteral("<LI class=r_1>"))); // 6 x income is below the outlay
    EXPECT_TRUE(v[6].Text.isEmpty());
    // 36000 a year for 50 years against 800000: the rate that makes them equal.
    const double c = HouseReturnRate(h);
    double pv = 0;
    for (int y = 1; y <= 50; ++y)
        pv += 36000 / std::pow(1 + c, y);
    EXPECT_NEAR(pv, 800000, 0.01);
    EXPECT_EQ(v[8].Text, QStringLiteral("超过50")); // 8 % never pays 800000 back from 36000 a year
}

TEST(AdviceFigures, HouseWithLoan)
{
    THouseInvest h;
    h.Income = 200000;
    h.Price = 10000;
    h.AllPay = 1000000;
    h.Rent = 60000;
    h.Borrow = 600000;
    h.Years = 20;
    h.Rate = ToFixed4(0.0612);
    const double m = 0.0612 / 12;
    const double monthly = 600000 * m * std::pow(1 + m, 240) / (std::pow(1 + m, 240) - 1);
    EXPECT_NEAR(HouseMonthlyPayment(h), monthly, 1e-6);
    const TAdviceValues v = HouseValues(h);
    EXPECT_EQ(v[4].Text, QStringLiteral("对于此项投资，您打算申请600000元年利率为6.12%的银行贷款，分20年偿还。"));
    const double c = HouseReturnRate(h);
    double pv = 0;
    for (int y = 1; y <= 50; ++y)
        pv += (y <= 20 ? 60000 - 12 * monthly : 60000) / std::pow(1 + c, y);
    EXPECT_NEAR(pv, 400000, 0.01);
    EXPECT_EQ(v[7].Text, QString::number(c * 100, 'f', 4) + QLatin1Char('%'));
    // The chart's flows: the own money in the first year, the loan payments until it ends.
    const THouseFlows f = HouseFlows(h, 2030);
    ASSERT_EQ(f.Years.size(), 32);
    EXPECT_EQ(f.Years.first(), QStringLiteral("2030"));
    EXPECT_EQ(f.Out[0], 400000 + std::round(12 * monthly));
    EXPECT_EQ(f.Out[19], std::round(12 * monthly));
    EXPECT_EQ(f.Out[20], 0);
    EXPECT_EQ(f.In[31], 60000);
    // Zero rate: the loan shared over the months.
    h.Rate = 0;
    EXPECT_NEAR(HouseMonthlyPayment(h), 2500, 1e-9);
}

TEST(AdviceFigures, AnswersOutOfRangeAreRefusedWithTheirName)
{
    THouseInvest h;
    h.Years = 200;
    try {
        HouseValues(h);
        FAIL() << "no refusal";
    } catch (const ELsError &e) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("贷款年限"))) << e.message.toStdString();
    }
    TCarInsurance c = lowestCar();
    c.Price = -1;
    EXPECT_THROW(CarValues(c), ELsError);
}

// ------------------------------------------------------------------------------------------------
// The reports

class AdviceReportTest : public HtmlTest
{
protected:
    void TearDown() override
    {
        TPersonInsurance::Writer() = {};
        TCarInsurance::Writer() = {};
        TExchange::Writer() = {};
        THouseInvest::Writer() = {};
        HtmlTest::TearDown();
    }
};

TEST_F(AdviceReportTest, ShippedTemplatesTakeExactlyTheirValues)
{
    const struct
    {
        const char *file;
        int values;
    } templates[] = {{"man/Man.dat", 51}, {"car/Car.dat", 23}, {"exchange/Exchange.dat", 4}, {"house/House.dat", 9}};
    for (const auto &t : templates) {
        QString text;
        ASSERT_TRUE(ReadTemplate(html + QStringLiteral("Plan/") + QLatin1String(t.file), text)) << t.file;
        EXPECT_EQ(CountPlaceholders(text), t.values) << t.file;
        EXPECT_FALSE(text.contains(QLatin1Char('^'))) << t.file;
        EXPECT_FALSE(text.contains(QChar(0xFFFD))) << t.file; // read as GBK
    }
}

TEST_F(AdviceReportTest, EachWriterFillsItsTemplateBesideIt)
{
    InstallAdviceWriters();
    TPersonInsurance p = couple(40, 2);
    p.ClientName = QStringLiteral("<b>王</b>");
    QString file;
    ASSERT_TRUE(p.MakeReport(file));
    EXPECT_EQ(file, QFileInfo(html + QStringLiteral("Plan/man/ManReport.htm")).absoluteFilePath());
    QString text = readGbk(file);
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;王&lt;/b&gt;"))) ;
    EXPECT_FALSE(text.contains(QStringLiteral("<b>王")));
    EXPECT_TRUE(text.contains(LifeStageText(40, true)));
    EXPECT_FALSE(text.contains(QLatin1Char('$')));

    TCarInsurance car = lowestCar();
    ASSERT_TRUE(car.MakeReport(file));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Plan/car/CarReport.htm")));
    text = readGbk(file);
    EXPECT_TRUE(text.contains(QStringLiteral("145800")));
    EXPECT_TRUE(text.contains(QStringLiteral("width='60'")));

    TExchange x;
    x.Answer1 = 3;
    x.Answer2 = 3;
    x.Answer3 = 2;
    ASSERT_TRUE(x.MakeReport(file));
    EXPECT_TRUE(readGbk(file).contains(ExchangeAdviceText(332)));

    THouseInvest h;
    h.Income = 200000;
    h.AllPay = 1000000;
    h.Rent = 60000;
    h.Borrow = 600000;
    h.Years = 20;
    h.Rate = ToFixed4(0.05);
    ASSERT_TRUE(h.MakeReport(file));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Plan/house/HouseReport.htm")));
    EXPECT_TRUE(readGbk(file).contains(QStringLiteral("年利率为5.00%")));
    const QImage chart(QFileInfo(file).absolutePath() + QStringLiteral("/RealtyChart.bmp"));
    ASSERT_FALSE(chart.isNull());
    EXPECT_EQ(chart.size(), QSize(640, 240));
}

TEST_F(AdviceReportTest, AMissingTemplateWritesNothing)
{
    ASSERT_TRUE(QFile::remove(html + QStringLiteral("Plan/exchange/Exchange.dat")));
    TExchange x;
    x.Answer1 = 1;
    x.Answer2 = 1;
    x.Answer3 = 1;
    EXPECT_TRUE(WriteExchangeReport(x).isEmpty());
    EXPECT_FALSE(QFile::exists(html + QStringLiteral("Plan/exchange/ExchangeReport.htm")));
    EXPECT_FALSE(QFile::exists(UserFolder(QStringLiteral("exchange")) + QStringLiteral("ExchangeReport.htm")));
}

TEST_F(AdviceReportTest, ATemplateWithAPlaceTooManyIsRefusedAndKeepsTheEarlierReport)
{
    const QString report = html + QStringLiteral("Plan/exchange/ExchangeReport.htm");
    testenv::writeAll(report, "earlier");
    testenv::writeAll(html + QStringLiteral("Plan/exchange/Exchange.dat"), "$ $ $ $ $");
    TExchange x;
    x.Answer1 = 1;
    x.Answer2 = 2;
    x.Answer3 = 1;
    try {
        WriteExchangeReport(x);
        FAIL() << "no refusal";
    } catch (const ELsError &e) {
        EXPECT_TRUE(e.message.contains(QStringLiteral("Exchange.dat"))) << e.message.toStdString();
    }
    EXPECT_EQ(testenv::readAll(report), QByteArray("earlier"));
}

TEST_F(AdviceReportTest, AReportTheInstallationCannotTakeGoesToTheUsersFolder)
{
    // A folder where the report would be: the installation cannot take the file.
    ASSERT_TRUE(QDir().mkpath(html + QStringLiteral("Plan/car/CarReport.htm")));
    const QString file = WriteCarReport(lowestCar());
    EXPECT_EQ(file, QFileInfo(UserFolder(QStringLiteral("car")) + QStringLiteral("CarReport.htm")).absoluteFilePath());
    EXPECT_TRUE(readGbk(file).contains(QStringLiteral("家庭自用车")));

    // The house's chart goes with its report.
    ASSERT_TRUE(QDir().mkpath(html + QStringLiteral("Plan/house/HouseReport.htm")));
    THouseInvest h;
    h.AllPay = 100;
    const QString house = WriteHouseReport(h);
    EXPECT_TRUE(house.startsWith(TSettings::UserDataFolder()));
    EXPECT_TRUE(QFile::exists(QFileInfo(house).absolutePath() + QStringLiteral("/RealtyChart.bmp")));
}


// Another user who may write the installation's page folder: the house report and its chart are
// written there without following anything they put under those names first.
struct AdvicePlantedCase
{
    const char *Name; // the file planted: the report or its chart
    testenv::Plant What;
    testenv::SharedFolder Where;
};

std::vector<AdvicePlantedCase> advicePlantedCases()
{
    std::vector<AdvicePlantedCase> cases;
    for (const char *name : {"HouseReport.htm", "RealtyChart.bmp"})
        for (testenv::Plant p : testenv::AllPlants)
            for (testenv::SharedFolder f : testenv::AllSharedFolders)
                cases.push_back({name, p, f});
    return cases;
}

std::string advicePlantedCaseName(const ::testing::TestParamInfo<AdvicePlantedCase> &info)
{
    return std::string(QString::fromLatin1(info.param.Name).section(QLatin1Char('.'), 0, 0).toStdString()) + "_"
           + testenv::plantName(info.param.What) + "_" + testenv::sharedFolderName(info.param.Where);
}

class AdviceReportPlanted : public AdviceReportTest, public ::testing::WithParamInterface<AdvicePlantedCase>
{
};

TEST_P(AdviceReportPlanted, TheHouseReportNeverFollowsANameAnotherUserPlanted)
{
    const AdvicePlantedCase &c = GetParam();
    const std::string where = advicePlantedCaseName(::testing::TestParamInfo<AdvicePlantedCase>(c, 0));
    const testenv::ScopedUmask umask(077);
    testenv::Scene scene(folder.file(QStringLiteral("scene")));
    const QString pages = html + QStringLiteral("Plan/house");
    ASSERT_NO_FATAL_FAILURE(testenv::Scene::setFolder(pages, c.Where));
    ASSERT_NO_FATAL_FAILURE(scene.plant(pages + QLatin1Char('/') + QLatin1String(c.Name), c.What));
    THouseInvest h;
    h.AllPay = 100;
    QString report;
    try {
        report = WriteHouseReport(h);
    } catch (const ELsError &) {
    }
    scene.expectNothingReachedOthers(where);
    if (!report.isEmpty()) {
        const QString folderOfReport = QFileInfo(report).absolutePath();
        testenv::Scene::expectUsersOwnFile(report, QByteArray(), where + " (the report)");
        testenv::Scene::expectUsersOwnFile(folderOfReport + QStringLiteral("/RealtyChart.bmp"), "BM", where + " (the chart)");
    }
    ::chmod(QFile::encodeName(pages).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Everywhere, AdviceReportPlanted, ::testing::ValuesIn(advicePlantedCases()), advicePlantedCaseName);

namespace advice_forms_test {

// The text of the table row of Html that begins with the cell Name followed by a number cell.
QString amountRow(const QString &Html, const QString &Name)
{
    const qsizetype at = Html.indexOf(QStringLiteral("<td>%1</td><td class=\"n\">").arg(Name));
    if (at < 0)
        return {};
    return Html.mid(at, Html.indexOf(QStringLiteral("</tr>"), at) - at);
}

// The words of the form line that holds the field Name.
QString formLine(const QString &Html, const QString &Name)
{
    const qsizetype at = Html.indexOf(QStringLiteral("name=\"%1\"").arg(Name));
    if (at < 0)
        return {};
    const qsizetype begin = Html.lastIndexOf(QStringLiteral("<div"), at);
    return Html.mid(begin, at - begin);
}

// The texts of the cells of the table row of Html that holds Mark, from Mark on (a cell that holds
// a table of its own gives its text up to that table).
QStringList rowCells(const QString &Html, const QString &Mark)
{
    const qsizetype at = Html.indexOf(Mark);
    if (at < 0)
        return {};
    const QString row = Html.mid(at, Html.indexOf(QStringLiteral("</tr>"), at) - at);
    QStringList cells;
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>([^<]*)"));
    for (auto it = cell.globalMatch(row); it.hasNext();)
        cells << it.next().captured(1);
    return cells;
}

// A question of a form: the words that ask it and what the report shows for its answer.
struct Asked
{
    const char *field;
    const char *asks;
    const char *shows;
};

// Each question of the form in File asks, by name, what the report Text shows for it.
void expectAskedAsShown(const QString &File, const QString &Text, std::initializer_list<Asked> Questions)
{
    const QString form = QString::fromUtf8(testenv::readAll(File));
    for (const Asked &q : Questions) {
        EXPECT_TRUE(formLine(form, QLatin1String(q.field)).contains(QString::fromUtf8(q.asks))) << q.field;
        EXPECT_TRUE(Text.contains(QString::fromUtf8(q.shows))) << q.field;
    }
}

} // namespace advice_forms_test

// Each amount of the car report stands in the row that names it: the equipment's value beside the
// equipment cover, the glass's beside the glass cover.
TEST_F(AdviceReportTest, CarReportPutsEachAmountInTheRowThatNamesIt)
{
    InstallAdviceWriters();
    TCarInsurance car = lowestCar();
    car.NewDevice = 1111;
    car.Glass = 3333;
    QString file;
    ASSERT_TRUE(car.MakeReport(file));
    const QString text = readGbk(file);
    const QString device = advice_forms_test::amountRow(text, QStringLiteral("新增设备损失险"));
    const QString glass = advice_forms_test::amountRow(text, QStringLiteral("玻璃单独破碎险"));
    EXPECT_EQ(device.count(QStringLiteral("1111")), 2) << device.toStdString();
    EXPECT_FALSE(device.contains(QStringLiteral("3333"))) << device.toStdString();
    EXPECT_EQ(glass.count(QStringLiteral("3333")), 2) << glass.toStdString();
    EXPECT_FALSE(glass.contains(QStringLiteral("1111"))) << glass.toStdString();
}

// Every answer of the car questionnaire, each a value of its own, stands in the report where the
// report names it: the vehicle in the heading and the value sentence, the answers' points in the
// rating of each cover, the amounts in the rows of their covers.
TEST_F(AdviceReportTest, EveryCarAnswerStandsWhereTheReportNamesIt)
{
    InstallAdviceWriters();
    TCarInsurance car;
    car.VehicleKind = QStringLiteral("货车"); // Vehicle_lstVehicle: the last option
    car.Driver = 4;                            // Vehicle_rdoDriver2 固定多人
    car.Parking = 6;                           // Vehicle_rdoParking2 专用停车场
    car.Prevent = 2;                           // Vehicle_rdoPrevent3
    car.ABS = 2;                               // Vehicle_rdoABS1 有
    car.Capsule = 4;                           // Vehicle_rdoCapsule1 有
    car.Passenger = true;                      // Vehicle_rdoPassenger1 需要
    car.Sex = 10;                              // Vehicle_rdoSex1 女
    car.Marriage = 5;                          // Vehicle_rdoMarriage2 未婚
    car.Age = 4;                               // Vehicle_rdoAge2 25-30岁或45-60岁
    car.Years = 2;                             // Vehicle_txtYears
    car.Price = 300007;                        // Vehicle_txtPrice: 0.81 x 300007 = 243005.67
    car.NewDevice = 1111;                      // Vehicle_txtNewDevice
    car.Glass = 3333;                          // Vehicle_txtGlass
    QString file;
    ASSERT_TRUE(car.MakeReport(file));
    const QString text = readGbk(file);

    // Points: A = 4 + 6 + 2 + 2 + 4 = 18, B = 10 + 5 + 4 = 19.
    const struct
    {
        const char *fields;
        const char *mark;
        QStringList cells;
    } places[] = {
        {"Vehicle_lstVehicle", "车辆类型：货车</p>", {}},
        {"Vehicle_lstVehicle, Vehicle_txtYears, Vehicle_txtPrice", "<p>您的货车按使用年限折旧后的实际价值约为 243006 元。</p>", {}},
        {"every answer's points: both sums from 12 to 20",
         "<td>总体风险</td><td><table cellspacing=\"0\" cellpadding=\"0\"><tr><td class=\"c\" width=\"30\">中</td>", {}},
        {"Vehicle_rdoSex1, Vehicle_rdoMarriage2, Vehicle_rdoAge2, Vehicle_rdoABS1", "<td>车辆损失险</td><td class=\"c\">",
         {"车辆损失险", "√", "中"}},
        {"Vehicle_rdoSex1, Vehicle_rdoMarriage2, Vehicle_rdoAge2", "<td>第三者责任险</td>", {"第三者责任险", "√", "中"}},
        {"Vehicle_rdoParking2, Vehicle_rdoPrevent3", "<td>全车盗抢险</td><td class=\"c\">", {"全车盗抢险", "√", "低"}},
        {"Vehicle_txtNewDevice, Vehicle_rdoParking2, Vehicle_rdoPrevent3", "<td>新增设备损失险</td><td class=\"c\">",
         {"新增设备损失险", "√", "低"}},
        {"Vehicle_rdoPassenger1, Vehicle_rdoABS1, Vehicle_rdoCapsule1", "<td>车上人员责任险</td>", {"车上人员责任险", "√", "中"}},
        {"Vehicle_txtGlass, Vehicle_txtPrice", "<td>玻璃单独破碎险</td><td class=\"c\">", {"玻璃单独破碎险", "√", "高"}},
        {"Vehicle_txtYears, Vehicle_txtPrice", "<td>车辆损失险</td><td class=\"n\">", {"车辆损失险", "243006", "车辆实际价值"}},
        {"Vehicle_txtYears, Vehicle_txtPrice", "<td>全车盗抢险</td><td class=\"n\">", {"全车盗抢险", "243006", "车辆实际价值"}},
        {"Vehicle_txtYears, Vehicle_txtPrice", "<td>自燃损失险</td><td class=\"n\">", {"自燃损失险", "243006", "车辆实际价值"}},
        {"Vehicle_txtNewDevice", "<td>新增设备损失险</td><td class=\"n\">", {"新增设备损失险", "1111", "新增设备价值 1111 元"}},
        {"Vehicle_txtGlass", "<td>玻璃单独破碎险</td><td class=\"n\">", {"玻璃单独破碎险", "3333", "玻璃价格 3333 元"}},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.fields);
        const QString mark = QString::fromUtf8(p.mark);
        ASSERT_TRUE(text.contains(mark)) << p.mark;
        if (!p.cells.isEmpty()) {
            EXPECT_EQ(advice_forms_test::rowCells(text, mark), p.cells) << text.toStdString();
        }
    }
    EXPECT_TRUE(text.contains(QStringLiteral("width='120'"))); // the middle bar of the overall rating

    // The form asks the vehicle and the amounts by the names the report gives them.
    advice_forms_test::expectAskedAsShown(html + QStringLiteral("Plan/car/car.htm"), text,
                                          {{"Vehicle_lstVehicle", "车辆类型：", "车辆类型：货车"},
                                           {"Vehicle_txtNewDevice", "新增设备价值（元）", "新增设备价值 1111 元"},
                                           {"Vehicle_txtGlass", "玻璃价格（元）", "玻璃价格 3333 元"}});
}

// Every answer of the house questionnaire, each a value of its own, stands in the report where the
// report names it: the amounts under their headings, the loan in the financing sentence, the yearly
// income in the warnings it decides; and the form asks each by the name the report gives it.
TEST_F(AdviceReportTest, EveryHouseAnswerStandsWhereTheReportNamesIt)
{
    InstallAdviceWriters();
    THouseInvest h;
    h.Income = 123457;          // txtIncome
    h.Price = 9877;             // txtPrice
    h.Area = ToFixed4(102.5);   // txtArea
    h.AllPay = 1012345;         // txtAllPay
    h.Rent = 48761;             // txtRent
    h.Borrow = 600013;          // txtBrrow
    h.Rate = ToFixed4(0.0437);  // txtRate 4.37
    h.Years = 17;               // txtYears
    // The income answers the repayment but not the size of the outlay.
    const double yearly = 12 * HouseMonthlyPayment(h);
    ASSERT_LT(6.0 * h.Income, yearly * h.Years + h.AllPay - h.Borrow);
    ASSERT_GE((h.Income + h.Rent) / 2.0, yearly);
    QString file;
    ASSERT_TRUE(h.MakeReport(file));
    const QString text = readGbk(file);

    const QString overview = text.mid(text.indexOf(QStringLiteral("<th>投资总额（元）</th>")));
    const struct
    {
        const char *fields;
        const char *mark;
        QStringList cells;
    } places[] = {
        {"txtAllPay, txtArea, txtPrice, txtRent under 投资总额, 面积, 单价, 预计年租金", "<tr><td class=\"n\">",
         {"1012345", "102.5", "9877", "48761"}},
        {"txtBrrow, txtRate, txtYears", "对于此项投资，您打算申请600013元年利率为4.37%的银行贷款，分17年偿还。", {}},
        {"txtIncome against the outlay", "相对您目前稳定的年收入来说，此项房地产投资计划过于庞大", {}},
    };
    for (const auto &p : places) {
        SCOPED_TRACE(p.fields);
        const QString mark = QString::fromUtf8(p.mark);
        ASSERT_TRUE(overview.contains(mark)) << text.toStdString();
        if (!p.cells.isEmpty()) {
            EXPECT_EQ(advice_forms_test::rowCells(overview, mark), p.cells);
        }
    }
    EXPECT_FALSE(text.contains(QStringLiteral("您每月需要偿还的贷款过高"))) << "the income covers the repayment";

    // Each question of the form asks, by name, what the report shows for it.
    advice_forms_test::expectAskedAsShown(html + QStringLiteral("Plan/house/house.htm"), text,
                                          {{"txtIncome", "家庭年收入（元）", "相对您目前稳定的年收入来说"},
                                           {"txtPrice", "（元/平方米）", "<th>单价（元/平方米）</th>"},
                                           {"txtArea", "面积（平方米）", "<th>面积（平方米）</th>"},
                                           {"txtAllPay", "投资总额（元，含贷款）", "<th>投资总额（元）</th>"},
                                           {"txtRent", "预计年租金（元）", "<th>预计年租金（元）</th>"},
                                           {"txtBrrow", "贷款额（元）", "申请600013元"},
                                           {"txtRate", "贷款年利率（%）", "年利率为4.37%"},
                                           {"txtYears", "贷款年限（年）", "分17年偿还"}});
    const QString yields = text.mid(text.indexOf(QStringLiteral("<th>内部收益率</th>")));
    EXPECT_EQ(advice_forms_test::rowCells(yields, QStringLiteral("<tr><td class=\"n\">")).value(0),
              QString::number(HouseReturnRate(h) * 100, 'f', 4) + QLatin1Char('%'));
}

// The questionnaires ask what their reports take: the house form the yearly income, the total
// investment and the yearly rent; the car form offers, for every question scored "otherwise", an
// answer the user can choose instead of the others (a lone radio button can never be cleared).
TEST_F(AdviceReportTest, FormsAskWhatTheReportsTake)
{
    const QString house = QString::fromUtf8(testenv::readAll(html + QStringLiteral("Plan/house/house.htm")));
    const struct
    {
        const char *field;
        const char *asks;
    } houseFields[] = {{"txtIncome", "年收入"}, {"txtAllPay", "投资总额"}, {"txtRent", "年租金"}, {"txtBrrow", "贷款"}};
    for (const auto &f : houseFields)
        EXPECT_TRUE(advice_forms_test::formLine(house, QLatin1String(f.field)).contains(QString::fromUtf8(f.asks)))
            << f.field;

    const QString car = QString::fromUtf8(testenv::readAll(html + QStringLiteral("Plan/car/car.htm")));
    for (const char *otherwise : {"Vehicle_rdoDriver3", "Vehicle_rdoParking3", "Vehicle_rdoPrevent4", "Vehicle_rdoABS2",
                                  "Vehicle_rdoCapsule2", "Vehicle_rdoPassenger2", "Vehicle_rdoSex2",
                                  "Vehicle_rdoMarriage2", "Vehicle_rdoAge4"})
        EXPECT_TRUE(car.contains(QStringLiteral("type=\"radio\" name=\"%1\"").arg(QLatin1String(otherwise)))) << otherwise;
}

} // namespace
} // namespace advice_reports_test
