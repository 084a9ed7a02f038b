/*
 * Holds the machinery that works on one exchange document and the open book. The data kinds are
 * bits in DataKinds, loaded from and saved to the ini by the keys in one table. LoadNameMaps reads
 * the book's reference records through the shared Query, and it has to run before the Find...ID
 * lookups can return anything but 0. The Find...Node methods go through GetSection to find or add
 * elements below the document's root. Progress calls send messages to a window and run pending
 * events, which is also where a request to stop turns into an exception.
 */
#include "ExportImportUT.h"

#include "IniUnt.h"
#include "SettingUT.h"
#include "UserMessages.h"
#include "WindowMessages.h"

#include <QCoreApplication>

namespace {

struct KindInfo
{
    const char *key;
    const char *caption;
};

// The position in the table is the kind's number, so the order must match TExchangeKind: Kinds[4]
// is "ExchangePrice" and ekExchangePrice is 4. The keys are also the names in the ini; changing
// one makes a saved choice read as its default.
constexpr KindInfo Kinds[ExchangeKindCount] = {
    {"AcctInfo", "账户信息"},   {"TransInfo", "交易信息"}, {"Person", "人员机构"},  {"Currency", "货币信息"},
    {"ExchangePrice", "货币兑换率"}, {"Category", "收支项目"}, {"Budget", "收支预算"},  {"PlanDiary", "计划日记"},
    {"Prac", "物品信息"},       {"Security", "证券列表"},  {"Fund", "基金列表"},    {"Debt", "债券列表"},
    {"TransFee", "交易费率"},   {"RemindSet", "提醒设置"},
};

// Folds a to z alone ('a' is 97, less 32 gives 65, 'A') and compares other characters exactly.
// This is narrower than TNameMap, which uses full Unicode case folding. The length check comes
// first so that B.at(i) stays in range.
bool equalsAsciiCase(const QString &A, const QString &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i) {
        char16_t a = A.at(i).unicode();
        char16_t b = B.at(i).unicode();
        if (a >= 'a' && a <= 'z')
            a = char16_t(a - 32);
        if (b >= 'a' && b <= 'z')
            b = char16_t(b - 32);
        if (a != b)
            return false;
    }
    return true;
}

} // namespace

// A number out of range gives an empty string rather than a null pointer.
const char *ExchangeKindKey(int Kind) { return Kind >= 0 && Kind < ExchangeKindCount ? Kinds[Kind].key : ""; }

QString ExchangeKindCaption(int Kind)
{
    return Kind >= 0 && Kind < ExchangeKindCount ? QString::fromUtf8(Kinds[Kind].caption) : QString();
}

TInOut::TInOut() : Query(std::make_unique<TLsQuery>()) {}

TInOut::~TInOut() = default;

void TInOut::SetKind(int Kind, bool On)
{
    // A kind out of range is ignored, which keeps the shift valid and the two unused top bits
    // clear. Kind 3, for example, has the mask 1 << 3 = 8: it is or-ed in to select, and its
    // complement is and-ed to clear.
    if (Kind < 0 || Kind >= ExchangeKindCount)
        return;
    if (On)
        DataKinds = quint16(DataKinds | (1u << Kind));
    else
        DataKinds = quint16(DataKinds & ~(1u << Kind));
}

void TInOut::LoadOptions()
{
    DataKinds = 0;
    TLsIniFile *ini = Settings ? Settings->IniFile() : nullptr;
    for (int kind = 0; kind < ExchangeKindCount; ++kind) {
        // A missing key counts as selected, and without an ini the loop sets all fourteen bits,
        // 0x3fff.
        const bool on = ini ? ini->ReadBool(OptionSection, QString::fromLatin1(Kinds[kind].key), true) : true;
        SetKind(kind, on);
    }
}

void TInOut::SaveOptions()
{
    TLsIniFile *ini = Settings ? Settings->IniFile() : nullptr;
    if (!ini || OptionSection.isEmpty())
        return;
    // Kinds that are off are written too, because LoadOptions would read an absent key as on.
    for (int kind = 0; kind < ExchangeKindCount; ++kind)
        ini->WriteBool(OptionSection, QString::fromLatin1(Kinds[kind].key), HasKind(kind));
}

// The select must return columns called id and name, which is why the callers use aliases. The map
// is emptied first, so a refused select leaves no old entries; if an exception comes midway, the
// rows already read stay.
void TInOut::LoadMap(TNameMap &Map, const QString &Sql)
{
    Map.clear();
    try {
        if (!Query->OpenSQL(Sql, jet::FetchMode::ForwardOnly))
            return;
        jet::Field *id = Query->FieldByName(u"id");
        jet::Field *name = Query->FieldByName(u"name");
        while (!Query->Eof()) {
            Map.emplace_back(name->AsString(), id->AsInteger());
            Query->Next();
        }
        Query->Close();
    } catch (const std::exception &e) {
        // Query is shared by the loads that follow, so it is closed before the error is logged.
        // The exception ends here, which lets LoadNameMaps go on to the next map.
        Query->Close();
        LogEntityError(e, Sql);
    }
}

void TInOut::LoadNameMaps()
{
    LoadMap(AcctMap, QStringLiteral("select id,name from tbStdAcct"));
    LoadMap(AcctGroupMap, QStringLiteral("select id,name from TBAcctGroup"));
    LoadMap(PersonMap, QStringLiteral("select id,name from tbperson"));
    // Name and CashOrBill together form the key, since a name alone may not be unique. The text
    // must match what FindCurrencyID builds: name "X" with CashOrBill 1 is "X|1" in both. Trim
    // removes the blank that CStr may leave around the number.
    LoadMap(CurrencyMap, QStringLiteral("select TransObjId as id,ChineseName+\"|\"+Trim(CStr(CashOrBill)) as name "
                                        "from TBCurrency"));
    // For securities, funds, debts, articles and currencies the ID is TransObjId, not the table's
    // own row ID.
    LoadMap(SecurityMap, QStringLiteral("select TransObjId as id,SecuCode as name from TBSecurities"));
    LoadMap(FundMap, QStringLiteral("select TransObjId as id,ShortName as name from TBOpenFund"));
    LoadMap(DebtObjectMap, QStringLiteral("select TransObjId as id,DebtName as name from TBDebtObject"));
    LoadMap(PracMap, QStringLiteral("select TransObjId as id,PracName as name from TBPracObj"));
    LoadMap(PracTypeMap, QStringLiteral("select Id as id,TypeName as name from TBPracType"));
    LoadMap(CategoryMap, QStringLiteral("select id,CName as name from TBCategory"));
    LoadMap(BudgetMap, QStringLiteral("select id,Name as name from TBBudget"));
}

// Duplicates stay in the list, but the index keeps the first. After ("Cash", 3) and ("CASH", 7)
// the size is 2 and Lookup("cash") gives 3.
void TNameMap::emplace_back(const QString &Key, int ID)
{
    m_entries.emplace_back(Key, ID);
    const QString folded = Key.toCaseFolded();
    if (!m_first.contains(folded)) // an earlier entry of the key stays the answer
        m_first.insert(folded, ID);
}

// Both containers must be cleared together; a key left in m_first would keep its old ID when the
// map is filled again.
void TNameMap::clear()
{
    m_entries.clear();
    m_first.clear();
}

int TNameMap::Lookup(const QString &Key) const { return m_first.value(Key.toCaseFolded(), 0); }

int TInOut::LookupName(const QString &Name, const TNameMap &Map) { return Map.Lookup(Name); }

int TInOut::FindCurrencyID(const QString &Name, int CashOrBill) const
{
    return LookupName(Name + QLatin1Char('|') + QString::number(CashOrBill), CurrencyMap);
}

// Unlike the other lookups this is a scan for part of a name, so the map's order decides when
// several funds match.
int TInOut::FindFundID(const QString &Text) const
{
    for (const auto &entry : FundMap)
        if (entry.first.contains(Text, Qt::CaseSensitive))
            return entry.second;
    return 0;
}

TXmlNode *TInOut::GetSection(const QString &Name, bool Create)
{
    // The root is made on demand. An existing root is used whatever its name, and a section that
    // occurs twice is taken at its first occurrence.
    TXmlNode *root = Document.Root();
    if (!root) {
        if (!Create)
            return nullptr;
        root = Document.SetRoot(QStringLiteral("INOUTDATA"));
    }
    if (TXmlNode *section = root->FirstChild(Name))
        return section;
    return Create ? root->AppendChild(Name) : nullptr;
}

// Scans the section's children from the start on each call. The node returned belongs to the
// document. A new one carries just its key attribute, in the spelling of Value, and the caller
// fills in the rest.
TXmlNode *TInOut::FindKeyed(const QString &Section, const QString &Element, const QString &Key, const QString &Value,
                            bool Create, bool IgnoreAsciiCase)
{
    TXmlNode *section = GetSection(Section, Create);
    if (!section)
        return nullptr;
    for (const auto &child : section->Children()) {
        // A section can hold several kinds of element: ACCTLIST has both ACCOUNT and ACCTGROUP, so
        // this test keeps a group apart from an account of the same name.
        if (child->Name() != Element)
            continue;
        const QString text = child->AttrText(Key);
        if (IgnoreAsciiCase ? equalsAsciiCase(text, Value) : text == Value)
            return child.get();
    }
    if (!Create)
        return nullptr;
    TXmlNode *node = section->AppendChild(Element);
    node->SetAttr(Key, Value);
    return node;
}

TXmlNode *TInOut::FindAcctNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("ACCTLIST"), QStringLiteral("ACCOUNT"), QStringLiteral("NAME"), Name, Create, true);
}

TXmlNode *TInOut::FindAcctGroupNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("ACCTLIST"), QStringLiteral("ACCTGROUP"), QStringLiteral("NAME"), Name, Create,
                     true);
}

TXmlNode *TInOut::FindPersonNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("PERSONS"), QStringLiteral("PERSON"), QStringLiteral("NAME"), Name, Create, false);
}

TXmlNode *TInOut::FindPracNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("PRACS"), QStringLiteral("PRAC"), QStringLiteral("NAME"), Name, Create, false);
}

TXmlNode *TInOut::FindDebtObjectNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("DEBTOBJECTS"), QStringLiteral("DEBTOBJECT"), QStringLiteral("NAME"), Name, Create,
                     false);
}

TXmlNode *TInOut::FindCategoryNode(const QString &Name, bool Create)
{
    return FindKeyed(QStringLiteral("CATEGORYLIST"), QStringLiteral("CATEGORY"), QStringLiteral("NAME"), Name, Create,
                     false);
}

TXmlNode *TInOut::FindSecurityNode(const QString &Code, bool Create)
{
    return FindKeyed(QStringLiteral("SECURITIES"), QStringLiteral("SECURITY"), QStringLiteral("CODE"), Code, Create,
                     false);
}

TXmlNode *TInOut::FindFundNode(const QString &ShortName, bool Create)
{
    return FindKeyed(QStringLiteral("OPENFUNDS"), QStringLiteral("OPENFUND"), QStringLiteral("SHORTNAME"), ShortName,
                     Create, false);
}

// FindKeyed matches a single attribute, so currencies need their own search over CNNAME and
// CASHORBILL together.
TXmlNode *TInOut::FindCurrencyNode(const QString &Name, int CashOrBill, bool Create)
{
    TXmlNode *section = GetSection(QStringLiteral("CURRENCYS"), Create);
    if (!section)
        return nullptr;
    for (const auto &child : section->Children()) {
        if (child->Name() != QLatin1String("CURRENCY") || child->AttrText(QStringLiteral("CNNAME")) != Name)
            continue;
        qint64 value = 0;
        // CASHORBILL is compared as a number, and an entry whose value can't be read is passed
        // over.
        if (xmlvalue::ReadInt(child->AttrText(QStringLiteral("CASHORBILL")), value) && value == CashOrBill)
            return child.get();
    }
    if (!Create)
        return nullptr;
    TXmlNode *node = section->AppendChild(QStringLiteral("CURRENCY"));
    node->SetAttr(QStringLiteral("CNNAME"), Name);
    node->SetInt(QStringLiteral("CASHORBILL"), CashOrBill);
    return node;
}

TXmlNode *TInOut::FindChildNode(TXmlNode *Parent, const QString &Name)
{
    return Parent ? Parent->FirstChild(Name) : nullptr;
}

void TInOut::ProgressMax(int Count)
{
    // ProgressWnd is a QPointer and turns null when the window is destroyed, so the message is
    // then skipped and the work goes on.
    if (ProgressWnd)
        win::SendMessageToWindow(ProgressWnd, UM_PROGRESSMAX, Count, 0);
    PumpEvents();
}

// The stop flag is tested after the events have run, because a window sets it from inside them. It
// isn't reset here, so later calls throw again until someone clears it. Callers must be ready to
// be unwound at this point.
void TInOut::PumpEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (AbortRequested)
        throw EExchangeAborted();
}

// The window gets a message for each step, but events run on every 64th: 200 steps run them three
// times, at 64, 128 and 192. A request to stop may therefore wait up to 63 more steps.
void TInOut::ProgressStep()
{
    if (ProgressWnd)
        win::SendMessageToWindow(ProgressWnd, UM_PROGRESSSTEP, 0, 0);
    // Pending events run every few records: enough for the window to repaint and stay responsive,
    // without one pass of the event loop per record of a long export.
    if (++m_pumpCount % 64 == 0)
        PumpEvents();
}
