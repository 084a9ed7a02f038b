/*
 * Reads an XML statement of online transactions into plain records, then stores those records as
 * transactions through the database. ReadOnlineDataFile sorts each child of the root into
 * income/expense or fund records and keeps only the ones whose values could all be read and were
 * in range. The reading step leaves the account number at 0, so the caller has to fill it in
 * before passing a record to ImportIncExpRecord or ImportFundRecord. Those two look up the
 * category or fund by name or code, create it when it is absent, and save one transaction.
 * IsNewOnlineRecord is the separate duplicate check, which neither import function calls itself.
 */
#include "OnlineData.h"

#include "DecimalRound.h"
#include "ExchangeXml.h"
#include "ImportUt.h"

#include "BusinessUT.h"
#include "Category.h"
#include "DBAccess.h"
#include "IncExp.h"
#include "StockInOut.h"
#include "StockTrans.h"
#include "TransObject.h"

#include "JetConnection.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// A statement's money, kept to the cent as every register shows it (units and prices keep theirs).
Currency centMoney(double Units) { return Currency::fromDouble(RoundToCent(Units)); }

// A record's values as read: absent (or no such value), refused (a value typed input could not
// have), or taken.
enum class TRead { Missing, Refused, Taken };

// An absent date and one that cannot be parsed both count as Missing; Refused is kept for a
// readable date outside the range. The floor drops the time of day, so tomorrow at 23:59 still
// passes and the day after at 00:00 does not.
TRead readDate(const TXmlNode &Node, TDateTime &Date)
{
    const auto text = Node.Attr(QStringLiteral("TRANSDATETIME"));
    if (!text || !xmlvalue::ReadDate(text->trimmed(), Date))
        return TRead::Missing;
    // Days from 1900 up to tomorrow: what the service can have recorded.
    return Date >= 1 && std::floor(Date) <= jetdate::today() + 1 ? TRead::Taken : TRead::Refused;
}

// Quantities and prices go through the same range test as money. Value may already be overwritten
// when the result is Refused, so use it only after Taken.
TRead readReal(const TXmlNode &Node, const char *Name, double &Value)
{
    const auto text = Node.Attr(QString::fromLatin1(Name));
    if (!text || !xmlvalue::ReadReal(text->trimmed(), Value))
        return TRead::Missing;
    return ImportMoneyInRange(Value) ? TRead::Taken : TRead::Refused;
}

// Both keys are required, and ORDER must be an integer. The identifier is cut to 32 characters
// here, and this cut form is what gets stored as FIID, so a duplicate check must compare the cut
// form too.
bool readKeys(const TXmlNode &Record, QString &Guid, int &Order)
{
    const auto fiid = Record.Attr(QStringLiteral("FIID"));
    const auto order = Record.Attr(QStringLiteral("ORDER"));
    qint64 number = 0;
    if (!fiid || !order || !xmlvalue::ReadInt(order->trimmed(), number))
        return false;
    Guid = fiid->left(32);
    Order = int(number);
    return !Guid.isEmpty();
}

// The worst of two readings.
TRead worse(TRead A, TRead B) { return int(A) < int(B) ? A : B; }

TRead readIncExp(const TXmlNode &Record, const TXmlNode &IncExp, TOnlineIncExp &Out)
{
    TRead read = readKeys(Record, Out.GUID, Out.Order) ? TRead::Taken : TRead::Missing;
    // The enum order makes Missing beat Refused, and Refused beat Taken. A record with an
    // out-of-range date and no FIID is therefore Missing and is not counted among the refused
    // ones.
    read = worse(read, readDate(IncExp, Out.Date));
    Out.Description = IncExp.AttrText(QStringLiteral("DESCRIPTION")).left(100);
    const TXmlNode *category = IncExp.FirstChild(QStringLiteral("CATEGORY"));
    if (!category)
        return TRead::Missing;
    Out.CategoryName = category->AttrText(QStringLiteral("NAME")).left(50);
    Out.CategoryDesc = category->AttrText(QStringLiteral("DESCRIPTION")).left(50);
    qint64 type = 0;
    xmlvalue::ReadInt(category->AttrText(QStringLiteral("TYPE")).trimmed(), type);
    // The father category has no type of its own in the record, so it takes the type of its child.
    Out.CategoryType = Out.CategoryType1 = int(type);
    Out.CategoryName1 = category->AttrText(QStringLiteral("FATHERNAME")).left(50);
    Out.CategoryDesc1 = category->AttrText(QStringLiteral("FATHERDESC")).left(50);
    double sum = 0;
    read = worse(read, readReal(IncExp, "SUM", sum));
    if (read != TRead::Taken)
        return read;
    // The text is parsed straight into Currency so that the amount does not pass through binary
    // floating point; the double serves for the range test and as the fallback.
    if (!Currency::parse(IncExp.AttrText(QStringLiteral("SUM")).trimmed(), Out.Sum))
        Out.Sum = Currency::fromDouble(sum);
    // Money is kept to the cent, as every register shows it.
    Out.Sum = CentsHalfEven(Out.Sum);
    const bool positive = Out.Sum >= Currency();
    // The sign decides the side, and the stored side is not negative. With type 1, 12.50 goes to
    // Inc and -12.50 goes to Exp as 12.50; with type 2, -12.50 is a refund and goes to Inc as
    // 12.50. Any other type sets neither field, while Sum keeps its sign in each case.
    if (Out.CategoryType == 1)
        (positive ? Out.Inc : Out.Exp) = positive ? Out.Sum : -Out.Sum;
    else if (Out.CategoryType == 2)
        (positive ? Out.Exp : Out.Inc) = positive ? Out.Sum : -Out.Sum;
    Out.AcctNo = 0;
    return TRead::Taken;
}

// Ties an element name to its transaction type number and to the numeric attributes it must carry.
// Attributes not listed in required are never read, so a FEE on FUNDREIVST would be ignored.
struct TFundKind
{
    const char *element;
    int kind;
    std::vector<const char *> required;
};

// The numbers become TransType and select the branch in ImportFundRecord, so a new row here needs
// a matching branch there.
const std::vector<TFundKind> &fundKinds()
{
    static const std::vector<TFundKind> kinds = {
        {"FUNDBUY", 29, {"QUANT", "PRICE", "COMMISSION", "FEE", "SUM"}},
        {"FUNDFEE", 52, {"SUM"}},
        {"FUNDIN", 27, {"QUANT", "COST"}},
        {"FUNDOUT", 28, {"QUANT"}},
        {"FUNDSELL", 30, {"QUANT", "PRICE", "FEE", "COMMISSION", "SUM"}},
        {"FUNDBONUS", 31, {"SUM"}},
        {"FUNDREIVST", 32, {"QUANT", "PRICE", "SUM"}},
    };
    return kinds;
}

// The first table row whose element is present decides the record, and later elements in the same
// record are not looked at. A record with none of these elements is Missing.
TRead readFund(const TXmlNode &Record, TOnlineFund &Out)
{
    TRead read = readKeys(Record, Out.GUID, Out.Order) ? TRead::Taken : TRead::Missing;
    for (const TFundKind &kind : fundKinds()) {
        const TXmlNode *node = Record.FirstChild(QString::fromLatin1(kind.element));
        if (!node)
            continue;
        read = worse(read, readDate(*node, Out.Date));
        Out.Description = node->AttrText(QStringLiteral("DESCRIPTION")).left(100);
        // Type 52 is a fee that names no fund, so FundCode and FundName stay unset for it.
        if (kind.kind != 52) {
            const TXmlNode *fund = node->FirstChild(QStringLiteral("FUND"));
            if (!fund)
                return TRead::Missing;
            Out.FundCode = fund->AttrText(QStringLiteral("CODE")).left(20);
            Out.FundName = fund->AttrText(QStringLiteral("NAME")).left(50);
        }
        for (const char *name : kind.required) {
            double value = 0;
            const TRead one = readReal(*node, name, value);
            read = worse(read, one);
            // The loop goes on after a bad value so that the worst result wins: an out-of-range
            // QUANT followed by an absent PRICE ends as Missing, not Refused.
            if (one != TRead::Taken)
                continue;
            const QLatin1String n(name);
            if (n == QLatin1String("QUANT"))
                Out.Quant = value;
            else if (n == QLatin1String("PRICE"))
                Out.Price = value;
            else if (n == QLatin1String("COMMISSION"))
                Out.Commission = value;
            else if (n == QLatin1String("FEE"))
                Out.Fee = value;
            else
                Out.Sum = value; // SUM, or COST of units moved in
        }
        Out.TransType = kind.kind;
        Out.TransName = GetTransTypeName(kind.kind).left(20);
        Out.AcctNo = 0;
        return read;
    }
    return TRead::Missing;
}

jet::Connection *connection()
{
    return CurrentConnection ? CurrentConnection->GetConnection() : nullptr;
}

} // namespace

// Returns an empty name when there is no connection, no such row or a database error, so a
// statement can still be read without the database.
QString GetTransTypeName(int Kind)
{
    jet::Connection *db = connection();
    if (!db)
        return QString();
    try {
        jet::Statement query = db->prepare(QStringLiteral("SELECT Name FROM TBTransType WHERE ID = ?"));
        query.bindInt(1, Kind);
        return query.step() ? query.columnText(0) : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

TOnlineRecords ReadOnlineDataFile(const QString &FileName)
{
    TOnlineRecords records;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        records.Failure = QStringLiteral("导入文件不能读取。");
        return records;
    }
    if (file.size() > MaxOnlineFileSize) {
        records.Failure = QStringLiteral("导入文件超出了可以导入的范围。");
        return records;
    }
    TXmlDocument document;
    TXmlReader reader(file);
    if (!reader.Read(document) || !document.Root()) {
        records.Failure = ImportReadFailureText(reader);
        if (records.Failure.isEmpty())
            records.Failure = QStringLiteral("导入文件的格式不正确。");
        return records;
    }
    // From here on the file counts as read, even if it yields no records; the earlier exits set
    // Failure instead.
    records.Read = true;
    for (const auto &child : document.Root()->Children()) {
        TRead read;
        if (const TXmlNode *incExp = child->FirstChild(QStringLiteral("INCEXP"))) {
            TOnlineIncExp record;
            read = readIncExp(*child, *incExp, record);
            if (read == TRead::Taken)
                records.IncExp.push_back(record);
        } else {
            TOnlineFund record;
            read = readFund(*child, record);
            if (read == TRead::Taken)
                records.Funds.push_back(record);
        }
        // Adds one for a refused record only. Missing records are dropped without being counted.
        records.Refused += read == TRead::Refused;
    }
    // The stable sort keeps file order among records with equal ORDER. The two lists are sorted
    // separately, so the order between an income and a fund record is not kept.
    std::stable_sort(records.IncExp.begin(), records.IncExp.end(),
                     [](const auto &a, const auto &b) { return a.Order < b.Order; });
    std::stable_sort(records.Funds.begin(), records.Funds.end(),
                     [](const auto &a, const auto &b) { return a.Order < b.Order; });
    return records;
}

// The identifier is checked per account, so the same one under another account is still new.
// Without a connection or on an error the answer is false, which keeps an unverifiable record from
// being taken for a new one.
bool IsNewOnlineRecord(int AcctId, const QString &Guid)
{
    jet::Connection *db = connection();
    if (!db)
        return false;
    try {
        jet::Statement query = db->prepare(QStringLiteral("SELECT FIID FROM TBTransaction WHERE AcctNo1 = ? AND FIID = ?"));
        query.bindInt(1, AcctId);
        query.bindText(2, Guid);
        return !query.step();
    } catch (const std::exception &) {
        return false;
    }
}

// Where several categories share a name, the lowest ID wins. A result of 0 stands for not found
// and for a failed lookup alike.
int FindCategory(const QString &Name)
{
    jet::Connection *db = connection();
    if (!db)
        return 0;
    try {
        jet::Statement query = db->prepare(QStringLiteral("SELECT ID FROM TBCategory WHERE CName = ? ORDER BY ID"));
        query.bindText(1, Name);
        return query.step() ? int(query.columnInt(0)) : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// The new ID is obtained by looking the name up again after saving. Call it only when the name is
// not yet in use, or the ID of an older category with that name may come back.
int CreateCategory(const QString &Name, const QString &Desc, int CType, int ParentId)
{
    TCategory category;
    category.CName = Name;
    category.Description = Desc;
    category.CType = CType;
    category.ID1 = ParentId;
    return category.Save() ? FindCategory(category.CName) : 0;
}

// An existing category is matched by name alone; its type and father are not compared with the
// record.
int FindOrCreateCategory(const TOnlineIncExp &Record)
{
    if (Record.CategoryName.trimmed().isEmpty())
        return 0;
    if (const int id = FindCategory(Record.CategoryName))
        return id;
    // The father must exist first because the child stores its ID. Without a father name the child
    // is created with parent 0, and if the father cannot be created the child is not created
    // either.
    int parent = 0;
    if (!Record.CategoryName1.isEmpty()) {
        parent = FindCategory(Record.CategoryName1);
        if (!parent)
            parent = CreateCategory(Record.CategoryName1, Record.CategoryDesc1, Record.CategoryType1, 0);
        if (!parent)
            return 0;
    }
    return CreateCategory(Record.CategoryName, Record.CategoryDesc, Record.CategoryType, parent);
}

bool ImportIncExpRecord(const TOnlineIncExp &Record)
{
    // Without its category the record would be stored as something it is not: it is skipped.
    const int category = FindOrCreateCategory(Record);
    if (category <= 0)
        return false;
    TIncExp trans;
    trans.FIID = Record.GUID;
    trans.SetTransDate(Record.Date);
    trans.SetCategory(category);
    // Reading the category back confirms that the transaction accepted it before anything is
    // saved.
    if (trans.GetCategoryID() != category)
        return false;
    trans.SetAcctID(Record.AcctNo);
    trans.Description = Record.Description;
    trans.SetSum(Record.Sum);
    return trans.Save();
}

namespace {

int findFund(const QString &Code)
{
    jet::Connection *db = connection();
    if (!db)
        return 0;
    try {
        jet::Statement query = db->prepare(QStringLiteral("SELECT TransObjID FROM TBOpenFund WHERE Code = ? ORDER BY TransObjID"));
        query.bindText(1, Code);
        return query.step() ? int(query.columnInt(0)) : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

// Funds are matched by code, so a different name in the statement does not rename an existing
// fund. A new fund gets the one name as both full and short name.
int findOrCreateFund(const TOnlineFund &Record)
{
    if (const int id = findFund(Record.FundCode))
        return id;
    TOpenFundObj fund;
    fund.FullName = Record.FundName;
    fund.ShortName = Record.FundName;
    fund.Code = Record.FundCode;
    if (!fund.Save())
        return 0;
    return findFund(Record.FundCode);
}

// Shared by buying and selling, whose records carry the same five values. The amount is the
// statement's own sum and is not worked out from price and quantity.
template<class T>
bool saveTrade(T &Trans, const TOnlineFund &Record, int Fund)
{
    Trans.SetSecuAcct(Record.AcctNo);
    Trans.ObjectID = Fund;
    Trans.Price = Record.Price;
    Trans.SetQuantity(Currency::fromDouble(Record.Quant));
    Trans.Commission = Currency::fromDouble(Record.Commission);
    Trans.TotalFee = centMoney(Record.Fee);
    Trans.SetAmount(centMoney(Record.Sum));
    return Trans.Save();
}

template<class T>
void setCommon(T &Trans, const TOnlineFund &Record)
{
    Trans.FIID = Record.GUID;
    Trans.SetTransDate(Record.Date);
    Trans.Description = Record.Description;
}

} // namespace

bool ImportFundRecord(const TOnlineFund &Record)
{
    // Handled before the fund lookup, because a fee record has no fund code to find or create.
    if (Record.TransType == 52) {
        TInvestFee fee;
        setCommon(fee, Record);
        fee.SetIsFee(true);
        fee.SetAcctID(Record.AcctNo);
        fee.SetSum(centMoney(Record.Sum));
        return fee.Save();
    }
    const int fund = findOrCreateFund(Record);
    if (fund <= 0)
        return false;
    switch (Record.TransType) {
    case 27: {
        TFundIn in;
        setCommon(in, Record);
        in.SetAcct(Record.AcctNo);
        in.ObjectID = fund;
        in.SetQuantity(Currency::fromDouble(Record.Quant));
        // For units moved in, Sum holds the COST attribute, since readFund stores both under the
        // one field.
        in.SetCost(centMoney(Record.Sum));
        return in.Save();
    }
    case 28: {
        TFundOut out;
        setCommon(out, Record);
        out.SetAcct(Record.AcctNo);
        out.ObjectID = fund;
        out.SetQuantity(Currency::fromDouble(Record.Quant));
        return out.Save();
    }
    case 29: {
        TFundBuy buy;
        setCommon(buy, Record);
        return saveTrade(buy, Record, fund);
    }
    case 30: {
        TFundSell sell;
        setCommon(sell, Record);
        return saveTrade(sell, Record, fund);
    }
    case 31: {
        TFundInterest bonus;
        setCommon(bonus, Record);
        bonus.SetSecuAcct(Record.AcctNo);
        bonus.ObjectID = fund;
        bonus.SetAmount(centMoney(Record.Sum));
        return bonus.Save();
    }
    case 32: {
        TFundReInvest reinvest;
        setCommon(reinvest, Record);
        reinvest.SetSecuAcct(Record.AcctNo);
        reinvest.ObjectID = fund;
        reinvest.Price = Record.Price;
        reinvest.SetQuantity(Currency::fromDouble(Record.Quant));
        reinvest.SetAmount(centMoney(Record.Sum));
        return reinvest.Save();
    }
    default:
        return false;
    }
}
