/*
 * Lists the interest rates of one loan account by date and lets the user add, change and delete
 * them. Execute opens the dialog after LoadAcct has filled the list; btnNewClick and btnEditClick
 * both go through editRate, which asks for values, writes them to the loan and then updates the
 * list. Three scales are in use: the loan keeps a fraction, the list shows percent, and the
 * editing code carries percent times 10000 as an integer, so 4.35% is 0.0435, 4.3500 and 43500.
 */
#include "DebtRateChangeDlg.h"
#include "RefusedWrite.h"
#include "BusinessUT.h"

#include "DebtRateSetDlg.h"
#include "EntryKit.h"

#include "DebtAcct.h"
#include "tvUtils.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>

using namespace entrykit;

namespace {
constexpr int ColDate = 0;
constexpr int ColRate = 1;

// "%.4n": four decimals with thousands separators.
QString rateText(double Percent)
{
    // The locale is fixed so that the text does not follow the system's number format; 1234.5
    // becomes 1,234.5000. btnEditClick parses this text back.
    static const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(Percent, 'f', 4);
}
} // namespace

TRateChangeDlg::TRateChangeDlg(QWidget *parent) : TDialogForm(parent), DebtAcct(std::make_unique<TDebtAcct>())
{
    setObjectName(QStringLiteral("RateChangeDlg"));
    setWindowTitle(QStringLiteral("利率调整历史"));
    QWidget *panel = ClientPanel();
    gbRateChange = new QGroupBox(QStringLiteral(" 账户： "), panel);
    gbRateChange->setObjectName(QStringLiteral("gbRateChange"));
    gbRateChange->setGeometry(10, 8, 300, 250);
    tlRateChange = new QTreeWidget(gbRateChange);
    tlRateChange->setObjectName(QStringLiteral("tlRateChange"));
    tlRateChange->setGeometry(10, 22, 280, 218);
    tlRateChange->setRootIsDecorated(false);
    tlRateChange->setColumnCount(2);
    tlRateChange->setHeaderLabels({QStringLiteral("日期"), QStringLiteral("利率(%)")});
    tlRateChange->headerItem()->setTextAlignment(ColRate, Qt::AlignRight | Qt::AlignVCenter);
    tlRateChange->setColumnWidth(ColDate, 130);
    tlRateChange->header()->setStretchLastSection(true);
    auto button = [panel](const char *Name, const char *Caption, int Y) {
        auto *b = new QPushButton(QString::fromUtf8(Caption), panel);
        b->setObjectName(QLatin1String(Name));
        b->setGeometry(322, Y, 80, 26);
        return b;
    };
    btnNew = button("btnNew", "新添", 16);
    btnEdit = button("btnEdit", "修改", 50);
    btnDel = button("btnDel", "删除", 84);
    btnClose = button("btnClose", "关闭", 232);
    PreparePanel(panel, 414, 268);
    connect(btnNew, &QPushButton::clicked, this, &TRateChangeDlg::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TRateChangeDlg::btnEditClick);
    connect(btnDel, &QPushButton::clicked, this, &TRateChangeDlg::btnDelClick);
    connect(btnClose, &QPushButton::clicked, this, [this] { done(1); });
    connect(tlRateChange, &QTreeWidget::itemDoubleClicked, this, [this] { btnEditClick(); });
}

TRateChangeDlg::~TRateChangeDlg() = default;

// Returns a reference to the stored function, so assigning to it replaces the input dialog for
// later edits in the whole program. The function gets date and rate by reference, hands the chosen
// values back in them, and returns false to cancel.
std::function<bool(TDateTime &, qint64 &)> &TRateChangeDlg::RateSetHook()
{
    static std::function<bool(TDateTime &, qint64 &)> hook = [](TDateTime &Date, qint64 &Rate) {
        return TDebtRateSetDlg::Execute(Date, Rate);
    };
    return hook;
}

void TRateChangeDlg::Execute(int AcctID)
{
    TRateChangeDlg dialog;
    dialog.AcctID = AcctID;
    if (dialog.LoadAcct(AcctID))
        dialog.exec();
}

// False means the dialog is not to be shown. A missing account and one of another type are
// reported to the user; an exception ends in false without a message.
bool TRateChangeDlg::LoadAcct(int AcctID)
{
    try {
        DebtAcct = std::make_unique<TDebtAcct>();
        if (!DebtAcct->Load(AcctID)) {
            ShowMsgBox(QStringLiteral("该账户不存在或已被删除！"));
            return false;
        }
        if (DebtAcct->GetAcctType() != 6) {
            ShowMsgBox(QStringLiteral("该账户不是借贷款账户！"));
            return false;
        }
        this->AcctID = AcctID;
        gbRateChange->setTitle(QStringLiteral(" 账户：") + DebtAcct->Name + QStringLiteral(" "));
        tlRateChange->clear();
        for (const TDebtRateData &r : DebtAcct->GetRates()) {
            auto *item = new QTreeWidgetItem(tlRateChange);
            item->setText(ColDate, jetdate::toDate(r.TDate).toString(QStringLiteral("yyyy-MM-dd")));
            item->setText(ColRate, rateText(r.Rate * 100.0));
            item->setTextAlignment(ColRate, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Selects the first row so that edit and delete have a target at once.
        if (tlRateChange->topLevelItemCount() > 0)
            tlRateChange->setCurrentItem(tlRateChange->topLevelItem(0));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Rows are matched by their day text, so a date already listed gets the new rate in place; another
// date is appended at the end without sorting.
void TRateChangeDlg::SetRateRow(qint64 Rate, TDateTime RateDate)
{
    const QString day = jetdate::toDate(RateDate).toString(QStringLiteral("yyyy-MM-dd"));
    const QString text = rateText(double(Rate) / 10000.0);
    for (int i = 0; i < tlRateChange->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tlRateChange->topLevelItem(i);
        if (item->text(ColDate) == day) {
            item->setText(ColRate, text);
            return;
        }
    }
    auto *item = new QTreeWidgetItem(tlRateChange);
    item->setText(ColDate, day);
    item->setText(ColRate, text);
    item->setTextAlignment(ColRate, Qt::AlignRight | Qt::AlignVCenter);
}

void TRateChangeDlg::editRate(TDateTime Date, qint64 Rate)
{
    if (!RateSetHook()(Date, Rate))
        return;
    // Rate 43500 is divided by 100 and by 10000 to the fraction 0.0435. A failed write returns
    // before SetRateRow, so the list does not show a rate that was not saved.
    if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return DebtAcct->SaveRate(double(Rate) / 100.0 / 10000.0, Date); }))
        return;
    SetRateRow(Rate, Date);
}

void TRateChangeDlg::btnNewClick() { editRate(jetdate::today(), 0); }

void TRateChangeDlg::btnEditClick()
{
    QTreeWidgetItem *item = tlRateChange->currentItem();
    if (!item)
        return;
    try {
        TDateTime date = 0;
        Currency rate;
        // The row's text is the source of the values: 4.3500 parses to a raw value of 43500, the
        // scale editRate expects.
        if (!jetdate::parseDate(item->text(ColDate), date) || !Currency::parse(item->text(ColRate), rate))
            return;
        editRate(date, rate.raw);
    } catch (const std::exception &) {
    }
}

void TRateChangeDlg::btnDelClick()
{
    QTreeWidgetItem *item = tlRateChange->currentItem();
    if (!item)
        return;
    // The row count stands for the number of the loan's rates here, so the last remaining row
    // cannot be deleted.
    if (tlRateChange->topLevelItemCount() < 2) {
        ShowMsgBox(QStringLiteral("借贷款账户必须设置至少一个利率！"));
        return;
    }
    try {
        TDateTime date = 0;
        if (!jetdate::parseDate(item->text(ColDate), date))
            return;
        // The row leaves the list only when the book let the change go.
        if (!WriteOrSay(QStringLiteral("保存失败"), [&] { return DebtAcct->DeleteRate(date); }))
            return;
        // Deleting a QTreeWidgetItem also takes it out of its tree.
        delete item;
    } catch (const std::exception &) {
    }
}
