#include "InsureAcct.h"

#include "AcctObjBalance.h"
#include "DicTable.h"
#include "tvUtils.h"

#include <cmath>

namespace {

QByteArray dateSql(TDateTime Date) { return jetdate::formatDate(std::trunc(Date)).toUtf8(); }

const char *boolText(bool Value) { return Value ? "True" : "False"; }

// Social-insurance money goes into SQL with two decimals.
QByteArray money2(Currency Value) { return QByteArray::number(Value.toDouble(), 'f', 2); }

// A social-insurance text as SQL: cut to its column and its double quotes doubled, so that no text
// the user types can end the literal.
QByteArray textSql(const QString &Text) { return EscapeQuotes(SafeCopy(Text, 1, 255)).toUtf8(); }

} // namespace

TInsureAcct::TInsureAcct() { TInsureAcct::Clear(); }

void TInsureAcct::Clear()
{
    TStdAcct::Clear();
    Name = QStringLiteral("我的保险");
    Amount = 0;
    Years = 0;
    AcctType = atInsure;
    IsForLife = false;
    BeginDate = jetdate::today();
    EndDate = jetdate::today();
    Owner = 0;
    Beneficiary = 0;
    Insurer = 0;
    Institution = 0;
    InsureType = 0;
    AsSave = false;
    ClearSocialInfo();
}

void TInsureAcct::ClearSocialInfo()
{
    City.clear();
    NetFlag = 0;
    InsuranceCardNo.clear();
    Balance = Currency();
    PersonID.clear();
    IdentityCardNo.clear();
    JobDate = 0;
    Employment.clear();
    FirstInsuranceDate = 0;
    DeclareSalary = Currency();
    PaySalary = Currency();
    OverDate = 0;
    OverCausation.clear();
    LocateFlag = 0;
    Accrual = Currency();
}

bool TInsureAcct::LoadKindRow()
{
    if (!Query->OpenSQL(SqlFormat("select * from TBInsure where AcctID=%d", ID)))
        return false;
    Owner = Query->FieldByName("Owner")->AsInteger();
    Beneficiary = Query->FieldByName("Beneficiary")->AsInteger();
    Insurer = Query->FieldByName("Insurer")->AsInteger();
    BeginDate = Query->FieldByName("BeginDate")->AsDateTime();
    EndDate = Query->FieldByName("EndDate")->AsDateTime();
    Years = Query->FieldByName("Years")->AsInteger();
    Amount = Query->FieldByName("Amount")->AsCurrency().toDouble();
    Institution = Query->FieldByName("Institution")->AsInteger();
    IsForLife = Query->FieldByName("IsForLife")->AsBoolean();
    InsureType = Query->FieldByName("InsureType")->AsInteger();
    AsSave = Query->FieldByName("AsSave")->AsBoolean();
    Query->Close();
    if (!IsSocialInsure())
        return true;

    if (!Query->OpenSQL(SqlFormat("select * from TBInsureAcctInfo where AcctID=%d", ID)))
        return false;
    City = Query->FieldByName("City")->AsString();
    NetFlag = Query->FieldByName("NetFlag")->AsInteger();
    InsuranceCardNo = Query->FieldByName("InsuranceCardNo")->AsString();
    Balance = Query->FieldByName("Balance")->AsCurrency();
    PersonID = Query->FieldByName("PersonID")->AsString();
    IdentityCardNo = Query->FieldByName("IdentityCardNo")->AsString();
    JobDate = Query->FieldByName("JobDate")->AsDateTime();
    Employment = Query->FieldByName("Employment")->AsString();
    FirstInsuranceDate = Query->FieldByName("FirstInsuranceDate")->AsDateTime();
    DeclareSalary = Query->FieldByName("DeclareSalary")->AsCurrency();
    PaySalary = Query->FieldByName("PaySalary")->AsCurrency();
    OverDate = Query->FieldByName("OverDate")->AsDateTime();
    OverCausation = Query->FieldByName("OverCausation")->AsString();
    LocateFlag = Query->FieldByName("LocateFlag")->AsInteger();
    Accrual = Query->FieldByName("Accrual")->AsCurrency();
    Query->Close();
    return true;
}

bool TInsureAcct::SaveKindRow()
{
    bool exists = false;
    if (!KindRowExists("TBInsure", exists))
        return false;
    const QByteArray amount = MoneySql(Amount).toUtf8();
    const bool ok = Query->ExecSQL(
        exists ? SqlFormat("update TBInsure set Owner=%d,Beneficiary=%d,Insurer=%d,Amount=%s,BeginDate=#%s#,"
                           "EndDate=#%s#,Years=%d,Institution=%d,IsForLife=%s,InsureType=%d,AsSave=%s  where AcctID=%d",
                           Owner, Beneficiary, Insurer, amount.constData(), dateSql(BeginDate).constData(),
                           dateSql(EndDate).constData(), Years, Institution, boolText(IsForLife), InsureType,
                           boolText(AsSave), ID)
               : SqlFormat("insert into TBInsure (AcctID,Owner,Beneficiary,Insurer,Amount,BeginDate,EndDate,Years,"
                           "Institution,IsForLife,InsureType,AsSave) values(%d,%d,%d,%d,%s,#%s#,#%s#,%d,%d,%s,%d,%s)",
                           ID, Owner, Beneficiary, Insurer, amount.constData(), dateSql(BeginDate).constData(),
                           dateSql(EndDate).constData(), Years, Institution, boolText(IsForLife), InsureType,
                           boolText(AsSave)));
    if (!ok)
        return false;
    // The account's plans end exactly when the policy is finished.
    if (!Query->ExecSQL(SqlFormat("update TBSchedule a, TBStdAcct b  set a.EndFlag=b.Finished where a.AcctID=b.ID "
                                  "and b.ID=%d",
                                  ID)))
        return false;
    if (!IsSocialInsure())
        return true;

    if (!KindRowExists("TBInsureAcctInfo", exists))
        return false;
    const QByteArray city = textSql(City), card = textSql(InsuranceCardNo), person = textSql(PersonID),
                     identity = textSql(IdentityCardNo), employment = textSql(Employment),
                     cause = textSql(OverCausation);
    const QByteArray balance = money2(Balance), declare = money2(DeclareSalary), pay = money2(PaySalary),
                     accrual = money2(Accrual);
    return Query->ExecSQL(
        exists ? SqlFormat("update TBInsureAcctInfo set City=\"%s\", NetFlag=%d, InsuranceCardNo=\"%s\", Balance=%s ,"
                           "PersonID=\"%s\", IdentityCardNo=\"%s\", JobDate=#%s#, Employment=\"%s\", "
                           "FirstInsuranceDate=#%s#,DeclareSalary=%s, PaySalary=%s, OverDate=#%s#, "
                           "OverCausation=\"%s\", LocateFlag=%d, Accrual=%s  where AcctID=%d",
                           city.constData(), NetFlag, card.constData(), balance.constData(), person.constData(),
                           identity.constData(), dateSql(JobDate).constData(), employment.constData(),
                           dateSql(FirstInsuranceDate).constData(), declare.constData(), pay.constData(),
                           dateSql(OverDate).constData(), cause.constData(), LocateFlag, accrual.constData(), ID)
               : SqlFormat("insert into TBInsureAcctInfo (AcctID,City,NetFlag,InsuranceCardNo,Balance,PersonID,"
                           "IdentityCardNo,JobDate,Employment,FirstInsuranceDate,DeclareSalary,PaySalary,OverDate,"
                           "OverCausation,LocateFlag,Accrual) values(%d, \"%s\", %d, \"%s\", %s, \"%s\", \"%s\", "
                           "#%s#, \"%s\", #%s#, %s, %s, #%s#, \"%s\",%d,%s)",
                           ID, city.constData(), NetFlag, card.constData(), balance.constData(), person.constData(),
                           identity.constData(), dateSql(JobDate).constData(), employment.constData(),
                           dateSql(FirstInsuranceDate).constData(), declare.constData(), pay.constData(),
                           dateSql(OverDate).constData(), cause.constData(), LocateFlag, accrual.constData()));
}

bool TInsureAcct::DeleteKindRows()
{
    return Query->ExecSQL(SqlFormat("delete from TBInsureAcctInfo where AcctID=%d", ID))
           && Query->ExecSQL(SqlFormat("delete from TBInsure where AcctID=%d", ID));
}

void TInsureAcct::UpdateBalanceCache()
{
    if (!AcctObjBalance)
        return;
    TAcctObjBalanceItem *item = AcctObjBalance->ChangeBalance(ID, CurrType, jetdate::now(), 0);
    if (!item)
        return;
    item->AcctID = ID;
    item->Name = Name;
    item->CurrType = CurrType;
    if (DicTables)
        if (TTransObjectDicTable *objects = DicTables->GetTransObjectTable(); objects && objects->Currencies)
            item->CurrName = objects->Currencies->GetItemName(CurrType);
    item->SetObjName(item->CurrName);
    item->Counts = AsSave;
    if (!AsSave) {
        item->LastSum = 0;
        return;
    }
    // Every line of the account, any object, any date.
    item->LastSum = 0;
    if (Query->OpenSQL(SqlFormat("select Sum(Amount) as ASUM from TBstatement where AcctID=%d ", ID))) {
        if (!Query->Eof())
            item->LastSum = Query->FieldByName("ASUM")->AsCurrency().toDouble();
        Query->Close();
    }
}

Currency TInsureAcct::GetOnlineBalance()
{
    if (ID == 0)
        return Currency();
    if (!Query->OpenSQL(SqlFormat("select * from TbAcctState where AcctID=%d", ID)))
        return Currency();
    const Currency balance = Query->Eof() ? Currency() : Query->FieldByName("OnlineBalance")->AsCurrency();
    Query->Close();
    return balance;
}
