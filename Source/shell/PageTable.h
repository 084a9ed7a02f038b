#pragma once
// The page classes that the page controller can show: their names with their page codes, and the
// factories by which the pages are made from their names.
//
// A page code is the page's index alone when it has no side-bar group, else index + group × 1000.
// The index identifies the page (with its number) in the side bar, the page cache and the history;
// the group is the side-bar group the page is listed under (1 finance, 3 investing, 5 planning,
// 6 reports, 9 diagnosis). Every name the program knows is in the table from the start; a page can
// be made only once a factory has been registered under its name. Names compare without case.
#include <QString>
#include <QStringList>

#include <functional>

class TChildForm;

// Makes a new page; may throw (the controller then refuses the page).
using TPageFactory = std::function<TChildForm *()>;

namespace pagetable {

inline constexpr int NoGroup = -1;

// The registered names in their order and their codes (same length).
const QStringList &Names();
const QList<int> &Codes();

// Index and group of Name: code mod 1000 and code div 1000 (NoGroup when that is below 1);
// -1 and -1 when the name is not in the table.
void LookupPage(const QString &Name, int &Index, int &Group);
// The registered spelling of Name; empty when it is not in the table.
QString CanonicalName(const QString &Name);

// Factories by class name. Registering again replaces the factory; an empty factory removes it.
void RegisterPageClass(const QString &ClassName, TPageFactory Factory);
// The factory of ClassName (compared without case); empty when none is registered.
TPageFactory FindPageClass(const QString &ClassName);

// The register page of an account kind: 1-4 TCashRegisterFm, 5 TFixedAcctRegisterFm, 6
// TDebtRegisterFm, 7 TAssetRegisterFm, 8 TSecurityRegisterFm, 9 TNMarketDebtRegisterFm, 10
// TOpenFundsRegisterFm, 11 TPracRegisterFm, 12 TExchangeRegisterFm, 13 TInsureRegisterFm, 14
// TGoldRegisterFm, 15 TMoneyProductManagefm; any other kind gives Name back unchanged.
QString GetRegisterFormName(int AcctKind, const QString &Name = QString());

} // namespace pagetable
