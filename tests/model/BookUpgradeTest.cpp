// The schema steps of an open: books of every version from 4.02 on, made from the template with the
// steps taken back (fixtures/steps-back.sql), open at 5.13 with every row kept and every column the
// steps add; a 5.13 book is left alone; a step that fails leaves the book at the version before it.
#include "AcctKinds.h"
#include "BookFixture.h"
#include "BookUpgrade.h"
#include "JetHeldFile.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

#include <functional>
#include <map>
#include <set>

#include <sqlite3.h>

namespace booktest {
namespace book_upgrade_test {
namespace {

// --- Reading books -------------------------------------------------------------------------------

struct TableRows
{
    QStringList columns;                     // lower case, in the table's order
    std::map<qint64, QStringList> rows;      // by rowid; NULL reads "<null>"
    QString cell(qint64 rowid, const QString &column) const
    {
        const auto it = rows.find(rowid);
        const qsizetype c = columns.indexOf(column.toLower());
        return it == rows.end() || c < 0 ? QStringLiteral("<missing>") : it->second.at(c);
    }
};
using BookRows = std::map<QString, TableRows>; // by lower-case table name

struct ColumnInfo
{
    QString type;
    QString dflt;
    bool pk = false;
    QString collation; // how the column compares text (Jet compares without case)
    bool operator==(const ColumnInfo &) const = default;
};
using BookSchema = std::map<QString, std::map<QString, ColumnInfo>>; // lower-case table -> column

// Reads a closed book through a copy, so that the file itself is never opened.
class BookReader
{
public:
    BookReader(const QString &file, const testenv::TempFolder &scratch)
    {
        static int n = 0;
        m_copy = scratch.file(QStringLiteral("read-%1.db").arg(++n));
        QFile::remove(m_copy);
        m_ok = QFile::copy(file, m_copy);
        if (m_ok)
            m_c.open(m_copy);
    }
    bool ok() const { return m_ok; }

    QStringList tables()
    {
        QStringList names;
        jet::Statement st = m_c.prepare(QStringLiteral(
            "SELECT lower(name) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY 1"));
        while (st.step())
            names << st.columnText(0);
        return names;
    }
    BookSchema schema()
    {
        BookSchema s;
        for (const QString &table : tables()) {
            jet::Statement st = m_c.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            while (st.step()) {
                QString dflt = st.columnIsNull(4) ? QString() : st.columnText(4);
                while (dflt.startsWith(QLatin1Char('(')) && dflt.endsWith(QLatin1Char(')')))
                    dflt = dflt.mid(1, dflt.size() - 2);
                const QByteArray column = st.columnText(1).toUtf8();
                const char *collation = nullptr;
                sqlite3_table_column_metadata(m_c.handle(), nullptr, table.toUtf8().constData(), column.constData(),
                                              nullptr, &collation, nullptr, nullptr, nullptr);
                s[table][st.columnText(1).toLower()] = {st.columnText(2).toUpper(), dflt, st.columnInt(5) != 0,
                                                        QString::fromUtf8(collation).toUpper()};
            }
        }
        return s;
    }
    // Every index and trigger: "index name on table(columns)", "trigger name on table", sorted.
    QStringList indexesAndTriggers()
    {
        QStringList lines;
        jet::Statement st = m_c.prepare(QStringLiteral(
            "SELECT type, lower(name), lower(tbl_name) FROM sqlite_master WHERE type IN ('index', 'trigger') "
            "AND name NOT LIKE 'sqlite_%'"));
        while (st.step()) {
            QString line = st.columnText(0) + QLatin1Char(' ') + st.columnText(1) + QStringLiteral(" on ") + st.columnText(2);
            if (st.columnText(0) == QLatin1String("index")) {
                QStringList columns;
                jet::Statement info = m_c.prepare(QStringLiteral("PRAGMA index_info(\"%1\")").arg(st.columnText(1)));
                while (info.step())
                    columns << info.columnText(2).toLower();
                line += QLatin1Char('(') + columns.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            lines << line;
        }
        lines.sort();
        return lines;
    }
    BookRows rows()
    {
        BookRows all;
        for (const QString &table : tables()) {
            TableRows &t = all[table];
            jet::Statement st = m_c.prepare(QStringLiteral("SELECT rowid AS __r, * FROM \"%1\" ORDER BY rowid").arg(table));
            bool first = true;
            while (st.step()) {
                if (first) {
                    for (int i = 1; i < st.columnCount(); ++i)
                        t.columns << QString::fromUtf8(sqlite3_column_name(st.handle(), i)).toLower();
                    first = false;
                }
                QStringList cells;
                for (int i = 1; i < st.columnCount(); ++i)
                    cells << (st.columnIsNull(i) ? QStringLiteral("<null>") : st.columnText(i));
                t.rows[st.columnInt(0)] = cells;
            }
            if (first) {
                jet::Statement info = m_c.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
                while (info.step())
                    t.columns << info.columnText(1).toLower();
            }
        }
        return all;
    }
    // The rows of a select as text lines "a|b|c".
    QStringList select(const QString &sql)
    {
        QStringList lines;
        jet::Statement st = m_c.prepare(sql);
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.columnIsNull(i) ? QStringLiteral("<null>") : st.columnText(i));
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    QString value(const QString &sql)
    {
        const QStringList lines = select(sql);
        return lines.isEmpty() ? QStringLiteral("<none>") : lines.first();
    }

private:
    QString m_copy;
    bool m_ok = false;
    jet::Connection m_c;
};

// --- Old books -------------------------------------------------------------------------------------

int versionNumber(const QString &version) { return qRound(version.toDouble() * 10000); }

// The sections of steps-back.sql, from 5.13 downwards: (version whose step it takes back, SQL).
std::vector<std::pair<QString, QString>> stepsBack()
{
    std::vector<std::pair<QString, QString>> sections;
    const QString script = QString::fromUtf8(testenv::readAll(QStringLiteral(LARKSPEND_TEST_DATA "/fixtures/steps-back.sql")));
    static const QRegularExpression marker(QStringLiteral("^-- step (\\S+)\\s*$"));
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = marker.match(line);
        if (m.hasMatch())
            sections.emplace_back(m.captured(1), QString());
        else if (!sections.empty())
            sections.back().second += line + QLatin1Char('\n');
    }
    return sections;
}

// A few rows of each kind, in the columns that every book from 4.02 on has. Blanks at the edges of
// some names (replaced below 4.06), a fund whose object name is its short name only (named anew in
// 4.9), a goods item without its initial value (4.5), a deposit without its reminder flag (4.06),
// statement lines of a transaction and a plan, one orphan line of each, and two accounts in two
// account groups each (12 and 112: numbers that share digits).
const char *const OldRows = R"SQL(
INSERT INTO TBStdAcct (ID, Name, AcctType, cacct, CurrType, Description, Owner, Finished) VALUES
    (1, '  现金 钱包 ', 1, 0, 1, '', 7, 0),
    (2, '工资卡', 2, 0, 1, '代发工资', 7, 0),
    (3, '股票账户', 8, 2, 1, '', 0, 0),
    (4, '基金账户', 10, 2, 1, '', 0, 0),
    (5, '一年定期', 5, 0, 1, '', 0, 0),
    (6, '家电', 11, 0, 1, '', 0, -1);
INSERT INTO TBAcctDetail (AcctID, GroupID, InstitutionID, AcctNo, CardNo, ClientNo, Rate, Contact, Tele, BankID, IsOnline)
    VALUES (2, 0, 1, '6222001', '6222 0001', 'C01', 0, '王经理', '95588', 4, 0);
INSERT INTO TBDepositAcct (AcctID, type, term, InitSum, TaxDeduct, EndAmount, BeginDate, EndDate, Yrate, InformDate)
    VALUES (5, 1, 12, 10000, 0, 10225, 45000, 45365, 0.0225, 3);
INSERT INTO TBSecurityAcct (AcctID, code1, code2, SecuAcctType) VALUES (3, ' A123 ', 'B456', 0);
INSERT INTO TBAssetAcct (AcctID, AssetName, AssetValue, AssetCalueCurrency, AssetType, DebtAcctID)
    VALUES (6, '电器 ', 5000, 1, 1, 0);
INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '日常 '), (2, '投资');
INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (12, 1), (112, 2), (12, 2), (2, 1), (112, 1);
INSERT INTO TBPerson (ID, Name, Type, Address, Connect, Birth, Sex) VALUES
    (7, ' 张三', 0, '北京', '13800000000', 30000, 1),
    (8, '李四', 1, '', '', NULL, 0),
    (9, '某证券', 2, '', '95521', NULL, 0);
INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES
    (11, 3, '浦发银行'), (12, 4, '甲基金'), (13, 2, '电视机');
INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType) VALUES (11, '浦发银行', '600000', 2);
INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType)
    VALUES (12, '甲基金全称', '甲基金', 0.015, 0.005, '000001', 1);
INSERT INTO TBPracObj (TransObjID, PracName, Type, Description, value, MessureObjID) VALUES (13, '电视机', 1, '客厅', 3999.5, 1);
INSERT INTO TBTransaction (ID, TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, Price,
                           PersonID, Description, FIID, Commission, TotalFee, ItemID) VALUES
    (1, 1, 45001, 101, 2, 0, 1, 0, 8000, 0, 0, 7, '五月工资', 'F01', 0, 0, 0),
    (2, 11, 45002, 0, 3, 0, 11, 0, 1000, 0, 0, 0, '转入浦发', '', 0, 0, 0),
    (3, 2, 45003, 111, 1, 0, 1, 0, -88, 0, 0, 0, '一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十', '', 0, 0, 0);
INSERT INTO TBStatement (ID, TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) VALUES
    (1, 1, 2, 101, 1, 8000, 0, 0, 45001),
    (2, 1, -1, 101, 1, -8000, 0, 0, 45001),
    (3, 2, 3, 0, 11, 1000, 9800, 0, 45002),
    (4, 3, 1, 111, 1, -88, 0, 0, 45003),
    (5, 3, -1, 111, 1, 88, 0, 0, 45003),
    (6, 999, 1, 111, 1, -1, 0, 0, 45003);
INSERT INTO TBPlanTransaction (ID, TransType, TDate, CategoryID, Price, PersonID, Description, FIID, Commission, TotalFee, ItemID)
    VALUES (1, 2, 45100, 117, 0, 0, '房租', '', 0, 0, 0);
INSERT INTO TBPlanStatement (ID, TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) VALUES
    (1, 1, 1, 117, 1, -2000, 0, 0, 45100),
    (2, 1, -1, 117, 1, 2000, 0, 0, 45100),
    (3, 77, 1, 117, 1, -5, 0, 0, 45100);
INSERT INTO TBOldTransaction (ID, TransType, TDate, CategoryID, AcctNo1, Sum1, Description) VALUES (1, 2, 40000, 112, 1, -10, '旧账');
INSERT INTO TBOldStatement (ID, TransID, AcctID, CategoryID, TransObjectID, Amount, TransDate) VALUES (1, 1, 1, 112, 1, -10, 40000);
INSERT INTO TBBudget (ID, Name, Description, CurrTypeID, BeginDate, EndDate, BudgetWay) VALUES (1, ' 家庭预算', '', 1, 44927, 45291, 1);
INSERT INTO TBBudgetItem (BudgetID, categoryID, Sum1, Sum12) VALUES (1, 110, 1500, 1800);
INSERT INTO TBRemindSetting (RemindType, ObjectID, MinValue, MaxValue) VALUES (1, 2, 100, 0);
INSERT INTO TBSchedule (AcctID, Describe, Begindate, Cyc, Frequency, Type, PlanTransId, AutoExecute) VALUES (1, '交房租', 45100, 1, 1, 3, 1, 0);
INSERT INTO TBDiary (Content, TheDate) VALUES ('记账第一天', 45001);
INSERT INTO TbHistory (ClassName, InnerNumber) VALUES ('TCashRegisterFm', 1);
)SQL";

// The tables whose rows the steps set (compared with the template) or rewrite (checked on their own).
const QStringList LookupTables = {QStringLiteral("tbsystem"), QStringLiteral("tbtranstype"), QStringLiteral("tbaccttype"),
                                  QStringLiteral("tbcategory"), QStringLiteral("tbacctrelation")};

class BookUpgradeTest : public BookFixture
{
public:
    // A book of Version in the books folder: the template with every step above Version taken back,
    // Version as its version text, and (WithRows) the rows of OldRows.
    QString oldBook(const QString &version, bool withRows = true, const QString &name = QStringLiteral("Old.ls4"))
    {
        const QString path = newBook(name);
        if (path.isEmpty())
            return QString();
        jet::Connection c;
        c.open(path);
        for (const auto &[step, sql] : stepsBack())
            if (versionNumber(step) > versionNumber(version))
                c.executeNative(sql);
        c.executeNative(QStringLiteral("UPDATE TBSystem SET NameValue='', SysValue='%1' WHERE ID=0").arg(version));
        if (withRows)
            c.executeNative(QString::fromUtf8(OldRows));
        return path;
    }
    QString templateFile() const { return testenv::dataDir() + QStringLiteral("/blank4"); }
    QString upgradeFolder() const { return settings->BackupPath() + QStringLiteral("/Upgrade"); }
    QStringList upgradeBackups() const
    {
        return QDir(upgradeFolder()).entryList({QStringLiteral("*.ls4k")}, QDir::Files, QDir::Name);
    }
    QString todaysBackup(const QString &title, int n = 1) const
    {
        const QString stem = title + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        return n == 1 ? stem + QStringLiteral(".ls4k") : stem + QStringLiteral("(%1).ls4k").arg(n);
    }
    // Opens and closes the book the way the controller does; the result of the open.
    int openAndClose(const QString &file)
    {
        const int result = checkAndOpen(file);
        book->CloseBook();
        return result;
    }
};

// The upgraded book against the book it came from and the template.
void expectSameSchemaAsTemplate(BookReader &upgraded, BookReader &fresh, bool marker = true)
{
    BookSchema got = upgraded.schema();
    // The marker of a book from before 4.06, which the controller rebuilds.
    EXPECT_EQ(got.erase(QStringLiteral("tbbeta")), marker ? 1u : 0u);
    const BookSchema want = fresh.schema();
    for (const auto &[table, columns] : want) {
        ASSERT_TRUE(got.count(table)) << table.toStdString();
        for (const auto &[column, info] : columns) {
            ASSERT_TRUE(got[table].count(column)) << (table + QLatin1Char('.') + column).toStdString();
            const ColumnInfo &have = got[table][column];
            EXPECT_EQ(have.type, info.type) << (table + QLatin1Char('.') + column).toStdString();
            EXPECT_EQ(have.dflt, info.dflt) << (table + QLatin1Char('.') + column).toStdString();
            EXPECT_EQ(have.pk, info.pk) << (table + QLatin1Char('.') + column).toStdString();
            EXPECT_EQ(have.collation, info.collation) << (table + QLatin1Char('.') + column).toStdString();
        }
        EXPECT_EQ(got[table].size(), columns.size()) << table.toStdString();
    }
    EXPECT_EQ(got.size(), want.size());
    // The lookups of the registers, balances and reports are as quick as in a new book.
    EXPECT_EQ(upgraded.indexesAndTriggers().join(QLatin1Char('\n')).toStdString(),
              fresh.indexesAndTriggers().join(QLatin1Char('\n')).toStdString());
}

void expectSameLookupRows(BookReader &upgraded, BookReader &fresh)
{
    for (const char *sql : {"SELECT * FROM TBAcctType ORDER BY ID", "SELECT * FROM TBTransType ORDER BY ID",
                            "SELECT ID, ID1, CName, CType, Freq, mandatory, Description, HideFlag FROM TBCategory ORDER BY ID",
                            "SELECT SysValue FROM TBSystem WHERE ID=0"})
        EXPECT_EQ(upgraded.select(QString::fromUtf8(sql)), fresh.select(QString::fromUtf8(sql))) << sql;
}

// --- The whole chain --------------------------------------------------------------------------------

TEST_F(BookUpgradeTest, BooksOfEveryVersionOpenAtTheSchemaAndLookupRowsOfANewBook)
{
    // 4.02 runs every sub-step of the first step; the others start part-way up the chain.
    for (const char *version : {"4.02", "4.03", "4.04", "4.06", "4.1", "4.2", "4.3", "4.4", "4.5", "4.6", "4.7", "4.8",
                                "4.9", "5.0", "5.01", "5.11", "5.12"}) {
        SCOPED_TRACE(version);
        const QString file = oldBook(QString::fromLatin1(version), false, QStringLiteral("V%1.ls4").arg(QString::fromLatin1(version)));
        ASSERT_FALSE(file.isEmpty());
        ASSERT_EQ(checkAndOpen(file), 0);
        EXPECT_EQ(book->GetVersion(), QStringLiteral("5.13"));
        book->CloseBook();

        BookReader upgraded(file, scratch);
        BookReader fresh(templateFile(), scratch);
        ASSERT_TRUE(upgraded.ok() && fresh.ok());
        expectSameSchemaAsTemplate(upgraded, fresh, versionNumber(QString::fromLatin1(version)) < 40600);
        expectSameLookupRows(upgraded, fresh);
        // The version before the last step stays in NameValue once it holds a 4.x text.
        const QString prior = upgraded.value(QStringLiteral("SELECT NameValue FROM TBSystem WHERE ID=0"));
        if (QString::fromLatin1(version).startsWith(QLatin1String("4.")))
            EXPECT_EQ(prior, QString::fromLatin1(version));
        else
            EXPECT_EQ(prior, QStringLiteral("5.12"));
    }
    EXPECT_EQ(logText().count(QStringLiteral("EOleException")), 0) << logText().toStdString();
}

TEST_F(BookUpgradeTest, A403BookKeepsEveryRowAndGetsEveryColumnTheStepsAdd)
{
    const QString file = oldBook(QStringLiteral("4.03"));
    ASSERT_FALSE(file.isEmpty());
    BookReader before(file, scratch);
    const BookRows old = before.rows();
    const BookSchema oldSchema = before.schema();

    ASSERT_EQ(checkAndOpen(file), 0);
    EXPECT_EQ(book->GetVersion(), QStringLiteral("5.13"));
    book->CloseBook();
    BookReader after(file, scratch);
    const BookRows now = after.rows();
    const BookSchema newSchema = after.schema();
    BookReader fresh(templateFile(), scratch);
    expectSameSchemaAsTemplate(after, fresh);
    expectSameLookupRows(after, fresh);

    // Every row and every value that was there, except what the steps set on purpose.
    const std::map<std::pair<QString, QString>, std::map<qint64, QString>> changed = {
        {{QStringLiteral("tbstdacct"), QStringLiteral("name")}, {{1, QStringLiteral("__现金 钱包_")}}},
        {{QStringLiteral("tbperson"), QStringLiteral("name")}, {{7, QStringLiteral("_张三")}}},
        {{QStringLiteral("tbsecurityacct"), QStringLiteral("code1")}, {{1, QStringLiteral("_A123_")}}},
        {{QStringLiteral("tbassetacct"), QStringLiteral("assetname")}, {{1, QStringLiteral("电器_")}}},
        {{QStringLiteral("tbacctgroup"), QStringLiteral("name")}, {{1, QStringLiteral("日常_")}}},
        {{QStringLiteral("tbbudget"), QStringLiteral("name")}, {{1, QStringLiteral("_家庭预算")}}},
        {{QStringLiteral("tbstdtransobject"), QStringLiteral("objname")}, {{12, QStringLiteral("000001\x04甲基金")}}},
    };
    const std::map<QString, std::set<qint64>> removed = {{QStringLiteral("tbstatement"), {6}},
                                                          {QStringLiteral("tbplanstatement"), {3}}};
    for (const auto &[table, rows] : old) {
        if (LookupTables.contains(table) || table.startsWith(QStringLiteral("tbbalance"))) // lookups; the open's checkpoint
            continue;
        ASSERT_TRUE(now.count(table)) << table.toStdString();
        const TableRows &t = now.at(table);
        const auto gone = removed.count(table) ? removed.at(table) : std::set<qint64>();
        EXPECT_EQ(t.rows.size() + gone.size(), rows.rows.size()) << table.toStdString();
        for (const auto &[rowid, cells] : rows.rows) {
            if (gone.count(rowid)) {
                EXPECT_FALSE(t.rows.count(rowid)) << table.toStdString() << " " << rowid;
                continue;
            }
            for (qsizetype c = 0; c < rows.columns.size(); ++c) {
                const QString &column = rows.columns.at(c);
                QString want = cells.at(c);
                const auto ch = changed.find({table, column});
                if (ch != changed.end() && ch->second.count(rowid))
                    want = ch->second.at(rowid);
                EXPECT_EQ(t.cell(rowid, column), want) << (table + QLatin1Char('.') + column).toStdString() << " " << rowid;
            }
        }
    }

    // Each column that the steps added, on every row, and nothing else added.
    using Rule = std::function<QString(const TableRows &, qint64)>;
    auto constant = [](const char *v) -> Rule { return [v](const TableRows &, qint64) { return QString::fromUtf8(v); }; };
    const std::map<std::pair<QString, QString>, Rule> added = {
        {{QStringLiteral("tbstdacct"), QStringLiteral("hideflag")}, constant("0")},
        {{QStringLiteral("tbstdacct"), QStringLiteral("writeoff")}, constant("0")},
        {{QStringLiteral("tbacctdetail"), QStringLiteral("password")}, constant("<null>")},
        {{QStringLiteral("tbacctdetail"), QStringLiteral("note")}, constant("<null>")},
        {{QStringLiteral("tbperson"), QStringLiteral("icon")},
         [](const TableRows &t, qint64 r) { return t.cell(r, QStringLiteral("type")) == QLatin1String("2") ? QStringLiteral("0") : QStringLiteral("-1"); }},
        {{QStringLiteral("tbdepositacct"), QStringLiteral("remindflag")}, constant("1")},
        {{QStringLiteral("tbtransaction"), QStringLiteral("updatetime")},
         [](const TableRows &t, qint64 r) { return t.cell(r, QStringLiteral("tdate")); }},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("acctno1")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("sum1")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("assetid1")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("acctno2")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("sum2")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("assetid2")}, constant("0")},
        {{QStringLiteral("tbplantransaction"), QStringLiteral("updatetime")}, constant("<null>")},
        {{QStringLiteral("tbsecurities"), QStringLiteral("currtype")}, constant("0")},
        {{QStringLiteral("tbstatement"), QStringLiteral("description")},
         [&old](const TableRows &t, qint64 r) {
             const QString trans = t.cell(r, QStringLiteral("transid"));
             const TableRows &h = old.at(QStringLiteral("tbtransaction"));
             return h.cell(trans.toLongLong(), QStringLiteral("description"));
         }},
        {{QStringLiteral("tbplanstatement"), QStringLiteral("description")}, constant("房租")},
        {{QStringLiteral("tbpracobj"), QStringLiteral("initvalue")},
         [](const TableRows &t, qint64 r) { return t.cell(r, QStringLiteral("value")); }},
        {{QStringLiteral("tbsecurities"), QStringLiteral("isoptional")}, constant("0")},
        {{QStringLiteral("tbopenfund"), QStringLiteral("isoptional")}, constant("0")},
    };
    const QStringList feeColumns = {QStringLiteral("commission2"), QStringLiteral("transbid"), QStringLiteral("chargemode"),
                                    QStringLiteral("fiscalfee"),   QStringLiteral("transfee"), QStringLiteral("tackfee")};
    for (const auto &[table, columns] : newSchema) {
        if (!oldSchema.count(table)) {
            // A table that the steps made starts empty.
            EXPECT_TRUE(now.at(table).rows.empty()) << table.toStdString();
            continue;
        }
        for (const auto &[column, info] : columns) {
            if (oldSchema.at(table).count(column))
                continue;
            Rule rule;
            if ((table == QLatin1String("tbtransaction") || table == QLatin1String("tbplantransaction")) && feeColumns.contains(column))
                rule = constant("0");
            else if (added.count({table, column}))
                rule = added.at({table, column});
            ASSERT_TRUE(rule) << "no expectation for the added column " << (table + QLatin1Char('.') + column).toStdString();
            const TableRows &t = now.at(table);
            for (const auto &[rowid, cells] : t.rows)
                EXPECT_EQ(t.cell(rowid, column), rule(t, rowid)) << (table + QLatin1Char('.') + column).toStdString() << " " << rowid;
        }
    }

    // The account in two groups keeps the group of its first row, also where numbers share digits.
    EXPECT_EQ(after.select(QStringLiteral("SELECT AcctID, GroupID FROM TBAcctRelation ORDER BY AcctID")),
              QStringList({QStringLiteral("2|1"), QStringLiteral("12|1"), QStringLiteral("112|2")}));
    EXPECT_EQ(after.value(QStringLiteral("SELECT NameValue FROM TBSystem WHERE ID=0")), QStringLiteral("4.03"));

    // The upgrade backup holds the book as it was.
    ASSERT_EQ(upgradeBackups(), QStringList({todaysBackup(QStringLiteral("Old"))}));
    BookReader backup(upgradeFolder() + QLatin1Char('/') + todaysBackup(QStringLiteral("Old")), scratch);
    EXPECT_EQ(backup.schema(), oldSchema);
    EXPECT_EQ(backup.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QStringLiteral("4.03"));
    EXPECT_EQ(backup.value(QStringLiteral("SELECT count(*) FROM TBStatement")), QStringLiteral("6"));

    EXPECT_EQ(logText().count(QStringLiteral("EOleException")), 0) << logText().toStdString();
}

TEST_F(BookUpgradeTest, A513BookIsNotTouchedByTheSteps)
{
    const QString file = oldBook(QStringLiteral("5.13"));
    ASSERT_FALSE(file.isEmpty());
    BookReader before(file, scratch);
    const QStringList schemaBefore = before.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    // The two accounts of OldRows in two groups each are repaired at every open; this book has none.
    editBook(file, QStringLiteral("DELETE FROM TBAcctRelation WHERE AcctID IN (12, 112)"));
    const QString rows = dumpDatabase(file, scratch);

    ASSERT_EQ(openAndClose(file), 0);
    EXPECT_EQ(book->GetVersion(), QStringLiteral("5.13"));
    EXPECT_EQ(dumpDatabase(file, scratch), rows);
    BookReader after(file, scratch);
    EXPECT_EQ(after.select(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")), schemaBefore);
    EXPECT_TRUE(upgradeBackups().isEmpty());
}

// A book made before the registers, the statistics and the latest deals had their own indexes gets
// them at its next open, with its rows and version as they were; the plans of the cash list and the
// statistics then read through them.
TEST_F(BookUpgradeTest, ABookWithoutTheReadingIndexesGetsThemAtOpen)
{
    const QString file = oldBook(QStringLiteral("5.13"));
    ASSERT_FALSE(file.isEmpty());
    editBook(file, QStringLiteral("DROP INDEX TBTransaction_Acct1Date; DROP INDEX TBTransaction_Acct2Date; "
                                  "DROP INDEX TBStatement_TransDate; DROP INDEX TBStatement_AcctDate; "
                                  "DROP INDEX IF EXISTS TBTransaction_Acct2Other; DROP INDEX IF EXISTS TBTransaction_AssetDeal;"));
    editBook(file, QStringLiteral("DELETE FROM TBAcctRelation WHERE AcctID IN (12, 112)")); // nothing else to repair
    const QString rows = dumpDatabase(file, scratch);
    ASSERT_EQ(openAndClose(file), 0);
    EXPECT_EQ(dumpDatabase(file, scratch), rows);
    EXPECT_TRUE(upgradeBackups().isEmpty()); // no step of the chain ran
    BookReader after(file, scratch);
    BookReader fresh(templateFile(), scratch);
    EXPECT_EQ(after.indexesAndTriggers().join(QLatin1Char('\n')).toStdString(),
              fresh.indexesAndTriggers().join(QLatin1Char('\n')).toStdString());
}

// A book made before the checkpoint of the lines' sums gets its tables and triggers at its next open,
// as a new book has them, and the open makes a valid checkpoint; the next open reads it and writes
// nothing to it.
TEST_F(BookUpgradeTest, ABookWithoutTheCheckpointGetsItsTablesAtOpenAndACheckpoint)
{
    const QString file = oldBook(QStringLiteral("5.13"));
    ASSERT_FALSE(file.isEmpty());
    editBook(file, QStringLiteral("DROP TABLE TBBalanceMark; DROP TABLE TBBalanceSums; DROP TRIGGER TBBalanceMark_LineInsert; "
                                  "DROP TRIGGER TBBalanceMark_LineUpdate; DROP TRIGGER TBBalanceMark_LineDelete; "
                                  "DROP TRIGGER TBBalanceMark_TransInsert; DROP TRIGGER TBBalanceMark_TransUpdate; "
                                  "DROP TRIGGER TBBalanceMark_TransDelete;"));
    const QString mark = QStringLiteral("SELECT Gen, MadeGen, LastLineID, LastDay FROM TBBalanceMark");
    ASSERT_EQ(openAndClose(file), 0);
    QString made;
    {
        BookReader after(file, scratch);
        BookReader fresh(templateFile(), scratch);
        EXPECT_EQ(after.indexesAndTriggers(), fresh.indexesAndTriggers());
        EXPECT_EQ(after.schema(), fresh.schema());
        EXPECT_EQ(after.value(QStringLiteral("SELECT MadeGen=Gen AND LastLineID=(SELECT max(ID) FROM TBStatement) FROM TBBalanceMark")),
                  QStringLiteral("1"));
        EXPECT_NE(after.value(QStringLiteral("SELECT count(*) FROM TBBalanceSums")), QStringLiteral("0"));
        made = after.select(mark).join(QLatin1Char('\n'));
    }
    ASSERT_EQ(openAndClose(file), 0);
    BookReader again(file, scratch);
    EXPECT_EQ(again.select(mark).join(QLatin1Char('\n')), made);
}

TEST_F(BookUpgradeTest, A50BookRunsTheLastFourStepsAndRecomputesTheStockFeesOnce)
{
    const QString file = oldBook(QStringLiteral("5.0"));
    ASSERT_FALSE(file.isEmpty());
    // A purchase and a sale; the account has a fee schedule of its own (type 1, Shanghai A shares).
    editBook(file, QStringLiteral(
        "INSERT INTO TBTransaction (ID, TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, Price, Description)"
        " VALUES (10, 13, 45010, 20, 3, 2, 11, 1, 1500, -15755, 10.5, '买入'), (11, 14, 45011, 20, 3, 2, 11, 1, -500, 5600, 11.23456, '卖出');"
        "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) VALUES"
        " (10, 3, 20, 11, 1500, 15755, -15755, 45010), (10, 2, 20, 1, -15755, 0, 0, 45010),"
        " (11, 3, 20, 11, -500, 0, 5600, 45011), (11, 2, 20, 1, 5600, 0, 0, 45011), (11, 2, 0, 1, 0, 0, 0, 45011), (11, -1, 0, 1, 0, 0, 0, 45011);"
        "INSERT INTO TBAcctTransFee (AcctID, Type, YJFL, YHSL, ZDYJ, GHF, FJF, JSFL, JSFSX, JYGF) VALUES"
        " (3, 1, 0.0003, 0.001, 5, 1, 5, 0, 0, 0);"));
    int recalcs = 0;
    TBookHooks &hooks = TBook::Hooks();
    hooks.RecalcStockTradeFees = [&](TBook &b) {
        ++recalcs;
        RecalcStockTradeFees(b);
    };
    ASSERT_EQ(openAndClose(file), 0);
    EXPECT_EQ(recalcs, 1);

    BookReader after(file, scratch);
    // Stamp duty on the amount, the transfer fee per 1000 units but at least once, the surcharge.
    EXPECT_EQ(after.select(QStringLiteral("SELECT ID, round(FiscalFee*10000), round(TransFee*10000), round(TackFee*10000) FROM TBTransaction "
                                          "WHERE ID >= 10 ORDER BY ID")),
              QStringList({QStringLiteral("10|157500.0|15000.0|50000.0"), QStringLiteral("11|56173.0|10000.0|50000.0")}));
    EXPECT_EQ(after.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QStringLiteral("5.13"));
    EXPECT_EQ(after.value(QStringLiteral("SELECT NameValue FROM TBSystem WHERE ID=0")), QStringLiteral("5.12"));
    // 5.12 found the 5.01 and 5.11 columns and kinds and added none again.
    EXPECT_EQ(after.value(QStringLiteral("SELECT count(*) FROM TBTransType WHERE ID BETWEEN 60 AND 68")), QStringLiteral("9"));
    EXPECT_EQ(logText().count(QStringLiteral("EOleException")), 0) << logText().toStdString();
}

TEST_F(BookUpgradeTest, APublicFeeScheduleGivesTheStampDutyOnly)
{
    const QString file = oldBook(QStringLiteral("5.11"));
    editBook(file, QStringLiteral(
        "INSERT INTO TBTransaction (ID, TransType, TDate, CategoryID, AcctNo1, AcctNo2, AssetID1, AssetID2, Sum1, Sum2, Price, Description)"
        " VALUES (10, 13, 45010, 20, 3, 2, 11, 1, 1500, -15755, 10.5, '买入');"
        "INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, TransDate) VALUES"
        " (10, 3, 20, 11, 1500, 15755, -15755, 45010), (10, 2, 20, 1, -15755, 0, 0, 45010);"));
    ASSERT_EQ(openAndClose(file), 0);
    BookReader after(file, scratch);
    EXPECT_EQ(after.value(QStringLiteral("SELECT round(FiscalFee*10000), round(TransFee*10000), round(TackFee*10000) FROM TBTransaction WHERE ID=10")),
              QStringLiteral("78750.0|0.0|0.0"));
}

TEST_F(BookUpgradeTest, A501BookWithItsKindsGetsNoSecondCopyOfThem)
{
    for (bool renamed : {false, true}) {
        SCOPED_TRACE(renamed ? "one kind renamed" : "kinds as 5.01 wrote them");
        const QString file = oldBook(QStringLiteral("5.01"), true, renamed ? QStringLiteral("K1.ls4") : QStringLiteral("K0.ls4"));
        ASSERT_FALSE(file.isEmpty());
        // A kind of the same ID under another name is tried, refused by the key and logged; the step
        // goes on.
        if (renamed)
            editBook(file, QStringLiteral("UPDATE TBTransType SET Name='认购' WHERE ID=60"));
        const int errorsBefore = int(logText().count(QStringLiteral("EOleException")));
        ASSERT_EQ(openAndClose(file), 0);
        BookReader after(file, scratch);
        EXPECT_EQ(after.value(QStringLiteral("SELECT count(*) FROM TBTransType WHERE ID BETWEEN 60 AND 68")), QStringLiteral("9"));
        EXPECT_EQ(after.value(QStringLiteral("SELECT Name FROM TBTransType WHERE ID=60")), renamed ? QStringLiteral("认购") : QStringLiteral("基金认购"));
        EXPECT_EQ(logText().count(QStringLiteral("EOleException")) - errorsBefore, renamed ? 1 : 0);
        EXPECT_EQ(after.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QStringLiteral("5.13"));
    }
}

// --- Steps that repair rows ------------------------------------------------------------------------

TEST_F(BookUpgradeTest, A406BookKeepsItsBlanksAndGetsNoMarker)
{
    const QString file = oldBook(QStringLiteral("4.06"));
    ASSERT_EQ(openAndClose(file), 0);
    BookReader after(file, scratch);
    EXPECT_EQ(after.value(QStringLiteral("SELECT Name FROM TBStdAcct WHERE ID=1")), QStringLiteral("  现金 钱包 "));
    EXPECT_EQ(after.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='TBBeta'")), QStringLiteral("0"));
    EXPECT_TRUE(upgradeBackups().size() == 1);
}

TEST_F(BookUpgradeTest, PresetFrequenciesOfA404BookAreSpreadInStepsOfTen)
{
    struct Case
    {
        const char *name;
        QList<int> firstThree; // Freq of the first three categories in list order
        bool renumbered;
    };
    const Case cases[] = {
        {"preset", {1000, 998, 996}, true},
        {"changed by the user", {1000, 998, 997}, false},
        {"another first", {999, 998, 996}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = oldBook(QStringLiteral("4.04"), false, QStringLiteral("F%1.ls4").arg(&c - cases));
        // The list order: 110 食品酒水 (Freq 100) first with its children 111, 112, 113, then 114 ...
        editBook(file, QStringLiteral("UPDATE TBCategory SET Freq=%1 WHERE ID=110; UPDATE TBCategory SET Freq=%2 WHERE ID=111;"
                                      "UPDATE TBCategory SET Freq=%3 WHERE ID=112;")
                           .arg(c.firstThree.at(0))
                           .arg(c.firstThree.at(1))
                           .arg(c.firstThree.at(2)));
        BookReader before(file, scratch);
        // The rows of the list (6 and 7 join it only with 4.1, after the renumbering).
        const QString listed = QStringLiteral("CName<>'' AND CType IN (1, 2) AND ID NOT IN (6, 7)");
        const int n = before.value(QStringLiteral("SELECT count(*) FROM TBCategory WHERE ") + listed).toInt();
        ASSERT_EQ(openAndClose(file), 0);
        BookReader after(file, scratch);
        if (c.renumbered) {
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=110")), QString::number(n * 10));
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=111")), QString::number(n * 10 - 10));
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=113")), QString::number(n * 10 - 30));
            // The next parent (居家物业, 90) follows the children of the first.
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=114")), QString::number(n * 10 - 40));
            EXPECT_EQ(after.value(QStringLiteral("SELECT min(Freq) FROM TBCategory WHERE ") + listed), QStringLiteral("10"));
            EXPECT_EQ(after.value(QStringLiteral("SELECT count(DISTINCT Freq) FROM TBCategory WHERE ") + listed), QString::number(n));
        } else {
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=110")), QString::number(c.firstThree.at(0)));
            EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=114")), QStringLiteral("90"));
        }
    }
}

TEST_F(BookUpgradeTest, LongDescriptionsOfA45BookAreCopiedToTheirLinesAgain)
{
    const QString file = oldBook(QStringLiteral("4.5"));
    // Lines written by 4.4 into a column of 50 characters.
    editBook(file, QStringLiteral("UPDATE TBStatement SET Description=substr((SELECT Description FROM TBTransaction WHERE ID=3), 1, 50) WHERE TransID=3;"
                                  "UPDATE TBStatement SET Description='短' WHERE TransID=1;"));
    ASSERT_EQ(openAndClose(file), 0);
    BookReader after(file, scratch);
    EXPECT_EQ(after.select(QStringLiteral("SELECT DISTINCT length(Description) FROM TBStatement WHERE TransID=3")), QStringList({QStringLiteral("60")}));
    // Only descriptions longer than 50 are copied.
    EXPECT_EQ(after.value(QStringLiteral("SELECT DISTINCT Description FROM TBStatement WHERE TransID=1")), QStringLiteral("短"));
}

TEST_F(BookUpgradeTest, EqualFrequenciesOfChildrenAreSpreadAboveTheHighest)
{
    const QString file = oldBook(QStringLiteral("5.12"), false);
    // Children of 110: 111 (3), 112 (2), 113 (1); two more share 3 and one more shares 2.
    editBook(file, QStringLiteral("INSERT INTO TBCategory (ID, ID1, CName, CType, Freq) VALUES (150, 110, '夜宵', 2, 3), (151, 110, '饮料', 2, 3),"
                                  " (152, 110, '外卖', 2, 2), (153, 114, '家政', 2, 9)"));
    ASSERT_EQ(openAndClose(file), 0);
    BookReader after(file, scratch);
    // Listed by frequency, the first of the parent's shared ones (a 2) keeps it; every other one
    // climbs above the highest, one at a time.
    EXPECT_EQ(after.select(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID IN (112, 152) ORDER BY Freq")),
              QStringList({QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(after.select(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID IN (111, 150, 151) ORDER BY Freq")),
              QStringList({QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")}));
    EXPECT_EQ(after.value(QStringLiteral("SELECT count(*) - count(DISTINCT Freq) FROM TBCategory WHERE ID1=110")), QStringLiteral("0"));
    EXPECT_EQ(after.value(QStringLiteral("SELECT Freq FROM TBCategory WHERE ID=153")), QStringLiteral("9"));
}

TEST_F(BookUpgradeTest, ReplaceEdgeBlanksTurnsOnlyTheBlanksAtTheEdgesIntoUnderscores)
{
    const std::pair<const char *, const char *> cases[] = {
        {"  a b ", "__a b_"}, {"abc", "abc"}, {" ", "_"}, {"   ", "___"}, {"a  b", "a  b"}, {" 甲 乙", "_甲 乙"}};
    for (const auto &[in, out] : cases) {
        QString text = QString::fromUtf8(in);
        EXPECT_TRUE(TBookUpgrade::ReplaceEdgeBlanks(text)) << in;
        EXPECT_EQ(text, QString::fromUtf8(out)) << in;
    }
    QString empty;
    EXPECT_FALSE(TBookUpgrade::ReplaceEdgeBlanks(empty));
    EXPECT_TRUE(empty.isEmpty());
}

TEST_F(BookUpgradeTest, BookVersionNumbersAndTheirRanges)
{
    EXPECT_EQ(BookVersionNumber(QStringLiteral("4.03")), 40300);
    EXPECT_EQ(BookVersionNumber(QStringLiteral("4.1")), 41000);
    EXPECT_EQ(BookVersionNumber(QStringLiteral(" 5.01 ")), 50100);
    EXPECT_EQ(BookVersionNumber(QStringLiteral("5.13")), 51300);
    EXPECT_THROW(BookVersionNumber(QStringLiteral("5.x")), ELsError);
    EXPECT_THROW(BookVersionNumber(QString()), ELsError);

    // A version that is no number ends the open before anything is written.
    const QString file = oldBook(QStringLiteral("4.9"), false);
    editBook(file, QStringLiteral("UPDATE TBSystem SET SysValue='4.9a' WHERE ID=0"));
    const QString before = dumpDatabase(file, scratch);
    EXPECT_NE(openAndClose(file), 0);
    EXPECT_EQ(dumpDatabase(file, scratch), before);
}

// --- Account groups ---------------------------------------------------------------------------------

TEST_F(BookUpgradeTest, AccountGroupsAreMergedAtEveryOpenAndKeptWhenTheRewriteFails)
{
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "rewrite refused" : "rewrite stored");
        const QString file = oldBook(QStringLiteral("5.13"), true, failing ? QStringLiteral("G1.ls4") : QStringLiteral("G0.ls4"));
        if (failing)
            editBook(file, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON TBAcctRelation BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        ASSERT_EQ(openAndClose(file), 0);
        BookReader after(file, scratch);
        const QStringList rows = after.select(QStringLiteral("SELECT AcctID, GroupID FROM TBAcctRelation ORDER BY rowid"));
        if (failing)
            EXPECT_EQ(rows, QStringList({QStringLiteral("12|1"), QStringLiteral("112|2"), QStringLiteral("12|2"), QStringLiteral("2|1"),
                                         QStringLiteral("112|1")}));
        else
            EXPECT_EQ(rows, QStringList({QStringLiteral("2|1"), QStringLiteral("12|1"), QStringLiteral("112|2")}));
    }
}

// An online account whose online bank an earlier build's register stored in InstitutionID, with no
// online bank in BankID, downloads from that bank again: the next open moves the value to BankID. An
// account whose BankID names an online bank, an offline account and an institution that is no online
// bank keep what they hold.
TEST_F(BookUpgradeTest, AnOnlineBankTheRegisterStoredAsTheInstitutionMovesToBankIDAtOpen)
{
    struct Case
    {
        const char *name;
        bool online;
        int institution, bank;         // as stored
        int wantInstitution, wantBank; // after the next open
    };
    const Case cases[] = {
        {"招行活期", true, 2, 0, 0, 2},   // the earlier register's write
        {"工行活期", true, 4, 9, 0, 4},   // a BankID no plug-in of the program carries
        {"建行活期", true, 1, 7, 0, 1},
        {"招行卡", true, 1, 2, 1, 2},     // BankID names the online bank already
        {"柜台存折", false, 2, 0, 2, 0},  // offline: InstitutionID is its bank
        {"农行活期", true, 5, 0, 5, 0},   // an institution that is no online bank
    };
    const QString file = newBook(QStringLiteral("Online.ls4"));
    ASSERT_EQ(checkAndOpen(file), 0);
    std::vector<int> ids;
    for (const Case &c : cases) {
        // Written through the account's own save, with the values the earlier register stored: it put
        // the online bank picked in its "联网机构" row into InstitutionID and saved the account.
        TCurrentAcct acct;
        acct.Name = QString::fromUtf8(c.name);
        acct.CurrType = 1;
        acct.Detail->SetIsOnline(c.online);
        acct.Detail->InstitutionID = c.institution;
        acct.Detail->BankID = c.bank;
        acct.Detail->SetAcctNo(QStringLiteral("招行一卡通 6225880000001111-00001(人民币)"));
        ASSERT_TRUE(acct.Save()) << c.name;
        ids.push_back(acct.ID);
    }
    book->CloseBook();

    ASSERT_EQ(checkAndOpen(file), 0);
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(ids[i]);
        ASSERT_NE(acct, nullptr);
        EXPECT_EQ(acct->Detail->BankID, cases[i].wantBank);
        EXPECT_EQ(acct->Detail->InstitutionID, cases[i].wantInstitution);
        EXPECT_EQ(acct->Detail->GetIsOnline(), cases[i].online);
        EXPECT_EQ(acct->Detail->AcctNo, QStringLiteral("招行一卡通 6225880000001111-00001(人民币)"));
    }
    book->CloseBook();
    EXPECT_FALSE(logText().contains(QStringLiteral("TBAcctDetail"))) << logText().toStdString();

    // A book that holds no such account is not written at open.
    const QString rows = dumpDatabase(file, scratch);
    ASSERT_EQ(openAndClose(file), 0);
    EXPECT_EQ(dumpDatabase(file, scratch), rows);
}

// --- Failures ----------------------------------------------------------------------------------------

TEST_F(BookUpgradeTest, AStepThatFailsLeavesTheBookOpenableAtTheVersionBeforeIt)
{
    struct Case
    {
        const char *failing;   // the version whose step is made to fail (its version cannot be written)
        const char *remaining; // the version the book is left at
        std::function<void(BookReader &)> check;
    };
    const Case cases[] = {
        {"4.06", "4.04",
         [](BookReader &b) {
             // 4.04's columns are stored; nothing of 4.06 and the blanks of the names are.
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('TBStdAcct') WHERE name='HideFlag'")), QStringLiteral("1"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('TBStdAcct') WHERE name='WriteOff'")), QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('TBBeta', 'TBDebtRate', 'TBAcctTransFee')")),
                       QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT Name FROM TBStdAcct WHERE ID=1")), QStringLiteral("  现金 钱包 "));
         }},
        {"4.9", "4.8",
         [](BookReader &b) {
             EXPECT_EQ(b.value(QStringLiteral("SELECT ObjName FROM TBStdTransObject WHERE TransObjID=12")), QStringLiteral("甲基金"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM TBAcctType WHERE ID IN (14, 15)")), QStringLiteral("2"));
         }},
        {"5.01", "5.0",
         [](BookReader &b) {
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='TBTransactionB'")), QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('TBTransaction') WHERE name='Commission2'")),
                       QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM TBTransType WHERE ID BETWEEN 60 AND 68")), QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT CName FROM TBCategory WHERE ID=70")), QString());
         }},
        {"5.13", "5.12",
         [](BookReader &b) {
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM pragma_table_info('TBOpenFund') WHERE name='IsOptional'")),
                       QStringLiteral("0"));
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM TBTransType WHERE ID=69")), QStringLiteral("0"));
             // The lines without a transaction went with 5.12.
             EXPECT_EQ(b.value(QStringLiteral("SELECT count(*) FROM TBStatement WHERE TransID=999")), QStringLiteral("0"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        const QString title = QStringLiteral("Fail") + QString::fromLatin1(c.failing).remove(QLatin1Char('.'));
        const QString file = oldBook(QStringLiteral("4.03"), true, title + QStringLiteral(".ls4"));
        editBook(file, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TBSystem WHEN NEW.SysValue='%1' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                           .arg(QString::fromLatin1(c.failing)));
        boxes.clear();
        EXPECT_EQ(checkAndOpen(file), -1);
        EXPECT_FALSE(book->IsOpen());
        ASSERT_FALSE(boxes.empty()); // the open failed and said so

        {
            BookReader b(file, scratch);
            EXPECT_EQ(b.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QString::fromLatin1(c.remaining));
            EXPECT_EQ(b.value(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            c.check(b);
        }
        // Openable at that version: the check passes, and the next open goes on from there.
        QString hash;
        EXPECT_EQ(book->CanOpenBook(file, hash), BookCheck::Accepted);
        editBook(file, QStringLiteral("DROP TRIGGER refuse"));
        ASSERT_EQ(openAndClose(file), 0);
        BookReader done(file, scratch);
        EXPECT_EQ(done.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QStringLiteral("5.13"));
        EXPECT_EQ(done.value(QStringLiteral("SELECT ObjName FROM TBStdTransObject WHERE TransObjID=12")), QStringLiteral("000001\x04甲基金"));
        EXPECT_EQ(done.value(QStringLiteral("SELECT Name FROM TBStdAcct WHERE ID=1")), QStringLiteral("__现金 钱包_"));

        // The first backup holds the book from before the first attempt; the second attempt kept it.
        BookReader first(upgradeFolder() + QLatin1Char('/') + todaysBackup(title), scratch);
        EXPECT_EQ(first.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QStringLiteral("4.03"));
        BookReader second(upgradeFolder() + QLatin1Char('/') + todaysBackup(title, 2), scratch);
        EXPECT_EQ(second.value(QStringLiteral("SELECT SysValue FROM TBSystem WHERE ID=0")), QString::fromLatin1(c.remaining));
    }
}

TEST_F(BookUpgradeTest, NoStepRunsWithoutItsBackup)
{
    const QString file = oldBook(QStringLiteral("4.8"));
    // A file where the upgrade folder should be: neither it nor a backup in it can be made.
    ASSERT_TRUE(QDir().mkpath(settings->BackupPath()));
    testenv::writeAll(upgradeFolder(), "not a folder");
    const QString before = dumpDatabase(file, scratch);
    boxes.clear();
    EXPECT_EQ(checkAndOpen(file), -1);
    ASSERT_EQ(boxes.size(), 1u) << "the open says it once";
    EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("账簿升级前无法备份账簿"))) << boxes.front().text.toStdString();
    EXPECT_EQ(dumpDatabase(file, scratch), before);
}

// A backup the disk refuses, or whose work file another program swapped: the one box says why.
TEST_F(BookUpgradeTest, ARefusedBackupSaysWhyOnceAndNoStepRuns)
{
    const struct
    {
        int error;
        const char *reason;
    } cases[] = {{ENOSPC, "磁盘空间不足"}, {EIO, "磁盘读写错误"}, {ESTALE, "写入的文件被其他程序替换或移走"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const QString file = oldBook(QStringLiteral("4.8"), true, QStringLiteral("Old%1.ls4").arg(c.error));
        const QString before = dumpDatabase(file, scratch);
        boxes.clear();
        jet::heldfile_test::FailNextMark(c.error);
        EXPECT_EQ(checkAndOpen(file), -1);
        jet::heldfile_test::FailNextMark(0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.front().text.contains(QStringLiteral("账簿升级前无法备份账簿"))) << boxes.front().text.toStdString();
        EXPECT_TRUE(boxes.front().text.endsWith(QString::fromUtf8(c.reason))) << boxes.front().text.toStdString();
        EXPECT_EQ(dumpDatabase(file, scratch), before);
    }
}

// --- Names put back into a rebuilt book -------------------------------------------------------------

TEST_F(BookUpgradeTest, CurrencyAndBudgetAreFoundByNamesThatHoldQuotes)
{
    ASSERT_EQ(checkAndOpen(home), 0);
    TLsQuery q;
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (\"预算\")")));
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (\"\"\"年度\"\"预算\")")));
    const int budget = [&] {
        QString v;
        q.GetSQLValue(QStringLiteral("select max(ID) as M from TBBudget"), QStringLiteral("M"), v);
        return v.toInt();
    }();
    ASSERT_GT(budget, 1);
    EXPECT_EQ(BudgetIDByName(QStringLiteral("\"年度\"预算")), budget);
    // Single quotes, brackets and # are plain text inside the name too.
    ASSERT_TRUE(q.ExecSQL(QStringLiteral("insert into TBBudget (Name) values (\"it's [#1]\")")));
    EXPECT_EQ(BudgetIDByName(QStringLiteral("it's [#1]")), budget + 1);
    EXPECT_EQ(CurrencyIDByName(QStringLiteral("美元")), 2);
    // A name that would end the text early finds nothing and changes nothing.
    EXPECT_EQ(CurrencyIDByName(QStringLiteral("x\" or ChineseName=\"美元")), 1);
    EXPECT_EQ(BudgetIDByName(QStringLiteral("没有")), 1);
    EXPECT_EQ(logText().count(QStringLiteral("EOleException")), 0) << logText().toStdString();
}

} // namespace
} // namespace book_upgrade_test
} // namespace booktest
