/*
 * Checks the lists that TDicList opens over a book, comparing columns, rows and order with data
 * that is known in full. ListBook fills a copy of the template book and attaches a price database;
 * a test opens a list on it and turns the result into text with columns(), rows() or ids(). Where
 * a list needs the finance model, the test supplies callbacks through SetDicListModelLink, a
 * process-wide setting that TearDown clears. An empty log is checked along with many results,
 * because an empty list alone does not show that its select ran. The last two tests need no book
 * and check fixed texts and code names.
 */
#include "DicList.h"

#include "EntityBook.h"
#include "LsDropDownList.h"

#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The template book with a small household on top (accounts of several kinds in two groups, deposits,
// online details, securities, funds, a bond, goods, lines, plans, a diary, a budget, goals, persons)
// and the shared public database attached with a few closing prices. Rows go in as SQLite's own SQL,
// so the lists are tested against plain data. Days: 39000 is 2006-10-10.
class ListBook : public entitytest::EntityBook
{
protected:
    // The base class comes first, since it provides the folder and the open connection. The price
    // file has to be attached before the rows go in, because the script also writes to it.
    void SetUp() override
    {
        EntityBook::SetUp();
        // Works on a copy in the test folder, so the price rows added below never reach the shared
        // test data.
        const QString shared = folder.file(QStringLiteral("lslink.mdb"));
        ASSERT_TRUE(QFile::copy(testenv::dataDir() + QStringLiteral("/lslink.mdb"), shared));
        QFile::setPermissions(shared, QFile::ReadOwner | QFile::WriteOwner);
        // The name given here is the prefix under which the script addresses the price table.
        conn.GetConnection()->attach(shared, QStringLiteral("lslink"));
        // The rows are chosen as edge cases, so a change here moves many expected lists. Accounts
        // 2 and 12 are hidden, 4 and 13 written off, 5 is finished, and 2 is in both groups.
        // Security 12 has lines of 100's kind that cancel out, 200 and -200. Plan 2 has run all
        // its 5 times and plan 3 carries an end flag. The code 000001 belongs to a security and to
        // a fund. char(4) separates code and name inside an object's name and comes back as \x04
        // in the results.
        native(QString::fromUtf8(R"SQL(
INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '日常'), (2, '储蓄');
INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, Owner, HideFlag, Finished, WriteOff) VALUES
    (1, '现金', 1, 0, 1, 0, 0, 0, 0),
    (2, '工资卡', 2, 0, 1, 0, 1, 0, 0),
    (3, '美元户', 2, 0, 2, 0, 0, 0, 0),
    (4, '旧信用卡', 3, 0, 1, 0, 0, 0, 1),
    (5, '一年定期', 5, 0, 1, 0, 0, -1, 0),
    (6, '三月定期', 5, 0, 1, 0, 0, 0, 0),
    (7, '股票户', 8, 0, 1, 0, 0, 0, 0),
    (8, '基金户', 10, 0, 1, 0, 0, 0, 0),
    (9, '理财', 15, 0, 1, 0, 0, 0, 0),
    (10, '养老保险', 13, 0, 1, 0, 0, 0, 0),
    (11, '借给小王', 6, 0, 1, 0, 0, 0, 0),
    (12, '备用股票户', 8, 0, 1, 0, 1, 0, 0),
    (13, '销户股票户', 8, 0, 1, 0, 0, 0, 1),
    (14, '美元现金', 1, 1, 2, 0, 0, 0, 0);
INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (1, 1), (2, 1), (2, 2), (6, 2), (9, 2);
INSERT INTO TBDepositAcct (AcctID, type, term) VALUES (5, 0, 12), (6, 2, 3), (9, 0, 6);
INSERT INTO TBAcctDetail (AcctID, GroupID, InstitutionID, AcctNo, ClientNo, BankID, IsOnline) VALUES
    (NULL, 1, 2, '', '', 0, 0),
    (2, NULL, 2, '6225', 'C1', 2, -1),
    (3, NULL, 1, '9558', 'C0', 1, -1),
    (4, NULL, 1, '4367', 'C0', 1, -1),
    (10, NULL, 0, '', 'S1', 5, -1),
    (7, NULL, 0, '', 'X', 3, 0);
INSERT INTO TBAcctState (AcctID, LastDownloadDate) VALUES (2, 39000);
INSERT INTO TBInsure (AcctID, InsureType) VALUES (10, 10);
INSERT INTO TBInsureAcctInfo (AcctID, City, PersonID, Balance) VALUES (10, '北京', 'P1', 123.5);
INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES
    (11, 3, '600000' || char(4) || '浦发银行'),
    (12, 3, '000001' || char(4) || '平安银行'),
    (13, 3, '580000' || char(4) || '认沽权证'),
    (14, 3, '399001' || char(4) || '深证成指'),
    (15, 3, '900901' || char(4) || '电子B股'),
    (16, 4, '000001' || char(4) || '华夏成长'),
    (17, 4, '110022' || char(4) || '易方达消费'),
    (18, 5, '2007凭证式国债'),
    (19, 2, '电视机' || char(4) || '家用电器');
INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) VALUES
    (11, '浦发银行', '600000', 2, 0, 1),
    (12, '平安银行', '000001', 1, 0, 0),
    (13, '认沽权证', '580000', 2, 0, 0),
    (14, '深证成指', '399001', 0, 0, 0),
    (15, '电子B股', '900901', 8, 0, 0);
INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, Code, CurrType, IsOptional) VALUES
    (16, '华夏成长混合', '华夏成长', '000001', 1, 1),
    (17, '易方达消费行业', '易方达消费', '110022', 1, 0);
INSERT INTO TBDebtObject (ID, TransObjID, DebtName, PayType, CurrType) VALUES (1, 18, '2007凭证式国债', 1, 1);
INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, InitValue, MessureObjID) VALUES
    (19, '电视机', 1, '客厅', 3000, 3500, 1);
INSERT INTO TBTransaction (ID, TransType, TDate, AcctNo1, AcctNo2) VALUES
    (1, 13, 39000, 7, 0), (2, 14, 39001, 7, 0), (3, 2, 39002, 1, 0);
INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount) VALUES
    (1, 7, 20, 11, 100), (1, 7, 20, 12, 200), (1, 7, 20, 13, 50), (1, 7, 20, 15, 30),
    (2, 7, 20, 12, -200), (3, 1, 111, 1, -25), (3, -1, 111, 1, 25);
INSERT INTO lslink.TBSecuPrice (SecuCode, Pricedate, Price, ObjectQuant, CurrType, ObjType) VALUES
    ('600000', 39001, 10.8, 1, 1, 3),
    ('600000', 39000, 10.5, 1, 1, 3),
    ('000001', 39000, 8.8, 1, 1, 3),
    ('000001', 39000, 1.234, 1, 1, 4),
    ('110022', 39000, 2.0, 1, 1, 4),
    ('110022', 39001, 2.1, 1, 1, 4);
INSERT INTO TBSchedule (ID, AcctID, Describe, Begindate, Type, RepeatTimes, ExcutedTimes, Endflag) VALUES
    (1, 0, '交"房"租', 39010, 3, 12, 2, 0),
    (2, 2, '信用卡还款', 39005, 2, 5, 5, 0),
    (3, 0, '体检', 39020, 2, 1, 0, -1),
    (4, 0, '内部', 39001, 1, 1, 0, 0),
    (5, 6, '定期到期提醒', 39030, 2, 1, 0, 0);
INSERT INTO TBDiary (ID, Content, TheDate) VALUES (1, '买了"新"书', 39008), (2, '房租涨了', 39015);
INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) VALUES
    (1, '年度预算', '', 1, 39083, 39447, 1);
INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum12) VALUES (1, 110, 500, 600), (2, 111, 9, 9);
INSERT INTO TBGoalAcctRelation (ID, GoalID, AcctID) VALUES (1, 1, 1), (2, 1, 2), (3, 2, 7);
INSERT INTO TBPerson (ID, Name, Type, Sex, Icon) VALUES (7, '张三', 0, 0, 3), (8, '李梅', 1, 1, 5);
)SQL"));
    }

    // The callbacks may refer to variables of the test body, which are already gone when this
    // runs, so the link is cleared before anything else is taken down.
    void TearDown() override
    {
        SetDicListModelLink({});
        EntityBook::TearDown();
    }

    // Field names in order, in lower case: names are looked up without case, and a column taken as
    // it is keeps the spelling of its table.
    static QStringList columns(const TDicList &list)
    {
        // A list that is not open gives no names, so the comparison fails with a readable
        // difference instead of reaching into a closed query.
        QStringList names;
        if (!list.Query->GetActive())
            return names;
        const jet::DataSet *set = list.Query->GetADOQuery();
        // Fields are taken by position, which is what makes the order of the columns part of the
        // check.
        for (int i = 0; i < set->FieldCount(); ++i)
            names << set->Fields(i)->FieldName().toLower();
        return names;
    }
    // The named fields of every row, joined by "|", from the first row on.
    static QStringList rows(TDicList &list, const QStringList &fields)
    {
        // The closed case is left early because the fields of a closed query are null and could
        // not be read below.
        QStringList out;
        if (!list.Query->GetActive())
            return out;
        // Starts from the first row wherever the list stood, and leaves it behind the last one. A
        // test that wants to read a field afterwards has to call First or Locate again.
        for (list.Query->First(); !list.Query->Eof(); list.Query->Next()) {
            QStringList values;
            for (const QString &f : fields)
                values << list.Query->FieldByName(f)->AsString();
            // NULL reads as an empty text, so a missing value shows as nothing between or after
            // the bars, as in "2|储蓄|" for a group without an icon.
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // Shorthand for one column. Like rows(), it moves the list to its end.
    static QStringList ids(TDicList &list, const char *field = "ID")
    {
        return rows(list, {QString::fromLatin1(field)});
    }

    // The balance cache as the lists see it: the objects with lines of each account.
    void installHeldObjects()
    {
        // Answers from a fixed table: account 7 holds 11, 12, 13 and 15, account 8 holds 17, and
        // other accounts hold nothing. Tests that want held objects have to call this first,
        // because SetUp does not install it.
        TDicListModelLink link;
        link.GetHeldObjectIDs = [](const QStringList &accounts) {
            static const QHash<QString, QString> held{{QStringLiteral("7"), QStringLiteral("11,12,13,15")},
                                                      {QStringLiteral("8"), QStringLiteral("17")}};
            // The text starts with -2 and ends with -1, IDs that no object of this book has.
            // Account 7 gives "-2,11,12,13,15,-1", and no account at all gives "-2,-1", so the
            // text is a complete list of numbers in either case and can stand in a select.
            QString text = QStringLiteral("-2,");
            for (const QString &a : accounts)
                if (held.contains(a))
                    text += held.value(a) + QLatin1Char(',');
            return text + QStringLiteral("-1");
        };
        SetDicListModelLink(link);
    }
};

// The account columns in the order in which the lists must give them; columns() is compared
// position by position. Upper and lower case do not matter, since both sides are lowered first.
const QStringList acctColumns{QStringLiteral("ID"),       QStringLiteral("Name"),        QStringLiteral("AcctType"),
                              QStringLiteral("cacct"),    QStringLiteral("CurrType"),    QStringLiteral("Description"),
                              QStringLiteral("Owner"),    QStringLiteral("HideFlag"),    QStringLiteral("Finished"),
                              QStringLiteral("WriteOff")};
// Shared by the fixed deposit lists and the money product lists, which both begin with these
// columns. Account 9 has a deposit row as well, but its kind 15 puts it among the money products
// only.
const QStringList depositColumns{QStringLiteral("AcctID"),    QStringLiteral("type"),     QStringLiteral("term"),
                                 QStringLiteral("InitSum"),   QStringLiteral("TaxDeduct"), QStringLiteral("EndAmount"),
                                 QStringLiteral("BeginDate"), QStringLiteral("EndDate"),  QStringLiteral("Yrate"),
                                 QStringLiteral("InformDate"), QStringLiteral("RemindFlag")};

// Appends plain literals to a list of names. At the call the initializer_list type has to be
// written out, because C++ does not allow a bare braced list as the operand of an operator. The
// literals are read as Latin-1, so this suits column names and IDs but not Chinese text.
QStringList operator+(const QStringList &a, std::initializer_list<const char *> b)
{
    QStringList out = a;
    for (const char *s : b)
        out << QString::fromLatin1(s);
    return out;
}
// Builds a list from literals through the operator above, starting from an empty one.
QStringList names(std::initializer_list<const char *> b) { return QStringList() + b; }
// Lists as one text, for comparisons whose failures can be read.
std::string text(const QStringList &list) { return list.join(QStringLiteral(" ; ")).toStdString(); }
// Brings the expected names to the form that columns() gives, so the tables below can keep the
// spelling of the select.
QStringList lower(const QStringList &list)
{
    QStringList out;
    for (const QString &s : list)
        out << s.toLower();
    return out;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Every list opens with its columns in order and the rows its filters and order give.

struct ListCase
{
    // Shown when a check fails; with so many lists in one test it is the only clue to which one
    // broke.
    const char *name;
    // Calls the one method under test on a list the loop has just made, and passes on its result.
    std::function<bool(TDicList &)> open;
    // Has to name every column of the result in order, even those whose values are not compared.
    QStringList columns;
    QStringList fields;   // read of every row
    QStringList expected; // rows, fields joined by "|"
};

// One table of cases covers the lists, each with the call, its full set of columns and the rows
// expected in order. Adding a list means adding a case; changing the fixture's rows means going
// through the expected rows of all cases.
TEST_F(ListBook, EveryListOpensWithItsColumnsAndRows)
{
    // The cases for held securities, held funds and their prices ask the model which objects the
    // accounts hold. The answer has to be in place before the loop runs.
    installHeldObjects();
    const QStringList acctList = acctColumns + std::initializer_list<const char *>{"TypeName", "ChineseName"};
    // How filters combine is best seen in the case of kinds, IDs and groups: the IDs 1, 2, 6 and 7
    // are asked for, the kinds 1, 2 and 5 drop account 7, and account 2 appears once although it
    // is in both groups. "Usable only" leaves out the hidden 2 and 12, the written-off 4 and 13
    // and the finished 5. A kind set of 0 means no filter, which is not the same as KindSet({0}):
    // that one picks deposits of type 0 and gives account 5 alone. A group text of "-" asks for
    // accounts in no group.
    const ListCase cases[] = {
        {"accounts, every one", [](TDicList &l) { return l.OpenAcctList({}, 0, 0, {}, true, nullptr, false, true, true); },
         acctList, names({"ID", "TypeName", "ChineseName"}),
         {"1|现金|人民币", "14|现金|美元", "2|活期|人民币", "3|活期|美元", "4|信用卡|人民币", "5|定期|人民币",
          "6|定期|人民币", "11|借贷款|人民币", "12|股票|人民币", "7|股票|人民币", "13|股票|人民币", "8|基金|人民币",
          "10|保险|人民币", "9|银行理财产品|人民币"}},
        {"accounts, usable only", [](TDicList &l) { return l.OpenAcctList({}, 0, 0, {}, false, nullptr, false, false, false); },
         acctList, names({"ID"}), {"1", "14", "3", "6", "11", "7", "8", "10", "9"}},
        {"accounts of kinds, IDs, groups",
         [](TDicList &l) { return l.OpenAcctList(QStringLiteral("1, 2,6 ,7"), 0, KindSet({1, 2, 5}), QStringLiteral("1,2"), true, nullptr, false, true, true); },
         acctList, names({"ID"}), {"1", "2", "6"}},
        {"accounts in no group", [](TDicList &l) { return l.OpenAcctList({}, 0, 0, QStringLiteral("-"), true, nullptr, false, true, true); },
         acctList, names({"ID"}), {"14", "3", "4", "5", "11", "12", "7", "13", "8", "10"}},
        {"accounts of a currency, own capital only",
         [](TDicList &l) { return l.OpenAcctList({}, 2, 0, {}, true, nullptr, false, true, true); }, acctList,
         names({"ID"}), {"3"}},
        {"accounts with lines", [](TDicList &l) { return l.OpenAcctList({}, 0, 0, {}, true, nullptr, true, true, true); },
         acctList, names({"ID"}), {"1", "7"}},
        {"plans still to run, no account plans", [](TDicList &l) { return l.OpenSchedules(false, false); },
         names({"ID", "Type"}), names({"ID", "Type"}), {"1|3"}},
        {"plans still to run", [](TDicList &l) { return l.OpenSchedules(false, true); }, names({"ID", "Type"}),
         names({"ID"}), {"1", "5"}},
        {"every plan", [](TDicList &l) { return l.OpenSchedules(true, true); }, names({"ID", "Type"}), names({"ID"}),
         {"1", "2", "3", "5"}},
        {"securities master, one type", [](TDicList &l) { return l.OpenObjectMaster(3, 2); },
         names({"TransObjID", "SecuCode", "SecuName", "SecuTypeName", "ObjName"}),
         names({"TransObjID", "SecuCode", "SecuTypeName"}), {"11|600000|2", "13|580000|2"}},
        {"securities master", [](TDicList &l) { return l.OpenObjectMaster(3, 0); },
         names({"TransObjID", "SecuCode", "SecuName", "SecuType", "SecuTypeName", "ObjName"}), names({"TransObjID"}),
         {"11", "12", "13", "14", "15"}},
        {"funds master", [](TDicList &l) { return l.OpenObjectMaster(4, 0); },
         names({"TransObjID", "FullName", "ShortName", "SGRate", "SHRate", "Code", "CurrType", "IsOptional", "ChineseName"}),
         names({"TransObjID", "ChineseName"}), {"16|人民币", "17|人民币"}},
        {"bonds master", [](TDicList &l) { return l.OpenObjectMaster(5, 0); },
         names({"ID", "TransObjID", "DebtName", "PubDate", "EndDate", "Rate", "PayDate1", "PayCost1", "PayDate2",
                "PayCost2", "PayType", "ParValue", "TaxFlag", "CurrType", "PayTypeStr", "ChineseName"}),
         names({"TransObjID", "PayTypeStr", "ChineseName"}), {"18|1|人民币"}},
        {"currencies", [](TDicList &l) { return l.OpenTransObjects(1, 0, false); },
         names({"ID", "TransObjID", "ObjName", "ChineseName", "EnglishAbbr", "RmbPrice", "CashOrBill"}),
         names({"TransObjID", "ObjName"}),
         {QStringLiteral("1|人民币\x04RMB"), QStringLiteral("2|美元\x04USD"), QStringLiteral("3|港元\x04HKD"),
          QStringLiteral("4|欧元\x04" "EUR"), QStringLiteral("5|日元\x04JPY"), QStringLiteral("6|英镑\x04GBP"),
          QStringLiteral("7|加拿大元\x04" "CAD"), QStringLiteral("8|瑞士法郎\x04" "CHF"),
          QStringLiteral("9|澳大利亚元\x04" "AUD")}},
        {"currencies with lines", [](TDicList &l) { return l.OpenTransObjects(1, 0, true); },
         names({"ID", "TransObjID", "ObjName", "ChineseName", "EnglishAbbr", "RmbPrice", "CashOrBill"}),
         names({"TransObjID"}), {"1"}},
        {"household goods", [](TDicList &l) { return l.OpenTransObjects(2, 0, false); },
         names({"TransObjID", "ObjName", "Type", "MessureObjID", "Description", "value", "InitValue", "CurrName"}),
         names({"TransObjID", "ObjName", "value", "CurrName"}), {QStringLiteral("19|电视机\x04家用电器|3000|人民币")}},
        {"securities of one type", [](TDicList &l) { return l.OpenTransObjects(3, 2, false); },
         names({"objecttypeid", "TransObjID", "ObjName"}), names({"TransObjID", "ObjName"}),
         {QStringLiteral("13|580000\x04认沽权证"), QStringLiteral("11|600000\x04浦发银行")}},
        {"securities of every type with lines", [](TDicList &l) { return l.OpenTransObjects(3, 0, true); },
         names({"objecttypeid", "TransObjID", "ObjName", "SecuType"}), names({"TransObjID"}), {"11", "12", "13", "15"}},
        {"funds", [](TDicList &l) { return l.OpenTransObjects(4, 0, false); },
         names({"TransObjID", "ObjName", "Code", "ShortName"}), names({"ObjName"}),
         {QStringLiteral("000001\x04华夏成长"), QStringLiteral("110022\x04易方达消费")}},
        {"bonds", [](TDicList &l) { return l.OpenTransObjects(5, 0, false); }, names({"TransObjID", "ObjName"}),
         names({"TransObjID", "ObjName"}), {"18|2007凭证式国债"}},
        {"every object with lines", [](TDicList &l) { return l.OpenTransObjects(9, 0, true); },
         names({"TransObjID", "ObjectTypeID", "objName"}), names({"TransObjID"}), {"1", "11", "12", "13", "15"}},
        {"no category type", [](TDicList &l) { return l.OpenCategoryList(KindSet({5}), 0); },
         names({"pFreq", "Freq", "Id", "id1", "CName", "Mandatory", "Description", "CNameStr", "CType", "TypeName",
                "HideFlag"}),
         names({"Id"}), {}},
        {"investment and other categories", [](TDicList &l) { return l.OpenCategoryList(KindSet({3, 4, 7}), 0); },
         names({"pFreq", "Freq", "Id", "id1", "CName", "Mandatory", "Description", "CNameStr", "CType", "TypeName",
                "HideFlag"}),
         names({"Id", "TypeName"}),
         {"30|其它", "31|其它", "40|其它", "50|其它", "20|投资", "22|投资", "23|投资", "24|投资", "25|投资", "70|投资",
          "71|投资", "72|投资", "73|投资", "75|投资", "76|投资", "77|投资", "78|投资", "79|投资", "80|投资", "81|投资"}},
        {"account groups", [](TDicList &l) { return l.OpenAcctGroups(false); }, names({"ID", "Name", "Icon"}),
         names({"ID", "Name", "Icon"}), {"1|日常|2", "2|储蓄|"}},
        {"account groups with all and none", [](TDicList &l) { return l.OpenAcctGroups(true); },
         names({"ID", "Name", "Icon"}), names({"ID", "Name", "Icon"}),
         {"-1|<所有账户>|-1", "0|<无账户组>|-1", "1|日常|2", "2|储蓄|"}},
        {"account kinds", [](TDicList &l) { return l.OpenAcctTypes(); }, names({"ID", "Name"}), names({"ID"}),
         {"-1", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}},
        {"fixed deposits, every one", [](TDicList &l) { return l.OpenDepositAccts(0, {}, true, true, true); },
         depositColumns + std::initializer_list<const char *>{"HideFlag", "writeoff", "Name", "AcctType", "finished",
                                                              "CurrType", "ChineseName", "TypeName", "TermStr"},
         names({"AcctID", "Name", "TypeName", "TermStr"}), {"5|一年定期|整存整取|12月", "6|三月定期|定活两便|3月"}},
        {"fixed deposits, running, in group 2", [](TDicList &l) { return l.OpenDepositAccts(0, QStringLiteral("2"), false, false, false); },
         depositColumns + std::initializer_list<const char *>{"HideFlag", "writeoff", "Name", "AcctType", "finished",
                                                              "CurrType", "ChineseName", "TypeName", "TermStr"},
         names({"AcctID"}), {"6"}},
        {"fixed deposits of one type", [](TDicList &l) { return l.OpenDepositAccts(KindSet({0}), {}, true, true, true); },
         depositColumns + std::initializer_list<const char *>{"HideFlag", "writeoff", "Name", "AcctType", "finished",
                                                              "CurrType", "ChineseName", "TypeName", "TermStr"},
         names({"AcctID"}), {"5"}},
        {"securities of class 1", [](TDicList &l) { return l.OpenBondList(1); },
         names({"Bondtype", "TransObjID", "BondId", "ObjName", "currtype"}), names({"TransObjID", "BondId"}),
         {"11|600000", "12|000001", "13|580000"}},
        {"securities of class 2", [](TDicList &l) { return l.OpenBondList(2); },
         names({"Bondtype", "TransObjID", "BondId", "ObjName", "currtype"}), names({"TransObjID"}), {"15"}},
        {"indexes", [](TDicList &l) { return l.OpenBondList(0); },
         names({"Bondtype", "TransObjID", "BondId", "ObjName", "currtype"}), names({"TransObjID"}), {"14"}},
        {"diary", [](TDicList &l) { return l.OpenDiary(); }, names({"ID", "content", "Begindate"}),
         names({"ID", "content", "Begindate"}), {"1|买了\"新\"书|2006-10-18", "2|房租涨了|2006-10-25"}},
        {"budgets", [](TDicList &l) { return l.OpenBudgets(); },
         names({"ID", "Name", "Description", "CurrTypeID", "BeginDate", "EndDate", "BudgetWay"}),
         names({"ID", "Name", "BeginDate"}), {"1|年度预算|2007-01-01"}},
        {"persons, every one", [](TDicList &l) { return l.OpenPersons(0); },
         names({"sexname", "typename", "TheIcon", "ID", "Name", "Type", "Address", "Connect", "Birth", "Sex", "Icon"}),
         names({"ID", "sexname", "typename", "TheIcon"}),
         {"7|男|家庭成员|-1", "8|女|往来人员|-1", "1|男|机构|4", "2|男|机构|2", "3|男|机构|1", "4|男|机构|3",
          "5|男|机构|6", "6|男|机构|7"}},
        {"persons of some kinds", [](TDicList &l) { return l.OpenPersons(KindSet({0, 1})); },
         names({"sexname", "typename", "TheIcon", "ID", "Name", "Type", "Address", "Connect", "Birth", "Sex", "Icon"}),
         names({"ID"}), {"7", "8"}},
        {"goods types", [](TDicList &l) { return l.OpenPracTypes(); }, names({"ID", "name"}), names({"ID", "name"}),
         {"0|<所有物品>", "1|家用电器", "2|家具家私", "3|数码产品", "4|交通工具", "5|收藏品", "6|其他物品"}},
        {"security prices", [](TDicList &l) { return l.OpenSecuPriceHistory(11); },
         names({"SecuName", "SecuCode", "TransObjID", "ID", "ObjectID", "Pricedate", "MessureQuant", "ObjectQuant",
                "messureobjectID"}),
         names({"ObjectID", "Pricedate", "MessureQuant"}), {"11|2006-10-10|10.5", "11|2006-10-11|10.8"}},
        {"security prices by code and type", [](TDicList &l) { return l.OpenSecuPriceHistory(12); },
         names({"SecuName", "SecuCode", "TransObjID", "ID", "ObjectID", "Pricedate", "MessureQuant", "ObjectQuant",
                "messureobjectID"}),
         names({"MessureQuant"}), {"8.8"}},
        {"fund net values", [](TDicList &l) { return l.OpenFundPriceHistory(16); },
         names({"ShortName", "Code", "TransObjID", "ID", "ObjectID", "Pricedate", "MessureQuant", "ObjectQuant",
                "messureobjectID"}),
         names({"ObjectID", "MessureQuant"}), {"16|1.234"}},
        {"child categories", [](TDicList &l) { return l.OpenSubCategories(110, 112); },
         names({"ID", "ID1", "CName", "CType", "Freq", "mandatory", "Description", "HideFlag"}), names({"ID"}),
         {"111", "113"}},
        {"held securities", [](TDicList &l) { return l.OpenHeldSecurities(); },
         names({"TransObjID", "SecuCode", "SecuName", "SecuType"}), names({"TransObjID"}), {"11", "12", "13", "15"}},
        {"exchange rates", [](TDicList &l) { return l.OpenExchangeRates(); },
         names({"ID", "ObjectID", "MessureObjectID", "Curr1name", "Curr2name", "Abbr", "MessureQuant"}),
         names({"ObjectID", "Curr1name", "Curr2name", "Abbr", "MessureQuant"}),
         {"2|美元|人民币|USD/RMB|7.1", "3|港元|人民币|HKD/RMB|0.91", "4|欧元|人民币|EUR/RMB|8.3",
          "5|日元|人民币|JPY/RMB|0.048", "6|英镑|人民币|GBP/RMB|9.6", "7|加拿大元|人民币|CAD/RMB|5.2",
          "8|瑞士法郎|人民币|CHF/RMB|8.9", "9|澳大利亚元|人民币|AUD/RMB|4.7"}},
        {"every fund's net value of a day", [](TDicList &l) { return l.OpenFundPrices(true, jetdate::encodeDate(2006, 10, 10)); },
         names({"TransObjID", "FullName", "ShortName", "SGRate", "SHRate", "Code", "CurrType", "IsOptional",
                "MessureQuant", "PriceDate"}),
         names({"TransObjID", "MessureQuant", "PriceDate"}), {"16|1.234|2006-10-10", "17|2|2006-10-10"}},
        {"held funds' net values of a day", [](TDicList &l) { return l.OpenFundPrices(false, jetdate::encodeDate(2006, 10, 11)); },
         names({"TransObjID", "FullName", "ShortName", "SGRate", "SHRate", "Code", "CurrType", "IsOptional",
                "MessureQuant", "PriceDate"}),
         names({"TransObjID", "MessureQuant"}), {"17|2.1"}},
        {"every security's price of a day", [](TDicList &l) { return l.OpenSecuPrices(true, jetdate::encodeDate(2006, 10, 10)); },
         names({"TransObjID", "SecuName", "SecuCode", "SecuType", "CurrType", "IsOptional", "MessureQuant", "PriceDate"}),
         names({"TransObjID", "MessureQuant"}), {"12|8.8", "11|10.5"}},
        {"held securities' prices of a day", [](TDicList &l) { return l.OpenSecuPrices(false, jetdate::encodeDate(2006, 10, 11)); },
         names({"TransObjID", "SecuName", "SecuCode", "SecuType", "CurrType", "IsOptional", "MessureQuant", "PriceDate"}),
         names({"TransObjID", "MessureQuant"}), {"11|10.8"}},
        {"online accounts", [](TDicList &l) { return l.OpenOnlineAccts(); },
         names({"BankID", "ClientNo", "AcctNo"}) + acctColumns + std::initializer_list<const char *>{"LastDownDate"},
         names({"ID", "BankID", "LastDownDate"}), {"3|1|", "2|2|2006-10-10"}},
        {"online insurance accounts", [](TDicList &l) { return l.OpenOnlineInsureAccts(); },
         names({"AcctID"}) + acctColumns
             + std::initializer_list<const char *>{"LastDownDate", "PersonID", "InsureType", "City", "Balance"},
         names({"AcctID", "Name", "PersonID", "InsureType", "City", "Balance"}), {"10|养老保险|P1|10|北京|123.5"}},
        {"plans and diary", [](TDicList &l) { return l.OpenSchedulesAndDiary(true, true, true, {}); },
         names({"id", "Acctid", "type", "describe", "begindate"}), names({"id", "Acctid", "type", "describe"}),
         {"2|2|2|信用卡还款", "1|0|1|买了\"新\"书", "1|0|3|交\"房\"租", "2|0|1|房租涨了", "3|0|2|体检",
          "5|6|2|定期到期提醒"}},
        {"plans and diary found by a text with a quote",
         [](TDicList &l) { return l.OpenSchedulesAndDiary(true, false, false, QStringLiteral("\"房")); },
         names({"id", "Acctid", "type", "describe", "begindate"}), names({"id", "type"}), {"1|3"}},
        {"plans and diary found by a text", [](TDicList &l) { return l.OpenSchedulesAndDiary(true, true, true, QStringLiteral("房")); },
         names({"id", "Acctid", "type", "describe", "begindate"}), names({"id", "type"}), {"1|3", "2|1"}},
        {"plans without the diary", [](TDicList &l) { return l.OpenSchedulesAndDiary(false, false, true, {}); },
         names({"id", "Acctid", "type", "describe", "begindate"}), names({"id", "type"}), {"1|3", "5|2"}},
        {"every goal's accounts", [](TDicList &l) { return l.OpenGoalAccts(-1); }, names({"ID", "GoalID", "AcctID"}),
         names({"AcctID"}), {"1", "2", "7"}},
        {"one goal's accounts", [](TDicList &l) { return l.OpenGoalAccts(1); }, names({"ID", "GoalID", "AcctID"}),
         names({"AcctID"}), {"1", "2"}},
        {"usable accounts with groups", [](TDicList &l) { return l.OpenActiveAcctsWithGroups(); },
         acctList + std::initializer_list<const char *>{"Groupid", "groupname"}, names({"ID", "Groupid", "groupname"}),
         {"11|-1|", "10|-1|", "8|-1|", "3|-1|", "14|-1|", "7|-1|", "1|1|日常", "6|2|储蓄", "9|2|储蓄"}},
        {"usable accounts by kind group", [](TDicList &l) { return l.OpenAcctsByKindGroup(); },
         acctColumns + std::initializer_list<const char *>{"acctname", "groupid", "groupname", "TypeName", "ChineseName"},
         names({"ID", "groupid", "groupname"}),
         {"1|1|现金", "3|2|银行存款", "6|2|银行存款", "7|3|投资", "8|3|投资", "9|3|投资", "10|7|保险", "11|6|借款与贷款",
          "14|1|现金"}},
        {"grouped accounts of kinds", [](TDicList &l) { return l.OpenGroupedAcctsOfTypes(QStringLiteral("1,2,5")); },
         names({"groupid", "acctid", "groupname", "acctname"}), names({"groupid", "acctid", "acctname"}),
         {"1|1|现金", "2|6|三月定期"}},
        {"hidden accounts", [](TDicList &l) { return l.OpenHiddenAccts(); }, names({"ID", "Name"}), names({"ID"}),
         {"2", "12"}},
        {"money products", [](TDicList &l) { return l.OpenMoneyProductAccts({}, false, false, false); },
         depositColumns + std::initializer_list<const char *>{"HideFlag", "writeoff", "Name", "AcctType", "finished",
                                                              "CurrType", "ChineseName", "TermStr"},
         names({"AcctID", "TermStr"}), {"9|6月"}},
        {"money products in no group", [](TDicList &l) { return l.OpenMoneyProductAccts(QStringLiteral("-"), true, true, true); },
         depositColumns + std::initializer_list<const char *>{"HideFlag", "writeoff", "Name", "AcctType", "finished",
                                                              "CurrType", "ChineseName", "TermStr"},
         names({"AcctID"}), {}},
        {"security watch list", [](TDicList &l) { return l.OpenOptionalSecurities(); },
         names({"TransObjID", "SecuCode", "SecuName", "SecuType", "SecuTypeName", "ObjName"}),
         names({"TransObjID", "ObjName"}), {"11|600000 浦发银行"}},
        {"fund watch list", [](TDicList &l) { return l.OpenOptionalFunds(); }, names({"TransObjID", "ObjName"}),
         names({"TransObjID", "ObjName"}), {"16|000001 华夏成长混合"}},
    };
    // Each case gets a new list, so no result, position or filter is carried over from the case
    // before. Only the book and the model link are shared, and the cases do not change either.
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.name);
        TDicList list;
        // A failed check here does not stop the loop, so one run shows all the lists that are
        // wrong. It is harmless to go on with a closed list, since columns() and rows() then give
        // nothing.
        EXPECT_TRUE(c.open(list));
        // The lists are compared as joined text, so a failure prints both sides in full and the
        // differing column can be seen.
        EXPECT_EQ(text(columns(list)), text(lower(c.columns)));
        // Some rows show more than they seem to. The price list of security 12 must give 8.8 and
        // not 1.234, the price of the fund with the same code 000001. The held funds on 2006-10-11
        // are just fund 17 at 2.1, because account 8 holds it and it has a price on that very day.
        // Of the held securities only 11 has a price on that day, so 12, 13 and 15 are missing.
        // Plan 4 appears in no list, even when every plan is asked for.
        EXPECT_EQ(text(rows(list, c.fields)), text(c.expected));
    }
    // Some cases expect no rows at all, such as the category list of type 5, and an empty log
    // proves that their selects ran. The log text is printed on failure because it holds the
    // refused statement.
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// A search text is found as typed: characters that LIKE reads as wildcards or classes match only
// themselves, and a NUL in the text neither cuts it nor fails the statement.
TEST_F(ListBook, PlansAndDiaryAreSearchedForTheTextAsTyped)
{
    // The entries come with decoys. If "_" stood for any character, "a_b" would also find entry
    // 15, "axb". If "%" stood for any text, "50%" would also find 16, "50". If "#" stood for a
    // digit, "#" would also find 17, "1". Entry 18 has a NUL between x and y, written with char(0)
    // because the statement text could not carry it directly.
    native(QStringLiteral("INSERT INTO TBDiary (ID, Content, TheDate) VALUES (10, '涨了50%', 39016), "
                          "(11, 'a_b', 39017), (12, 'a*b?', 39018), (13, '[备注]', 39019), (14, '#1号', 39020), "
                          "(15, 'axb', 39021), (16, '50', 39022), (17, '1', 39023), (18, 'x' || char(0) || 'y', 39024)"));
    struct Search
    {
        // The text is passed on exactly as it stands here, without any escaping by the test.
        QString text;
        // The diary entries that must be found, in the order of the list; empty where nothing may
        // match.
        QStringList ids;
    };
    // The last search has a NUL in the middle. Were it cut off there, it would look for "x" alone
    // and find entry 15 as well as 18. The search for "!" finds nothing because no entry contains
    // that character, so it must not get a meaning of its own either.
    const Search searches[] = {
        {QStringLiteral("%"), {QStringLiteral("10")}},
        {QStringLiteral("50%"), {QStringLiteral("10")}},
        {QStringLiteral("_"), {QStringLiteral("11")}},
        {QStringLiteral("a_b"), {QStringLiteral("11")}},
        {QStringLiteral("*"), {QStringLiteral("12")}},
        {QStringLiteral("?"), {QStringLiteral("12")}},
        {QStringLiteral("b?"), {QStringLiteral("12")}},
        {QStringLiteral("["), {QStringLiteral("13")}},
        {QStringLiteral("[备注]"), {QStringLiteral("13")}},
        {QStringLiteral("]"), {QStringLiteral("13")}},
        {QStringLiteral("#"), {QStringLiteral("14")}},
        {QStringLiteral("#1"), {QStringLiteral("14")}},
        {QStringLiteral("!"), {}},
        {QStringLiteral("x") + QChar(0) + QStringLiteral("y"), {QStringLiteral("18")}},
    };
    for (const Search &search : searches) {
        TDicList list;
        // Stops the test at the first text that makes the select fail, with the text in the
        // message; reading on would only report missing entries.
        ASSERT_TRUE(list.OpenSchedulesAndDiary(true, true, true, search.text)) << search.text.toStdString();
        QStringList ids;
        // The list mixes plans and diary entries, whose IDs overlap: there is a plan 1 and an
        // entry 1. Entries carry type 1 and the plans listed here have type 2 or 3, so a row that
        // ends in "|1" is an entry, and the part before the bar is its ID.
        for (const QString &row : rows(list, QStringList{QStringLiteral("id"), QStringLiteral("type")}))
            if (row.endsWith(QLatin1String("|1")))
                ids << row.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(ids, search.ids) << search.text.toStdString();
    }
    EXPECT_EQ(logRecords(), 0) << logText().toStdString();
}

// ------------------------------------------------------------------------------------------------
// Categories

TEST_F(ListBook, TheCategoryDictionaryRowsAreIncomeAndExpenseInTreeOrder)
{
    // This list takes the income and expense categories only, so the rows are checked for types 1
    // and 2 and for nothing else.
    TDicList list;
    ASSERT_TRUE(list.OpenCategoryDic());
    EXPECT_EQ(columns(list), lower(names({"PFreq", "XID", "TransType", "TransName", "CateID", "fatherID", "CType", "CName",
                                    "CCName", "Mandatory", "Freq", "HideFlag"})));
    const QStringList all = rows(list, {QStringLiteral("CateID"), QStringLiteral("CType")});
    // The expected number is counted in the book itself, so the check holds even if the template
    // gets more categories. It would notice rows lost or doubled by the join of a category with
    // its parent.
    EXPECT_EQ(all.size(), count(QStringLiteral("from TBCategory where CType in (1,2) and CName<>''")));
    for (const QString &r : all)
        EXPECT_TRUE(r.endsWith(QLatin1String("|1")) || r.endsWith(QLatin1String("|2"))) << r.toStdString();
    // Use of the top category first; its children (by use) before it.
    EXPECT_EQ(ids(list, "CateID").mid(0, 10), names({"111", "112", "113", "110", "115", "116", "117", "118", "119", "114"}));
    // Needed because reading the rows above left the list behind its last row, where there is no
    // field to read.
    list.Query->First();
    // The text packs several things for the display: the name, the type after a comma and a code
    // after the "`" sign. Category 111, a child of 110, is indented by two blanks; category 100
    // below has none.
    EXPECT_EQ(list.Query->FieldByName("CCName")->AsString(), QStringLiteral("  早午晚餐,支  出`$00426CC4"));
    ASSERT_TRUE(list.Query->Locate(QStringLiteral("CateID"), 100));
    EXPECT_EQ(list.Query->FieldByName("CCName")->AsString(), QStringLiteral("职业收入,收  入`$003E7749"));
}

TEST_F(ListBook, CategoryListsByKindAndTypes)
{
    // The list is opened several times on the same object, and each opening has to replace the
    // result before it.
    TDicList list;
    // With no set of types, the second argument picks a fixed choice: 1 gives income and expense,
    // and 0, used further down, gives every type.
    ASSERT_TRUE(list.OpenCategoryList(0, 1)); // income and expense
    const QStringList typed = rows(list, {QStringLiteral("CType")});
    EXPECT_EQ(typed.size(), count(QStringLiteral("from TBCategory where CType in (1,2) and CName<>''")));
    // Types come in falling order, so expenses, type 2, stand before income, type 1.
    EXPECT_EQ(typed.first(), QStringLiteral("2"));
    EXPECT_EQ(typed.last(), QStringLiteral("1"));
    // Children are marked with "  - " in front of the name, and the parent 110 follows its
    // children. All four rows show 100 as pFreq, the parent's use, and sharing that value lets a
    // sort keep a family of categories together.
    EXPECT_EQ(rows(list, {QStringLiteral("Id"), QStringLiteral("CNameStr"), QStringLiteral("pFreq")}).mid(0, 4),
              QStringList({QStringLiteral("111|  - 早午晚餐|100"), QStringLiteral("112|  - 水果零食|100"),
                           QStringLiteral("113|  - 烟酒茶|100"), QStringLiteral("110|食品酒水|100")}));

    ASSERT_TRUE(list.OpenCategoryList(0, 0)); // every type
    EXPECT_EQ(rows(list, {QStringLiteral("Id")}).size(), count(QStringLiteral("from TBCategory where CName<>''")));
    ASSERT_TRUE(list.OpenCategoryList(KindSet({1, 2, 3, 4}), 0));
    // Naming the types 1 to 4 gives as many rows as no filter at all, so the template has no named
    // category outside these four types.
    EXPECT_EQ(rows(list, {QStringLiteral("Id")}).size(), count(QStringLiteral("from TBCategory where CName<>''")));
}

TEST_F(ListBook, BudgetLinesGiveEveryNamedCategoryWithItsSumsOrZeros)
{
    TDicList list;
    // Budget 1 has a single line, for category 110 with 500 and 600, but the list must still show
    // every category, so that sums can be entered for those that have none yet.
    ASSERT_TRUE(list.OpenBudgetItems(1));
    EXPECT_EQ(columns(list), lower(names({"freq", "CType", "ID", "ID1", "CName", "BID", "Sum1", "Sum2", "Sum3", "Sum4", "Sum5",
                                    "Sum6", "Sum7", "Sum8", "Sum9", "Sum10", "Sum11", "Sum12"})));
    const QStringList lines = rows(list, {QStringLiteral("ID"), QStringLiteral("Sum1"), QStringLiteral("Sum12")});
    // Counted in the book with the list's own conditions, which shows that categories without a
    // budget line are not dropped.
    EXPECT_EQ(lines.size(), count(QStringLiteral("from TBCategory where CName<>'' and CType in (1,2,3,4)")));
    EXPECT_EQ(lines.first(), QStringLiteral("30|0|0")); // by type, falling
    EXPECT_TRUE(lines.contains(QStringLiteral("110|500|600")));
    // Category 111 has a line with 9 and 9, but in budget 2. In the list of budget 1 it has to
    // appear with zeros. Taking its line from the other budget would show 9, and filtering out the
    // foreign line after the join would lose the category altogether.
    ASSERT_TRUE(list.Query->Locate(QStringLiteral("ID"), 111));
    EXPECT_EQ(list.Query->FieldByName("BID")->AsInteger(), 0); // another budget's line does not count
    EXPECT_EQ(list.Query->FieldByName("Sum1")->AsFloat(), 0.0);
}

// ------------------------------------------------------------------------------------------------
// Filters handed in as text, failures

TEST_F(ListBook, AnIDListThatIsNoListOfNumbersOpensNothing)
{
    // Each text is put in where a select expects a list of numbers: some close the bracket and add
    // a condition, one has an empty member, and others have words or a semicolon behind a number.
    // The last case is an empty text, which OpenGroupedAcctsOfTypes refuses, while for the ID and
    // group filters of OpenAcctList an empty text means no filter.
    const std::function<bool(TDicList &)> opens[] = {
        [](TDicList &l) { return l.OpenAcctList(QStringLiteral("1) or (1=1"), 0, 0, {}, true, nullptr, false, true, true); },
        [](TDicList &l) { return l.OpenAcctList({}, 0, 0, QStringLiteral("1)) or 1=1 or ((1"), true, nullptr, false, true, true); },
        [](TDicList &l) { return l.OpenAcctList(QStringLiteral("1,,2"), 0, 0, {}, true, nullptr, false, true, true); },
        [](TDicList &l) { return l.OpenDepositAccts(0, QStringLiteral("2 union select"), true, true, true); },
        [](TDicList &l) { return l.OpenMoneyProductAccts(QStringLiteral("-1;"), true, true, true); },
        [](TDicList &l) { return l.OpenGroupedAcctsOfTypes(QStringLiteral("1,2) or (1=1")); },
        [](TDicList &l) { return l.OpenGroupedAcctsOfTypes(QString()); },
    };
    int n = 0;
    for (const auto &open : opens) {
        // The counter goes up inside the trace, so the number shown is the position in the table
        // above, starting at 0, and after the loop n is the number of cases.
        SCOPED_TRACE(n++);
        TDicList list;
        // A good list is opened first. Without it, the closed query below would prove nothing;
        // with it, the check shows that a refusal also closes the result from before, so old rows
        // cannot be taken for the answer.
        ASSERT_TRUE(list.OpenAcctTypes());
        EXPECT_FALSE(open(list));
        EXPECT_FALSE(list.Query->GetActive());
    }
    // Each refusal is logged once, so a caller that ignores the result still leaves a trace.
    EXPECT_EQ(logRecords(), n);

    // Blanks around the members are fine.
    TDicList list;
    ASSERT_TRUE(list.OpenGroupedAcctsOfTypes(QStringLiteral(" 1 , 5")));
    // Accounts 5 and 14 have fitting kinds too, but they are in no group and so do not appear in a
    // grouped list.
    EXPECT_EQ(ids(list, "acctid"), names({"1", "6"}));
}

TEST_F(ListBook, AFailingSelectLeavesTheListClosed)
{
    // Removing the table is a simple way to make a select fail that is correct in itself. The
    // earlier list is open at that point and must not be left standing.
    native(QStringLiteral("DROP TABLE TBBudget"));
    TDicList list;
    ASSERT_TRUE(list.OpenAcctTypes());
    EXPECT_FALSE(list.OpenBudgets());
    EXPECT_FALSE(list.Query->GetActive());
    EXPECT_EQ(logRecords(), 1);
}

// A master list exists for the object types 3, 4 and 5. Another number is turned down before the
// query is touched, so the rows from before are still there. This differs from a refused filter
// text or a failing select, which both close the list.
TEST_F(ListBook, AnUnknownMasterListOpensNothingAndKeepsTheResult)
{
    TDicList list;
    ASSERT_TRUE(list.OpenHiddenAccts());
    EXPECT_FALSE(list.OpenObjectMaster(2, 0));
    EXPECT_FALSE(list.OpenObjectMaster(6, 0));
    EXPECT_EQ(ids(list), names({"2", "12"}));
}

TEST_F(ListBook, ALentQueryStaysWithItsOwnerAndOpen)
{
    // The query is declared outside the inner block so that it outlives the list that borrows it.
    TLsQuery lent;
    {
        TDicList list(&lent);
        // This flag decides what happens at the end of the block: a query that was passed in is
        // neither closed nor deleted, and its two rows can still be read afterwards.
        EXPECT_FALSE(list.OwnsQuery);
        ASSERT_TRUE(list.OpenHiddenAccts());
    }
    EXPECT_TRUE(lent.GetActive());
    EXPECT_EQ(lent.RecordCount(), 2);
}

// ------------------------------------------------------------------------------------------------
// Lists that need the finance model

TEST_F(ListBook, AccountObjectsComeWithTheirNamesWhenAsked)
{
    // The list does not make account objects itself but asks the model through this callback. A
    // category serves as the object here because the test needs nothing but an ID to recognise it
    // by.
    TDicListModelLink link;
    link.CreateAcct = [](int id) -> std::unique_ptr<TtvObject> {
        // Covers an account for which the model gives no object.
        if (id == 3)
            return nullptr; // an account that cannot be made
        auto made = std::make_unique<TCategory>();
        made->ID = id;
        return made;
    };
    SetDicListModelLink(link);
    TOwnedItemList strings;
    TDicList list;
    // The kinds 2 and 8 would give five accounts: 2, 3, 12, 7 and 13. The last argument is false
    // and leaves out the written-off 13, so four remain.
    ASSERT_TRUE(list.OpenAcctList({}, 0, KindSet({2, 8}), {}, true, &strings, false, true, false));
    ASSERT_EQ(strings.size(), 4u);
    EXPECT_EQ(strings[0].Text, QStringLiteral("工资卡"));
    // Casting to a reference raises an exception if the object is missing or of another type, so a
    // wrong entry fails the test and is not read through a null pointer.
    EXPECT_EQ(dynamic_cast<TCategory &>(*strings[0].Object).ID, 2);
    EXPECT_EQ(strings[1].Text, QStringLiteral("美元户"));
    // The entry stays in its place with a null object. Texts and rows therefore still match by
    // position, and users of the list have to expect a null.
    EXPECT_EQ(strings[1].Object, nullptr);
    EXPECT_EQ(strings[3].Text, QStringLiteral("股票户"));
    // Filling the strings walks through the whole result, so the list has to be moved back before
    // a caller reads it.
    EXPECT_EQ(list.Query->FieldByName("ID")->AsInteger(), 2); // the list stands on its first row again
}

TEST_F(ListBook, WarrantAndStockFillsKeepTheirFeeTypes)
{
    // Fee types: 11 and 15 shares (1, 8), 12 a bond (4), 13 a warrant (11).
    TDicListModelLink link;
    // An ID that is not in the table gives 0, which is none of the fee types named above.
    link.GetSecuKind = [](int id) { return QHash<int, int>{{11, 1}, {12, 4}, {13, 11}, {15, 8}}.value(id); };
    SetDicListModelLink(link);
    TDicList list;
    // Left open on purpose: the fills below must work on a query of their own, and the end of the
    // test checks that these rows are still there.
    ASSERT_TRUE(list.OpenHiddenAccts());

    TLsDropDownList drop;
    // The old entry must be gone after the fill, because the fills replace the content and do not
    // add to it.
    drop.AddItem(QStringLiteral("旧的"), 99);
    // Account 7 has lines in category 20 for 11, 12, 13 and 15; of these only 13 has the fee type
    // of a warrant.
    list.FillWarrantDropDown(7, 20, &drop, 0);
    EXPECT_EQ(drop.Items()->Keys(), QList<int>({13}));
    EXPECT_EQ(drop.Items()->Texts(), QStringList({QStringLiteral("580000\x04认沽权证")}));

    // The lines of security 12 are 200 and -200 and cancel out, so it is no longer offered.
    // Passing its ID as the last argument lists it all the same, which keeps an existing choice
    // visible; 0 keeps nothing.
    list.FillStockDropDown(7, 20, &drop, 0); // 12 is sold out
    EXPECT_EQ(drop.Items()->Keys(), QList<int>({11, 15}));
    list.FillStockDropDown(7, 20, &drop, 12); // ... unless it is kept
    EXPECT_EQ(drop.Items()->Keys(), QList<int>({11, 12, 15}));
    list.FillStockDropDown(7, 25, &drop, 0); // no lines of that category
    EXPECT_EQ(drop.Items()->Count(), 0);

    TLsStrings box;
    box.Add(QStringLiteral("旧的"), 99);
    list.FillWarrantListBox(7, 20, &box, 0);
    EXPECT_EQ(box.Keys(), QList<int>({13}));
    // Account 1 has one line, in another category, so the old warrant has to disappear from the
    // box.
    list.FillWarrantListBox(1, 20, &box, 0); // another account
    EXPECT_EQ(box.Count(), 0);

    EXPECT_EQ(ids(list), names({"2", "12"})); // the list's own result is untouched

    // Without a model no fee type is known, and the fill gives an empty list and does not fail.
    SetDicListModelLink({});
    list.FillStockDropDown(7, 20, &drop, 0);
    EXPECT_EQ(drop.Items()->Count(), 0);
}

TEST_F(ListBook, HeldListsWithoutSuchAccountsAreEmpty)
{
    // Installed so that the emptiness comes from the missing accounts and not from a missing
    // callback.
    installHeldObjects();
    // After this no account is left for which the callback knows any objects, so it can give no
    // more than "-2,-1". The selects must still open, as the ASSERT lines demand, and simply have
    // no rows.
    native(QStringLiteral("DELETE FROM TBStdAcct WHERE AcctType IN (8, 10)"));
    TDicList list;
    ASSERT_TRUE(list.OpenFundPrices(false, jetdate::encodeDate(2006, 10, 10)));
    EXPECT_TRUE(rows(list, {QStringLiteral("TransObjID")}).isEmpty());
    ASSERT_TRUE(list.OpenSecuPrices(false, jetdate::encodeDate(2006, 10, 10)));
    EXPECT_TRUE(rows(list, {QStringLiteral("TransObjID")}).isEmpty());
    ASSERT_TRUE(list.OpenHeldSecurities());
    EXPECT_TRUE(rows(list, {QStringLiteral("TransObjID")}).isEmpty());
}

TEST_F(ListBook, DuePlansAreThoseWhoseNextDateIsWithinTheirNotice)
{
    // Plan 1 is next due in 3 days with 3 days' notice, plan 5 in 4 days with 3.
    QList<int> asked;
    TDicListModelLink link;
    // Hands out the next date and the days of notice as the model would, and notes each plan it is
    // asked for. The list is captured by reference, which is fine because it lives until the end
    // of the test body.
    link.LoadSchedule = [&asked](int id, TDateTime &next, int &ahead) -> std::unique_ptr<TtvObject> {
        asked << id;
        ahead = 3;
        // Plan 1 falls 3.9 days from today's start. Compared with the fraction it would be beyond
        // the 3 days of notice; counted in whole days, 3 is within 3 and the plan is due. Plan 5
        // gives 4 whole days and is not.
        next = jetdate::today() + (id == 1 ? 3 : 4) + 0.9; // the time of day does not count
        auto plan = std::make_unique<TCategory>();
        plan->ID = id;
        return plan;
    };
    SetDicListModelLink(link);
    TOwnedItemList due;
    // The entry from before has to go: the one entry found at the end is the due plan, so loading
    // replaces the content of the list.
    due.push_back({QStringLiteral("old"), nullptr});
    TDicList list;
    list.LoadDueSchedules(due);
    // Plan 5 is loaded as well, since its date is known only after loading. Plan 2 has used up its
    // 5 times and plan 3 carries the end flag, so the model is not asked about them.
    EXPECT_EQ(asked, QList<int>({1, 5})); // ended plans are never loaded
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].Text, QStringLiteral("2"));
    // Shows that the loaded object itself is handed over with its entry, so the caller's list owns
    // it from then on.
    EXPECT_EQ(dynamic_cast<TCategory &>(*due[0].Object).ID, 1);
}

// ------------------------------------------------------------------------------------------------
// Fixed lists

TEST(DicListTexts, InsuranceTypesByGroup)
{
    struct Case
    {
        unsigned kind;
        // The number of entries the call must add, not counting the one that was there before.
        int count;
        const char16_t *first;
        const char16_t *last;
        int lastCode;
    };
    // Kind 0 gives all the groups one after the other: 11, 8, 1 and 6 entries make 26, beginning
    // with the first text of group 1 and ending with the last of group 4. An entry added to one
    // group therefore changes two rows of this table.
    const Case cases[] = {
        {0, 26, u"终身寿险", u"住房公积金（社保）", 15}, {1, 11, u"终身寿险", u"意外保险", 25},
        {2, 8, u"家财险", u"财产险", 8},                {3, 1, u"投资分红险", u"投资分红险", 9},
        {4, 6, u"养老（社保）", u"住房公积金（社保）", 15},
    };
    for (const Case &c : cases) {
        TLsStrings strings;
        // This entry takes position 0, so the added ones run from 1 to count, and the total is one
        // more than count.
        strings.Add(QStringLiteral("原有"), -5); // not cleared
        TDicList::FillInsureTypes(&strings, c.kind);
        ASSERT_EQ(strings.Count(), c.count + 1) << c.kind;
        EXPECT_EQ(strings.Strings(1), QString::fromUtf16(c.first));
        EXPECT_EQ(strings.Strings(c.count), QString::fromUtf16(c.last));
        EXPECT_EQ(strings.Objects(c.count), c.lastCode);
    }
    TLsStrings none;
    // A group number past the last one adds nothing and raises no error.
    TDicList::FillInsureTypes(&none, 5);
    EXPECT_EQ(none.Count(), 0);
}

TEST(DicListTexts, NamesOfCodes)
{
    // The position in this array is the type code, so the order is part of the check.
    const char16_t *const stocks[] = {u"证券指数", u"深市股票", u"沪市股票", u"深市债券", u"沪市债券", u"深市基金",
                                      u"沪市基金", u"深市B股",  u"沪市B股",  u"香港H股",  u"NASDAQ股", u"其它股票"};
    for (int t = 0; t < 12; ++t)
        EXPECT_EQ(TDicList::GetStockTypeName(t), QString::fromUtf16(stocks[t]));
    // The codes just past both ends of the range must give the text for an unknown type and not
    // read outside a table.
    EXPECT_EQ(TDicList::GetStockTypeName(12), QStringLiteral("未知股票"));
    EXPECT_EQ(TDicList::GetStockTypeName(-1), QStringLiteral("未知股票"));
    EXPECT_EQ(GetDepositTypeName(5), QStringLiteral("教育储蓄"));
    // Deposit types treat a code past the end differently: the result is an empty text, not a name
    // for the unknown.
    EXPECT_EQ(GetDepositTypeName(6), QString());
    EXPECT_EQ(GetPersonTypeName(2), QStringLiteral("机构"));
}
