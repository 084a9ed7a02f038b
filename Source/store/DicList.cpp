/*
 * Assembles the selects behind the program's lists of accounts, categories, securities, schedules,
 * persons and prices, and leaves the rows open on the list object's Query. Filters are appended as
 * pieces of text: sets and comma lists are first reduced to plain numbers by setList and intList,
 * and the search text is quoted. Since the Open methods share one Query, opening a second list
 * drops the first, so a method that needs two steps copies the IDs out before it goes on. Work on
 * model objects goes through the callbacks of modelLink, and each use copes with a callback that
 * is not set.
 */
#include "DicList.h"

#include "LsDropDownList.h"
#include "tvUtils.h"

#include <utility>

namespace {

// One link serves all lists. Methods fetch it anew on each call, so a link set later takes effect
// from the next call on.
TDicListModelLink &modelLink()
{
    static TDicListModelLink link;
    return link;
}

// The members 1 to 15 (From to To) of a set, ascending, joined by ",".
QString setList(TKindSet Set, int From, int To)
{
    // Members 2, 5 and 9 with the range 1 to 15 give "2,5,9". When no member lies in the range the
    // text is empty: OpenCategoryList then puts -1 in its place, and the other callers add no
    // condition.
    QStringList members;
    for (int m = From; m <= To; ++m)
        if (InKindSet(Set, m))
            members << QString::number(m);
    return members.join(QLatin1Char(','));
}

// A comma list of integers (blanks around the members allowed) in its plain form; false for any
// other text, an empty member included.
bool intList(const QString &Text, QString &List)
{
    // Each number is parsed and written anew, so only digits, minus signs and commas can reach the
    // SQL: " 3, 04" becomes "3,4". An empty text splits into one empty member and is refused, so
    // callers that allow an empty list test for it first.
    QStringList members;
    for (const QString &part : Text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok, 10);
        if (!ok)
            return false;
        members << QString::number(value);
    }
    // Written only after all members have passed, so a refused text leaves the caller's List
    // unchanged.
    List = members.join(QLatin1Char(','));
    return true;
}

// Puts Piece where the first "%s" of SQL stands.
void fillPlaceholder(QString &SQL, const QString &Piece)
{
    // Only the first mark is replaced, and Piece may hold a new "%s" for a later call;
    // OpenAcctList depends on this. A text without the mark stays as it is.
    const qsizetype at = SQL.indexOf(QLatin1String("%s"));
    if (at >= 0)
        SQL.replace(at, 2, Piece);
}

// The group condition of the account lists: "-" accounts in no group, else the given groups.
QString groupCondition(const QString &Column, const QString &Groups)
{
    // Groups goes into the SQL unquoted, so it must be "-" or have passed intList. Column a.AcctID
    // with "3,7" gives " and a.AcctID in (select AcctID from TBAcctRelation where GroupID in
    // (3,7))".
    if (Groups == QLatin1String("-"))
        return QStringLiteral(" and ") + Column + QStringLiteral(" not in (select AcctID from TBAcctRelation)");
    return QStringLiteral(" and ") + Column + QStringLiteral(" in (select AcctID from TBAcctRelation where GroupID in (")
           + Groups + QStringLiteral("))");
}

} // namespace

// The new link replaces the old one as a whole; a callback left unset in it is off from then on.
void SetDicListModelLink(TDicListModelLink Link) { modelLink() = std::move(Link); }

const TDicListModelLink &GetDicListModelLink() { return modelLink(); }

// The Switch in OpenDepositAccts holds the same codes and texts, so a change here has to be made
// there too. An unknown code gives an empty text.
QString GetDepositTypeName(int Type)
{
    switch (Type) {
    case 0: return QStringLiteral("整存整取");
    case 1: return QStringLiteral("零存整取");
    case 2: return QStringLiteral("定活两便");
    case 3: return QStringLiteral("存本取息");
    case 4: return QStringLiteral("整存零取");
    case 5: return QStringLiteral("教育储蓄");
    default: return QString();
    }
}

// OpenPersons repeats these codes and texts in its select, so both must be changed together.
QString GetPersonTypeName(int Type)
{
    switch (Type) {
    case 0: return QStringLiteral("家庭成员");
    case 1: return QStringLiteral("往来人员");
    case 2: return QStringLiteral("机构");
    default: return QString();
    }
}

// ------------------------------------------------------------------------------------------------

TDicList::TDicList(TLsQuery *AQuery) : TBaseListQ(AQuery) {}

// The Open methods end here. False means that the select was refused and logged, and that Query is
// closed.
bool TDicList::Open(const QString &SQL) { return Query->OpenSQL(SQL); }

// Called before any SQL is run. It closes Query so that the rows of an earlier list cannot pass
// for the result, and returns false so that callers can hand its result straight on.
bool TDicList::Refuse(const char *Operation, const QString &List)
{
    TErrProcess::WriteLog(QStringLiteral("TDicList.%1: not a list of IDs: \"%2\"").arg(QLatin1String(Operation), List));
    Query->Close();
    return false;
}

// Joins each account to its type and currency, appends one condition for each filter in use, and
// runs the select. Empty IDList, AcctTypes or GroupIDs and a CurrType of 0 mean no filter, not an
// empty list. A CurrType above 0 also drops accounts whose CAcct is not 0. With UsedOnly the
// select is wrapped in an outer one, so the sort is written with the alias x instead of a.
bool TDicList::OpenAcctList(const QString &IDList, int CurrType, TKindSet AcctTypes, const QString &GroupIDs,
                            bool IncludeFinished, TOwnedItemList *Strings, bool UsedOnly, bool IncludeHidden,
                            bool IncludeWrittenOff)
{
    QString ids;
    if (!IDList.isEmpty() && !intList(IDList, ids))
        return Refuse("OpenAcctList", IDList);
    // Three cases: empty for no filter, "-" for accounts in no group, and a list of group IDs. The
    // first two skip intList, which would refuse them.
    QString groups = GroupIDs;
    if (!GroupIDs.isEmpty() && GroupIDs != QLatin1String("-") && !intList(GroupIDs, groups))
        return Refuse("OpenAcctList", GroupIDs);
    const QString kinds = setList(AcctTypes, 1, 15);

    // The "%s" keeps a place inside the where clause. It stays open while conditions and the sort
    // are appended behind it, and is filled just before the select runs.
    QString s = QStringLiteral("select a.*,b.name as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b, "
                               "TBCurrency as c where a.AcctType=b.ID and a.CurrType=c.TransObjID %s");
    if (!kinds.isEmpty())
        s += QStringLiteral(" and AcctType in(") + kinds + QLatin1Char(')');
    if (!ids.isEmpty())
        s += QStringLiteral(" and ") + QStringLiteral(" a.ID In(") + ids + QLatin1Char(')');
    if (!IncludeFinished)
        s += QStringLiteral(" and ") + QStringLiteral("  finished=false ");
    if (!groups.isEmpty()) {
        if (groups == QLatin1String("-"))
            s += QStringLiteral(" and ") + QStringLiteral(" a.ID not in (select AcctID from TBAcctRelation)");
        else
            s += QStringLiteral(" and ")
                 + QStringLiteral(" a.ID in(select AcctID from TBAcctRelation where GroupID in (") + groups
                 + QStringLiteral("))");
    }
    // A currency narrows the list whatever other filter is set.
    if (CurrType > 0)
        s += QStringLiteral(" and a.CurrType=") + QString::number(CurrType) + QStringLiteral(" and a.CAcct=0 ");
    // Each account is looked up in the lines' account index: an IN list of every line's account would
    // read the whole index, which on a large book costs more than the dialog that asks.
    if (UsedOnly)
        s = QStringLiteral(" Select x.* from (") + s
            + QStringLiteral(") as x where exists (select AcctID from TBStatement where AcctID=x.ID) "
                             "order by x.AcctType,x.Currtype,x.Name");
    else
        s += QStringLiteral(" order by a.AcctType,a.Currtype,a.Name");
    // Each outcome of this call leaves one "%s" for the next. With both flags false the result is
    // " and a.hideFlag=0  and a.writeoff=0"; with both true the mark simply disappears.
    fillPlaceholder(s, IncludeHidden ? QStringLiteral("%s") : QStringLiteral(" and a.hideFlag=0 %s"));
    fillPlaceholder(s, IncludeWrittenOff ? QString() : QStringLiteral(" and a.writeoff=0"));

    if (!Open(s))
        return false;
    if (Strings) {
        // Entries are appended to what Strings already holds. Without a CreateAcct callback they
        // carry the name and a null object.
        const auto &create = modelLink().CreateAcct;
        // The callback runs while this loop still walks Query, so it must not open another list on
        // the same query.
        for (Query->First(); !Query->Eof(); Query->Next()) {
            const int id = Query->FieldByName("ID")->AsInteger();
            Strings->push_back({Query->FieldByName("Name")->AsString(), create ? create(id) : nullptr});
        }
        // The loop ends behind the last row; going back lets the caller read the same rows from
        // the start.
        Query->First();
    }
    return true;
}

// Adds up the lines of one category in one account for each object, keeps the objects whose sum is
// above 0, and passes those of the wanted kind to Add. The kind comes from the GetSecuKind
// callback, not from the select. Query is not touched.
void TDicList::FillHeldObjects(int AcctID, int CategoryID, int KeepObjID, bool Stocks, bool Spaced,
                               const std::function<void(const QString &, int)> &Add)
{
    // The list box and the drop-downs have their own (equal) texts.
    const char *without = Spaced ? "SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c "
                                   "WHERE (b.ID=c.TransID) and  (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) "
                                   "and (b.AcctNo1=%d) GROUP BY a.TransObjID,a.ObjName HAVING  SUM(c.Amount)>0"
                                 : "SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c "
                                   "WHERE (b.ID=c.TransID) and (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) "
                                   "and (b.AcctNo1=%d) GROUP BY a.TransObjID,a.ObjName HAVING SUM(c.Amount)>0";
    // Here one object is kept whatever its sum: with KeepObjID 57, object 57 is listed even at a
    // sum of 0. It still needs at least one line in this account and category, and must still pass
    // the test of its kind.
    const char *keeping = Spaced ? "SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c "
                                   "WHERE (b.ID=c.TransID) and  (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) "
                                   "and (b.AcctNo1=%d)  GROUP BY a.TransObjID,a.ObjName having (sum(c.Amount)>0 or "
                                   "a.TransObjID = %d)"
                                 : "SELECT a.TransObjID,a.ObjName FROM TBStdTransObject a, TBTransaction b, TBStatement c "
                                   "WHERE (b.ID=c.TransID) and (a.TransObjID=c.TransObjectID) and (c.CategoryID=%d) "
                                   "and (b.AcctNo1=%d)  GROUP BY a.TransObjID,a.ObjName having (sum(c.Amount)>0 or "
                                   "a.TransObjID = %d)";
    // A query of its own, so that the list's result stays as it was.
    TLsQuery query;
    // The first text takes two numbers and the second three, so the choice of text and the
    // arguments must stay together. IDs below 1 mean that no object is kept.
    const QString sql = KeepObjID < 1 ? QString::asprintf(without, CategoryID, AcctID)
                                      : QString::asprintf(keeping, CategoryID, AcctID, KeepObjID);
    try {
        if (!query.OpenSQL(sql))
            return;
        const auto &secuKind = modelLink().GetSecuKind;
        for (; !query.Eof(); query.Next()) {
            const int id = query.FieldByName("TransObjID")->AsInteger();
            // Without the callback the kind is 0, which neither group accepts, so nothing is
            // added.
            const int kind = secuKind ? secuKind(id) : 0;
            // Kinds in neither group, such as 2 or 9, are passed over for both sorts of list.
            const bool wanted = Stocks ? (kind == 1 || kind == 4 || kind == 5 || kind == 8) : (kind >= 11 && kind <= 14);
            if (wanted)
                Add(query.FieldByName("ObjName")->AsString(), id);
        }
    } catch (const std::exception &e) {
        // The error stops here: entries already passed to Add stay, and the caller is not told
        // that the list may be short.
        LogEntityError(e, sql);
    }
    query.Close();
}

void TDicList::FillWarrantListBox(int AcctID, int CategoryID, TLsStrings *ListBox, int KeepObjID)
{
    if (!ListBox)
        return;
    // Emptied before the select runs, so after a failure no entries of another account remain.
    ListBox->Clear();
    FillHeldObjects(AcctID, CategoryID, KeepObjID, false, true,
                    [ListBox](const QString &Name, int ID) { ListBox->Add(Name, ID); });
}

// Takes the same kinds as FillWarrantListBox, 11 to 14, and hands them to a drop-down instead.
void TDicList::FillWarrantDropDown(int AcctID, int CategoryID, TLsDropDownList *DropDown, int KeepObjID)
{
    if (!DropDown)
        return;
    DropDown->Clear();
    FillHeldObjects(AcctID, CategoryID, KeepObjID, false, false,
                    [DropDown](const QString &Name, int ID) { DropDown->AddItem(Name, ID); });
}

// Differs from FillWarrantDropDown only in the Stocks flag, which selects the kinds 1, 4, 5 and 8.
void TDicList::FillStockDropDown(int AcctID, int CategoryID, TLsDropDownList *DropDown, int KeepObjID)
{
    if (!DropDown)
        return;
    DropDown->Clear();
    FillHeldObjects(AcctID, CategoryID, KeepObjID, true, false,
                    [DropDown](const QString &Name, int ID) { DropDown->AddItem(Name, ID); });
}

bool TDicList::OpenCategoryDic()
{
    // PFreq is the father's Freq for a subcategory and the category's own otherwise, so a family
    // is ranked by its father. CCName packs several parts into one text: the name (two blanks
    // before a subcategory), a comma, the kind, a backquote and a code that depends on CType. Code
    // that takes CCName apart relies on this order. Categories with an empty name are left out.
    return Open(QStringLiteral(
        " select * from (select iif(a.Id1>0,(select Freq from TBCategory as c where a.id1=c.id),Freq) as PFreq,"
        "3*a.Id as XID, b.ID as TransType,CName+b.Name as TransName, a.ID as CateID,ID1 as fatherID,CType,CName, "
        "iif(ID1<>0,\"  \"+CNAme,CName)+\",\" +iif(a.Ctype=1,\"收  入\",iif(a.Ctype=2,\"支  出\",b.Name))+\"`\"+"
        "iif(Ctype=1,\"$003E7749\",\"$00426CC4\") as CCName, Mandatory,Freq,HideFlag  from TBcategory as a, "
        "TBTransType as B  where LenB(a.CName)>0 and a.Ctype=b.id and b.ID in(1,2)) Order By pFreq desc,"
        "iif(FatherID>0,FatherID+1,cateID*10),Freq desc,CName"));
}

bool TDicList::OpenSchedules(bool IncludeEnded, bool IncludeAcctPlans)
{
    // Type 1 is left out because OpenSchedulesAndDiary uses it to mark diary rows.
    QString s = QStringLiteral("select ID,Type from TBSchedule where Type>1");
    // A plan counts as ended when its runs are used up or its flag is set: with RepeatTimes 12 and
    // ExcutedTimes 12 it is dropped even if EndFlag is false.
    if (!IncludeEnded)
        s += QStringLiteral(" and (RepeatTimes>ExcutedTimes and EndFlag=false)");
    if (!IncludeAcctPlans)
        s += QStringLiteral(" and AcctId<=0");
    return Open(s);
}

// Covers the object types 3, 4 and 5, each from its own table. For type 3 a SecuType other than 0
// narrows the list to that type; the unfiltered form also returns SecuType as a number.
bool TDicList::OpenObjectMaster(int ObjType, int SecuType)
{
    switch (ObjType) {
    case 3:
        if (SecuType != 0)
            return Open(SqlFormat("select b.TransObjID,b.SecuCode,b.SecuName,CStr(b.SecuType) as SecuTypeName,"
                                  "a.ObjName from TBStdTransObject as a,TBSecurities as b where "
                                  "a.TransObjID=b.transObjid and a.objecttypeid=%d and b.secutype=%d",
                                  3, SecuType));
        return Open(QStringLiteral("select b.TransObjID,b.SecuCode,b.SecuName,b.SecuType,CStr(b.SecuType) as "
                                   "SecuTypeName,a.ObjName from TBStdTransObject as a,TBSecurities as b where "
                                   "a.TransObjID=b.transObjid"));
    case 4:
        // The left join keeps a fund whose currency is not in TbCurrency; its ChineseName is then
        // NULL.
        return Open(QStringLiteral(
            "select a.*,b.ChineseName from TBOpenFund a left join TbCurrency b on a.CurrType=b.TransObjID"));
    case 5:
        return Open(QStringLiteral("select a.*,CStr(a.PayType) as PayTypeStr,b.ChineseName from TBDebtObject a "
                                   "left join TbCurrency b on a.CurrType=b.TransObjID"));
    default:
        // Nothing is run and Query is not closed, so rows of an earlier list may still be open
        // after this false.
        return false;
    }
}

// Picks a select by object type and, with UsedOnly, wraps it so that only objects found in
// TBStatement remain. Each form returns TransObjID and ObjName, and the wrapper needs the former
// for its lookup. Where ObjName joins two parts, character 4 stands between them.
bool TDicList::OpenTransObjects(int ObjType, int SecuType, bool UsedOnly)
{
    const auto selectFrom = [](const QString &Fields, const QString &Tables) {
        return QStringLiteral("select ") + Fields + QStringLiteral(" from ") + Tables + QLatin1Char(' ');
    };
    QString s;
    QString id = QStringLiteral("TransObjID"); // the object's column in the list's own order
    switch (ObjType) {
    case 1:
        s = selectFrom(QStringLiteral("ID,TransObjID,iif(CashOrBill=0,(ChineseName+chr(4)+ EnglishAbbr),"
                                      "(ChineseName+\"(汇)\"+Chr(4)+EnglishAbbr)) as ObjName,ChineseName,EnglishAbbr,"
                                      "RmbPrice,CashOrBill "),
                       QStringLiteral("TBCurrency order by TransObjID"));
        break;
    case 2:
        s = selectFrom(QStringLiteral("a.TransObjID,(PracName+Chr(4)+C.TypeName) as ObjName,Type,MessureObjID, "
                                      "Description,[value], InitValue,     iif(CashOrBill=0,ChineseName,"
                                      "ChineseName+\"(汇)\") as CurrName "),
                       QStringLiteral("(TBPracObj as a left join TbCurrency on TbCurrency.TransObjID=a.MessureObjID) "
                                      "left join TBPracType as c on a.Type=c.ID order by C.TypeName,a.PracName"));
        // More than one table of this join is in play, so the sort column has to be named with its
        // alias.
        id = QStringLiteral("a.TransObjID");
        break;
    case 3:
        // A type from 1 to 8 gives that type sorted by code. Any other value, 0 included, gives
        // all securities, with SecuType as an extra column and no sort.
        if (SecuType >= 1 && SecuType <= 8)
            s = SqlFormat("select a.objecttypeid,b.TransObjID,(b.SecuCode+Chr(4)+b.SecuName) as ObjName from "
                          "TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid and "
                          "a.objecttypeid=%d and b.secutype=%d order by b.SecuCode",
                          3, SecuType);
        else
            s = QStringLiteral("select a.objecttypeid,b.TransObjID,(b.SecuCode+Chr(4)+b.SecuName) as ObjName,"
                               "b.SecuType from TBStdTransObject as a,TBSecurities as b where "
                               "a.TransObjID=b.transObjid");
        id = QStringLiteral("b.TransObjID");
        break;
    case 4:
        s = selectFrom(QStringLiteral("TransObjID,(Code+Chr(4)+ShortName) as ObjName,Code,ShortName"),
                       QStringLiteral("TBOpenFund "));
        break;
    case 5:
        s = selectFrom(QStringLiteral("TransObjID,(DebtName) as ObjName "), QStringLiteral("TBDebtObject order by DebtName"));
        break;
    default:
        // Any other type lists the objects of all types, and ObjectTypeID tells them apart.
        s = QStringLiteral("Select a.TransObjID,a.ObjectTypeID,a.objName  from TBStdTransObject as a");
        break;
    }
    if (UsedOnly) {
        // Each object is looked up in the lines' object index: an IN list of every line would read
        // the whole index, which on a large book costs more than the report that asks. The rows keep
        // the order the IN list gave them: by object ID, after the list's own order where it has one.
        const bool ordered = s.contains(QLatin1String(" order by "), Qt::CaseInsensitive);
        // For type 5 the text ends in "order by DebtName " and becomes "order by
        // DebtName,TransObjID". The blank that selectFrom adds is trimmed before the comma.
        if (ordered)
            s = s.trimmed() + QLatin1Char(',') + id;
        s = QStringLiteral(" Select x.* from (") + s
            + QStringLiteral(") as x where exists (select TransObjectID from TBStatement where TransObjectID=x.TransObjID)");
        // Types 4, 3 without a valid SecuType, and the default carry no sort of their own, so the
        // object ID alone orders them.
        if (!ordered)
            s += QStringLiteral(" order by x.TransObjID");
    }
    return Open(s);
}

// Kind 1 fixes the types to 1 and 2 and overrides CTypes. Otherwise an empty set stands for all
// four types, and a filled one for its members from 1 to 4.
bool TDicList::OpenCategoryList(TKindSet CTypes, int Kind)
{
    QString types;
    if (Kind == 1) {
        types = QStringLiteral("1,2");
    } else if (CTypes == 0) {
        types = QStringLiteral("1,2,3,4");
    } else {
        types = setList(CTypes, 1, 4);
        // Reached when the set holds only members outside 1 to 4. An empty text would give "in
        // ()", which is not valid; -1 keeps the list valid and names none of the four types.
        if (types.isEmpty())
            types = QStringLiteral("-1");
    }
    // As in OpenCategoryDic, pFreq ranks a subcategory by its father's Freq. CNameStr is the text
    // for display, with "  - " before a subcategory, while CName stays plain.
    QString s = QStringLiteral(
        "select * from (select iif(id1>0,(select Freq from TBCategory as b where a.id1=b.id),Freq) as pFreq,Freq,Id,"
        "id1,CName,Mandatory,Description,iif(ID1>0,\"  - \"+CName,CName) as CNameStr,CType,switch(CType=1,\"收入\","
        "CType=2,\"支出\",CType=3,\"投资\",CType=4,\"其它\") as TypeName,HideFlag from TBCategory as a where "
        "CName<>\"\" and CType in (%s)) order by CType desc, pFreq desc,iif(id1>0,id1+1,id*10),Freq desc,CName");
    fillPlaceholder(s, types);
    return Open(s);
}

bool TDicList::OpenAcctGroups(bool WithAllAndNone)
{
    QString s = QStringLiteral("select a.ID,a.Name,c.Icon from (TBAcctGroup as a left join TBAcctDetail as b on "
                               "a.ID=b.GroupID) left join TBPerson as c on b.InstitutionID=c.ID ");
    // TBCategory only lends its rows: the constant select yields one equal row per category, and
    // union reduces them to one. An empty TBCategory would therefore give neither entry. Sorting
    // by ID puts -1 and 0 before groups with positive IDs.
    if (WithAllAndNone)
        s += QStringLiteral("union select -1,\"<所有账户>\",-1 from TBCategory ")
             + QStringLiteral("union select 0,\"<无账户组>\",-1 from TBCategory order by ID");
    return Open(s);
}

bool TDicList::OpenAcctTypes()
{
    // The entry for all accounts comes from the same trick as in OpenAcctGroups: equal constant
    // rows that union reduces to one.
    return Open(QStringLiteral("select ID,Name from TBAcctType union select -1,\"<所有账户>\" from TBAcctType order by ID"));
}

// Lists accounts of AcctType 5 with their deposit data. GroupIDs follows the rule of OpenAcctList:
// empty for all, "-" for accounts in no group, else a list of IDs that is checked before use.
bool TDicList::OpenDepositAccts(TKindSet DepositTypes, const QString &GroupIDs, bool IncludeFinished,
                                bool IncludeHidden, bool IncludeWrittenOff)
{
    QString groups = GroupIDs;
    if (!GroupIDs.isEmpty() && GroupIDs != QLatin1String("-") && !intList(GroupIDs, groups))
        return Refuse("OpenDepositAccts", GroupIDs);
    // TypeName repeats the texts of GetDepositTypeName. TermStr adds the month sign to the number,
    // so a Term of 12 reads "12月".
    QString s = QStringLiteral(
        "select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,Switch(a.Type=0,"
        "\"整存整取\",a.Type=1,\"零存整取\",a.Type=2,\"定活两便\",a.Type=3,\"存本取息\",a.Type=4,\"整存零取\","
        "a.Type=5,\"教育储蓄\") as TypeName,CStr(Term)+\"月\" as TermStr from TBDepositAcct as A,TBStdAcct as B,"
        "TBCurrency AS C where A.AcctID=b.ID and B.AcctType=5 and b.CurrType=c.TransObjID %s");
    if (!groups.isEmpty())
        s += groupCondition(QStringLiteral("a.AcctID"), groups);
    // The range starts at 0 because 0 is a valid deposit type, while the account types in
    // OpenAcctList start at 1. An empty set means all types.
    const QString types = setList(DepositTypes, 0, 15);
    if (!types.isEmpty())
        s += QStringLiteral(" and a.Type in (") + types + QLatin1Char(')');
    if (!IncludeFinished)
        s += QStringLiteral(" and b.finished<>true ");
    if (!IncludeWrittenOff)
        s += QStringLiteral("and b.WriteOff=0 ");
    fillPlaceholder(s, IncludeHidden ? QString() : QStringLiteral(" and B.hideFlag=0"));
    return Open(s);
}

// Appends the types of one group, or of all groups when Kind is 0. Strings is not emptied first,
// and a Kind without rows in the table adds nothing.
void TDicList::FillInsureTypes(TLsStrings *Strings, unsigned Kind)
{
    if (!Strings)
        return;
    struct Type
    {
        unsigned group;
        const char16_t *text;
        int code;
    };
    // The group cannot be worked out from the code: 22 to 25 belong to group 1, but 7 and 8 to
    // group 2. Each row therefore names its group, and the order of rows is the order of the
    // entries.
    static const Type types[] = {
        {1, u"终身寿险", 0},          {1, u"两全寿险", 1},           {1, u"年金保险(养老，教育)", 2},
        {1, u"定期寿险", 3},          {1, u"医疗", 4},               {1, u"疾病险", 5},
        {1, u"人身意外伤害险", 6},    {1, u"重大疾病保险", 22},      {1, u"教育保险", 23},
        {1, u"两全保险", 24},         {1, u"意外保险", 25},          {2, u"家财险", 16},
        {2, u"机动车第三者责任险", 17}, {2, u"车损险", 18},          {2, u"盗抢险", 19},
        {2, u"玻璃损失险", 20},       {2, u"车上责任险", 21},        {2, u"汽车车辆险", 7},
        {2, u"财产险", 8},            {3, u"投资分红险", 9},         {4, u"养老（社保）", 10},
        {4, u"工伤（社保）", 11},     {4, u"失业（社保）", 12},      {4, u"医疗（社保）", 13},
        {4, u"生育（社保）", 14},     {4, u"住房公积金（社保）", 15},
    };
    for (const Type &t : types)
        if (Kind == 0 || Kind == t.group)
            Strings->Add(QString::fromUtf16(t.text), t.code);
}

// Translates BondKind into values of secutype. The mapping is no plain offset: 2 gives 8 and 3
// gives 7. An unknown kind gives 0, which keeps the IN list valid.
bool TDicList::OpenBondList(int BondKind)
{
    QString types;
    switch (BondKind) {
    case 1: types = QStringLiteral("1,2,3,4,5,6"); break;
    case 2: types = QStringLiteral("8"); break;
    case 3: types = QStringLiteral("7"); break;
    case 4: types = QStringLiteral("9"); break;
    case 5: types = QStringLiteral("10"); break;
    case 6: types = QStringLiteral("11"); break;
    default: types = QStringLiteral("0"); break;
    }
    return Open(SqlFormat("select b.secutype as Bondtype, a.TransObjID,b.secucode as BondId,(b.secucode+Chr(4)+"
                          "b.secuname) as ObjName ,b.currtype from TBStdTransObject a, TBSecurities b where "
                          "a.TransObjID=b.transobjID and a.objecttypeid=%d and b.secutype in (%s)",
                          3, qUtf8Printable(types)));
}

bool TDicList::OpenDiary() { return Open(QStringLiteral("select ID,content,TheDate as Begindate from  TBDiary  ")); }

// Reads the IDs of the plans that have not ended, loads each through the model link and keeps
// those that are due. List is emptied first, so it stays empty when the select fails or no loader
// is set.
void TDicList::LoadDueSchedules(TOwnedItemList &List)
{
    List.clear();
    if (!OpenSchedules(false, true))
        return;
    // The IDs are copied before any plan is loaded, so the loader may use Query without breaking
    // this walk.
    QList<int> ids;
    for (; !Query->Eof(); Query->Next())
        ids << Query->FieldByName("ID")->AsInteger();
    const auto &load = modelLink().LoadSchedule;
    if (!load)
        return;
    // Taken once, so all plans are measured against the same day. If today is 10 March and a plan
    // has 3 advance days, a next date of 13 March is due and 14 March is not.
    const QDate today = jetdate::toDate(jetdate::today());
    for (int id : ids) {
        // The loader fills next and ahead; the 0 values stand only if it leaves them alone.
        TDateTime next = 0;
        int ahead = 0;
        std::unique_ptr<TtvObject> plan = load(id, next, ahead);
        if (!plan)
            continue;
        // By date only: due when the next date is not after today plus the advance days.
        if (jetdate::toDate(next) > today.addDays(ahead))
            continue;
        // Ownership of the plan passes to List; plans that are not due are deleted at the end of
        // their round.
        List.push_back({QStringLiteral("2"), std::move(plan)});
    }
}

bool TDicList::OpenBudgetItems(int BudgetID)
{
    // The first half gives the categories that have an item in this budget, the second all other
    // named categories of types 1 to 4 with zero sums and BID 0. BudgetID is therefore needed
    // twice, and both halves must keep the same columns in the same order. Within equal CType and
    // Freq a father comes before its children: father 100 sorts as 100,0 and its child 105 as
    // 100,100.
    return Open(SqlFormat(
        "select * from (select A.freq,a.CType ,a.ID,a.ID1,a.CName,b.id as BID,b.Sum1,b.Sum2,b.Sum3,b.Sum4 ,b.Sum5,"
        "b.Sum6,b.Sum7,b.Sum8,b.Sum9,b.Sum10,b.Sum11,b.Sum12  from TBCategory as a left join TBBudgetItem as b on "
        "a.ID=b.CategoryID   where b.BudgetID=%d  union select A.freq,a.CType ,a.ID,a.ID1,a.CName, 0 as BID,0.0 as "
        "Sum1,0.0 as Sum2,0.0 as Sum3,0.0 as Sum4 ,0.0 as Sum5,0.0 as Sum6,0.0 as Sum7,0.0 as Sum8,0.0 as Sum9,0.0 as "
        "Sum10,0.0 as Sum11,0.0 as Sum12 from TBCategory as a where a.id not in(select categoryID from TBBudgetItem "
        "where BudgetID=%d) and a.CName<>\"\"  and a.Ctype in(1,2,3,4)) order by CType desc,Freq desc,"
        "iif(ID1>0,ID1,ID),ID1,CName",
        BudgetID, BudgetID));
}

bool TDicList::OpenBudgets()
{
    return Open(QStringLiteral("select ID,Name,Description,CurrTypeID,BeginDate,EndDate,BudgetWay from TBBudget"));
}

bool TDicList::OpenPersons(TKindSet PersonKinds)
{
    // TheIcon is the stored icon only for Type 2 and -1 for the others. The texts of typename must
    // agree with GetPersonTypeName.
    QString s = SqlFormat("SELECT iif([sex]=0,\"男\",\"女\") AS sexname, switch([type]=%d,\"家庭成员\",[type]=%d,"
                          "\"往来人员\",[type]=%d,\"机构\") AS typename,iif([Type]<>%d,-1,Icon) as TheIcon,* FROM "
                          "tbperson",
                          0, 1, 2, 2);
    // The range starts at 0, the first person type. An empty set adds no condition and lists
    // everybody.
    const QString kinds = setList(PersonKinds, 0, 2);
    if (!kinds.isEmpty())
        s += QStringLiteral(" where Type in(") + kinds + QLatin1Char(')');
    s += QStringLiteral(" order by type asc");
    return Open(s);
}

bool TDicList::OpenPracTypes()
{
    // Union reduces the constant row to a single entry with ID 0; while TBPracType is empty there
    // is none.
    return Open(QStringLiteral(
        "select ID,TypeName as name from TBPracType union select 0 as ID,\"<所有物品>\" as Name from TBPracType"));
}

QString TDicList::GetStockTypeName(int Type)
{
    static const char16_t *const names[] = {u"证券指数", u"深市股票", u"沪市股票", u"深市债券",
                                            u"沪市债券", u"深市基金", u"沪市基金", u"深市B股",
                                            u"沪市B股",  u"香港H股",  u"NASDAQ股", u"其它股票"};
    // The bounds must match the 12 names above, since Type is used directly as an index.
    if (Type < 0 || Type > 11)
        return QStringLiteral("未知股票");
    return QString::fromUtf16(names[Type]);
}

bool TDicList::OpenSecuPriceHistory(int TransObjID)
{
    // Prices are joined by code, not by object ID. ObjType 3 is needed because fund prices lie in
    // the same table under type 4 and could carry the same code.
    return Open(SqlFormat("select a.SecuName, a.SecuCode, a.TransObjID, b.ID,a.TransObjID as ObjectID,b.Pricedate,"
                          "b.Price as MessureQuant,b.ObjectQuant,b.CurrType as messureobjectID from TBSecurities as "
                          "a,TBSecuPrice as b where a.TransObjID=%d and a.SecuCode=b.SecuCode and b.ObjType=%d "
                          "order by PriceDate",
                          TransObjID, 3));
}

bool TDicList::OpenFundPriceHistory(int TransObjID)
{
    // Built like OpenSecuPriceHistory and with the same names for the price columns, but reads
    // TBOpenFund and ObjType 4.
    return Open(SqlFormat("select a.ShortName, a.Code, a.TransObjID, b.ID,a.TransObjID as ObjectID,b.Pricedate,"
                          "b.Price as MessureQuant,b.ObjectQuant,b.CurrType as messureobjectID from TBOpenFund as a,"
                          "TBSecuPrice as b where a.TransObjID=%d and a.Code=b.SecuCode and b.ObjType=%d order by "
                          "PriceDate",
                          TransObjID, 4));
}

bool TDicList::OpenSubCategories(int FatherID, int ExceptID)
{
    // ExceptID leaves one subcategory out of its father's list. Rows with an ID below 100 or a
    // CType of 0 or less do not appear.
    return Open(SqlFormat("select * from TBCategory where ID1=%d and ID<>%d and ID>=100 and CType>0", FatherID, ExceptID));
}

// Returns a comma list ready for an IN condition, and "-1" whenever there is nothing to name. It
// uses Query for the accounts, so a caller must run it before opening its own select.
QString TDicList::HeldObjectsOfKind(int AcctType)
{
    QStringList accounts;
    // Finished and hidden accounts are included, but accounts written off are not.
    if (OpenAcctList(QString(), 0, KindSet({AcctType}), QString(), true, nullptr, false, true, false)) {
        for (; !Query->Eof(); Query->Next())
            accounts << QString::number(Query->FieldByName("ID")->AsInteger());
    }
    // Closed before the callback runs, and also after a failed select.
    Query->Close();
    const auto &held = modelLink().GetHeldObjectIDs;
    if (accounts.isEmpty() || !held)
        return QStringLiteral("-1");
    QString ids;
    const QString given = held(accounts);
    // The answer goes into SQL unquoted, so it has to pass the same test as a caller's list. An
    // empty answer fails too: it is logged and becomes "-1".
    if (!intList(given, ids)) {
        TErrProcess::WriteLog(QStringLiteral("GetHeldObjectIDs: not a list of IDs: \"%1\"").arg(given));
        return QStringLiteral("-1");
    }
    return ids;
}

bool TDicList::OpenHeldSecurities()
{
    // Fetched first, because the lookup opens and closes the same Query that the next statement
    // fills.
    const QString ids = HeldObjectsOfKind(8);
    return Open(SqlFormat("SELECT TransObjID, SecuCode, SecuName, SecuType FROM TBSecurities WHERE TransObjID in (%s)",
                          qUtf8Printable(ids)));
}

bool TDicList::OpenExchangeRates()
{
    // Both sides of a price must be objects of type 1, the currencies, which keeps other prices in
    // TBStdPrice out. Abbr joins the two short names: USD measured in CNY reads "USD/CNY".
    return Open(SqlFormat(
        "Select a.ID,a.ObjectID,a.MessureObjectID,(select ChineseName from TBCurrency where TransObjID=a.ObjectID) as "
        "Curr1name,(select ChineseName from TBCurrency where TransObjID=a.MessureObjectID) as Curr2name,(select "
        "EnglishAbbr from TBCurrency where TransObjID=a.ObjectID)+\"/\"+(select EnglishAbbr from TBCurrency where "
        "TransObjID=a.MessureObjectID) as Abbr, a.MessureQuant from TBStdPrice as a where ObjectID in(select "
        "TransObjID from TBStdTransObject where ObjectTypeID=%d) and MessureObjectID in(select TransObjID from "
        "TBStdTransObject where ObjectTypeID=%d) order by a.MessureObjectID",
        1, 1));
}

bool TDicList::OpenFundPrices(bool AllFunds, TDateTime Date)
{
    const QString date = jetdate::formatDateTime(Date);
    // With AllFunds the accounts are not searched at all. Otherwise the held funds are looked up
    // now, before Query is opened for the prices.
    const QString extra = AllFunds ? QString() : QStringLiteral(" and a.TransObjID in (") + HeldObjectsOfKind(10) + QLatin1Char(')');
    // PriceDate is compared for equality, so a fund without a price for that date is missing; an
    // earlier price does not take its place.
    return Open(SqlFormat("select a.*,b.Price as MessureQuant,b.PriceDate from TBOpenFund a,TBSecuPrice b where "
                          "a.Code=b.SecuCode and b.ObjType=%d and b.PriceDate=#%s# %s order by a.Code",
                          4, qUtf8Printable(date), qUtf8Printable(extra)));
}

bool TDicList::OpenSecuPrices(bool AllSecurities, TDateTime Date)
{
    const QString date = jetdate::formatDateTime(Date);
    const QString extra =
        AllSecurities ? QString() : QStringLiteral(" and a.TransObjID in (") + HeldObjectsOfKind(8) + QLatin1Char(')');
    // The where clause tests columns of b, so in spite of the left join a security without a price
    // for that date drops out. Here the date comes before the type number, the reverse of
    // OpenFundPrices, and the arguments must follow that order.
    return Open(SqlFormat("select a.*,b.Price as MessureQuant,b.PriceDate from TBSecurities a left join TBSecuPrice b "
                          "on a.SecuCode=b.SecuCode where b.PriceDate=#%s# and b.ObjType=%d %s order by a.SecuCode",
                          qUtf8Printable(date), 3, qUtf8Printable(extra)));
}

bool TDicList::OpenOnlineAccts()
{
    // AcctType 13 is left out here because OpenOnlineInsureAccts lists it with its own columns.
    return Open(QStringLiteral(
        "select a.BankID,a.ClientNo,a.AcctNo,b.*,(select LastDownloadDate from TBAcctState c where c.AcctID = "
        "a.AcctID) as LastDownDate from TBAcctDetail a,TBStdAcct b where b.Writeoff=0 and b.AcctType<>13 and "
        "a.IsOnline = true and a.AcctID = b.ID order by BankID,ClientNo,AcctType,Name"));
}

bool TDicList::OpenOnlineInsureAccts()
{
    // All joins are inner, so an account appears only if it has rows in both TBInsureAcctInfo and
    // TBInsure.
    return Open(QStringLiteral(
        " Select a.AcctID ,b.*, (select LastDownloadDate from TBAcctState c where c.AcctID = a.AcctID) as "
        "LastDownDate,  d.PersonID, e.InsureType, d.City, d.Balance  From TBAcctDetail a, TBStdAcct b, "
        "TBInsureAcctInfo d, TBInsure e Where    b.Writeoff=0 and a.IsOnline = true and b.AcctType=13    and "
        "a.AcctID = b.ID and d.AcctID = b.ID and e.AcctID = b.ID  Order by BankID,ClientNo,AcctType,Name"));
}

// Joins schedules and diary entries into one list by date. Both halves return the same five
// columns; diary rows carry Acctid 0 and type 1, which no schedule in the first half has.
bool TDicList::OpenSchedulesAndDiary(bool IncludeDiary, bool IncludeEnded, bool IncludeAcctPlans,
                                     const QString &SearchText)
{
    // The search text is a value: quoted, its quotes doubled, and searched for as typed: each
    // character that LIKE would read as a wildcard or a class ([ % _ * ? #) stands in brackets.
    QString literal;
    literal.reserve(SearchText.size() + 8);
    for (const QChar c : SearchText) {
        if (c == u'[' || c == u'%' || c == u'_' || c == u'*' || c == u'?' || c == u'#')
            literal += QLatin1Char('[') + c + QLatin1Char(']');
        else
            literal += c;
    }
    // The outer percent signs are added after the brackets, so they still work as wildcards: a
    // search for 50% gives "%50[%]%" and finds the text anywhere in the field.
    const QString pattern =
        QLatin1Char('"') + EscapeQuotes(QLatin1Char('%') + literal + QLatin1Char('%')) + QLatin1Char('"');
    // The bracket opened here is closed by the piece that starts the union, so conditions for
    // schedules must be added before it.
    QString s = QStringLiteral("(select id,Acctid,[type],[describe],begindate from tbschedule where [type]>1");
    if (!SearchText.isEmpty())
        s += QStringLiteral(" and [Describe] like ") + pattern;
    if (!IncludeEnded)
        s += QStringLiteral(" and RepeatTimes>ExcutedTimes and EndFlag=false");
    if (!IncludeAcctPlans)
        s += QStringLiteral(" and AcctId<=0");
    if (IncludeDiary) {
        s += QStringLiteral(") union ")
             + QStringLiteral("(select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate "
                              "from TBDiary");
        // The diary half has no condition yet, so this one begins with where instead of and.
        if (!SearchText.isEmpty())
            s += QStringLiteral(" where Content like ") + pattern;
        s += QLatin1Char(')');
    } else {
        // The diary half stays in place but asks for ID -1, so the statement keeps its form and
        // adds no rows as long as diary IDs are positive.
        s += QStringLiteral(") union ")
             + QStringLiteral("(select id,0 as Acctid,1 as [type],cstr(content) as [Describe],TheDate as BeginDate "
                              "from TBDiary where id=-1)");
    }
    s += QStringLiteral(" order by begindate");
    return Open(s);
}

bool TDicList::OpenGoalAccts(int GoalID)
{
    // A GoalID of -1 stands for the relations of all goals.
    if (GoalID == -1)
        return Open(QStringLiteral(" select * from TBGoalAcctRelation "));
    return Open(SqlFormat(" select * from TBGoalAcctRelation where GoalID = %d", GoalID));
}

bool TDicList::OpenActiveAcctsWithGroups()
{
    // The left joins keep accounts without a group, with Groupid -1 and a NULL group name. An
    // account in two groups appears twice, once for each.
    return Open(QStringLiteral(
        "select e.* ,iif(isnull(f.groupid),-1,f.groupid) as Groupid ,h.name as groupname from  ((select a.*,b.name "
        "as TypeName,c.ChineseName from TBStdAcct as a,TBAcctType as b,  TBCurrency as c  where a.AcctType=b.ID and "
        "a.CurrType=c.TransObjID  and a.writeoff=0  and a.HideFlag=0 and a.Finished=0 ) e  left join TBAcctRelation "
        "f on e.id=f.acctid)  left join TBAcctGroup h on f.groupid=h.id order by groupid ,e.name"));
}

bool TDicList::OpenAcctsByKindGroup()
{
    // The first switch sorts account types into seven fixed groups and the second names them from
    // the groupid just worked out: type 9 gives 3 and "投资". A type missing from the first switch
    // gets NULL for both, so a new account type has to be added there.
    return Open(QStringLiteral(
        "select a.*,a.name as acctname,switch(accttype=1,1,accttype in (2,3,4,5),2 ,accttype in  "
        "(8,9,10,12,14,15),3,accttype=7,4,accttype=11,5,accttype=6,6,accttype=13,7) as groupid, switch(groupid "
        "=1,\"现金\",groupid =2,\"银行存款\",groupid =3,\"投资\",groupid =4,\"重大资产\", groupid =5,\"家居物品\","
        "groupid =6,\"借款与贷款\",groupid =7,\"保险\") as groupname ,b.name as TypeName, c.ChineseName from "
        "TBStdAcct as a,TBAcctType as b, TBCurrency as c  where a.AcctType=b.ID and a.CurrType=c.TransObjID  and "
        "a.writeoff=0 and a.HideFlag=0 and a.Finished=0  "));
}

bool TDicList::OpenGroupedAcctsOfTypes(const QString &AcctTypes)
{
    QString kinds;
    // An empty text is refused as well, unlike in OpenAcctList, because here the type list is
    // always part of the select.
    if (!intList(AcctTypes, kinds))
        return Refuse("OpenGroupedAcctsOfTypes", AcctTypes);
    // Accounts in no group do not appear, since the relation table leads the join; an account in
    // several groups has one row for each.
    return Open(SqlFormat("select groupid,acctid,b.name as groupname,c.name as acctname from  TBAcctRelation a "
                          ",TBAcctGroup b,TbStdAcct c where a.groupid=b.id and a.acctid=c.id  and c.writeoff=0 and "
                          "c.hideflag=0 and c.Accttype in (%s) order by a.groupid,a.acctid",
                          qUtf8Printable(kinds)));
}

bool TDicList::OpenHiddenAccts() { return Open(QStringLiteral("select ID,Name from TBStdAcct where hideflag > 0")); }

// Works like OpenDepositAccts on the same deposit table, but for AcctType 15 and without a filter
// or name for the deposit type. Groups takes the same three forms: empty, "-" or a list of IDs.
bool TDicList::OpenMoneyProductAccts(const QString &Groups, bool ShowFinished, bool ShowHidden, bool ShowWriteOff)
{
    QString groups = Groups;
    if (!Groups.isEmpty() && Groups != QLatin1String("-") && !intList(Groups, groups))
        return Refuse("OpenMoneyProductAccts", Groups);
    QString s = QStringLiteral(
        "select a.*,b.HideFlag,b.writeoff,b.Name,b.AcctType,b.finished,b.CurrType,c.ChineseName,CStr(Term)+\"月\" as "
        "TermStr from TBDepositAcct as A,TBStdAcct as B,TBCurrency AS C where A.AcctID=b.ID and b.AcctType=15 and "
        "b.CurrType=c.TransObjID %s");
    if (!groups.isEmpty())
        s += groupCondition(QStringLiteral("a.AcctID"), groups);
    if (!ShowFinished)
        s += QStringLiteral(" and b.finished<>true ");
    if (!ShowWriteOff)
        s += QStringLiteral("and b.WriteOff=0 ");
    // Filled last, so the condition on hidden accounts lands before the ones appended above.
    fillPlaceholder(s, ShowHidden ? QString() : QStringLiteral(" and B.hideFlag=0"));
    return Open(s);
}

bool TDicList::OpenOptionalSecurities()
{
    // ObjName has a blank between code and name, not the character 4 used in OpenTransObjects, so
    // it cannot be split in the same way.
    return Open(QStringLiteral(
        "select b.TransObjID,b.SecuCode,b.SecuName,b.SecuType,CStr(b.SecuType) as SecuTypeName,b.SecuCode + \" \" + "
        "b.SecuName as ObjName from TBStdTransObject as a,TBSecurities as b where a.TransObjID=b.transObjid and "
        "b.IsOptional=1"));
}

bool TDicList::OpenOptionalFunds()
{
    // Uses FullName with a blank before it, while OpenTransObjects shows funds by ShortName.
    return Open(QStringLiteral("select TransObjID, Code + \" \" + FullName as ObjName from TBOpenFund where IsOptional=1"));
}
