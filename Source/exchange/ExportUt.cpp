/*
 * Turns the open book into an XML document and puts it in a file, with ExportToFile driving the
 * run in a fixed order of sections, each written only if its kind was asked for. The list-based
 * sections collect the row IDs first and then load the records one by one. The Add methods write a
 * single record that others refer to: they search the document by name and write only what is not
 * there yet, so a partial export still carries the accounts, persons or currencies it mentions.
 * Records refer to each other by name, and the names come from a cache that is filled through the
 * shared Query on first use and dropped at the start of each export. The output comes either from
 * the document at the end or from a stream that is open while the transactions are written.
 */
#include "ExportUt.h"

#include "AcctKinds.h"
#include "Budget.h"
#include "DebtAcct.h"
#include "DepositAcct.h"
#include "Diary.h"
#include "ExchangeBusy.h"
#include "InsureAcct.h"
#include "Schedule.h"
#include "StdAcct.h"
#include "StdGroup.h"
#include "StdTransaction.h"
#include "TransObject.h"
#include "Transfer.h"
#include "IncExp.h"
#include "StockTrans.h"

#include "DicList.h"
#include "ErrProcess.h"
#include "Person.h"
#include "WholeFile.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

// The Chinese literals are UTF-8 bytes, so they are converted explicitly instead of through a
// local 8-bit encoding.
const QString ExportS(const char *Text) { return QString::fromUtf8(Text); }

// The export reads the book as one unit: every record is read from the same state of the book, and
// the file's lock is taken once instead of once per statement. Leaving the scope ends the unit;
// nothing of the export writes, so its end changes nothing.
class TReadUnit
{
public:
    TReadUnit()
    {
        try {
            // Without an open connection the unit is simply not started, and the destructor then
            // has nothing to end.
            if (CurrentConnection && CurrentConnection->IsConnected()) {
                CurrentConnection->BeginReadTrans();
                // Set only after BeginReadTrans has returned, so the destructor ends a unit only
                // if one was really begun.
                m_started = true;
            }
        } catch (const std::exception &e) {
            // A unit that cannot be started is logged and the export goes on; its statements then
            // run without the shared state.
            LogEntityError(e, QStringLiteral("ExportToFile"));
        }
    }
    ~TReadUnit()
    {
        if (!m_started)
            return;
        // A destructor that lets an exception out ends the program, so a failed commit is answered
        // with a rollback and a failed rollback is swallowed.
        try {
            CurrentConnection->CommitTrans();
        } catch (...) {
            try {
                CurrentConnection->RollbackTrans();
            } catch (...) {
            }
        }
    }
    // A copy would carry m_started along and end the same transaction a second time.
    TReadUnit(const TReadUnit &) = delete;
    TReadUnit &operator=(const TReadUnit &) = delete;

private:
    bool m_started = false;
};

} // namespace

// The names of the book's records, read once per export: the writers ask for them per record.
struct TExport::TNameCache
{
    // Each map goes from a record's ID to its name; capitalAccts holds an account ID as text so
    // that it can be filled by the same loader.
    QHash<int, QString> accts, persons, categories, pracs, pracTypes, securities, funds, bonds, groups, capitalAccts;
    // The number beside the name is CashOrBill, because a currency is identified in the file by
    // both together.
    QHash<int, std::pair<QString, int>> currencies;
};

TExport::TExport()
{
    OptionSection = QStringLiteral("ExportOption");
    // With these defaults AddAccount writes no TRANS window: the type is not 2 and
    // KeepOnlineBalance is on.
    AddTransType = 1;
    KeepOnlineBalance = true;
}

// Defined here and not in the header, because destroying m_names needs the complete TNameCache,
// which only this source file has.
TExport::~TExport() = default;

// Fills the cache on the first call and returns the same object afterwards. Filling runs on the
// shared Query, so a caller must not be halfway through reading Query when it may be the first to
// ask for a name; WriteRemindSet copies its rows out for that reason.
TExport::TNameCache &TExport::Names()
{
    if (m_names)
        return *m_names;
    // The cache exists before the first statement runs, so a table that fails to load leaves its
    // map empty and is not tried again until ExportToFile resets m_names.
    m_names = std::make_unique<TNameCache>();
    // Every statement passed in names its two columns id and name, whatever they are called in the
    // table, so this one loop serves ten maps. An error is logged and leaves the map with the rows
    // read so far; the other maps still load.
    const auto load = [this](QHash<int, QString> &Map, const QString &Sql) {
        try {
            if (!Query->OpenSQL(Sql, jet::FetchMode::ForwardOnly))
                return;
            // The field objects are looked up once and show the value of the current row after
            // each Next.
            jet::Field *id = Query->FieldByName(u"id");
            jet::Field *name = Query->FieldByName(u"name");
            for (; !Query->Eof(); Query->Next())
                Map.insert(id->AsInteger(), name->AsString());
            Query->Close();
        } catch (const std::exception &e) {
            Query->Close();
            LogEntityError(e, Sql);
        }
    };
    TNameCache &n = *m_names;
    load(n.accts, QStringLiteral("select ID as id,Name as name from TBStdAcct"));
    load(n.persons, QStringLiteral("select ID as id,Name as name from TBPerson"));
    load(n.categories, QStringLiteral("select ID as id,CName as name from TBCategory"));
    load(n.pracs, QStringLiteral("select TransObjID as id,PracName as name from TBPracObj"));
    load(n.pracTypes, QStringLiteral("select ID as id,TypeName as name from TBPracType"));
    load(n.securities, QStringLiteral("select TransObjID as id,SecuCode as name from TBSecurities"));
    load(n.funds, QStringLiteral("select TransObjID as id,ShortName as name from TBOpenFund"));
    load(n.bonds, QStringLiteral("select TransObjID as id,DebtName as name from TBDebtObject"));
    load(n.groups, QStringLiteral("select ID as id,Name as name from TBAcctGroup"));
    // CStr turns the number into text to fit the string map; CapitalAcct turns it back.
    load(n.capitalAccts, QStringLiteral("select ID as id,CStr(CAcct) as name from TBStdAcct"));
    // Currencies need a third column and so cannot go through the loader above.
    const QString currencySql = QStringLiteral("select TransObjID,ChineseName,CashOrBill from TBCurrency");
    try {
        if (Query->OpenSQL(currencySql, jet::FetchMode::ForwardOnly)) {
            for (; !Query->Eof(); Query->Next())
                n.currencies.insert(Query->FieldByName(u"TransObjID")->AsInteger(),
                                    {Query->FieldByName(u"ChineseName")->AsString(),
                                     Query->FieldByName(u"CashOrBill")->AsInteger()});
            Query->Close();
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, currencySql);
    }
    return n;
}

// For an ID that is not in the map, QHash::value returns a default string, so the missing name
// comes out empty rather than as an error. The lookups below work the same way.
QString TExport::AcctName(int ID) { return Names().accts.value(ID); }
QString TExport::PersonName(int ID) { return Names().persons.value(ID); }
QString TExport::CategoryName(int ID) { return Names().categories.value(ID); }
QString TExport::PracName(int ID) { return Names().pracs.value(ID); }
// Zero or a negative ID means no reference here and gives an empty name without touching the
// cache.
QString TExport::AssetTypeName(int ID) { return ID > 0 ? Names().pracTypes.value(ID) : QString(); }
QString TExport::SecurityCode(int ID) { return ID > 0 ? Names().securities.value(ID) : QString(); }
QString TExport::FundShortName(int ID) { return ID > 0 ? Names().funds.value(ID) : QString(); }
QString TExport::BondName(int ID) { return ID > 0 ? Names().bonds.value(ID) : QString(); }
QString TExport::GroupName(int ID) { return ID > 0 ? Names().groups.value(ID) : QString(); }
// An unknown ID gives an empty string, which toInt turns into 0, the value that stands for no
// linked account.
int TExport::CapitalAcct(int ID) { return Names().capitalAccts.value(ID).toInt(); }

// On false, Name and CashOrBill keep what they held, so callers that ignore the result must set
// them beforehand, as WriteCurrencyPair does.
bool TExport::GetCurrency(int ID, QString &Name, int &CashOrBill)
{
    const auto it = Names().currencies.constFind(ID);
    if (it == Names().currencies.constEnd())
        return false;
    Name = it->first;
    CashOrBill = it->second;
    return true;
}

bool TExport::BelowVersion406() const
{
    // The version is compared as a decimal number: 4.05 is below, 4.06 and 4.5 are not. Text that
    // is not a number, such as an empty string or 4.06.1, leaves ok false and counts as not below.
    bool ok = false;
    const double version = SourceVersion.trimmed().toDouble(&ok);
    // The small tolerance keeps a value that is 4.06 up to rounding from being taken as older.
    return ok && version < 4.06 - 1e-9;
}

// A reference of 0 has no account to name, so it is given the placeholder of the wanted kind; the
// placeholder's node is made on the way.
QString TExport::AcctRefName(int ID, int Kind) { return ID != 0 ? AcctName(ID) : AddPlaceholderAcct(Kind); }

QString TExport::AddPlaceholderAcct(int Kind)
{
    // The name depends on the kind alone, for example 已注销5类型 for kind 5, so all missing accounts
    // of one kind share one node and the second request finds the first one's.
    const QString name = ExportS("已注销") + QString::number(Kind) + ExportS("类型");
    if (FindAcctNode(name, false))
        return name;
    TXmlNode *node = FindAcctNode(name, true);
    node->SetInt(QStringLiteral("TYPE"), Kind);
    node->SetAttr(QStringLiteral("CURRNAME"), ExportS("人民币"));
    node->SetAttr(QStringLiteral("CURRTYPE"), "0");
    // The placeholder is marked hidden and written off, as it stands for no account of the book.
    node->SetBool(QStringLiteral("HIDEFLAG"), true);
    node->SetBool(QStringLiteral("WRITEOFF"), true);
    // The empty child has the same element name that WriteAccountKind uses for that kind. The
    // names are part of the file format, so a change must be made in both places.
    switch (Kind) {
    case 3: node->AppendChild(QStringLiteral("CREDITCARDACCT")); break;
    case 5: node->AppendChild(QStringLiteral("DEPOSITEACCT")); break;
    case 6: node->AppendChild(QStringLiteral("DEBTACCT")); break;
    case 7: node->AppendChild(QStringLiteral("ASSETACCT")); break;
    case 8: node->AppendChild(QStringLiteral("SECUACCT")); break;
    case 13: node->AppendChild(QStringLiteral("INSUREACCT")); break;
    default: break;
    }
    return name;
}

// ---- Reference records ----------------------------------------------------------------------------

void TExport::WritePersonNode(TXmlNode *Node, int ID)
{
    // Loads the record itself, so callers pass only the ID. If it cannot be loaded, the node is
    // left as it was.
    TPersonOrg person;
    if (!person.Load(ID))
        return;
    Node->SetAttr(QStringLiteral("NAME"), person.Name);
    // Birth and sex are written for family members only; SEX is 0 for male and 1 for female.
    if (person.Type == ptFamily) {
        Node->SetDate(QStringLiteral("BIRTH"), person.Birth);
        Node->SetInt(QStringLiteral("SEX"), person.IsMale ? 0 : 1);
    }
    Node->SetAttr(QStringLiteral("ADDRESS"), person.Address);
    Node->SetAttr(QStringLiteral("CONNECT"), person.Connect);
    Node->SetInt(QStringLiteral("TYPE"), person.Type);
    // Only an institution has an icon of its own; the other types get -1.
    Node->SetInt(QStringLiteral("THEICON"), person.Type == ptInstitution ? person.Icon : -1);
}

// Adds one person that another record mentions. Callers test HasKind(ekPerson) first, since
// WritePersons has then already written the whole list.
void TExport::AddPerson(int ID)
{
    if (ID <= 0)
        return;
    TPersonOrg person;
    // The order of the tests matters: the name is known only after Load, and the search needs a
    // name that is not empty. The name is the key, so a second person of the same name gets no
    // node of its own.
    if (!person.Load(ID) || person.Name.isEmpty() || FindPersonNode(person.Name, false))
        return;
    WritePersonNode(FindPersonNode(person.Name, true), ID);
}

void TExport::AddCurrency(int ID)
{
    QString name;
    int cashOrBill = 0;
    // Name and CashOrBill form the key together, so the same name with 0 and with 1 makes two
    // nodes. The cached pair is tried first, which spares loading the record when the currency is
    // already in the document.
    if (!GetCurrency(ID, name, cashOrBill) || FindCurrencyNode(name, cashOrBill, false))
        return;
    TCurrencyObj currency;
    if (!currency.Load(ID))
        return;
    TXmlNode *node = FindCurrencyNode(name, cashOrBill, true);
    node->SetAttr(QStringLiteral("ENABBR"), currency.EnglishAbbr);
    node->SetReal(QStringLiteral("RMBPRICE"), currency.RMBPrice.toDouble());
}

// Writes a reference to a currency as two attributes whose names the caller chooses. An unknown
// currency is written as an empty name with type 0.
void TExport::WriteCurrencyPair(TXmlNode *Node, const QString &NameAttr, const QString &TypeAttr, int CurrencyID,
                                bool AddRef)
{
    QString name;
    int cashOrBill = 0;
    GetCurrency(CurrencyID, name, cashOrBill);
    Node->SetAttr(NameAttr, name);
    Node->SetInt(TypeAttr, cashOrBill);
    // The record itself is added only on request, and only when WriteCurrencies has not been asked
    // to write them all.
    if (AddRef && !HasKind(ekCurrency))
        AddCurrency(CurrencyID);
}

// Adds one object by its PracName. A zero ID, a record that does not load, an empty name or a name
// already written all end the call without a change.
void TExport::AddPrac(int ID)
{
    TPracObject prac;
    if (ID <= 0 || !prac.Load(ID) || prac.PracName.isEmpty() || FindPracNode(prac.PracName, false))
        return;
    QString currName;
    int cashOrBill = 0;
    // The currency goes in first when the document lacks it. The test looks at the document
    // itself, so it holds whether or not the currencies were exported as a section.
    if (GetCurrency(prac.MessureObjID, currName, cashOrBill) && !FindCurrencyNode(currName, cashOrBill, false))
        AddCurrency(prac.MessureObjID);
    TXmlNode *node = FindPracNode(prac.PracName, true);
    node->SetAttr(QStringLiteral("TYPE"), AssetTypeName(prac.Type));
    node->SetAttr(QStringLiteral("DESCRIPTION"), prac.Description);
    node->SetAttr(QStringLiteral("CURRNAME"), currName);
    node->SetInt(QStringLiteral("CURRTYPE"), cashOrBill);
    node->SetCurrency(QStringLiteral("PRICE"), prac.Value);
    node->SetCurrency(QStringLiteral("INITPRICE"), prac.InitValue);
}

// Writes a category and then its ancestors, child first. For category 12 under 5, where 5 has no
// parent, the first round writes 12 with the name of 5 in FNAME, the second writes 5 with an empty
// FNAME, and ID 0 ends the loop.
void TExport::AddCategory(int ID)
{
    // The parent chain is walked iteratively; a damaged book whose parents loop ends at a category
    // already written.
    for (int guard = 0; ID > 0 && guard < 64; ++guard) {
        TCategory category;
        // Meeting a category that is already written ends the walk, as the walk that wrote it went
        // on to its parents.
        if (!category.Load(ID) || category.CName.isEmpty() || FindCategoryNode(category.CName, false))
            return;
        TXmlNode *node = FindCategoryNode(category.CName, true);
        int parent = 0;
        QString parentName;
        // A parent counts only if it loads and has a name. Otherwise FNAME is empty and parent
        // stays 0, so no child names a category that cannot be written.
        if (category.ID1 > 0) {
            TCategory father;
            if (father.Load(category.ID1) && !father.CName.isEmpty()) {
                parent = category.ID1;
                parentName = father.CName;
            }
        }
        node->SetAttr(QStringLiteral("FNAME"), parentName);
        node->SetInt(QStringLiteral("CTYPE"), category.CType);
        node->SetBool(QStringLiteral("MANDATORY"), category.mandatory);
        // WriteCategories uses the same spelling of this attribute. It is part of the format, so
        // changing it in one place would give the file two names for one value.
        node->SetAttr(QStringLiteral("DESCRIPITON"), category.Description);
        node->SetInt(QStringLiteral("FREQ"), category.Freq);
        node->SetBool(QStringLiteral("HIDE"), category.HideFlag);
        ID = parent;
    }
}

namespace {

// Shared by AddSecurity and WriteSecurities, so a security has the same attributes on both ways.
// Within this function ExportS is the security and hides the text helper of the same name.
void writeSecurity(TXmlNode *Node, const TSecuritiesObj &ExportS)
{
    Node->SetInt(QStringLiteral("TYPE"), ExportS.SecuType);
    Node->SetAttr(QStringLiteral("NAME"), ExportS.SecuName);
    Node->SetAttr(QStringLiteral("CODE"), ExportS.SecuCode);
}

} // namespace

// Returns the security's node, whether found or new, or null when there is no usable record.
// WriteRemindSet relies on the null to leave out its reminder.
TXmlNode *TExport::AddSecurity(int ID)
{
    TSecuritiesObj security;
    if (ID <= 0 || !security.Load(ID) || security.SecuCode.isEmpty())
        return nullptr;
    if (TXmlNode *found = FindSecurityNode(security.SecuCode, false))
        return found;
    TXmlNode *node = GetSection(QStringLiteral("SECURITIES"), true)->AppendChild(QStringLiteral("SECURITY"));
    writeSecurity(node, security);
    return node;
}

// Works as AddSecurity does, with the short name as the key: the node comes back found or new, or
// null when the record does not load or has no short name.
TXmlNode *TExport::AddFund(int ID)
{
    TOpenFundObj fund;
    if (ID <= 0 || !fund.Load(ID) || fund.ShortName.isEmpty())
        return nullptr;
    if (TXmlNode *found = FindFundNode(fund.ShortName, false))
        return found;
    TXmlNode *node = GetSection(QStringLiteral("OPENFUNDS"), true)->AppendChild(QStringLiteral("OPENFUND"));
    node->SetAttr(QStringLiteral("FULLNAME"), fund.FullName);
    node->SetReal(QStringLiteral("SGRATE"), fund.SGRate);
    node->SetReal(QStringLiteral("SHRATE"), fund.SHRate);
    node->SetAttr(QStringLiteral("SHORTNAME"), fund.ShortName);
    node->SetAttr(QStringLiteral("CODE"), fund.Code);
    // The fund names its currency without pulling the currency's record into the document.
    WriteCurrencyPair(node, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), fund.CurrType, false);
    return node;
}

// Serves both single references and the full list of WriteDebtObjects; in both cases a bond whose
// name is already in the document is left out.
void TExport::AddDebtObject(int ID)
{
    TNMarketBondObject bond;
    if (ID <= 0 || !bond.Load(ID) || bond.DebtName.isEmpty() || FindDebtObjectNode(bond.DebtName, false))
        return;
    TXmlNode *node = GetSection(QStringLiteral("DEBTOBJECTS"), true)->AppendChild(QStringLiteral("DEBTOBJECT"));
    node->SetDate(QStringLiteral("PUBDATE"), bond.PubDate);
    node->SetDate(QStringLiteral("ENDDATE"), bond.EndDate);
    node->SetCurrency(QStringLiteral("PARVALUE"), bond.ParValue);
    node->SetBool(QStringLiteral("TAXFLAG"), bond.TaxFlag);
    node->SetAttr(QStringLiteral("NAME"), bond.DebtName);
    node->SetDate(QStringLiteral("PAYDATE2"), bond.PayDate2);
    node->SetCurrency(QStringLiteral("PAYCOST2"), bond.PayCost2);
    node->SetInt(QStringLiteral("PAYTYPE"), bond.PayType);
    node->SetReal(QStringLiteral("RATE"), bond.Rate);
    node->SetCurrency(QStringLiteral("PAYCOST1"), bond.PayCost1);
    node->SetDate(QStringLiteral("PAYDATE1"), bond.PayDate1);
    WriteCurrencyPair(node, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), bond.CurrType, false);
}

void TExport::WriteAcctDetail(TXmlNode *Parent, const TAcctDetail &Detail)
{
    TXmlNode *node = Parent->AppendChild(QStringLiteral("ACCTDETAIL"));
    // A detail names either a bank number or an institution. An online detail with a BankID of 0
    // falls through to the institution, and with neither set no such attribute is written.
    if (Detail.IsOnline && Detail.BankID > 0) {
        node->SetInt(QStringLiteral("BANK"), Detail.BankID);
    } else if (Detail.InstitutionID > 0) {
        // The person record has to be in the document for the name below to refer to something, so
        // it is added here unless the full list is exported.
        if (!HasKind(ekPerson))
            AddPerson(Detail.InstitutionID);
        node->SetAttr(QStringLiteral("INSTITUTION"), PersonName(Detail.InstitutionID));
    }
    node->SetAttr(QStringLiteral("CARDNO"), Detail.CardNo);
    node->SetAttr(QStringLiteral("ACCTNO"), Detail.AcctNo);
    node->SetAttr(QStringLiteral("CLIENTNO"), Detail.ClientNo);
    node->SetReal(QStringLiteral("RATE"), Detail.Rate);
    node->SetAttr(QStringLiteral("CONTACT"), Detail.Contact);
    node->SetAttr(QStringLiteral("TELE"), Detail.Tele);
    // No PASSWORD: online-banking passwords stay in the secret store and never go into a file.
    node->SetAttr(QStringLiteral("NOTE"), Detail.Note);
    node->SetBool(QStringLiteral("ISONLINE"), Detail.IsOnline);
}

void TExport::AddAcctGroup(int ID)
{
    if (ID <= 0)
        return;
    TStdGroup group;
    if (!group.Load(ID) || group.Name.isEmpty() || FindAcctGroupNode(group.Name, false))
        return;
    // The bank detail is read by a separate call, made only after the tests above, so a group that
    // is already written costs no second read.
    group.Detail->LoadRow(ID, true);
    TXmlNode *node = FindAcctGroupNode(group.Name, true);
    WriteAcctDetail(node, *group.Detail);
}

// Writes an account together with what it refers to: owner, currency, groups and linked account.
// Returns the node, found or new, or null if the ID is not positive or gives no account.
TXmlNode *TExport::AddAccount(int ID)
{
    if (ID <= 0)
        return nullptr;
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(ID);
    if (!acct)
        return nullptr;
    if (TXmlNode *found = FindAcctNode(acct->Name, false))
        return found;
    // The node is in the document before the linked account is followed, and that ends loops: if 4
    // links to 9 and 9 back to 4, the call for 4 writes both and the link back finds node 4.
    TXmlNode *node = FindAcctNode(acct->Name, true);
    const int kind = acct->AcctType;
    node->SetInt(QStringLiteral("TYPE"), kind);
    if (!HasKind(ekPerson))
        AddPerson(acct->Owner);
    node->SetAttr(QStringLiteral("OWNER"), PersonName(acct->Owner));
    WriteCurrencyPair(node, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), acct->CurrType, true);
    node->SetAttr(QStringLiteral("DESCRIPTION"), acct->Description);
    node->SetBool(QStringLiteral("HIDEFLAG"), acct->HideFlag);
    node->SetBool(QStringLiteral("WRITEOFF"), acct->GetWriteOff());
    // A finished account of a kind whose own element has no such flag (deposits, loans and
    // policies carry theirs) says so here, or a book's export would reopen it.
    if (kind != 5 && kind != 6 && kind != 13 && acct->GetFinished())
        node->SetBool(QStringLiteral("FINISHED"), true);
    // The link is written by name here; the linked account's own node follows at the end of this
    // method.
    if (acct->CAcct != 0)
        node->SetAttr(QStringLiteral("CACCT"), AcctRefName(acct->CAcct, 1));
    // The date window marks accounts whose transactions are exported for a period. With
    // AddTransType 2 and AcctFilter 7, account 7 gets it and account 9 does not; with AcctFilter 0
    // both do. With KeepOnlineBalance off, every account written gets it.
    if ((AddTransType == 2 && (AcctFilter == 0 || AcctFilter == ID)) || !KeepOnlineBalance) {
        TXmlNode *window = node->AppendChild(QStringLiteral("TRANS"));
        window->SetDate(QStringLiteral("BEGINDATE"), BeginDate);
        window->SetDate(QStringLiteral("ENDDATE"), EndDate);
    }
    // GroupIDs holds the IDs as text. The group's record is added before the account refers to it
    // by name.
    for (const QString &group : std::as_const(acct->GroupIDs)) {
        const int groupID = group.toInt();
        AddAcctGroup(groupID);
        node->AppendChild(QStringLiteral("ACCTGROUP"))->SetAttr(QStringLiteral("NAME"), GroupName(groupID));
    }
    WriteAccountKind(node, *acct);
    // The ID is copied out because acct is released before the recursion; a chain of linked
    // accounts then holds one loaded account at a time instead of all of them.
    const int linked = acct->CAcct;
    acct.reset();
    // No link means ID 0, for which AddAccount returns at once. A linked account is written even
    // if AcctFilter names a different one, so that CACCT has its target.
    AddAccount(linked);
    return node;
}

// Adds the element that belongs to the account's kind. Each branch asks for both the class and the
// kind number, since one class can serve several kinds: TFixedDepositAcct is used for 5 and 15.
void TExport::WriteAccountKind(TXmlNode *Node, TStdAcct &Acct)
{
    const int kind = Acct.AcctType;
    switch (kind) {
    // Only these kinds carry a bank detail; for the others, such as loans (6) and assets (7), none
    // is written.
    case 2: case 3: case 4: case 5: case 8: case 9: case 10: case 12: case 13:
        WriteAcctDetail(Node, *Acct.Detail);
        break;
    default:
        break;
    }
    // Makes sure the person is in the document and returns the name for the attribute, so that the
    // reference and the record are handled in one step.
    const auto personRef = [this](int ID) {
        if (!HasKind(ekPerson))
            AddPerson(ID);
        return PersonName(ID);
    };
    if (auto *card = dynamic_cast<TCreditCardAcct *>(&Acct); card && kind == 3) {
        Node->AppendChild(QStringLiteral("CREDITCARDACCT"))->SetReal(QStringLiteral("LIMITED"), card->Limited);
    } else if (auto *deposit = dynamic_cast<TFixedDepositAcct *>(&Acct); deposit && (kind == 5 || kind == 15)) {
        // Both kinds share the attributes below and differ in the element name and in the flag
        // written last.
        TXmlNode *d = Node->AppendChild(kind == 5 ? QStringLiteral("DEPOSITEACCT") : QStringLiteral("MONEYACCT"));
        d->SetInt(QStringLiteral("TYPE"), deposit->type);
        d->SetInt(QStringLiteral("TERM"), deposit->Term);
        d->SetReal(QStringLiteral("INITSUM"), deposit->InitSum);
        d->SetInt(QStringLiteral("INFORMDATE"), deposit->InformDate);
        d->SetBool(QStringLiteral("TAXDEDUCT"), deposit->TaxDeduct);
        d->SetReal(QStringLiteral("ENDAMOUNT"), deposit->EndAmount);
        d->SetDate(QStringLiteral("BEGINDATE"), deposit->BeginDate);
        d->SetDate(QStringLiteral("ENDDATE"), deposit->EndDate);
        d->SetReal(QStringLiteral("YRATE"), deposit->GetRate());
        if (kind == 5)
            d->SetBool(QStringLiteral("ISMATURE"), deposit->GetFinished());
        else
            d->SetBool(QStringLiteral("TEMINDFLAG"), deposit->GetRemindFlag());
    } else if (auto *debt = dynamic_cast<TDebtAcct *>(&Acct); debt && kind == 6) {
        TXmlNode *d = Node->AppendChild(QStringLiteral("DEBTACCT"));
        d->SetAttr(QStringLiteral("CREDITOR"), personRef(debt->Creditor));
        d->SetInt(QStringLiteral("REMAINTIMES"), debt->PaidTimes);
        d->SetAttr(QStringLiteral("CAUTIONERN"), personRef(debt->Cautionern));
        d->SetDate(QStringLiteral("BEGINDATE"), debt->BeginDate);
        d->SetDate(QStringLiteral("ENDDATE"), debt->EndDate);
        d->SetReal(QStringLiteral("CORPUSSUM"), debt->CorpusSum);
        d->SetInt(QStringLiteral("TIMES"), debt->GetTimes());
        d->SetReal(QStringLiteral("ANNUALRATE"), debt->GetAnnualRate());
        d->SetInt(QStringLiteral("PAYFREQ"), debt->PayFreq);
        d->SetReal(QStringLiteral("PAYSUM"), debt->GetPaySum());
        d->SetInt(QStringLiteral("PAYMODE"), debt->PayMode);
        d->SetReal(QStringLiteral("REMAINSUM"), debt->GetRemainSum());
        d->SetBool(QStringLiteral("ISFINISHED"), debt->GetFinished());
        // Loan and asset name each other by account name only; neither reference adds the other
        // account to the document.
        d->SetAttr(QStringLiteral("ASSETACCTNAME"), AcctName(debt->AssetAcctID));
        // Each change of rate becomes a child of its own with its date, so a loan without such
        // changes has no DEBTRATE.
        for (const TDebtRateData &rate : debt->GetRates()) {
            TXmlNode *r = d->AppendChild(QStringLiteral("DEBTRATE"));
            r->SetDayText(QStringLiteral("RATEDATE"), rate.TDate);
            r->SetReal(QStringLiteral("RATE"), rate.Rate);
        }
    } else if (auto *asset = dynamic_cast<TAssetAcct *>(&Acct); asset && kind == 7) {
        TXmlNode *d = Node->AppendChild(QStringLiteral("ASSETACCT"));
        d->SetAttr(QStringLiteral("NAME"), asset->AssetName);
        d->SetAttr(QStringLiteral("TYPE"), AssetTypeName(asset->AssetType));
        d->SetAttr(QStringLiteral("DEBTACCTNAME"), AcctName(asset->DebtAcctID));
        d->SetReal(QStringLiteral("VALUE"), asset->AssetValue);
    } else if (auto *secu = dynamic_cast<TSecurityAcct *>(&Acct); secu && kind == 8) {
        TXmlNode *d = Node->AppendChild(QStringLiteral("SECUACCT"));
        d->SetAttr(QStringLiteral("CODE1"), secu->code1);
        d->SetAttr(QStringLiteral("CODE2"), secu->code2);
        d->SetInt(QStringLiteral("TYPE"), secu->SecuAcctType);
    } else if (auto *insure = dynamic_cast<TInsureAcct *>(&Acct); insure && kind == 13) {
        TXmlNode *d = Node->AppendChild(QStringLiteral("INSUREACCT"));
        d->SetAttr(QStringLiteral("OWNER"), personRef(insure->Owner));
        d->SetAttr(QStringLiteral("BENEFICIARY"), personRef(insure->Beneficiary));
        d->SetAttr(QStringLiteral("INSURER"), personRef(insure->Insurer));
        d->SetReal(QStringLiteral("AMOUNT"), insure->Amount);
        d->SetDate(QStringLiteral("BEGINDATE"), insure->BeginDate);
        d->SetDate(QStringLiteral("ENDDATE"), insure->EndDate);
        d->SetInt(QStringLiteral("YEARS"), insure->Years);
        d->SetBool(QStringLiteral("ISFORLIFE"), insure->IsForLife);
        d->SetAttr(QStringLiteral("INSTITUTION"), personRef(insure->Institution));
        d->SetInt(QStringLiteral("TYPE"), insure->InsureType);
        d->SetBool(QStringLiteral("ASSAVE"), insure->AsSave);
        d->SetBool(QStringLiteral("ISFINISHED"), insure->GetFinished());
        // These starting values are what is written for anything GetPremiumPlan leaves unset, as
        // INSUREREMIND is added for every policy.
        int planKind = 2, period = 0, payAcct = 0;
        double premium = 0;
        insure->GetPremiumPlan(planKind, period, premium, payAcct);
        TXmlNode *r = d->AppendChild(QStringLiteral("INSUREREMIND"));
        r->SetInt(QStringLiteral("REMINDTYPE"), planKind);
        r->SetInt(QStringLiteral("PLANFREQ"), period);
        r->SetAttr(QStringLiteral("PLANACCT"), AcctName(payAcct));
        r->SetReal(QStringLiteral("PLANAMOUNT"), premium);
    }
}

// ---- Sections -------------------------------------------------------------------------------------

namespace {

// The IDs of a list's rows (the list's query is free again afterwards).
std::vector<int> rowIDs(TDicList &List, const char16_t *Field)
{
    // The IDs are copied out first because the callers load further records while they walk the
    // list. A query that did not open gives an empty vector, which the callers treat as nothing to
    // write.
    std::vector<int> ids;
    if (!List.Query->GetActive())
        return ids;
    jet::Field *id = List.Query->FieldByName(QStringView(Field));
    for (List.Query->First(); !List.Query->Eof(); List.Query->Next())
        ids.push_back(id->AsInteger());
    List.Query->Close();
    return ids;
}

} // namespace

void TExport::WritePersons()
{
    TDicList list;
    list.OpenPersons(0);
    const std::vector<int> ids = rowIDs(list, u"ID");
    // Returning before GetSection keeps an empty PERSONS element out of the file.
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    TXmlNode *section = GetSection(QStringLiteral("PERSONS"), true);
    for (int id : ids) {
        // Appended without a search by name, so two persons with the same name both appear, unlike
        // in AddPerson.
        WritePersonNode(section->AppendChild(QStringLiteral("PERSON")), id);
        ProgressStep();
    }
}

void TExport::WriteCurrencies()
{
    TDicList list;
    list.OpenTransObjects(1, 0, false);
    const std::vector<int> ids = rowIDs(list, u"TransObjID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    // The records are appended without looking for existing ones, so this must run before anything
    // that calls AddCurrency. If WritePracs came first, a currency it had added would appear
    // twice.
    TXmlNode *section = GetSection(QStringLiteral("CURRENCYS"), true);
    for (int id : ids) {
        TCurrencyObj currency;
        if (currency.Load(id)) {
            TXmlNode *node = section->AppendChild(QStringLiteral("CURRENCY"));
            node->SetAttr(QStringLiteral("CNNAME"), currency.ChineseName);
            node->SetAttr(QStringLiteral("ENABBR"), currency.EnglishAbbr);
            node->SetInt(QStringLiteral("CASHORBILL"), currency.CashOrBill);
            node->SetReal(QStringLiteral("RMBPRICE"), currency.RMBPrice.toDouble());
        }
        ProgressStep();
    }
}

void TExport::WritePracs()
{
    TDicList list;
    list.OpenTransObjects(2, 0, false);
    const std::vector<int> ids = rowIDs(list, u"TransObjID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    // The section is created before the loop, so it exists even if none of the records loads.
    GetSection(QStringLiteral("PRACS"), true);
    for (int id : ids) {
        TPracObject prac;
        if (prac.Load(id)) {
            QString currName;
            int cashOrBill = 0;
            // After WriteCurrencies the currency is normally found and nothing is added; in an
            // export without currencies this brings in those the objects are priced in.
            if (GetCurrency(prac.MessureObjID, currName, cashOrBill) && !FindCurrencyNode(currName, cashOrBill, false))
                AddCurrency(prac.MessureObjID);
            TXmlNode *node = GetSection(QStringLiteral("PRACS"), true)->AppendChild(QStringLiteral("PRAC"));
            node->SetAttr(QStringLiteral("NAME"), prac.PracName);
            node->SetAttr(QStringLiteral("TYPE"), AssetTypeName(prac.Type));
            node->SetAttr(QStringLiteral("DESCRIPTION"), prac.Description);
            node->SetAttr(QStringLiteral("CURRNAME"), currName);
            node->SetInt(QStringLiteral("CURRTYPE"), cashOrBill);
            node->SetCurrency(QStringLiteral("PRICE"), prac.Value);
        }
        ProgressStep();
    }
}

void TExport::WriteCategories()
{
    TDicList list;
    list.OpenCategoryList(0, 0);
    const std::vector<int> ids = rowIDs(list, u"Id");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    TXmlNode *section = GetSection(QStringLiteral("CATEGORYLIST"), true);
    // The whole list is written, so the parents need no separate walk as in AddCategory; each row
    // looks up its direct parent for the name only.
    for (int id : ids) {
        TCategory category;
        if (category.Load(id)) {
            TXmlNode *node = section->AppendChild(QStringLiteral("CATEGORY"));
            node->SetAttr(QStringLiteral("NAME"), category.CName);
            TCategory father;
            // A category without a parent, or whose parent does not load, gets an empty FNAME.
            node->SetAttr(QStringLiteral("FNAME"),
                          category.ID1 != 0 && father.Load(category.ID1) ? father.CName : QString());
            node->SetInt(QStringLiteral("CTYPE"), category.CType);
            node->SetBool(QStringLiteral("MANDATORY"), category.mandatory);
            node->SetAttr(QStringLiteral("DESCRIPITON"), category.Description);
            node->SetInt(QStringLiteral("FREQ"), category.Freq);
            node->SetBool(QStringLiteral("HIDE"), category.HideFlag);
        }
        ProgressStep();
    }
}

void TExport::WriteSecurities()
{
    TDicList list;
    list.OpenObjectMaster(3, 0);
    const std::vector<int> ids = rowIDs(list, u"TransObjID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    TXmlNode *section = GetSection(QStringLiteral("SECURITIES"), true);
    for (int id : ids) {
        TSecuritiesObj security;
        // A security that does not load gets no node, but the progress still moves, as it was
        // counted in the maximum.
        if (security.Load(id))
            writeSecurity(section->AppendChild(QStringLiteral("SECURITY")), security);
        ProgressStep();
    }
}

void TExport::WriteFunds()
{
    TDicList list;
    list.OpenObjectMaster(4, 0);
    const std::vector<int> ids = rowIDs(list, u"TransObjID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    TXmlNode *section = GetSection(QStringLiteral("OPENFUNDS"), true);
    for (int id : ids) {
        TOpenFundObj fund;
        if (fund.Load(id)) {
            TXmlNode *node = section->AppendChild(QStringLiteral("OPENFUND"));
            node->SetAttr(QStringLiteral("FULLNAME"), fund.FullName);
            node->SetReal(QStringLiteral("SGRATE"), fund.SGRate);
            node->SetReal(QStringLiteral("SHRATE"), fund.SHRate);
            node->SetAttr(QStringLiteral("SHORTNAME"), fund.ShortName);
            node->SetAttr(QStringLiteral("CODE"), fund.Code);
            // As in AddFund, only the currency's name and type are written, not its record.
            WriteCurrencyPair(node, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), fund.CurrType, false);
        }
        ProgressStep();
    }
}

void TExport::WriteTransFees()
{
    // The first half reads the general rates and gives them account 0 with an empty name, the
    // second half the rates of single accounts. The order by account is needed by the loop below,
    // which starts a new ACCT whenever the account changes.
    const QString sql = QStringLiteral(
        "select [Type], YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF,0 as Acctid, \"\" as Acctname from TBTransFee "
        "where Type<=10 union select Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF, AcctID,Name as acctname "
        "from TBAcctTransFee,TBStdAcct where TBAcctTransFee.acctid=TBstdAcct.id order by Acctid");
    try {
        // With no rows there is no TRANSFEES section; the query is closed because others use it
        // after this.
        if (!Query->OpenSQL(sql, jet::FetchMode::ForwardOnly) || Query->Eof()) {
            Query->Close();
            return;
        }
        TXmlNode *section = GetSection(QStringLiteral("TRANSFEES"), true);
        TXmlNode *acct = nullptr;
        int previous = -1;
        for (; !Query->Eof(); Query->Next()) {
            const int acctID = Query->FieldByName(u"Acctid")->AsInteger();
            // Rows with the accounts 0, 0, 7, 7, 9 give three ACCT elements with two, two and one
            // TRANSFEE. Unsorted rows would split an account over several elements.
            if (!acct || acctID != previous) {
                acct = section->AppendChild(QStringLiteral("ACCT"));
                acct->SetAttr(QStringLiteral("NAME"), Query->FieldByName(u"Acctname")->AsString());
                previous = acctID;
            }
            TXmlNode *fee = acct->AppendChild(QStringLiteral("TRANSFEE"));
            // The column name is also the attribute name, so one list serves reading and writing.
            for (const char16_t *column : {u"FJF", u"JSFL", u"JSFSX", u"JYGF", u"YJFL", u"YHSL", u"ZDYJ", u"GHF"})
                fee->SetReal(QString::fromUtf16(column), Query->FieldByName(QStringView(column))->AsFloat());
            fee->SetInt(QStringLiteral("TYPE"), Query->FieldByName(u"Type")->AsInteger());
        }
        Query->Close();
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, sql);
    }
}

void TExport::WriteDebtObjects()
{
    TDicList list;
    list.OpenObjectMaster(5, 0);
    const std::vector<int> ids = rowIDs(list, u"TransObjID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    for (int id : ids) {
        // AddDebtObject creates the DEBTOBJECTS section with the first bond it writes, so none is
        // made here.
        AddDebtObject(id);
        ProgressStep();
    }
}

void TExport::WriteAccounts()
{
    // Without a filter all groups are written, even those that no account uses. With a filter only
    // the groups of the accounts written come in, through AddAccount.
    if (AcctFilter < 1) {
        TDicList groups;
        groups.OpenAcctGroups(true);
        const std::vector<int> ids = rowIDs(groups, u"ID");
        if (!ids.empty()) {
            ProgressMax(int(ids.size()));
            for (int id : ids) {
                if (id > 0)
                    AddAcctGroup(id);
                ProgressStep();
            }
        }
    }
    TDicList accts;
    accts.OpenAcctList(QString(), 0, 0, QString(), true, nullptr, false, true, true);
    const std::vector<int> ids = rowIDs(accts, u"ID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    for (int id : ids) {
        // An account that was already added as the link of an earlier one is found by AddAccount
        // and not written again.
        if (AcctFilter < 1 || id == AcctFilter)
            AddAccount(id);
        ProgressStep();
    }
}

void TExport::WriteBudgets()
{
    TDicList list;
    list.OpenBudgets();
    const std::vector<int> ids = rowIDs(list, u"ID");
    if (ids.empty())
        return;
    ProgressMax(int(ids.size()));
    TXmlNode *section = GetSection(QStringLiteral("BUDGETS"), true);
    // The sign rule depends on SourceVersion alone, so it is settled once for all budgets.
    const bool negateExpenses = BelowVersion406();
    for (int id : ids) {
        TBudget budget;
        if (budget.Load(id)) {
            TXmlNode *node = section->AppendChild(QStringLiteral("BUDGET"));
            node->SetAttr(QStringLiteral("NAME"), budget.Name);
            node->SetAttr(QStringLiteral("DESCRIPTION"), budget.Description);
            WriteCurrencyPair(node, QStringLiteral("CURRNAME"), QStringLiteral("CURRTYPE"), budget.CurrTypeID, true);
            node->SetShortDate(QStringLiteral("BEGINDATE"), budget.BeginDate);
            node->SetShortDate(QStringLiteral("ENDDATE"), budget.EndDate);
            node->SetInt(QStringLiteral("WAY"), budget.GetBudgetWay());
            TIDList items;
            budget.GetItemIDs(items);
            for (int itemID : std::as_const(items)) {
                TBudgetItem item;
                // An item that does not load is skipped; the budget and its other items are still
                // written.
                if (!item.Load(itemID))
                    continue;
                TXmlNode *line = node->AppendChild(QStringLiteral("BUDGETITEM"));
                line->SetAttr(QStringLiteral("CATEGORYNAME"), item.CName);
                // For a source version below 4.06 the sums of items of type 2 change their sign: a
                // month held as 500 is written as -500, and one held as -500 as 500. Other types
                // keep theirs.
                const bool negate = negateExpenses && item.Ctype == 2;
                // The twelve months become the attributes SUM1 to SUM12.
                for (int month = 1; month <= 12; ++month)
                    line->SetCurrency(QStringLiteral("SUM%1").arg(month), negate ? -item.Sum(month) : item.Sum(month));
            }
        }
        ProgressStep();
    }
}

void TExport::WriteRemindSet()
{
    // The section is created without looking for rows first, so it is present even when no
    // reminder is set.
    TXmlNode *section = GetSection(QStringLiteral("REMINDSET"), true);
    try {
        // The position is the row's id less one: id 1 is ACCTBALA and id 5 is BUDGET. Reordering
        // the names would attach the switches to the wrong kind of reminder.
        static const char *const switches[] = {"ACCTBALA", "CREDIT", "BONDPRICE", "FUNDPRICE", "BUDGET"};
        if (Query->OpenSQL(QStringLiteral("select * from TBRemindTypeSet"), jet::FetchMode::ForwardOnly)) {
            for (; !Query->Eof(); Query->Next()) {
                const int id = Query->FieldByName(u"id")->AsInteger();
                // Guards the array index; rows with other ids are passed over.
                if (id >= 1 && id <= 5)
                    section->SetBool(QString::fromLatin1(switches[id - 1]), Query->FieldByName(u"IsRemind")->AsBoolean());
            }
        }
        Query->Close();
        struct Item
        {
            int type;
            int object;
            double minValue, maxValue;
        };
        // The rows are copied and Query is closed before any of them is handled, because
        // AddAccount and AddFund look up names, which may open Query to fill the cache.
        std::vector<Item> items;
        if (Query->OpenSQL(QStringLiteral("select * from TBRemindSetting"), jet::FetchMode::ForwardOnly)) {
            for (; !Query->Eof(); Query->Next())
                items.push_back({Query->FieldByName(u"RemindType")->AsInteger(),
                                 Query->FieldByName(u"ObjectID")->AsInteger(),
                                 Query->FieldByName(u"MinValue")->AsFloat(), Query->FieldByName(u"MaxValue")->AsFloat()});
        }
        Query->Close();
        for (const Item &item : items) {
            QString name;
            bool write = false;
            // Adding the account also makes its node available, and the reminder takes its name
            // from there, so it matches the account in this file exactly.
            if (item.type == 1 || item.type == 2) {
                if (TXmlNode *acct = AddAccount(item.object)) {
                    name = acct->AttrText(QStringLiteral("NAME"));
                    write = true;
                }
            } else if (item.type == 3) {
                if (TXmlNode *security = AddSecurity(item.object)) {
                    name = security->AttrText(QStringLiteral("CODE"));
                    write = true;
                }
            } else if (item.type == 4) {
                if (TXmlNode *fund = AddFund(item.object)) {
                    name = fund->AttrText(QStringLiteral("SHORTNAME"));
                    write = true;
                }
            } else if (item.type == 5) {
                // This type refers to no single object and is written with 0 in place of a name.
                name = QStringLiteral("0");
                write = true;
            }
            // A reminder whose account, security or fund could not be added is left out, as it
            // would refer to nothing.
            if (!write)
                continue;
            TXmlNode *node = section->AppendChild(QStringLiteral("REMINDITEM"));
            node->SetAttr(QStringLiteral("ITEMNAME"), name);
            node->SetInt(QStringLiteral("REMINDTYPE"), item.type);
            node->SetReal(QStringLiteral("MINVALUE"), item.minValue);
            node->SetReal(QStringLiteral("MAXVALUE"), item.maxValue);
        }
    } catch (const std::exception &e) {
        Query->Close();
        LogEntityError(e, QStringLiteral("REMINDSET"));
    }
}

void TExport::WritePlanDiary()
{
    {
        // The diary has its own block, so its list is gone before the schedules are opened.
        TDicList list;
        list.OpenDiary();
        const std::vector<int> ids = rowIDs(list, u"ID");
        if (!ids.empty()) {
            ProgressMax(int(ids.size()));
            for (int id : ids) {
                TDiary diary;
                if (diary.Load(id)) {
                    // The section is fetched per entry and so comes into being only with the first
                    // diary that loads.
                    TXmlNode *node = GetSection(QStringLiteral("DIARYS"), true)->AppendChild(QStringLiteral("DIARY"));
                    node->SetDate(QStringLiteral("DATE"), diary.TheDate);
                    node->SetAttr(QStringLiteral("CONTENT"), diary.Content);
                }
                ProgressStep();
            }
        }
    }
    TDicList list;
    list.OpenSchedules(false, false);
    // The type is needed besides the ID to decide how a plan is written, so rowIDs does not serve
    // here.
    std::vector<std::pair<int, int>> rows;
    if (list.Query->GetActive()) {
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
            rows.emplace_back(list.Query->FieldByName(u"ID")->AsInteger(), list.Query->FieldByName(u"Type")->AsInteger());
        list.Query->Close();
    }
    if (rows.empty())
        return;
    ProgressMax(int(rows.size()));
    // When the accounts are not exported as a section, each account a plan mentions is added here
    // before its name is returned.
    const auto acctRef = [this](int ID) {
        if (!HasKind(ekAcctInfo))
            AddAccount(ID);
        return AcctName(ID);
    };
    for (const auto &[id, type] : rows) {
        // Plans of types 2 and 3 are written; rows of other types only move the progress.
        if (type == 2 || type == 3) {
            TPlanTrans plan;
            // Stays null for type 2, which has no transaction. It is the plan's transaction, so it
            // is used only while plan is in scope.
            TStdTransaction *trans = nullptr;
            bool loaded = plan.Load(id);
            if (loaded && type == 3) {
                trans = plan.Transaction();
                if (!trans || !IsTransType(trans->Category.TransType)) {
                    // A planned transaction that is gone or has no kind is left out; the plans after it
                    // are still written.
                    TErrProcess::WriteLog(QStringLiteral("计划 %1 没有计划交易，未导出").arg(id));
                    loaded = false;
                }
            }
            if (loaded) {
                TXmlNode *node = GetSection(QStringLiteral("PLANS"), true)->AppendChild(QStringLiteral("PLAN"));
                node->SetAttr(QStringLiteral("NAME"), plan.Describe);
                node->SetDate(QStringLiteral("BEGINDATE"), plan.BeginDate);
                node->SetInt(QStringLiteral("FREQNUMBER"), plan.Frequency);
                node->SetInt(QStringLiteral("REPEATTIMES"), plan.RepeatTimes);
                node->SetBool(QStringLiteral("ENDFLAG"), plan.EndFlag);
                node->SetInt(QStringLiteral("AHEADDAYS"), plan.AheadDays);
                node->SetInt(QStringLiteral("Cyc"), plan.GetCyc());
                node->SetInt(QStringLiteral("PlanType"), type);
                node->SetInt(QStringLiteral("ExcutedTimes"), plan.ExcutedTimes);
                // For type 3 the attribute is set again below, from the account of the transaction
                // itself.
                node->SetAttr(QStringLiteral("ACCTNAME"), acctRef(plan.AcctId));
                if (type == 3) {
                    const int kind = trans->Category.TransType;
                    // A function rather than a value, so that RefPerson runs only in the branches
                    // that write a person.
                    const auto person = [&] { return RefPerson(trans->PersonID); };
                    // The class and the kind must agree, here 1 or 2. InAcctName is written empty,
                    // since there is no second account.
                    if (auto *incExp = dynamic_cast<TIncExp *>(trans); incExp && (kind == 1 || kind == 2)) {
                        node->SetBool(QStringLiteral("AutoExecute"), plan.AutoExecute);
                        node->SetInt(QStringLiteral("TransType"), kind);
                        node->SetAttr(QStringLiteral("ACCTNAME"), acctRef(incExp->AcctID));
                        node->SetAttr(QStringLiteral("Person"), person());
                        node->SetAttr(QStringLiteral("CategoryName"), RefCategory(incExp->GetCategoryID()));
                        node->SetCurrency(QStringLiteral("Amount"), incExp->GetSum());
                        node->SetAttr(QStringLiteral("InAcctName"), QString());
                    } else if (auto *xfer = dynamic_cast<TXfer *>(trans); xfer && kind == 4) {
                        node->SetBool(QStringLiteral("AutoExecute"), plan.AutoExecute);
                        node->SetInt(QStringLiteral("TransType"), kind);
                        node->SetAttr(QStringLiteral("ACCTNAME"), acctRef(xfer->GetFromAcct()));
                        node->SetAttr(QStringLiteral("Person"), person());
                        node->SetAttr(QStringLiteral("CategoryName"), QString());
                        node->SetCurrency(QStringLiteral("Amount"), xfer->GetAmount());
                        node->SetAttr(QStringLiteral("InAcctName"), acctRef(xfer->GetToAcct()));
                    } else if (auto *fund = dynamic_cast<TStockTrans *>(trans); fund && kind == 29) {
                        node->SetBool(QStringLiteral("AutoExecute"), plan.AutoExecute);
                        node->SetInt(QStringLiteral("TransType"), kind);
                        node->SetAttr(QStringLiteral("ACCTNAME"), acctRef(fund->SecuAcct));
                        node->SetAttr(QStringLiteral("CategoryName"), RefFund(fund->ObjectID));
                        node->SetCurrency(QStringLiteral("Amount"), fund->GetAmount());
                        node->SetAttr(QStringLiteral("InAcctName"), acctRef(fund->CashAcct));
                    } else {
                        TErrProcess::WriteLog(QStringLiteral("不支持的数据格式TransType"));
                    }
                }
            }
        }
        ProgressStep();
    }
}

// ---- The driver -----------------------------------------------------------------------------------

int TExport::ExportToFile(const QString &FileName, QObject *ProgressWnd)
{
    // Returns 0 once the file is in place and -2 for every failure, which is also logged. The
    // parameter has the same name as the member, hence this.
    this->ProgressWnd = ProgressWnd;
    TExchangeBusyScope busy;
    if (!CurrentConnection || !CurrentConnection->IsConnected()) {
        TErrProcess::WriteLog(QStringLiteral("导出时没有打开的账簿：") + FileName);
        return -2;
    }
    try {
        // Declared inside the try block, so the read unit has ended by the time a handler below
        // runs.
        TReadUnit unit;
        Document.Clear();
        // Names from an earlier export may be out of date or belong to a different book, so the
        // cache is filled anew within this read unit.
        m_names.reset();
        // Written beside the target and renamed over it only when complete: a failure leaves any
        // file of that name as it was. Open from the start, for the transactions to go there as
        // they are made.
        // The file holds the book's accounts, card numbers and amounts: the user's alone, as the
        // book is.
        std::optional<TWholeFile> file(std::in_place, FileName, TWholeFile::Private);
        FailReason.clear();
        // Captures file by reference, so after a restart it reports the reason of the new file and
        // not of the first one.
        const auto fail = [&] {
            FailReason = file->reason();
            TErrProcess::WriteLog(QStringLiteral("导出文件写入失败：") + FileName + QStringLiteral(" ")
                                  + file->errorString());
            return -2;
        };
        if (!file->open(QIODevice::WriteOnly))
            return fail();
        // Points into the optional, so it must be set to null before the file is replaced or goes
        // out of scope; both the normal path and the handlers do so.
        m_stream = &*file;
        // The three flags describe one run only and decide below how the file is finished.
        m_streamed = m_restart = m_streamFailed = false;
        TXmlNode *root = Document.SetRoot(QStringLiteral("INOUTDATA"));
        root->SetCurrency(QStringLiteral("VERSION"), Currency::fromRaw(11000));
        root->SetBool(QStringLiteral("KEEPACCTONLINEBALA"), KeepOnlineBalance);
        root->SetInt(QStringLiteral("ADDTRANSTYPE"), AddTransType);
        // The order matters: full lists come before the sections that add single records by
        // reference, so a record is already there when something refers to it. Transactions come
        // last and may refer to all of them.
        if (HasKind(ekPerson))
            WritePersons();
        if (HasKind(ekCurrency))
            WriteCurrencies();
        if (HasKind(ekPrac))
            WritePracs();
        if (HasKind(ekCategory))
            WriteCategories();
        if (HasKind(ekSecurity))
            WriteSecurities();
        if (HasKind(ekFund))
            WriteFunds();
        if (HasKind(ekTransFee))
            WriteTransFees();
        if (HasKind(ekDebt))
            WriteDebtObjects();
        if (HasKind(ekAcctInfo))
            WriteAccounts();
        if (HasKind(ekBudget))
            WriteBudgets();
        if (HasKind(ekRemindSet))
            WriteRemindSet();
        if (HasKind(ekPlanDiary))
            WritePlanDiary();
        if (HasKind(ekTransInfo))
            WriteTransactions(AcctFilter);
        m_trans.clear();
        m_stream = nullptr;
        // The first file object may already have received output, so it is replaced by a new one
        // and writing starts from the beginning.
        if (m_restart) {
            file.emplace(FileName, TWholeFile::Private);
            if (!file->open(QIODevice::WriteOnly))
                return fail();
        }
        // Streamed output is already in the file and only its error flag is left to check;
        // otherwise the whole document is written now.
        const bool written = m_streamed ? !m_streamFailed : Document.Write(*file);
        Document.Clear();
        // A failed write skips commit, so the target is not replaced by an incomplete file.
        if (!written || !file->commit())
            return fail();
        return 0;
    } catch (const std::exception &e) {
        // The file object is already destroyed when a handler runs, so the pointer to it must not
        // outlive this call.
        m_trans.clear();
        m_stream = nullptr;
        LogEntityError(e, QStringLiteral("ExportToFile ") + FileName);
        return -2;
    } catch (...) {
        m_trans.clear();
        m_stream = nullptr;
        TErrProcess::WriteLog(QStringLiteral("ExportToFile ") + FileName);
        return -2;
    }
}
