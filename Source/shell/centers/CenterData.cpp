/*
 * Reads the base currency and account amounts for the center pages and formats them. The currency
 * comes from the settings in memory first, then from the book's tables, then from a default, so a
 * page may ask with no book open.
 */
#include "CenterData.h"
#include "AccountFigure.h"

#include "MoneyText.h"

#include "AcctObjBalance.h"
#include "Book.h"
#include "BusinessUT.h"
#include "DBAccess.h"


#include <cmath>

bool CenterBookOpen() { return CurrentConnection && CurrentConnection->IsConnected(); }

int CenterBaseCurrency()
{
    if (TheBusiSetting)
        return TheBusiSetting->GetBaseCurrency();
    if (!CenterBookOpen())
        return 1;
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select NameValue from TBSystem where ID=1")) && !q.Eof()) {
        bool ok = false;
        const int id = q.FieldByName(u"NameValue")->AsString().trimmed().toInt(&ok);
        // A value that is no positive whole number falls through to currency 1.
        if (ok && id > 0)
            return id;
    }
    return 1;
}

QString CenterBaseCurrencyName()
{
    if (TheBusiSetting && !TheBusiSetting->BaseCurrencyName.isEmpty())
        return TheBusiSetting->BaseCurrencyName;
    if (!CenterBookOpen())
        return QString();
    TLsQuery q;
    if (q.OpenSQL(QStringLiteral("select ChineseName from TBCurrency where TransObjID=%1").arg(CenterBaseCurrency())) && !q.Eof())
        return q.FieldByName(u"ChineseName")->AsString();
    return QString();
}

TAcctAmounts CenterAcctAmounts(int AcctID, int BaseCurrency)
{
    TAcctAmounts a;
    if (!AcctObjBalance)
        return a;
    // 1.23456 becomes 1.2346; V is then figured from this rounded amount.
    a.B = std::round(AcctObjBalance->GetAcctBalance(AcctID, true) * 10000.0) / 10000.0;
    // The account's figure as the balance sheet prints it: the pages' totals add these.
    a.V = AccountFigureIn(AcctID, a.B, BaseCurrency).toDouble();
    return a;
}

double AddExact(double Sum, double Value)
{
    // Rounding each part to whole ten-thousandths keeps binary fractions out of the sum: 0.1 + 0.2
    // is 1000 + 2000, exactly 3000, and gives 0.3.
    return double(std::llround(Sum * 10000.0) + std::llround(Value * 10000.0)) / 10000.0;
}

QString FormatMoney2n(double Value) { return moneytext::Grouped(Value, 2); }

QString FormatMoneyComma(double Value) { return moneytext::Grouped(Value, 2); }
