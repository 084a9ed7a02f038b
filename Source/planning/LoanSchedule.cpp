/*
 * Lists the instalments of one loan in a grid, with equal payments or equal principal, and prints
 * that grid. SetLoan stores the figures and FillGrid turns them into rows, so SetLoan has to come
 * first; the two option buttons call FillGrid again on the same figures. Rows are kept in whole
 * cents so that each one adds up and the balance closes, while the totals below follow the
 * calculated amounts at four decimals. SetColumnWidths runs after each fill and each resize.
 */
#include "LoanSchedule.h"

#include "LoanCalc.h"
#include "PlanningKit.h"

#include "PrintGR.h"

#include "FinCalc.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>

#include <cmath>

namespace {

// Amounts of the grid are counted in whole cents, so that the balance column ends at exactly 0.
qint64 cents(double Value) { return qint64(std::llround(Value * 100)); }
QString centsText(qint64 Cents) { return QString::asprintf("%.2f", double(Cents) / 100); }
// Rounding after each addition keeps binary noise from building up over hundreds of instalments.
double fourDecimals(double Value) { return std::round(Value * 10000) / 10000; }

} // namespace

TLoanScheduleFm::TLoanScheduleFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TLoanScheduleFm"));
    setWindowTitle(QStringLiteral("还款计划"));
    NotifyOnClose = false;
    QWidget *panel = ClientPanel();
    RdoOption = new QGroupBox(QStringLiteral(" 还款方式 "), panel);
    RdoOption->setObjectName(QStringLiteral("RdoOption"));
    RdoOption->setGeometry(12, 8, 596, 50);
    rbEqualPayment = new QRadioButton(QStringLiteral("等额付款"), RdoOption);
    rbEqualPayment->setObjectName(QStringLiteral("rbEqualPayment"));
    rbEqualPayment->setGeometry(16, 22, 120, 22);
    rbEqualPrincipal = new QRadioButton(QStringLiteral("等本付款"), RdoOption);
    rbEqualPrincipal->setObjectName(QStringLiteral("rbEqualPrincipal"));
    rbEqualPrincipal->setGeometry(160, 22, 120, 22);
    rbEqualPayment->setChecked(true);

    StringGrid1 = new QTableWidget(0, colCount, panel);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(12, 66, 596, 330);
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("期次"), QStringLiteral("本金"), QStringLiteral("利息"), QStringLiteral("每期还款额"), QStringLiteral("余款")});
    StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid1->verticalHeader()->hide();
    // SetColumnWidths counts on this height of 18 when it works out whether the rows overflow.
    StringGrid1->verticalHeader()->setDefaultSectionSize(18);
    StringGrid1->setFont(QFont(QStringLiteral("宋体"), 9));
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setWordWrap(false);
    ApplyGridColors(StringGrid1);

    planning::AddLabel(panel, QStringLiteral("总计："), 12, 404);
    lblPrincipal = planning::AddLabel(panel, QString(), 60, 404, 170, "lblPrincipal");
    lblInterest = planning::AddLabel(panel, QString(), 236, 404, 170, "lblInterest");
    lblTotal = planning::AddLabel(panel, QString(), 412, 404, 196, "lblTotal");
    btnPrint = planning::AddButton(panel, "btnPrint", QStringLiteral("打印"), 436, 434);
    btnPrint->setProperty("Tag", 1); // keeps its caption
    btnClose = planning::AddButton(panel, "btnClose", QStringLiteral("关闭"), 528, 434);
    btnClose->setProperty("Tag", 1);
    panel->setFixedSize(620, 470);

    connect(rbEqualPayment, &QRadioButton::clicked, this, &TLoanScheduleFm::FillGrid);
    connect(rbEqualPrincipal, &QRadioButton::clicked, this, &TLoanScheduleFm::FillGrid);
    connect(btnPrint, &QPushButton::clicked, this, &TLoanScheduleFm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Only stores the figures; the grid stays as it was until FillGrid runs. PayFreq is the number of
// months per instalment and Rate a yearly fraction, such as 0.08.
void TLoanScheduleFm::SetLoan(int Periods, int PayFreq, double Rate, Currency Principal)
{
    m_periods = Periods;
    m_freq = PayFreq;
    m_rate = Rate;
    m_principal = Principal;
}

void TLoanScheduleFm::FillGrid()
{
    TPayList list;
    if (rbEqualPrincipal->isChecked())
        TLoanCalc::CalcEqualPrincipal(m_periods, m_freq, list, m_rate, m_principal.toDouble());
    else
        TLoanCalc::CalcEqualPayment(m_periods, m_freq, list, m_rate, m_principal.toDouble());
    const int n = int(list.size());
    StringGrid1->clearContents();
    // Row 0 is an opening row with the yearly rate and the full loan, so instalment k stands in
    // row k.
    StringGrid1->setRowCount(n + 1);
    const auto put = [this](int Row, int Column, const QString &Text) {
        auto *item = new QTableWidgetItem(Text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes the one it replaces.
        StringGrid1->setItem(Row, Column, item);
    };
    put(0, colInterest, QString::asprintf("年利率%0.2f", m_rate * 100) + QStringLiteral("%"));
    qint64 balance = cents(m_principal.toDouble());
    put(0, colBalance, centsText(balance));
    double principalSum = 0, interestSum = 0;
    for (int k = 1; k <= n; ++k) {
        const TPayItem &item = list[size_t(k - 1)];
        const bool last = k == n;
        // The last instalment takes whatever is left, which absorbs the rounding of the earlier
        // ones. A loan of 100.00 in three equal parts gives 33.33, 33.33 and 33.34, and the
        // balance ends at 0.
        const qint64 principal = last ? balance : cents(item.Principal);
        // Without interest the payment is the principal itself; rounding 33.3333 up to 33.34 would
        // otherwise show a cent of interest on a free loan.
        const qint64 payment = item.Interest == 0 ? principal : cents(loancalc::RoundUpCents(item.Principal + item.Interest));
        // Interest is what remains of the rounded payment, so the row adds up: principal 33.3333
        // with interest 1.00 gives a payment of 34.34, principal 33.33 and interest 1.01. The last
        // row rounds its interest up separately, because its principal is the remaining balance
        // and not the calculated share.
        const qint64 interest = last ? cents(loancalc::RoundUpCents(item.Interest)) : payment - principal;
        balance -= principal;
        put(k, colNo, QString::number(k));
        put(k, colPrincipal, centsText(principal));
        put(k, colInterest, centsText(interest));
        put(k, colPayment, centsText(principal + interest));
        put(k, colBalance, centsText(balance));
        // The totals add the calculated amounts and not the cents shown, so they can differ
        // slightly from the sums of the columns.
        principalSum = fourDecimals(principalSum + fourDecimals(item.Principal));
        interestSum = fourDecimals(interestSum + fourDecimals(item.Interest));
    }
    lblPrincipal->setText(QStringLiteral("本金 ") + QString::asprintf("%.2f", principalSum));
    lblInterest->setText(QStringLiteral("利息 ") + QString::asprintf("%.2f", interestSum));
    lblTotal->setText(QStringLiteral("总付款项 ") + QString::asprintf("%.2f", fourDecimals(principalSum + interestSum)));
    SetColumnWidths();
}

// Shares the width among the five columns, the last taking the remainder. A width of 592 without
// scrolling gives 74, 126, 122, 122 and 146, which leaves 2 pixels free.
void TLoanScheduleFm::SetColumnWidths()
{
    // The width of a visible scroll bar is added back, so the shares start from the same total
    // whether or not it shows.
    const int width = StringGrid1->viewport()->width() + (StringGrid1->verticalScrollBar()->isVisible() ? StringGrid1->verticalScrollBar()->width() : 0);
    const int first = width / 8;
    const int second = (width - first) / 4 - 3;
    const int third = second - 4;
    // Decided from the row count: 120 instalments make 121 rows, or 2178 pixels, far more than the
    // grid's height, so 18 pixels are kept free for the scroll bar.
    const bool scrolls = StringGrid1->rowCount() * 18 > StringGrid1->viewport()->height();
    const int last = width - first - second - 2 * third - (scrolls ? 18 : 2);
    const int widths[] = {first, second, third, third, last};
    // The floor of 20 keeps a column visible when the grid is very narrow and the remainder turns
    // small or negative.
    for (int c = 0; c < colCount; ++c)
        StringGrid1->setColumnWidth(c, qMax(20, widths[c]));
}

void TLoanScheduleFm::resizeEvent(QResizeEvent *event)
{
    TDialogForm::resizeEvent(event);
    SetColumnWidths();
}

// Prints the grid and the total labels as they stand, so the paper follows the option last filled
// in. The headings repeat those of the constructor and must keep the same column order.
void TLoanScheduleFm::btnPrintClick()
{
    PrintStringGrid(windowTitle(),
                    {QStringLiteral("期次"), QStringLiteral("本金"), QStringLiteral("利息"), QStringLiteral("每期还款额"), QStringLiteral("余款")},
                    {QStringLiteral("总计"), lblPrincipal->text(), lblInterest->text(), lblTotal->text()}, {10, 20, 20, 20, 30},
                    StringGrid1);
}

void ShowLoanSchedule(int Periods, int PayFreq, double Rate, Currency Principal)
{
    TLoanScheduleFm dialog(QApplication::activeWindow());
    dialog.SetLoan(Periods, PayFreq, Rate, Principal);
    // The constructor leaves the grid empty, so it is filled here, after SetLoan and before the
    // dialog opens.
    dialog.FillGrid();
    dialog.exec();
}
