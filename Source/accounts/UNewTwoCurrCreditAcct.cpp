/*
 * Describes the dual-currency card as data for the shared card-group wizard: the card's texts and
 * two credit sub-accounts, a base one and sub-account 1. The layout comes from a free function, so
 * it can be built before the base class is constructed.
 */
#include "UNewTwoCurrCreditAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout twoCurrCreditAcctCardLayout()
{
    using TSubKind = TNewCardGroupAcct::TSubKind;
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建双币信用卡账户"),
                                     QStringLiteral("NewTwoCurrCreditAcct"),
                                     QStringLiteral(" 双币信用卡信息 "),
                                     QStringLiteral(")双币信用卡"),
                                     QStringLiteral("请输入双币信用卡名称！"),
                                     QStringLiteral("已有相同名称的双币信用卡存在，请重新输入双币信用卡名称！"),
                                     QStringLiteral("双币信用卡信息"),
                                     {},
                                     QStringLiteral("卡内子账户1的币种和卡内基本子账户的币种相同，请重新选择！")};
    // The values are matched by position, and neighbouring texts have the same type, so two
    // swapped ones still compile. Both entries end with two pairs of messages, in each pair first
    // the empty name and then the name already taken.
    s.Subs = {
        {QStringLiteral("BaseAcctInfo"), QStringLiteral(" 卡内基本子账户信息 "), QStringLiteral("基本子账户信息"),
         TSubKind::Credit, QStringLiteral("edtBaseChild"), true, true, QStringLiteral("-基本子账户"),
         QStringLiteral("卡内基本子账户名称不能为空！"), QStringLiteral("卡内基本子账户的名称已存在，清重新输入！"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！")},
        {QStringLiteral("CurrAcct1"), QStringLiteral(" 卡内子账户1信息 "), QStringLiteral("信用卡子账户1信息"),
         TSubKind::Credit, QStringLiteral("edtCurrChild1"), false, true, QStringLiteral("-卡内子账户1"),
         QStringLiteral("卡内子账户1名称不能为空！"), QStringLiteral("卡内子账户1的名称已存在，清重新输入！"),
         QStringLiteral("信用卡子账户1名称不能为空！"), QStringLiteral("信用卡子账户1的名称已存在，清重新输入！")},
    };
    return s;
}

} // namespace

TNewTwoCurrCreditAcct::TNewTwoCurrCreditAcct(QWidget *parent) : TNewCardGroupAcct(twoCurrCreditAcctCardLayout(), parent) {}
