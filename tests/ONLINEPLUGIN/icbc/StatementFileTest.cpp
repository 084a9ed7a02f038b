// Statement files of the bank: the caret text reader, the file's kind and currency, and the import of
// one account's rows or of the file's account.
#include "Gbk.h"
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "ICBCTxtDataProvider.h"
#include "LogUtils.h"
#include "ResultXmlUnt.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace statementfile_test {
namespace {

Currency money(double Units) { return Currency::fromDouble(Units); }

// GoogleTest builds a new fixture object for each test, so files written by one test cannot be
// seen by the next. The call globals and the log outlive the object, which is why TearDown has to
// undo them by hand.
class StatementFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pluglog::SetLogFolder(dir.filePath(QStringLiteral("logs")));
        pluglog::InitLog(QStringLiteral("Ferrow"));
        // The preamble's card, 户序号 and 户类别 match this key. A test that expects a refusal therefore
        // changes one side: the card line, the kind or the currency of the rows.
        icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-00001(人民币)"),
                             QStringLiteral("活期"));
    }
    // TearDown runs before the fixture's members are destroyed, so the log is closed before dir
    // deletes the folder it was pointed at.
    void TearDown() override
    {
        icbc::ResetGlobals();
        pluglog::CloseLog();
        pluglog::SetLogFolder(QString());
    }
    // Writes the lines as GBK with CRLF endings, the last line included. Without QIODevice::Text
    // the bytes reach the disk unchanged. Leaving the function destroys f, which flushes and
    // closes it, so the returned path can be opened at once. A failed open is an EXPECT because
    // ASSERT needs a void function.
    QString write(const QString &Name, const QStringList &Lines)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(gbk::encode(Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        return path;
    }
    QStringList preamble(int Kind)
    {
        return {QStringLiteral("中国工商银行个人账户明细-%1").arg(Kind), QStringLiteral("卡号: 0000111122223333"),
                QStringLiteral("户序号: 00001"), QStringLiteral("户类别: 活期")};
    }
    QTemporaryDir dir;
};

// Carets side by side act as one separator and a leading caret adds no field, but a blank between
// two carets is kept as an empty field, and so is the end after a last caret. Thus "a^^b" has two
// fields while "a^ ^b" and "a^b^" have three. Fields lose their outer spaces.
TEST(CaretSplitTest, EmptyPiecesCountOnlyAtTheEnd)
{
    const struct
    {
        const char16_t *line;
        QStringList fields;
    } cases[] = {
        {u"a^^b", {QStringLiteral("a"), QStringLiteral("b")}},
        {u"a^ ^b", {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {u"a^b^", {QStringLiteral("a"), QStringLiteral("b"), QString()}},
        {u"^a^b", {QStringLiteral("a"), QStringLiteral("b")}},
        {u" a ^ b ", {QStringLiteral("a"), QStringLiteral("b")}},
        {u"plain", {QStringLiteral("plain")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TICBCTxtDataProvider::SplitLine(QString::fromUtf16(c.line)), c.fields)
            << QString::fromUtf16(c.line).toStdString();
}

TEST_F(StatementFileTest, HeaderOnLineFiveAndDataToTheLastLineOfItsWidth)
{
    QStringList lines = preamble(0);
    lines << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额");
    // Row 15 becomes "2006-03-15^存入^人民币^钞^15^0^150,,", the source of the last balance checked
    // below.
    for (int i = 1; i <= 15; ++i)
        lines << QStringLiteral("2006-03-%1^存入^人民币^钞^%2^0^%3,,").arg(i, 2, 10, QLatin1Char('0')).arg(i).arg(i * 10);
    lines << QStringLiteral("#人民币合计^120^0");
    TICBCTxtDataProvider reader(write(QStringLiteral("a.txt"), lines));
    ASSERT_TRUE(reader.LocateHeader({QStringLiteral("交易日期"), QStringLiteral("余额")}));
    EXPECT_EQ(reader.Columns.size(), 7);
    EXPECT_EQ(reader.CurRow, 5);
    EXPECT_EQ(reader.LastRow, 19);
    int rows = 0;
    QString last;
    // LocateHeader already leaves the reader on the first data row, so the loop tests Eof before
    // its first Next; calling Next first would skip a row.
    for (; !reader.Eof(); reader.Next()) {
        ++rows;
        last = reader.GetField(QStringLiteral("余额"));
    }
    EXPECT_EQ(rows, 15);
    EXPECT_EQ(last, QStringLiteral("150")); // trailing commas are gone
    EXPECT_FALSE(reader.Next());
}

// One enclosing pair of single or double quotes is stripped, and a doubled quote inside becomes
// one: "y""z" reads as y"z. An unknown column throws from GetField but yields the caller's default
// from GetFieldDef.
TEST_F(StatementFileTest, FieldErrorsAndQuotes)
{
    TICBCTxtDataProvider reader(write(QStringLiteral("q.txt"), {QStringLiteral("甲^乙^丙"), QStringLiteral("'x'^\"y\"\"z\"^3")}));
    ASSERT_TRUE(reader.LocateHeader({QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(reader.GetField(QStringLiteral("甲")), QStringLiteral("x"));
    EXPECT_EQ(reader.GetField(QStringLiteral("乙")), QStringLiteral("y\"z"));
    EXPECT_THROW(reader.GetField(QStringLiteral("丁")), EHtmlParseException);
    EXPECT_EQ(reader.GetFieldDef(QStringLiteral("丁"), QStringLiteral("-")), QStringLiteral("-"));
    EXPECT_FALSE(reader.LocateHeader({QStringLiteral("戊")}));
}

// The line after the header has two fields against three, so there is no data row and Eof holds
// straight after a successful LocateHeader.
TEST_F(StatementFileTest, HeaderAloneGivesNoRows)
{
    TICBCTxtDataProvider reader(write(QStringLiteral("h.txt"), {QStringLiteral("甲^乙^丙"), QStringLiteral("合计^1")}));
    ASSERT_TRUE(reader.LocateHeader({QStringLiteral("甲")}));
    EXPECT_TRUE(reader.Eof());
}

TEST_F(StatementFileTest, MissingOrOversizedFileRaises)
{
    EXPECT_THROW(TICBCTxtDataProvider(dir.filePath(QStringLiteral("none.txt"))), EHtmlParseException);
    QFile big(dir.filePath(QStringLiteral("big.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // resize sets the length without a buffer of that size being written; one byte over the limit
    // is enough for the constructor to throw.
    big.resize(icbc::MaxStatementFileSize + 1);
    big.close();
    EXPECT_THROW(TICBCTxtDataProvider(big.fileName()), EHtmlParseException);
}

// The kind is the number after the hyphen, with spaces before it skipped and text after it
// ignored. A title without such a number gives 0, which is also the kind of an ordinary account
// statement.
TEST_F(StatementFileTest, KindAndCurrencyOfAFile)
{
    EXPECT_EQ(icbc::StatementFileKind(QStringLiteral("明细- 3 国际卡")), 3);
    EXPECT_EQ(icbc::StatementFileKind(QStringLiteral("没有连字符")), 0);
    EXPECT_EQ(icbc::StatementFileKind(QStringLiteral("明细-x")), 0);
    QStringList usd = preamble(1);
    // The 港币 total comes first and the 美元 total last, and the answer is 美元. In the kind 2 file
    // below, the closing total names no currency and the answer is 人民币, although an earlier total
    // names 美元.
    usd << QStringLiteral("#港币合计^1^2") << QStringLiteral("注") << QStringLiteral("#美元合计^1^2");
    EXPECT_EQ(icbc::StatementFileCurrency(1, write(QStringLiteral("u.txt"), usd)), QStringLiteral("美元"));
    QStringList credit = preamble(2);
    credit << QStringLiteral("#美元合计^1") << QStringLiteral("#合计^1");
    EXPECT_EQ(icbc::StatementFileCurrency(2, write(QStringLiteral("c.txt"), credit)), QStringLiteral("人民币"));
}

QStringList intlLines(const QStringList &Preamble)
{
    QStringList lines = Preamble;
    // Two details make mistakes visible: the 余额 column is 0 in each row, so a copied balance would
    // show, and 入账日期 is a day later than 交易日期, so the two dates cannot be confused.
    lines << QStringLiteral("交易日期^交易币种^交易金额^入账日期^入账币种^收入金额^支出金额^余额^交易场所^交易描述")
          << QStringLiteral("2006-03-01^美元^100^2006-03-02^美元^100^0^0^柜台^存入")
          << QStringLiteral("2006-03-03^美元^50^2006-03-04^美元^50^0^0^柜台^存入")
          << QStringLiteral("2006-03-05^美元^30^2006-03-06^美元^0^30^0^商场^消费");
    return lines;
}

// Balances are built from the amounts, not read from the file: 100, then 100 + 50 = 150, then 150
// - 30 = 120. BankBalance stays false on such a row. The period runs from 03-02 to 03-06, which
// are posting dates, not trade dates.
TEST_F(StatementFileTest, InternationalCardBalancesAreARunningTotalAndNotWrittenAsTheBanks)
{
    // Replaces the globals from SetUp before the import, because a 人民币 key would not match these
    // 美元 rows.
    icbc::SetCallGlobals(QStringLiteral("0000111122223333"), QStringLiteral("工行0000111122223333-信用卡(美元)"),
                         QStringLiteral("国际卡(美元)"));
    const QString file = write(QStringLiteral("i.txt"), intlLines(preamble(3)));
    EXPECT_EQ(icbc::StatementFileCurrency(3, file), QStringLiteral("美元"));
    TICBCAccountGroupList list;
    ASSERT_TRUE(list.ImportStatementFile(file, nullptr));
    ASSERT_EQ(list.History.Count(), 3);
    EXPECT_EQ(list.History.Recs(0)->Balance, money(100));
    EXPECT_EQ(list.History.Recs(1)->Balance, money(150));
    EXPECT_EQ(list.History.Recs(2)->Balance, money(120));
    EXPECT_TRUE(list.History.Recs(0)->CardStatement);
    EXPECT_FALSE(list.History.Recs(2)->BankBalance);
    ASSERT_NE(list.BalanceRec, nullptr);
    EXPECT_EQ(list.BalanceRec->BeginDateText, QStringLiteral("2006-03-02"));
    EXPECT_EQ(list.BalanceRec->EndDateText, QStringLiteral("2006-03-06"));
}

// Rows that do not fit are skipped without failing the import: the 美元 row, and the row whose date
// cannot be read even though its currency matches. Of four rows two remain, and the 999 balance of
// the bad row must not surface.
TEST_F(StatementFileTest, AccountStatementTakesTheAccountsCurrencyOnly)
{
    QStringList lines = preamble(0);
    lines << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")
          << QStringLiteral("2006-03-01^工资^人民币^钞^1,000.00^0^1,000.00")
          << QStringLiteral("2006-03-02^结汇^美元^汇^10^0^10")
          << QStringLiteral("不是日期^消费^人民币^钞^0^1^999")
          << QStringLiteral("2006-03-05^消费^人民币^钞^0^200^800.00")
          << QStringLiteral("#人民币合计^1000^200");
    TICBCAccountGroupList list;
    ASSERT_TRUE(list.ImportStatementFile(write(QStringLiteral("s.txt"), lines), nullptr));
    ASSERT_EQ(list.History.Count(), 2);
    EXPECT_EQ(list.History.Recs(0)->Credit, money(1000));
    EXPECT_EQ(list.History.Recs(1)->Debit, money(200));
    EXPECT_EQ(list.History.Recs(1)->Balance, money(800));
    EXPECT_EQ(list.BalanceRec->Name, QStringLiteral("活期"));
    EXPECT_EQ(list.BalanceRec->Account()->AccountCode, QStringLiteral("00001"));
}

// Unlike the mixed file above, no row here is in the key's 人民币, so the import fails as a whole,
// leaves no BalanceRec and explains itself in LastError.
TEST_F(StatementFileTest, StatementOfAnotherCurrencyIsRefusedNamingTheAccount)
{
    QStringList lines = preamble(0);
    lines << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")
          << QStringLiteral("2006-03-02^结汇^美元^汇^10^0^10") << QStringLiteral("2006-03-03^消费^美元^汇^0^5^5");
    TICBCAccountGroupList list;
    EXPECT_FALSE(list.ImportStatementFile(write(QStringLiteral("d.txt"), lines), nullptr));
    EXPECT_EQ(list.BalanceRec, nullptr);
    EXPECT_EQ(list.History.Count(), 0);
    EXPECT_TRUE(list.LastError.contains(QStringLiteral("活期")));
    EXPECT_TRUE(list.LastError.contains(QStringLiteral("人民币")));
}

TEST_F(StatementFileTest, StatementOfAnotherCardOrKindIsRefused)
{
    QStringList other = preamble(0);
    // Index 1 is the card line of the preamble; the title, 户序号 and 户类别 still match the call.
    other[1] = QStringLiteral("卡号: 0000999988887777");
    other << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")
          << QStringLiteral("2006-03-01^工资^人民币^钞^1^0^1");
    TICBCAccountGroupList list;
    EXPECT_FALSE(list.ImportStatementFile(write(QStringLiteral("o.txt"), other), nullptr));
    QStringList kind7 = preamble(7);
    // Header and row are the ones a kind 0 file would use, so the unknown kind 7 is what sets this
    // file apart. The k.doc file below has the right card and kind, but neither a .txt name nor a
    // header.
    kind7 << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")
          << QStringLiteral("2006-03-01^工资^人民币^钞^1^0^1");
    EXPECT_FALSE(list.ImportStatementFile(write(QStringLiteral("k.txt"), kind7), nullptr));
    EXPECT_FALSE(list.ImportStatementFile(write(QStringLiteral("k.doc"), preamble(0)), nullptr));
    EXPECT_EQ(list.History.Count(), 0);
}

// The account key is assembled from the file: card number, 户序号 and the currency of the total line.
// Each successful import replaces the list's content, so Count stays 1 after the second file.
TEST_F(StatementFileTest, AccountFileNeedsTheCardLineAndAKnownKind)
{
    TICBCAccountGroupList list;
    QStringList usd = preamble(1);
    usd << QStringLiteral("#美元合计^1^2");
    ASSERT_TRUE(list.ImportAccountFile(write(QStringLiteral("a.txt"), usd)));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Item(0)->GetAcctNo(), QStringLiteral("工行0000111122223333-00001(美元)"));
    EXPECT_EQ(list.Item(0)->GetAcctTypeName(), QStringLiteral("活期"));

    ASSERT_TRUE(list.ImportAccountFile(write(QStringLiteral("c.txt"), preamble(2))));
    ASSERT_EQ(list.Count(), 1);
    // The preamble says 活期 here too; kind 2 overrides it with 信用卡.
    EXPECT_EQ(list.Item(0)->GetAcctTypeName(), QStringLiteral("信用卡"));

    // A title without a hyphen reads as kind 0, which is an accepted kind, so it is the missing
    // card line that matters here.
    EXPECT_FALSE(list.ImportAccountFile(write(QStringLiteral("n.txt"), {QStringLiteral("随便什么文字")})));
    EXPECT_FALSE(list.ImportAccountFile(write(QStringLiteral("k.txt"), preamble(9))));
    EXPECT_FALSE(list.ImportAccountFile(dir.filePath(QStringLiteral("missing.txt"))));
    // The account from c.txt is gone as well: failed imports do not leave an earlier result
    // behind.
    EXPECT_EQ(list.Count(), 0);
}

// A file gives the balances of its rows, never the bank's balance of today: the account it makes or
// reads is written without an online state, so the book keeps the online balance it has.
TEST_F(StatementFileTest, AFileGivesNoOnlineBalance)
{
    QStringList statement = preamble(0);
    statement << QStringLiteral("交易日期^业务摘要^币种^钞/汇^收入金额^支出金额^余额")
              << QStringLiteral("2006-03-01^工资^人民币^钞^1,000.00^0^1,500.00");
    QStringList account = preamble(0);
    account << QStringLiteral("#人民币合计^1^2");
    // Both ways of reading a file are reduced to a function that returns the record or null, so
    // the loop below can apply the same checks to each.
    const struct
    {
        const char *what;
        std::function<TICBCBalanceRec *(TICBCAccountGroupList &)> read;
    } cases[] = {
        {"a statement file",
         [&](TICBCAccountGroupList &L) {
             return L.ImportStatementFile(write(QStringLiteral("s.txt"), statement), nullptr) ? L.BalanceRec : nullptr;
         }},
        {"an account file",
         [&](TICBCAccountGroupList &L) {
             // static_cast makes no run-time check; it relies on ImportAccountFile having put a
             // TICBCBalanceRec in the list.
             return L.ImportAccountFile(write(QStringLiteral("a.txt"), account)) && L.Count() == 1
                        ? static_cast<TICBCBalanceRec *>(L.Item(0))
                        : nullptr;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TICBCAccountGroupList list;
        TICBCBalanceRec *rec = c.read(list);
        ASSERT_NE(rec, nullptr);
        // Gives both records the same name, so that the lookup by name below finds either one.
        rec->Name = QStringLiteral("活期");
        TResultXml result;
        TResultAcctInfo record;
        ASSERT_TRUE(rec->FillResultAcct(record));
        record.WriteTo(&result);
        const TXmlNode *acct = result.FindAcctNode(QStringLiteral("活期"), false);
        // The account node has to exist first; otherwise a missing ACCTSTAT would prove nothing.
        ASSERT_NE(acct, nullptr);
        EXPECT_EQ(acct->FirstChild(QStringLiteral("ACCTSTAT")), nullptr) << result.GetDocumentText().toStdString();
    }
}

TEST(SplitDigitsTitleTest, CardCodeAndCurrencyOfAKey)
{
    QString card, code, currency;
    icbc::SplitDigitsTitle(QStringLiteral("工行0000111122223333-00002(美元)"), card, code, currency);
    EXPECT_EQ(card, QStringLiteral("0000111122223333"));
    EXPECT_EQ(code, QStringLiteral("00002"));
    EXPECT_EQ(currency, QStringLiteral("美元"));
    // The output variables still hold the first key's parts, so this also shows that a title
    // without a card clears card and code and sets the currency to 人民币.
    icbc::SplitDigitsTitle(QStringLiteral("活期"), card, code, currency);
    EXPECT_EQ(card, QString());
    EXPECT_EQ(code, QString());
    EXPECT_EQ(currency, QStringLiteral("人民币"));
}

} // namespace
} // namespace statementfile_test
