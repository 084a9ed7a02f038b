// The system-information document handed to an online-banking plug-in: currencies, categories,
// the usable accounts with their bank details, and the account groups. It carries no password:
// a plug-in asks its user for the logon itself.
#include "ExportUt.h"

#include "Category.h"
#include "DicList.h"
#include "TransObject.h"

#include <stdexcept>

namespace {

// Every row of a select the book refuses raises, as the builder's caller expects.
void openOrRaise(TLsQuery &Query, const QString &Sql)
{
    // The exception leaves BuildSysInfo and ends in the catch of GetSysInfoXml, which shows the
    // error box, so a plug-in is not run with half a document. Forward-only rows are read once and
    // in order; the loops over Query below therefore start without First().
    if (!Query.OpenSQL(Sql, jet::FetchMode::ForwardOnly))
        throw ELsError(QStringLiteral("取得系统信息出错！"));
}

// A column that is absent and one that is null both come out as an empty text. The direct
// FieldByName calls below use the field at once, so their columns must stay in the select.
QString fieldText(TLsQuery &Query, const char16_t *Name)
{
    jet::Field *field = Query.FieldByName(QStringView(Name));
    return field && !field->IsNull() ? field->AsString() : QString();
}

} // namespace

// Builds four sections in turn: currencies, categories, accounts, groups. The first two walk the
// query of a local TDicList; the last two share the Query member, so the accounts close it before
// the groups open it. Document is a member as well: a build that throws leaves it partly filled
// until the next build clears it.
QString TExport::BuildSysInfo()
{
    Document.Clear();
    TXmlNode *root = Document.SetRoot(QStringLiteral("SysInfo"));
    root->SetAttr(QStringLiteral("InfoVer"), QStringLiteral("4.5"));

    {
        TDicList list;
        list.OpenTransObjects(1, 0, false);
        // The ids are gathered and the list closed before the first Load, so no row of the list is
        // being walked while objects are loaded. A query left inactive gives no ids and no
        // section, without raising here.
        std::vector<int> ids;
        if (list.Query->GetActive())
            for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
                ids.push_back(list.Query->FieldByName(u"TransObjID")->AsInteger());
        list.Query->Close();
        // Made with the first entry that loads, so an empty CurrList is not written. With ids 3
        // and 7 where 3 fails to load, the section is created at 7 and holds one Currency.
        TXmlNode *section = nullptr;
        for (int id : ids) {
            TCurrencyObj currency;
            if (!currency.Load(id))
                continue;
            if (!section)
                section = root->AppendChild(QStringLiteral("CurrList"));
            TXmlNode *node = section->AppendChild(QStringLiteral("Currency"));
            node->SetAttr(QStringLiteral("CNNAME"), currency.ChineseName);
            node->SetAttr(QStringLiteral("ENABBR"), currency.EnglishAbbr);
            node->SetInt(QStringLiteral("CASHORBILL"), currency.CashOrBill);
            node->SetReal(QStringLiteral("RMBPRICE"), currency.RMBPrice.toDouble());
        }
    }
    {
        TDicList list;
        list.OpenCategoryList(0, 0);
        std::vector<int> ids;
        if (list.Query->GetActive())
            for (list.Query->First(); !list.Query->Eof(); list.Query->Next())
                ids.push_back(list.Query->FieldByName(u"Id")->AsInteger());
        list.Query->Close();
        TXmlNode *section = nullptr;
        for (int id : ids) {
            TCategory category;
            if (!category.Load(id))
                continue;
            if (!section)
                section = root->AppendChild(QStringLiteral("CATEGORYLIST"));
            TXmlNode *node = section->AppendChild(QStringLiteral("CATEGORY"));
            node->SetAttr(QStringLiteral("NAME"), category.CName);
            // ID1 is the parent's id, 0 for a category without one. FNAME is written in either
            // case, and is empty both for such a category and when the parent cannot be loaded.
            TCategory father;
            node->SetAttr(QStringLiteral("FNAME"), category.ID1 != 0 && father.Load(category.ID1) ? father.CName : QString());
            node->SetAttr(QStringLiteral("CTYPE"), QString::number(category.CType));
            node->SetBool(QStringLiteral("MANDATORY"), category.mandatory);
            node->SetAttr(QStringLiteral("DESCRIPITON"), category.Description);
            node->SetInt(QStringLiteral("FREQ"), category.Freq);
        }
    }
    {
        // Type and currency are matched by inner conditions, so an account lacking either drops
        // out. Detail, state and deposit rows come by left join: a plain account still appears,
        // with nulls in their columns. Type, Term, InitSum, TaxDeduct and BeginDate are supplied
        // by a4.*, the deposit table.
        openOrRaise(*Query, QStringLiteral(
            "select a1.*,acctno,CardNo,ClientNo,Rate,Contact,Tele,IsOnline,BankID,LastDownloadDate,OnlineBalance,a4.* "
            "from (((select a.id,a.Name,a.Description,a.AcctType,b.name as TypeName,c.ChineseName as currname,"
            "c.CashOrBill as currtype, a.WriteOff as WriteOff from TBStdAcct as a,TBAcctType as b, TBCurrency as c "
            "where a.AcctType=b.ID and a.CurrType=c.TransObjID) as a1 left join TBAcctDetail as a2 on a1.id=a2.acctid) "
            "left join TbAcctState as a3 on a1.id=a3.acctid) left join TBDepositAcct as a4 on a1.id=a4.acctid"));
        TXmlNode *section = nullptr;
        for (; !Query->Eof(); Query->Next()) {
            // Tested before the section is made: a book whose accounts are all written off gets no
            // AcctList at all.
            if (Query->FieldByName(u"WriteOff")->AsInteger() != 0)
                continue;
            if (!section)
                section = root->AppendChild(QStringLiteral("AcctList"));
            TXmlNode *node = section->AppendChild(QStringLiteral("AcctInfo"));
            node->SetAttr(QStringLiteral("Name"), fieldText(*Query, u"Name"));
            node->SetInt(QStringLiteral("Type"), Query->FieldByName(u"AcctType")->AsInteger());
            node->SetAttr(QStringLiteral("AcctNo"), fieldText(*Query, u"acctno"));
            node->SetAttr(QStringLiteral("CardNo"), fieldText(*Query, u"CardNo"));
            node->SetAttr(QStringLiteral("ClientNo"), fieldText(*Query, u"ClientNo"));
            node->SetInt(QStringLiteral("InstID"), Query->FieldByName(u"BankID")->AsInteger());
            // No "Pass": online-banking passwords never leave the secret store.
            node->SetBool(QStringLiteral("IsOnline"), Query->FieldByName(u"IsOnline")->AsBoolean());
            node->SetAttr(QStringLiteral("CurrName"), fieldText(*Query, u"currname"));
            node->SetAttr(QStringLiteral("CurrType"), fieldText(*Query, u"currtype"));
            node->SetAttr(QStringLiteral("LastDown"), fieldText(*Query, u"LastDownloadDate"));
            node->SetAttr(QStringLiteral("Rate"), fieldText(*Query, u"Rate"));
            node->SetAttr(QStringLiteral("Tele"), fieldText(*Query, u"Tele"));
            node->SetAttr(QStringLiteral("Contact"), fieldText(*Query, u"Contact"));
            node->SetAttr(QStringLiteral("Descri"), fieldText(*Query, u"Description"));
            node->SetAttr(QStringLiteral("DepType"), fieldText(*Query, u"Type"));
            node->SetAttr(QStringLiteral("DepTerm"), fieldText(*Query, u"Term"));
            node->SetAttr(QStringLiteral("DepInitSum"), fieldText(*Query, u"InitSum"));
            node->SetBool(QStringLiteral("DepTaxDeduct"), Query->FieldByName(u"TaxDeduct")->AsBoolean());
            node->SetDayText(QStringLiteral("DepBeginDate"), Query->FieldByName(u"BeginDate")->AsDateTime());
        }
        Query->Close();
    }
    {
        // One row for each pair of group and member, so a group with three detail rows gives three
        // AcctGroupInfo nodes with the same Name. A group without members still gives one, with
        // its account texts empty.
        openOrRaise(*Query, QStringLiteral(
            "SELECT * FROM (select * from (select a.id,a.Name from TBAcctGroup as a) as d left join (select "
            "acctid,AcctNo,CardNo,ClientNo,isOnline,BankID,Groupid from TBAcctDetail) as e on  d.id=e.groupid) AS g"));
        TXmlNode *section = nullptr;
        for (; !Query->Eof(); Query->Next()) {
            if (!section)
                section = root->AppendChild(QStringLiteral("AcctGroupList"));
            TXmlNode *node = section->AppendChild(QStringLiteral("AcctGroupInfo"));
            node->SetAttr(QStringLiteral("Name"), fieldText(*Query, u"Name"));
            node->SetAttr(QStringLiteral("AcctNo"), fieldText(*Query, u"AcctNo"));
            node->SetAttr(QStringLiteral("CardNo"), fieldText(*Query, u"CardNo"));
            node->SetAttr(QStringLiteral("ClientNo"), fieldText(*Query, u"ClientNo"));
            node->SetInt(QStringLiteral("InstID"), Query->FieldByName(u"BankID")->AsInteger());
            node->SetBool(QStringLiteral("IsOnline"), Query->FieldByName(u"isOnline")->AsBoolean());
        }
        Query->Close();
    }
    // Still a QString here; CallDoOnline encodes it to GBK for the plug-in.
    return Document.ToText();
}
