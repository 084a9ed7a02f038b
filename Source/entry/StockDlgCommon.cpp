#include "StockDlgCommon.h"

#include "TransDlg.h"

#include "LsCalcuEdit.h"
#include "LsDropDownEdit.h"
#include "tvDatetimePicker.h"

#include "AcctKinds.h"
#include "BondCalc.h"
#include "BussAccountUT.h"
#include "TransObject.h"

#include "FillDropDown.h"
#include "IniUnt.h"
#include "SettingUT.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace stockdlg {

namespace {

// Cash, current, credit card, cheque, stock, treasury bond, open fund, foreign exchange.
constexpr TKindSet StockDlgCommonMoneyAcctKinds = KindSet({1, 2, 3, 4, 8, 9, 10, 12});

class TExitFilter : public QObject
{
public:
    TExitFilter(TLsCalcuEdit *Edit, std::function<void()> Handler) : QObject(Edit), m_edit(Edit), m_handler(std::move(Handler))
    {
        setObjectName(QStringLiteral("ExitFilter"));
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        // A dialog being destroyed takes the focus from its edits after its own parts are gone.
        if (Watched == m_edit && Event->type() == QEvent::FocusOut
            && !m_edit->window()->property(TTransDlgFm::ClosingProperty).toBool()) {
            Reformat(m_edit);
            if (m_handler)
                m_handler();
        }
        return false;
    }

private:
    TLsCalcuEdit *m_edit;
    std::function<void()> m_handler;
};

QHash<QString, bool> &processDetailState()
{
    static QHash<QString, bool> state;
    return state;
}

} // namespace

TStockAcctInfo LoadStockAcct(int AcctId)
{
    TStockAcctInfo info;
    if (AcctId <= 0)
        return info;
    std::unique_ptr<TStdAcct> acct = TStdAcct::CreateByID(AcctId);
    auto *stock = dynamic_cast<TSecurityAcct *>(acct.get());
    if (!stock)
        return info;
    info.Loaded = true;
    info.SecuAcctType = stock->SecuAcctType;
    info.CurrType = stock->CurrType;
    info.BShare = stock->SecuAcctType == 2 || stock->SecuAcctType == 3;
    return info;
}

void FillStockAccts(shell::TLsDropDownList *DropDown, int IncludeAcct)
{
    FillAcctDropDown(KindSet({8}), 0, DropDown, 3, QString(), IncludeAcct > 0 ? IncludeAcct : -1);
}

void FillMoneyAccts(shell::TLsDropDownList *DropDown, int StockAcct, int EditedMoneyAcct)
{
    const TStockAcctInfo stock = LoadStockAcct(StockAcct);
    int include = -1;
    if (EditedMoneyAcct > 0) {
        std::unique_ptr<TStdAcct> money = TStdAcct::CreateByID(EditedMoneyAcct);
        if (money && money->CurrType == stock.CurrType)
            include = EditedMoneyAcct;
    }
    const int kept = DropDown->Key();
    FillAcctDropDown(StockDlgCommonMoneyAcctKinds, 0, DropDown, 1, QStringLiteral(",%1,").arg(stock.CurrType), include);
    // The chosen account stays when it is still listed, else "<无>" shows.
    DropDown->SetKey(kept);
}

int FeeTypeOfSecurity(int ObjectId)
{
    if (ObjectId <= 0)
        return 0;
    TSecuritiesObj security;
    if (!security.Load(ObjectId))
        return 0;
    return TBondCalc::GetFeeType(security.SecuType, security.SecuCode);
}

int ScheduleFeeType(int FeeType)
{
    if (FeeType == 11 || FeeType == 12)
        return 2;
    if (FeeType == 13 || FeeType == 14)
        return 6;
    return FeeType;
}

bool Lists(shell::TLsDropDownList *DropDown, int Key)
{
    return Key > 0 && DropDown->Items()->IndexOfObject(Key) >= 0;
}

QLabel *AddStockLabel(QWidget *Parent, const char *Name, const QString &Text, int X, int Y, int W)
{
    auto *label = new QLabel(Text, Parent);
    label->setObjectName(QString::fromLatin1(Name));
    label->setGeometry(X, Y, W, 22);
    return label;
}

shell::TLsDropDownList *AddStockDropDown(QWidget *Parent, const char *Name, int X, int Y, int W)
{
    auto *dropDown = new shell::TLsDropDownList(Parent);
    dropDown->setObjectName(QString::fromLatin1(Name));
    dropDown->setGeometry(X, Y, W, 22);
    dropDown->setReadOnly(true);
    return dropDown;
}

TLsCalcuEdit *AddCalcEdit(QWidget *Parent, const char *Name, int X, int Y, int W, const QString &Format, int MaxLength)
{
    auto *edit = new TLsCalcuEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(X, Y, W, 22);
    edit->DisplayFormat = Format;
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    edit->SetValue(0);
    return edit;
}

void AddBaseControls(QWidget *Parent, int Y, int DescY, int DescW)
{
    AddStockLabel(Parent, "lbdate", QStringLiteral("日期"), 14, Y);
    auto *date = new TLsDatetimePicker(Parent);
    date->setObjectName(QStringLiteral("edTransDate"));
    date->setGeometry(92, Y, 130, 22);
    AddStockLabel(Parent, "lbDescription", QStringLiteral("说明"), 14, DescY);
    auto *description = new QLineEdit(Parent);
    description->setObjectName(QStringLiteral("edDescription"));
    description->setGeometry(92, DescY, DescW, 22);
}

void Reformat(TLsCalcuEdit *Edit)
{
    // A text that is no number (empty, "abc", "1e309", "1.2.3") stays as typed for the save's check
    // to refuse by name: rewritten as 0 it would be saved silently. So does a minus that the format
    // would drop ("-0"), which the checks of never-negative fields refuse.
    if (!Edit->IsNumber())
        return;
    // A fraction in a field of whole units (shares, pieces) stays too: rounded here, "2.5" shares
    // would be saved as 3 while the total shown was worked out from 2.5.
    double number = 0;
    if (Edit->WholeUnits() && entrycheck::ReadNumber(Edit->text(), number) && number != std::floor(number))
        return;
    // So does money below the cent: in the format's two places "5.005" would read 5.01 and be saved
    // so, where the save refuses the figure typed by the field's name.
    if (Edit->BelowTheCent())
        return;
    const QString before = Edit->text().trimmed();
    Edit->SetValue(Edit->Value());
    if (before.startsWith(QLatin1Char('-')) && !Edit->text().startsWith(QLatin1Char('-')))
        Edit->setText(before);
}

void OnExit(TLsCalcuEdit *Edit, std::function<void()> Handler)
{
    Edit->installEventFilter(new TExitFilter(Edit, std::move(Handler)));
}

bool ReadDetailChecked(const QString &Section)
{
    if (Settings && Settings->IniFile())
        return Settings->IniFile()->ReadBool(Section, QStringLiteral("Check"), true);
    return processDetailState().value(Section, true);
}

void WriteDetailChecked(const QString &Section, bool Checked)
{
    if (Settings && Settings->IniFile())
        Settings->IniFile()->WriteBool(Section, QStringLiteral("Check"), Checked);
    else
        processDetailState().insert(Section, Checked);
}

} // namespace stockdlg
