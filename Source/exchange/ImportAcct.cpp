// The ACCTLIST section: account groups and accounts with their bank details, online state and the
// data of their kind; the same creators serve the lookups of every other reader.
#include "ImportUt.h"

#include "AcctKinds.h"
#include "BussAccountUT.h"
#include "DebtAcct.h"
#include "DepositAcct.h"
#include "InsureAcct.h"
#include "StdAcct.h"
#include "StdGroup.h"

#include "AcctDetail.h"

#include <QDate>

namespace {

// Goes through the calendar, so a day the target month lacks becomes that month's last day: 31
// January 2023 plus 1 month gives 28 February 2023. When the sum is no valid date, Day comes back
// unchanged.
TDateTime addMonths(TDateTime Day, int Months)
{
    const QDate d = jetdate::toDate(Day).addMonths(Months);
    return d.isValid() ? jetdate::fromDate(d) : Day;
}

} // namespace

// Looks in the book first and then in the document, where a group found is imported on the spot. 0
// means no such group in either place, or one that could not be imported; callers treat it as "no
// group".
int TImport::GroupIdOf(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindAcctGroupID(Name))
        return id;
    const TXmlNode *e = FindAcctGroupNode(Name, false);
    return e ? ImportGroup(e) : 0;
}

// Creates the group E describes, or refreshes the book's group of that name, and returns its ID. 0
// means a blank name or a stored group that did not load.
int TImport::ImportGroup(const TXmlNode *E)
{
    const QString name = ReadText(E, "NAME");
    if (name.trimmed().isEmpty())
        return 0;
    TStdGroup group;
    // A group of that name is refreshed, never doubled.
    if (const int existing = FindAcctGroupID(name)) {
        if (!group.Load(existing))
            return 0;
        // ReadAcctDetail overwrites only what the document fills in, so the stored details have to
        // be in the object first; otherwise the save would lose those the document leaves out.
        group.Detail->LoadRow(existing, true);
    } else {
        group.Clear();
        group.Name = name;
    }
    // Owner 0 keeps the password branch of ReadAcctDetail shut: a group never stores one.
    ReadAcctDetail(E, *group.Detail, 0);
    MustSave(group, "group");
    // The name goes into the map only while the lookup does not know it, so a refreshed group gets
    // no second entry and a new one is found by the accounts that name it later.
    if (FindAcctGroupID(name) == 0)
        AcctGroupMap.emplace_back(name, group.ID);
    return group.ID;
}

// Lays the ACCTDETAIL element of E over Detail. For most fields a blank or missing attribute
// leaves the value already there, which lets the same code fill a new record and refresh a loaded
// one. OwnerID is the ID of a stored account; for a group or an account not saved yet it is 0.
void TImport::ReadAcctDetail(const TXmlNode *E, TAcctDetail &Detail, int OwnerID)
{
    const TXmlNode *d = E->FirstChild(QStringLiteral("ACCTDETAIL"));
    if (!d)
        return;
    if (!ReadText(d, "ISONLINE").isEmpty())
        Detail.SetIsOnline(ReadBool(d, "ISONLINE"));
    // ISONLINE has to be read before this, because the flag decides which bank reference counts: a
    // bank number for an online account, an institution name looked up as a person for any other.
    // With ISONLINE blank, the flag Detail came with decides.
    if (Detail.IsOnline) {
        Detail.BankID = ReadInt(d, "BANK");
    } else if (!ReadText(d, "INSTITUTION").trimmed().isEmpty()) {
        Detail.InstitutionID = PersonIdOf(ReadText(d, "INSTITUTION"));
    }
    if (!ReadText(d, "ACCTNO").isEmpty())
        Detail.SetAcctNo(ReadText(d, "ACCTNO"));
    if (!ReadText(d, "CARDNO").isEmpty())
        Detail.SetCardNo(ReadText(d, "CARDNO"));
    if (!ReadText(d, "CLIENTNO").isEmpty())
        Detail.SetClientNo(ReadText(d, "CLIENTNO"));
    // A rate of 0 counts as not given, so it does not replace a rate already in Detail.
    if (const double rate = ReadFloat(d, "RATE", 0); rate != 0)
        Detail.Rate = rate;
    if (!ReadText(d, "CONTACT").isEmpty())
        Detail.SetContact(ReadText(d, "CONTACT"));
    if (!ReadText(d, "TELE").isEmpty())
        Detail.SetTele(ReadText(d, "TELE"));
    if (!ReadText(d, "NOTE").isEmpty())
        Detail.SetNote(ReadText(d, "NOTE"));
    // An online-banking password is taken only from a plug-in's result, and only into the secret
    // store; a file's password is ignored.
    if (PluginResult && OwnerID > 0 && !ReadText(d, "PASSWORD").isEmpty()) {
        Detail.SetPassword(ReadText(d, "PASSWORD"));
        Detail.StorePassword(OwnerID);
    }
}

// Resolves an account name to its ID, importing the account from the document when the book lacks
// it; 0 means no link. Example of a cycle: A names B as linked account and B names A. Importing A
// starts B, B asks for A, which is not stored yet but is in m_creatingAccounts, and gets 0. B is
// saved without a link, and A then receives B's ID.
int TImport::AccountIdOf(const QString &Name)
{
    if (Name.trimmed().isEmpty())
        return 0;
    if (const int id = FindAcctID(Name))
        return m_refusedAccounts.contains(id) ? 0 : id;
    // Two accounts that name each other as linked account: the one asked for second gets no link.
    if (m_creatingAccounts.contains(Name.toLower()))
        return 0;
    // Accounts made on demand from other accounts' links: a bounded chain.
    if (m_creatingAccounts.size() >= MaxCreationChain)
        return 0;
    // The lookup above found no such account, hence the existing ID 0: the account is made as a
    // new one.
    const TXmlNode *e = FindAcctNode(Name, false);
    return e ? ImportAccount(e, 0) : 0;
}

// Runs over the section twice, groups before accounts, so that an account finds its groups already
// made or refreshed. Both passes step the progress for each child, whatever its name, because the
// maximum is the count of all children.
void TImport::ImportAccounts(bool UpdateExisting)
{
    TXmlNode *section = GetSection(QStringLiteral("ACCTLIST"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (child->Name() != QLatin1String("ACCTGROUP"))
            continue;
        const QString name = ReadText(child.get(), "NAME");
        if (name.trimmed().isEmpty())
            continue;
        // Counts each named group, also one that is in the book already and stays untouched.
        ++m_used;
        if (FindAcctGroupID(name) == 0 || UpdateExisting)
            ImportGroup(child.get());
    }
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (child->Name() != QLatin1String("ACCOUNT"))
            continue;
        const QString name = ReadText(child.get(), "NAME");
        if (name.trimmed().isEmpty())
            continue;
        // Looked up afresh for each element, since an account handled earlier in this loop may
        // have created this one through a link. It then has an ID here and is not made twice.
        const int id = FindAcctID(name);
        const int type = ReadInt(child.get(), "TYPE");
        if (type < 1 || type > 15 || m_refusedAccounts.contains(id))
            continue;
        ++m_used;
        // A known account is touched only on request or for a plug-in's result. Its ID is passed
        // along so that the stored record is loaded and refreshed.
        if (id < 1 || UpdateExisting || PluginResult)
            ImportAccount(child.get(), id > 0 ? id : 0);
    }
}

// Creates the account E describes, or refreshes account ExistingID when that is above 0, and
// returns its ID; 0 when a required attribute is missing or out of range, or the currency or
// record cannot be had. The data of the kind, the name, owner and groups are written for a new
// account only. An existing one takes bank details, online state, loan rates, the loan and asset
// links and the premium plan.
int TImport::ImportAccount(const TXmlNode *E, int ExistingID)
{
    const QString name = ReadText(E, "NAME");
    const QString currName = ReadText(E, "CURRNAME");
    const int currType = ReadInt(E, "CURRTYPE");
    const int type = ReadInt(E, "TYPE");
    if (currName.trimmed().isEmpty() || currType == -1 || type < 1 || type > 15 || name.trimmed().isEmpty())
        return 0;
    // Lower case, to match the test in AccountIdOf; with another spelling of the key a cycle of
    // links would go unnoticed there.
    const QString key = name.toLower();
    m_creatingAccounts.insert(key);
    // Takes the name out again on whichever path the method is left, early returns included. A
    // name left behind would make AccountIdOf refuse that account and would use up a place in the
    // bounded chain.
    struct Guard
    {
        QSet<QString> &set;
        QString key;
        ~Guard() { set.remove(key); }
    } guard{m_creatingAccounts, key};

    const int currency = CurrencyIdOf(currName, currType);
    if (currency == 0)
        return 0;
    std::unique_ptr<TStdAcct> acct = NewAcctOfType(type);
    if (!acct)
        return 0;
    acct->Clear();
    if (ExistingID > 0 && !acct->Load(ExistingID))
        return 0;
    const bool isNew = ExistingID <= 0;
    // Kept as a lambda because resolving the link may import another account, which should happen
    // only for kinds that store one. The name is read from the account element itself, not from
    // the element of its kind. An account that names itself gets 0.
    const auto linked = [&]() {
        const QString c = ReadText(E, "CACCT");
        return (!c.trimmed().isEmpty() && c != name) ? AccountIdOf(c) : 0;
    };

    switch (type) {
    case 3:
        if (isNew)
            if (auto *card = dynamic_cast<TCreditCardAcct *>(acct.get()))
                card->Limited = ReadMoney(E->FirstChild(QStringLiteral("CREDITCARDACCT")), "LIMITED").toDouble();
        break;
    case 5:
    // Kinds 5 and 15 share one class and most attributes; they differ in the element name and in
    // the flag read at the end.
    case 15:
        if (const TXmlNode *d = E->FirstChild(type == 5 ? QStringLiteral("DEPOSITEACCT") : QStringLiteral("MONEYACCT"));
            d && isNew) {
            auto *dep = dynamic_cast<TFixedDepositAcct *>(acct.get());
            if (!dep)
                break;
            dep->CurrType = currency;
            dep->CAcct = linked();
            dep->InitSum = ReadMoney(d, "INITSUM").toDouble();
            dep->BeginDate = ReadDate(d, "BEGINDATE");
            // Held to 0 to 1200 months, which also bounds the end date derived below. Without an
            // ENDDATE, a begin of 31 August 2023 and a term of 6 give 29 February 2024.
            dep->Term = qBound(0, ReadInt(d, "TERM"), 1200);
            dep->EndDate = d->HasAttr(QStringLiteral("ENDDATE")) && !ReadText(d, "ENDDATE").trimmed().isEmpty()
                               ? ReadDate(d, "ENDDATE")
                               : addMonths(dep->BeginDate, dep->Term);
            // Clamped before the cast, since a quint8 would wrap: 256 would become 0 instead of
            // 255.
            dep->type = quint8(qBound(0, ReadInt(d, "TYPE"), 255));
            dep->TaxDeduct = ReadBool(d, "TAXDEDUCT");
            // A rate in the document is used as it stands. The default is a fraction and is
            // multiplied by 100 to reach the same unit: 0.0225 becomes 2.25.
            if (d->HasAttr(QStringLiteral("YRATE")))
                dep->SetRate(ReadFloat(d, "YRATE", 0));
            else
                dep->SetRate(TFixedDepositAcct::GetDefaultRate(dep->Term, dep->type, currency) * 100);
            // The computed amount rests on type, tax flag, rate, term, sum and begin date, so all
            // of these have to be set before this point.
            dep->EndAmount = d->HasAttr(QStringLiteral("ENDAMOUNT"))
                                 ? ReadMoney(d, "ENDAMOUNT").toDouble()
                                 : TFixedDepositAcct::CalcEndAmount(dep->type, dep->TaxDeduct, dep->GetRate(), dep->Term,
                                                                    dep->InitSum, dep->BeginDate);
            dep->InformDate = ReadInt(d, "INFORMDATE");
            if (type == 5)
                MustWrite(dep->SetFinished(ReadBool(d, "ISMATURE")), "deposit");
            else
                dep->SetRemindFlag(ReadBool(d, "TEMINDFLAG"));
        }
        break;
    case 6:
        // The terms of a loan are read only when it is created; a loan already in the book keeps
        // its own. Counts are raised to at least 0 and the payment frequency to at least 1, and a
        // term the loan refuses fails the import.
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("DEBTACCT")); d && isNew) {
            auto *debt = dynamic_cast<TDebtAcct *>(acct.get());
            if (!debt)
                break;
            debt->Creditor = PersonIdOf(ReadText(d, "CREDITOR"));
            debt->Cautionern = PersonIdOf(ReadText(d, "CAUTIONERN"));
            MustWrite(debt->SetPayFreq(qMax(1, ReadInt(d, "PAYFREQ"))), "loan terms");
            MustWrite(debt->SetPayMode(qMax(0, ReadInt(d, "PAYMODE"))), "loan terms");
            MustWrite(debt->SetBeginDate(ReadDate(d, "BEGINDATE")), "loan terms");
            debt->EndDate = ReadDate(d, "ENDDATE");
            MustWrite(debt->SetRemainTimes(qMax(0, ReadInt(d, "REMAINTIMES"))), "loan terms");
            MustWrite(debt->SetRemainSum(ReadMoney(d, "REMAINSUM").toDouble()), "loan terms");
            MustWrite(debt->SetAnnualRate(ReadFloat(d, "ANNUALRATE", 0)), "loan terms");
            MustWrite(debt->SetPaySum(ReadMoney(d, "PAYSUM").toDouble()), "loan terms");
            MustWrite(debt->SetCorpusSum(ReadMoney(d, "CORPUSSUM").toDouble()), "loan terms");
            MustWrite(debt->SetTimes(qMax(0, ReadInt(d, "TIMES"))), "loan terms");
            MustWrite(debt->SetFinished(ReadBool(d, "ISFINISHED")), "loan terms");
            debt->CAcct = linked();
        }
        break;
    case 7:
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("ASSETACCT")); d && isNew)
            if (auto *asset = dynamic_cast<TAssetAcct *>(acct.get()); asset && !ReadText(d, "NAME").trimmed().isEmpty()) {
                asset->AssetName = ReadText(d, "NAME");
                asset->AssetValue = ReadMoney(d, "VALUE").toDouble();
            }
        break;
    case 8:
        // A TYPE of -1 skips the securities data, link included, but the account itself is still
        // made.
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("SECUACCT")); d && isNew && ReadInt(d, "TYPE") != -1)
            if (auto *secu = dynamic_cast<TSecurityAcct *>(acct.get())) {
                secu->CAcct = linked();
                secu->code1 = ReadText(d, "CODE1");
                secu->code2 = ReadText(d, "CODE2");
                secu->SetSecuAcctType(quint8(qBound(0, ReadInt(d, "TYPE"), 255)));
            }
        break;
    case 9:
    case 10:
    case 14:
        // These kinds have no element of their own here; the linked account is all they take.
        if (isNew)
            acct->CAcct = linked();
        break;
    case 13:
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("INSUREACCT")); d && isNew && ReadInt(d, "TYPE") != -1)
            if (auto *ins = dynamic_cast<TInsureAcct *>(acct.get())) {
                ins->Owner = PersonIdOf(ReadText(d, "OWNER"));
                ins->Beneficiary = PersonIdOf(ReadText(d, "BENEFICIARY"));
                ins->Insurer = PersonIdOf(ReadText(d, "INSURER"));
                ins->Institution = PersonIdOf(ReadText(d, "INSTITUTION"));
                ins->Amount = ReadMoney(d, "AMOUNT").toDouble();
                ins->BeginDate = ReadDate(d, "BEGINDATE");
                ins->EndDate = ReadDate(d, "ENDDATE");
                ins->Years = qMax(0, ReadInt(d, "YEARS"));
                ins->IsForLife = ReadBool(d, "ISFORLIFE");
                ins->InsureType = ReadInt(d, "TYPE");
                ins->AsSave = ReadBool(d, "ASSAVE");
                MustWrite(ins->SetFinished(ReadBool(d, "ISFINISHED")), "insurance");
            }
        // Read after INSUREACCT, so when a document holds both elements the InsureType from here
        // is the one that stays.
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("SOCIALINSUREACCT")); d && isNew)
            if (auto *ins = dynamic_cast<TInsureAcct *>(acct.get())) {
                ins->PersonID = ReadText(d, "PersonID");
                ins->City = ReadText(d, "CITY");
                ins->InsuranceCardNo = ReadText(d, "INSURANCECARDNO");
                ins->IdentityCardNo = ReadText(d, "IDENTITYCARDNO");
                ins->Employment = ReadText(d, "EMPLOYMENT");
                ins->OverCausation = ReadText(d, "OVERCAUSATION");
                ins->JobDate = ReadDate(d, "JOBDATE");
                ins->FirstInsuranceDate = ReadDate(d, "FIRSTINSURANCEDATE");
                ins->OverDate = ReadDate(d, "OVERDATE");
                ins->DeclareSalary = ReadMoney(d, "DECLARESALARY");
                ins->PaySalary = ReadMoney(d, "PAYSALARY");
                ins->Accrual = ReadMoney(d, "ACCRUAL");
                ins->LocateFlag = ReadInt(d, "LOCATEFLAG");
                // Has to precede ReadAcctDetail below: unless ISONLINE says otherwise, the flag
                // makes it read BANK instead of INSTITUTION, and it lets the ACCTSTAT values in.
                ins->Detail->SetIsOnline(true);
                ins->InsureType = ReadInt(d, "InsureType");
            }
        break;
    default:
        break;
    }
    // Bank details and online state of the kinds that have them.
    const bool hasDetail = type == 2 || type == 3 || type == 4 || type == 5 || type == 8 || type == 9 || type == 10
                           || type == 12 || type == 13;
    const bool hasState = type == 2 || type == 3 || type == 13;
    // For a new account ExistingID is 0, so a plug-in's password is not stored here but after the
    // save, once there is an ID to keep it under.
    if (hasDetail)
        ReadAcctDetail(E, *acct->Detail, ExistingID);
    // Tested after the details are read, because ISONLINE may just have changed the flag. An
    // account that is not online ignores ACCTSTAT.
    if (hasState && acct->Detail->IsOnline)
        if (const TXmlNode *s = E->FirstChild(QStringLiteral("ACCTSTAT"))) {
            acct->State->LastDownloadDate = ReadDate(s, "LASTDOWNDATE");
            acct->State->OnlineBalance = ReadMoney(s, "ONLINEBALA");
        }
    if (isNew) {
        acct->Name = name;
        acct->Description = ReadText(E, "DESCRIPTION");
        acct->HideFlag = ReadBool(E, "HIDEFLAG");
        acct->SetWriteOff(ReadBool(E, "WRITEOFF"));
        // Without the attribute the flag is left as it stands, so that the state set with the data
        // of the kind is not overruled.
        if (E->HasAttr(QStringLiteral("FINISHED")))
            MustWrite(acct->SetFinished(ReadBool(E, "FINISHED")), "account");
        acct->CurrType = currency;
        if (!ReadText(E, "OWNER").trimmed().isEmpty())
            acct->Owner = PersonIdOf(ReadText(E, "OWNER"));
        acct->GroupIDs.clear();
        for (const auto &child : E->Children()) {
            if (child->Name() != QLatin1String("ACCTGROUP"))
                continue;
            // Groups missing from the book are made here on demand; a name that leads to no group
            // is dropped without failing the account.
            if (const int g = GroupIdOf(ReadText(child.get(), "NAME")); g > 0)
                acct->GroupIDs.append(QString::number(g));
        }
    }
    // A name taken meanwhile (through a link made on demand) is that account.
    if (isNew)
        if (const int id = FindAcctID(name))
            return id;
    MustSave(*acct, "account");
    // Possible only now that the save has given the ID. From here on, links that name this account
    // find it instead of trying to create it.
    if (isNew)
        AcctMap.emplace_back(name, acct->ID);
    // The counterpart of the password step in ReadAcctDetail, which covers accounts that already
    // had an ID.
    if (isNew && PluginResult) {
        const TXmlNode *d = E->FirstChild(QStringLiteral("ACCTDETAIL"));
        if (d && !ReadText(d, "PASSWORD").isEmpty()) {
            acct->Detail->SetPassword(ReadText(d, "PASSWORD"));
            acct->Detail->StorePassword(acct->ID);
        }
    }
    // Links that need the account stored first.
    if (type == 6)
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("DEBTACCT"))) {
            // Runs for existing loans too, so their rates are added to. A rate without a date
            // above 0 is skipped.
            auto *debt = dynamic_cast<TDebtAcct *>(acct.get());
            for (const auto &r : d->Children())
                if (debt && r->Name() == QLatin1String("DEBTRATE") && ReadDate(r.get(), "RATEDATE") > 0)
                    MustWrite(debt->SaveRate(ReadFloat(r.get(), "RATE", 0), ReadDate(r.get(), "RATEDATE")), "loan rate");
            if (debt && !ReadText(d, "ASSETACCTNAME").trimmed().isEmpty()) {
                // A loan and an asset may name each other. Loan L is stored by now, so when asset
                // A is made on demand here, its DEBTACCTNAME finds L, and L then takes A's ID:
                // both links hold. Resolved before the save, L would not be found yet and A would
                // stay without its link. The second save writes the link.
                debt->AssetAcctID = AccountIdOf(ReadText(d, "ASSETACCTNAME"));
                MustSave(*debt, "account");
            }
        }
    if (type == 7)
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("ASSETACCT")); d && !ReadText(d, "DEBTACCTNAME").trimmed().isEmpty())
            if (auto *asset = dynamic_cast<TAssetAcct *>(acct.get())) {
                // The same link from the other side, for an asset imported before its loan; it too
                // needs a second save.
                asset->DebtAcctID = AccountIdOf(ReadText(d, "DEBTACCTNAME"));
                MustSave(*asset, "account");
            }
    if (type == 13)
        if (const TXmlNode *d = E->FirstChild(QStringLiteral("INSUREACCT")))
            if (const TXmlNode *r = d->FirstChild(QStringLiteral("INSUREREMIND")))
                if (auto *ins = dynamic_cast<TInsureAcct *>(acct.get())) {
                    // "None" for a policy without a plan asks for nothing (the export of such a
                    // policy says so); anything else the policy refuses fails the import.
                    int kind = 2, period = 0, payAcct = 0;
                    double premium = 0;
                    MustWrite(ins->GetPremiumPlan(kind, period, premium, payAcct), "premium plan");
                    // With 2 standing for "none": asked 2 against a stored 2 writes nothing, while
                    // asked 2 against a stored 1, or asked 1 against a stored 2, goes to
                    // SavePremiumPlan. The paying account may be created on demand in that call.
                    const int asked = ReadInt(r, "REMINDTYPE");
                    if (asked != 2 || kind != 2)
                        MustWrite(ins->SavePremiumPlan(asked, ReadInt(r, "PLANFREQ"), false,
                                                       ReadMoney(r, "PLANAMOUNT").toDouble(),
                                                       AccountIdOf(ReadText(r, "PLANACCT"))),
                                  "premium plan");
                }
    return acct->ID;
}
