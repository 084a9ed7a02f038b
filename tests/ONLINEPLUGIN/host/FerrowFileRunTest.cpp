// The ICBC plug-in's statement file as the program runs it: an online account made in the book by the
// account classes, the installed plug-in called by the host for that account, its window given the
// statement file on its "文件导入" tab, and the answer merged into the book by the importer.
#include "BankRunFixture.h"

#include "AcctKinds.h"
#include "Gbk.h"
#include "PluginList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

namespace ferrow_file_run_test {
namespace {

using namespace bankrun;

constexpr int FerrowId = 4;
const QString ClientNo = QStringLiteral("0000111122223333");
const QString HongKongKey = QStringLiteral("工行0000111122223333-00001(港币)");

class FerrowFileRunTest : public BankRunTest
{
protected:
    void SetUp() override
    {
        BankRunTest::SetUp();
        if (HasFatalFailure())
            return;
        install(FerrowLibrary);
    }
    // A current account of the bank made online the way the account classes store one.
    int onlineAccount(const QString &Name, int CurrType, const QString &Key, Currency OnlineBalance = Currency())
    {
        TCurrentAcct acct;
        acct.Name = Name;
        acct.CurrType = CurrType;
        acct.Detail->SetIsOnline(true);
        acct.Detail->BankID = FerrowId;
        acct.Detail->SetAcctNo(Key);
        acct.Detail->SetClientNo(ClientNo);
        acct.State->OnlineBalance = OnlineBalance;
        EXPECT_TRUE(acct.Save()) << templateBook.logText().toStdString();
        return acct.ID;
    }
    QString statement(const QStringList &Rows)
    {
        const QString path = folder.file(QStringLiteral("statement.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode((QStringList{QStringLiteral("中国工商银行个人账户明细-0"), QStringLiteral("卡号: ") + ClientNo,
                                         QStringLiteral("户序号: 00001"), QStringLiteral("户类别: 活期"),
                                         QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")}
                             + Rows)
                                .join(QStringLiteral("\r\n"))));
        return path;
    }
    bool run(const QString &Key, const QString &Name, const QString &File, QStringList *Boxes = nullptr)
    {
        FileUser user(File, QStringLiteral("FrmMain"));
        TPluginList list;
        const bool ran = list.RunPlugin(FerrowId, ClientNo, Key, Name, TPluginList::OptUpdateAccount);
        if (Boxes)
            *Boxes = user.Boxes;
        return ran;
    }
    QString rows(const QString &Sql) { return testenv::rowsText(*conn.GetConnection(), Sql); }
    // The account's lines from the statement: day, amount and text, oldest first.
    QString lines(int Acct)
    {
        return rows(QStringLiteral("select t.TDate, s.Amount, t.Description from TBStatement s join TBTransaction t on t.ID = s.TransID "
                                   "where s.AcctID = %1 and t.FIID not in ('BalaAdjust', 'OnlineBalaAdjust') order by t.TDate, s.Amount")
                        .arg(Acct));
    }
    QString balance(int Acct) { return rows(QStringLiteral("select round(sum(Amount), 2) from TBStatement where AcctID = %1").arg(Acct)).trimmed(); }
};

QString day(int Year, int Month, int Day) { return QString::number(jetdate::encodeDate(Year, Month, Day), 'f', 0); }

// A book account whose name names no currency ("港币现金") keeps its own: the rows come in as Hong
// Kong dollars, the account's currency and its key stay as the book has them.
TEST_F(FerrowFileRunTest, TheStatementKeepsTheCurrencyOfTheAccountsKey)
{
    const int hkd = onlineAccount(QStringLiteral("港币现金"), 3, HongKongKey);
    ASSERT_GT(hkd, 0);
    QStringList boxes;
    ASSERT_TRUE(run(HongKongKey, QStringLiteral("港币现金"),
                    statement({QStringLiteral("2006-03-01^工资^港币^钞^1,000.00^0^1,500.00"),
                               QStringLiteral("2006-03-05^消费^港币^钞^0^200^1,300.00")}),
                    &boxes));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("select a.CurrType, d.AcctNo from TBStdAcct a join TBAcctDetail d on d.AcctID = a.ID where a.ID = %1").arg(hkd)),
              QStringLiteral("3|%1\n").arg(HongKongKey));
    EXPECT_EQ(lines(hkd), QStringLiteral("%1|1000|工资\n%2|-200|消费\n").arg(day(2006, 3, 1), day(2006, 3, 5)));
    // The opening balance of the statement and its rows: the bank's closing balance to the cent.
    EXPECT_EQ(balance(hkd), QStringLiteral("1300.0"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TBTransaction where FIID = 'OnlineBalaAdjust'")), QStringLiteral("0\n"));
}

// A file listing its rows newest first, with a paid-out amount printed with a minus sign and a row whose
// date has a two-digit year: the period runs from the earliest row to the latest, the payment is money
// out, the row without a whole year is left out and named (and so no balance is adjusted), and a second
// import of the same file changes nothing.
TEST_F(FerrowFileRunTest, ANewestFirstStatementWithSignedAmountsComesInOnceAndRight)
{
    const int hkd = onlineAccount(QStringLiteral("活期(港币)"), 3, HongKongKey);
    ASSERT_GT(hkd, 0);
    const QString file = statement({QStringLiteral("2006-03-05^消费^港币^钞^0^-100.00^1,400.00"),
                                    QStringLiteral("06-03-03^工资^港币^钞^0^0^1,500.00"),
                                    QStringLiteral("2006-03-01^工资^港币^钞^1,000.00^0^1,500.00")});
    QStringList boxes;
    ASSERT_TRUE(run(HongKongKey, QStringLiteral("活期(港币)"), file, &boxes));
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("06-03-03 工资：日期不正确"))) << boxes.first().toStdString();
    const QString expected = QStringLiteral("%1|1000|工资\n%2|-100|消费\n").arg(day(2006, 3, 1), day(2006, 3, 5));
    EXPECT_EQ(lines(hkd), expected);
    EXPECT_EQ(balance(hkd), QStringLiteral("900.0"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from TBTransaction where FIID like '%BalaAdjust'")), QStringLiteral("0\n"));

    ASSERT_TRUE(run(HongKongKey, QStringLiteral("活期(港币)"), file, &boxes));
    EXPECT_EQ(lines(hkd), expected);
    EXPECT_EQ(balance(hkd), QStringLiteral("900.0"));
}

// A statement file with a row on a day outside the book and a row without a readable amount: the other
// rows come, those two are named, and no figure stands in for them.
TEST_F(FerrowFileRunTest, AFileRowOnAnImpossibleDayOrWithoutAnAmountIsLeftOutAndNamed)
{
    const int hkd = onlineAccount(QStringLiteral("活期(港币)"), 3, HongKongKey);
    ASSERT_GT(hkd, 0);
    QStringList boxes;
    ASSERT_TRUE(run(HongKongKey, QStringLiteral("活期(港币)"),
                    statement({QStringLiteral("2006-03-01^工资^港币^钞^1,000.00^0^1,500.00"),
                               QStringLiteral("9999-12-31^消费^港币^钞^0^10.00^1,490.00"),
                               QStringLiteral("2006-03-03^网购^港币^钞^0^一百元^1,390.00"),
                               QStringLiteral("2006-03-05^餐饮^港币^钞^0^200^1,290.00")}),
                    &boxes));
    EXPECT_EQ(lines(hkd), QStringLiteral("%1|1000|工资\n%2|-200|餐饮\n").arg(day(2006, 3, 1), day(2006, 3, 5)));
    EXPECT_EQ(balance(hkd), QStringLiteral("800.0"));
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("有2条交易没有导入"))) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("9999-12-31 消费：日期不正确"))) << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("2006-03-03 网购：金额无法识别"))) << boxes.first().toStdString();
}

// The account already has a later month (a whole June file, read first) and the online balance an
// earlier download left. A file gives no balance of the bank's today: that balance stays. A May file with
// an unreadable row gets no adjustment at its end, as its box says: the book holds the rows read. A whole
// May file keeps June's balance with the adjustment at its end.
TEST_F(FerrowFileRunTest, AFileWritesOnlyTheBalancesItGives)
{
    const struct
    {
        const char *what;
        QStringList may;
        QString lines; // May's rows in the book afterwards
        int endAdjustments; // on the file's last day
        QString balance;
        QString said; // in the one box, or none
    } cases[] = {
        {"a file with an unreadable row",
         {QStringLiteral("2006-05-01^工资^港币^钞^1,000.00^0^1,000.00"), QStringLiteral("2006-05-03^网购^港币^钞^0^一百元^900.00"),
          QStringLiteral("2006-05-05^餐饮^港币^钞^0^200^800.00")},
         QStringLiteral("%1|1000|工资\n%2|-200|餐饮\n").arg(day(2006, 5, 1), day(2006, 5, 5)), 0, QStringLiteral("1300.0"),
         QStringLiteral("有1条交易没有导入")},
        {"a whole file",
         {QStringLiteral("2006-05-01^工资^港币^钞^1,000.00^0^1,000.00"), QStringLiteral("2006-05-05^餐饮^港币^钞^0^200^800.00")},
         QStringLiteral("%1|1000|工资\n%2|-200|餐饮\n").arg(day(2006, 5, 1), day(2006, 5, 5)), 1, QStringLiteral("500.0"), QString()},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("活期%1(港币)").arg(++n);
        const QString key = QStringLiteral("工行99998888777766%1-00001(港币)").arg(n, 2, 10, QLatin1Char('0'));
        const int acct = onlineAccount(name, 3, key, Currency::fromUnits(1234));
        ASSERT_GT(acct, 0);
        const QString stored = rows(QStringLiteral("select round(OnlineBalance, 2) from TBAcctState where AcctID = %1").arg(acct));
        QStringList boxes;
        ASSERT_TRUE(run(key, name, statement({QStringLiteral("2006-06-01^工资^港币^钞^500.00^0^500.00")}), &boxes));
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows(QStringLiteral("select round(OnlineBalance, 2) from TBAcctState where AcctID = %1").arg(acct)), stored);

        boxes.clear();
        ASSERT_TRUE(run(key, name, statement(c.may), &boxes));
        EXPECT_EQ(lines(acct), c.lines + QStringLiteral("%1|500|工资\n").arg(day(2006, 6, 1)));
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1 = %1 and FIID = 'BalaAdjust' and TDate = %2")
                                              .arg(acct)
                                              .arg(day(2006, 5, 5))),
                  c.endAdjustments);
        EXPECT_EQ(TemplateBookTest::count(QStringLiteral("from TBTransaction where AcctNo1 = %1 and FIID like '%%BalaAdjust'").arg(acct)),
                  c.endAdjustments);
        EXPECT_EQ(balance(acct), c.balance);
        EXPECT_EQ(rows(QStringLiteral("select round(OnlineBalance, 2) from TBAcctState where AcctID = %1").arg(acct)), stored);
        if (c.said.isEmpty()) {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
            continue;
        }
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.first().contains(c.said)) << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains(QStringLiteral("的余额没有调整"))) << boxes.first().toStdString();
    }
}

} // namespace
} // namespace ferrow_file_run_test
