#pragma once
// What the exchange tests share: a book made from the template with accounts, persons, objects and a
// few transactions of its own, the program's settings on a scratch installation (for the ini keys of
// the dialogs), the message boxes recorded and answered, and the exported file read back.
#include "ExportUt.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "ErrProcess.h"
#include "IniUnt.h"
#include "SettingUT.h"
#include "ThemeUI.h"
#include "tvUtils.h"

#include "TemplateBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

inline void PrintTo(const QString &Text, std::ostream *os) { *os << '"' << Text.toStdString() << '"'; }

namespace exchangetest {

// Accounts of the fixture book.
constexpr int Cash = 1;      // 现金, RMB
constexpr int Bank = 2;      // 工资卡, RMB, bank details, in group 1
constexpr int Stocks = 3;    // 股票账户 (kind 8), capital account Bank
constexpr int Funds = 4;     // 基金账户 (kind 10)
constexpr int Hidden = 5;    // 隐藏账户, hidden
constexpr int Finished = 6;  // 结清账户, finished
constexpr int Closed = 7;    // 注销账户, written off
constexpr int Dollars = 8;   // 美元现金, USD
constexpr int Security = 100; // 600000 浦发银行
constexpr int Fund = 101;     // 华夏成长
constexpr int Person = 10;    // 张三
constexpr int Meals = 111;    // 早午晚餐 (expense), under 110
constexpr int Windfall = 109; // 意外来钱 (income), under 105

struct Box
{
    QString text;
    int flags;
};

class ExchangeTest : public testenv::TemplateBookTest
{
protected:
    void SetUp() override
    {
        TemplateBookTest::SetUp();
        if (HasFatalFailure())
            return;
        install = folder.file(QStringLiteral("install"));
        for (const char *sub : {"install/Program", "install/Data", "out"})
            ASSERT_TRUE(QDir(folder.path()).mkpath(QString::fromLatin1(sub)));
        // The settings' registry hive and user folder belong to this test alone.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            m_savedEnv.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(folder.file(QString::fromLatin1(name))));
        }
        m_savedBox = GetMessageBoxHook();
        SetMessageBoxHook([this](const QString &Text, const QString &, int Flags) {
            boxes.push_back({Text, Flags});
            if (onBox)
                onBox(Text);
            return (Flags & 0x0F) == MB_YESNO ? (answerYes ? IDYES : IDNO) : IDOK;
        });
        settings = std::make_unique<TSettings>(true, install);
        CurrentConnection = &conn;
        boxes.clear();
        fillBook();
        RebuildDicTables();
        m_savedCache = AcctObjBalance;
        AcctObjBalance = nullptr;
        InitAcctObjBalance();
        CreateThemeHolder();
    }
    void TearDown() override
    {
        FreeThemeHolder();
        FreeAcctObjBalance();
        AcctObjBalance = m_savedCache;
        FreeDicTables();
        CurrentConnection = &conn;
        settings.reset();
        CurrentConnection = &conn;
        SetMessageBoxHook(m_savedBox);
        for (const auto &saved : m_savedEnv) {
            if (saved.wasSet)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
        m_savedEnv.clear();
        QCoreApplication::processEvents();
        TemplateBookTest::TearDown();
    }

    void fillBook()
    {
        native(QStringLiteral(
            "INSERT INTO TBStdAcct (ID, Name, AcctType, CurrType, CAcct, Owner, Description, HideFlag, Finished, WriteOff) VALUES "
            "(1, '现金', 1, 1, 0, 0, '', 0, 0, 0), (2, '工资卡', 2, 1, 0, 10, '发工资', 0, 0, 0), "
            "(3, '股票账户', 8, 1, 2, 0, '', 0, 0, 0), (4, '基金账户', 10, 1, 0, 0, '', 0, 0, 0), "
            "(5, '隐藏账户', 1, 1, 0, 0, '', 1, 0, 0), (6, '结清账户', 2, 1, 0, 0, '', 0, -1, 0), "
            "(7, '注销账户', 2, 1, 0, 0, '', 0, 0, 1), (8, '美元现金', 1, 2, 0, 0, '', 0, 0, 0)"));
        native(QStringLiteral("INSERT INTO TBAcctDetail (AcctID, GroupID, InstitutionID, AcctNo, CardNo, ClientNo, Rate, "
                              "Contact, Tele, BankID, IsOnline, Password, Note) VALUES "
                              "(2, 0, 1, '6222001', '955880', 'C01', 0.35, '李四', '95588', 0, 0, '', '备注'), "
                              "(0, 1, 2, 'G01', 'GC01', '', 0, '', '', 0, 0, '', '')"));
        native(QStringLiteral("INSERT INTO TBAcctGroup (ID, Name) VALUES (1, '一卡通')"));
        native(QStringLiteral("INSERT INTO TBAcctRelation (AcctID, GroupID) VALUES (2, 1)"));
        native(QStringLiteral("INSERT INTO TBPerson (ID, Name, Type, Address, Connect, Birth, Sex, Icon) VALUES "
                              "(10, '张三', 0, '北京', '13800000000', 38800, 0, 0)"));
        native(QStringLiteral("INSERT INTO TBStdTransObject (TransObjID, ObjectTypeID, ObjName) VALUES "
                              "(100, 3, '600000' || char(4) || '浦发银行'), (101, 4, '华夏成长')"));
        native(QStringLiteral("INSERT INTO TBSecurities (TransObjID, SecuName, SecuCode, SecuType, CurrType, IsOptional) "
                              "VALUES (100, '浦发银行', '600000', 2, 1, 0)"));
        native(QStringLiteral("INSERT INTO TBOpenFund (TransObjID, FullName, ShortName, SGRate, SHRate, Code, CurrType, "
                              "IsOptional) VALUES (101, '华夏成长混合', '华夏成长', 0.015, 0.005, '000001', 1, 0)"));
    }

    // A header and its lines as the program stores them (day numbers, amounts in currency units).
    int addTrans(int Kind, double Day, int Acct1, int Acct2, const QString &Description = QString(), int Person = 0,
                 int TransBID = 0)
    {
        native(QStringLiteral("INSERT INTO TBTransaction (TransType, TDate, UpdateTime, AcctNo1, AcctNo2, PersonID, "
                              "Description, FIID, TransBID) VALUES (%1, %2, %2, %3, %4, %5, '%6', '', %7)")
                   .arg(Kind)
                   .arg(Day)
                   .arg(Acct1)
                   .arg(Acct2)
                   .arg(Person)
                   .arg(QString(Description).replace(QLatin1Char('\''), QStringLiteral("''")))
                   .arg(TransBID));
        return value(QStringLiteral("select max(ID) as M from TBTransaction"), QStringLiteral("M")).toInt();
    }
    void addLine(int Trans, int Acct, int Category, int Object, double Amount, double Cost = 0, double Day = 45000)
    {
        native(QStringLiteral("INSERT INTO TBStatement (TransID, AcctID, CategoryID, TransObjectID, Amount, Cost, ESum, "
                              "TransDate, Description) VALUES (%1, %2, %3, %4, %5, %6, 0, %7, '')")
                   .arg(Trans)
                   .arg(Acct)
                   .arg(Category)
                   .arg(Object)
                   .arg(QString::number(Amount, 'f', 4))
                   .arg(QString::number(Cost, 'f', 4))
                   .arg(Day));
    }
    // An income or expense as the program stores it: the account's line and its counter-line.
    int addIncExp(int Acct, int Category, double Amount, double Day = 45000, const QString &Description = QString(),
                  int PersonID = 0)
    {
        const int id = addTrans(Amount > 0 ? 1 : 2, Day, Acct, 0, Description, PersonID);
        native(QStringLiteral("UPDATE TBTransaction SET CategoryID=%1, Sum1=%2, AssetID1=1 WHERE ID=%3")
                   .arg(Category)
                   .arg(QString::number(Amount, 'f', 4))
                   .arg(id));
        addLine(id, Acct, Category, 1, Amount, 0, Day);
        addLine(id, -1, Category, 1, -Amount, 0, Day);
        return id;
    }
    // An income of 30 on Day whose account 99 is gone: its line names no account.
    void addIncomeOfALostAccount(double Day)
    {
        const int lost = addIncExp(99, Windfall, 30, Day);
        native(QStringLiteral("UPDATE TBStatement SET AcctID=0 WHERE TransID=%1 AND AcctID=99").arg(lost));
    }
    // Four transfers on Day: between two accounts, from dollars to yuan, into the stock account and
    // to no account at all.
    void addTransfers(double Day)
    {
        for (const auto &[from, to, out, in, fromObj, toObj] :
             std::vector<std::tuple<int, int, double, double, int, int>>{{Cash, Bank, -100, 100, 1, 1},
                                                                        {Dollars, Cash, -10, 71, 2, 1},
                                                                        {Cash, Stocks, -5, 0, 1, 1},
                                                                        {Cash, 0, -7, 7, 1, 1}}) {
            const int id = addTrans(4, Day, from, to, QStringLiteral("转账"), Person);
            native(QStringLiteral("UPDATE TBTransaction SET Sum1=%1, Sum2=%2, AssetID1=%3, AssetID2=%4, FIID='F%5' WHERE ID=%5")
                       .arg(out)
                       .arg(in)
                       .arg(fromObj)
                       .arg(toObj)
                       .arg(id));
            addLine(id, from, 0, fromObj, out, 0, Day);
            addLine(id, to, 0, toObj, in, 0, Day);
        }
    }

    // Exports with Setup applied to a fresh exporter (every kind, all dates unless Setup says else);
    // the file is read back into doc and bytes. The exporter's result.
    int exportWith(const std::function<void(TExport &)> &Setup = {})
    {
        TExport exporter;
        exporter.SelectAllKinds();
        exporter.BeginDate = 0;
        exporter.EndDate = jetdate::encodeDate(2999, 12, 31);
        if (Setup)
            Setup(exporter);
        const int result = exporter.ExportToFile(outFile, nullptr);
        bytes = testenv::readAll(outFile);
        doc.Clear();
        if (result == 0) {
            EXPECT_TRUE(doc.FromBytes(bytes)) << "the written file reads back";
        }
        return result;
    }
    TXmlNode *section(const char *Name) const { return doc.Root() ? doc.Root()->FirstChild(QString::fromLatin1(Name)) : nullptr; }
    // The elements Element of section Section whose attribute Key is Value.
    std::vector<TXmlNode *> find(const char *Section, const char *Element, const char *Key, const QString &Value) const
    {
        std::vector<TXmlNode *> found;
        if (TXmlNode *s = section(Section))
            for (const auto &child : s->Children())
                if (child->Name() == QLatin1String(Element) && child->AttrText(QString::fromLatin1(Key)) == Value)
                    found.push_back(child.get());
        return found;
    }
    int count(const char *Section, const char *Element) const
    {
        int n = 0;
        if (TXmlNode *s = section(Section))
            for (const auto &child : s->Children())
                n += child->Name() == QLatin1String(Element) ? 1 : 0;
        return n;
    }
    QString iniValue(const QString &Section, const QString &Key) const
    {
        return Settings && Settings->IniFile() ? Settings->IniFile()->ReadString(Section, Key, QStringLiteral("<none>"))
                                               : QString();
    }

    QString install;
    QString outFile = folder.file(QStringLiteral("out/export.xml"));
    std::unique_ptr<TSettings> settings;
    std::vector<Box> boxes;
    bool answerYes = true;
    std::function<void(const QString &)> onBox;
    QByteArray bytes;
    TXmlDocument doc;

private:
    MessageBoxHook m_savedBox;
    struct SavedEnv
    {
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<SavedEnv> m_savedEnv;
    TAcctObjBalance *m_savedCache = nullptr;
};

} // namespace exchangetest
