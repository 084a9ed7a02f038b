#include "CleanPrice.h"

#include "tvDatetimePicker.h"

#include "JetDate.h"
#include "Price.h"
#include "PriceMemory.h"
#include "tvUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace market {

namespace {

// A label that checks its radio button when clicked.
QLabel *radioLabel(const char *Name, const QString &Text, QRadioButton *Radio, QWidget *Parent)
{
    auto *l = new QLabel(Text, Parent);
    l->setObjectName(QString::fromLatin1(Name));
    l->setCursor(Qt::PointingHandCursor);
    struct Clicker : QObject
    {
        QRadioButton *radio;
        Clicker(QRadioButton *R, QObject *P) : QObject(P), radio(R) {}
        bool eventFilter(QObject *, QEvent *E) override
        {
            if (E->type() == QEvent::MouseButtonRelease)
                radio->setChecked(true);
            return false;
        }
    };
    l->installEventFilter(new Clicker(Radio, l));
    return l;
}

TLsDatetimePicker *picker(const char *Name, QWidget *Parent)
{
    auto *p = new TLsDatetimePicker(Parent);
    p->setObjectName(QString::fromLatin1(Name));
    p->setFixedWidth(110);
    return p;
}

TDateTime monthsBack(int Months) { return jetdate::fromDate(jetdate::toDate(jetdate::today()).addMonths(-Months)); }

} // namespace

TCleanPriceFm::TCleanPriceFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TCleanPriceFm"));
    setWindowTitle(QStringLiteral("价格整理"));
    QWidget *panel = ClientPanel();
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 12, 12, 12);
    auto *intro = new QLabel(QStringLiteral("    进行价格数据的整理，删除无用数据，可提高系统的数据处理效率和速度，"
                                            "建议您每两到三个月进行一次整理。"),
                             panel);
    intro->setObjectName(QStringLiteral("RzLabelIntro"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *condition = new QGroupBox(QStringLiteral(" 整理条件 "), panel);
    condition->setObjectName(QStringLiteral("RzGroupBoxCondition"));
    auto *grid = new QGridLayout(condition);
    RzCBDeleteByDate = new QRadioButton(condition);
    RzCBDeleteByDate->setObjectName(QStringLiteral("RzCBDeleteByDate"));
    RzCBDeleteByDate->setChecked(true);
    RzCBDeleteByPeriod = new QRadioButton(condition);
    RzCBDeleteByPeriod->setObjectName(QStringLiteral("RzCBDeleteByPeriod"));
    RzDTEDate = picker("RzDTEDate", condition);
    RzBeginDate = picker("RzBeginDate", condition);
    RzEndDate = picker("RzEndDate", condition);
    auto *byDate = new QHBoxLayout;
    byDate->addWidget(RzCBDeleteByDate);
    byDate->addWidget(radioLabel("RzLabel1", QStringLiteral("删除日期"), RzCBDeleteByDate, condition));
    byDate->addWidget(RzDTEDate);
    byDate->addWidget(radioLabel("RzLabel2", QStringLiteral("之前的所有价格数据"), RzCBDeleteByDate, condition));
    byDate->addStretch(1);
    auto *byPeriod = new QHBoxLayout;
    byPeriod->addWidget(RzCBDeleteByPeriod);
    byPeriod->addWidget(radioLabel("RzLabel3", QStringLiteral("删除日期 从"), RzCBDeleteByPeriod, condition));
    byPeriod->addWidget(RzBeginDate);
    byPeriod->addWidget(radioLabel("RzLabel4", QStringLiteral("到"), RzCBDeleteByPeriod, condition));
    byPeriod->addWidget(RzEndDate);
    byPeriod->addWidget(radioLabel("RzLabel5", QStringLiteral("之间的所有价格数据"), RzCBDeleteByPeriod, condition));
    byPeriod->addStretch(1);
    grid->addLayout(byDate, 0, 0);
    grid->addLayout(byPeriod, 1, 0);
    layout->addWidget(condition);

    auto *range = new QGroupBox(QStringLiteral(" 整理范围 "), panel);
    range->setObjectName(QStringLiteral("RzGroupBoxRange"));
    auto *rangeRow = new QHBoxLayout(range);
    RzCBSecurity = new QCheckBox(QStringLiteral("包括股票价格数据"), range);
    RzCBSecurity->setObjectName(QStringLiteral("RzCBSecurity"));
    RzCBSecurity->setChecked(true);
    RzCBOpenFund = new QCheckBox(QStringLiteral("包括基金价格数据"), range);
    RzCBOpenFund->setObjectName(QStringLiteral("RzCBOpenFund"));
    RzCBOpenFund->setChecked(true);
    rangeRow->addWidget(RzCBSecurity);
    rangeRow->addWidget(RzCBOpenFund);
    rangeRow->addStretch(1);
    layout->addWidget(range);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    RzBtnOk = new QPushButton(QStringLiteral("确定"), panel);
    RzBtnOk->setObjectName(QStringLiteral("RzBtnOk"));
    RzBtnCancel = new QPushButton(QStringLiteral("取消"), panel);
    RzBtnCancel->setObjectName(QStringLiteral("RzBtnCancel"));
    buttons->addWidget(RzBtnOk);
    buttons->addWidget(RzBtnCancel);
    layout->addLayout(buttons);
    panel->setFixedSize(560, 290);

    RzDTEDate->SetDate(monthsBack(1));
    RzBeginDate->SetDate(monthsBack(3));
    RzEndDate->SetDate(monthsBack(1));
    setProperty("Tag", 0);
    connect(RzBtnOk, &QPushButton::clicked, this, &TCleanPriceFm::RzBtnOkClick);
    connect(RzBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCleanPriceFm::RzBtnOkClick()
{
    if (!RzCBSecurity->isChecked() && !RzCBOpenFund->isChecked()) {
        ShowMsgBox(QStringLiteral("请选择整理范围！"));
        RzCBSecurity->setFocus();
        return;
    }
    const bool byDate = RzCBDeleteByDate->isChecked();
    const TDateTime single = RzDTEDate->Date();
    const TDateTime begin = RzBeginDate->Date();
    const TDateTime end = RzEndDate->Date();
    if (byDate && single <= 0) {
        ShowMsgBox(QStringLiteral("请输入有效日期！"));
        RzDTEDate->setFocus();
        return;
    }
    if (!byDate && (begin <= 0 || end <= 0)) {
        ShowMsgBox(QStringLiteral("请输入有效日期！"));
        (begin <= 0 ? RzBeginDate : RzEndDate)->setFocus();
        return;
    }
    // The period is checked in both modes, as the dialog always did.
    if (begin > 0 && end > 0 && begin > end) {
        ShowMsgBox(QStringLiteral("起始日期不能大于终止日期！"));
        RzBeginDate->setFocus();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    TPrice price;
    bool ok = false;
    {
        // Both kinds are one unit: a failed purge leaves the prices of either kind as they were.
        TSaveUnit unit(price.Query);
        ok = unit.Started();
        if (ok && RzCBSecurity->isChecked())
            ok = byDate ? price.PurgeSecuPrices(single) : price.PurgeSecuPricesBetween(begin, end);
        if (ok && RzCBOpenFund->isChecked())
            ok = byDate ? price.PurgeFundPrices(single) : price.PurgeFundPricesBetween(begin, end);
        ok = ok && unit.Commit();
    }
    if (ok && PriceMemory) // a purged latest price is no longer the book's
        PriceMemory->Load();
    QGuiApplication::restoreOverrideCursor();
    if (!ok) {
        ShowMsgBox(QStringLiteral("价格整理未能完成，请重试！"));
        return;
    }
    ShowMsgBox(QStringLiteral("价格整理完毕！"), QString(), MB_ICONINFORMATION);
    setProperty("Tag", 1);
    accept();
}

int ShowCleanPrice()
{
    TCleanPriceFm dialog;
    dialog.exec();
    return dialog.property("Tag").toInt();
}

} // namespace market
