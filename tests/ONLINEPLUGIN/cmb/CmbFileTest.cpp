// The statement file of the bank's personal banking software: kinds, field splitting, dates, the
// file's accounts and what the import writes into the result.
#include "CMBParseUnt.h"
#include "ExchangeXml.h"
#include "Gbk.h"
#include "LogUtils.h"
#include "ResultXmlUnt.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cmbfile_test {
namespace {

// The data folder is a string literal given as a macro at build time; it joins the literal next to
// it during compilation, so it must stay a literal.
QString fixture(const char *Name) { return QStringLiteral(LARKSPEND_TEST_DATA "/files/") + QLatin1String(Name); }

// Gives each test its own temporary folder, log and optional account book, so nothing carries over
// from one test to the next.
class CmbFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder must be set before the log is opened, otherwise the log would not go to the
        // temporary folder.
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("GalvickTest"));
    }
    void TearDown() override
    {
        // The log is closed before the folder member is destroyed, which happens after TearDown; a
        // file still open could keep the folder from being removed.
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    // Writes the lines as a GBK file with CRLF between them and none after the last, so the last
    // element really is the file's last line. The counter gives each call a new name, and a test
    // can hold several files at once.
    QString write(const QStringList &Lines)
    {
        const QString path = dir.filePath(QStringLiteral("f%1.txt").arg(++files));
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gbk::encode(Lines.join(QStringLiteral("\r\n"))));
        return path;
    }
    // A book with the two statement accounts online at the bank.
    void sysInfo(const QString &Xml)
    {
        // The XML declares GB2312, so its bytes must be encoded to match. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_TRUE(sysDoc.FromBytes(gbk::encode(Xml)));
        parse = std::make_unique<TSysInfoParse>(&sysDoc);
        parse->ParseAll();
    }

    QTemporaryDir dir;
    int files = 0;
    // The parser below keeps a pointer to this document. Members are destroyed in reverse order,
    // so the document must stay declared before it.
    TXmlDocument sysDoc;
    std::unique_ptr<TSysInfoParse> parse;
};

TEST_F(CmbFileTest, FirstLineTellsTheKind)
{
    const QString tail = QStringLiteral("# www.cmbchina.com");
    // Words are weighed together: 外汇历史交易 alone is no known kind, but with 账户信息 after it the file
    // is kind 4. The bank's name is needed as well, so 工商银行帐务明细 gives 0, and 0 means the file is
    // not valid.
    const struct
    {
        const char *title;
        int kind;
    } cases[] = {{"招商银行一卡通帐务明细", 1},         {"招商银行历史交易查询", 1},       {"招商银行当天交易查询", 1},
                 {"招商银行外汇历史交易 账户信息", 4}, {"招商银行外汇历史交易", 0},      {"招商银行交易记录", 3},
                 {"招商银行外汇当天交易", 3},           {"招商银行账户清单", 2},           {"招商银行账户信息", 4},
                 {"工商银行帐务明细", 0},               {"招商银行存款证明", 0}};
    for (const auto &c : cases) {
        const QString path = write({QString::fromUtf8(c.title), QStringLiteral("a"), QStringLiteral("[1]"), QStringLiteral("b"),
                                    QStringLiteral("c"), tail});
        // The constructor reads the file and settles its kind; no account book or result is needed
        // for that.
        Tcmb file(path, {}, {}, {}, nullptr, nullptr);
        EXPECT_EQ(file.FileKind, c.kind) << c.title;
        EXPECT_EQ(file.Valid, c.kind != 0) << c.title;
    }
    // Too few lines, or a last line without the bank's host.
    Tcmb shortFile(write({QStringLiteral("招商银行帐务"), QStringLiteral("# www.cmbchina.com")}), {}, {}, {}, nullptr, nullptr);
    EXPECT_FALSE(shortFile.Valid);
    // Six lines, as many as in the table's files, so only the missing host can be the reason.
    Tcmb noHost(write({QStringLiteral("招商银行帐务"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                       QStringLiteral("d"), QStringLiteral("e")}),
                {}, {}, {}, nullptr, nullptr);
    EXPECT_FALSE(noHost.Valid);
    // A list of accounts with cash or remittance accounts is account information.
    Tcmb list(write({QStringLiteral("招商银行账户清单"), QStringLiteral("a"), QStringLiteral("[1]"), QStringLiteral("美元现汇"),
                     QStringLiteral("c"), tail}),
              {}, {}, {}, nullptr, nullptr);
    EXPECT_EQ(list.FileKind, 4);
}

TEST_F(CmbFileTest, FieldsSplitAtSemicolonsOnly)
{
    // Spaces around a field are trimmed and those inside are kept. Quotes protect a semicolon, a
    // doubled quote inside them stands for one, and a semicolon at the end of the line adds an
    // empty last field.
    const struct
    {
        const char *line;
        QStringList fields;
    } cases[] = {{"a;网上 支付;c", {"a", "网上 支付", "c"}},
                 {"a;\"x;y\";c", {"a", "x;y", "c"}},
                 {" a ; b ;", {"a", "b", ""}},
                 {"\"he said \"\"hi\"\"\";2", {"he said \"hi\"", "2"}}};
    for (const auto &c : cases)
        EXPECT_EQ(TCmbTextFileParser::SplitLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST_F(CmbFileTest, DatesWithAndWithoutDashesAreTheSame)
{
    EXPECT_EQ(cmb::FileDate(QStringLiteral("2006-03-02")), jetdate::encodeDate(2006, 3, 2));
    EXPECT_EQ(cmb::FileDate(QStringLiteral("20060302")), cmb::FileDate(QStringLiteral("2006-03-02")));
    // Zero means no date. It is returned for seven digits, for a day the calendar lacks such as
    // February 30, and for letters, so callers must check for it before using the value.
    EXPECT_EQ(cmb::FileDate(QStringLiteral("2006032")), 0);
    EXPECT_EQ(cmb::FileDate(QStringLiteral("2006-02-30")), 0);
    EXPECT_EQ(cmb::FileDate(QStringLiteral("abcdefgh")), 0);
}

TEST_F(CmbFileTest, TheReaderFindsTheHeaderAndReadsByColumn)
{
    TCmbTextFileParser reader;
    ASSERT_TRUE(reader.LoadFromFile(fixture("statement.txt")));
    EXPECT_TRUE(reader.ContainsText(QStringLiteral("网上 支付")));
    // Finds the header line holding both column names and leaves the reader on the first data row,
    // so fields can be read without calling Next first.
    ASSERT_TRUE(reader.LocateHeader({QStringLiteral("帐号"), QStringLiteral("说明")}));
    EXPECT_EQ(reader.GetField(QStringLiteral("日期")), QStringLiteral("2006-03-02"));
    // A column the header does not have raises an exception with GetField and gives the default
    // with GetFieldDef. An empty cell in a known column is neither: it reads as an empty string,
    // as the 收支类别 check shows.
    EXPECT_THROW(reader.GetField(QStringLiteral("摘要")), EHtmlParseException);
    EXPECT_EQ(reader.GetFieldDef(QStringLiteral("摘要"), QStringLiteral("无")), QStringLiteral("无"));
    ASSERT_TRUE(reader.Next());
    EXPECT_EQ(reader.GetField(QStringLiteral("说明")), QStringLiteral("网上 支付"));
    EXPECT_EQ(reader.GetField(QStringLiteral("收支类别")), QString());
    while (reader.Next()) {
    }
    EXPECT_TRUE(reader.Eof());
    // Past the last row even a known column raises an exception, so loops must test Eof before
    // reading.
    EXPECT_THROW(reader.GetField(QStringLiteral("日期")), EHtmlParseException);
    EXPECT_FALSE(reader.LoadFromFile(dir.filePath(QStringLiteral("missing.txt"))));
}

TEST_F(CmbFileTest, RowsWithoutADateAreSkippedAndAccountsKeepTheirOwnLatestBalance)
{
    Tcmb file(fixture("statement.txt"), {}, {}, {}, nullptr, nullptr);
    ASSERT_TRUE(file.IsStatement());
    EXPECT_EQ(file.FileClientNo(), QStringLiteral("0755000123"));
    EXPECT_EQ(file.EarliestDate(), jetdate::encodeDate(2006, 3, 2));
    EXPECT_EQ(file.LatestDate(), jetdate::encodeDate(2006, 3, 21));
    // Fills Accounts from the rows, so it has to run before the accounts are looked up.
    file.FileAccounts();
    ASSERT_EQ(file.Accounts.Count(), 2);
    const ROnlineAcctInfo *first = file.Accounts.Find(QStringLiteral("6225880000001111"));
    ASSERT_TRUE(first);
    // Two rows on the latest day: the later one gives the balance.
    EXPECT_EQ(first->Balance, Currency::fromRaw(21012600));
    EXPECT_EQ(first->LastDate, jetdate::encodeDate(2006, 3, 21));
    EXPECT_EQ(first->ClientNo, QStringLiteral("0755000123"));
    const ROnlineAcctInfo *second = file.Accounts.Find(QStringLiteral("6225880000002222"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Balance, Currency::fromUnits(40));
    // This account ends on March 15 although the file runs to March 21: the last date belongs to
    // the account, not to the file.
    EXPECT_EQ(second->LastDate, jetdate::encodeDate(2006, 3, 15));
    // The dialog's view of a file account.
    INetBankAccount *view = file.Accounts.Item(0);
    EXPECT_EQ(view->GetAcctNo(), QStringLiteral("6225880000001111"));
    // A file account has no card number apart from the client number, so the view gives that one.
    EXPECT_EQ(view->GetCardNo(), QStringLiteral("0755000123"));
    TResultAcctInfo record;
    // A file account offers only what the dialog shows; asking it for a full result record raises
    // an exception instead of giving a half-filled one.
    EXPECT_THROW(view->FillResultAcct(record), EHtmlParseException);
}

TEST_F(CmbFileTest, RowKindsFollowCategoryAndDescription)
{
    Tcmb file(fixture("statement.txt"), {}, {}, {}, nullptr, nullptr);
    ASSERT_TRUE(file.Reader.LocateHeader({QStringLiteral("帐号")}));
    QList<int> kinds;
    QStringList categories;
    RTransInfo row;
    // No Next before the first read, because LocateHeader already stands on the first row; calling
    // it would lose that row.
    for (; !file.Reader.Eof(); file.Reader.Next()) {
        ASSERT_TRUE(file.ReadRow(row));
        kinds << row.Kind;
        categories << row.Category;
    }
    EXPECT_EQ(kinds, (QList<int>{4, 2, 1, 0, 1, 2, 0}));
    // This row's 收支类别 cell is empty, so the category is taken from its description.
    EXPECT_EQ(categories[1], QStringLiteral("网上 支付"));
    EXPECT_EQ(categories[4], QStringLiteral("利息"));
    // The general category for bank spending, used when the row offers nothing better.
    EXPECT_EQ(categories[5], QStringLiteral("银行账户支出"));
}

TEST_F(CmbFileTest, TransactionsOfTheRequestedAccountGoIntoTheResult)
{
    // All three accounts have the same client number and are online. The last has InstID 4 and not
    // 2, so it belongs to another bank and must not be picked for this file.
    sysInfo(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><AcctList>"
                           "<AcctInfo Name=\"招行工资卡\" AcctNo=\"6225880000001111\" ClientNo=\"0755000123\" IsOnline=\"True\" InstID=\"2\"/>"
                           "<AcctInfo Name=\"招行零用\" AcctNo=\"6225880000002222\" ClientNo=\"0755000123\" IsOnline=\"True\" InstID=\"2\"/>"
                           "<AcctInfo Name=\"工行卡\" AcctNo=\"6222020000001111\" ClientNo=\"0755000123\" IsOnline=\"True\" InstID=\"4\"/>"
                           "</AcctList></SysInfo>"));
    TXmlDocument out;
    TResultXml result(&out);
    Tcmb file(fixture("statement.txt"), QStringLiteral("0755000123"), QStringLiteral("6225880000001111"),
              QStringLiteral("招行工资卡"), parse.get(), &result);
    // The account number narrows the choice to one, although two accounts of the client match the
    // file.
    ASSERT_EQ(file.DownList.size(), 1u);
    EXPECT_EQ(file.DownList[0].Name, QStringLiteral("招行工资卡"));
    ASSERT_TRUE(file.WriteAccounts(false));
    ASSERT_TRUE(file.WriteTransactions(file.EarliestDate(), file.LatestDate()));

    TXmlNode *acct = result.FindAcctNode(QStringLiteral("招行工资卡"), false);
    // The lookup with false does not create the node, so a null result means nothing was written.
    // It is asserted here because the lines below follow the pointer.
    ASSERT_TRUE(acct);
    EXPECT_EQ(acct->AttrText(QStringLiteral("TYPE")), QStringLiteral("2"));
    EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTDETAIL"))->AttrText(QStringLiteral("BANK")), QStringLiteral("2"));
    const TXmlNode *stat = acct->FirstChild(QStringLiteral("ACCTSTAT"));
    EXPECT_EQ(stat->AttrText(QStringLiteral("ONLINEBALA")), QStringLiteral("2101.26"));
    EXPECT_EQ(stat->AttrText(QStringLiteral("DownBeginDate")), QStringLiteral("2006-03-02"));
    EXPECT_EQ(stat->AttrText(QStringLiteral("DownBeginBala")), QStringLiteral("1234.56"));
    EXPECT_EQ(stat->AttrText(QStringLiteral("DownEndDate")), QStringLiteral("2006-03-21"));
    EXPECT_EQ(stat->AttrText(QStringLiteral("DownEndBala")), QStringLiteral("2101.26"));
    EXPECT_FALSE(result.FindAcctNode(QStringLiteral("招行零用"), false));

    TXmlNode *list = result.FindSection(QStringLiteral("TRANSLIST"), false);
    ASSERT_TRUE(list);
    // The file has seven rows; only the four of the requested account are written.
    ASSERT_EQ(list->ChildCount(), 4);
    QStringList types;
    for (const auto &t : list->Children())
        types << t->AttrText(QStringLiteral("TRANSTYPE"));
    EXPECT_EQ(types, (QStringList{"4", "2", "1", "0"}));
    // The transaction's kind decides its child element: CASHXFER for 4, INCEXP for 2 and
    // CASHADJUST for 0.
    const TXmlNode *xfer = list->Children()[0]->FirstChild(QStringLiteral("CASHXFER"));
    ASSERT_TRUE(xfer);
    // Money came in with this transfer, so the requested account stands on the receiving side.
    EXPECT_EQ(xfer->AttrText(QStringLiteral("INACCT")), QStringLiteral("招行工资卡"));
    EXPECT_EQ(xfer->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("1000"));
    const TXmlNode *spent = list->Children()[1]->FirstChild(QStringLiteral("INCEXP"));
    EXPECT_EQ(spent->AttrText(QStringLiteral("CATEGORY")), QStringLiteral("网上 支付"));
    // Amounts are written without trailing zeros, 34.5 and not 34.50.
    EXPECT_EQ(spent->AttrText(QStringLiteral("AMOUNT")), QStringLiteral("34.5"));
    // A category used by a transaction is also entered in the result's own category list.
    EXPECT_TRUE(result.FindCategoryNode(QStringLiteral("网上 支付"), false));
    EXPECT_EQ(list->Children()[3]->FirstChild(QStringLiteral("CASHADJUST"))->AttrText(QStringLiteral("INCDEC")),
              QStringLiteral("-1"));
}

TEST_F(CmbFileTest, ANameNoOnlineAccountHasSelectsNothing)
{
    sysInfo(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><SysInfo><AcctList>"
                           "<AcctInfo Name=\"招行工资卡\" AcctNo=\"6225880000001111\" ClientNo=\"0755000123\" IsOnline=\"True\" InstID=\"2\"/>"
                           "</AcctList></SysInfo>"));
    TXmlDocument out;
    TResultXml result(&out);
    // The client number fits an online account but the name does not. The name is decisive: the
    // choice does not fall back to the client number.
    Tcmb file(fixture("statement.txt"), QStringLiteral("0755000123"), QString(), QStringLiteral("别的账户"), parse.get(), &result);
    EXPECT_TRUE(file.DownList.empty());
    file.WriteAccounts(false);
    file.WriteTransactions(file.EarliestDate(), file.LatestDate());
    // With nothing selected, not even empty sections are created in the result.
    EXPECT_FALSE(result.FindSection(QStringLiteral("TRANSLIST"), false));
    EXPECT_FALSE(result.FindSection(QStringLiteral("ACCTLIST"), false));
    // By client number alone every online account of the client is taken.
    Tcmb byClient(fixture("statement.txt"), QStringLiteral("0755000123"), QString(), QString(), parse.get(), &result);
    // The statement covers two accounts but this book holds only one of them, so one is taken.
    EXPECT_EQ(byClient.DownList.size(), 1u);
}

TEST_F(CmbFileTest, DamagedFilesGiveNoRowsAndNoCrash)
{
    QFile big(dir.filePath(QStringLiteral("big.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit is enough for the file to be refused; resize sets the length without
    // writing any content.
    big.resize(cmb::MaxStatementFileSize + 1);
    big.close();
    Tcmb tooLong(big.fileName(), {}, {}, {}, nullptr, nullptr);
    EXPECT_FALSE(tooLong.Valid);
    const QString garbage = write({QStringLiteral("招商银行帐务明细"), QStringLiteral("x"), QStringLiteral("no brackets"),
                                   QStringLiteral("# 帐号 日期"), QStringLiteral(";;;;;;;;;;;;;;"), QStringLiteral("\"unclosed;"),
                                   QStringLiteral("www.cmbchina.com")});
    Tcmb damaged(garbage, {}, {}, {}, nullptr, nullptr);
    // Valid speaks only for the title, length and host line. The rows between may still be
    // unusable, so callers must expect a valid file without dates or accounts.
    EXPECT_TRUE(damaged.Valid);
    // With no dated row the earliest date stays 0, the same value that FileDate gives for no date.
    EXPECT_EQ(damaged.EarliestDate(), 0);
    damaged.FileAccounts();
    EXPECT_EQ(damaged.Accounts.Count(), 0);
}

} // namespace
} // namespace cmbfile_test
