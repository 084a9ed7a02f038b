#include "ICBCGlobals.h"

#include "PlugTypePublicUnt.h"

QString G_ClientNo;
QString G_AccountNo;
QString G_AccountName;
QString G_AccountCode;
QString G_CurrencyType;
QString G_SysClientNo;
TDateTime G_BeginDate = 0;
TDateTime G_EndDate = 0;

namespace icbc {

void ResetGlobals()
{
    G_ClientNo.clear();
    G_AccountNo.clear();
    G_AccountName.clear();
    G_AccountCode.clear();
    G_CurrencyType.clear();
    G_SysClientNo.clear();
    G_BeginDate = 0;
    G_EndDate = 0;
}

void SetCallGlobals(const QString &ClientNo, const QString &AccountNo, const QString &AccountName)
{
    ResetGlobals();
    G_ClientNo = ClientNo.left(MaxFieldLength);
    G_AccountNo = AccountNo.left(MaxFieldLength);
    G_AccountName = AccountName.left(MaxFieldLength);
    G_CurrencyType = QStringLiteral("人民币");
    if (!G_AccountNo.isEmpty()) {
        QString number;
        ParseAcctTitle(G_AccountNo, number, G_AccountCode, G_CurrencyType);
    }
}

} // namespace icbc

QString icbc::StatementAcctName()
{
    return G_AccountName.trimmed().isEmpty() ? G_AccountNo.trimmed() : G_AccountName.trimmed();
}
