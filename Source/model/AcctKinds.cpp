#include "AcctKinds.h"

#include "tvUtils.h"

namespace {

// The book keeps ten-thousandths; the kinds keep currency units. A missing row reads as 0, as all
// the reads of a kind row do, so an account without its row loads with empty kind fields.
double moneyUnits(const jet::Field *Field) { return Field->AsCurrency().toDouble(); }

} // namespace

// ------------------------------------------------------------------------------------------------
// Kinds without a table of their own

TCashAcct::TCashAcct() { TCashAcct::Clear(); }

void TCashAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的现金");
    AcctType = atCash;
}

TCurrentAcct::TCurrentAcct() { TCurrentAcct::Clear(); }

void TCurrentAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的活期");
    AcctType = atCurrent;
}

TCheckAcct::TCheckAcct() { TCheckAcct::Clear(); }

void TCheckAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的个人支票");
    AcctType = atCheck;
}

TNMarketDebtAcct::TNMarketDebtAcct() { TNMarketDebtAcct::Clear(); }

void TNMarketDebtAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的国债");
    CurrType = 1;
    AcctType = atNMarketDebt;
}

TOpenFundAcct::TOpenFundAcct() { TOpenFundAcct::Clear(); }

void TOpenFundAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的基金");
    CurrType = 1;
    AcctType = atOpenFund;
}

TPracAcct::TPracAcct() { TPracAcct::Clear(); }

void TPracAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的物品");
    AcctType = atPrac;
}

TExchangeAcct::TExchangeAcct() { TExchangeAcct::Clear(); }

void TExchangeAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的外汇");
    AcctType = atExchange;
}

TGoldAcct::TGoldAcct() { TGoldAcct::Clear(); }

void TGoldAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的黄金交易");
    CurrType = 1;
    AcctType = atGold;
}

// ------------------------------------------------------------------------------------------------
// Credit card

TCreditCardAcct::TCreditCardAcct() { TCreditCardAcct::Clear(); }

void TCreditCardAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的信用卡");
    Limited = 0;
    AcctType = atCreditCard;
}

bool TCreditCardAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select  * from TBCreditCardAcct  where AcctID=%d", ID)))
        return false;
    Limited = moneyUnits(Query->FieldByName("limited"));
    Query->Close();
    return true;
}

bool TCreditCardAcct::SaveKindRow()
{
    bool exists = false;
    if (!KindRowExists("TBCreditCardAcct", exists))
        return false;
    const QByteArray limit = MoneySql(Limited).toUtf8();
    return Query->ExecSQL(exists ? SqlFormat("update TBCreditCardAcct set Limited=%s  where AcctID=%d",
                                             limit.constData(), ID)
                                 : SqlFormat("insert into TBCreditCardAcct (AcctID,Limited) values(%d,%s)", ID,
                                             limit.constData()));
}

bool TCreditCardAcct::DeleteKindRows()
{
    return Query->ExecSQL(SqlFormat("delete from TBCreditCardAcct where AcctID=%d", ID));
}

// ------------------------------------------------------------------------------------------------
// Major asset

TAssetAcct::TAssetAcct() { TAssetAcct::Clear(); }

void TAssetAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的资产");
    AssetValue = 0;
    AssetType = 0;
    AssetName.clear();
    AcctType = atAsset;
}

bool TAssetAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select  * from TBAssetAcct  where AcctID=%d", ID)))
        return false;
    AssetName = Query->FieldByName("AssetName")->AsString();
    AssetType = Query->FieldByName("AssetType")->AsInteger();
    AssetValue = moneyUnits(Query->FieldByName("AssetValue"));
    DebtAcctID = Query->FieldByName("DebtAcctID")->AsInteger();
    Query->Close();
    return true;
}

bool TAssetAcct::SaveKindRow()
{
    AssetName = SafeCopy(AssetName.trimmed(), 1, AssetNameMaxLen);
    bool exists = false;
    if (!KindRowExists("TBAssetAcct", exists))
        return false;
    const QByteArray name = EscapeQuotes(AssetName).toUtf8();
    const QByteArray value = MoneySql(AssetValue).toUtf8();
    // AssetCalueCurrency records the account's currency; it is never read back.
    return Query->ExecSQL(
        exists ? SqlFormat("update TBAssetAcct set AssetName=\"%s\",AssetValue=%s,AssetCalueCurrency=%d,AssetType=%d,"
                           "DebtAcctID=%d  where AcctID=%d",
                           name.constData(), value.constData(), CurrType, AssetType, DebtAcctID, ID)
               : SqlFormat("insert into TBAssetAcct (AcctID,AssetName,AssetValue,AssetCalueCurrency,AssetType,"
                           "DebtAcctID) values(%d,\"%s\",%s,%d,%d,%d)",
                           ID, name.constData(), value.constData(), CurrType, AssetType, DebtAcctID));
}

bool TAssetAcct::DeleteKindRows()
{
    return Query->ExecSQL(SqlFormat("delete from TBAssetAcct where AcctID=%d", ID));
}

// ------------------------------------------------------------------------------------------------
// Stock account

TSecurityAcct::TSecurityAcct() { TSecurityAcct::Clear(); }

void TSecurityAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的股票");
    SecuAcctType = 1;
    code1.clear();
    code2.clear();
    AcctType = atSecurity;
}

bool TSecurityAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select * from TBSecurityAcct where AcctID=%d", ID)))
        return false;
    code1 = Query->FieldByName("code1")->AsString();
    code2 = Query->FieldByName("code2")->AsString();
    SecuAcctType = quint8(Query->FieldByName("SecuAcctType")->AsInteger());
    Query->Close();
    return true;
}

bool TSecurityAcct::SaveKindRow()
{
    code1 = SafeCopy(code1.trimmed(), 1, Code1MaxLen);
    code2 = SafeCopy(code2.trimmed(), 1, Code2MaxLen);
    bool exists = false;
    if (!KindRowExists("TBSecurityAcct", exists))
        return false;
    const QByteArray c1 = EscapeQuotes(code1).toUtf8();
    const QByteArray c2 = EscapeQuotes(code2).toUtf8();
    return Query->ExecSQL(
        exists ? SqlFormat("update TBSecurityAcct set code1=\"%s\",code2=\"%s\",SecuAcctType=%d where AcctID=%d",
                           c1.constData(), c2.constData(), int(SecuAcctType), ID)
               : SqlFormat("insert into TBSecurityAcct (AcctID,code1,code2,SecuAcctType) values(%d,\"%s\",\"%s\",%d)",
                           ID, c1.constData(), c2.constData(), int(SecuAcctType)));
}

bool TSecurityAcct::DeleteKindRows()
{
    return Query->ExecSQL(SqlFormat("delete from TBSecurityAcct where AcctID=%d", ID));
}

void TSecurityAcct::SetSecuAcctType(quint8 Value)
{
    switch (Value) {
    case 1:
        CurrType = 1;
        break;
    case 2:
    case 5:
        CurrType = 2;
        break;
    case 3:
    case 4:
        CurrType = 3;
        break;
    default: // other markets: the currency the user chose
        break;
    }
    SecuAcctType = Value;
}

bool TSecurityAcct::IsBShareAcct(int AcctID)
{
    Load(AcctID);
    return SecuAcctType == 2 || SecuAcctType == 3;
}

Currency TSecurityAcct::GetIncomeSum()
{
    if (!Query->OpenSQL(SqlFormat(
            "select Sum(iif(c.TransType not in(18,26,31,32) and a.ESum>0,a.Cost+a.ESum,0)) as Income,"
            "Sum(iif(c.TransType in(18,26,31,32),a.Cost+a.ESum,0)) as Interest  from (TBStdAcct AS b Left join "
            "TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID where b.ID=%d ",
            ID)))
        return Currency();
    Currency result;
    if (!Query->Eof())
        result = Query->FieldByName("Income")->AsCurrency() + Query->FieldByName("Interest")->AsCurrency();
    Query->Close();
    return result;
}

// ------------------------------------------------------------------------------------------------
// Gold account

Currency TGoldAcct::GetIncomeSum(TDateTime BeginDate, TDateTime EndDate)
{
    QString sql = SqlFormat("select Sum(iif(a.ESum>0,a.Cost+a.ESum,0)) as Income  from (TBStdAcct AS b Left join "
                            "TBStatement as a  on a.AcctID=b.ID) left join TBTransaction  as c on c.ID=a.TransID "
                            "where b.ID=%d ",
                            ID);
    if (BeginDate > 0)
        sql += SqlFormat(" and a.transdate>=#%s# ", qUtf8Printable(jetdate::formatDateTime(BeginDate)));
    if (EndDate > 0)
        sql += SqlFormat(" and a.transdate<=#%s# ", qUtf8Printable(jetdate::formatDateTime(EndDate)));
    if (!Query->OpenSQL(sql))
        return Currency();
    Currency result;
    if (!Query->Eof())
        result = Query->FieldByName("Income")->AsCurrency();
    Query->Close();
    return result;
}
