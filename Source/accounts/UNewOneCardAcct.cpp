#include "UNewOneCardAcct.h"

namespace {

TNewCardGroupAcct::TCardLayout cardLayout()
{
    using TSubKind = TNewCardGroupAcct::TSubKind;
    TNewCardGroupAcct::TCardLayout s{QStringLiteral("新建一卡通账户"),
                                     QStringLiteral("NewOneCardAcct"),
                                     QStringLiteral(" 一卡通信息 "),
                                     QStringLiteral(")一卡通"),
                                     QStringLiteral("请输入一卡通名称！"),
                                     QStringLiteral("已有相同名称的一卡通存在，请重新输入一卡通名称！"),
                                     QStringLiteral("一卡通信息"),
                                     {},
                                     QString()};
    s.Subs = {
        {QStringLiteral("BaseAcctInfo"), QStringLiteral(" 基本子账户信息 "), QStringLiteral("基本子账户信息"),
         TSubKind::Current, QStringLiteral("edtBaseChild"), true, true, QStringLiteral("-基本子账户"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！"),
         QStringLiteral("基本子账户名称不能为空！"), QStringLiteral("基本子账户的名称已存在，清重新输入！")},
        {QStringLiteral("CurrAcct1"), QStringLiteral(" 活期子账户1信息 "), QStringLiteral("活期子账户1信息"),
         TSubKind::Current, QStringLiteral("edtCurrChild1"), false, false, QString(), QString(),
         QStringLiteral("活期子账户1的名称已存在，清重新输入！"), QString(),
         QStringLiteral("活期子账户1的名称已存在，清重新输入！")},
        {QStringLiteral("CurrAcct2"), QStringLiteral(" 活期子账户2信息 "), QStringLiteral("活期子账户2信息"),
         TSubKind::Current, QStringLiteral("edtCurrChild2"), false, false, QString(), QString(),
         QStringLiteral("活期子账户2的名称已存在，清重新输入！"), QString(),
         QStringLiteral("活期子账户2的名称已存在，清重新输入！")},
        {QStringLiteral("DepositAcct1"), QStringLiteral(" 定期子账户1信息 "), QStringLiteral("定期子账户1信息"),
         TSubKind::Deposit, QStringLiteral("edtDepositChild1"), false, false, QString(), QString(),
         QStringLiteral("定期子账户1的名称已存在，清重新输入！"), QString(),
         QStringLiteral("定期子账户1的名称已存在，清重新输入！")},
        {QStringLiteral("DepositAcct2"), QStringLiteral(" 定期子账户2信息 "), QStringLiteral("定期子账户2信息"),
         TSubKind::Deposit, QStringLiteral("edtDepositChild2"), false, false, QString(), QString(),
         QStringLiteral("定期子账户2的名称已存在，清重新输入！"), QString(),
         QStringLiteral("定期子账户2的名称已存在，清重新输入！")},
    };
    return s;
}

} // namespace

TNewOneCardAcct::TNewOneCardAcct(QWidget *parent) : TNewCardGroupAcct(cardLayout(), parent) {}
