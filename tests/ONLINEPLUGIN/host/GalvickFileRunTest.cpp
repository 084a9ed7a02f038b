// The China Merchants Bank plug-in's statement file as the program runs it: an online account made in
// the book by the account classes, the installed plug-in called by the host for that account, its window
// given the file on its "文件导入" tab, and the answer merged into the book by the importer.
#include "BankRunFixture.h"

#include "AcctKinds.h"
#include "Gbk.h"
#include "PluginList.h"

namespace galvick_file_run_test {
namespace {

using namespace bankrun;

constexpr int GalvickId = 2;
const QString ClientNo = QStringLiteral("0755000123");
const QString CardNo = QStringLiteral("6225880000001111");
const QString PayCard = QStringLiteral("招行工资卡");

class GalvickFileRunTest : public BankRunTest
{
protected:
    void SetUp() override
    {
        BankRunTest::SetUp();
        if (HasFatalFailure())
            return;
        install(GalvickLibrary);
        TCurrentAcct acct;
        acct.Name = PayCard;
        acct.CurrType = 1;
        acct.Detail->SetIsOnline(true);
        acct.Detail->BankID = GalvickId;
        acct.Detail->SetAcctNo(CardNo);
        acct.Detail->SetClientNo(ClientNo);
        ASSERT_TRUE(acct.Save()) << templateBook.logText().toStdString();
        payCard = acct.ID;
    }
    // The bank software's statement of the pay card with the given data lines.
    QString statement(const QStringList &Rows)
    {
        const QString path = folder.file(QStringLiteral("cmb-statement.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode((QStringList{QStringLiteral("招商银行一卡通帐务明细"), QStringLiteral("查询时间：2006-03-31 10:20:00"),
                                         QStringLiteral("客户号：[0755 000123]  户名：[张三]"),
                                         QStringLiteral("起始日期：2006-03-01  终止日期：2006-03-31"),
                                         QStringLiteral("# 帐号\t日期  币种 支出 存入 余额 说明 收支类别 流水号")}
                             + Rows + QStringList{QStringLiteral("# 招商银行 www.cmbchina.com 个人银行专业版")})
                                .join(QStringLiteral("\r\n"))));
        return path;
    }
    // Runs the plug-in for the pay card on File as its register would; the message boxes it showed.
    QStringList run(const QString &File)
    {
        FileUser user(File, QStringLiteral("FrmOnline"));
        TPluginList list;
        EXPECT_TRUE(list.RunPlugin(GalvickId, ClientNo, CardNo, PayCard, TPluginList::OptUpdateAccount));
        return user.Boxes;
    }
    QString rows(const QString &Sql) { return testenv::rowsText(*conn.GetConnection(), Sql); }
    // The card's imported lines: day, amount and text, oldest first; adjustments left out.
    QString lines()
    {
        return rows(QStringLiteral("select t.TDate, s.Amount, t.Description from TBStatement s join TBTransaction t on t.ID = s.TransID "
                                   "where s.AcctID = %1 and t.FIID not like '%BalaAdjust' order by t.TDate, s.Amount")
                        .arg(payCard));
    }
    QString balance() { return rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(payCard)).trimmed(); }
    QString adjustments() { return rows(QStringLiteral("select count(*) from TBTransaction where FIID like '%BalaAdjust'")).trimmed(); }
    QString onlineBalance()
    {
        return rows(QStringLiteral("select OnlineBalance from TBAcctState where AcctID = %1").arg(payCard)).trimmed();
    }

    int payCard = 0;
};

QString day(int Year, int Month, int Day) { return QString::number(jetdate::encodeDate(Year, Month, Day), 'f', 0); }

QString row(const QString &Date, const QString &Out, const QString &In, const QString &Balance, const QString &Text, const QString &Serial)
{
    return QStringList{CardNo, Date, QStringLiteral("人民币"), Out, In, Balance, Text, QString(), Serial}.join(QLatin1Char(';'));
}

// A whole statement: its rows, its opening balance brought in by one adjustment, the online balance.
TEST_F(GalvickFileRunTest, AWholeStatementComesWithItsBalances)
{
    const QStringList boxes = run(statement({row("2006-03-02", "0.00", "1,000.00", "2234.56", "转账存入", "0001"),
                                             row("20060310", "200.00", "0.00", "2034.56", "餐饮", "0002")}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(), QStringLiteral("%1|1000|转账存入\n%2|-200|餐饮\n").arg(day(2006, 3, 2), day(2006, 3, 10)));
    EXPECT_EQ(balance(), QStringLiteral("2034.56"));
    EXPECT_EQ(onlineBalance(), QStringLiteral("2034.56"));
}

// Rows on no possible day (past the book's last day, a day the month has not, no day at all written as
// a word) and a row whose amount is no figure: the other rows come, those are named, and as the
// statement is not whole no adjustment stands in for them.
TEST_F(GalvickFileRunTest, RowsOnImpossibleDaysOrWithoutAnAmountAreLeftOutNamedAndForceNoBalance)
{
    const QStringList boxes = run(statement({row("2006-03-02", "0.00", "1,000.00", "2234.56", "转账存入", "0001"),
                                             row("9999-12-31", "10.00", "0.00", "2224.56", "消费", "0002"),
                                             row("2006-02-30", "10.00", "0.00", "2214.56", "网购", "0003"),
                                             row("昨天", "10.00", "0.00", "2204.56", "取款", "0004"),
                                             row("2006-03-05", "一百元", "0.00", "2104.56", "话费", "0005"),
                                             row("2006-03-10", "200.00", "0.00", "1904.56", "餐饮", "0006")}));
    EXPECT_EQ(lines(), QStringLiteral("%1|1000|转账存入\n%2|-200|餐饮\n").arg(day(2006, 3, 2), day(2006, 3, 10)));
    EXPECT_EQ(balance(), QStringLiteral("800.0"));
    EXPECT_EQ(adjustments(), QStringLiteral("0"));
    EXPECT_EQ(onlineBalance(), QStringLiteral("0"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    const QString box = boxes.first();
    for (const QString &named : {QStringLiteral("账户“招行工资卡”有4条交易没有导入"), QStringLiteral("9999-12-31 消费：日期不正确"),
                                 QStringLiteral("2006-02-30 网购：日期不正确"), QStringLiteral("昨天 取款：日期不正确"),
                                 QStringLiteral("2006-03-05 话费：金额无法识别"), QStringLiteral("账户“招行工资卡”的余额没有调整")})
        EXPECT_TRUE(box.contains(named)) << named.toStdString() << "\n" << box.toStdString();
}

// The balance after the last row is no figure: the rows come, the book keeps its own balance (no
// online balance, no adjustment), and the user is told.
TEST_F(GalvickFileRunTest, AnUnreadableBalanceWritesNoAdjustmentAndIsSaid)
{
    const QStringList boxes = run(statement({row("2006-03-02", "0.00", "1,000.00", "2234.56", "转账存入", "0001"),
                                             row("2006-03-10", "200.00", "0.00", "余额不详", "餐饮", "0002")}));
    EXPECT_EQ(lines(), QStringLiteral("%1|1000|转账存入\n%2|-200|餐饮\n").arg(day(2006, 3, 2), day(2006, 3, 10)));
    EXPECT_EQ(balance(), QStringLiteral("800.0"));
    EXPECT_EQ(adjustments(), QStringLiteral("0"));
    EXPECT_EQ(onlineBalance(), QStringLiteral("0"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("账户“招行工资卡”：联网余额无法识别。"))) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("账户“招行工资卡”：交易余额无法识别。"))) << boxes.first().toStdString();
    EXPECT_FALSE(boxes.first().contains(QStringLiteral("没有导入"))) << boxes.first().toStdString();
}

} // namespace
} // namespace galvick_file_run_test
