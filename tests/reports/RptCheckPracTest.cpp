// The household goods list and the goods movements on a book of two goods accounts: quantities and
// values from the goods' unit values, groups by account and category with a "小计" only under more
// than one line, the total in the base currency; the movements' title, columns and period.
#include "InvestFixture.h"

#include "RptCheckPrac.h"
#include "RptPracChangeDetail.h"

#include "tvDatetimePicker.h"

#include <QCheckBox>
#include <QComboBox>

namespace reporttest {
namespace check_prac_test {
namespace {

using namespace reports;

constexpr int Home = 801, OldHome = 802;
constexpr int Tv = 901, Fridge = 902, Sofa = 903, Camera = 904, Fan = 905;

class Goods : public InvestBook
{
protected:
    void SetUp() override
    {
        InvestBook::SetUp();
        if (HasFatalFailure())
            return;
        account(Home, QStringLiteral("家里"), 11);
        account(OldHome, QStringLiteral("老家"), 11);
        goods(Tv, QStringLiteral("电视机"), 1, 3000);
        goods(Fridge, QStringLiteral("冰箱"), 1, 2500);
        goods(Sofa, QStringLiteral("沙发"), 2, 4000);
        goods(Camera, QStringLiteral("相机"), 3, 500, Usd);
        goods(Fan, QStringLiteral("旧电扇"), 1, 100);
        move(39, Home, Tv, QStringLiteral("2024-03-02"), 2, 6200);
        move(39, Home, Fridge, QStringLiteral("2024-03-03"), 1, 2800);
        move(39, Home, Sofa, QStringLiteral("2024-03-04"), 1, 4100);
        move(39, Home, Camera, QStringLiteral("2024-03-05"), 1, 520);
        move(39, Home, Fan, QStringLiteral("2024-01-05"), 1, 150);
        move(40, Home, Fan, QStringLiteral("2024-03-06"), -1, 20); // sold: none left
        move(39, OldHome, Tv, QStringLiteral("2024-03-07"), 1, 2900);
    }
    void TearDown() override
    {
        list.reset();
        moves.reset();
        InvestBook::TearDown();
    }
    // A goods purchase (kind 39) or sale (40): the goods' line and the money of the deal.
    void move(int Kind, int Acct, int Goods, const QString &Day, double Quantity, double Money)
    {
        trans({Kind, Day, Acct, Goods, std::abs(Quantity), Money}, {{Acct, Goods, Quantity}});
    }
    // The book's own value of the goods held: quantity x unit value, in yuan.
    double bookGoodsValue(const QString &Where)
    {
        const QList<int> measures{1, Usd};
        double total = 0;
        for (int m : measures)
            total += sum(QStringLiteral("select sum(s.Amount * g.value) as V from TBStatement s, TBPracObj g where "
                                        "s.TransObjectID=g.TransObjID and g.MessureObjID=%1 and %2")
                             .arg(m)
                             .arg(Where))
                     * rateToYuan(m);
        return total;
    }
    TRptCheckPracFM *openList(bool ByAcct, bool ByKind)
    {
        list.reset(NewReportPage<TRptCheckPracFM>());
        list->resize(900, 650);
        list->ReportSet->GroupByAcct = ByAcct;
        list->ReportSet->GroupByPracKind = ByKind;
        return list.get();
    }
    TRptPracChangeDetailFm *openMoves()
    {
        moves.reset(NewReportPage<TRptPracChangeDetailFm>());
        moves->resize(900, 650);
        return moves.get();
    }
    static QString money(double V) { return FormatAmount(2, true, std::abs(V)); }

    std::unique_ptr<TRptCheckPracFM> list;
    std::unique_ptr<TRptPracChangeDetailFm> moves;
};

TEST_F(Goods, ListGroupedByAccountAndCategoryWithSubtotalsOnlyForMoreThanOneLine)
{
    const double home = bookGoodsValue(QStringLiteral("s.AcctID=801"));
    const double all = bookGoodsValue(QStringLiteral("s.AcctID in (801, 802)"));
    ASSERT_DOUBLE_EQ(home, 6000 + 2500 + 4000 + 3500);
    TRptCheckPracFM *p = openList(true, true);
    EXPECT_EQ(p->GetTitle(), QStringLiteral("家居物品清单"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    EXPECT_TRUE(p->ckAcct->isChecked());
    EXPECT_TRUE(p->CkPrac->isChecked());
    TReportDoc &doc = p->Report;
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("电视机"), {QStringLiteral("电视机"), QStringLiteral("2"), QStringLiteral("人民币"), QStringLiteral("6,000.00")}},
        {QStringLiteral("相机"), {QStringLiteral("相机"), QStringLiteral("1"), QStringLiteral("美元"), QStringLiteral("500.00")}},
        {QStringLiteral("家用电器小计"), {QStringLiteral("家用电器小计"), QStringLiteral("人民币"), QStringLiteral("8,500.00")}},
        {QStringLiteral("家里小计"), {QStringLiteral("家里小计"), QStringLiteral("人民币"), money(home)}},
        {QStringLiteral("总计"), {QStringLiteral("总计"), QStringLiteral("人民币"), money(all)}},
    };
    for (const auto &[label, expected] : cases)
        EXPECT_EQ(linesWith(doc, label).value(0), expected) << label;
    const QStringList texts = textsIn(doc);
    EXPECT_FALSE(texts.contains(QStringLiteral("家具家私小计"))) << "one line in the category";
    EXPECT_FALSE(texts.contains(QStringLiteral("老家小计"))) << "one line in the account";
    EXPECT_FALSE(texts.contains(QStringLiteral("旧电扇"))) << "none left";
    EXPECT_TRUE(texts.contains(QStringLiteral("账户")));
    EXPECT_TRUE(texts.contains(QStringLiteral("物品种类")));
    EXPECT_DOUBLE_EQ(p->Total, all);
    shots(p, QStringLiteral("check-prac"));
}

TEST_F(Goods, UngroupedListPrintsEachGoodsOnce)
{
    TRptCheckPracFM *p = openList(false, false);
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QList<QStringList> tv = linesWith(p->Report, QStringLiteral("电视机"));
    ASSERT_EQ(tv.size(), 1);
    EXPECT_EQ(tv.first(), (QStringList{QStringLiteral("电视机"), QStringLiteral("3"), QStringLiteral("人民币"), QStringLiteral("9,000.00")}));
    const QStringList texts = textsIn(p->Report);
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("小计")));
    EXPECT_FALSE(texts.contains(QStringLiteral("账户")));
    // The quick boxes store the grouping at once.
    p->ckAcct->click();
    EXPECT_TRUE(p->ReportSet->GroupByAcct);
    TReportSet stored;
    stored.GetIniFile()->FileName = rptSetFile();
    stored.Section = QStringLiteral("TRptCheckPracFM");
    stored.LoadFromIni();
    EXPECT_TRUE(stored.GroupByAcct);
}

TEST_F(Goods, MovementsHaveTheirOwnTitleAndTheGoodsCurrency)
{
    TRptPracChangeDetailFm *p = openMoves();
    EXPECT_EQ(p->GetTitle(), QStringLiteral("物品变动明细"));
    EXPECT_EQ(p->ReportSet->GetReportTitle(), QStringLiteral("物品变动明细表"));
    setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    TReportDoc &doc = p->Report;
    const QStringList texts = textsIn(doc);
    EXPECT_TRUE(texts.contains(QStringLiteral("物品变动明细表")));
    EXPECT_TRUE(texts.contains(QStringLiteral("从2024-03-01到2024-03-31")));
    EXPECT_FALSE(texts.contains(QStringLiteral("股票交易明细")));
    // Grouped by account and goods: both names in group headers, the rows carry the rest.
    const QList<QStringList> camera = linesWith(doc, QStringLiteral("家居物品购买"));
    ASSERT_FALSE(camera.isEmpty());
    bool dollars = false;
    for (const QStringList &l : camera)
        dollars = dollars || l == QStringList{QStringLiteral("家居物品购买"), QStringLiteral("1"), QStringLiteral("520.00"), QStringLiteral("美元")};
    EXPECT_TRUE(dollars) << camera.value(3).join(QLatin1Char('|')).toStdString();
    const QList<QStringList> sale = linesWith(doc, QStringLiteral("家居物品卖出"));
    ASSERT_EQ(sale.size(), 1);
    EXPECT_EQ(sale.first(), (QStringList{QStringLiteral("家居物品卖出"), QStringLiteral("-1"), QStringLiteral("20.00"), QStringLiteral("人民币")}));
    shots(p, QStringLiteral("prac-change"));
}

TEST_F(Goods, MovementsGroupedByGoodsAloneMoveTheAccountColumn)
{
    TRptPracChangeDetailFm *p = openMoves();
    setPeriod(*p->ReportSet, QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"));
    p->ReportSet->GroupByAcct = false;
    p->ReportSet->GroupByObj = true;
    p->RefreshData();
    ASSERT_TRUE(p->HasData());
    const QList<TPlacedMemo> memos = memosIn(p->Report);
    auto leftOf = [&](const QString &Text) {
        for (const TPlacedMemo &m : memos)
            if (m.Memo.Text == Text)
                return m.Left;
        return -1;
    };
    const QStringList texts = textsIn(p->Report);
    EXPECT_TRUE(texts.contains(QStringLiteral("账户名称")));
    EXPECT_FALSE(texts.contains(QStringLiteral("实物名称")));
    // The goods' name heads its group in the first column; the account takes the second.
    EXPECT_LT(leftOf(QStringLiteral("电视机")), leftOf(QStringLiteral("账户名称")));
    EXPECT_EQ(leftOf(QStringLiteral("老家")), leftOf(QStringLiteral("账户名称")));
    EXPECT_EQ(linesWith(p->Report, QStringLiteral("电视机")).value(0), QStringList{QStringLiteral("电视机")});
}

TEST_F(Goods, ATypedDateMakesTheUsersOwnPeriodThatTheNextOpeningKeeps)
{
    TRptPracChangeDetailFm *p = openMoves();
    p->RefreshData();
    EXPECT_EQ(p->CbDateSect->count(), 12);
    EXPECT_EQ(p->CbDateSect->itemText(0), QStringLiteral("有史以来"));
    EXPECT_EQ(p->CbDateSect->itemText(11), QStringLiteral("自定义日期"));
    p->edBeginDate->SetDate(day(2024, 3, 3));
    EXPECT_EQ(p->ReportSet->DateSectIndex, 11);
    EXPECT_EQ(p->CbDateSect->currentIndex(), 11);
    p->edEndDate->SetDate(day(2024, 3, 5));
    moves.reset(); // closed; the next opening reads the settings file
    TRptPracChangeDetailFm *again = openMoves();
    EXPECT_EQ(again->ReportSet->DateSectIndex, 11);
    EXPECT_EQ(again->ReportSet->GetBeginDate(), day(2024, 3, 3));
    EXPECT_EQ(again->ReportSet->GetEndDate(), day(2024, 3, 5));
    again->RefreshData();
    EXPECT_EQ(again->edBeginDate->Date(), day(2024, 3, 3));
    const QStringList texts = textsIn(again->Report);
    EXPECT_TRUE(texts.contains(QStringLiteral("沙发")));
    EXPECT_FALSE(texts.contains(QStringLiteral("电视机"))) << "bought before the period";
    // A preset puts its dates into the pickers.
    again->CbDateSect->setCurrentIndex(9);
    again->CbDateSectSelect(9);
    EXPECT_EQ(again->ReportSet->DateSectIndex, 9);
    EXPECT_EQ(again->edBeginDate->Date(), day(2023, 1, 1));
    EXPECT_EQ(again->edEndDate->Date(), day(2023, 12, 31));
}

} // namespace
} // namespace check_prac_test
} // namespace reporttest
