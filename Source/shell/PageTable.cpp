/*
 * Builds one fixed table of page names and codes on first use and keeps a separate, changeable map
 * of factories beside it. Lookups by name scan the table, and the position found selects the code
 * or the registered spelling. The factory map is not checked against the table, so a name can be
 * in either one without the other. Account kinds are turned into register page names by a plain
 * switch that uses neither.
 */
#include "PageTable.h"

#include <QHash>
#include <QList>

namespace pagetable {
namespace {

// Parallel lists: the name at a position belongs to the code at the same position, so both must
// grow together.
struct Table
{
    QStringList names;
    QList<int> codes;
};

// Fills the table in listing order, which also decides the indexes of the grouped pages. A name
// inserted in the middle shifts the index of every name after it.
Table buildTable()
{
    Table t;
    // The center pages, the guide map and the diagnosis page: fixed indexes, no group.
    const std::pair<const char *, int> fixed[] = {
        {"TFinanceCenterFm", 1}, {"TInvestingCenterFm", 3}, {"TPlanningCenterFm", 5}, {"TReportsCenterFm", 6},
        {"TOnLineCenterFm", 7},  {"TFrmGuideMap", 8},       {"TDiagnoseFm", 9},
    };
    // These codes stay below 1000, which is what LookupPage later reads as having no group.
    for (const auto &[name, index] : fixed) {
        t.names << QString::fromLatin1(name);
        t.codes << index;
    }
    // Every other page, with consecutive indexes from 11, grouped.
    const std::pair<int, QStringList> groups[] = {
        {1, {"TNavigateFm", "TKnowLedgeBaseFm", "TAccountManagerFm", "TCategoryListFm", "TPersonListFm",
             "TCurrListFm", "TWasteBookFm", "TCashRegisterFm", "TSavingAccountListFm", "TFixedAcctRegisterFm",
             "TDebtRegisterFm", "TPracRegisterFm", "TInsureRegisterFm", "TAssetRegisterFm", "TPracListFm"}},
        {3, {"TSecurityRegisterFm", "TOpenFundsRegisterFm", "TNMarketDebtRegisterFm", "TExchangeRegisterFm",
             "TSecurityPriceFm", "TSecurityCodeFm", "TGoldRegisterFm", "TMoneyProductManagefm",
             "TSecurityQuotaListFM", "TFundQuotaListFM"}},
        {5, {"TBudgetFM", "TPlanListFm", "TFinancialCalendarFm", "TRecentRemindsFm"}},
        {6, {"TRptBudgetFm", "TRptIncExpFm", "TRptTotalAssetFm", "TRptBondInvestFM", "TRptYearIncExpFm",
             "TRptOpenFundFM", "TRPTNMarketBondFM", "TRptFundUseFm", "TRptBondInvestDetailFm",
             "TRPTNMarketBondDetailFm", "TRptOpenFundDetailFm", "TRptDebtRightsFm", "TRptExchangeFm",
             "TRptExchangeDetailFm", "TRptBignessAssetFm", "TRptAcctCapitalDetailFm", "TRptPracChangeDetailFm",
             "TRptCheckPracFM", "TRptinvestChartFM", "TRptHoldSecuInvestFM", "TRptStockTrendFM",
             "TRptMonthIncExpfm", "TRptCompareIncExpFm", "TRptSecuritcontrastfm", "TRptIncExpTideFm",
             "TRptAssetTideFm"}},
        {9, {"TSerchDiagnoseFm"}},
    };
    // Runs on across the groups and is not restarted for each one. The 15 names of group 1 take 11
    // to 25, so TSecurityRegisterFm, the first of group 3, gets index 26 and code 3026. Indexes
    // must stay below 1000, or they would spill into the group part of the code.
    int index = 11;
    for (const auto &[group, names] : groups) {
        for (const QString &name : names) {
            t.names << name;
            t.codes << index++ + group * 1000;
        }
    }
    return t;
}

// Built once and never changed afterwards, so the references given out by Names and Codes stay
// valid while the program runs.
const Table &table()
{
    static const Table t = buildTable();
    return t;
}

// Keys are upper-case class names; whoever inserts, removes or looks up must convert the name
// first.
QHash<QString, TPageFactory> &factories()
{
    static QHash<QString, TPageFactory> f;
    return f;
}

// Linear scan without regard to case that gives the first match, or -1 when the name is unknown or
// empty.
int position(const QString &Name)
{
    const QStringList &names = table().names;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

const QStringList &Names() { return table().names; }
const QList<int> &Codes() { return table().codes; }

// Splits the stored code: 3026 gives index 26 and group 3, while 7 gives index 7 and NoGroup.
// NoGroup is also -1, so only Index tells an unknown name from a page without a group.
void LookupPage(const QString &Name, int &Index, int &Group)
{
    const int at = position(Name);
    if (at < 0) {
        Index = -1;
        Group = -1;
        return;
    }
    const int code = table().codes.at(at);
    Index = code % 1000;
    Group = code / 1000 < 1 ? NoGroup : code / 1000;
}

QString CanonicalName(const QString &Name)
{
    const int at = position(Name);
    return at < 0 ? QString() : table().names.at(at);
}

void RegisterPageClass(const QString &ClassName, TPageFactory Factory)
{
    const QString key = ClassName.toUpper();
    if (Factory)
        factories().insert(key, std::move(Factory));
    else
        factories().remove(key);
}

// Returns a copy, so a factory already fetched still works after its registration is replaced or
// removed.
TPageFactory FindPageClass(const QString &ClassName) { return factories().value(ClassName.toUpper()); }

QString GetRegisterFormName(int AcctKind, const QString &Name)
{
    switch (AcctKind) {
    case 1:
    case 2:
    case 3:
    case 4:
        return QStringLiteral("TCashRegisterFm");
    case 5:
        return QStringLiteral("TFixedAcctRegisterFm");
    case 6:
        return QStringLiteral("TDebtRegisterFm");
    case 7:
        return QStringLiteral("TAssetRegisterFm");
    case 8:
        return QStringLiteral("TSecurityRegisterFm");
    case 9:
        return QStringLiteral("TNMarketDebtRegisterFm");
    case 10:
        return QStringLiteral("TOpenFundsRegisterFm");
    case 11:
        return QStringLiteral("TPracRegisterFm");
    case 12:
        return QStringLiteral("TExchangeRegisterFm");
    case 13:
        return QStringLiteral("TInsureRegisterFm");
    case 14:
        return QStringLiteral("TGoldRegisterFm");
    case 15:
        return QStringLiteral("TMoneyProductManagefm");
    default:
        // An unlisted kind falls back on the caller's name, which is empty when the caller left
        // out the argument.
        return Name;
    }
}

} // namespace pagetable
