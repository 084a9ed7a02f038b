#pragma once
// TInOut: what the exporter and the importer share around one exchange document: the document,
// a query on the open book, the data kinds of the exchange with their ini keys, the name-to-ID maps
// of the book's reference records, the find-or-add operations on the document's sections, the text
// filter and the progress messages to a window.
#include "ExchangeXml.h"

#include "BusinessUT.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The data kinds (bits of TInOut::DataKinds), with their ini keys and captions.
enum TExchangeKind : int {
    ekAcctInfo = 0,
    ekTransInfo = 1,
    ekPerson = 2,
    ekCurrency = 3,
    ekExchangePrice = 4,
    ekCategory = 5,
    ekBudget = 6,
    ekPlanDiary = 7,
    ekPrac = 8,
    ekSecurity = 9,
    ekFund = 10,
    ekDebt = 11,
    ekTransFee = 12,
    ekRemindSet = 13,
};
inline constexpr int ExchangeKindCount = 14;
inline constexpr quint16 AllExchangeKinds = 0x3fff;

const char *ExchangeKindKey(int Kind);   // "AcctInfo" ... "RemindSet"
QString ExchangeKindCaption(int Kind);   // "账户信息" ... "提醒设置"

// The user stopped an exchange (TInOut::AbortRequested, seen when events ran).
class EExchangeAborted : public std::runtime_error
{
public:
    EExchangeAborted() : std::runtime_error("stopped by the user") {}
};

// A name map: key texts with the row IDs, in the book's order, and looked up by a key in constant
// time (the first entry of the key ignoring letter case).
class TNameMap
{
public:
    using value_type = std::pair<QString, int>;
    TNameMap() = default;
    TNameMap(std::initializer_list<value_type> Entries)
    {
        for (const value_type &e : Entries)
            emplace_back(e.first, e.second);
    }
    void emplace_back(const QString &Key, int ID);
    void clear();
    std::vector<value_type>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<value_type>::const_iterator end() const { return m_entries.end(); }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    // The ID of the first entry equal to Key ignoring letter case; 0 when none.
    int Lookup(const QString &Key) const;

private:
    std::vector<value_type> m_entries;
    QHash<QString, int> m_first; // case-folded key: the first entry's ID
};

class TInOut : public TtvObject
{
public:
    TInOut();
    ~TInOut() override;
    TInOut(const TInOut &) = delete;
    TInOut &operator=(const TInOut &) = delete;

    // The fourteen keys from the program ini's OptionSection (each true unless "0"); a missing ini
    // or section selects everything.
    virtual void LoadOptions();
    virtual void SaveOptions();
    void SelectAllKinds() { DataKinds = AllExchangeKinds; }
    bool HasKind(int Kind) const { return (DataKinds >> Kind) & 1; }
    void SetKind(int Kind, bool On);
    void SetAddTransType(int Value) { AddTransType = Value; }
    void SetKeepAcctOnlineBala(bool Value) { KeepOnlineBalance = Value; }

    // Name maps. A select the book refuses leaves its map empty; the others are still filled.
    void LoadNameMaps();
    // The ID of the first entry equal to Name ignoring letter case; 0 when none.
    static int LookupName(const QString &Name, const TNameMap &Map);
    int FindAcctID(const QString &Name) const { return LookupName(Name, AcctMap); }
    int FindAcctGroupID(const QString &Name) const { return LookupName(Name, AcctGroupMap); }
    int FindPersonID(const QString &Name) const { return LookupName(Name, PersonMap); }
    int FindDebtObjectID(const QString &Name) const { return LookupName(Name, DebtObjectMap); }
    int FindPracID(const QString &Name) const { return LookupName(Name, PracMap); }
    int FindPracTypeID(const QString &Name) const { return LookupName(Name, PracTypeMap); }
    int FindSecurityID(const QString &Code) const { return LookupName(Code, SecurityMap); }
    int FindCategoryID(const QString &Name) const { return LookupName(Name, CategoryMap); }
    int FindBudgetID(const QString &Name) const { return LookupName(Name, BudgetMap); }
    int FindCurrencyID(const QString &Name, int CashOrBill) const;
    // The first fund whose short name contains Text (case-sensitive); 0 when none.
    int FindFundID(const QString &Text) const;

    // Document access; with Create clear nothing is ever added.
    TXmlNode *GetSection(const QString &Name, bool Create);
    TXmlNode *FindAcctNode(const QString &Name, bool Create); // names compared ignoring ASCII case
    TXmlNode *FindAcctGroupNode(const QString &Name, bool Create);
    TXmlNode *FindPersonNode(const QString &Name, bool Create);
    TXmlNode *FindPracNode(const QString &Name, bool Create);
    TXmlNode *FindDebtObjectNode(const QString &Name, bool Create);
    TXmlNode *FindCategoryNode(const QString &Name, bool Create);
    TXmlNode *FindSecurityNode(const QString &Code, bool Create);
    TXmlNode *FindFundNode(const QString &ShortName, bool Create);
    TXmlNode *FindCurrencyNode(const QString &Name, int CashOrBill, bool Create);
    static TXmlNode *FindChildNode(TXmlNode *Parent, const QString &Name);

    static QString FilterText(const QString &Text) { return xmlvalue::FilterText(Text); }
    static QByteArray FilterText(const QByteArray &Bytes) { return xmlvalue::FilterBytes(Bytes); }

    // UM_PROGRESSMAX (Count) and UM_PROGRESSSTEP, sent to ProgressWnd, then pending events run;
    // each raises EExchangeAborted when those events asked to stop.
    void ProgressMax(int Count);
    void ProgressStep();
    void PumpEvents();
    // Set by a window while events run (its 中止 button) to stop the exchange.
    bool AbortRequested = false;

    std::unique_ptr<TLsQuery> Query;
    quint16 DataKinds = 0;
    TXmlDocument Document;
    QPointer<QObject> ProgressWnd;
    TNameMap AcctMap, AcctGroupMap, PersonMap, CurrencyMap, SecurityMap, FundMap, DebtObjectMap, PracMap,
        PracTypeMap, CategoryMap, BudgetMap;
    bool KeepOnlineBalance = true;
    int AddTransType = 1;
    int DelTransDateType = 1;
    QString OptionSection;

protected:
    // Under section Section, the first Element whose attribute Key equals Value (Compare), added
    // with that attribute when missing and Create is set.
    TXmlNode *FindKeyed(const QString &Section, const QString &Element, const QString &Key, const QString &Value,
                        bool Create, bool IgnoreAsciiCase);

private:
    void LoadMap(TNameMap &Map, const QString &Sql);
    int m_pumpCount = 0;
};
