/*
 * Calculates either the selling price that gives a wanted return or the return that a given price
 * gives. The option buttons decide which of the two fields is input and which is the read-only
 * result. Prepare presets the holding, and BtnCalcClick checks the input, then runs the iterative
 * solver for a price or works out the return directly. Both ways use the same fee calculator and
 * account. Any change to the input puts the placeholder text back into the result, so an old
 * figure never stands beside new input.
 */
#include "SecuPriceCalc.h"

#include "LsDropDownEdit.h"

#include "BondCalc.h"
#include "FillDropDown.h"
#include "FinCalc.h"
#include "StdAcct.h"
#include "TransObject.h"
#include "tvUtils.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace market {

// Stands in the result field until a calculation succeeds. It is not a number, so it cannot be
// taken for a result.
const QString TSecuPriceCalcFm::Computed = QStringLiteral("计算得出");

namespace {

// Costs and prices beyond this are typing slips, not holdings.
constexpr double Largest = 1e12;

QLabel *secuPriceCalcLabel(QWidget *Parent, const char *Name, const QString &Text, int Y)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setTextFormat(Qt::PlainText); // an account's name is shown as typed
    l->setGeometry(20, Y, 100, 22);
    return l;
}

// The validator limits what the user enters, but text set by code bypasses it, which is how the
// Chinese placeholder can appear in these fields. Text such as "1-2" still passes it, so number()
// has to check the whole when calculating.
QLineEdit *edit(QWidget *Parent, const char *Name, int MaxLength, int Y)
{
    auto *e = new QLineEdit(Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setMaxLength(MaxLength);
    e->setGeometry(124, Y, 180, 22);
    // Digits, the point and the minus only: a letter typed or pasted is dropped.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), e));
    return e;
}

// The number an edit holds; false for no number (or not a finite one).
bool number(const QLineEdit *Edit, double &Value)
{
    bool ok = false;
    Value = Edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(Value);
}

} // namespace

TSecuPriceCalcFm::TSecuPriceCalcFm(QWidget *parent)
    : TDialogForm(parent), m_solver(std::make_unique<TCalcSecuPrice>()), m_fees(std::make_unique<TBondCalc>())
{
    setObjectName(QStringLiteral("TSecuPriceCalcFm"));
    setWindowTitle(QStringLiteral("证券目标收益和价格计算器"));
    QWidget *panel = ClientPanel();
    lblAccount = secuPriceCalcLabel(panel, "lblAccount", QStringLiteral("证券账户"), 16);
    lblAcctName = secuPriceCalcLabel(panel, "lblAcctName", QString(), 16);
    lblAcctName->setGeometry(124, 16, 180, 22);
    ddlAcct = new shell::TLsDropDownList(panel);
    ddlAcct->setObjectName(QStringLiteral("ddlAcct"));
    ddlAcct->hide();
    lblSecurity = secuPriceCalcLabel(panel, "lblSecurity", QStringLiteral("证券代码"), 46);
    ddlSecurity = new shell::TLsDropDownList(panel);
    ddlSecurity->setObjectName(QStringLiteral("ddlSecurity"));
    ddlSecurity->setGeometry(124, 46, 180, 22);
    lblCost = secuPriceCalcLabel(panel, "lblCost", QStringLiteral("持仓总成本"), 76);
    edtCost = edit(panel, "edtCost", 13, 76);
    lblQuantity = secuPriceCalcLabel(panel, "lblQuantity", QStringLiteral("持仓数量"), 106);
    edtQuantity = edit(panel, "edtQuantity", 14, 106);
    lblProfitRate = secuPriceCalcLabel(panel, "lblProfitRate", QStringLiteral("目标收益率(%)"), 136);
    edtProfitRate = edit(panel, "edtProfitRate", 14, 136);
    lblSellPrice = secuPriceCalcLabel(panel, "lblSellPrice", QStringLiteral("卖出单价"), 166);
    edtSellPrice = edit(panel, "edtSellPrice", 14, 166);

    rgCalcOption = new QGroupBox(QStringLiteral(" 计算选项 "), panel);
    rgCalcOption->setObjectName(QStringLiteral("rgCalcOption"));
    rgCalcOption->setGeometry(20, 200, 284, 56);
    auto *options = new QHBoxLayout(rgCalcOption);
    rbSellPrice = new QRadioButton(QStringLiteral("计算卖出单价"), rgCalcOption);
    rbSellPrice->setObjectName(QStringLiteral("rbSellPrice"));
    rbSellPrice->setChecked(true);
    rbProfitRate = new QRadioButton(QStringLiteral("计算目标收益率"), rgCalcOption);
    rbProfitRate->setObjectName(QStringLiteral("rbProfitRate"));
    options->addWidget(rbSellPrice);
    options->addWidget(rbProfitRate);

    BtnCalc = new QPushButton(QStringLiteral("计算"), panel);
    BtnCalc->setObjectName(QStringLiteral("BtnCalc"));
    BtnCalc->setGeometry(136, 268, 80, 26);
    BtnClose = new QPushButton(QStringLiteral("关闭"), panel);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setGeometry(224, 268, 80, 26);
    panel->setFixedSize(324, 308);

    connect(BtnCalc, &QPushButton::clicked, this, &TSecuPriceCalcFm::BtnCalcClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The two buttons share a parent and exclude each other, so the toggling of this one reports a
    // change in either direction.
    connect(rbSellPrice, &QRadioButton::toggled, this, [this] { rgCalcOptionClick(); });
    // Editing the input resets the result. Writing the result fires the other field's handler, but
    // that one acts only under the opposite option, so the two cannot call each other in a loop.
    connect(edtProfitRate, &QLineEdit::textChanged, this, [this] {
        if (CalcOption() == 0)
            edtSellPrice->setText(Computed);
    });
    connect(edtSellPrice, &QLineEdit::textChanged, this, [this] {
        if (CalcOption() == 1)
            edtProfitRate->setText(Computed);
    });
    // A result no longer matches once the holding changes.
    const auto stale = [this] {
        // Which field is the result is decided when the change happens, not when the handler is
        // connected.
        QLineEdit *result = CalcOption() == 0 ? edtSellPrice : edtProfitRate;
        const QSignalBlocker quiet(result);
        result->setText(Computed);
    };
    connect(edtCost, &QLineEdit::textChanged, this, stale);
    connect(edtQuantity, &QLineEdit::textChanged, this, stale);
    ddlSecurity->OnCloseUp = [stale](QObject *) { stale(); };
    FillAllSecuritiesDropDown(ddlSecurity);
    // The first button was checked before its signal was connected, so the fields get their
    // starting texts and read-only states here.
    rgCalcOptionClick();
}

// Defined here because the header only forward-declares the solver and the fee calculator, and
// unique_ptr needs their full types to delete them.
TSecuPriceCalcFm::~TSecuPriceCalcFm() = default;

int TSecuPriceCalcFm::CalcOption() const { return rbProfitRate->isChecked() ? 1 : 0; }

// Presets the form before it is shown and always starts with the price as the result. Without an
// account the form closes up by one row.
void TSecuPriceCalcFm::Prepare(int AcctId, int SecurityId, int Quantity, double Cost)
{
    m_acctId = AcctId > 0 ? AcctId : 0;
    if (m_acctId > 0) {
        lblAcctName->setText(TStdAcct::GetAcctName(m_acctId));
    } else if (lblAccount->isVisibleTo(this)) {
        // isVisibleTo is true before the dialog is on screen, as long as the label has not been
        // hidden. A second call without an account therefore does not move the rows up again.
        lblAcctName->hide();
        lblAccount->hide();
        // The rows move up into the account's place.
        for (QWidget *w : ClientPanel()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->y() > lblAccount->y())
                w->move(w->x(), w->y() - 30);
        // One row is 30 pixels, so the panel shrinks from 308 to 278.
        ClientPanel()->setFixedHeight(ClientPanel()->height() - 30);
    }
    ddlSecurity->SetKey(SecurityId);
    edtCost->setText(QString::asprintf("%.2f", Cost));
    edtQuantity->setText(QString::number(Quantity));
    rbSellPrice->setChecked(true);
    // Called directly because setChecked sends no signal when the button is already checked.
    rgCalcOptionClick();
}

// Makes the input field editable with "0.00" and the result field read-only with the placeholder.
// The blockers keep the change handlers from writing to one field while the other is being set.
void TSecuPriceCalcFm::rgCalcOptionClick()
{
    const bool price = CalcOption() == 0;
    const QSignalBlocker a(edtProfitRate);
    const QSignalBlocker b(edtSellPrice);
    edtProfitRate->setReadOnly(!price);
    edtProfitRate->setText(price ? QStringLiteral("0.00") : Computed);
    edtSellPrice->setReadOnly(price);
    edtSellPrice->setText(price ? Computed : QStringLiteral("0.00"));
}

bool TSecuPriceCalcFm::refuse(const QString &Text, QWidget *Field)
{
    ShowMsgBox(Text);
    Field->setFocus();
    return false;
}

// Checks the fields from top to bottom and stops at the first bad one, with a message and the
// focus on it. Only the field that serves as input under the current option is checked, as the
// other may hold the placeholder.
void TSecuPriceCalcFm::BtnCalcClick()
{
    double cost = 0, quantity = 0, rate = 0, sellPrice = 0;
    const int security = ddlSecurity->Key();
    if (security <= 0) {
        refuse(QStringLiteral("请选择证券代码！"), ddlSecurity);
        return;
    }
    // The cost must be above zero because the return is divided by it.
    if (!number(edtCost, cost) || cost <= 0 || cost > Largest) {
        refuse(QStringLiteral("请在持仓总成本中输入一个正数！"), edtCost);
        return;
    }
    bool whole = false;
    // Whole units only: "100.5" fails the conversion. The upper limit keeps the value within an
    // int, which the solver's Quantity needs.
    const qlonglong units = edtQuantity->text().trimmed().toLongLong(&whole);
    if (!whole || units <= 0 || units > 2000000000LL) {
        refuse(QStringLiteral("请在持仓数量中输入一个正数！"), edtQuantity);
        return;
    }
    quantity = double(units);
    const int option = CalcOption();
    if (option == 1 && (!number(edtSellPrice, sellPrice) || sellPrice <= 0 || sellPrice > Largest)) {
        refuse(QStringLiteral("请在卖出单价中输入一个正数！"), edtSellPrice);
        return;
    }
    if (option == 0 && (!number(edtProfitRate, rate) || rate <= -100 || rate > 1e6)) {
        refuse(QStringLiteral("请输入目标收益率！"), edtProfitRate);
        return;
    }

    if (option == 0) {
        // The solver gets a plain pointer; the form keeps ownership of the fee calculator.
        m_solver->FeeCalc = m_fees.get();
        m_solver->TotalCost = cost;
        // The field holds a percentage and the solver takes a fraction: 5 becomes 0.05.
        m_solver->ProfitRate = rate / 100;
        m_solver->Quantity = int(units);
        m_solver->AcctID = m_acctId;
        m_solver->ObjectID = security;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const double price = m_solver->Solve();
        QGuiApplication::restoreOverrideCursor();
        // The price counts only if the solver both bracketed a solution and converged on it.
        if (!m_solver->Bracketed || !m_solver->Converged) {
            // No price was found: saying so beats showing a bound of the search as the answer.
            const QSignalBlocker quiet(edtSellPrice);
            edtSellPrice->setText(Computed);
            ShowMsgBox(QStringLiteral("无法计算卖出单价"));
            return;
        }
        const QSignalBlocker quiet(edtSellPrice);
        edtSellPrice->setText(QString::asprintf("%.4f", price));
        return;
    }

    TSecuritiesObj object;
    object.Load(security);
    double total = 0, commission = 0;
    // Gets the price as typed, before the division below. Of the two amounts, only total enters
    // the profit.
    m_fees->CalcTradeFee(security, quantity, sellPrice, total, commission, m_acctId);
    // For types 3 and 4 the price is divided by 100 to value one unit: 102.5 counts as 1.025.
    const double unitValue = object.SecuType == 3 || object.SecuType == 4 ? sellPrice / 100 : sellPrice;
    // With 1000 units at 11, a cost of 10000 and fees of 50, the profit is 950 and the field shows
    // 9.5000.
    const double profit = quantity * unitValue - cost - total;
    const QSignalBlocker quiet(edtProfitRate);
    edtProfitRate->setText(QString::asprintf("%.4f", profit / cost * 100));
}

int ShowSecuPriceCalc(int AcctId, int SecurityId, int Quantity, double Cost)
{
    TSecuPriceCalcFm dialog;
    dialog.Prepare(AcctId, SecurityId, Quantity, Cost);
    dialog.exec();
    return 0;
}

} // namespace market
