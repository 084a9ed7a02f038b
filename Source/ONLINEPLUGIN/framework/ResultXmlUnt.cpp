#include "ResultXmlUnt.h"

#include "PluginIdentity.h"

namespace {

const QString Acctlist = QStringLiteral("ACCTLIST");

TXmlNode *findOrAppendChild(TXmlNode *Parent, const QString &Name)
{
    if (TXmlNode *found = Parent->FirstChild(Name))
        return found;
    return Parent->AppendChild(Name);
}

void setIfNotEmpty(TXmlNode *Node, const QString &Name, const QString &Value)
{
    if (!Value.isEmpty())
        Node->SetAttr(Name, Value);
}

} // namespace

TResultXml::TResultXml(TXmlDocument *Doc)
{
    if (!Doc) {
        m_own = std::make_unique<TXmlDocument>();
        Doc = m_own.get();
    }
    m_doc = Doc;
    TXmlNode *root = m_doc->SetRoot(QStringLiteral("INOUTDATA"));
    root->SetCurrency(QStringLiteral("VERSION"), Currency::fromRaw(11000));
    root->SetBool(QStringLiteral("KEEPACCTONLINEBALA"), false);
    root->SetInt(QStringLiteral("ADDTRANSTYPE"), 3);
    root->SetInt(QStringLiteral("DELTRANSDATETYPE"), 1);
    Ready = 1;
}

TResultXml::~TResultXml() = default;

void TResultXml::Deactivate()
{
    if (m_doc)
        m_doc->Clear();
}

TXmlNode *TResultXml::FindSection(const QString &Name, bool Create)
{
    TXmlNode *root = m_doc ? m_doc->Root() : nullptr;
    if (!root)
        return nullptr;
    for (const auto &child : root->Children())
        if (child->Name() == Name)
            return child.get();
    return Create ? root->AppendChild(Name) : nullptr;
}

TXmlNode *TResultXml::findKeyed(const QString &Section, const QString &Element, const QString &Name, bool Create)
{
    TXmlNode *section = FindSection(Section, Create);
    if (!section)
        return nullptr;
    for (const auto &child : section->Children())
        if (child->Name().compare(Element, Qt::CaseInsensitive) == 0
            && child->AttrText(QStringLiteral("NAME")).compare(Name, Qt::CaseInsensitive) == 0)
            return child.get();
    if (!Create)
        return nullptr;
    TXmlNode *node = section->AppendChild(Element);
    node->SetAttr(QStringLiteral("NAME"), Name);
    return node;
}

TXmlNode *TResultXml::FindAcctNode(const QString &Name, bool Create)
{
    return findKeyed(Acctlist, QStringLiteral("ACCOUNT"), Name, Create);
}

TXmlNode *TResultXml::FindGroupNode(const QString &Name, bool Create)
{
    return findKeyed(Acctlist, QStringLiteral("ACCTGROUP"), Name, Create);
}

TXmlNode *TResultXml::FindCategoryNode(const QString &Name, bool Create)
{
    return findKeyed(QStringLiteral("CATEGORYLIST"), QStringLiteral("CATEGORY"), Name, Create);
}

TXmlNode *TResultXml::FindCurrencyNode(const QString &CnName, int CashOrBill, bool Create)
{
    TXmlNode *section = FindSection(QStringLiteral("CURRENCYS"), Create);
    if (!section)
        return nullptr;
    for (const auto &child : section->Children())
        if (child->Name().compare(QLatin1String("CURRENCY"), Qt::CaseInsensitive) == 0
            && child->AttrText(QStringLiteral("CNNAME")).compare(CnName, Qt::CaseInsensitive) == 0
            && child->AttrText(QStringLiteral("CASHORBILL")).trimmed() == QString::number(CashOrBill))
            return child.get();
    if (!Create)
        return nullptr;
    TXmlNode *node = section->AppendChild(QStringLiteral("CURRENCY"));
    node->SetAttr(QStringLiteral("CNNAME"), CnName);
    node->SetInt(QStringLiteral("CASHORBILL"), CashOrBill);
    return node;
}

TXmlNode *TResultXml::AddTransNode()
{
    TXmlNode *section = FindSection(QStringLiteral("TRANSLIST"), true);
    return section ? section->AppendChild(QStringLiteral("TRANS")) : nullptr;
}

TXmlNode *TResultXml::WriteCategoryDetail(const QString &Name, const QString &FName, int CType,
                                          const QString &Description)
{
    TXmlNode *node = FindCategoryNode(Name, true);
    if (!node)
        return nullptr;
    node->SetAttr(QStringLiteral("FNAME"), FName);
    node->SetAttr(QStringLiteral("DESCRIPITON"), Description);
    node->SetInt(QStringLiteral("CTYPE"), CType);
    return node;
}

void TResultXml::SetKeepAcctOnlineBala(bool Value)
{
    TXmlNode *root = m_doc ? m_doc->Root() : nullptr;
    if (root && root->Name() == QLatin1String("INOUTDATA"))
        root->SetBool(QStringLiteral("KEEPACCTONLINEBALA"), Value);
}

QString TResultXml::GetDocumentText() const
{
    return m_doc ? m_doc->ToText() : QString();
}

void TResultAcctInfo::Reset()
{
    Description.clear();
    Name.clear();
    AcctNo.clear();
    OnlineBala = Currency();
    OnlineBalaKnown = true;
    CardNo.clear();
    ClientNo.clear();
    CurrName.clear();
    AcctType = 2;
    LastDownDate = jetdate::today();
    Bank = plugid::Id();
    CurrType = QStringLiteral("1");
    Rate = Currency();
    Contact.clear();
    Tele.clear();
    BeginDate.clear();
    EndDate.clear();
    BeginBala.clear();
    EndBala.clear();
    GroupNames.clear();
    Limited = Currency();
    DepType = 0;
    DepTerm = 1;
    InitSum = Currency();
    TaxDeduct = false;
    DepBeginDate = jetdate::today();
    Unread.clear();
    PeriodBegin = PeriodEnd = 0;
    AskedBegin = AskedEnd = WholeBegin = WholeEnd = 0;
}

TXmlNode *TResultAcctInfo::WriteTo(TResultXml *Builder) const
{
    if (!Builder || !Builder->IsActive())
        return nullptr;
    TXmlNode *acct = Builder->FindAcctNode(Name, true);
    acct->SetInt(QStringLiteral("TYPE"), AcctType);
    acct->SetAttr(QStringLiteral("OWNER"), QString());
    acct->SetAttr(QStringLiteral("CURRNAME"), CurrName);
    acct->SetAttr(QStringLiteral("CURRTYPE"), CurrType);
    acct->SetAttr(QStringLiteral("DESCRIPTION"), Description);
    acct->SetAttr(QStringLiteral("CACCT"), QString());
    for (const QString &group : GroupNames)
        acct->AppendChild(QStringLiteral("ACCTGROUP"))->SetAttr(QStringLiteral("NAME"), group);

    // Without a balance read from the bank there is no online state: the book keeps the one it has.
    if (OnlineBalaKnown) {
        TXmlNode *stat = findOrAppendChild(acct, QStringLiteral("ACCTSTAT"));
        stat->SetDayText(QStringLiteral("LASTDOWNDATE"), LastDownDate);
        stat->SetCurrency(QStringLiteral("ONLINEBALA"), OnlineBala);
        setIfNotEmpty(stat, QStringLiteral("DownBeginDate"), BeginDate);
        setIfNotEmpty(stat, QStringLiteral("DownBeginBala"), BeginBala);
        setIfNotEmpty(stat, QStringLiteral("DownEndDate"), EndDate);
        setIfNotEmpty(stat, QStringLiteral("DownEndBala"), EndBala);
    }

    TXmlNode *trans = findOrAppendChild(acct, QStringLiteral("TRANS"));
    setIfNotEmpty(trans, QStringLiteral("BEGINDATE"), BeginDate);
    setIfNotEmpty(trans, QStringLiteral("BEGINBALA"), BeginBala);
    setIfNotEmpty(trans, QStringLiteral("ENDDATE"), EndDate);
    setIfNotEmpty(trans, QStringLiteral("ENDBALA"), EndBala);
    if (!Unread.isEmpty() && PeriodBegin > 0 && PeriodEnd > 0) {
        trans->SetDayText(QStringLiteral("PERIODBEGIN"), PeriodBegin);
        trans->SetDayText(QStringLiteral("PERIODEND"), PeriodEnd);
    }

    if (AskedBegin > 0 && AskedEnd > 0) {
        TXmlNode *coverage = findOrAppendChild(acct, QStringLiteral("COVERAGE"));
        coverage->SetDayText(QStringLiteral("ASKEDBEGIN"), AskedBegin);
        coverage->SetDayText(QStringLiteral("ASKEDEND"), AskedEnd);
        if (WholeBegin > 0 && WholeEnd > 0) {
            coverage->SetDayText(QStringLiteral("WHOLEBEGIN"), WholeBegin);
            coverage->SetDayText(QStringLiteral("WHOLEEND"), WholeEnd);
        }
    }

    // Written once: an account written again keeps the lines of its statement.
    if (!Unread.isEmpty() && !acct->FirstChild(QStringLiteral("UNREAD")))
        for (const QString &line : Unread)
            acct->AppendChild(QStringLiteral("UNREAD"))->SetAttr(QStringLiteral("TEXT"), line);

    TXmlNode *detail = findOrAppendChild(acct, QStringLiteral("ACCTDETAIL"));
    detail->SetAttr(QStringLiteral("INSTITUTION"), QStringLiteral("0"));
    detail->SetInt(QStringLiteral("BANK"), Bank);
    detail->SetAttr(QStringLiteral("CARDNO"), CardNo);
    detail->SetAttr(QStringLiteral("ACCTNO"), AcctNo);
    detail->SetAttr(QStringLiteral("CLIENTNO"), ClientNo);
    detail->SetCurrency(QStringLiteral("RATE"), Rate);
    detail->SetAttr(QStringLiteral("CONTACT"), Contact);
    detail->SetAttr(QStringLiteral("TELE"), Tele);
    detail->SetAttr(QStringLiteral("ISONLINE"), QStringLiteral("true"));
    detail->SetAttr(QStringLiteral("PASSWORD"), QString());

    if (AcctType == 3)
        acct->AppendChild(QStringLiteral("CREDITCARDACCT"))->SetCurrency(QStringLiteral("LIMITED"), Limited);
    else if (AcctType == 5) {
        TXmlNode *dep = acct->AppendChild(QStringLiteral("DEPOSITEACCT"));
        dep->SetInt(QStringLiteral("TYPE"), DepType);
        dep->SetInt(QStringLiteral("TERM"), DepTerm);
        dep->SetBool(QStringLiteral("TAXDEDUCT"), TaxDeduct);
        dep->SetDayText(QStringLiteral("BEGINDATE"), DepBeginDate);
        dep->SetCurrency(QStringLiteral("INITSUM"), InitSum);
    }
    return acct;
}

void TResultAcctGroupInfo::Reset()
{
    Note.clear();
    Name.clear();
    AcctNo.clear();
    CardNo.clear();
    ClientNo.clear();
    Bank = plugid::Id();
    Spare = 1;
    Rate = Currency();
    Contact.clear();
    Tele.clear();
}

TXmlNode *TResultAcctGroupInfo::WriteTo(TResultXml *Builder) const
{
    if (!Builder || !Builder->IsActive())
        return nullptr;
    TXmlNode *group = Builder->FindGroupNode(Name, true);
    TXmlNode *detail = findOrAppendChild(group, QStringLiteral("ACCTDETAIL"));
    detail->SetAttr(QStringLiteral("INSTITUTION"), QStringLiteral("0"));
    detail->SetInt(QStringLiteral("BANK"), Bank);
    detail->SetAttr(QStringLiteral("CARDNO"), CardNo);
    detail->SetAttr(QStringLiteral("ACCTNO"), AcctNo);
    detail->SetAttr(QStringLiteral("CLIENTNO"), ClientNo);
    detail->SetCurrency(QStringLiteral("RATE"), Rate);
    detail->SetAttr(QStringLiteral("CONTACT"), Contact);
    detail->SetAttr(QStringLiteral("TELE"), Tele);
    detail->SetAttr(QStringLiteral("ISONLINE"), QStringLiteral("true"));
    return group;
}

TXmlNode *TResultTransInfo::WriteTo(TResultXml *Builder) const
{
    if (!Builder || !Builder->IsActive())
        return nullptr;
    TXmlNode *trans = Builder->AddTransNode();
    trans->SetDayText(QStringLiteral("TRANSDATE"), TransDate);
    trans->SetAttr(QStringLiteral("DESCRIPTION"), Description);
    if (FIID.isEmpty())
        trans->SetInt(QStringLiteral("FIID"), plugid::Id());
    else
        trans->SetAttr(QStringLiteral("FIID"), FIID);
    trans->SetInt(QStringLiteral("TRANSTYPE"), TransType);
    switch (TransType) {
    case 0: {
        TXmlNode *c = trans->AppendChild(QStringLiteral("CASHADJUST"));
        c->SetAttr(QStringLiteral("ACCTNAME"), AcctName);
        c->SetCurrency(QStringLiteral("QUANTITY"), Amount);
        c->SetAttr(QStringLiteral("CURRNAME"), CurrName);
        c->SetInt(QStringLiteral("CURRTYPE"), CurrType);
        c->SetInt(QStringLiteral("INCDEC"), IncDec);
        break;
    }
    case 1:
    case 2: {
        TXmlNode *c = trans->AppendChild(QStringLiteral("INCEXP"));
        c->SetAttr(QStringLiteral("ACCTNAME"), AcctName);
        c->SetAttr(QStringLiteral("CATEGORY"), Category);
        c->SetCurrency(QStringLiteral("AMOUNT"), Amount);
        break;
    }
    case 4: {
        TXmlNode *c = trans->AppendChild(QStringLiteral("CASHXFER"));
        c->SetAttr(QStringLiteral("OUTACCT"), AcctName);
        c->SetAttr(QStringLiteral("INACCT"), InAcct);
        c->SetAttr(QStringLiteral("CURRNAME"), CurrName);
        c->SetInt(QStringLiteral("CURRTYPE"), CurrType);
        c->SetCurrency(QStringLiteral("AMOUNT"), Amount);
        break;
    }
    default:
        break;
    }
    return trans;
}

TXmlNode *TResultCategoryInfo::WriteTo(TResultXml *Builder) const
{
    if (!Builder || !Builder->IsActive())
        return nullptr;
    TXmlNode *node = Builder->FindSection(QStringLiteral("CATEGORYLIST"), true)->AppendChild(QStringLiteral("CATEGORY"));
    node->SetAttr(QStringLiteral("NAME"), Name);
    node->SetAttr(QStringLiteral("FNAME"), QString());
    node->SetInt(QStringLiteral("CTYPE"), CType);
    return node;
}

TXmlNode *TResultCurrencyInfo::WriteTo(TResultXml *Builder) const
{
    if (!Builder || !Builder->IsActive())
        return nullptr;
    TXmlNode *node = Builder->FindCurrencyNode(CnName, CashOrBill, true);
    node->SetCurrency(QStringLiteral("RMBPRICE"), RmbPrice);
    node->SetAttr(QStringLiteral("ENABBR"), EnAbbr);
    return node;
}

const TResultCategoryInfo *TCategoryList::find(const QString &Name, int CType, bool SameType) const
{
    for (const auto &item : m_items)
        if (item->Name == Name && ((item->CType == CType) == SameType))
            return item.get();
    return nullptr;
}

void TCategoryList::AddCategory(const QString &Name, int CType)
{
    if (find(Name, CType, true))
        return;
    QString name = Name;
    if (find(Name, CType, false)) {
        name += CType == 1 ? QStringLiteral("(收入)") : QStringLiteral("(支出)");
        if (find(name, CType, true))
            return;
    }
    m_items.push_back(std::make_unique<TResultCategoryInfo>(name, CType));
}
