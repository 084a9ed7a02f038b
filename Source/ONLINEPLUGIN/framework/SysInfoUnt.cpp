/*
 * Copies the sections of an XML document into lists of records and searches both the records and
 * the document. ParseAll reads the version and runs the four list parsers; each finds its section
 * below the root, skips children of other names and converts attributes through the static
 * readers, which fall back to a default. The record finders see only what has been parsed, while
 * the node finders read the document directly and work without parsing. Records belong to this
 * object, and pointers to them end when their list is cleared or parsed again.
 */
#include "SysInfoUnt.h"

#include <cmath>

namespace {

// Treats a null node like a missing attribute, so the readers below need a single test to reach
// their default.
std::optional<QString> attr(const TXmlNode *Node, const QString &Name)
{
    if (!Node)
        return std::nullopt;
    return Node->Attr(Name);
}

template <typename T>
const T *itemAt(const std::vector<std::unique_ptr<T>> &List, int I)
{
    return I >= 0 && I < int(List.size()) ? List[size_t(I)].get() : nullptr;
}

} // namespace

// Only stores the pointer; the lists stay empty until a parse. A null Doc is accepted and behaves
// like a document without sections.
TSysInfoParse::TSysInfoParse(const TXmlDocument *Doc) : m_doc(Doc) {}

TSysInfoParse::~TSysInfoParse() = default;

// Returns true whatever was found: an absent section just leaves its list empty, so the counts
// tell what was read. The list parsers are virtual, so a derived class can replace any of them.
bool TSysInfoParse::ParseAll()
{
    InfoVer = ReadFloatAttr(m_doc ? m_doc->Root() : nullptr, QStringLiteral("InfoVer"), 4);
    ParseAcctList();
    ParseCurrList();
    ParseAcctGroupList();
    ParseCategoryList();
    return true;
}

void TSysInfoParse::ParseAcctList()
{
    // Cleared before the section is looked up, so parsing again adds no duplicates and a missing
    // section leaves no old records. Pointers from an earlier GetAcct end here.
    ClearAccts();
    const TXmlNode *section = FindSection(QStringLiteral("AcctList"));
    if (!section)
        return;
    for (const auto &child : section->Children()) {
        const TXmlNode *n = child.get();
        if (n->Name() != QLatin1String("AcctInfo"))
            continue;
        auto a = std::make_unique<TSysAccountInfo>();
        a->Name = ReadStrAttr(n, QStringLiteral("Name"), {});
        // For whole numbers -1 stands for absent or unreadable, which keeps a written 0 distinct
        // from no value.
        a->AcctType = ReadIntAttr(n, QStringLiteral("Type"), -1);
        a->AcctNo = ReadStrAttr(n, QStringLiteral("AcctNo"), {});
        a->CardNo = ReadStrAttr(n, QStringLiteral("CardNo"), {});
        a->ClientNo = ReadStrAttr(n, QStringLiteral("ClientNo"), {});
        a->IsOnline = ReadBoolAttr(n, QStringLiteral("IsOnline"), false);
        a->InstID = ReadIntAttr(n, QStringLiteral("InstID"), -1);
        a->CurrName = ReadStrAttr(n, QStringLiteral("CurrName"), {});
        a->CurrType = ReadIntAttr(n, QStringLiteral("CurrType"), -1);
        // Dates fall back to 0, so a missing date and a stored zero look the same afterwards.
        a->LastDown = ReadDateAttr(n, QStringLiteral("LastDown"), 0);
        a->Rate = ReadCurrAttr(n, QStringLiteral("Rate"), Currency());
        a->Contact = ReadStrAttr(n, QStringLiteral("Contact"), {});
        a->Tele = ReadStrAttr(n, QStringLiteral("Tele"), {});
        // Kept for the document's shape only: a password never travels in it.
        a->Pass.clear();
        a->Descri = ReadStrAttr(n, QStringLiteral("Descri"), {});
        a->CreditLimited = ReadCurrAttr(n, QStringLiteral("CreditLimited"), Currency());
        a->DepType = ReadIntAttr(n, QStringLiteral("DepType"), -1);
        a->DepTerm = ReadIntAttr(n, QStringLiteral("DepTerm"), -1);
        a->DepInitSum = ReadCurrAttr(n, QStringLiteral("DepInitSum"), Currency());
        a->DepTaxDeduct = ReadBoolAttr(n, QStringLiteral("DepTaxDeduct"), false);
        a->DepBeginDate = ReadDateAttr(n, QStringLiteral("DepBeginDate"), 0);
        // Only the names of the groups nested in the account are kept; a nested group without a
        // Name adds an empty entry.
        for (const auto &g : n->Children())
            if (g->Name() == QLatin1String("AcctGroupInfo"))
                a->GroupNames.append(ReadStrAttr(g.get(), QStringLiteral("Name"), {}));
        // The list holds pointers, so a record keeps its address while the vector grows.
        m_accounts.push_back(std::move(a));
    }
}

// Accounts nest elements of the same name, but only the children of AcctGroupList are read here,
// so an account's memberships do not turn into groups.
void TSysInfoParse::ParseAcctGroupList()
{
    ClearGroups();
    const TXmlNode *section = FindSection(QStringLiteral("AcctGroupList"));
    if (!section)
        return;
    for (const auto &child : section->Children()) {
        const TXmlNode *n = child.get();
        if (n->Name() != QLatin1String("AcctGroupInfo"))
            continue;
        auto g = std::make_unique<TSysAccountGroupInfo>();
        g->Name = ReadStrAttr(n, QStringLiteral("Name"), {});
        g->AcctNo = ReadStrAttr(n, QStringLiteral("AcctNo"), {});
        g->CardNo = ReadStrAttr(n, QStringLiteral("CardNo"), {});
        g->ClientNo = ReadStrAttr(n, QStringLiteral("ClientNo"), {});
        g->IsOnline = ReadBoolAttr(n, QStringLiteral("IsOnline"), false);
        g->InstID = ReadIntAttr(n, QStringLiteral("InstID"), -1);
        m_groups.push_back(std::move(g));
    }
}

void TSysInfoParse::ParseCurrList()
{
    ClearCurrs();
    const TXmlNode *section = FindSection(QStringLiteral("CurrList"));
    if (!section)
        return;
    for (const auto &child : section->Children()) {
        const TXmlNode *n = child.get();
        if (n->Name() != QLatin1String("Currency"))
            continue;
        auto c = std::make_unique<TSysCurrencyInfo>();
        c->CnName = ReadStrAttr(n, QStringLiteral("CNNAME"), {});
        c->EnAbbr = ReadStrAttr(n, QStringLiteral("ENABBR"), {});
        // Raw units are ten-thousandths: 6.8245 becomes 68245. Rounding matters because the
        // floating product can land just below the whole number, and plain truncation would then
        // lose one unit. Digits past the fourth are rounded too, so 1.23456 becomes 12346.
        c->RmbPrice = Currency::fromRaw(qint64(std::llround(ReadFloatAttr(n, QStringLiteral("RMBPRICE"), 0) * 10000)));
        c->CashOrBill = ReadIntAttr(n, QStringLiteral("CASHORBILL"), -1);
        m_currencies.push_back(std::move(c));
    }
}

// The section and element names are in capitals here, and the comparison is case-sensitive, so
// "CategoryList" would not be found.
void TSysInfoParse::ParseCategoryList()
{
    ClearCategories();
    const TXmlNode *section = FindSection(QStringLiteral("CATEGORYLIST"));
    if (!section)
        return;
    for (const auto &child : section->Children()) {
        const TXmlNode *n = child.get();
        if (n->Name() != QLatin1String("CATEGORY"))
            continue;
        auto c = std::make_unique<TSysCategoryInfo>();
        c->Name = ReadStrAttr(n, QStringLiteral("NAME"), {});
        c->FName = ReadStrAttr(n, QStringLiteral("FNAME"), {});
        c->CType = ReadIntAttr(n, QStringLiteral("CTYPE"), -1);
        m_categories.push_back(std::move(c));
    }
}

// Searches only the root's direct children and returns the first match, so a second section of the
// same name is ignored.
const TXmlNode *TSysInfoParse::FindSection(const QString &Name) const
{
    const TXmlNode *root = m_doc ? m_doc->Root() : nullptr;
    if (!root)
        return nullptr;
    for (const auto &child : root->Children())
        if (child->Name() == Name)
            return child.get();
    return nullptr;
}

// Returns the document's own node, not a record, so it depends on the document staying alive and
// not on the parsed list.
const TXmlNode *TSysInfoParse::FindAcctNodeByName(const QString &Name) const
{
    const TXmlNode *section = FindSection(QStringLiteral("AcctList"));
    if (!section)
        return nullptr;
    for (const auto &child : section->Children())
        if (child->Name() == QLatin1String("AcctInfo") && child->AttrText(QStringLiteral("Name")) == Name)
            return child.get();
    return nullptr;
}

// All three keys must match, compared with the same defaults as in the parser: an account without
// ClientNo matches an empty ClientNo, and one without a readable InstID matches -1. The first
// match in document order wins.
const TXmlNode *TSysInfoParse::FindAcctNode(const QString &AcctNo, const QString &ClientNo, int InstID,
                                            bool OnlineOnly) const
{
    const TXmlNode *section = FindSection(QStringLiteral("AcctList"));
    if (!section)
        return nullptr;
    for (const auto &child : section->Children()) {
        const TXmlNode *n = child.get();
        if (n->Name() != QLatin1String("AcctInfo"))
            continue;
        if (ReadStrAttr(n, QStringLiteral("AcctNo"), {}) == AcctNo
            && ReadStrAttr(n, QStringLiteral("ClientNo"), {}) == ClientNo
            && ReadIntAttr(n, QStringLiteral("InstID"), -1) == InstID
            && (!OnlineOnly || ReadBoolAttr(n, QStringLiteral("IsOnline"), false)))
            return n;
    }
    return nullptr;
}

const TSysAccountInfo *TSysInfoParse::GetAcct(int I) const { return itemAt(m_accounts, I); }
const TSysAccountGroupInfo *TSysInfoParse::GetGroup(int I) const { return itemAt(m_groups, I); }
const TSysCurrencyInfo *TSysInfoParse::GetCurr(int I) const { return itemAt(m_currencies, I); }
const TSysCategoryInfo *TSysInfoParse::GetCategory(int I) const { return itemAt(m_categories, I); }

// The name alone is not enough: entries sharing a CnName are told apart by CashOrBill. Passing -1
// finds an entry whose CASHORBILL was absent or unreadable.
const TSysCurrencyInfo *TSysInfoParse::FindCurrency(const QString &Name, int CashOrBill) const
{
    for (const auto &c : m_currencies)
        if (c->CnName == Name && c->CashOrBill == CashOrBill)
            return c.get();
    return nullptr;
}

// Ignores letter case in the number, unlike FindAcctNode, and does not look at ClientNo, so with
// several clients at one InstID the first listed account is returned.
const TSysAccountInfo *TSysInfoParse::FindAccount(const QString &AcctNo, int InstID, bool OnlineOnly) const
{
    for (const auto &a : m_accounts)
        if (a->AcctNo.compare(AcctNo, Qt::CaseInsensitive) == 0 && a->InstID == InstID && (!OnlineOnly || a->IsOnline))
            return a.get();
    return nullptr;
}

const TSysAccountInfo *TSysInfoParse::FindAcctByName(const QString &Name) const
{
    for (const auto &a : m_accounts)
        if (a->Name == Name)
            return a.get();
    return nullptr;
}

bool TSysInfoParse::ReadBoolAttr(const TXmlNode *Node, const QString &Name, bool Default)
{
    const auto text = attr(Node, Name);
    if (!text)
        return Default;
    bool value = false;
    if (xmlvalue::ReadBool(text->trimmed(), value))
        return value;
    // Text that ReadBool does not take gets a second chance as a number: 0 is false and any other
    // number true. Only when both fail does Default apply.
    double number = 0;
    if (xmlvalue::ReadReal(text->trimmed(), number))
        return number != 0;
    return Default;
}

Currency TSysInfoParse::ReadCurrAttr(const TXmlNode *Node, const QString &Name, Currency Default)
{
    const auto text = attr(Node, Name);
    Currency value;
    // The converted value is used only on success, so nothing a failed conversion may have left in
    // it gets out.
    if (text && xmlvalue::ReadCurrency(text->trimmed(), value))
        return value;
    return Default;
}

TDateTime TSysInfoParse::ReadDateAttr(const TXmlNode *Node, const QString &Name, TDateTime Default)
{
    const auto text = attr(Node, Name);
    TDateTime value = 0;
    if (text && xmlvalue::ReadDate(text->trimmed(), value))
        return value;
    return Default;
}

double TSysInfoParse::ReadFloatAttr(const TXmlNode *Node, const QString &Name, double Default)
{
    const auto text = attr(Node, Name);
    double value = 0;
    if (text && xmlvalue::ReadReal(text->trimmed(), value))
        return value;
    return Default;
}

// The whole trimmed text must be a decimal int: " 7 " gives 7, while "1.5", "12abc" and
// "3000000000" give Default. For a missing attribute ok simply stays false.
int TSysInfoParse::ReadIntAttr(const TXmlNode *Node, const QString &Name, int Default)
{
    const auto text = attr(Node, Name);
    bool ok = false;
    const int value = text ? text->trimmed().toInt(&ok) : 0;
    return ok ? value : Default;
}

// Unlike the other readers it does not trim, and an attribute that is present but empty yields the
// empty string, not Default.
QString TSysInfoParse::ReadStrAttr(const TXmlNode *Node, const QString &Name, const QString &Default)
{
    return attr(Node, Name).value_or(Default);
}

bool TSysInfoParse::VarAsBool(const QVariant &Value)
{
    if (Value.isNull() || !Value.isValid())
        return false;
    bool b = false;
    // Strings are handled apart because QVariant's own conversion takes every text except empty,
    // "0" and "false" as true; here text that neither converter can read is false.
    if (Value.typeId() == QMetaType::QString) {
        if (xmlvalue::ReadBool(Value.toString().trimmed(), b))
            return b;
        double number = 0;
        return xmlvalue::ReadReal(Value.toString().trimmed(), number) && number != 0;
    }
    return Value.toBool();
}

// Goes through the value's text form; null, invalid and unreadable values all become 0.
TDateTime TSysInfoParse::VarAsDate(const QVariant &Value)
{
    if (Value.isNull() || !Value.isValid())
        return 0;
    TDateTime d = 0;
    return xmlvalue::ReadDate(Value.toString().trimmed(), d) ? d : 0;
}

// Converts through text too, so a double 3.0 becomes "3" and then 3, while 2.5 is no whole number
// and gives -1. A genuine -1 cannot be told from a failure.
int TSysInfoParse::VarAsInt(const QVariant &Value)
{
    if (Value.isNull() || !Value.isValid())
        return -1;
    bool ok = false;
    const int v = Value.toString().trimmed().toInt(&ok);
    return ok ? v : -1;
}

QString TSysInfoParse::VarAsStr(const QVariant &Value)
{
    return Value.isNull() || !Value.isValid() ? QString() : Value.toString();
}

// A step for callers to run on raw bytes; the parsers above work on a document already built and
// do not call it.
QByteArray TSysInfoParse::FilterXmlText(const QByteArray &Text)
{
    return xmlvalue::FilterBytes(Text);
}
