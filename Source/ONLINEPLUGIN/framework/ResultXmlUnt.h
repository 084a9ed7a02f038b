#pragma once
// TResultXml: builds the exchange document a plug-in returns, with the plug-in's fixed import settings
// on its root, and finds or appends its sections and elements. Record classes are filled by a driver and
// each writes itself into the document. The result never carries a password: PASSWORD is written empty,
// which the importer leaves alone.
#include "Currency.h"
#include "ExchangeXml.h"
#include "JetDate.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TResultXml
{
public:
    // Builds on Doc (kept, not freed), or on a document of its own when Doc is null.
    explicit TResultXml(TXmlDocument *Doc = nullptr);
    virtual ~TResultXml();
    TResultXml(const TResultXml &) = delete;
    TResultXml &operator=(const TResultXml &) = delete;

    TXmlDocument *Doc() const { return m_doc; }
    int Ready = 0;
    bool IsActive() const { return m_doc && m_doc->Root(); }
    // Drops the document's root: every later WriteTo writes nothing.
    void Deactivate();

    TXmlNode *FindSection(const QString &Name, bool Create);
    TXmlNode *FindAcctNode(const QString &Name, bool Create);
    TXmlNode *FindGroupNode(const QString &Name, bool Create);
    TXmlNode *FindCategoryNode(const QString &Name, bool Create);
    TXmlNode *FindCurrencyNode(const QString &CnName, int CashOrBill, bool Create);
    TXmlNode *AddTransNode();
    TXmlNode *WriteCategoryDetail(const QString &Name, const QString &FName, int CType, const QString &Description);
    void SetKeepAcctOnlineBala(bool Value);
    QString GetDocumentText() const;

private:
    TXmlNode *findKeyed(const QString &Section, const QString &Element, const QString &Name, bool Create);

    std::unique_ptr<TXmlDocument> m_own;
    TXmlDocument *m_doc;
};

class TResultAcctInfo
{
public:
    TResultAcctInfo() { Reset(); }
    virtual ~TResultAcctInfo() = default;
    void Reset();
    virtual TXmlNode *WriteTo(TResultXml *Builder) const;

    QString Description;
    QString Name;
    QString AcctNo;
    Currency OnlineBala;
    // False when the bank's balance could not be read: no online balance is written, so the book keeps
    // its own and no adjustment is made.
    bool OnlineBalaKnown = true;
    QString CardNo;
    QString ClientNo;
    QString CurrName;
    int AcctType = 2;
    TDateTime LastDownDate = 0;
    int Bank = 0;
    QString CurrType;
    Currency Rate;
    QString Contact;
    QString Tele;
    QString BeginDate;
    QString EndDate;
    QString BeginBala;
    QString EndBala;
    QStringList GroupNames;
    Currency Limited;
    int DepType = 0;
    int DepTerm = 1;
    Currency InitSum;
    bool TaxDeduct = false;
    TDateTime DepBeginDate = 0;
    // What the run could not read of the account's statement, one line each (TLeftOut::Carry): written
    // as the account's UNREAD children. The import then makes no adjustment at the statement's edges,
    // carries the gap in the adjustment to the online balance, and says these lines with it.
    QStringList Unread;
    // The days the statement was asked for, when its window (BeginDate to EndDate) is only the days
    // of its rows: written with Unread, so that the import knows which days the run did not reach.
    TDateTime PeriodBegin = 0;
    TDateTime PeriodEnd = 0;
    // What the statement covers (TLeftOut::Cover), written as the account's COVERAGE: the days asked of
    // the bank and the days this run read whole (0: none). The import replaces the rows of the days
    // read whole and no others; without days asked nothing is written.
    TDateTime AskedBegin = 0;
    TDateTime AskedEnd = 0;
    TDateTime WholeBegin = 0;
    TDateTime WholeEnd = 0;
};

class TResultAcctGroupInfo
{
public:
    TResultAcctGroupInfo() { Reset(); }
    virtual ~TResultAcctGroupInfo() = default;
    void Reset();
    virtual TXmlNode *WriteTo(TResultXml *Builder) const;

    QString Note;
    QString Name;
    QString AcctNo;
    QString CardNo;
    QString ClientNo;
    int Bank = 0;
    int Spare = 1;
    Currency Rate;
    QString Contact;
    QString Tele;
};

class TResultTransInfo
{
public:
    virtual ~TResultTransInfo() = default;
    virtual TXmlNode *WriteTo(TResultXml *Builder) const;

    TDateTime TransDate = 0;
    quint8 TransType = 0;
    QString AcctName;
    QString InAcct;
    QString BalanceText;
    QString Category;
    int CategoryType = 0;
    Currency Amount;
    QString FIID;
    QString Description;
    QString CurrName;
    int CurrType = 0;
    qint8 IncDec = 1;
};

class TResultCategoryInfo
{
public:
    TResultCategoryInfo() = default;
    TResultCategoryInfo(const QString &AName, int ACType) : Name(AName), CType(ACType) {}
    virtual ~TResultCategoryInfo() = default;
    virtual TXmlNode *WriteTo(TResultXml *Builder) const;

    QString Name;
    int CType = 0; // 1 income, 2 expense
};

class TResultCurrencyInfo
{
public:
    virtual ~TResultCurrencyInfo() = default;
    virtual TXmlNode *WriteTo(TResultXml *Builder) const;

    Currency RmbPrice;
    QString CnName;
    QString EnAbbr;
    int CashOrBill = 0;
};

class TCategoryList
{
public:
    // Adds Name with CType; a name known with the other type gets "(收入)" or "(支出)" appended.
    void AddCategory(const QString &Name, int CType);
    int Count() const { return int(m_items.size()); }
    TResultCategoryInfo *Items(int I) const { return m_items.at(size_t(I)).get(); }

private:
    const TResultCategoryInfo *find(const QString &Name, int CType, bool SameType) const;
    std::vector<std::unique_ptr<TResultCategoryInfo>> m_items;
};
