// Statement files the user downloaded from the bank: the rows of one account, or the account itself.
#include "ICBCAccountUnt.h"
#include "ICBCGlobals.h"
#include "ICBCTxtDataProvider.h"
#include "LogUtils.h"
#include "PlugTypePublicUnt.h"
#include "StatementCheck.h"
#include "SysInfoUnt.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Three table layouts stand for four file kinds: ImportStatementFile maps kinds 0 and 1 to
// Account, 2 to Credit and 3 to Intl. The layout then decides the expected columns, the row filter
// and where the balance comes from.
enum class TReader { Account, Credit, Intl };

// Required is what LocateHeader must find before any row is read. Date names the one of those
// columns that dates a row.
struct TFileColumns
{
    QStringList Required;
    QString Date;
};

// The income and expense columns carry the same names in all three layouts, so the row loop reads
// amounts without asking which layout it has. Keep that when adding a layout.
TFileColumns columnsOf(TReader Reader)
{
    switch (Reader) {
    case TReader::Account:
        return {{QStringLiteral("交易日期"), QStringLiteral("业务摘要"), QStringLiteral("币种"), QStringLiteral("钞/汇"),
                 QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额")},
                QStringLiteral("交易日期")};
    case TReader::Credit:
        return {{QStringLiteral("交易日期"), QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额"),
                 QStringLiteral("交易场所"), QStringLiteral("摘要")},
                QStringLiteral("交易日期")};
    case TReader::Intl:
        // Intl is served by the return after the switch, so a value is returned on every path. Its
        // table has two date columns, and rows are dated by the posting date (入账日期), not the
        // transaction date.
        break;
    }
    return {{QStringLiteral("交易日期"), QStringLiteral("交易币种"), QStringLiteral("交易金额"), QStringLiteral("入账日期"),
             QStringLiteral("入账币种"), QStringLiteral("收入金额"), QStringLiteral("支出金额"), QStringLiteral("余额"),
             QStringLiteral("交易场所"), QStringLiteral("交易描述")},
            QStringLiteral("入账日期")};
}

// An empty Value never matches; without that test the bare label would be found and a file of
// another card would pass.
bool fileHasValue(const QString &Text, const QString &Label, const QString &Value)
{
    return !Value.isEmpty() && Text.contains(Label + Value);
}

// Each text taken from the file, the default included, is cut to MaxFieldLength, so an oversized
// cell cannot reach the records whole.
QString field(TCommonExchangeFileParserBase &Reader, const QString &Name, const QString &Default = QString())
{
    return Reader.GetFieldDef(Name, Default).left(icbc::MaxFieldLength);
}

} // namespace

namespace icbc {

// The kind is the number after the first hyphen of the text, with blanks allowed between: "-2"
// gives 2, "- 12" gives 12. No hyphen, or no digit right after it, gives 0, which callers treat as
// a valid kind.
int StatementFileKind(const QString &Text)
{
    const qsizetype dash = Text.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return 0;
    const QString rest = Text.mid(dash + 1).trimmed();
    qsizetype n = 0;
    // Nine digits at most keep toInt within range: 999999999 still fits a 32-bit int, while a
    // longer run could overflow.
    while (n < rest.size() && n < 9 && rest[n] >= QLatin1Char('0') && rest[n] <= QLatin1Char('9'))
        ++n;
    return n == 0 ? 0 : rest.left(n).toInt();
}

// Takes the text after the first Label up to a blank, control character, comma or ideographic
// space, so "卡号: 1234,5" gives "1234". Label has to include its own trailing blank, since a blank
// straight after it would end the value at once. A missing label and an empty value both return an
// empty string.
QString PreambleValue(const QString &Text, const QString &Label)
{
    const qsizetype at = Text.indexOf(Label);
    if (at < 0)
        return {};
    qsizetype p = at + Label.size();
    const qsizetype start = p;
    while (p < Text.size() && p - start < MaxFieldLength && Text[p].unicode() > ' ' && Text[p] != QLatin1Char(',')
           && Text[p] != QChar(0x3000))
        ++p;
    return Text.mid(start, p - start);
}

// Kind 3 takes the currency from the first row of its table; the other kinds take it from a totals
// line in the raw text. Whatever cannot be found falls back to 人民币.
QString StatementFileCurrency(int Kind, const QString &File)
{
    QString result = QStringLiteral("人民币");
    if (Kind == 3) {
        auto reader = OpenStatementReader(File);
        if (reader
            && reader->LocateHeader({QStringLiteral("入账日期"), QStringLiteral("入账币种"), QStringLiteral("收入金额"),
                                     QStringLiteral("支出金额")})
            && !reader->Eof())
            result = CurrencyName(reader->GetFieldDef(QStringLiteral("入账币种"), QStringLiteral("人民币")));
        return result;
    }
    QString text = ReadStatementText(File);
    // The pair is replaced before the lone carriage return; the other way round each "\r\n" would
    // become two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The search runs from the bottom, so the last usable totals line wins.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString &line = lines[i];
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        const qsizetype total = line.indexOf(QStringLiteral("合计"));
        if (hash < 0 || total < 0)
            continue;
        // The currency stands between the hash and 合计: "#美元合计" gives 美元. When 合计 comes before the
        // hash, or nothing lies between them, the result is empty and the search goes on upwards.
        result = total > hash ? line.mid(hash + 1, total - hash - 1).trimmed().left(MaxFieldLength) : QString();
        if (!result.isEmpty())
            break;
        // A kind 2 file settles for 人民币 at the first totals line that names no currency, instead
        // of looking at earlier lines.
        if (Kind == 2) {
            result = QStringLiteral("人民币");
            break;
        }
    }
    return result.isEmpty() ? QStringLiteral("人民币") : result;
}

// Reads the title from its end: "1234-0005(美元)" gives Currency 美元, Code 0005 and Card 1234. A
// title without "(" is taken as 人民币.
void SplitDigitsTitle(const QString &Text, QString &Card, QString &Code, QString &Currency)
{
    QString t = Text;
    if (t.contains(QLatin1Char('('))) {
        const qsizetype open = t.lastIndexOf(QLatin1Char('('));
        Currency = t.mid(open + 1).trimmed();
        const qsizetype close = Currency.lastIndexOf(QLatin1Char(')'));
        if (close >= 0)
            Currency = Currency.left(close);
        t = t.left(open);
    } else
        Currency = QStringLiteral("人民币");
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    // Drops trailing characters that are not ASCII digits, then moves the last run of digits from
    // t to Out. Because t shrinks with each call, the order of the calls decides which number goes
    // where.
    const auto takeDigits = [&](QString &Out) {
        while (!t.isEmpty() && !isDigit(t.back()))
            t.chop(1);
        qsizetype start = t.size();
        while (start > 0 && isDigit(t.at(start - 1)))
            --start;
        Out = t.mid(start);
        t = t.left(start);
    };
    // Code must be taken before Card. With a single run of digits in the title, Code gets it and
    // Card stays empty.
    takeDigits(Code);
    takeDigits(Card);
}

} // namespace icbc

// Builds one group with one account and one balance record from the file's preamble. The list is
// cleared before the file is even looked for, so a refused file does not bring the former accounts
// back.
bool TICBCAccountGroupList::ImportAccountFile(const QString &File)
{
    LastError.clear();
    Clear();
    try {
        if (!QFileInfo::exists(File))
            return false;
        const QString text = icbc::ReadStatementText(File);
        const QString card = icbc::PreambleValue(text, QStringLiteral("卡号: "));
        const QString serial = icbc::PreambleValue(text, QStringLiteral("户序号: "));
        QString kindText = icbc::PreambleValue(text, QStringLiteral("户类别: "));
        const int kind = icbc::StatementFileKind(text);
        // Only a statement of the bank: its card line and one of its four file kinds.
        if (card.isEmpty() || kind < 0 || kind > 3) {
            pluglog::Log(QStringLiteral("not a statement file of the bank"));
            return false;
        }
        // Kinds 2 and 3 override the type printed in the file; kinds 0 and 1 keep it as read.
        if (kind == 2)
            kindText = QStringLiteral("信用卡");
        else if (kind == 3)
            kindText = QStringLiteral("国际卡");
        TICBCAccountGroup *group = AddGroup();
        group->CardType = QStringLiteral("未知卡类型");
        group->CardNum = card;
        TICBCAccount *acct = group->Add();
        acct->CardType = IsCreditCardType(kindText) ? QStringLiteral("信用卡") : kindText;
        acct->AccountType = acct->CardType;
        acct->AccountCode = serial;
        acct->CardNum = card;
        TICBCBalanceRec *rec = acct->Balances.Add();
        rec->CurrencyType = icbc::StatementFileCurrency(kind, File);
        // A file gives no balance of the bank's today: the book keeps the online balance it has.
        rec->BalanceKnown = false;
        return true;
    } catch (const std::exception &e) {
        pluglog::Log(QStringLiteral("account file unreadable: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// Reads the rows of the account named by G_AccountNo into History. The file has to pass the checks
// of kind, card, sub-account and header in turn before a row is taken. Of the failures, only the
// one where no row was accepted sets LastError here.
bool TICBCAccountGroupList::ImportStatementFile(const QString &File, const TSysInfoParse *Parse)
{
    LastError.clear();
    History.Clear();
    Clear();
    QString card, code, currency;
    icbc::SplitDigitsTitle(G_AccountNo, card, code, currency);
    currency = CurrencyName(currency);
    // Stands in when the system's account list gives no card number; an empty string would make
    // fileHasValue fail as well.
    QString cardNo = QStringLiteral("*");
    const TSysAccountInfo *sys = nullptr;
    // Stops at the first account whose number matches regardless of case. A null Parse skips the
    // loop and leaves sys null, which also skips the renaming at the end.
    for (int i = 0; Parse && i < Parse->AcctCount() && !sys; ++i)
        if (Parse->GetAcct(i)->AcctNo.compare(G_AccountNo, Qt::CaseInsensitive) == 0)
            sys = Parse->GetAcct(i);
    if (sys && !sys->CardNo.isEmpty())
        cardNo = sys->CardNo;
    // Reset ahead of the early returns, so a file refused there leaves no record or period of an
    // earlier import behind. The row loop relies on both: null means no account yet, 0 means no
    // date yet.
    BalanceRec = nullptr;
    G_BeginDate = G_EndDate = 0;
    try {
        auto reader = icbc::OpenStatementReader(File);
        if (!reader)
            return false;
        const QString text = icbc::ReadStatementText(File);
        const int kind = icbc::StatementFileKind(text);
        TReader which;
        if (kind == 0 || kind == 1)
            which = TReader::Account;
        else if (kind == 2)
            which = TReader::Credit;
        else if (kind == 3)
            which = TReader::Intl;
        else
            return false;

        const QString cardLabel = QStringLiteral("卡号: ");
        // The file may carry the card number of the title, the client number or the card number of
        // the system's account; one match is enough.
        if (!fileHasValue(text, cardLabel, card) && !fileHasValue(text, cardLabel, G_ClientNo)
            && !fileHasValue(text, cardLabel, cardNo))
            return false;
        // One card can hold several sub-accounts, so this layout must also show the serial number.
        // The two card layouts are not asked for it.
        if (which == TReader::Account && !reader->ContainsText(QStringLiteral("户序号: ") + code))
            return false;
        const TFileColumns columns = columnsOf(which);
        if (!reader->LocateHeader(columns.Required))
            return false;

        Currency running;
        const QString account = icbc::StatementAcctName();
        for (; !reader->Eof(); reader->Next()) {
            const QString dateText = field(*reader, columns.Date).trimmed();
            // A row without a date is passed over silently and is not listed in LeftOut.
            if (dateText.isEmpty())
                continue;
            QString rowCurrency = currency;
            if (which == TReader::Account) {
                // The currency filter comes before the date and amount checks, so a faulty row of
                // another currency is not reported against this account.
                rowCurrency = CurrencyName(field(*reader, QStringLiteral("币种")));
                if (rowCurrency.compare(currency, Qt::CaseInsensitive) != 0)
                    continue;
            }
            // A row the file does not give a possible day or a readable amount is left out and named.
            const QString rowName =
                dateText + QLatin1Char(' ')
                + field(*reader, which == TReader::Account ? QStringLiteral("业务摘要")
                                 : which == TReader::Credit ? QStringLiteral("摘要")
                                                            : QStringLiteral("交易描述"));
            TDateTime date = 0;
            if (const QString fault = stmtcheck::DateFault(dateText, date); !fault.isEmpty()) {
                LeftOut.AddRow(account, rowName, fault);
                continue;
            }
            Currency credit, debit;
            if (!stmtcheck::ReadAmounts(field(*reader, QStringLiteral("收入金额")), field(*reader, QStringLiteral("支出金额")),
                                        credit, debit)) {
                LeftOut.AddRow(account, rowName, stmtcheck::BadAmount);
                continue;
            }
            // Added only once the date and both amounts were readable, so a rejected row leaves no
            // half-filled record and does not stretch the period.
            TICBCTransactionRec *rec = History.Add();
            rec->TransDate = date;
            // The period runs from the earliest row to the latest, whichever way the file lists them.
            if (G_BeginDate == 0 || date < G_BeginDate)
                G_BeginDate = date;
            // Needs no test for 0, as a later date replaces it anyway. Rows of the 3rd, 1st and
            // 5th end with a period from the 1st to the 5th.
            if (date > G_EndDate)
                G_EndDate = date;
            rec->CurrName = rowCurrency;
            // Each column says its direction, whatever sign the file printed.
            rec->Credit = credit;
            rec->Debit = debit;
            // The file's running balance, when it gives one readably.
            const auto bankBalance = [&] {
                // An empty cell just leaves BankBalance false. An unreadable one does the same and
                // is noted in LeftOut, but the row itself is kept.
                const QString given = field(*reader, QStringLiteral("余额")).trimmed();
                rec->BankBalance = !given.isEmpty() && stmtcheck::ReadAmount(given, rec->Balance);
                if (!given.isEmpty() && !rec->BankBalance)
                    LeftOut.AddBalance(account, stmtcheck::BadRunningBalance);
            };
            switch (which) {
            case TReader::Account:
                rec->Summary = field(*reader, QStringLiteral("业务摘要"));
                rec->CashOrRemit = field(*reader, QStringLiteral("钞/汇"));
                bankBalance();
                break;
            case TReader::Credit:
                rec->Summary = field(*reader, QStringLiteral("摘要"));
                bankBalance();
                rec->CardStatement = true;
                break;
            case TReader::Intl:
                // Both parts are cut separately, so the joined text can reach twice
                // MaxFieldLength.
                rec->Summary = field(*reader, QStringLiteral("交易描述")) + field(*reader, QStringLiteral("交易场所"));
                // The file has no balance of its own: a total of the rows, not the bank's figure.
                running += rec->Credit - rec->Debit;
                // Rows of +100 and -30 give 100, then 70, in file order; rows left out above do
                // not count.
                rec->Balance = running;
                rec->BankBalance = false;
                rec->CardStatement = true;
                break;
            }
            // The account is created with the first accepted row, so BalanceRec still being null
            // after the loop means that no row was taken.
            if (!BalanceRec) {
                TICBCAccountGroup *group = AddGroup();
                group->CardNum = G_SysClientNo;
                TICBCAccount *acct = group->Add();
                acct->CardNum = card;
                acct->AccountCode = code;
                if (which != TReader::Account) {
                    acct->CardType = QStringLiteral("信用卡");
                    acct->AccountType = acct->CardType;
                }
                BalanceRec = acct->Balances.Add();
                // The rows' balances are the file's, not today's at the bank: no online balance.
                BalanceRec->BalanceKnown = false;
                BalanceRec->CurrencyType = currency;
                BalanceRec->Name = G_AccountName;
            }
        }
        pluglog::Log(QStringLiteral("statement file: %1 rows").arg(History.Count()));
        if (!BalanceRec) {
            // Both values go into one arg call, so a "%2" inside an account name is not mistaken
            // for a placeholder. An unnamed account is shown by its masked card number.
            LastError = QStringLiteral("文件中没有账户“%1”的%2交易记录。")
                            .arg(G_AccountName.trimmed().isEmpty() ? pluglog::MaskNumber(card) : G_AccountName.trimmed(),
                                 currency);
            if (!LeftOut.IsEmpty())
                LastError += QStringLiteral("\r\n") + LeftOut.Text();
            return false;
        }
        BalanceRec->BeginDateText = jetdate::toDate(G_BeginDate).toString(QStringLiteral("yyyy-MM-dd"));
        BalanceRec->EndDateText = jetdate::toDate(G_EndDate).toString(QStringLiteral("yyyy-MM-dd"));
        // An account known to the system takes its number, sub-account and name from there,
        // replacing what the first row set from the title and G_AccountName.
        if (sys) {
            pluglog::Log(QStringLiteral("setacctno"));
            QString number, subCode, curr;
            ParseAcctTitle(G_AccountNo, number, subCode, curr);
            BalanceRec->Account()->CardNum = number;
            BalanceRec->Account()->AccountCode = subCode;
            BalanceRec->Name = sys->Name;
        }
        return true;
    } catch (const std::exception &e) {
        pluglog::Log(QStringLiteral("statement file unreadable: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}
