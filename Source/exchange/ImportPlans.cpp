// Budgets, trading-fee tables and plans of an exchange document.
#include "ImportUt.h"

#include "BondCalc.h"
#include "Budget.h"
#include "IncExp.h"
#include "Schedule.h"
#include "StdAcct.h"
#include "StockTrans.h"
#include "Transfer.h"

#include "Category.h"

void TImport::ImportBudgets()
{
    TXmlNode *section = GetSection(QStringLiteral("BUDGETS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (ImportBudget(child.get()) > 0)
            ++m_used;
    }
}

int TImport::ImportBudget(const TXmlNode *E)
{
    const QString name = ReadText(E, "NAME");
    const QString currName = ReadText(E, "CURRNAME");
    const int currType = ReadInt(E, "CURRTYPE");
    const int way = ReadInt(E, "WAY");
    if (name.trimmed().isEmpty() || currName.trimmed().isEmpty() || currType == -1 || way == -1)
        return 0;
    const int currency = CurrencyIdOf(currName, currType);
    if (currency == 0)
        return 0;
    TBudget budget;
    budget.Clear();
    const int existing = FindBudgetID(name);
    if (existing > 0 && !budget.Load(existing))
        return 0;
    budget.Name = name;
    budget.Description = ReadText(E, "DESCRIPTION");
    budget.BeginDate = ReadDate(E, "BEGINDATE");
    budget.EndDate = ReadDate(E, "ENDDATE");
    budget.CurrTypeID = currency;
    budget.SetBudgetWay(way);
    MustSave(budget, "budget");
    if (existing <= 0)
        BudgetMap.emplace_back(name, budget.ID);
    for (const auto &line : E->Children()) {
        const int category = CategoryIdOf(ReadText(line.get(), "CATEGORYNAME"));
        if (category == 0)
            continue;
        TBudgetItem item;
        item.Clear();
        item.BudgetID = budget.ID;
        item.categoryID = category;
        for (int m = 1; m <= 12; ++m)
            item.Sum(m) = ReadMoney(line.get(), QStringLiteral("SUM%1").arg(m).toLatin1().constData());
        MustSave(item, "budget line");
    }
    return budget.ID;
}

void TImport::ImportFeeTables()
{
    TXmlNode *section = GetSection(QStringLiteral("TRANSFEES"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        if (child->Name() != QLatin1String("ACCT"))
            continue;
        const QString name = ReadText(child.get(), "NAME");
        if (IsLeftOutAccount(name)) {
            ++Skipped;
            continue;
        }
        const int acct = name.trimmed().isEmpty() ? 0 : AccountIdOf(name);
        if (!name.trimmed().isEmpty() && acct <= 0)
            continue;
        ++m_used;
        TBondCalc calc;
        if (!calc.LoadFees(acct))
            throw std::runtime_error("fee table not read");
        for (const auto &fee : child->Children()) {
            TTransFeeRec rec;
            rec.Type = ReadInt(fee.get(), "TYPE");
            if (rec.Type < 0 || rec.Type > TBondCalc::MaxFeeType)
                continue;
            rec.YJFL = ReadFloat(fee.get(), "YJFL", 0);
            rec.YHSL = ReadFloat(fee.get(), "YHSL", 0);
            rec.JSFL = ReadFloat(fee.get(), "JSFL", 0);
            rec.JYGF = ReadFloat(fee.get(), "JYGF", 0);
            rec.ZDYJ = ReadMoney(fee.get(), "ZDYJ").toDouble();
            rec.GHF = ReadMoney(fee.get(), "GHF").toDouble();
            rec.FJF = ReadMoney(fee.get(), "FJF").toDouble();
            rec.JSFSX = ReadMoney(fee.get(), "JSFSX").toDouble();
            calc.SetFeeRec(rec);
        }
        if (!calc.SaveFees(acct))
            throw std::runtime_error("fee table not stored");
    }
}

void TImport::ImportPlans()
{
    TXmlNode *section = GetSection(QStringLiteral("PLANS"), false);
    if (!section)
        return;
    ProgressMax(section->ChildCount());
    for (const auto &child : section->Children()) {
        ProgressStep();
        const QString name = ReadText(child.get(), "NAME");
        TSchedule probe;
        if (probe.DescribeExists(name, 0)) {
            ++m_used;
            continue;
        }
        if (IsLeftOutAccount(ReadText(child.get(), "ACCTNAME")) || IsLeftOutAccount(ReadText(child.get(), "InAcctName"))) {
            ++Skipped;
            continue;
        }
        const int type = ReadInt(child.get(), "PlanType");
        if ((type == 2 && ImportReminderSchedule(child.get()) > 0)
            || (type == 3 && ImportPlannedTransaction(child.get()) > 0))
            ++m_used;
    }
}

int TImport::ImportReminderSchedule(const TXmlNode *E)
{
    TSchedule s;
    const int acct = AccountIdOf(ReadText(E, "ACCTNAME"));
    s.Clear();
    s.Describe = ReadText(E, "NAME");
    s.BeginDate = ReadDate(E, "BEGINDATE");
    s.AheadDays = qMax(0, ReadInt(E, "AHEADDAYS"));
    s.SetCyc(quint8(qBound(0, ReadInt(E, "Cyc"), 4)));
    s.RepeatTimes = ReadInt(E, "REPEATTIMES");
    s.ExcutedTimes = qMax(0, ReadInt(E, "ExcutedTimes"));
    s.Frequency = qMax(0, ReadInt(E, "FREQNUMBER"));
    s.AcctId = acct;
    s.EndFlag = ReadBool(E, "ENDFLAG");
    if (s.BeginDate <= 0)
        return 0;
    MustSave(s, "plan");
    return s.ID;
}

int TImport::ImportPlannedTransaction(const TXmlNode *E)
{
    if (ReadText(E, "ACCTNAME").trimmed().isEmpty())
        return 0;
    const int acct = AccountIdOf(ReadText(E, "ACCTNAME"));
    if (acct == 0)
        return 0;
    std::unique_ptr<TStdAcct> account = TStdAcct::CreateByID(acct);
    if (!account || account->AcctType == 6)
        return 0; // loan plans are the loan's own schedule
    const int kind = ReadInt(E, "TransType");
    int second = 0;
    int secondCurrency = account->CurrType;
    if (kind == 4 || kind == 29) {
        second = AccountIdOf(ReadText(E, "InAcctName"));
        if (second == 0)
            return 0;
        if (std::unique_ptr<TStdAcct> other = TStdAcct::CreateByID(second))
            secondCurrency = other->CurrType;
    }
    const int person = PersonIdOf(ReadText(E, "Person"));
    int category = 0;
    if (kind == 1 || kind == 2) {
        category = CategoryIdOf(ReadText(E, "CategoryName"));
        if (category == 0)
            return 0;
    }
    TPlanTrans plan;
    plan.Clear();
    TStdTransaction *t = plan.NewTransaction(kind);
    const Currency amount = ReadMoney(E, "Amount");
    if (auto *x = dynamic_cast<TIncExp *>(t); x && (kind == 1 || kind == 2)) {
        x->SetCategory(category);
        TCategory c;
        const bool same = c.Load(category) && c.CType == kind;
        x->SetSum(same ? amount : -amount);
        x->SetAcctID(acct);
        x->PersonID = person;
    } else if (auto *x = dynamic_cast<TXfer *>(t); x && kind == 4) {
        // A negative planned transfer is the positive one the other way.
        const bool reversed = amount < Currency();
        x->SetFromAcct(reversed ? second : acct);
        x->SetToAcct(reversed ? acct : second);
        x->SetObject(secondCurrency);
        x->SetAmount(reversed ? -amount : amount);
        x->PersonID = person;
    } else if (auto *x = dynamic_cast<TStockTrans *>(t); x && kind == 29) {
        x->SetSecuAcct(acct);
        x->ObjectID = FundIdOf(ReadText(E, "CategoryName"));
        x->Price = 1;
        x->Commission = Currency();
        x->SetQuantity(amount);
        x->SetAmount(amount);
        x->CashAcct = second;
        x->PersonID = 0;
        x->TotalFee = Currency();
    }
    plan.Describe = ReadText(E, "NAME");
    plan.BeginDate = ReadDate(E, "BEGINDATE");
    plan.AheadDays = qMax(0, ReadInt(E, "AHEADDAYS"));
    plan.SetCyc(quint8(qBound(0, ReadInt(E, "Cyc"), 4)));
    const int repeat = ReadInt(E, "REPEATTIMES");
    plan.RepeatTimes = repeat <= 0 ? 1 : repeat;
    plan.Frequency = qMax(0, ReadInt(E, "FREQNUMBER"));
    plan.ExcutedTimes = qMax(0, ReadInt(E, "ExcutedTimes"));
    plan.EndFlag = ReadBool(E, "ENDFLAG");
    plan.AutoExecute = ReadBool(E, "AutoExecute");
    if (plan.BeginDate <= 0)
        return 0;
    MustSave(plan, "planned transaction");
    return plan.ID;
}
