/*
 * Describes the combined card as data for the shared card-group wizard: texts first, then the list
 * of sub-accounts, with the layout built before the base class constructor runs.
 */
#include "UNewOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout oneCardAcctCardLayout()
{
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建一卡通账户"),
                                     QStringLiteral("NewOneCardAcct"),
                                     QStringLiteral(" 一卡通信息 "),
                                     QStringLiteral(")一卡通"),
                                     QStringLiteral("请输入一卡通名称！"),
                                     QStringLiteral("已有相同名称的一卡通存在，请重新输入一卡通名称！"),
                                     QStringLiteral("一卡通信息"),
                                     {},
                                     QString()};
    // The number restarts at 1 for each sort of sub-account, so current and deposit both have a 1
    // and a 2.
    s.Subs = {TNewCardGroupAcct::BaseCurrentSub(), TNewCardGroupAcct::CurrentSub(1), TNewCardGroupAcct::CurrentSub(2), TNewCardGroupAcct::DepositSub(1), TNewCardGroupAcct::DepositSub(2)};
    return s;
}

} // namespace

TNewOneCardAcct::TNewOneCardAcct(QWidget *parent) : TNewCardGroupAcct(oneCardAcctCardLayout(), parent) {}
