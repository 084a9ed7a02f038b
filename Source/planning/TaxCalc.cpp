#include "TaxCalc.h"

#include "CalcFields.h"
#include "PlanningKit.h"

#include "FinCalc.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

const char16_t *const Kinds[] = {u"月工资/薪金所得（普通劳动者）",
                                 u"月工资/薪金所得（外籍人员、驻外人员）",
                                 u"个体工商户生产、经营所得（年度）",
                                 u"对企事业单位的承包经营、承租经营所得",
                                 u"劳务报酬所得",
                                 u"稿酬所得",
                                 u"特许权使用费所得",
                                 u"利息、股息、红利所得",
                                 u"财产租赁所得",
                                 u"财产转让所得",
                                 u"偶然所得、其他所得"};

QLineEdit *taxCalcAmountEdit(QWidget *Parent, const char *Name, int X, int Y)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QString::fromLatin1(Name));
    edit->setGeometry(X, Y, 180, 24);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

} // namespace

TTaxCalcFm::TTaxCalcFm(QWidget *parent) : TDialogForm(parent)
{
    setObjectName(QStringLiteral("TTaxCalcFm"));
    setWindowTitle(QStringLiteral("个人所得税计算器"));
    QWidget *panel = ClientPanel();
    planning::AddLabel(panel, QStringLiteral("所得项目："), 16, 16);
    RzCbType = new QComboBox(panel);
    RzCbType->setObjectName(QStringLiteral("RzCbType"));
    RzCbType->setGeometry(110, 16, 270, 24);
    for (const char16_t *kind : Kinds)
        RzCbType->addItem(QString::fromUtf16(kind));
    planning::AddLabel(panel, QStringLiteral("税前收入/纯利润："), 16, 52);
    edIncome = taxCalcAmountEdit(panel, "edIncome", 150, 52);
    planning::AddLabel(panel, QStringLiteral("元"), 336, 52);
    planning::AddLabel(panel, QStringLiteral("起征额："), 16, 86);
    edPoint = taxCalcAmountEdit(panel, "edPoint", 150, 86);
    planning::AddLabel(panel, QStringLiteral("元"), 336, 86);
    planning::AddLabel(panel, QStringLiteral("所得税："), 16, 120);
    edTax = taxCalcAmountEdit(panel, "edTax", 150, 120);
    planning::AddLabel(panel, QStringLiteral("元"), 336, 120);
    btnCalc = planning::AddButton(panel, "btnCalc", QStringLiteral("计算"), 200, 162);
    btnCalc->setProperty("Tag", 1); // keeps its caption
    btnClose = planning::AddButton(panel, "btnClose", QStringLiteral("关闭"), 290, 162);
    btnClose->setProperty("Tag", 1);
    panel->setFixedSize(396, 202);

    edIncome->setMaxLength(14);
    edPoint->setMaxLength(14);
    const QString keys = QStringLiteral("0123456789.");
    // The tax depends on both amounts and the kind: a change of any shows "计算得出" again.
    const auto stale = [this] { calcfields::MakeResult(edTax); };
    calcfields::FilterKeys(edIncome, keys, stale);
    calcfields::FilterKeys(edPoint, keys, stale);
    connect(edIncome, &QLineEdit::textEdited, this, stale);
    connect(edPoint, &QLineEdit::textEdited, this, stale);
    connect(RzCbType, &QComboBox::currentIndexChanged, this, stale);
    connect(btnCalc, &QPushButton::clicked, this, &TTaxCalcFm::btnCalcClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    RzCbType->setCurrentIndex(0);
    calcfields::MakeResult(edTax);
    edPoint->setText(QStringLiteral("1600"));
    edIncome->setText(QStringLiteral("0"));
}

bool TTaxCalcFm::btnCalcClick()
{
    const double max = calcfields::MaxFigure();
    // An amount beyond the money range is named as such; anything else that is no number not
    // below 0 gets the field's own message.
    const auto read = [max](QLineEdit *Edit, const QString &Field, const QString &Message, double &Out) {
        double value = 0;
        if (calcfields::ReadNumber(Edit->text(), 0, std::numeric_limits<double>::max(), value) && value > max)
            return planning::Refuse(QStringLiteral("%1超出了允许的范围（绝对值不能超过 999,999,999,999.99）。").arg(Field), Edit);
        if (Edit->text().trimmed().isEmpty() || !calcfields::ReadNumber(Edit->text(), 0, max, Out))
            return planning::Refuse(Message, Edit);
        return true;
    };
    double income = 0, point = 0;
    if (!read(edIncome, QStringLiteral("税前收入/纯利润"), QStringLiteral("请在税前收入/纯利润输入一个正数。"), income)
        || !read(edPoint, QStringLiteral("起征额"), QStringLiteral("请在起征额输入一个正数。"), point))
        return false;
    const double tax = std::round(TTaxCalc::CalcIncomeTax(RzCbType->currentIndex(), income, point) * 10000) / 10000;
    calcfields::ShowResult(edTax, calcfields::GeneralText(tax, 4));
    return true;
}

void TTaxCalcFm::Execute(QWidget *Owner)
{
    TTaxCalcFm dialog(Owner ? Owner : QApplication::activeWindow());
    dialog.NotifyOnClose = false;
    dialog.exec();
}
