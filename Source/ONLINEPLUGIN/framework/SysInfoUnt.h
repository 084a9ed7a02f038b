#pragma once
// TSysInfoParse: reads the system-information document the main program hands a plug-in into four
// lists of plain records (accounts, account groups, currencies, categories), so that a bank driver can
// tell which book account an online account belongs to. It only reads. The document keeps a Pass field
// per account for compatibility; the main program never fills it and no driver reads it.
#include "Currency.h"
#include "ExchangeXml.h"
#include "JetDate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

struct TSysAccountInfo
{
    QString Name;
    int AcctType = -1;
    QString AcctNo;
    QString CardNo;
    QString ClientNo;
    bool IsOnline = false;
    int InstID = -1;
    QString CurrName;
    int CurrType = -1;
    TDateTime LastDown = 0;
    Currency Rate;
    QString Contact;
    QString Tele;
    QString Pass;
    QString Descri;
    QStringList GroupNames;
    Currency CreditLimited;
    int DepType = -1;
    int DepTerm = -1;
    Currency DepInitSum;
    bool DepTaxDeduct = false;
    TDateTime DepBeginDate = 0;
};

struct TSysAccountGroupInfo
{
    QString Name;
    QString AcctNo;
    QString CardNo;
    QString ClientNo;
    bool IsOnline = false;
    int InstID = -1;
};

struct TSysCurrencyInfo
{
    QString CnName;
    QString EnAbbr;
    Currency RmbPrice;
    int CashOrBill = -1;
};

struct TSysCategoryInfo
{
    QString Name;
    QString FName;
    int CType = -1;
};

class TSysInfoParse
{
public:
    // Reads from Doc, which the caller keeps alive.
    explicit TSysInfoParse(const TXmlDocument *Doc);
    virtual ~TSysInfoParse();
    TSysInfoParse(const TSysInfoParse &) = delete;
    TSysInfoParse &operator=(const TSysInfoParse &) = delete;

    double InfoVer = 4;

    bool ParseAll();
    virtual void ParseAcctList();
    virtual void ParseAcctGroupList();
    virtual void ParseCurrList();
    virtual void ParseCategoryList();

    const TXmlNode *FindSection(const QString &Name) const;
    const TXmlNode *FindAcctNodeByName(const QString &Name) const;
    const TXmlNode *FindAcctNode(const QString &AcctNo, const QString &ClientNo, int InstID, bool OnlineOnly) const;

    int AcctCount() const { return int(m_accounts.size()); }
    const TSysAccountInfo *GetAcct(int I) const;
    int GroupCount() const { return int(m_groups.size()); }
    const TSysAccountGroupInfo *GetGroup(int I) const;
    int CurrCount() const { return int(m_currencies.size()); }
    const TSysCurrencyInfo *GetCurr(int I) const;
    int CategoryCount() const { return int(m_categories.size()); }
    const TSysCategoryInfo *GetCategory(int I) const;

    const TSysCurrencyInfo *FindCurrency(const QString &Name, int CashOrBill) const;
    const TSysAccountInfo *FindAccount(const QString &AcctNo, int InstID, bool OnlineOnly) const;
    // The first account of that name (exactly); nullptr when none.
    const TSysAccountInfo *FindAcctByName(const QString &Name) const;

    void ClearAccts() { m_accounts.clear(); }
    void ClearGroups() { m_groups.clear(); }
    void ClearCurrs() { m_currencies.clear(); }
    void ClearCategories() { m_categories.clear(); }

    // Attribute readers: Default when Node is null, the attribute is absent or does not convert.
    static bool ReadBoolAttr(const TXmlNode *Node, const QString &Name, bool Default);
    static Currency ReadCurrAttr(const TXmlNode *Node, const QString &Name, Currency Default);
    static TDateTime ReadDateAttr(const TXmlNode *Node, const QString &Name, TDateTime Default);
    static double ReadFloatAttr(const TXmlNode *Node, const QString &Name, double Default);
    static int ReadIntAttr(const TXmlNode *Node, const QString &Name, int Default);
    static QString ReadStrAttr(const TXmlNode *Node, const QString &Name, const QString &Default);

    // Converters of a loose value.
    static bool VarAsBool(const QVariant &Value);
    static TDateTime VarAsDate(const QVariant &Value);
    static int VarAsInt(const QVariant &Value);
    static QString VarAsStr(const QVariant &Value);

    // Keeps the bytes 10, 13 and 32 to 255, in order.
    static QByteArray FilterXmlText(const QByteArray &Text);

private:
    const TXmlDocument *m_doc;
    std::vector<std::unique_ptr<TSysAccountInfo>> m_accounts;
    std::vector<std::unique_ptr<TSysAccountGroupInfo>> m_groups;
    std::vector<std::unique_ptr<TSysCurrencyInfo>> m_currencies;
    std::vector<std::unique_ptr<TSysCategoryInfo>> m_categories;
};
